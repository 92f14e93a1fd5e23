// Opening, walking, line access and closing of keyword mesh and solution files.
//
// Every value taken from a file is checked before it sizes or positions anything: versions,
// dimensions, field counts, line counts against the bytes present, and record positions,
// which must move forward so that the walk of a binary file always ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "trellio/internal.h"
#include "trellio/output_file.h"
#include "trellio/trellio.h"

namespace dravik::detail::trellio {

int ScaWrd(ZmfMshSct* msh, void* wrd) {
  if (std::fread(wrd, 4, 1, msh->hdl) != 1) return 0;
  if (swapped(msh)) SwpWrd(wrd, 4);
  return 1;
}

int ScaDblWrd(ZmfMshSct* msh, void* wrd) {
  if (std::fread(wrd, 8, 1, msh->hdl) != 1) return 0;
  if (swapped(msh)) SwpWrd(wrd, 8);
  return 1;
}

int RecWrd(ZmfMshSct* msh, const void* wrd) {
  if (std::fwrite(wrd, 4, 1, msh->hdl) == 1) return 1;
  msh->WrtErr = 1;
  return 0;
}

int RecDblWrd(ZmfMshSct* msh, const void* wrd) {
  if (std::fwrite(wrd, 8, 1, msh->hdl) == 1) return 1;
  msh->WrtErr = 1;
  return 0;
}

int FlushBlk(ZmfMshSct* msh) {
  if (msh->pos == 0) return 1;
  size_t n = msh->pos;
  msh->pos = 0;
  if (std::fwrite(msh->blk, 1, n, msh->hdl) == n) return 1;
  msh->WrtErr = 1;
  return 0;
}

int RecBlk(ZmfMshSct* msh, const void* dat, size_t siz) {
  if (msh->pos + siz > sizeof(msh->blk) && !FlushBlk(msh)) return 0;
  if (siz > sizeof(msh->blk)) {
    // A solution line longer than the whole buffer goes straight to the stream.
    if (std::fwrite(dat, 1, siz, msh->hdl) == siz) return 1;
    msh->WrtErr = 1;
    return 0;
  }
  std::memcpy(msh->blk + msh->pos, dat, siz);
  msh->pos += siz;
  if (msh->pos > ZmfBlkThr) return FlushBlk(msh);
  return 1;
}

int SetFilPos(ZmfMshSct* msh, int64_t pos) {
  return pos >= 0 && fseeko(msh->hdl, static_cast<off_t>(pos), SEEK_SET) == 0;
}

int64_t GetFilPos(ZmfMshSct* msh) { return static_cast<int64_t>(ftello(msh->hdl)); }

int GetTok(FILE* f, char* tok, int cap) {
  int c;
  do {
    c = getc_unlocked(f);
  } while (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v');
  if (c == EOF) return TokEof;
  int n = 0;
  bool too_long = false, nul = false;
  while (c != EOF && !(c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v')) {
    nul = nul || c == '\0';
    if (n < cap - 1)
      tok[n++] = static_cast<char>(c);
    else
      too_long = true;
    c = getc_unlocked(f);
  }
  if (c != EOF) ungetc(c, f);
  tok[n] = '\0';
  return too_long ? TokLong : nul ? TokNul : TokOk;
}

namespace {

bool ascii_token(FILE* f, char* tok) { return GetTok(f, tok, AscTokSiz) == TokOk; }

}  // namespace

int ReadAscLong(FILE* f, int64_t* v) {
  char tok[AscTokSiz];
  if (!ascii_token(f, tok)) return 0;
  char* end;
  errno = 0;
  long long x = std::strtoll(tok, &end, 10);
  if (end == tok || *end != '\0' || errno == ERANGE) return 0;
  *v = x;
  return 1;
}

int ReadAscInt(FILE* f, int* v) {
  int64_t x;
  if (!ReadAscLong(f, &x) || x < INT32_MIN || x > INT32_MAX) return 0;
  *v = static_cast<int>(x);
  return 1;
}

namespace {

// A real token: the whole token must be the number.
template <class T, T (*parse)(const char*, char**)>
int read_asc_real(FILE* f, T* v) {
  char tok[AscTokSiz];
  if (!ascii_token(f, tok)) return 0;
  char* end;
  T x = parse(tok, &end);
  // Like an integer out of range, a real that overflows (or reads as nan) is no value.
  if (end == tok || *end != '\0' || !std::isfinite(x)) return 0;
  *v = x;
  return 1;
}

}  // namespace

int ReadAscDbl(FILE* f, double* v) { return read_asc_real<double, std::strtod>(f, v); }

int ReadAscFlt(FILE* f, float* v) { return read_asc_real<float, std::strtof>(f, v); }

}  // namespace dravik::detail::trellio

namespace {

using namespace dravik::detail::trellio;

bool valid_code(int KwdCod) { return KwdCod >= 1 && KwdCod <= ZmfMaxKwd; }

bool is_sol_fmt(const char* fmt) { return !std::strcmp(fmt, "sr") || !std::strcmp(fmt, "hr"); }

// Reads a next-record position: 4 bytes sign-extended up to version 2, 8 bytes after.
int GetPos(ZmfMshSct* msh, int64_t* pos) {
  if (msh->ver <= 2) {
    int32_t p;
    if (!ScaWrd(msh, &p)) return 0;
    *pos = p;
    return 1;
  }
  return ScaDblWrd(msh, pos);
}

// Writes a next-record position; a version-1 or -2 file cannot hold one past 2 GiB.
int SetPos(ZmfMshSct* msh, int64_t pos) {
  if (msh->ver >= 3) return RecDblWrd(msh, &pos);
  if (pos > INT32_MAX) {
    msh->WrtErr = 1;
    return 0;
  }
  int32_t p = static_cast<int32_t>(pos);
  return RecWrd(msh, &p);
}

int64_t GetFilSiz(ZmfMshSct* msh) {
  int64_t cur = GetFilPos(msh);
  if (cur < 0 || fseeko(msh->hdl, 0, SEEK_END) != 0) return -1;
  int64_t end = GetFilPos(msh);
  if (!SetFilPos(msh, cur)) return -1;
  return end;
}

// 4-byte words of one binary line of an unrolled format, with reals of `RealWrd` words.
int64_t fmt_words(const KwdSct* kwd, int ver, int RealWrd) {
  int64_t n = 0;
  for (const char* c = kwd->fmt; *c; ++c) {
    if (*c == 'i')
      n += ver >= 4 ? 2 : 1;
    else if (*c == 'r')
      n += RealWrd;
    else if (*c == 'c')
      n += 64;
  }
  return n;
}

void set_words(ZmfMshSct* msh, KwdSct* kwd) {
  kwd->NmbWrd = static_cast<int>(fmt_words(kwd, msh->ver, msh->FltSiz == 32 ? 1 : 2));
}

// Sets the keyword's kind and unrolls its line format; 0 when it would not fit.
int ExpFmt(ZmfMshSct* msh, int KwdCod) {
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  const char* InpFmt = ZmfKwdFmt[KwdCod][2];
  if (!*ZmfKwdFmt[KwdCod][1])
    kwd->typ = 1;
  else if (is_sol_fmt(InpFmt))
    kwd->typ = 3;
  else
    kwd->typ = 2;

  int64_t TotSiz = 0;
  if (kwd->typ == 3) {
    const int d = msh->dim;
    for (int i = 0; i < kwd->NmbTyp; ++i) {
      switch (kwd->TypTab[i]) {
        case ZmfSca:
          TotSiz += 1;
          break;
        case ZmfVec:
          TotSiz += d;
          break;
        case ZmfSymMat:
          TotSiz += d * (d + 1) / 2;
          break;
        case ZmfMat:
          TotSiz += d * d;
          break;
        default:
          // No table gives its size, so nothing could read or skip its values.
          return 0;
      }
    }
  }

  // Length first, then the letters.
  int64_t n = 0;
  for (const char* c = InpFmt; *c; ++c) {
    if ((*c == 'd' || *c == 's' || *c == 'h') && c[1]) {
      n += *c == 'd' ? msh->dim : TotSiz;
      ++c;
    } else {
      ++n;
    }
  }
  const int64_t NmbNod = kwd->typ == 3 && InpFmt[0] == 'h' ? kwd->NmbNod : 1;
  // Each node takes a letter at least, even with no field to repeat.
  if (NmbNod > ZmfMaxFmt || n * NmbNod > ZmfMaxFmt) return 0;
  std::free(kwd->fmt);
  kwd->fmt = static_cast<char*>(std::malloc(static_cast<size_t>(n * NmbNod + 1)));
  if (!kwd->fmt) return 0;
  int64_t at = 0;
  for (const char* c = InpFmt; *c; ++c) {
    int64_t rep = 1;
    char letter = *c;
    if ((*c == 'd' || *c == 's' || *c == 'h') && c[1]) {
      rep = *c == 'd' ? msh->dim : TotSiz;
      letter = *++c;
    }
    std::memset(kwd->fmt + at, letter, static_cast<size_t>(rep));
    at += rep;
  }
  // The values of every node of an "hr" line follow one another.
  for (int64_t k = 1; k < NmbNod; ++k) std::memcpy(kwd->fmt + k * n, kwd->fmt, n);
  n *= NmbNod;
  kwd->fmt[n] = '\0';
  kwd->SolSiz = static_cast<int>(n);
  set_words(msh, kwd);
  return 1;
}

// Solution lines without a single value hold no bytes, so nothing in the file backs their
// count and every reader would walk it for nothing.
bool empty_lines(const KwdSct* kwd, int64_t NmbLin) {
  return kwd->typ == 3 && kwd->SolSiz == 0 && NmbLin > 0;
}

void clear_kwd(KwdSct* kwd) {
  std::free(kwd->OrdTab);
  std::free(kwd->TypTab);
  std::free(kwd->fmt);
  std::free(kwd->SecTab);
  std::memset(kwd, 0, sizeof(*kwd));
}

// Empties a keyword header but keeps its node permutation, which belongs to the caller's
// setting, not to the header, and still applies to the lines written next.
void reset_kwd(KwdSct* kwd) {
  int* OrdTab = kwd->OrdTab;
  kwd->OrdTab = nullptr;
  clear_kwd(kwd);
  kwd->OrdTab = OrdTab;
}

// Sizes the field-type table of a solution keyword.
int alloc_types(KwdSct* kwd, int NmbTyp) {
  if (NmbTyp < 0 || NmbTyp > ZmfMaxTyp) return 0;
  kwd->NmbTyp = NmbTyp;
  if (NmbTyp == 0) return 1;
  kwd->TypTab = static_cast<int*>(std::calloc(static_cast<size_t>(NmbTyp), sizeof(int)));
  return kwd->TypTab != nullptr;
}

// A 32-bit header value: ASCII text or one binary word.
int scan_int(ZmfMshSct* msh, int* v) {
  if (is_ascii(msh)) return ReadAscInt(msh->hdl, v);
  return ScaWrd(msh, v);
}

// Reads the header of keyword `KwdCod` that starts at the current offset. `lim` is where
// the data must end at the latest (binary: the next record or the end of the file); it is
// kept for the check of the line count once the walk is over.
int ScaKwdHdr(ZmfMshSct* msh, int KwdCod, int64_t lim) {
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  clear_kwd(kwd);
  int64_t NmbLin = 1;
  if (*ZmfKwdFmt[KwdCod][1]) {
    if (is_ascii(msh)) {
      if (!ReadAscLong(msh->hdl, &NmbLin)) return 0;
    } else if (msh->ver <= 3) {
      int32_t n;
      if (!ScaWrd(msh, &n)) return 0;
      NmbLin = n;
    } else if (!ScaDblWrd(msh, &NmbLin)) {
      return 0;
    }
  }
  if (NmbLin < 0) return 0;

  const char* InpFmt = ZmfKwdFmt[KwdCod][2];
  kwd->NmbNod = 1;
  if (is_sol_fmt(InpFmt)) {
    int NmbTyp;
    if (!scan_int(msh, &NmbTyp) || !alloc_types(kwd, NmbTyp)) return 0;
    for (int i = 0; i < kwd->NmbTyp; ++i)
      if (!scan_int(msh, &kwd->TypTab[i])) return 0;
    if (InpFmt[0] == 'h') {
      if (!scan_int(msh, &kwd->deg) || !scan_int(msh, &kwd->NmbNod) || kwd->NmbNod < 1) return 0;
    }
  }
  if (!ExpFmt(msh, KwdCod) || empty_lines(kwd, NmbLin)) return 0;
  kwd->NmbLin = NmbLin;
  kwd->pos = GetFilPos(msh);
  if (kwd->pos < 0) return 0;

  if (lim < kwd->pos) return 0;
  kwd->lim = lim;
  return 1;
}

// The announced lines of a keyword, of each of its sections, must fit between the section's
// data position and its limit. Binary reals are counted at the precision the file declares,
// as the writer used it.
int fits(const ZmfMshSct* msh, const KwdSct* kwd, int FilFlt) {
  int64_t per_line = 0;
  if (is_ascii(msh)) {
    // Every number takes at least one character.
    for (const char* c = kwd->fmt; *c; ++c) per_line += (*c == 'i' || *c == 'r');
  } else {
    per_line = 4 * fmt_words(kwd, msh->ver, FilFlt == 32 ? 1 : 2);
  }
  const ZmfSecSct one = {kwd->pos, kwd->NmbLin, kwd->lim};
  const ZmfSecSct* sec = kwd->SecTab != nullptr ? kwd->SecTab : &one;
  const int n = kwd->SecTab != nullptr ? kwd->NmbSec : 1;
  for (int i = 0; i < n; ++i) {
    const int64_t room = sec[i].lim - sec[i].pos;
    if (room < 0 || (per_line != 0 && sec[i].NmbLin > room / per_line)) return 0;
  }
  return 1;
}

int skip_text_lines(ZmfMshSct* msh, const KwdSct* kwd);

// The keyword whose sections the last failed open of a file could not join, kept for the message
// that names it: the keyword's code in the low byte, a hash of the file's name above. One atomic
// word, not thread-local storage, which every thread's stack pays for, and no lock a fork could
// leave held; a note another thread's failure replaces only loses the keyword's name.
std::atomic<uint64_t> UnjoinedNote{0};
uint64_t name_hash(const char* FilNam) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const char* c = FilNam; *c != '\0'; ++c)
    h = (h ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
  return h << 8;
}
void note_unjoined(const char* FilNam, int KwdCod) {
  UnjoinedNote.store(name_hash(FilNam) | static_cast<uint64_t>(KwdCod & 0xff));
}

// Same lines in both headers: solution fields, degree and nodes.
bool same_layout(const KwdSct* a, const KwdSct* b) {
  if (a->NmbTyp != b->NmbTyp || a->deg != b->deg || a->NmbNod != b->NmbNod) return false;
  for (int i = 0; i < a->NmbTyp; ++i)
    if (a->TypTab[i] != b->TypTab[i]) return false;
  return true;
}

// Makes the section just scanned into `KwdTab[KwdCod]` follow `prev`, the sections of that
// keyword met before, as lines of one keyword: writers that keep a block per surface or per
// volume repeat a keyword, and a reader that kept one section would lose the rest. A
// single-line keyword keeps its last value. Sections whose lines differ, and byte flows, whose
// first line counts the bytes of the one flow, cannot be joined: 0, and the open fails.
int join_sections(ZmfMshSct* msh, int KwdCod, KwdSct* prev) {
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  if (!prev->typ || kwd->typ == 1 || prev->NmbLin == 0) {
    clear_kwd(prev);
    return 1;
  }
  if (kwd->NmbLin == 0) {
    clear_kwd(kwd);
    *kwd = *prev;
    std::memset(prev, 0, sizeof(*prev));
    return 1;
  }
  if (KwdCod == ZmfByteFlow || !same_layout(prev, kwd) || prev->NmbLin > INT64_MAX - kwd->NmbLin) {
    note_unjoined(msh->FilNam, KwdCod);
    clear_kwd(prev);
    return 0;
  }
  const int n = prev->SecTab != nullptr ? prev->NmbSec : 1;
  auto* sec = static_cast<ZmfSecSct*>(
      std::realloc(prev->SecTab, sizeof(ZmfSecSct) * static_cast<size_t>(n + 1)));
  if (sec == nullptr) {
    clear_kwd(prev);
    return 0;
  }
  if (prev->SecTab == nullptr) sec[0] = {prev->pos, prev->NmbLin, prev->lim};
  prev->SecTab = nullptr;
  sec[n] = {kwd->pos, kwd->NmbLin, kwd->lim};
  kwd->SecTab = sec;
  kwd->NmbSec = n + 1;
  kwd->pos = sec[0].pos;
  kwd->lim = sec[0].lim;
  kwd->NmbLin += prev->NmbLin;
  clear_kwd(prev);
  return 1;
}

// Scans the header of a keyword met in the walk, joined to its sections met before.
int ScaKwd(ZmfMshSct* msh, int KwdCod, int64_t lim) {
  KwdSct prev = msh->KwdTab[KwdCod];
  std::memset(&msh->KwdTab[KwdCod], 0, sizeof(KwdSct));
  int ok = ScaKwdHdr(msh, KwdCod, lim);
  // Text is checked on the spot; binary once the walk has found the declared precision.
  if (ok && is_ascii(msh))
    ok = fits(msh, &msh->KwdTab[KwdCod], msh->FltSiz) && skip_text_lines(msh, &msh->KwdTab[KwdCod]);
  if (!ok) {
    clear_kwd(&prev);
    return 0;
  }
  return join_sections(msh, KwdCod, &prev);
}

// Reads the ASCII text of a string field into `dst` (256 bytes). An inner string field is
// one token. The last field of a line takes the rest of the text line: after values of its
// own line that rest may be empty; a string that makes up the whole line and finds only
// blanks left where it starts (just after the keyword header) is the whole next line. The
// line break and trailing blanks are not part of it.
int read_asc_str(ZmfMshSct* msh, char* dst, bool last, bool whole_line) {
  FILE* f = msh->hdl;
  if (!last) {
    char tok[AscTokSiz];
    if (GetTok(f, tok, sizeof(tok)) == TokEof) return 0;
    size_t n = strnlen(tok, 255);
    std::memcpy(dst, tok, n);
    dst[n] = '\0';
    return 1;
  }
  int c;
  if (whole_line) {
    bool line_start = true;
    if (GetFilPos(msh) > 0) {
      if (fseeko(f, -1, SEEK_CUR) != 0) return 0;
      line_start = getc_unlocked(f) == '\n';
    }
    c = getc_unlocked(f);
    if (!line_start) {
      while (c == ' ' || c == '\t' || c == '\r') c = getc_unlocked(f);
      if (c == '\n') c = getc_unlocked(f);
    }
    if (c == EOF) return 0;
  } else {
    do {
      c = getc_unlocked(f);
    } while (c == ' ' || c == '\t');
  }
  int n = 0;
  while (c != EOF && c != '\n') {
    if (n < 255) dst[n++] = static_cast<char>(c);
    c = getc_unlocked(f);
  }
  while (n > 0 && (dst[n - 1] == ' ' || dst[n - 1] == '\r' || dst[n - 1] == '\t')) --n;
  dst[n] = '\0';
  return 1;
}

// Skips the rest of a comment line.
void skip_line(FILE* f) {
  int c;
  do {
    c = getc_unlocked(f);
  } while (c != EOF && c != '\n');
}

// Lines holding strings are read over field by field, so that a string that happens to
// equal a keyword name is not taken for one.
int skip_text_lines(ZmfMshSct* msh, const KwdSct* kwd) {
  if (!std::strchr(kwd->fmt, 'c')) return 1;
  char tok[AscTokSiz];
  for (int64_t l = 0; l < kwd->NmbLin; ++l)
    for (const char* c = kwd->fmt; *c; ++c) {
      if (*c == 'c') {
        if (!read_asc_str(msh, tok, c[1] == '\0', c == kwd->fmt)) return 0;
      } else if (*c != 'n' && GetTok(msh->hdl, tok, sizeof(tok)) == TokEof) {
        return 0;
      }
    }
  return 1;
}

int find_code(const char* tok) {
  for (int k = 1; k <= ZmfMaxKwd; ++k)
    if (!std::strcmp(tok, ZmfKwdFmt[k][0])) return k;
  return 0;
}

// Declared real precision of a binary file, for the size checks of the walk.
int declared_precision(ZmfMshSct* msh) {
  const KwdSct* kwd = &msh->KwdTab[ZmfFloatingPointPrecision];
  int64_t v = 0;
  if (kwd->typ && kwd->NmbLin == 1 && SetFilPos(msh, kwd->pos)) {
    if (msh->ver >= 4) {
      ScaDblWrd(msh, &v);
    } else {
      int32_t w = 0;
      if (ScaWrd(msh, &w)) v = w;
    }
  }
  return v == 32 || v == 64 ? static_cast<int>(v) : msh->FltSiz;
}

int ScaKwdTab(ZmfMshSct* msh) {
  msh->FilSiz = GetFilSiz(msh);
  if (msh->FilSiz < 0) return 0;

  if (is_ascii(msh)) {
    char tok[AscTokSiz];
    for (;;) {
      int r = GetTok(msh->hdl, tok, sizeof(tok));
      if (r == TokEof) return 1;
      // A comment however long hides the rest of its line; no keyword is that long.
      if (tok[0] == '#') {
        skip_line(msh->hdl);
      } else if (r == TokLong || r == TokNul) {
        continue;
      } else if ((tok[0] >= 'a' && tok[0] <= 'z') || (tok[0] >= 'A' && tok[0] <= 'Z')) {
        int KwdCod = find_code(tok);
        if (KwdCod && !ScaKwd(msh, KwdCod, msh->FilSiz)) return 0;
      }
    }
  }

  for (;;) {
    int32_t KwdCod;
    int64_t NexPos;
    if (!ScaWrd(msh, &KwdCod) || !GetPos(msh, &NexPos)) return 0;
    int64_t HdrEnd = GetFilPos(msh);
    if (NexPos < 0 || NexPos > msh->FilSiz) return 0;
    // A position that does not move forward would make the walk loop.
    if (NexPos != 0 && NexPos < HdrEnd) return 0;
    if (KwdCod >= 1 && KwdCod <= ZmfMaxKwd && !ScaKwd(msh, KwdCod, NexPos ? NexPos : msh->FilSiz))
      return 0;
    if (NexPos == 0 || KwdCod == ZmfEnd) break;
    if (!SetFilPos(msh, NexPos)) return 0;
  }
  const int FilFlt = declared_precision(msh);
  for (int k = 1; k <= ZmfMaxKwd; ++k)
    if (msh->KwdTab[k].typ && !fits(msh, &msh->KwdTab[k], FilFlt)) return 0;
  return 1;
}

// Skips ASCII tokens up to `word`, comments included; 0 at the end of the file.
int skip_to(FILE* f, const char* word) {
  char tok[AscTokSiz];
  for (;;) {
    int r = GetTok(f, tok, sizeof(tok));
    if (r == TokEof) return 0;
    if (tok[0] == '#')
      skip_line(f);
    else if (r == TokOk && !std::strcmp(tok, word))
      return 1;
  }
}

// From the last component of the name: a folder called "runs.meshb" says nothing of its files.
int file_kind(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  if (std::strstr(name, ".meshb")) return 2 | 4;
  if (std::strstr(name, ".mesh")) return 1 | 4;
  if (std::strstr(name, ".solb")) return 2 | 8;
  if (std::strstr(name, ".sol")) return 1 | 8;
  return 0;
}

void release(ZmfMshSct* msh) {
  for (KwdSct& kwd : msh->KwdTab) clear_kwd(&kwd);
  std::free(msh);
}

// The file `name` opened for reading when it is a regular file; null otherwise. Keywords are
// found again by their offsets, and a device may never end: files only. Opening a pipe with no
// writer would block, so nothing is opened before the file is known to be one.
FILE* open_regular(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "rb");
  if (f == nullptr) ::close(fd);
  return f;
}

int open_read(ZmfMshSct* msh, int* ver, int* dim) {
  msh->hdl = open_regular(msh->FilNam);
  if (!msh->hdl) return 0;
  if (is_ascii(msh)) {
    if (!skip_to(msh->hdl, "MeshVersionFormatted") || !ReadAscInt(msh->hdl, &msh->ver)) return 0;
    if (msh->ver < 1 || msh->ver > 4) return 0;
    if (!skip_to(msh->hdl, "Dimension") || !ReadAscInt(msh->hdl, &msh->dim)) return 0;
  } else {
    int32_t cod;
    if (std::fread(&cod, 4, 1, msh->hdl) != 1) return 0;
    if (cod != 1 && cod != 16777216) return 0;
    msh->cod = cod;
    int32_t KwdCod;
    int64_t NexPos;
    if (!ScaWrd(msh, &msh->ver) || msh->ver < 1 || msh->ver > 4) return 0;
    if (!ScaWrd(msh, &KwdCod) || KwdCod != ZmfDimension) return 0;
    if (!GetPos(msh, &NexPos) || !ScaWrd(msh, &msh->dim)) return 0;
  }
  if (msh->dim != 2 && msh->dim != 3) return 0;
  if (ver) *ver = msh->ver;
  if (dim) *dim = msh->dim;
  msh->FltSiz = msh->ver == 1 ? 32 : 64;
  return ScaKwdTab(msh);
}

int open_write(ZmfMshSct* msh, int ver, int dim) {
  msh->cod = 1;
  if (ver < 1 || ver > 4 || (dim != 2 && dim != 3)) return 0;
  msh->ver = ver;
  msh->dim = dim;
  msh->FltSiz = ver == 1 ? 32 : 64;
  msh->hdl = dravik::detail::open_output(&msh->out, msh->FilNam, "wb");
  if (!msh->hdl) return 0;
  if (is_ascii(msh)) {
    return std::fprintf(msh->hdl, "%s %d\n\n", ZmfKwdFmt[ZmfMeshVersionFormatted][0], ver) > 0 &&
           std::fprintf(msh->hdl, "%s %d\n", ZmfKwdFmt[ZmfDimension][0], dim) > 0;
  }
  int32_t one = 1, v = ver, d = dim;
  if (!RecWrd(msh, &one) || !RecWrd(msh, &v)) return 0;
  if (!ZmfSetKwd(reinterpret_cast<int64_t>(msh), ZmfDimension, 0) || !RecWrd(msh, &d)) return 0;
  msh->CurKwd = 0;
  return 1;
}

}  // namespace

