// The options data file: boundary-layer and periodic blocks read from a keyword text file.
#include "core/run/options_data_file.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr int kWordRoom = KRO_DATA_WORD + 1;

enum class WordRead { none, word, too_long };

// One word of at most KRO_DATA_WORD characters; a longer one is read whole, its head kept in
// word, so that what follows it is not taken for the next word.
WordRead read_data_word(FILE* file, char* word) {
  if (fscanf(file, "%2055s", word) != 1) return WordRead::none;
  int c = fgetc(file);
  if (c == EOF || isspace(c)) {
    if (c != EOF) ungetc(c, file);
    return WordRead::word;
  }
  while (c != EOF && !isspace(c)) c = fgetc(file);
  if (c != EOF) ungetc(c, file);
  return WordRead::too_long;
}

// One line of a periodic block, cut to KRO_DATA_WORD characters (the rest of a longer line is
// skipped, so that it never reads as a line of its own). False at the end of the file.
bool read_data_line(FILE* file, char* line) {
  if (fgets(line, kWordRoom, file) == nullptr) return false;
  const size_t n = strlen(line);
  if (n > 0 && line[n - 1] != '\n') {
    int c = fgetc(file);
    while (c != EOF && c != '\n') c = fgetc(file);
  }
  return true;
}

enum class LineKind { end, skip, condition };

LineKind periodic_line_kind(const char* line) {
  char first[kWordRoom] = "";
  if (sscanf(line, "%2055s", first) != 1 || first[0] == '#') return LineKind::skip;
  kro_convert2lower(first);
  for (const char* end :
       {"endperiodicline", "endperiodicsurface", "ednperiodiclines", "ednperiodicsurfaces"})
    if (strcmp(first, end) == 0) return LineKind::end;
  return LineKind::condition;
}

// Room of a list holding n values: lists grow by doubling from 16.
size_t list_room(int n) {
  if (n <= 0) return 0;
  return std::max<size_t>(16, std::bit_ceil(static_cast<size_t>(n)));
}

bool append_value(int value, int* nbint, int** lst) {
  const int n = *nbint;
  if (list_room(n) < static_cast<size_t>(n) + 1) {
    void* grown = realloc(*lst, list_room(n + 1) * sizeof(int));
    if (grown == nullptr) {
      fprintf(stderr, "  ## ERROR: NO MEMORY LEFT FOR THE LIST AFTER %d VALUES \n", n);
      return false;
    }
    *lst = static_cast<int*>(grown);
  }
  (*lst)[n] = value;
  *nbint = n + 1;
  return true;
}

// A decimal integer at s that fits an int; end is where it stops.
bool parse_int(const char* s, int* value, const char** end) {
  char* e = nullptr;
  errno = 0;
  const long v = strtol(s, &e, 10);
  if (e == s || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  *end = e;
  return true;
}

bool parse_real(const char* s, double* value, const char** end) {
  char* e = nullptr;
  const double v = strtod(s, &e);
  if (e == s || !std::isfinite(v)) return false;
  *value = v;
  *end = e;
  return true;
}

// One value at the file's position: the word is read and, when its head is a value, the file
// goes on right after that head (as a scanf conversion leaves it); else nothing moves.
template <class T, class Parse>
int read_value(FILE* file, T* value, Parse parse) {
  const long at = ftell(file);
  int c = fgetc(file);
  while (c != EOF && isspace(c)) c = fgetc(file);
  if (c != EOF) ungetc(c, file);
  const long start = ftell(file);
  char word[kWordRoom];
  const char* end = nullptr;
  T v{};
  if (read_data_word(file, word) == WordRead::word && parse(word, &v, &end)) {
    fseek(file, start + static_cast<long>(end - word), SEEK_SET);
    *value = v;
    return 1;
  }
  fseek(file, at, SEEK_SET);
  return 0;
}

void release(int** p) {
  free(*p);
  *p = nullptr;
}

void release(double** p) {
  free(*p);
  *p = nullptr;
}

void read_list(FILE* file, int* count, int** list, const char* name) {
  int capacity = 0;
  kro_readIntArray(file, &capacity, count, list);
  kro_printIntList(name, *count, *list);
}

void ignored_in_layer_block(const char* word) {
  printf("  ## WARNING: IN BOUNDARY LAYER MODULE, OPTION/VALUE %s  IS IGNORED \n", word);
}

}  // namespace

