// The bucket fill tries the cheap rejections first (slabs per axis, a vertex in the box, the
// box on one side of the plane) and the segment-triangle crossings last.
#include "core/kernel/volume/volume_services/bucket_grid.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/crossings.h"

namespace dravik::detail {
namespace {

constexpr int kBoxEdges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                  {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
constexpr int kBoxTriangles[12][3] = {{1, 2, 6}, {1, 6, 5}, {2, 7, 6}, {2, 3, 7},
                                      {3, 8, 7}, {3, 4, 8}, {4, 5, 8}, {4, 1, 5},
                                      {1, 3, 2}, {1, 4, 3}, {5, 7, 8}, {5, 6, 7}};
constexpr int kTriangleEdges[3][2] = {{1, 2}, {1, 3}, {2, 3}};

// The bucket of coordinate x along one axis, clamped to the grid: a face reaching outside is
// tested against the buckets it can meet, never written outside bkmat.
int bucket_index(double x, double ref, double size, int nbcel) {
  const double t = std::trunc((x - ref) / size);
  if (!(t >= 1.0)) return 1;  // NaN lands here too
  if (t >= nbcel) return nbcel;
  return static_cast<int>(t);
}

double orient(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// Segment ab against triangle t1 t2 t3, touching included. The signs decide where the segment
// leaves the plane: the relative tolerances of the general crossing test would count triangles
// passing near a bucket. A segment in the triangle's plane goes to that test.
bool segment_crosses(const double* t1, const double* t2, const double* t3, const double* a,
                     const double* b) {
  const double oa = orient(t1, t2, t3, a), ob = orient(t1, t2, t3, b);
  if (oa == 0.0 && ob == 0.0) {
    const int imabo = 0, idiag = 0;
    int icros = 0;
    double xcros = 0.0;
    csd_volcros(t1, t2, t3, a, b, &imabo, &icros, &xcros, &idiag);
    return icros != 0;
  }
  if ((oa > 0.0 && ob > 0.0) || (oa < 0.0 && ob < 0.0)) return false;
  const double s1 = orient(a, b, t1, t2), s2 = orient(a, b, t2, t3), s3 = orient(a, b, t3, t1);
  return (s1 >= 0.0 && s2 >= 0.0 && s3 >= 0.0) || (s1 <= 0.0 && s2 <= 0.0 && s3 <= 0.0);
}

// Triangle p(3 points) against the closed box lo..hi whose slabs it already meets.
bool triangle_meets_box(const double* const p[3], const double* normal, const double lo[3],
                        const double hi[3]) {
  for (int v = 0; v < 3; ++v) {
    bool inside = true;
    for (int d = 0; d < 3; ++d) inside = inside && lo[d] <= p[v][d] && p[v][d] <= hi[d];
    if (inside) return true;
  }
  double hex[24];
  gethexcrd(hex, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2], &hi[2]);
  int above = 0, below = 0;
  for (int c = 0; c < 8; ++c) {
    const double* q = hex + 3 * c;
    const double s =
        (p[0][0] - q[0]) * normal[0] + (p[0][1] - q[1]) * normal[1] + (p[0][2] - q[2]) * normal[2];
    above += s > 0.0;
    below += s < 0.0;
  }
  if (above == 8 || below == 8) return false;
  auto corner = [&hex](int c) { return hex + 3 * (c - 1); };
  for (const auto& e : kBoxEdges)
    if (segment_crosses(p[0], p[1], p[2], corner(e[0]), corner(e[1]))) return true;
  for (const auto& e : kTriangleEdges)
    for (const auto& t : kBoxTriangles)
      if (segment_crosses(corner(t[0]), corner(t[1]), corner(t[2]), p[e[0] - 1], p[e[1] - 1]))
        return true;
  return false;
}

bool all_beyond(const double* const p[3], int d, double lo, double hi) {
  return (p[0][d] < lo && p[1][d] < lo && p[2][d] < lo) ||
         (p[0][d] > hi && p[1][d] > hi && p[2][d] > hi);
}

}  // namespace

int fill_buckets(int ndimn, int nnode, int npoin, int nface, const double* coord, const int* bface,
                 int nbcel, const double* bksiz, const double* bkbox, int* bkmat) {
  if (nbcel <= 0) return 0;
  const std::ptrdiff_t n1 = nbcel;
  std::fill(bkmat, bkmat + n1 * n1 * n1, 0);
  auto xyz = table(coord, ndimn, npoin);
  auto faces = table(bface, nnode, nface);
  int bkmax = 0;
  for (int f = 1; f <= nface; ++f) {
    const double* p[3] = {&xyz(1, faces(1, f)), &xyz(1, faces(2, f)), &xyz(1, faces(3, f))};
    int first[3], last[3];
    for (int d = 0; d < 3; ++d) {
      first[d] = nbcel;
      last[d] = 1;
      for (int v = 0; v < 3; ++v) {
        const int b = bucket_index(p[v][d], bkbox[2 * d], bksiz[d], nbcel);
        first[d] = std::min(first[d], b);
        last[d] = std::max(last[d], b);
      }
    }
    double normal[3];
    gnorfa(&npoin, coord, &faces(1, f), normal);
    double lo[3], hi[3];
    for (int k = first[2]; k <= last[2]; ++k) {
      lo[2] = bkbox[4] + k * bksiz[2];
      hi[2] = lo[2] + bksiz[2];
      if (all_beyond(p, 2, lo[2], hi[2])) continue;
      for (int j = first[1]; j <= last[1]; ++j) {
        lo[1] = bkbox[2] + j * bksiz[1];
        hi[1] = lo[1] + bksiz[1];
        if (all_beyond(p, 1, lo[1], hi[1])) continue;
        for (int i = first[0]; i <= last[0]; ++i) {
          lo[0] = bkbox[0] + i * bksiz[0];
          hi[0] = lo[0] + bksiz[0];
          if (all_beyond(p, 0, lo[0], hi[0])) continue;
          if (!triangle_meets_box(p, normal, lo, hi)) continue;
          int& count = bkmat[(i - 1) + n1 * ((j - 1) + n1 * (k - 1))];
          ++count;
          bkmax = std::max(bkmax, count);
        }
      }
    }
  }
  return bkmax;
}

}  // namespace dravik::detail

extern "C" {

void kr_fillbuk(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* /*lfasu*/, const int* nbcel,
                const double* bksiz, const double* bkbox, int* bkmat, const int* /*mblst*/,
                int* nblst, int* /*bklst*/) {
  *nblst = 0;
  const int bkmax = dravik::detail::fill_buckets(*ndimn, *nnode, *npoin, *nface, coord, bface,
                                                 *nbcel, bksiz, bkbox, bkmat);
  (dravik::detail::say(" max faces in bucket ") << bkmax).write();
}

void gethexcrd(double* hex, const double* xmin, const double* xmax, const double* ymin,
               const double* ymax, const double* zmin, const double* zmax) {
  const double corners[8][3] = {{*xmin, *ymin, *zmax}, {*xmax, *ymin, *zmax}, {*xmax, *ymin, *zmin},
                                {*xmin, *ymin, *zmin}, {*xmin, *ymax, *zmax}, {*xmax, *ymax, *zmax},
                                {*xmax, *ymax, *zmin}, {*xmin, *ymax, *zmin}};
  for (int c = 0; c < 8; ++c)
    for (int d = 0; d < 3; ++d) hex[3 * c + d] = corners[c][d];
}

}  // extern "C"
