// The options record of the kit-driven run, its keyword data file and the kit parameters.
#include "core/layer_kit_run/kit_options.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "core/kit_layer/layer_kit.h"

namespace {

// A word at a time; line ends matter only to comments. 1 when a word was read and the file
// goes on after it, 0 at its end (a last word with no line end after it counts as the end),
// -1 when no word could be scanned.
int scan_word(FILE* file, char* word) {
  const int r = fscanf(file, "%511s", word);
  if (r == EOF) return 0;
  if (r != 1) return -1;
  return feof(file) ? 0 : 1;
}

// Where a number's conversion stopped: at the end of its word, or before a "." that only zeros
// follow ("3." and "3.0" read as the integer 3). A fraction left over ("2.5" read as an integer)
// would be dropped without a word.
bool ends_number(const char* rest) {
  if (*rest == '.')
    while (*++rest == '0') {
    }
  return *rest == '\0' || *rest == ' ' || *rest == '\n';
}

// The first keyword whose value could not be read, for a caller that refuses the file then.
using Problem = dravik::detail::KitDataProblem;

void problem(const char* what, const char* word, const char* key, Problem* first) {
  fprintf(stderr, "\n -- PROBLEM WHILE READING %s. LAST READ: %s", what, word);
  if (first != nullptr && first->keyword.empty()) {
    first->keyword = key;
    first->word = word;
  }
}

// A value word: 0 when there is one, 1 with the message printed when there is none.
int read_value_word(FILE* file, char* word) {
  const int r = fscanf(file, "%511s", word);
  if (r == EOF) {
    fprintf(stderr, "\n -- End of file reached.");
    return 1;
  }
  if (r != 1) {
    fprintf(stderr, "\n -- Scanning problem. Last line read: %s", word);
    return 1;
  }
  return 0;
}

// The list of a reference keyword: count first; a count below 1 leaves no list (count 0).
void read_reference_list(FILE* file, char* word, const char* key, const char* kind,
                         const char* count_text, const char* entry_text, int* count, int** list,
                         Problem* first) {
  int n = 0;
  if (ReadInteger2(file, word, &n) != 0) {
    problem(count_text, word, key, first);
    return;
  }
  free(*list);
  *list = nullptr;
  if (n < 1) {
    fprintf(stderr, "\n -- INVALID NUMBER OF BL %sREFERENCES IN DATA FILE %d", kind, n);
    *count = 0;
    return;
  }
  // Entries after a failed one stay 0: every reader uses the announced count.
  *list = static_cast<int*>(calloc(static_cast<size_t>(n), sizeof(int)));
  if (*list == nullptr) {
    *count = 0;
    return;
  }
  *count = n;
  for (int i = 0; i < n; ++i)
    if (ReadInteger2(file, word, &(*list)[i]) != 0) {
      problem(entry_text, word, key, first);
      break;
    }
}

enum class Kind { integer, real, flag, box, list };

struct Keyword {
  const char* name;
  Kind kind;
  int KroBlmOptions::*int_field;
  double KroBlmOptions::*real_field;
  const char* text;
};

// Fields that the keywords with no value set, and the value they set.
struct FlagKeyword {
  const char* name;
  void (*apply)(KroBlmOptions&);
};

constexpr Keyword kValueKeywords[] = {
    {"numberoflayers", Kind::integer, &KroBlmOptions::NbrLay, nullptr, "BLOOM NUMBER OF LAYERS"},
    {"maximalnumberoflayers", Kind::integer, &KroBlmOptions::NbrLay, nullptr,
     "BLOOM NUMBER OF LAYERS"},
    {"initialspacing", Kind::real, nullptr, &KroBlmOptions::SizIni, "BLOOM INITIAL SPACING"},
    {"ruxablthickness", Kind::real, nullptr, &KroBlmOptions::BLThk, "BLOOM BL THICKNESS"},
    {"keshblthickness", Kind::real, nullptr, &KroBlmOptions::BLThkQzt, "QZT-BLOOM BL THICKNESS"},
    {"blthickness", Kind::real, nullptr, &KroBlmOptions::BLThkQzt, "QZT-BLOOM BL THICKNESS"},
    {"growthrate", Kind::real, nullptr, &KroBlmOptions::GroRat, "BLOOM GROWTH RATE"},
    {"maximalgrowthrate", Kind::real, nullptr, &KroBlmOptions::MaxGroRat,
     "BLOOM MAXIMAL GROWTH RATE"},
    {"growthrateacceleration", Kind::real, nullptr, &KroBlmOptions::AccGroRat,
     "BLOOM GROWTH RATE ACCELERATION"},
    {"numberofconstantlayer", Kind::integer, &KroBlmOptions::NbrCstBL, nullptr,
     "BLOOM NUMBER OF CONSTANT LAYERS"},
    {"numberofconstantlayers", Kind::integer, &KroBlmOptions::NbrCstBL, nullptr,
     "BLOOM NUMBER OF CONSTANT LAYERS"},
    {"maximaldifferencebllevels", Kind::integer, &KroBlmOptions::MaxBLLvl, nullptr,
     "BLOOM MAXIMAL DIFFERENCE IN BL LEVELS"},
    {"maximalqualityratio", Kind::real, nullptr, &KroBlmOptions::MaxQuaRat,
     "BLOOM MAXIMAL QUALITY RATIO"},
    {"minimalheightratio", Kind::real, nullptr, &KroBlmOptions::MinAltRat,
     "BLOOM MINIMAL HEIGHT RATIO"},
    {"minimallayersizeratio", Kind::real, nullptr, &KroBlmOptions::MinLaySizRat,
     "BLOOM MINIMAL LAYER SIZE RATIO"},
    {"minnbrlaybeforemetricstopping", Kind::integer, &KroBlmOptions::MinLayMetStp, nullptr,
     "BLOOM MINIMAL NUMBER OF LAYERS BEFORE ACTIVATING METRIC STOPPING"},
    {"maximalnormaldirectionaspectratio", Kind::real, nullptr, &KroBlmOptions::MaxNorDirRat,
     "BLOOM MAXIMAL NORMAL DIRECTION ASPECT RATIO"},
    {"boundingboxstoppingcriteria", Kind::box, nullptr, nullptr,
     "BOUNDING BOX STOPPING CRITERIA COORDINATES"},
    {"maximalnumberofmovingsteps", Kind::integer, &KroBlmOptions::MaxNbrMov, nullptr,
     "BLOOM MAXIMAL NUMBER OF MOVING STEPS"},
    {"meshdeformationminimalratio", Kind::real, nullptr, &KroBlmOptions::MinBLMovRej,
     "BLOOM MESH DEFORMATION MINIMAL RATIO"},
    {"elasticityfrequency", Kind::integer, &KroBlmOptions::MaxCptLay, nullptr,
     "ELASTICITY FREQUENCY"},
    {"angqbf", Kind::real, nullptr, &KroBlmOptions::angqbf, "BLOOM ANGQBF"},
};

const FlagKeyword kFlagKeywords[] = {
    {"singleblreference", [](KroBlmOptions& o) { o.SglRef = 1; }},
    {"manyblreferences", [](KroBlmOptions& o) { o.SglRef = 0; }},
    {"fullblvolchecking", [](KroBlmOptions& o) { o.BLChkVol = 1; }},
    {"limitedblvolchecking", [](KroBlmOptions& o) { o.BLChkVol = 0; }},
    {"localbltermination", [](KroBlmOptions& o) { o.BLEnd = 0; }},
    {"globalbltermination", [](KroBlmOptions& o) { o.BLEnd = 1; }},
    {"laminarboundarylayer", [](KroBlmOptions& o) { o.LaminarBL = 1; }},
    {"turbulentboundarylayer", [](KroBlmOptions& o) { o.TurbulentBL = 1; }},
    {"fulltetsboundarylayer", [](KroBlmOptions& o) { o.EltTyp = 0; }},
    {"hybrid1boundarylayer", [](KroBlmOptions& o) { o.EltTyp = 1; }},
    {"mixedelementsboundarylayer", [](KroBlmOptions& o) { o.EltTyp = 1; }},
    {"hybrid2boundarylayer", [](KroBlmOptions& o) { o.EltTyp = 2; }},
    {"metricstoppingcriteria", [](KroBlmOptions& o) { o.MetStp = 1; }},
    {"nomeshoptimization", [](KroBlmOptions& o) { o.MshOptim = 0; }},
    {"writeblgerms", [](KroBlmOptions& o) { o.WriGrm = 1; }},
};

struct ListKeyword {
  const char* name;
  const char* kind;
  const char* count_text;
  const char* entry_text;
  int KroBlmOptions::*count;
  int* KroBlmOptions::*list;
};

const ListKeyword kListKeywords[] = {
    {"blreference", "", "NUMBER OF BL REFERENCES", "BL REFERENCES INDEX", &KroBlmOptions::NbrBLRef,
     &KroBlmOptions::BLRef},
    {"blsymmetryreference", "SYMMETRY ", "NUMBER OF BL SYMMETRY REFERENCES",
     "BL SYMMETRY REFERENCES INDEX", &KroBlmOptions::NbrBLsRef, &KroBlmOptions::BLsRef},
    {"blimprintreference", "IMPRINT ", "NUMBER OF BL IMPRINT REFERENCES",
     "BL IMPRINT REFERENCES INDEX", &KroBlmOptions::NbrBLiRef, &KroBlmOptions::BLiRef},
    {"blperiodicimprintreference", "PERIODIC IMPRINT ", "NUMBER OF BL PERIODIC IMPRINT REFERENCES",
     "BL PERIODIC IMPRINT REFERENCES INDEX", &KroBlmOptions::NbrBLpRef, &KroBlmOptions::BLpRef},
};

void apply_keyword(FILE* file, char* word, KroBlmOptions& o, Problem* first) {
  char key[DRAVIK_BLOOM_WORD + 1];
  strcpy(key, word);
  for (const Keyword& k : kValueKeywords) {
    if (strcmp(key, k.name) != 0) continue;
    if (k.kind == Kind::integer) {
      if (ReadInteger2(file, word, &(o.*k.int_field)) != 0) problem(k.text, word, key, first);
    } else if (k.kind == Kind::real) {
      if (ReadDouble2(file, word, &(o.*k.real_field)) != 0) problem(k.text, word, key, first);
    } else {
      o.BoxStp = 1;
      for (double& c : o.CrdBoxStp)
        if (ReadDouble2(file, word, &c) != 0) {
          problem(k.text, word, key, first);
          break;
        }
    }
    if (k.int_field == &KroBlmOptions::NbrCstBL && o.NbrCstBL < 1) o.NbrCstBL = 1;
    if (k.int_field == &KroBlmOptions::MaxBLLvl && o.MaxBLLvl < 1) o.MaxBLLvl = 0;
    if (k.int_field == &KroBlmOptions::MaxCptLay && o.MaxCptLay < 1) o.MaxCptLay = 10;
    return;
  }
  if (strcmp(key, "singleblreferencevalue") == 0) {
    o.SglRef = 1;
    int ref = o.SetBLRef;
    if (ReadInteger2(file, word, &ref) != 0)
      problem("BLOOM BOUNDARY LAYER REFERENCE", word, key, first);
    else
      o.SetBLRef = static_cast<short>(ref);
    return;
  }
  for (const FlagKeyword& k : kFlagKeywords)
    if (strcmp(key, k.name) == 0) {
      k.apply(o);
      return;
    }
  for (const ListKeyword& k : kListKeywords)
    if (strcmp(key, k.name) == 0) {
      read_reference_list(file, word, key, k.kind, k.count_text, k.entry_text, &(o.*k.count),
                          &(o.*k.list), first);
      return;
    }
}

// Number conversion: the value stops at the end of the word or before a "." and zeros.
template <class T, class Convert>
int read_number(FILE* file, char* word, T* target, Convert convert, const char* what) {
  if (read_value_word(file, word) != 0) return 1;
  char* end = word;
  const T v = convert(word, &end);
  if (end == word || !ends_number(end)) {
    fprintf(stderr, "\n -- Invalid %s %s (unrecognized character=%c)", what, word, *end);
    return 1;
  }
  *target = v;
  return 0;
}

void hand_list(int*& from, int& from_count, int*& to, int& to_count) {
  to = from;
  to_count = from_count;
}

}  // namespace