extern "C" {

void kro_convert2lower(char* sub) {
  if (sub == nullptr) return;
  for (; *sub != '\0'; ++sub) *sub = static_cast<char>(tolower(static_cast<unsigned char>(*sub)));
}

void kro_iniOptions(KroOptions* opt) {
  if (opt != nullptr) *opt = KroOptions{};
}

void kro_freeOptions(KroOptions* opt) {
  if (opt == nullptr) return;
  for (int** p : {&opt->adaplin, &opt->keeplin, &opt->plini, &opt->adapsrf, &opt->keepsrf,
                  &opt->psrfi, &opt->adapvol, &opt->keepvol, &opt->blref, &opt->blsym})
    release(p);
  release(&opt->plinr);
  release(&opt->psrfr);
}

int kro_readInt(FILE* file, int* ival) { return read_value(file, ival, parse_int); }

int kro_readDouble(FILE* file, double* dval) { return read_value(file, dval, parse_real); }

void kro_printIntList(const char* name, int nbint, const int* lst) {
  if (name != nullptr)
    printf(" %s[%d]   =  ", name, nbint);
  else
    printf(" nbint %d =  ", nbint);
  for (int i = 0; i < nbint && lst != nullptr; ++i) printf(" %d ", lst[i]);
  printf("\n");
}

void kro_parseIntList(const char* token, int mbint, int* nbint, int** lst) {
  printf("  kro_parseIntList buf %s nbint %d \n", token, *nbint);
  int start = 0;
  const char* next = token;
  if (!parse_int(token, &start, &next)) return;
  printf(" start %d nxt  = %p \n", start, static_cast<const void*>(next));
  int final = start;
  if (next[0] == ':' && next[1] != '\0') {
    const char* after = nullptr;
    if (!parse_int(next + 1, &final, &after)) return;
  }
  // Counted in a wider type: a range up to INT_MAX must not wrap.
  for (long long v = start; v <= final && *nbint < mbint; ++v)
    if (!append_value(static_cast<int>(v), nbint, lst)) return;
}

void kro_readIntArray(FILE* file, int* mbint, int* nbint, int** lst) {
  *nbint = 0;
  release(lst);
  *mbint = 0;
  if (kro_readInt(file, mbint) == 0) return;
  char word[kWordRoom];
  for (;;) {
    const long at = ftell(file);
    const WordRead r = read_data_word(file, word);
    if (r == WordRead::none) return;
    const int before = *nbint;
    // A word too long for the buffer is no list item: it is read again as a keyword.
    if (r == WordRead::word) kro_parseIntList(word, *mbint, nbint, lst);
    printf(" size %d-%d/%d : token %s \n", *nbint, before, *mbint, word);
    if (*nbint == before) {
      printf("  ===> no progress \n");
      fseek(file, at, SEEK_SET);
      return;
    }
    if (*nbint >= *mbint) break;
  }
  printf(" mbint %d \n", *mbint);
}

void kro_readperiodicline(const char* buf, int mpsrf, int* npsrf, int* psrfi, double* psrfr) {
  if (buf == nullptr || buf[0] == '#') return;
  int ints[3] = {};
  double reals[7] = {};
  int nread = 0;
  const char* s = buf;
  for (; nread < 3 && parse_int(s, &ints[nread], &s); ++nread) {
  }
  if (nread == 3)
    for (; nread < 10 && parse_real(s, &reals[nread - 3], &s); ++nread) {
    }
  if (nread == 0) return;
  const int ityp = ints[2];
  const bool translation = nread == 6 && ityp == 1;
  const bool rotation = nread == 10 && ityp == 2;
  if (!translation && !rotation) {
    if (nread == 6)
      fprintf(stderr, "  ## ERROR: READING PERIODIC SURFACE/LINE AT LINE\n");
    else
      fprintf(stderr, "  ## ERROR: READING PERIODIC SURFACE/LINE\n");
    if (nread == 6 || nread == 10)
      fprintf(stderr, "  ARGUMENT FOR TRANSLATION SHOULD BE : ref1 ref2 1 tx ty tz  \n");
    else
      fprintf(stderr, "  MISSING OR TOO MANY ARGUMENTS \n");
    return;
  }
  if (*npsrf >= mpsrf) {
    fprintf(stderr, "  ## ERROR: NOT ENOUGH SPACE TO STORE PERIODIC CONDITION \n");
    return;
  }
  double vec[3] = {0, 0, 0};
  if (rotation) {
    const double angle = reals[6];
    const double norm2 = reals[3] * reals[3] + reals[4] * reals[4] + reals[5] * reals[5];
    if (norm2 <= 0.0 || angle == 0.0) {
      fprintf(stderr, "  ## ERROR: READING PERIODIC SURFACE/LINE AT LINE\n");
      fprintf(stderr, "  INVALID AXIS OR ANGLE FOR ROTATION NORM OF AXIS IS %lg ANGLE =IS %lg \n",
              norm2, angle);
      return;
    }
    const double scale = angle * std::numbers::pi / 180.0 / std::sqrt(norm2);
    for (int k = 0; k < 3; ++k) vec[k] = reals[3 + k] * scale;
  }
  const int slot = *npsrf;
  psrfi[3 * slot] = ints[0], psrfi[3 * slot + 1] = ints[1], psrfi[3 * slot + 2] = ityp;
  for (int k = 0; k < 3; ++k) psrfr[6 * slot + k] = reals[k], psrfr[6 * slot + 3 + k] = vec[k];
  *npsrf = slot + 1;
  printf("  condition %d : surfaces: %d %d type %d \n", slot + 1, ints[0], ints[1], ityp);
}

void kro_parsePERIO(int debug, FILE* file, int type, KroOptions* opt) {
  int& capacity = type == 0 ? opt->mpsrf : opt->mplin;
  int& count = type == 0 ? opt->npsrf : opt->nplin;
  int*& ints = type == 0 ? opt->psrfi : opt->plini;
  double*& reals = type == 0 ? opt->psrfr : opt->plinr;
  char line[kWordRoom];
  const long at = ftell(file);
  int nlines = 0;
  // The block ends at its end keyword, or at the end of the file when it has none.
  for (LineKind k; read_data_line(file, line) && (k = periodic_line_kind(line)) != LineKind::end;)
    if (k == LineKind::condition) ++nlines;
  if (debug) printf(" Maximal number of periodic boundary conditions  %d \n", nlines);
  if (nlines == 0) {
    count = 0;
    return;
  }
  release(&ints);
  release(&reals);
  capacity = 0, count = 0;
  ints = static_cast<int*>(calloc(3 * static_cast<size_t>(nlines), sizeof(int)));
  reals = static_cast<double*>(calloc(6 * static_cast<size_t>(nlines), sizeof(double)));
  if (ints == nullptr || reals == nullptr) {
    fprintf(stderr, "  ## ERROR: NO MEMORY LEFT FOR %d PERIODIC CONDITIONS \n", nlines);
    release(&ints);
    release(&reals);
    return;
  }
  capacity = nlines;
  fseek(file, at, SEEK_SET);
  for (LineKind k; read_data_line(file, line) && (k = periodic_line_kind(line)) != LineKind::end;)
    if (k == LineKind::condition) kro_readperiodicline(line, capacity, &count, ints, reals);
}

void kro_parseBL(int debug, FILE* file, KroOptions* opt) {
  char word[kWordRoom];
  for (WordRead r; (r = read_data_word(file, word)) != WordRead::none;) {
    if (r == WordRead::too_long) {
      ignored_in_layer_block(word);
      continue;
    }
    kro_convert2lower(word);
    auto trace = [&](const char* line) {
      if (debug) printf("     parsing: %s \n", line);
    };
    if (strcmp(word, "endboundarylayer") == 0) return;
    if (strcmp(word, "blreference") == 0 || strcmp(word, "blreferences") == 0) {
      trace("blreference");
      read_list(file, &opt->nblref, &opt->blref, "BLReferences ");
    } else if (strcmp(word, "blsymmetryreference") == 0 ||
               strcmp(word, "blsymmetryreferences") == 0) {
      trace("blsymmetryreference");
      read_list(file, &opt->nblsym, &opt->blsym, "BLSymmetryReference ");
    } else if (strcmp(word, "numberoflayers") == 0 || strcmp(word, "numberoflayer") == 0) {
      trace("numberoflayers");
      kro_readInt(file, &opt->nblay);
    } else if (strcmp(word, "initialspacing") == 0) {
      trace("initialspacing");
      kro_readDouble(file, &opt->blsiz);
    } else if (strcmp(word, "growthrate") == 0) {
      trace("growthrate");
      kro_readDouble(file, &opt->blrat);
    } else if (strcmp(word, "growthrateacceleration") == 0) {
      trace("growthrateacceleration");
      kro_readDouble(file, &opt->blacc);
    } else if (strcmp(word, "numberofconstantlayer") == 0 ||
               strcmp(word, "numberofconstantlayers") == 0) {
      kro_readInt(file, &opt->nblfx);
    } else {
      ignored_in_layer_block(word);
    }
  }
}

void kro_parsedata(const char* fileName, DravikParser* par) {
  (void)par;
  if (fileName == nullptr) return;
  FILE* file = fopen(fileName, "r");
  if (file == nullptr) return;
  KroOptions opt;
  kro_iniOptions(&opt);
  char word[kWordRoom];
  for (WordRead r; (r = read_data_word(file, word)) != WordRead::none;) {
    if (r == WordRead::word) kro_convert2lower(word);
    auto is = [&](const char* a, const char* b) {
      return r == WordRead::word && (strcmp(word, a) == 0 || strcmp(word, b) == 0);
    };
    if (is("boundarylayer", "boundarylayer")) {
      printf("  parsing: boundarylayer \n");
      kro_parseBL(1, file, &opt);
    } else if (is("periodicsurface", "periodicsurfaces")) {
      printf("  parsing: periodicsurface \n");
      kro_parsePERIO(1, file, 0, &opt);
    } else if (is("periodicline", "periodiclines")) {
      printf("  parsing: periodicline \n");
      kro_parsePERIO(1, file, 1, &opt);
    } else if (is("surfaceparameter", "surfaceparameters")) {
      printf("  parsing: surfaceparameter \n");
    } else if (is("lineparameter", "lineparameters")) {
      printf("  parsing: lineparameter \n");
    } else if (is("domainparameter", "domainparameters")) {
      printf("  parsing: domainparameter \n");
    } else {
      printf("  ## WARNING: IGNORING KEY WORD/VALUE %s \n", word);
    }
  }
  fclose(file);
  kro_freeOptions(&opt);
}

}  // extern "C"