extern "C" {

int64_t ZmfOpenMesh(const char* FilNam, int mod, ...) {
  if (!FilNam || (mod != ZmfRead && mod != ZmfWrite)) return 0;
  uint64_t note = UnjoinedNote.load();  // an earlier failure of this name says nothing now
  if ((note & ~uint64_t{0xff}) == name_hash(FilNam)) UnjoinedNote.compare_exchange_strong(note, 0);
  if (strnlen(FilNam, ZmfNamSiz) + 7 >= ZmfNamSiz) return 0;
  auto* msh = static_cast<ZmfMshSct*>(std::calloc(1, sizeof(ZmfMshSct)));
  if (!msh) return 0;
  std::strcpy(msh->FilNam, FilNam);
  msh->mod = mod;
  msh->buf = msh->DblBuf;
  msh->typ = file_kind(FilNam);

  va_list ap;
  va_start(ap, mod);
  int ok = 0;
  if (msh->typ) {
    if (mod == ZmfRead) {
      int* ver = va_arg(ap, int*);
      int* dim = va_arg(ap, int*);
      ok = open_read(msh, ver, dim);
    } else {
      int ver = va_arg(ap, int);
      int dim = va_arg(ap, int);
      ok = open_write(msh, ver, dim);
    }
  }
  va_end(ap);

  if (!ok) {
    if (msh->hdl && mod == ZmfWrite)
      dravik::detail::abort_output(&msh->out, msh->hdl);
    else if (msh->hdl)
      std::fclose(msh->hdl);
    release(msh);
    return 0;
  }
  return reinterpret_cast<int64_t>(msh);
}

int ZmfCloseMesh(int64_t MshIdx) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh) return 0;
  int ok = 1;
  if (msh->mod == ZmfWrite) {
    if (is_ascii(msh)) {
      if (std::fprintf(msh->hdl, "\n%s\n", ZmfKwdFmt[ZmfEnd][0]) < 0) ok = 0;
    } else if (!ZmfSetKwd(MshIdx, ZmfEnd, 0)) {
      ok = 0;
    }
    if (!FlushBlk(msh) || msh->WrtErr) ok = 0;
    const KwdSct& ver = msh->KwdTab[ZmfVertices];
    const KwdSct& tet = msh->KwdTab[ZmfTetrahedra];
    msh->out.NmbVer = ver.typ ? ver.NmbLin : -1;
    msh->out.NmbTet = tet.typ ? tet.NmbLin : 0;
    ok = dravik::detail::commit_output(&msh->out, msh->hdl, ok != 0);
  } else {
    if (std::ferror(msh->hdl)) ok = 0;
    if (std::fclose(msh->hdl) != 0) ok = 0;
  }
  release(msh);
  return ok;
}

