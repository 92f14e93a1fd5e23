// Block transfers: a range of lines of one keyword moves between the file and strided
// caller arrays in one call, through two buffers of up to 10000 lines.
//
// Each line is described once as a list of runs: consecutive fields whose file and caller
// types agree and whose caller addresses follow one another are moved by one copy.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "trellio/internal.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail::trellio;

constexpr int64_t BlkLin = 10000;
// Lines so long that 10000 of them pass this many bytes move in fewer lines per block.
constexpr int64_t BlkMaxByt = int64_t(64) << 20;

// The transfer record of the block moves. Named apart from the C library's asynchronous
// I/O so that it never stands in for it; the moves are synchronous.
struct BlkCtl {
  FILE* fildes;
  int64_t offset;
  void* buf;
  int64_t nbytes;
  int status;
};

int BlkRead(BlkCtl* ctl) {
  ctl->status = -1;
  if (ctl->nbytes == 0) {
    ctl->status = 0;
    return 0;
  }
  if (fseeko(ctl->fildes, static_cast<off_t>(ctl->offset), SEEK_SET) != 0) return -1;
  size_t n = static_cast<size_t>(ctl->nbytes);
  if (std::fread(ctl->buf, 1, n, ctl->fildes) != n) return -1;
  ctl->status = 0;
  return 0;
}

int BlkWrite(BlkCtl* ctl) {
  ctl->status = -1;
  if (ctl->nbytes == 0) {
    ctl->status = 0;
    return 0;
  }
  if (fseeko(ctl->fildes, static_cast<off_t>(ctl->offset), SEEK_SET) != 0) return -1;
  size_t n = static_cast<size_t>(ctl->nbytes);
  if (std::fwrite(ctl->buf, 1, n, ctl->fildes) != n) return -1;
  ctl->status = 0;
  return 0;
}

struct Field {
  int UsrTyp;
  int FilTyp;
  char* UsrBas;
  int64_t UsrLen;
  int FilOff;
};

struct Run {
  char* UsrBas;
  int64_t UsrLen;
  int FilOff;
  int UsrTyp;
  int FilTyp;
  int siz;  // bytes of a plain copy; 0 for a single converted field
};

struct Xfer {
  ZmfMshSct* msh = nullptr;
  KwdSct* kwd = nullptr;
  int64_t NmbLin = 0;  // lines of the transfer
  int MapTyp = 0;
  const void* MapTab = nullptr;
  ZmfBlkPrc prc = nullptr;
  void* UsrArg = nullptr;
  int TotSiz = 0;
  std::vector<Field> fld;  // in file order
  std::vector<Run> runs;
  std::vector<int> FilSizTab;  // bytes of each file field, for byte reversal

  int64_t row(int64_t n) const {
    if (MapTyp == 3) return static_cast<const int*>(MapTab)[n];
    if (MapTyp == 4) return static_cast<const int64_t*>(MapTab)[n];
    return n;
  }
};

bool has_map(int MapTyp, const void* MapTab) { return (MapTyp == 3 || MapTyp == 4) && MapTab; }

