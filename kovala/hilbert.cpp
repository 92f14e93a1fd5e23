// Renumbering of points along a Hilbert curve on integer coordinates: codes computed on the
// pool, then sorted (in 3D, large sets by ranges of codes, one pipeline a range).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace dravik::kovala {

namespace {

using Row = uint64_t[2];

constexpr int SortInPiecesFrom = 10000;
constexpr int MaxRanges = 1024;
constexpr int RangeShift = 48;
constexpr double Two64 = 18446744073709551616.0;
constexpr double Two62 = 4611686018427387904.0;

struct ArgSct {
  Row* idx;  // row of point 1
  double box[6];
  const double* crd;   // 3D, point 1
  const double* crd2;  // 2D, point 1
};

struct PipArgSct {
  void* base;
  std::size_t nel, width;
  int (*compar)(const void*, const void*);
};

constexpr int GeoCod3[8] = {0, 3, 7, 4, 1, 2, 6, 5};
constexpr int HilCod3[8][8] = {{0, 7, 6, 1, 2, 5, 4, 3}, {0, 3, 4, 7, 6, 5, 2, 1},
                               {0, 3, 4, 7, 6, 5, 2, 1}, {2, 3, 0, 1, 6, 7, 4, 5},
                               {2, 3, 0, 1, 6, 7, 4, 5}, {6, 5, 2, 1, 0, 3, 4, 7},
                               {6, 5, 2, 1, 0, 3, 4, 7}, {4, 3, 2, 5, 6, 1, 0, 7}};
constexpr int GeoCod2[4] = {1, 2, 0, 3};
constexpr int HilCod2[4][4] = {{0, 3, 2, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}, {2, 1, 0, 3}};

// Integer coordinate in [0, lim): a point on or beyond the box maximum takes the last value,
// one below the minimum (or not a number) the first, and a flat axis is all 0.
uint64_t fixed(double v, double min, double scale, double lim, uint64_t last) {
  const double t = (v - min) * scale;
  if (!(t > 0.0)) return 0;
  if (t >= lim) return last;
  return static_cast<uint64_t>(t);
}
constexpr uint64_t Last64 = ~uint64_t{0};
constexpr uint64_t Last62 = (uint64_t{1} << 62) - 1;

double scale_of(double min, double max, double lim) { return max > min ? lim / (max - min) : 0.0; }

void codes3d(int beg, int end, int, void* ptr) {
  const auto* a = static_cast<const ArgSct*>(ptr);
  for (int i = beg; i <= end; i++) {
    const double* p = a->crd + 3 * static_cast<std::size_t>(i - 1);
    uint64_t c[3];
    for (int j = 0; j < 3; j++) c[j] = fixed(p[j], a->box[j], a->box[3 + j], Two64, Last64);
    int rot[8];
    std::copy(GeoCod3, GeoCod3 + 8, rot);
    uint64_t code = 0;
    for (int lev = 0; lev < 21; lev++) {
      const int geo = static_cast<int>((c[0] >> 63) | ((c[1] >> 63) << 1) | ((c[2] >> 63) << 2));
      for (auto& v : c) v <<= 1;
      const int nw = rot[geo];
      code = code * 8 + nw;
      for (int& r : rot) r = HilCod3[nw][r];
    }
    a->idx[i - 1][0] = code;
    a->idx[i - 1][1] = static_cast<uint64_t>(i);
  }
}

void codes2d(int beg, int end, int, void* ptr) {
  const auto* a = static_cast<const ArgSct*>(ptr);
  for (int i = beg; i <= end; i++) {
    const double* p = a->crd2 + 2 * static_cast<std::size_t>(i - 1);
    const uint64_t x = fixed(p[0], a->box[0], a->box[2], Two62, Last62);
    const uint64_t y = fixed(p[1], a->box[1], a->box[3], Two62, Last62);
    int rot[4];
    std::copy(GeoCod2, GeoCod2 + 4, rot);
    uint64_t code = 0;
    for (int lev = 0; lev < 31; lev++) {
      const int bit = 62 - lev;
      const int geo = static_cast<int>(((x >> bit) & 1) | (((y >> bit) & 1) << 1));
      const int nw = rot[geo];
      code = code * 4 + nw;
      for (int& r : rot) r = HilCod2[nw][r];
    }
    a->idx[i - 1][0] = code;
    a->idx[i - 1][1] = static_cast<uint64_t>(i);
  }
}

// Computes the codes of points 1..NmbLin on the pool, in a type declared for the call and
// released after it. False when the type or the launch is refused.
bool compute_codes(int64_t ParIdx, int NmbLin, KovalaLoopPrc prc, ArgSct* arg) {
  const int typ = NewType(ParIdx, NmbLin);
  if (!typ) return false;
  const float res = LaunchParallel(ParIdx, typ, 0, prc, arg);
  FreeType(ParIdx, typ);
  return res >= 0.0f;
}

// rows[k-1] holds (code, old) of new number k; writes the new number of each old one.
void write_permutation(Row* rows, int NmbLin) {
  for (int k = 1; k <= NmbLin; k++) rows[rows[k - 1][1] - 1][0] = static_cast<uint64_t>(k);
}

// Sorts the codes by ranges of their top bits, one pipeline a range, into a scratch table.
bool sort_in_ranges(int64_t ParIdx, int NmbCpu, int NmbLin, Row* rows) {
  std::unique_ptr<Row[]> tmp(new (std::nothrow) Row[NmbLin]);
  if (!tmp) return false;
  std::vector<int> hist(std::size_t{1} << 16, 0);
  for (int i = 0; i < NmbLin; i++) hist[rows[i][0] >> RangeShift]++;

  // Cut the buckets into ranges of about NmbLin / NmbCpu points; rng[b] is the range of
  // bucket b. The last range takes every bucket left once the range table is full.
  std::vector<int> rng(hist.size());
  std::vector<int> cnt{0};
  const int goal = std::max(1, NmbLin / NmbCpu);
  for (std::size_t b = 0; b < hist.size(); b++) {
    rng[b] = static_cast<int>(cnt.size()) - 1;
    cnt.back() += hist[b];
    if (cnt.back() >= goal && cnt.size() < MaxRanges) cnt.push_back(0);
  }
  std::vector<int> pos(cnt.size(), 0);
  for (std::size_t r = 1; r < cnt.size(); r++) pos[r] = pos[r - 1] + cnt[r - 1];
  std::vector<int> fill(pos);
  for (int i = 0; i < NmbLin; i++) {
    Row& row = tmp[fill[rng[rows[i][0] >> RangeShift]]++];
    row[0] = rows[i][0];
    row[1] = rows[i][1];
  }

  std::vector<PipArgSct> args(cnt.size());
  for (std::size_t r = 0; r < cnt.size(); r++) {
    args[r] = {tmp.get() + pos[r], static_cast<std::size_t>(cnt[r]), sizeof(Row), CmpPrc};
    // A context that cannot take another pipeline gets the range sorted here.
    if (!LaunchPipeline(ParIdx, PipSrt, &args[r], 0, nullptr)) PipSrt(&args[r]);
  }
  // Raises the exit of any pipeline of the context: the caller runs this under run_entry.
  WaitPipeline(ParIdx);

  for (int k = 1; k <= NmbLin; k++) {
    const uint64_t old = tmp[k - 1][1];
    rows[k - 1][1] = old;
    rows[old - 1][0] = static_cast<uint64_t>(k);
  }
  return true;
}

// crd and rows start at point 1.
int renumber3d(int64_t ParIdx, int NmbLin, const double* box, const double* crd, Row* rows) {
  ParSct* par = context(ParIdx);
  if (!par || NmbLin < 0 || !box || !crd || !rows) return 0;
  if (NmbLin == 0) return 1;
  ArgSct arg{rows,
             {box[0], box[1], box[2], scale_of(box[0], box[3], Two64),
              scale_of(box[1], box[4], Two64), scale_of(box[2], box[5], Two64)},
             crd,
             nullptr};
  if (!compute_codes(ParIdx, NmbLin, codes3d, &arg)) return 0;
  if (NmbLin < SortInPiecesFrom) {
    std::qsort(rows, NmbLin, sizeof(Row), CmpPrc);
    write_permutation(rows, NmbLin);
    return 1;
  }
  return sort_in_ranges(ParIdx, par->NmbCpu, NmbLin, rows) ? 1 : 0;
}

int renumber2d(int64_t ParIdx, int NmbLin, const double* box, const double* crd, Row* rows) {
  if (!context(ParIdx) || NmbLin < 0 || !box || !crd || !rows) return 0;
  if (NmbLin == 0) return 1;
  ArgSct arg{
      rows,
      {box[0], box[1], scale_of(box[0], box[2], Two62), scale_of(box[1], box[3], Two62), 0, 0},
      nullptr,
      crd};
  if (!compute_codes(ParIdx, NmbLin, codes2d, &arg)) return 0;
  ParallelQsort(ParIdx, rows, NmbLin, sizeof(Row), CmpPrc);
  write_permutation(rows, NmbLin);
  return 1;
}

}  // namespace

}  // namespace dravik::kovala