int ZmfAbortMesh(int64_t MshIdx) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh) return 0;
  if (msh->mod == ZmfWrite)
    dravik::detail::abort_output(&msh->out, msh->hdl);
  else
    std::fclose(msh->hdl);
  release(msh);
  return 1;
}

int64_t ZmfStatKwd(int64_t MshIdx, int KwdCod, ...) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || !valid_code(KwdCod)) return 0;
  const KwdSct* kwd = &msh->KwdTab[KwdCod];
  if (!kwd->typ) return 0;
  if (kwd->typ == 3) {
    va_list ap;
    va_start(ap, KwdCod);
    int* NmbTyp = va_arg(ap, int*);
    int* SolSiz = va_arg(ap, int*);
    int* TypTab = va_arg(ap, int*);
    if (NmbTyp) *NmbTyp = kwd->NmbTyp;
    if (SolSiz) *SolSiz = kwd->SolSiz;
    if (TypTab)
      for (int i = 0; i < kwd->NmbTyp; ++i) TypTab[i] = kwd->TypTab[i];
    if (ZmfKwdFmt[KwdCod][2][0] == 'h') {
      int* deg = va_arg(ap, int*);
      int* NmbNod = va_arg(ap, int*);
      if (deg) *deg = kwd->deg;
      if (NmbNod) *NmbNod = kwd->NmbNod;
    }
    va_end(ap);
  }
  return kwd->NmbLin;
}