// Common checks and the caller's field layout; 0 refuses the call.
int prepare(Xfer& x, int64_t MshIdx, int KwdCod, int mode, int MapTyp, void* MapTab, ZmfBlkPrc prc,
            va_list ap) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || msh->mod != mode || KwdCod < 1 || KwdCod > ZmfMaxKwd) return 0;
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  if (kwd->NmbLin <= 0 || (kwd->typ != 2 && kwd->typ != 3)) return 0;
  // Strings and letters without a value have no place in a line of numbers.
  if (std::strpbrk(kwd->fmt, "cn")) return 0;
  x.msh = msh;
  x.kwd = kwd;
  if (has_map(MapTyp, MapTab)) {
    x.MapTyp = MapTyp;
    x.MapTab = MapTab;
  }
  x.prc = prc;
  if (prc) x.UsrArg = va_arg(ap, void*);

  const int SolSiz = kwd->SolSiz;
  const int64_t N = x.NmbLin;
  std::vector<int> UsrTyp(SolSiz);
  std::vector<char*> UsrBas(SolSiz);
  std::vector<int64_t> UsrLen(SolSiz);

  int code = va_arg(ap, int);
  const int *TypTab = nullptr, *LenTab = nullptr;
  void *const *BegTab = nullptr, *const *EndTab = nullptr;
  if (code == ZmfArgTab) {
    TypTab = va_arg(ap, const int*);
    LenTab = va_arg(ap, const int*);
    BegTab = va_arg(ap, void* const*);
    EndTab = va_arg(ap, void* const*);
    if (!TypTab || !LenTab || !BegTab || !EndTab) return 0;
  }
  int covered = 0;
  for (int g = 0; covered < SolSiz; ++g) {
    int typ, len = 1;
    char *beg, *end;
    if (TypTab) {
      typ = TypTab[g];
      if (typ >= 5 && typ <= 8) len = LenTab[g];
      beg = static_cast<char*>(BegTab[g]);
      end = static_cast<char*>(EndTab[g]);
    } else {
      typ = g == 0 ? code : va_arg(ap, int);
      if (typ >= 5 && typ <= 8) len = va_arg(ap, int);
      beg = va_arg(ap, char*);
      end = va_arg(ap, char*);
    }
    if (typ < 1 || typ > 8 || len < 1 || len > SolSiz - covered) return 0;
    if (typ >= 5) typ -= 4;
    const int64_t stride = N > 1 ? (end - beg) / (N - 1) : 0;
    for (int k = 0; k < len; ++k) {
      UsrTyp[covered + k] = typ;
      UsrBas[covered + k] = beg + k * TypSiz[typ];
      UsrLen[covered + k] = stride;
    }
    covered += len;
  }

  // File layout, with the node permutation of a high-order element keyword.
  const int* OrdTab = kwd->OrdTab;
  x.fld.resize(SolSiz);
  x.FilSizTab.resize(SolSiz);
  int off = 0;
  for (int j = 0; j < SolSiz; ++j) {
    int k = (OrdTab && j < SolSiz - 1) ? OrdTab[j] : j;
    if (k < 0 || k >= SolSiz) return 0;
    Field& f = x.fld[j];
    f.FilTyp = fil_typ(msh, kwd->fmt[j]);
    f.UsrTyp = UsrTyp[k];
    f.UsrBas = UsrBas[k];
    f.UsrLen = UsrLen[k];
    f.FilOff = off;
    x.FilSizTab[j] = TypSiz[f.FilTyp];
    off += TypSiz[f.FilTyp];
  }
  x.TotSiz = off;

  for (const Field& f : x.fld) {
    const bool plain = f.UsrTyp == f.FilTyp;
    if (!x.runs.empty()) {
      Run& r = x.runs.back();
      if (plain && r.siz > 0 && r.UsrTyp == f.UsrTyp && r.UsrLen == f.UsrLen &&
          r.UsrBas + r.siz == f.UsrBas && r.FilOff + r.siz == f.FilOff) {
        r.siz += TypSiz[f.FilTyp];
        continue;
      }
    }
    x.runs.push_back(
        {f.UsrBas, f.UsrLen, f.FilOff, f.UsrTyp, f.FilTyp, plain ? TypSiz[f.FilTyp] : 0});
  }

  // A map row outside the caller's lines would reach memory the call was not given.
  if (x.MapTyp)
    for (int64_t n = 1; n <= N; ++n)
      if (x.row(n) < 1 || x.row(n) > N) return 0;
  return 1;
}

inline void copy_bytes(char* dst, const char* src, int n) {
  switch (n) {
    case 4:
      std::memcpy(dst, src, 4);
      break;
    case 8:
      std::memcpy(dst, src, 8);
      break;
    case 12:
      std::memcpy(dst, src, 12);
      break;
    case 16:
      std::memcpy(dst, src, 16);
      break;
    case 20:
      std::memcpy(dst, src, 20);
      break;
    case 24:
      std::memcpy(dst, src, 24);
      break;
    case 32:
      std::memcpy(dst, src, 32);
      break;
    default:
      std::memcpy(dst, src, static_cast<size_t>(n));
      break;
  }
}

// Moves one value between types 1 float, 2 double, 3 int, 4 64-bit int.
void convert(int SrcTyp, const char* src, int DstTyp, char* dst) {
  double d = 0;
  int64_t l = 0;
  bool real = SrcTyp <= 2;
  switch (SrcTyp) {
    case 1: {
      float v;
      std::memcpy(&v, src, 4);
      d = v;
      break;
    }
    case 2:
      std::memcpy(&d, src, 8);
      break;
    case 3: {
      int32_t v;
      std::memcpy(&v, src, 4);
      l = v;
      break;
    }
    case 4:
      std::memcpy(&l, src, 8);
      break;
  }
  switch (DstTyp) {
    case 1: {
      float v = real ? static_cast<float>(d) : static_cast<float>(l);
      std::memcpy(dst, &v, 4);
      break;
    }
    case 2: {
      double v = real ? d : static_cast<double>(l);
      std::memcpy(dst, &v, 8);
      break;
    }
    case 3: {
      // Keeps the low 32 bits of a 64-bit value.
      int32_t v = real ? static_cast<int32_t>(d) : static_cast<int32_t>(l);
      std::memcpy(dst, &v, 4);
      break;
    }
    case 4: {
      int64_t v = real ? static_cast<int64_t>(d) : l;
      std::memcpy(dst, &v, 8);
      break;
    }
  }
}

