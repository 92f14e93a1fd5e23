// Block transfers: a range of lines of one keyword moves between the file and strided
// caller arrays in one call, through two buffers of up to 10000 lines.
//
// Each line is described once as a list of runs: consecutive fields whose file and caller
// types agree and whose caller addresses follow one another are moved by one copy.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "trellio/internal.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail::trellio;

constexpr int64_t BlkLin = 10000;
// Lines so long that 10000 of them pass this many bytes move in fewer lines per block.
constexpr int64_t BlkMaxByt = int64_t(64) << 20;
constexpr int64_t MovMaxByt = int64_t(4) << 20;

// The transfer record of the block moves, named apart from the C library's asynchronous
// I/O so that it never stands in for it.
struct BlkCtl {
  int fildes;
  int64_t offset;
  void* buf;
  int64_t nbytes;
  int write;   // 0 read, 1 write
  int status;  // 0 done, -1 failed
};

// Moves the whole byte count at the offset; sets and returns the status.
int BlkMove(BlkCtl* c) {
  auto* p = static_cast<char*>(c->buf);
  int64_t left = c->nbytes, at = c->offset;
  c->status = 0;
  while (left > 0) {
    const ssize_t n = c->write ? pwrite(c->fildes, p, static_cast<size_t>(left), at)
                               : pread(c->fildes, p, static_cast<size_t>(left), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      c->status = -1;
      break;
    }
    p += n;
    at += n;
    left -= n;
  }
  return c->status;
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
  if (x.MapTyp && SolSiz > 0)
    for (int64_t n = 1; n <= N; ++n)
      if (x.row(n) < 1 || x.row(n) > N) return 0;
  return 1;
}