int ZmfGotoKwd(int64_t MshIdx, int KwdCod) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || msh->mod != ZmfRead || !valid_code(KwdCod)) return 0;
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  if (!kwd->typ) return 0;
  kwd->CurSec = 0;
  kwd->SecLft = kwd->SecTab != nullptr ? kwd->SecTab[0].NmbLin : kwd->NmbLin;
  return SetFilPos(msh, kwd->pos);
}

int ZmfSetKwd(int64_t MshIdx, int KwdCod, int64_t NmbLin, ...) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || msh->mod != ZmfWrite) return 0;
  if (!FlushBlk(msh)) return 0;
  if (!valid_code(KwdCod)) return 0;
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  reset_kwd(kwd);
  msh->CurKwd = 0;
  const char* InpFmt = ZmfKwdFmt[KwdCod][2];
  kwd->NmbNod = 1;
  if (is_sol_fmt(InpFmt)) {
    va_list ap;
    va_start(ap, NmbLin);
    int NmbTyp = va_arg(ap, int);
    const int* TypTab = va_arg(ap, const int*);
    if (InpFmt[0] == 'h') {
      kwd->deg = va_arg(ap, int);
      kwd->NmbNod = va_arg(ap, int);
    }
    va_end(ap);
    if ((NmbTyp > 0 && !TypTab) || kwd->NmbNod < 1 || !alloc_types(kwd, NmbTyp)) {
      reset_kwd(kwd);
      return 0;
    }
    for (int i = 0; i < NmbTyp; ++i) kwd->TypTab[i] = TypTab[i];
  }
  if (!ExpFmt(msh, KwdCod)) {
    reset_kwd(kwd);
    return 0;
  }
  if (kwd->typ == 1) NmbLin = 1;
  if (NmbLin < 0 || (msh->ver <= 3 && NmbLin > INT32_MAX) || empty_lines(kwd, NmbLin)) {
    reset_kwd(kwd);
    return 0;
  }
  kwd->NmbLin = NmbLin;

  FILE* f = msh->hdl;
  if (is_ascii(msh)) {
    bool ok = std::fprintf(f, "\n%s\n", ZmfKwdFmt[KwdCod][0]) > 0;
    if (kwd->typ != 1) ok = ok && std::fprintf(f, "%ld\n", static_cast<long>(NmbLin)) > 0;
    if (kwd->typ == 3) {
      ok = ok && std::fprintf(f, "%d ", kwd->NmbTyp) > 0;
      for (int i = 0; i < kwd->NmbTyp; ++i) ok = ok && std::fprintf(f, "%d ", kwd->TypTab[i]) > 0;
      ok = ok && std::fputc('\n', f) != EOF;
      if (InpFmt[0] == 'h') ok = ok && std::fprintf(f, "%d %d\n", kwd->deg, kwd->NmbNod) > 0;
    }
    if (!ok) {
      msh->WrtErr = 1;
      return 0;
    }
  } else {
    int64_t cur = GetFilPos(msh);
    if (cur < 0) return 0;
    if (msh->NexKwdPos) {
      // Link the previous record to this one.
      if (!SetFilPos(msh, msh->NexKwdPos) || !SetPos(msh, cur) || !SetFilPos(msh, cur)) {
        msh->WrtErr = 1;
        return 0;
      }
    }
    int32_t cod = KwdCod;
    if (!RecWrd(msh, &cod)) return 0;
    msh->NexKwdPos = GetFilPos(msh);
    if (!SetPos(msh, 0)) return 0;
    if (kwd->typ != 1) {
      if (msh->ver <= 3) {
        int32_t n = static_cast<int32_t>(NmbLin);
        if (!RecWrd(msh, &n)) return 0;
      } else if (!RecDblWrd(msh, &NmbLin)) {
        return 0;
      }
    }
    if (kwd->typ == 3) {
      if (!RecWrd(msh, &kwd->NmbTyp)) return 0;
      for (int i = 0; i < kwd->NmbTyp; ++i)
        if (!RecWrd(msh, &kwd->TypTab[i])) return 0;
      if (InpFmt[0] == 'h' && (!RecWrd(msh, &kwd->deg) || !RecWrd(msh, &kwd->NmbNod))) return 0;
    }
  }
  kwd->pos = GetFilPos(msh);
  msh->CurKwd = KwdCod;
  return 1;
}