// File lines -> caller rows, for lines first..first+cnt-1 of the transfer.
void unpack(const Xfer& x, char* buf, int64_t first, int64_t cnt) {
  if (swapped(x.msh)) {
    for (int64_t t = 0; t < cnt; ++t) {
      char* lin = buf + t * x.TotSiz;
      for (size_t j = 0; j < x.fld.size(); ++j) SwpWrd(lin + x.fld[j].FilOff, x.FilSizTab[j]);
    }
  }
  for (int64_t t = 0; t < cnt; ++t) {
    const int64_t r = x.row(first + t) - 1;
    const char* lin = buf + t * x.TotSiz;
    for (const Run& run : x.runs) {
      char* dst = run.UsrBas + r * run.UsrLen;
      if (run.siz)
        copy_bytes(dst, lin + run.FilOff, run.siz);
      else
        convert(run.FilTyp, lin + run.FilOff, run.UsrTyp, dst);
    }
  }
}

// Caller rows -> file lines.
void pack(const Xfer& x, char* buf, int64_t first, int64_t cnt) {
  for (int64_t t = 0; t < cnt; ++t) {
    const int64_t r = x.row(first + t) - 1;
    char* lin = buf + t * x.TotSiz;
    for (const Run& run : x.runs) {
      const char* src = run.UsrBas + r * run.UsrLen;
      if (run.siz)
        copy_bytes(lin + run.FilOff, src, run.siz);
      else
        convert(run.UsrTyp, src, run.FilTyp, lin + run.FilOff);
    }
  }
}

int64_t block_lines(const Xfer& x) {
  int64_t L = BlkLin;
  if (x.TotSiz > 0 && x.TotSiz * BlkLin > BlkMaxByt) L = std::max<int64_t>(1, BlkMaxByt / x.TotSiz);
  return L;
}

// Two buffers of at most L lines each, released on every way out.
struct Buffers {
  char* b[2] = {nullptr, nullptr};
  bool alloc(size_t siz) {
    b[0] = static_cast<char*>(std::malloc(siz ? siz : 1));
    b[1] = static_cast<char*>(std::malloc(siz ? siz : 1));
    return b[0] && b[1];
  }
  ~Buffers() {
    std::free(b[0]);
    std::free(b[1]);
  }
};

int read_ascii(Xfer& x, int64_t BegIdx, int64_t EndIdx) {
  FILE* f = x.msh->hdl;
  if (!SetFilPos(x.msh, x.kwd->pos)) return 0;
  char tok[AscTokSiz];
  const int64_t skip = (BegIdx - 1) * static_cast<int64_t>(x.fld.size());
  for (int64_t i = 0; i < skip; ++i)
    if (GetTok(f, tok, sizeof(tok)) != TokOk) return 0;
  const int64_t N = EndIdx - BegIdx + 1;
  for (int64_t n = 1; n <= N; ++n) {
    const int64_t r = x.row(n) - 1;
    for (const Field& fl : x.fld) {
      char* dst = fl.UsrBas + r * fl.UsrLen;
      int ok = 0;
      switch (fl.UsrTyp) {
        case 1: {
          float v;
          ok = ReadAscFlt(f, &v);
          if (ok) std::memcpy(dst, &v, 4);
          break;
        }
        case 2: {
          double v;
          ok = ReadAscDbl(f, &v);
          if (ok) std::memcpy(dst, &v, 8);
          break;
        }
        case 3: {
          int v;
          ok = ReadAscInt(f, &v);
          if (ok) std::memcpy(dst, &v, 4);
          break;
        }
        case 4: {
          int64_t v;
          ok = ReadAscLong(f, &v);
          if (ok) std::memcpy(dst, &v, 8);
          break;
        }
      }
      if (!ok) return 0;
    }
  }
  if (x.prc) x.prc(1, x.kwd->NmbLin, x.UsrArg);
  return 1;
}

int write_ascii(Xfer& x) {
  FILE* f = x.msh->hdl;
  if (x.prc) x.prc(1, x.NmbLin, x.UsrArg);
  for (int64_t n = 1; n <= x.NmbLin; ++n) {
    const int64_t r = x.row(n) - 1;
    for (size_t j = 0; j < x.fld.size(); ++j) {
      const Field& fl = x.fld[j];
      const char* src = fl.UsrBas + r * fl.UsrLen;
      const char* sep = j + 1 < x.fld.size() ? " " : "\n";
      int ok = 0;
      switch (fl.UsrTyp) {
        case 1: {
          float v;
          std::memcpy(&v, src, 4);
          ok = std::fprintf(f, "%g%s", static_cast<double>(v), sep);
          break;
        }
        case 2: {
          double v;
          std::memcpy(&v, src, 8);
          ok = std::fprintf(f, "%.15g%s", v, sep);
          break;
        }
        case 3: {
          int v;
          std::memcpy(&v, src, 4);
          ok = std::fprintf(f, "%d%s", v, sep);
          break;
        }
        case 4: {
          long long v;
          std::memcpy(&v, src, 8);
          ok = std::fprintf(f, "%lld%s", v, sep);
          break;
        }
      }
      if (ok < 0) {
        x.msh->WrtErr = 1;
        return 0;
      }
    }
  }
  return 1;
}

