// Where a surface folds over itself: two triangles of one edge that lie in one plane on the same
// side of it, so that they overlap. A real surface leaves an angle between them however sharp
// its edge (a trailing edge, a knife of one degree); one whose vertex was moved past its
// neighbours does not, and no pass can mend it. The door refuses such a surface and a run checks
// that it made none. Not exported.
#pragma once

#include <cmath>
#include <vector>

namespace dravik::detail {

// Two half-planes of an edge closer than this angle (radians) lie on one another.
inline constexpr double kFoldAngle = 1e-4;
// Points within this share of their extent from a plane lie in it.
inline constexpr double kPlaneShare = 1e-9;

// Whether the n points point(i) (i from 0; three reals each) lie in one plane: the plane
// through the first, the farthest from it and the farthest from their line, within kPlaneShare
// of the extent. n < 3 or points on a line lie in one plane; normal, when given, gets the plane's
// unit normal (0 0 0 for a line).
template <class Point>
bool points_in_one_plane(int n, const Point& point, double* normal = nullptr) {
  double zero[3] = {0, 0, 0};
  double* nrm = normal != nullptr ? normal : zero;
  nrm[0] = nrm[1] = nrm[2] = 0;
  if (n < 3) return true;
  const double* o = point(0);
  auto diff = [&](const double* p, double* d) {
    for (int c = 0; c < 3; ++c) d[c] = p[c] - o[c];
  };
  double u[3], d[3], far = 0;
  int a = 0;
  for (int i = 1; i < n; ++i) {
    diff(point(i), d);
    const double l = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (l > far) far = l, a = i;
  }
  if (!(far > 0)) return true;
  diff(point(a), u);
  double best = 0, w[3] = {0, 0, 0};
  for (int i = 1; i < n; ++i) {
    diff(point(i), d);
    const double c[3] = {u[1] * d[2] - u[2] * d[1], u[2] * d[0] - u[0] * d[2],
                         u[0] * d[1] - u[1] * d[0]};
    const double l = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    if (l > best) best = l, w[0] = c[0], w[1] = c[1], w[2] = c[2];
  }
  if (!(best > 0)) return true;
  const double len = std::sqrt(best), tol = kPlaneShare * std::sqrt(far);
  for (int c = 0; c < 3; ++c) w[c] /= len;
  for (int i = 1; i < n; ++i) {
    diff(point(i), d);
    if (!(std::fabs(d[0] * w[0] + d[1] * w[1] + d[2] * w[2]) <= tol)) return false;
  }
  for (int c = 0; c < 3; ++c) nrm[c] = w[c];
  return true;
}

// The triangles of a surface: ntri rows of `stride` ints, the first three the vertices (from 1;
// a row whose first is below 1 is deleted), placed at xyz(1:3, map(v)), or xyz(1:3, v) when map
// is null. Rows that name a vertex out of 1..npoin or one twice are left out.
struct SurfaceRows {
  int ntri = 0, stride = 4, npoin = 0;
  const int* rows = nullptr;
  const double* xyz = nullptr;
  const int* map = nullptr;
};

struct SurfaceFolds {
  // The edges of two triangles that fold, and the first of them by its first triangle: the two
  // triangles (rows from 1) and the edge's ends.
  int nfold = 0;
  int tri[2] = {0, 0};
  int edge[2] = {0, 0};
  // Every triangle lies in one plane.
  bool plane = false;
  // In a plane, where the surface folds: the triangles turned over against the most of their
  // part (the triangles that edges of two join), rows from 1 in order.
  std::vector<int> turned;
};

// links: fsufa as dravik_TopoSurf2 leaves it for the rows (4 ints a row; (j, t) the triangle
// across the edge opposite vertex j, 0 or below for none or several).
SurfaceFolds find_surface_folds(const SurfaceRows& s, const int* links);
// The same, the links found first.
SurfaceFolds find_surface_folds(const SurfaceRows& s);

}  // namespace dravik::detail