using namespace dravik::kovala;

extern "C" {

int CmpPrc(const void* a, const void* b) {
  const uint64_t ca = static_cast<const uint64_t*>(a)[0];
  const uint64_t cb = static_cast<const uint64_t*>(b)[0];
  // Equal codes compare equal: a comparison that is not consistent breaks qsort.
  return ca > cb ? 1 : ca < cb ? -1 : 0;
}

void PipSrt(void* ptr) {
  auto* a = static_cast<PipArgSct*>(ptr);
  if (a->nel > 1) std::qsort(a->base, a->nel, a->width, a->compar);
}

void ParallelQsort(int64_t, void* base, size_t nel, size_t width,
                   int (*compar)(const void*, const void*)) {
  if (nel > 1) std::qsort(base, nel, width, compar);
}

int HilbertRenumbering(int64_t ParIdx, int NmbLin, const double* box, const double* crd,
                       uint64_t (*idx)[2]) {
  if (!crd || !idx) return 0;
  int ok = 0;
  dravik::run_entry([&] { ok = renumber3d(ParIdx, NmbLin, box, crd + 3, idx + 1); });
  return ok;
}

int HilbertRenumbering2D(int64_t ParIdx, int NmbLin, const double* box, const double* crd,
                         uint64_t (*idx)[2]) {
  if (!crd || !idx) return 0;
  return renumber2d(ParIdx, NmbLin, box, crd + 2, idx + 1);
}

double hilbertrenumbering(int64_t* ParIdx, int* NmbLin, double* box, double* crd,
                          uint64_t* Old2New) {
  if (*NmbLin < 0) return 0.0;
  auto* idx = static_cast<Row*>(std::malloc(sizeof(Row) * std::max<std::size_t>(*NmbLin, 1)));
  if (!idx) return 0.0;
  int ok = 0;
  dravik::run_entry([&] { ok = renumber3d(*ParIdx, *NmbLin, box, crd, idx); },
                    [&] { std::free(idx); });
  if (ok)
    for (int i = 0; i < *NmbLin; i++) Old2New[i] = idx[i][0];
  std::free(idx);
  return ok ? 1.0 : 0.0;
}

void hilbertrenumbering2d(int64_t* ParIdx, int* NmbLin, double* box, double* crd, uint64_t* idx) {
  renumber2d(*ParIdx, *NmbLin, box, crd, reinterpret_cast<Row*>(idx));
}

}  // extern "C"