int ZmfSetLin(int64_t MshIdx, int KwdCod, ...) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || msh->mod != ZmfWrite || !valid_code(KwdCod) || KwdCod != msh->CurKwd) return 0;
  const KwdSct* kwd = &msh->KwdTab[KwdCod];
  FILE* f = msh->hdl;
  const bool asc = is_ascii(msh);
  const bool flt = msh->FltSiz == 32;
  va_list ap;
  va_start(ap, KwdCod);
  int ok = 1;
  if (kwd->typ == 3) {
    const void* sol = va_arg(ap, const void*);
    if (!sol && kwd->SolSiz > 0) {
      ok = 0;
    } else if (asc) {
      for (int i = 0; i < kwd->SolSiz && ok; ++i) {
        const double v =
            flt ? static_cast<const float*>(sol)[i] : static_cast<const double*>(sol)[i];
        ok = PutAscReal(f, v, flt, " ") > 0;
      }
    } else {
      ok = RecBlk(msh, sol, static_cast<size_t>(kwd->NmbWrd) * 4);
    }
  } else {
    auto* lin = reinterpret_cast<unsigned char*>(msh->buf);
    size_t at = 0;
    for (const char* c = kwd->fmt; *c && ok; ++c) {
      if (*c == 'i') {
        int64_t v = msh->ver >= 4 ? va_arg(ap, int64_t) : va_arg(ap, int);
        if (asc) {
          ok = std::fprintf(f, "%ld ", static_cast<long>(v)) > 0;
        } else if (msh->ver >= 4) {
          std::memcpy(lin + at, &v, 8);
          at += 8;
        } else {
          int32_t w = static_cast<int32_t>(v);
          std::memcpy(lin + at, &w, 4);
          at += 4;
        }
      } else if (*c == 'r') {
        double v = va_arg(ap, double);
        if (asc) {
          ok = PutAscReal(f, v, flt, " ") > 0;
        } else if (flt) {
          float w = static_cast<float>(v);
          std::memcpy(lin + at, &w, 4);
          at += 4;
        } else {
          std::memcpy(lin + at, &v, 8);
          at += 8;
        }
      } else if (*c == 'c') {
        const char* s = va_arg(ap, const char*);
        if (!s) s = "";
        if (asc) {
          ok = std::fprintf(f, "%.255s ", s) > 0;
        } else {
          // Always terminated inside its 256 bytes.
          std::memset(lin + at, 0, 256);
          std::memcpy(lin + at, s, strnlen(s, 255));
          at += 256;
        }
      }
    }
    if (ok && !asc) ok = RecBlk(msh, lin, at);
  }
  va_end(ap);
  if (ok && asc) ok = std::fputc('\n', f) != EOF;
  if (!ok) msh->WrtErr = 1;
  return ok;
}

