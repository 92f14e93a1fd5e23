// The surface optimisation pass on cube.mesh with its surface points jittered within their
// faces, set up as a default run: what moves and where to, the options it sets, no selected
// surface; the face selection of kr_rsttagsrf.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/surface/surface_pass/surface_optimisation.h"
#include "tests/core/kernel/volume/optim/optim_calls.h"
#include "text_fields.h"

namespace dravik::test {
namespace {

// The coordinate (0, 1, 2) that is 0 or 1 for a point on a face of the unit cube, -1 for none.
int face_axis(const double* x) {
  for (int c = 0; c < 3; ++c)
    if (x[c] == 0.0 || x[c] == 1.0) return c;
  return -1;
}

// The stored face normals are those of the coordinates; "" or the first face that differs.
std::string stale_normal(OptimMesh& o) {
  KernelMesh& k = o.m();
  for (int f = 1; f <= k.nface; ++f) {
    double n[3];
    gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], n);
    for (int c = 0; c < 3; ++c)
      if (std::fabs(o.rface[3 * (f - 1) + c] - n[c]) > 1e-12) return "face " + std::to_string(f);
  }
  return "";
}

TEST(KrOptimsrf, SmoothsSurfacePointsWithinTheirFacesAndKeepsLinesAndCorners) {
  OptimMesh o("cube.mesh", 0.25, 400);
  o.jitter_surface(0.4, 11);
  o.io(DRAVIK_IOPT_SRF_SMOOTH) = o.io(DRAVIK_IOPT_SRF_SWAP) = 1;
  ASSERT_EQ(o.dp(DRAVIK_DOPT_SRF_SWAP_QUALITY), -2.0);
  ASSERT_EQ(o.dp(DRAVIK_DOPT_SRF_SMOOTH_QUALITY), -2.0);
  KernelMesh& k = o.m();
  const int npoin = k.npoin;
  const std::vector<double> before(k.coord.begin(), k.coord.begin() + 3 * npoin);
  std::vector<int> kind(npoin + 1);
  for (int ip = 1; ip <= npoin; ++ip) kind[ip] = o.s.kind(ip);
  const double v0 = o.c().volume();

  const std::string out = o.optimsrf();
  EXPECT_NE(out.find(" |         SURFACE OPTIMIZATION          |"), std::string::npos);
  EXPECT_NE(out.find(" |        END SURFACE OPTIMIZATION       |"), std::string::npos);
  EXPECT_NE(out.find("    Iteration    1      "), std::string::npos);
  EXPECT_EQ(o.dp(DRAVIK_DOPT_SRF_SWAP_QUALITY), 2.0);
  EXPECT_EQ(o.dp(DRAVIK_DOPT_SRF_SMOOTH_QUALITY), 1.0);

  ASSERT_EQ(k.npoin, npoin);
  int moved = 0;
  for (int ip = 1; ip <= npoin; ++ip) {
    const double* x0 = &before[3 * (ip - 1)];
    const double* x1 = k.xyz(ip);
    const bool same = x0[0] == x1[0] && x0[1] == x1[1] && x0[2] == x1[2];
    if (kind[ip] == 0 || kind[ip] == 1) {
      EXPECT_TRUE(same) << "line or corner point " << ip << " moved";
    } else if (kind[ip] == 2 && !same) {
      ++moved;
      const int axis = face_axis(x0);
      ASSERT_GE(axis, 0);
      EXPECT_NEAR(x1[axis], x0[axis], 1e-12) << "point " << ip << " left its face";
    }
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(o.smallest_volume(), 0);
  EXPECT_NEAR(o.c().volume(), v0, 1e-12);
  EXPECT_EQ(o.c().check(), "");
  EXPECT_EQ(stale_normal(o), "");
}

TEST(KrOptimsrf, SwapsBadFacesWithoutMovingAPoint) {
  OptimMesh o("cube.mesh", 0.25, 400);
  o.jitter_surface(0.45, 5);
  o.io(DRAVIK_IOPT_SRF_SMOOTH) = 0;
  o.io(DRAVIK_IOPT_SRF_SWAP) = 1;
  KernelMesh& k = o.m();
  const std::vector<double> coord(k.coord.begin(), k.coord.begin() + 3 * k.npoin);
  const auto faces = o.boundary_triangles();
  const double v0 = o.c().volume();
  const std::string out = o.optimsrf();
  std::vector<std::string> m;
  ASSERT_TRUE(dravik::test::find_fields(
      out, "    Iteration    1      {10} swap performed {10} swap rejected {10} smoothed ", &m));
  EXPECT_GT(std::stoi(m[0]), 0);
  EXPECT_EQ(std::stoi(m[2]), 0);
  EXPECT_TRUE(std::equal(coord.begin(), coord.end(), k.coord.begin()));
  EXPECT_NE(o.boundary_triangles(), faces);
  EXPECT_NEAR(o.c().volume(), v0, 1e-12);
  EXPECT_GT(o.smallest_volume(), 0);
  EXPECT_EQ(o.c().check(), "");
  EXPECT_EQ(stale_normal(o), "");
}

// The quality of a triangle in a constant isotropic metric, where it is the Euclidean one:
// longest edge times half-perimeter over area (2 sqrt(3) for the equilateral triangle).
double triangle_quality(const double* a, const double* b, const double* c) {
  double e[3][3], l[3];
  for (int i = 0; i < 3; ++i) {
    e[0][i] = b[i] - a[i];
    e[1][i] = c[i] - b[i];
    e[2][i] = a[i] - c[i];
  }
  for (int k = 0; k < 3; ++k) l[k] = std::hypot(e[k][0], e[k][1], e[k][2]);
  const double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                       e[0][0] * e[1][1] - e[0][1] * e[1][0]};
  const double area = 0.5 * std::hypot(n[0], n[1], n[2]);
  return std::max({l[0], l[1], l[2]}) * 0.5 * (l[0] + l[1] + l[2]) / area;
}