// A real as an integer of type T, truncated; beyond T's range it saturates and NaN gives 0,
// where a plain cast would be undefined for the values a file may hold.
template <class T>
T real_to_int(double d) {
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = -lo;  // 2^31 or 2^63, exact in a double
  if (!(d == d)) return 0;
  if (d <= lo) return std::numeric_limits<T>::min();
  if (d >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(d);
}

// One value of type S as type D: reals round, 64-bit integers keep their low 32 bits.
template <class S, class D>
D cast_to(S v) {
  if constexpr (std::is_floating_point_v<S> && std::is_integral_v<D>)
    return real_to_int<D>(v);
  else
    return static_cast<D>(v);
}

// Converts `cnt` values between two strided sequences, one tight loop per type pair.
template <class S, class D>
void convert_run(char* dst, int64_t dst_step, const char* src, int64_t src_step, int64_t cnt) {
  for (int64_t t = 0; t < cnt; ++t, dst += dst_step, src += src_step) {
    S v;
    std::memcpy(&v, src, sizeof(S));
    const D w = cast_to<S, D>(v);
    std::memcpy(dst, &w, sizeof(D));
  }
}

using ConvFn = void (*)(char*, int64_t, const char*, int64_t, int64_t);

template <class S>
constexpr ConvFn conv_row[5] = {nullptr, convert_run<S, float>, convert_run<S, double>,
                                convert_run<S, int32_t>, convert_run<S, int64_t>};

// The loop that moves values of type code SrcTyp into type code DstTyp (1 float, 2 double,
// 3 int, 4 64-bit int).
ConvFn conv_fn(int SrcTyp, int DstTyp) {
  static constexpr const ConvFn* rows[5] = {nullptr, conv_row<float>, conv_row<double>,
                                            conv_row<int32_t>, conv_row<int64_t>};
  return rows[SrcTyp][DstTyp];
}

// Moves one value between type codes.
void convert(int SrcTyp, const char* src, int DstTyp, char* dst) {
  conv_fn(SrcTyp, DstTyp)(dst, 0, src, 0, 1);
}

// Copies `cnt` values of S bytes between two strided sequences.
template <int S>
void strided_copy(char* dst, int64_t dst_step, const char* src, int64_t src_step, int64_t cnt) {
  for (int64_t t = 0; t < cnt; ++t, dst += dst_step, src += src_step) std::memcpy(dst, src, S);
}

void strided_copy(int siz, char* dst, int64_t dst_step, const char* src, int64_t src_step,
                  int64_t cnt) {
  switch (siz) {
    case 4:
      return strided_copy<4>(dst, dst_step, src, src_step, cnt);
    case 8:
      return strided_copy<8>(dst, dst_step, src, src_step, cnt);
    case 12:
      return strided_copy<12>(dst, dst_step, src, src_step, cnt);
    case 16:
      return strided_copy<16>(dst, dst_step, src, src_step, cnt);
    case 20:
      return strided_copy<20>(dst, dst_step, src, src_step, cnt);
    case 24:
      return strided_copy<24>(dst, dst_step, src, src_step, cnt);
    case 32:
      return strided_copy<32>(dst, dst_step, src, src_step, cnt);
    default:
      for (int64_t t = 0; t < cnt; ++t, dst += dst_step, src += src_step)
        std::memcpy(dst, src, static_cast<size_t>(siz));
  }
}

// File lines -> caller rows, for lines first..first+cnt-1 of the transfer. Without a map
// each run is moved down the whole block at once, a tight loop of fixed-size copies.
void unpack(const Xfer& x, char* buf, int64_t first, int64_t cnt) {
  if (swapped(x.msh)) {
    for (int64_t t = 0; t < cnt; ++t) {
      char* lin = buf + t * x.TotSiz;
      for (size_t j = 0; j < x.fld.size(); ++j) SwpWrd(lin + x.fld[j].FilOff, x.FilSizTab[j]);
    }
  }
  if (!x.MapTyp) {
    for (const Run& run : x.runs) {
      char* dst = run.UsrBas + (first - 1) * run.UsrLen;
      const char* src = buf + run.FilOff;
      if (run.siz) {
        strided_copy(run.siz, dst, run.UsrLen, src, x.TotSiz, cnt);
      } else {
        conv_fn(run.FilTyp, run.UsrTyp)(dst, run.UsrLen, src, x.TotSiz, cnt);
      }
    }
    return;
  }
  for (int64_t t = 0; t < cnt; ++t) {
    const int64_t r = x.row(first + t) - 1;
    const char* lin = buf + t * x.TotSiz;
    for (const Run& run : x.runs) {
      char* dst = run.UsrBas + r * run.UsrLen;
      if (run.siz)
        std::memcpy(dst, lin + run.FilOff, static_cast<size_t>(run.siz));
      else
        convert(run.FilTyp, lin + run.FilOff, run.UsrTyp, dst);
    }
  }
}

// Caller rows -> file lines.
void pack(const Xfer& x, char* buf, int64_t first, int64_t cnt) {
  if (!x.MapTyp) {
    for (const Run& run : x.runs) {
      const char* src = run.UsrBas + (first - 1) * run.UsrLen;
      char* dst = buf + run.FilOff;
      if (run.siz) {
        strided_copy(run.siz, dst, x.TotSiz, src, run.UsrLen, cnt);
      } else {
        conv_fn(run.UsrTyp, run.FilTyp)(dst, x.TotSiz, src, run.UsrLen, cnt);
      }
    }
    return;
  }
  for (int64_t t = 0; t < cnt; ++t) {
    const int64_t r = x.row(first + t) - 1;
    char* lin = buf + t * x.TotSiz;
    for (const Run& run : x.runs) {
      const char* src = run.UsrBas + r * run.UsrLen;
      if (run.siz)
        std::memcpy(lin + run.FilOff, src, static_cast<size_t>(run.siz));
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

// Blocks moved by one system call: a few megabytes at once cost far less than one call
// per block, while conversion and callbacks still go block by block.
int64_t blocks_per_move(const Xfer& x, int64_t L, int64_t nblk) {
  const int64_t blk = std::max<int64_t>(1, x.TotSiz * L);
  return std::max<int64_t>(1, std::min(nblk, MovMaxByt / blk));
}

// The transfer buffer, released on every way out.
struct Buffer {
  char* b = nullptr;
  bool alloc(size_t siz) {
    b = static_cast<char*>(std::malloc(siz ? siz : 1));
    return b != nullptr;
  }
  ~Buffer() { std::free(b); }
};

// The sections of a keyword (one unless the file repeats it), with the keyword line (from 1)
// of the first line of each, visited for the lines BegIdx..EndIdx: fn(section, first line, last
// line) for each section that holds some of them; 0 as soon as fn fails.
template <class Fn>
int for_sections(const KwdSct* kwd, int64_t BegIdx, int64_t EndIdx, Fn fn) {
  const ZmfSecSct one = {kwd->pos, kwd->NmbLin, kwd->lim};
  const ZmfSecSct* sec = kwd->SecTab != nullptr ? kwd->SecTab : &one;
  const int n = kwd->SecTab != nullptr ? kwd->NmbSec : 1;
  int64_t start = 1;
  for (int i = 0; i < n && start <= EndIdx; start += sec[i++].NmbLin) {
    const int64_t last = start + sec[i].NmbLin - 1;
    if (last < BegIdx) continue;
    if (!fn(sec[i], start, std::max(BegIdx, start), std::min(EndIdx, last))) return 0;
  }
  return 1;
}

int read_ascii(Xfer& x, int64_t BegIdx, int64_t EndIdx) {
  FILE* f = x.msh->hdl;
  char tok[AscTokSiz];
  const int64_t nfld = static_cast<int64_t>(x.fld.size());
  x.msh->BadLin = 0;
  const auto section = [&](const ZmfSecSct& sec, int64_t start, int64_t lo, int64_t hi) {
    if (!SetFilPos(x.msh, sec.pos)) return 0;
    const int64_t skip = (lo - start) * nfld;
    for (int64_t i = 0; i < skip; ++i) {
      if (GetTok(f, tok, sizeof(tok)) == TokOk) continue;
      x.msh->BadLin = start + i / nfld;
      return 0;
    }
    for (int64_t l = lo; l <= hi; ++l) {
      const int64_t r = x.row(l - BegIdx + 1) - 1;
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
        if (!ok) {
          x.msh->BadLin = l;
          return 0;
        }
      }
    }
    return 1;
  };
  if (!for_sections(x.kwd, BegIdx, EndIdx, section)) return 0;
  // Positions of the transfer, as the binary read reports them.
  if (x.prc) x.prc(1, EndIdx - BegIdx + 1, x.UsrArg);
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
          ok = PutAscReal(f, v, fl.FilTyp == 1, sep);
          break;
        }
        case 2: {
          double v;
          std::memcpy(&v, src, 8);
          ok = PutAscReal(f, v, fl.FilTyp == 1, sep);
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

// Lines of block b (from 0) of a transfer of N lines in blocks of L: all full but the last,
// which holds the rest and may be empty.
int64_t block_count(int64_t b, int64_t N, int64_t L) { return b < N / L ? L : N - L * (N / L); }

int read_binary(Xfer& x, int64_t BegIdx, int64_t EndIdx) {
  const int64_t L = block_lines(x);
  // The buffer holds the largest move of the whole transfer; a section's moves are no larger.
  const int64_t per_all = blocks_per_move(x, L, x.NmbLin / L + 1);
  Buffer buf;
  if (!buf.alloc(static_cast<size_t>(x.TotSiz) *
                 static_cast<size_t>(std::min(x.NmbLin, per_all * L))))
    return 0;
  int64_t end = 0;
  const auto section = [&](const ZmfSecSct& sec, int64_t start, int64_t lo, int64_t hi) {
    // Lines lo..hi of the keyword are lines t0 + 1.. of the transfer.
    const int64_t N = hi - lo + 1, t0 = lo - BegIdx;
    const int64_t nblk = N / L + 1;
    const int64_t per = blocks_per_move(x, L, nblk);
    BlkCtl ctl{fileno(x.msh->hdl), sec.pos + (lo - start) * x.TotSiz, buf.b, 0, 0, 0};
    for (int64_t b0 = 0; b0 < nblk; b0 += per) {
      const int64_t b1 = std::min(nblk, b0 + per);
      int64_t lines = 0;
      for (int64_t b = b0; b < b1; ++b) lines += block_count(b, N, L);
      ctl.nbytes = lines * x.TotSiz;
      if (BlkMove(&ctl) != 0) return 0;
      ctl.offset += ctl.nbytes;
      char* at = buf.b;
      for (int64_t b = b0; b < b1; ++b) {
        const int64_t first = t0 + b * L + 1, cnt = block_count(b, N, L);
        unpack(x, at, first, cnt);
        if (x.prc) x.prc(first, first + cnt - 1, x.UsrArg);
        at += cnt * x.TotSiz;
      }
    }
    end = ctl.offset;
    return 1;
  };
  // Leave the stream after the last line read.
  return for_sections(x.kwd, BegIdx, EndIdx, section) && SetFilPos(x.msh, end);
}

int write_binary(Xfer& x) {
  const int64_t N = x.NmbLin;
  const int64_t L = block_lines(x);
  const int64_t nblk = N / L + 1;
  const int64_t per = blocks_per_move(x, L, nblk);
  Buffer buf;
  if (!buf.alloc(static_cast<size_t>(x.TotSiz) * static_cast<size_t>(std::min(N, per * L))))
    return 0;
  // The keyword header may still sit in the stream's buffer.
  if (std::fflush(x.msh->hdl) != 0) {
    x.msh->WrtErr = 1;
    return 0;
  }
  const int64_t start = GetFilPos(x.msh);
  if (start < 0) return 0;
  BlkCtl ctl{fileno(x.msh->hdl), start, buf.b, 0, 1, 0};
  for (int64_t b0 = 0; b0 < nblk; b0 += per) {
    const int64_t b1 = std::min(nblk, b0 + per);
    char* at = buf.b;
    for (int64_t b = b0; b < b1; ++b) {
      const int64_t first = b * L + 1, cnt = block_count(b, N, L);
      if (x.prc) x.prc(first, first + cnt - 1, x.UsrArg);
      pack(x, at, first, cnt);
      at += cnt * x.TotSiz;
    }
    ctl.nbytes = at - buf.b;
    if (BlkMove(&ctl) != 0) {
      x.msh->WrtErr = 1;
      return 0;
    }
    ctl.offset += ctl.nbytes;
  }
  return SetFilPos(x.msh, ctl.offset);
}

// Lines without fields hold no bytes: whatever their count, there is nothing to move, and
// a count that no data backs must not make the call loop over it.
int no_fields(const Xfer& x) {
  if (x.prc) x.prc(1, x.NmbLin, x.UsrArg);
  return 1;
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
  if (x.fld.empty()) return no_fields(x);
  return is_ascii(msh) ? read_ascii(x, BegIdx, EndIdx) : read_binary(x, BegIdx, EndIdx);
}

}  // extern "C"

int64_t dravik::detail::unreadable_line(int64_t MshIdx) {
  const ZmfMshSct* msh = msh_of(MshIdx);
  return msh != nullptr ? msh->BadLin : 0;
}

extern "C" {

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
  if (x.fld.empty()) return no_fields(x);
  return is_ascii(msh) ? write_ascii(x) : write_binary(x);
}

}  // extern "C"