int read_binary(Xfer& x, int64_t BegIdx) {
  const int64_t N = x.NmbLin;
  const int64_t L = block_lines(x);
  Buffers bufs;
  if (!bufs.alloc(static_cast<size_t>(x.TotSiz) * static_cast<size_t>(std::min(N, L)))) return 0;
  BlkCtl ctl{x.msh->hdl, x.kwd->pos + (BegIdx - 1) * x.TotSiz, bufs.b[0], 0, 0};
  const int64_t B = N / L;
  int cur = 0;
  for (int64_t b = 0; b <= B + 1; ++b) {
    if (b <= B) {
      int64_t cnt = b < B ? L : N - L * B;
      ctl.buf = bufs.b[cur];
      ctl.nbytes = cnt * x.TotSiz;
      BlkRead(&ctl);
    }
    if (b >= 1) {
      int64_t first = (b - 1) * L + 1;
      int64_t cnt = b - 1 < B ? L : N - L * B;
      unpack(x, bufs.b[1 - cur], first, cnt);
      if (x.prc) x.prc(first, first + cnt - 1, x.UsrArg);
    }
    if (b <= B) {
      if (ctl.status != 0) return 0;
      ctl.offset += ctl.nbytes;
      cur = 1 - cur;
    }
  }
  // Leave the stream after the last line read.
  return SetFilPos(x.msh, ctl.offset);
}

int write_binary(Xfer& x) {
  const int64_t N = x.NmbLin;
  const int64_t L = block_lines(x);
  Buffers bufs;
  if (!bufs.alloc(static_cast<size_t>(x.TotSiz) * static_cast<size_t>(std::min(N, L)))) return 0;
  const int64_t start = GetFilPos(x.msh);
  if (start < 0) return 0;
  BlkCtl ctl{x.msh->hdl, start, nullptr, 0, 0};
  const int64_t B = N / L;
  int cur = 0;
  for (int64_t b = 0; b <= B; ++b) {
    int64_t first = b * L + 1;
    int64_t cnt = b < B ? L : N - L * B;
    if (x.prc) x.prc(first, first + cnt - 1, x.UsrArg);
    pack(x, bufs.b[cur], first, cnt);
    ctl.buf = bufs.b[cur];
    ctl.nbytes = cnt * x.TotSiz;
    if (BlkWrite(&ctl) != 0 || ctl.status != 0) {
      x.msh->WrtErr = 1;
      return 0;
    }
    ctl.offset += ctl.nbytes;
    cur = 1 - cur;
  }
  return SetFilPos(x.msh, ctl.offset);
}

}  // namespace

extern "C" {

int ZmfGetBlock(int64_t MshIdx, int KwdCod, int64_t BegIdx, int64_t EndIdx, int MapTyp,
                void* MapTab, ZmfBlkPrc prc, ...) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || KwdCod < 1 || KwdCod > ZmfMaxKwd) return 0;
  const KwdSct* kwd = &msh->KwdTab[KwdCod];
  if (BegIdx < 1 || EndIdx < BegIdx || EndIdx > kwd->NmbLin) return 0;
  Xfer x;
  x.NmbLin = EndIdx - BegIdx + 1;
  va_list ap;
  va_start(ap, prc);
  int ok = prepare(x, MshIdx, KwdCod, ZmfRead, MapTyp, MapTab, prc, ap);
  va_end(ap);
  if (!ok) return 0;
  return is_ascii(msh) ? read_ascii(x, BegIdx, EndIdx) : read_binary(x, BegIdx);
}

int ZmfSetBlock(int64_t MshIdx, int KwdCod, int64_t BegIdx, int64_t EndIdx, int MapTyp,
                void* MapTab, ZmfBlkPrc prc, ...) {
  (void)BegIdx;
  (void)EndIdx;
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || msh->mod != ZmfWrite || KwdCod != msh->CurKwd) return 0;
  if (!FlushBlk(msh)) return 0;
  Xfer x;
  x.NmbLin = msh->KwdTab[KwdCod].NmbLin;
  va_list ap;
  va_start(ap, prc);
  int ok = prepare(x, MshIdx, KwdCod, ZmfWrite, MapTyp, MapTab, prc, ap);
  va_end(ap);
  if (!ok) return 0;
  return is_ascii(msh) ? write_ascii(x) : write_binary(x);
}

}  // extern "C"