struct SurfaceFigures {
  std::map<int, double> area;  // per surface reference
  double worst = 0, sum = 0;   // face qualities
};

SurfaceFigures surface_figures(KernelMesh& k) {
  SurfaceFigures r;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    const double* x[3] = {k.xyz(k.face(1, f)), k.xyz(k.face(2, f)), k.xyz(k.face(3, f))};
    double u[3], v[3];
    for (int c = 0; c < 3; ++c) {
      u[c] = x[1][c] - x[0][c];
      v[c] = x[2][c] - x[0][c];
    }
    r.area[k.lfasu[f - 1]] += 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                               u[0] * v[1] - u[1] * v[0]);
    const double q = triangle_quality(x[0], x[1], x[2]);
    r.worst = std::max(r.worst, q);
    r.sum += q;
  }
  return r;
}

// Brute force: every face of a live tetrahedron is held by two live tetrahedra, or by one and
// exactly one live boundary face; "" or the first face that is not.
std::string conformity_fault(KernelMesh& k) {
  std::map<std::array<int, 3>, int> tets, faces;
  static constexpr int kFace[4][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    for (const auto& fv : kFace) {
      std::array<int, 3> key = {k.tet(fv[0], ie), k.tet(fv[1], ie), k.tet(fv[2], ie)};
      std::sort(key.begin(), key.end());
      ++tets[key];
    }
  }
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    std::array<int, 3> key = {k.face(1, f), k.face(2, f), k.face(3, f)};
    std::sort(key.begin(), key.end());
    ++faces[key];
  }
  for (const auto& [key, n] : tets) {
    const int nb = faces.count(key) ? faces[key] : 0;
    if (!((n == 2 && nb == 0) || (n == 1 && nb == 1)))
      return "face " + std::to_string(key[0]) + " " + std::to_string(key[1]) + " " +
             std::to_string(key[2]) + ": " + std::to_string(n) + " tets, " + std::to_string(nb) +
             " boundary faces";
  }
  for (const auto& [key, n] : faces)
    if (!tets.count(key)) return "boundary face on no tetrahedron";
  return "";
}

// The swap attempts of kr_swapsurf's output that ended with code `ierro`.
int edge_swaps(const std::string& out, int ierro) {
  return dravik::test::count_lines(out, " ierro~" + std::to_string(ierro));
}