int ZmfGetLin(int64_t MshIdx, int KwdCod, ...) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || msh->mod != ZmfRead || !valid_code(KwdCod)) return 0;
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  if (!kwd->typ) return 1;
  // The lines of a repeated keyword go on in its next section.
  if (kwd->SecTab != nullptr) {
    if (kwd->SecLft == 0 && kwd->CurSec + 1 < kwd->NmbSec) {
      const ZmfSecSct& next = kwd->SecTab[++kwd->CurSec];
      if (!SetFilPos(msh, next.pos)) return 0;
      kwd->SecLft = next.NmbLin;
    }
    if (kwd->SecLft > 0) --kwd->SecLft;
  }
  FILE* f = msh->hdl;
  const bool asc = is_ascii(msh);
  const bool flt = msh->FltSiz == 32;
  va_list ap;
  va_start(ap, KwdCod);
  int ok = 1;
  if (kwd->typ == 3) {
    void* sol = va_arg(ap, void*);
    if (!sol && kwd->SolSiz > 0) {
      ok = 0;
    } else if (asc) {
      for (int i = 0; i < kwd->SolSiz && ok; ++i)
        ok = flt ? ReadAscFlt(f, static_cast<float*>(sol) + i)
                 : ReadAscDbl(f, static_cast<double*>(sol) + i);
    } else {
      size_t n = static_cast<size_t>(kwd->SolSiz);
      int siz = flt ? 4 : 8;
      ok = std::fread(sol, static_cast<size_t>(siz), n, f) == n;
      if (ok && swapped(msh))
        for (size_t i = 0; i < n; ++i) SwpWrd(static_cast<char*>(sol) + i * siz, siz);
    }
  } else if (asc) {
    for (const char* c = kwd->fmt; *c && ok; ++c) {
      if (*c == 'i') {
        if (msh->ver >= 4)
          ok = ReadAscLong(f, va_arg(ap, int64_t*));
        else
          ok = ReadAscInt(f, va_arg(ap, int*));
      } else if (*c == 'r') {
        ok = flt ? ReadAscFlt(f, va_arg(ap, float*)) : ReadAscDbl(f, va_arg(ap, double*));
      } else if (*c == 'c') {
        ok = read_asc_str(msh, va_arg(ap, char*), c[1] == '\0', c == kwd->fmt);
      }
    }
  } else {
    auto* lin = reinterpret_cast<unsigned char*>(msh->buf);
    size_t siz = static_cast<size_t>(kwd->NmbWrd) * 4;
    ok = siz <= sizeof(msh->DblBuf) && std::fread(lin, 1, siz, f) == siz;
    const bool swp = swapped(msh);
    size_t at = 0;
    for (const char* c = kwd->fmt; *c && ok; ++c) {
      if (*c == 'i' || *c == 'r') {
        int s = (*c == 'r') ? (flt ? 4 : 8) : (msh->ver >= 4 ? 8 : 4);
        if (swp) SwpWrd(lin + at, s);
        std::memcpy(va_arg(ap, void*), lin + at, static_cast<size_t>(s));
        at += static_cast<size_t>(s);
      } else if (*c == 'c') {
        char* dst = va_arg(ap, char*);
        std::memcpy(dst, lin + at, 256);
        dst[255] = '\0';
        at += 256;
      }
    }
  }
  va_end(ap);
  return ok;
}

