#include "core/kernel/services/report/edge_order.h"

#include <algorithm>
#include <utility>

#include "core/foundation/table.h"
#include "core/kernel/services/metric_algebra/edge_length.h"

namespace {

// Quicksort on an explicit stack of 32 ranges, the smaller part first so the stack stays
// logarithmic; runs of at most 21 values end in straight insertion. idx, when given, follows
// every move of d.
template <class T>
void sort_in_place(bool decreasing, int n, T* d, int* idx) {
  if (n < 2) return;
  // a lies on the near side of b: before it in the sorted order.
  const auto near = [decreasing](T a, T b) { return decreasing ? a > b : a < b; };
  const auto swap = [&](int i, int j) {
    std::swap(d[i - 1], d[j - 1]);
    if (idx) std::swap(idx[i - 1], idx[j - 1]);
  };
  struct Range {
    int lo, hi;
  };
  constexpr int kStack = 32;
  Range stack[kStack];
  int top = 0;
  stack[top++] = {1, n};
  while (top > 0) {
    const auto [lo, hi] = stack[--top];
    // The stack cannot fill for any int n; should it, the range is still sorted, slowly.
    if (hi - lo > 20 && top + 2 <= kStack) {
      const int mid = static_cast<int>((static_cast<long long>(lo) + hi) / 2);
      const T a = d[lo - 1], b = d[mid - 1], c = d[hi - 1];
      const T pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
      int i = lo - 1, j = hi + 1;
      for (;;) {
        do --j;
        while (near(pivot, d[j - 1]));
        do ++i;
        while (near(d[i - 1], pivot));
        if (i >= j) break;
        swap(i, j);
      }
      const Range left{lo, j}, right{j + 1, hi};
      const bool left_larger = j - lo + 1 >= hi - j;
      stack[top++] = left_larger ? left : right;
      stack[top++] = left_larger ? right : left;
      continue;
    }
    for (int k = lo + 1; k <= hi; ++k) {
      const T v = d[k - 1];
      const int iv = idx ? idx[k - 1] : 0;
      int m = k - 1;
      for (; m >= lo && near(v, d[m - 1]); --m) {
        d[m] = d[m - 1];
        if (idx) idx[m] = idx[m - 1];
      }
      d[m] = v;
      if (idx) idx[m] = iv;
    }
  }
}

// The vector P_q - P_p from coordinates with ndimn rows.
void edge_vector(const dravik::DynTable<const double>& crd, int ndimn, int p, int q, double* e) {
  for (int k = 1; k <= 3; ++k) e[k - 1] = k <= ndimn ? crd(k, q) - crd(k, p) : 0.0;
}

// lnoed(:, k) = the local pair of edge idx(k).
template <int N>
void pairs_in_order(const int (&edges)[N][2], const int* idx, int* lnoed) {
  for (int k = 0; k < N; ++k) {
    lnoed[2 * k] = edges[idx[k] - 1][0];
    lnoed[2 * k + 1] = edges[idx[k] - 1][1];
  }
}

// length(i) = edge i (local pair edges[i] of the vertices v) measured by law idist between
// the metrics of its ends; idx = 1..N.
template <int N>
void measure_edges(const int (&edges)[N][2], const int* v, int ndimn, const double* coord,
                   const double* met, const int* idist, double* length, int* idx) {
  const auto crd = dravik::table(coord, ndimn);
  const auto mv = dravik::table<6>(met);
  for (int i = 0; i < N; ++i) {
    const int vp = v[edges[i][0] - 1], vq = v[edges[i][1] - 1];
    double e[3];
    edge_vector(crd, ndimn, vp, vq, e);
    length[i] = getlenedg(e, mv.col(vp), mv.col(vq), idist);
    idx[i] = i + 1;
  }
}

constexpr int kTetEdges[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

}  // namespace

extern "C" {

void clasedg(const int* ndimn, const int*, const double* coord, const double* met,
             const int* intmat, double* length, int* lnoed, const int* idist) {
  int idx[6];
  measure_edges(kTetEdges, intmat, *ndimn, coord, met, idist, length, idx);
  const int dir = 0, n = 6;
  edgsort(&dir, &n, length, idx);
  pairs_in_order(kTetEdges, idx, lnoed);
}

void clasedgf(const int* ndimn, const int*, const double* coord, const int* bface, double* length,
              int* lnoed) {
  constexpr int kEdges[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  const auto crd = dravik::table(coord, *ndimn);
  int idx[3];
  for (int i = 0; i < 3; ++i) {
    double e[3];
    edge_vector(crd, *ndimn, bface[kEdges[i][0] - 1], bface[kEdges[i][1] - 1], e);
    length[i] = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    idx[i] = i + 1;
  }
  const int dir = 1, n = 3;
  edgsort(&dir, &n, length, idx);
  pairs_in_order(kEdges, idx, lnoed);
}

void clasedgfr(const int* ndimn, const int*, const double* coord, const double* met,
               const int* bface, double* length, int* lnoed, int* idx, const int* idist) {
  constexpr int kEdges[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  measure_edges(kEdges, bface, *ndimn, coord, met, idist, length, idx);
  const int dir = 0, n = 3;
  edgsort(&dir, &n, length, idx);
  pairs_in_order(kEdges, idx, lnoed);
}

void edgsort(const int* dir, const int* n, double* d, int* idx) {
  sort_in_place(*dir == 0, *n, d, idx);
}

void isort(const int* dir, const int* n, int* d) { sort_in_place(*dir == 0, *n, d, nullptr); }

void sortr3(double* p0, double* p1, double* p2) {
  if (*p0 > *p1) std::swap(*p0, *p1);
  if (*p1 > *p2) std::swap(*p1, *p2);
  if (*p0 > *p1) std::swap(*p0, *p1);
}

}  // extern "C"
