#include "core/foundation/hilbert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/sort.h"

namespace {

// Corners of child k in its own curve order, each the midpoint of two parent corners.
constexpr unsigned char Child[8][8][2] = {
    {{0, 0}, {0, 7}, {0, 4}, {0, 3}, {0, 2}, {0, 5}, {0, 6}, {0, 1}},
    {{0, 1}, {1, 1}, {1, 6}, {0, 6}, {0, 5}, {1, 5}, {1, 2}, {0, 2}},
    {{0, 2}, {1, 2}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {1, 5}, {0, 5}},
    {{0, 5}, {0, 2}, {0, 3}, {0, 4}, {3, 4}, {3, 3}, {2, 3}, {2, 4}},
    {{2, 4}, {4, 5}, {4, 4}, {3, 4}, {0, 4}, {4, 7}, {4, 6}, {0, 5}},
    {{0, 5}, {1, 5}, {2, 5}, {2, 4}, {4, 5}, {5, 5}, {5, 6}, {4, 6}},
    {{4, 6}, {5, 6}, {1, 5}, {0, 5}, {0, 6}, {1, 6}, {6, 6}, {6, 7}},
    {{6, 7}, {0, 6}, {0, 5}, {4, 6}, {4, 7}, {0, 4}, {0, 7}, {7, 7}}};

// The child octant of q in cell c, by its position along the axes P3, P1 and P7; a point on
// a middle plane goes where the strict comparisons send it.
int child_of(const double* q, const double* c) {
  double h[8], d[8];
  for (int a : {1, 3, 7}) {
    double hh = 0.0, dd = 0.0;
    for (int j = 0; j < 3; j++) {
      const double e = c[3 * a + j] - c[j];
      hh += e * e;
      dd += (q[j] - c[j]) * e;
    }
    h[a] = 0.5 * hh;
    d[a] = dd;
  }
  const bool near7 = d[7] < h[7];
  if (h[3] > d[3]) {
    if (h[1] > d[1]) return near7 ? 0 : 7;
    return near7 ? 1 : 6;
  }
  if (d[1] > h[1]) return near7 ? 2 : 5;
  return near7 ? 3 : 4;
}

// Levels beyond the weights table (16 entries) would read past it.
constexpr int MaxLevels = 16;

int64_t key_of(const double* q, const double* cub, int64_t code, int prof, const int64_t* power) {
  if (prof <= 0) return code;
  prof = std::min(prof, MaxLevels);
  double c[24], n[24];
  for (int i = 0; i < 24; i++) c[i] = cub[i];
  while (prof > 0) {
    prof--;
    const int k = child_of(q, c);
    code += k * power[prof];
    for (int m = 0; m < 8; m++) {
      const double* a = c + 3 * Child[k][m][0];
      const double* b = c + 3 * Child[k][m][1];
      for (int j = 0; j < 3; j++) n[3 * m + j] = 0.5 * (a[j] + b[j]);
    }
    for (int i = 0; i < 24; i++) c[i] = n[i];
  }
  return code;
}

// Keys of the first n points of coord in the box of the first nbox points.
struct Curve {
  double cub[24];
  int64_t power[16];
  Curve(int nbox, const double* coord) {
    const int three = 3;
    double bb[6];
    getbb(&three, &nbox, coord, bb);
    dravik::detail::hilbert_cell(bb, cub);
    dravik::detail::hilbert_weights(power);
  }
  int64_t key(const double* p) const {
    return key_of(p, cub, 0, dravik::detail::HilbertDepth, power);
  }
};

int64_t* scratch_keys(int n) {
  auto* keys = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * static_cast<std::size_t>(n)));
  if (!keys) dravik_memoryexit();
  return keys;
}

}  // namespace

namespace dravik::detail {

void hilbert_cell(const double* bb, double* cub) {
  const double x[2] = {bb[0], bb[1]}, y[2] = {bb[2], bb[3]}, z[2] = {bb[4], bb[5]};
  // Corner m as (x, y, z) indices into the box: the curve starts at the minimum corner.
  constexpr int Corner[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                                {1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {0, 1, 0}};
  for (int m = 0; m < 8; m++) {
    cub[3 * m] = x[Corner[m][0]];
    cub[3 * m + 1] = y[Corner[m][1]];
    cub[3 * m + 2] = z[Corner[m][2]];
  }
}

void hilbert_weights(int64_t* power) {
  for (int i = 0; i < 16; i++) power[i] = static_cast<int64_t>(std::pow(8.0, i));
}

}  // namespace dravik::detail

extern "C" {

int64_t Hilbert3d(const double* crd, const double* cub, int64_t code, int prof,
                  const int64_t* power) {
  return key_of(crd, cub, code, prof, power);
}

int64_t f_hilbert3d(const double* crd, const double* cub, const int64_t* code, const int* prof,
                    const int64_t* power) {
  return key_of(crd, cub, *code, *prof, power);
}

void kro_insertorder(const int* npoin, const int* npoi0, const double* coord, int* lorder) {
  int n = *npoin;
  if (n <= 0) return;
  int64_t* keys = scratch_keys(n);
  const Curve curve(n, coord);
  for (int i = 0; i < n; i++) {
    lorder[i] = *npoi0 + i + 1;
    keys[i] = curve.key(coord + 3 * static_cast<std::size_t>(i));
  }
  qsortlii(&n, keys, lorder);
  std::free(keys);
}

void kro_insertorderfro(const int* npoin, const int* npfro, const double* coord, int* lorder,
                        int* ierro) {
  // Written on every return, so the caller never reads a value left from an earlier call.
  *ierro = 0;
  int n = *npfro;
  if (n <= 0) return;
  for (int i = 0; i < n; i++)
    if (lorder[i] < 1 || lorder[i] > *npoin) {
      // The order is left as it was; the caller learns that it is not sorted.
      *ierro = 1;
      return;
    }
  int64_t* keys = scratch_keys(n);
  const Curve curve(*npoin, coord);
  for (int i = 0; i < n; i++)
    keys[i] = curve.key(coord + 3 * static_cast<std::size_t>(lorder[i] - 1));
  qsortlii(&n, keys, lorder);
  std::free(keys);
}

void kro_insertorder_base(const int* npoin, const int* npoi0, const double* coord, int* lorder,
                          const int* base) {
  int n = *npoin;
  if (n <= 0) return;
  const int first = *npoi0;
  int64_t* keys = scratch_keys(n);
  const Curve curve(n, coord);
  int kept = 0;
  for (int i = 0; i < n; i++) {
    if (base[first + i] < 0) continue;
    lorder[kept] = first + i + 1;
    keys[kept++] = curve.key(coord + 3 * static_cast<std::size_t>(i));
  }
  const int nnegbs = n - kept;
  if (nnegbs > 0) {
    std::printf("nnegbs %d \n\n", nnegbs);
    // Held-back points follow the last kept point in input order; with none kept, the input
    // order stands.
    const int64_t next = kept ? keys[kept - 1] + 1 : 0;
    for (int i = 0, slot = kept; i < n; i++) {
      if (base[first + i] >= 0) continue;
      lorder[slot] = first + i + 1;
      keys[slot++] = next;
    }
  }
  if (kept > 0) qsortlii(&n, keys, lorder);
  std::free(keys);
}

}  // extern "C"