namespace dravik::detail {

int parse_kit_data_file(const char* FilNam, KroBlmOptions* opt, KitDataProblem* first) {
  fprintf(stdout, "\n  -- Parse Bloom data file\n");
  char name[DRAVIK_BLOOM_WORD + 1] = "";
  if (FilNam) snprintf(name, sizeof name, "%s", FilNam);
  FILE* file = name[0] ? fopen(name, "r") : nullptr;
  if (file == nullptr) {
    snprintf(name, sizeof name, "DEFAULT.bloom");
    file = fopen(name, "r");
  }
  if (file == nullptr) {
    fprintf(stdout, " -- NO PARAMETER FILE FOUND FOR BLOOM MODULE. USE DEFAULT VALUES");
    return 1;
  }
  fprintf(stdout, "  %%%% %s OPENED\n", name);
  if (first != nullptr) first->file = name;
  KroBlmOptions scratch;
  KroBlmOptions& o = opt ? *opt : (dravik_allockroblmoptions(&scratch), scratch);
  char word[DRAVIK_BLOOM_WORD + 1];
  while (!feof(file)) {
    const int r = ReadKeyword(file, word);
    if (r == -1) break;
    if (r == 1) {
      fprintf(stderr, "\n -- INVALID KEYWORD %s", word);
      continue;
    }
    apply_keyword(file, word, o, first);
  }
  if (fclose(file) != 0) {
    fprintf(stdout, "\n -- UNABLE TO CLOSE FILE %s\n", name);
    return 1;
  }
  if (o.NbrBLiRef > 0) {
    const int n = o.NbrBLsRef + o.NbrBLiRef;
    int* joined = static_cast<int*>(malloc(static_cast<size_t>(n) * sizeof(int)));
    if (joined) {
      if (o.NbrBLsRef > 0) memcpy(joined, o.BLsRef, static_cast<size_t>(o.NbrBLsRef) * sizeof(int));
      memcpy(joined + o.NbrBLsRef, o.BLiRef, static_cast<size_t>(o.NbrBLiRef) * sizeof(int));
      free(o.BLsRef);
      o.BLsRef = joined;
      o.NbrBLsRef = n;
    }
  }
  free(o.BLiRef);
  o.BLiRef = nullptr;
  o.NbrBLiRef = 0;
  if (&o == &scratch) {
    free(scratch.BLRef);
    free(scratch.BLsRef);
    free(scratch.BLpRef);
  }
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void dravik_allockroblmoptions(KroBlmOptions* opt) {
  if (opt == nullptr) return;
  KroBlmOptions& o = *opt;
  o = KroBlmOptions{};
  o.SetBLRef = -1;
  o.EigMod = 2;
  o.NbrLay = 100;
  o.GroRat = 1.3;
  o.MaxGroRat = -1.0;
  o.AccGroRat = 1.0;
  o.NbrCstBL = 1;
  o.BLThk = -1.0;
  o.BLThkQzt = -1.0;
  o.MaxNorDirRat = 1.0;
  o.angqbf = -1.0;
  o.BLChkVol = 1;
  o.MaxQuaRat = 3.0;
  o.MinAltRat = 0.25;
  o.MinLaySizRat = 0.25;
  o.MinLayMetStp = 1;
  const double box[6] = {-1e30, 1e30, -1e30, 1e30, -1e30, 1e30};
  memcpy(o.CrdBoxStp, box, sizeof box);
  o.GroRatPropa = -1.0;
  o.MaxCptLay = 10;
  o.CptLay = 1;
  o.MaxNbrMov = 5;
  o.MinBLMovRej = 0.6;
  o.MshOptim = 1;
}

int Set2Lower(char* text) {
  for (char* c = text; c && *c; ++c) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
  return 1;
}

int ReadComments(FILE* file, char* word) {
  char line[255];
  while (word[0] == '#') {
    line[0] = '\0';
    if (fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
    const int r = scan_word(file, word);
    if (r == 0) {
      fprintf(stdout, "  -- End of file reached with a comment.");
      return -1;
    }
    if (r < 0) {
      fprintf(stderr, "\n -- Scanning problem. Last line read: %s", line);
      return 1;
    }
    Set2Lower(word);
  }
  return 0;
}

int ReadKeyword(FILE* file, char* word) {
  if (scan_word(file, word) != 1) return -1;
  Set2Lower(word);
  return ReadComments(file, word);
}

int ReadInteger2(FILE* file, char* word, int* target) {
  long v = 0;
  if (read_number(
          file, word, &v, [](const char* w, char** end) { return strtol(w, end, 10); },
          "integer") != 0)
    return 1;
  // A count past the int would be taken modulo 2^32.
  if (v < INT_MIN || v > INT_MAX) {
    fprintf(stderr, "\n -- Invalid integer %s (out of range)", word);
    return 1;
  }
  *target = static_cast<int>(v);
  return 0;
}

int ReadDouble2(FILE* file, char* word, double* target) {
  return read_number(file, word, target, [](const char* w, char** end) { return strtod(w, end); },
                     "double");
}

int dravik_ParseBloomDataFile(const char* FilNam, KroBlmOptions* opt) {
  return dravik::detail::parse_kit_data_file(FilNam, opt, nullptr);
}

void dravik_setkroblmoptions(DravikParser* par, KroBlmOptions* opt) {
  if (par == nullptr || opt == nullptr) return;
  DravikParser& p = *par;
  KroBlmOptions& o = *opt;
  // A list the option record gives replaces the file's, which nobody else holds.
  if (p.NbrBlSurf > 0) {
    if (o.BLRef != p.BlSurfId) free(o.BLRef);
    hand_list(p.BlSurfId, p.NbrBlSurf, o.BLRef, o.NbrBLRef);
  } else if (o.NbrBLRef > 0) {
    hand_list(o.BLRef, o.NbrBLRef, p.BlSurfId, p.NbrBlSurf);
  }
  if (p.NbrBlSym > 0) {
    if (o.BLsRef != p.BlSymId) free(o.BLsRef);
    hand_list(p.BlSymId, p.NbrBlSym, o.BLsRef, o.NbrBLsRef);
  } else if (o.NbrBLsRef > 0) {
    hand_list(o.BLsRef, o.NbrBLsRef, p.BlSymId, p.NbrBlSym);
  }
  if (p.blSiz != -1.0)
    o.SizIni = p.blSiz;
  else if (o.SizIni > 0.0)
    p.blSiz = o.SizIni;
  if (p.blFac != -1.0)
    o.GroRat = p.blFac;
  else if (o.GroRat > 0.0)
    p.blFac = o.GroRat;
  if (p.blAccFac != 1.0)
    o.AccGroRat = p.blAccFac;
  else if (o.AccGroRat > 0.0)
    p.blAccFac = o.AccGroRat;
  if (p.blMaxFac != -1.0) o.MaxGroRat = p.blMaxFac;
  if (p.blNbrFixLay != 0)
    o.NbrCstBL = p.blNbrFixLay;
  else if (o.NbrCstBL > 0)
    p.blNbrFixLay = o.NbrCstBL;
  if (p.blNbrLay != 0)
    o.NbrLay = p.blNbrLay;
  else if (o.NbrLay > 0)
    p.blNbrLay = o.NbrLay;
  o.EltTyp = p.blHybrid;
  if (o.MaxGroRat == -1.0) o.MaxGroRat = o.GroRat;
}

void dravik_setbloomparameters(KroBlmOptions* opt) {
  if (opt == nullptr) return;
  const KroBlmOptions& o = *opt;
  fprintf(stdout, "\n  --- Set bloom3 parameters\n");
  bloom3_set_mode(1);
  ug_set_prog_param_function2(bloom3_initialize_param);
  bloom3_set_param(1, nullptr, 2);
  bloom3_set_int_param("mmsg", 2);
  bloom3_set_int_param("Set_Vol_ID_Flag", 1);
  bloom3_set_char_param("Output_Grid_File_Name", "ruxa.b8.ugrid");
  bloom3_set_int_param("mblelc", o.EltTyp);
  bloom3_set_int_param("nbl", o.NbrLay);
  bloom3_set_double_param("cdfrbl", o.GroRat);
  bloom3_set_double_param("cdfrblm", o.MaxGroRat);
  bloom3_set_double_param("dcdfrbl", o.AccGroRat);
  bloom3_set_int_param("iblri", o.NbrCstBL);
  bloom3_set_double_param("dsdef", o.SizIni);
  bloom3_set_double_param("cblmvmin", o.MinBLMovRej);
  bloom3_set_double_param("deldef", o.BLThk);
  if (o.WriGrm == 1) bloom3_set_int_param("m_get_inbin", 1);
  bloom3_set_int_param("mblchkv", o.BLChkVol);
  bloom3_set_int_param("mblend", o.BLEnd);
  bloom3_set_int_param("nbldiff", o.MaxBLLvl);
  // Counts below 1 hand no entry on.
  const int nbl = o.BLRef ? std::max(o.NbrBLRef, 0) : 0;
  bloom3_set_int_param_vector("BL_IDs", nbl, o.BLRef);
  const int ns = o.BLsRef ? std::max(o.NbrBLsRef, 0) : 0;
  const int ni = o.BLiRef ? std::max(o.NbrBLiRef, 0) : 0;
  const int np = o.BLpRef ? std::max(o.NbrBLpRef, 0) : 0;
  if (ns + ni + np > 0) {
    int* joined = static_cast<int*>(malloc(static_cast<size_t>(ns + ni + np) * sizeof(int)));
    if (joined) {
      if (ns) memcpy(joined, o.BLsRef, static_cast<size_t>(ns) * sizeof(int));
      if (ni) memcpy(joined + ns, o.BLiRef, static_cast<size_t>(ni) * sizeof(int));
      if (np) memcpy(joined + ns + ni, o.BLpRef, static_cast<size_t>(np) * sizeof(int));
      bloom3_set_int_param_vector("Int_IDs", ns + ni + np, joined);
      if (np > 0) bloom3_set_int_param_vector("PS_IDs", np, o.BLpRef);
      free(joined);
    }
  }
  bloom3_set_double_param("cblmnr", o.MaxNorDirRat);
  bloom3_set_double_param("cblmnrmin", o.MaxNorDirRat);
  bloom3_set_int_param("mbv_mode", 2);
  bloom3_set_double_param("cbldsm", 0.0);
  bloom3_set_int_param("mw_merged", 0);
  bloom3_set_int_param("mw_bl", 1);
  bloom3_set_int_param("mw_separate", 0);
  for (const char* name : {"angblqmax", "angblqmaxd", "angblqmaxd2"})
    bloom3_set_double_param(name, 179.9);
  for (const char* name : {"angqbf", "angblqfmax", "angblqfmax2"})
    bloom3_set_double_param(name, 179.99);
  if (o.angqbf > 0.0) bloom3_set_double_param("angqbf", o.angqbf);
  bloom3_check_param();
}

int dravik_freeBloomOptions(KroBlmOptions* opt) {
  if (opt == nullptr) return 0;
  free(opt->blsurf);
  opt->blsurf = nullptr;
  free(opt->BLiRef);
  opt->BLiRef = nullptr;
  opt->NbrBLiRef = 0;
  free(opt->BLpRef);
  opt->BLpRef = nullptr;
  opt->NbrBLpRef = 0;
  return 0;
}

}  // extern "C"