int ZmfGetFloatPrecision(int64_t MshIdx) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh) return 0;
  if (msh->mod == ZmfRead && msh->KwdTab[ZmfFloatingPointPrecision].typ &&
      ZmfGotoKwd(MshIdx, ZmfFloatingPointPrecision)) {
    int64_t v = 0;
    int ok;
    if (msh->ver >= 4) {
      ok = ZmfGetLin(MshIdx, ZmfFloatingPointPrecision, &v);
    } else {
      int w = 0;
      ok = ZmfGetLin(MshIdx, ZmfFloatingPointPrecision, &w);
      v = w;
    }
    if (ok && (v == 32 || v == 64) && v != msh->FltSiz) {
      msh->FltSiz = static_cast<int>(v);
      for (KwdSct& kwd : msh->KwdTab)
        if (kwd.typ) set_words(msh, &kwd);
    }
  }
  return msh->FltSiz;
}

void ZmfSetFloatPrecision(int64_t MshIdx, int FltSiz) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || (FltSiz != 32 && FltSiz != 64)) return;
  msh->FltSiz = FltSiz;
  if (msh->mod == ZmfRead) {
    for (KwdSct& kwd : msh->KwdTab)
      if (kwd.typ) set_words(msh, &kwd);
    return;
  }
  if (ZmfSetKwd(MshIdx, ZmfFloatingPointPrecision, 1)) {
    if (msh->ver >= 4)
      ZmfSetLin(MshIdx, ZmfFloatingPointPrecision, static_cast<int64_t>(FltSiz));
    else
      ZmfSetLin(MshIdx, ZmfFloatingPointPrecision, FltSiz);
  }
}

}  // extern "C"