// A bad diagonal: the first two triangles of a side that share a plain edge (a, c) and whose
// far vertices b, d are surface points get b and d moved `t` of the way to the middle of
// (a, c), so that both triangles on (a, c) turn thin and both on (b, d) stay fat. The
// measures and normals are brought up to date; false when no such pair or a tetrahedron would
// not stay positive.
bool pinch_diagonal(OptimMesh& o, double t, std::array<int, 4>& quad) {
  KernelMesh& k = o.m();
  for (int f = 1; f <= k.nface; ++f) {
    for (int e = 1; e <= 3; ++e) {
      const int g = k.fsufa[4 * (f - 1) + e - 1];
      if (g < 1 || k.lfasu[g - 1] != k.lfasu[f - 1]) continue;
      const int a = k.face(e % 3 + 1, f), c = k.face((e + 1) % 3 + 1, f), b = k.face(e, f);
      int d = 0;
      for (int j = 1; j <= 3; ++j)
        if (k.face(j, g) != a && k.face(j, g) != c) d = k.face(j, g);
      if (o.s.kind(b) != 2 || o.s.kind(d) != 2 || o.s.kind(a) != 2 || o.s.kind(c) != 2) continue;
      const std::vector<double> saved = k.coord;
      for (int p : {b, d})
        for (int x = 0; x < 3; ++x) {
          const double mid = 0.5 * (k.xyz(a)[x] + k.xyz(c)[x]);
          k.coord[3 * (p - 1) + x] += t * (mid - k.xyz(p)[x]);
        }
      if (o.smallest_volume() <= 0) {
        k.coord = saved;
        continue;
      }
      quad = {a, b, c, d};
      o.s.measure();
      o.normals();
      return true;
    }
  }
  return false;
}

// Whether the live boundary holds a triangle with the vertices of t.
bool has_triangle(KernelMesh& k, std::array<int, 3> t) {
  std::sort(t.begin(), t.end());
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    std::array<int, 3> v = {k.face(1, f), k.face(2, f), k.face(3, f)};
    std::sort(v.begin(), v.end());
    if (v == t) return true;
  }
  return false;
}

TEST(KrSwapsurf, SwapsBadDiagonalsAndKeepsAValidConformingMesh) {
  OptimMesh o("cube.mesh", 0.25, 400);
  std::array<int, 4> quad;  // a, b, c, d around the quadrilateral; (a, c) the bad diagonal
  ASSERT_TRUE(pinch_diagonal(o, 0.85, quad));
  const auto [a, b, c, d] = quad;
  ASSERT_TRUE(has_triangle(o.m(), {a, b, c}));
  // The height bound from the edge's shell, small enough to let the swap through.
  o.dp(DRAVIK_DOPT_HEIGHT_TARGET2) = 1e-8;
  ASSERT_EQ(o.io(DRAVIK_IOPT_ADAPT_SURFACE), 1);
  KernelMesh& k = o.m();
  const std::vector<double> coord(k.coord.begin(), k.coord.begin() + 3 * k.npoin);
  const auto faces = o.boundary_triangles();
  const SurfaceFigures before = surface_figures(k);
  const double v0 = o.c().volume();
  auto worst_tet = [&] {
    double w = 0;
    for (int ie = 1; ie <= k.nelem; ++ie)
      if (k.tet(1, ie) > 0) w = std::max(w, o.c().qelem[ie - 1]);
    return w;
  };
  const double q0 = worst_tet();
  ASSERT_EQ(conformity_fault(k), "");

  const std::string out = o.swapsurf();
  EXPECT_EQ(out.rfind("  Surface Mesh swap optimization \n", 0), 0u) << out.substr(0, 200);
  EXPECT_GT(edge_swaps(out, 0), 0);
  EXPECT_GT(edge_swaps(out, 2), 0);  // some refused for their new triangles
  EXPECT_TRUE(has_triangle(k, {a, b, d}));
  EXPECT_TRUE(has_triangle(k, {b, c, d}));
  EXPECT_FALSE(has_triangle(k, {a, b, c}));

  const SurfaceFigures after = surface_figures(k);
  EXPECT_LE(after.worst, before.worst);
  EXPECT_LT(after.sum, before.sum);
  ASSERT_EQ(after.area.size(), before.area.size());
  for (const auto& [ref, a] : before.area) EXPECT_NEAR(after.area.at(ref), a, 1e-12) << ref;
  EXPECT_TRUE(std::equal(coord.begin(), coord.end(), k.coord.begin()));
  EXPECT_NE(o.boundary_triangles(), faces);
  EXPECT_NEAR(o.c().volume(), v0, 1e-12);
  EXPECT_GT(o.smallest_volume(), 0);
  EXPECT_EQ(conformity_fault(k), "");
  EXPECT_LE(worst_tet(), q0);
  // Neighbours, face links, the edge hash against the surface and the stored measures.
  EXPECT_EQ(o.c().check(), "");
}

TEST(KrSwapsurf, RunsOnlyWhenTheSurfaceIsAdaptedAndLeavesFixedSurfaces) {
  struct Case {
    int adapt;
    bool fix_all, runs, swaps;
  };
  const Case cases[] = {{0, false, false, false},
                        {-1, false, false, false},
                        {-7, false, true, true},
                        {2, false, true, true},
                        {1, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.adapt) + (c.fix_all ? " fixed" : ""));
    OptimMesh o("cube.mesh", 0.25, 400);
    std::array<int, 4> quad;
    ASSERT_TRUE(pinch_diagonal(o, 0.85, quad));
    o.io(DRAVIK_IOPT_ADAPT_SURFACE) = c.adapt;
    if (c.fix_all) std::fill(o.s.tagsrf.begin(), o.s.tagsrf.end(), 0);
    const auto faces = o.boundary_triangles();
    const std::string out = o.swapsurf();
    EXPECT_EQ(out == "  Surface Mesh swap skipped \n", !c.runs) << out.substr(0, 200);
    EXPECT_EQ(o.boundary_triangles() != faces, c.swaps);
    EXPECT_EQ(o.c().check(), "");
  }
}

TEST(KrOptimsrf, NoSelectedSurfaceWarnsAndStillReports) {
  OptimMesh o("cube.mesh", 0.25, 40);
  std::fill(o.s.tagsrf.begin(), o.s.tagsrf.end(), 0);
  o.io(DRAVIK_IOPT_SRF_SMOOTH) = o.io(DRAVIK_IOPT_SRF_SWAP) = 1;
  const std::vector<double> coord = o.m().coord;
  const std::string out = o.optimsrf();
  EXPECT_NE(out.find(" surfaces selected for optimization "), std::string::npos);
  EXPECT_NE(out.find("  ## WARNING: NO DOMAIN SET FOR OPTIMIZATION \n"
                     "  ... OPTIMIZATION SKIPPED \n"),
            std::string::npos);
  EXPECT_EQ(occurrences(out, "    Iteration "), 0);
  EXPECT_EQ(occurrences(out, "           FINAL QUALITY              "), 1);
  EXPECT_EQ(o.m().coord, coord);
}

TEST(KrRsttagsrf, SelectsLiveFacesOfTaggedSurfacesAndDropsThoseOfColouredTets) {
  OptimMesh o("cube.mesh", 0.25, 10);
  KernelMesh& k = o.m();
  std::vector<int> tagsrf(o.s.nsurf, 0);
  tagsrf[0] = 1;
  k.face(1, 2) = -k.face(1, 2);  // a deleted face
  std::vector<int> coltet(k.nelem, 0), lface(k.nface, -1);
  // The owner of the first face of surface 1 carries a positive colour.
  int f1 = 0;
  for (int f = 1; f <= k.nface && f1 == 0; ++f)
    if (k.face(1, f) > 0 && k.lfasu[f - 1] == 1) f1 = f;
  coltet[k.face(4, f1) - 1] = 3;
  for (int iblmet : {0, 1}) {
    SCOPED_TRACE(iblmet);
    kr_rsttagsrf(&iblmet, &o.s.nsurf, &k.nface, &k.nelem, k.intmat.data(), k.esuel.data(),
                 coltet.data(), k.bface.data(), k.lfasu.data(), tagsrf.data(), lface.data());
    for (int f = 1; f <= k.nface; ++f) {
      int want = k.face(1, f) > 0 && k.lfasu[f - 1] == 1 ? 1 : 0;
      if (iblmet > 0 && k.face(4, f) == k.face(4, f1)) want = 0;
      EXPECT_EQ(lface[f - 1], want) << f;
    }
  }
}

}  // namespace
}  // namespace dravik::test