namespace {

// The numbers on the first line of text that holds any from the current position on (the rest
// of the keyword's count line first); 0 when none is met before the end or a word.
int numbers_on_first_line(FILE* f) {
  using dravik::detail::trellio::AscTokSiz;
  for (;;) {
    int n = 0, c = getc_unlocked(f);
    while (c != EOF && c != '\n') {
      if (c == '#') {
        // A comment hides the rest of its line.
        while (c != EOF && c != '\n') c = getc_unlocked(f);
        break;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        c = getc_unlocked(f);
        continue;
      }
      char tok[AscTokSiz];
      int k = 0;
      for (; c != EOF && !std::isspace(c) && k < AscTokSiz - 1; c = getc_unlocked(f))
        tok[k++] = static_cast<char>(c);
      tok[k] = '\0';
      char* end = nullptr;
      std::strtod(tok, &end);
      if (end == tok || *end != '\0') return 0;
      ++n;
    }
    if (n > 0 || c == EOF) return n;
  }
}

}  // namespace

extern "C" int ZmfVertexRowsDimension(int64_t MshIdx) {
  using namespace dravik::detail::trellio;
  ZmfMshSct* msh = msh_of(MshIdx);
  if (msh == nullptr || msh->mod != ZmfRead) return 0;
  const KwdSct* kwd = &msh->KwdTab[ZmfVertices];
  if (!kwd->typ || kwd->NmbLin < 1 || !SetFilPos(msh, kwd->pos)) return 0;
  if (is_ascii(msh)) {
    // x y [z] and the reference, one row a line as every writer lays them out.
    const int n = numbers_on_first_line(msh->hdl);
    return n == 3 || n == 4 ? n - 1 : 0;
  }
  // A binary file's rows are told by the bytes its section holds.
  const int64_t room =
      (kwd->SecTab != nullptr ? kwd->SecTab[0].lim - kwd->SecTab[0].pos : kwd->lim - kwd->pos);
  const int64_t lines = kwd->SecTab != nullptr ? kwd->SecTab[0].NmbLin : kwd->NmbLin;
  const int real = declared_precision(msh) == 32 ? 4 : 8, integer = msh->ver >= 4 ? 8 : 4;
  for (const int d : {2, 3})
    if (room == lines * (d * real + integer)) return d;
  return 0;
}

int dravik::detail::declared_dimension(const char* FilNam) {
  using namespace dravik::detail::trellio;
  if (FilNam == nullptr || strnlen(FilNam, ZmfNamSiz) >= ZmfNamSiz) return 0;
  ZmfMshSct msh{};
  msh.typ = file_kind(FilNam);
  if (msh.typ == 0 || (msh.hdl = open_regular(FilNam)) == nullptr) return 0;
  int dim = 0;
  if (is_ascii(&msh)) {
    if (!skip_to(msh.hdl, "Dimension") || !ReadAscInt(msh.hdl, &dim)) dim = 0;
  } else {
    int32_t cod = 0, ver = 0, kwd = 0;
    int64_t next = 0;
    if (std::fread(&cod, 4, 1, msh.hdl) == 1 && (cod == 1 || cod == 16777216)) {
      msh.cod = cod;
      if (!ScaWrd(&msh, &ver) || ver < 1 || ver > 4) ver = 0;
      msh.ver = ver;
      if (ver == 0 || !ScaWrd(&msh, &kwd) || kwd != ZmfDimension || !GetPos(&msh, &next) ||
          !ScaWrd(&msh, &dim))
        dim = 0;
    }
  }
  std::fclose(msh.hdl);
  return dim;
}

int dravik::detail::unjoined_keyword(const char* FilNam) {
  if (FilNam == nullptr) return 0;
  const uint64_t note = UnjoinedNote.load();
  return (note & ~uint64_t{0xff}) == name_hash(FilNam) ? static_cast<int>(note & 0xff) : 0;
}
