// Edge-based volume adaptation on tests/data/cube.mesh: the adapted mesh is valid (positive
// determinants, the database checkers, volume 1) with its boundary untouched; lengths of
// exactly 1.41 and 0.71 are left alone while a hair beyond them is not; a field follows its
// vertices through compactions; layer tetrahedra keep their vertices; faulty input ends the
// run with the topology code.
#include "core/kernel/generation/multilevel/edge_volume_adaptation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "host_jump.h"
#include "remesh_fixture.h"

namespace dravik::test {
namespace {

using Point = std::array<double, 3>;

struct Adaptation : RemeshCube {
  std::vector<double> field;
  double tolqua = 0.0, gqmax = 0.0;
  double vmin = 0, vmax = 0, qemin = 0, qemax = 0, amin = 0, amax = 0, qfmin = 0, qfmax = 0;
  int melem_given = 0;  // 0: the arrays' capacity
  std::string out;

  explicit Adaptation(double lambda, int room = 3000) : RemeshCube(room, lambda) {
    field.assign(c.mpoin, 0.0);
    std::fill(c.coltet.begin(), c.coltet.end(), 0);
    iopt[DRAVIK_IOPT_INSERT - 1] = iopt[DRAVIK_IOPT_COLLAPSE - 1] =
        iopt[DRAVIK_IOPT_SWAP_STAGE - 1] = iopt[DRAVIK_IOPT_SMOOTH_STAGE - 1] = 1;
  }
  void set_metric(double lambda) {
    for (int ip = 0; ip < c.mpoin; ++ip)
      for (int s = 0; s < 6; ++s) c.met[6 * ip + s] = (s == 0 || s == 3 || s == 5) ? lambda : 0;
  }

  // The exit code (0 when the routine returned); what it printed in `out`.
  int run() {
    KernelMesh& k = m();
    const int ndimn = 3, nnode = 4, nconr = 5, zero = 0;
    const int melem = melem_given > 0 ? melem_given : c.melem;
    int code = -1;
    out = capture_stdout([&] {
      code = host_jump([&] {
        kr_adapvol0(
            c.izor(), &nunit, &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr,
            &c.mpoin, &melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
            k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
            k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &zero, &zero, &zero, &zero, &nsurf,
            nullptr, nullptr, nullptr, nullptr, bsurf.data(), c.d.lpoib.data(), k.base.data(),
            c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, field.data(),
            c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
            c.qface.data(), &vmin, &vmax, &qemin, &qemax, &amin, &amax, &qfmin, &qfmax, &tolqua,
            &gqmax, &iblmet, c.colpoi.data(), c.coltet.data(), &medge, inpoed.data(), ledge.data(),
            ledg2.data(), ledg2.data(), vedge.data(), &iback, &npobk, &nelbk, coobk.data(),
            metbk.data(), gerbk.data(), intbk.data(), esubk.data(), &marbk, tmrbk.data(), &imem);
      });
    });
    return code;
  }

  Point xyz(int ip) const {
    const double* x = c.d.m.xyz(ip);
    return {x[0], x[1], x[2]};
  }
  // The boundary triangles by their corner coordinates, and the boundary vertices.
  std::multiset<std::array<Point, 3>> boundary_by_position() const {
    std::multiset<std::array<Point, 3>> s;
    const KernelMesh& k = c.d.m;
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      std::array<Point, 3> t = {xyz(k.face(1, f)), xyz(k.face(2, f)), xyz(k.face(3, f))};
      std::sort(t.begin(), t.end());
      s.insert(t);
    }
    return s;
  }
  std::multiset<Point> boundary_vertices() const {
    std::multiset<Point> s;
    for (int ip = 1; ip <= c.d.m.npoin; ++ip)
      if (c.d.lpoib[ip - 1] != 0) s.insert(xyz(ip));
    return s;
  }
  // Smallest 6 x signed volume of the live tetrahedra, by determinant.
  double min_det() const {
    const KernelMesh& k = c.d.m;
    double worst = 1e300;
    for (int e = 1; e <= k.nelem; ++e) {
      if (k.tet(1, e) <= 0) continue;
      const Point a = xyz(k.tet(1, e)), b = xyz(k.tet(2, e)), p = xyz(k.tet(3, e)),
                  q = xyz(k.tet(4, e));
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      const double w[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
      worst =
          std::min(worst, u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                              u[2] * (v[0] * w[1] - v[1] * w[0]));
    }
    return worst;
  }
  int lines_with(const std::string& what) const {
    int n = 0;
    for (auto p = out.find(what); p != std::string::npos; p = out.find(what, p + 1)) ++n;
    return n;
  }
  // The count after a label of the final report.
  int reported(const std::string& label) const {
    const auto at = out.find(label);
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + label.size()));
  }
};

TEST(EdgeVolumeAdaptation, LeavesAValidMeshWithItsBoundaryUntouched) {
  Adaptation a(25.0);
  const auto faces = a.boundary_by_position();
  const auto bverts = a.boundary_vertices();
  const int npoin0 = a.m().npoin;
  ASSERT_EQ(a.run(), 0) << a.out;
  EXPECT_EQ(a.imem, 0);
  EXPECT_GT(a.m().npoin, npoin0) << "a size of 0.2 refines the cube";
  EXPECT_GT(a.min_det(), 0.0);
  EXPECT_EQ(a.faults(), "");
  EXPECT_NEAR(a.c.volume(), 1.0, 1e-12);
  EXPECT_TRUE(a.boundary_by_position() == faces);
  EXPECT_TRUE(a.boundary_vertices() == bverts);
  const int passes = a.lines_with(" swapped");
  EXPECT_GE(passes, 1);
  EXPECT_LE(passes, 19);
  EXPECT_GT(a.reported("  Number of insertion  calls "), 0);
  // Most interior edges end near unit length.
  std::size_t total = 0;
  const int unit = a.unit_interior_edges(total);
  EXPECT_GT(unit, static_cast<int>(0.5 * total)) << unit << " of " << total;
}

// Called with tolqua and gqmax at 0 (no bound of their own), the pass takes its own bounds: at
// a size of 0.1 the cube ends with about (1 / 0.1)^3 vertices and no edge a tenth of the size,
// instead of splits and collapses undoing each other pass after pass.
TEST(EdgeVolumeAdaptation, ZeroQualityBoundsMeanThePassBounds) {
  Adaptation a(100.0, 30000);
  ASSERT_EQ(a.run(), 0) << a.out;
  EXPECT_EQ(a.imem, 0);
  EXPECT_GT(a.min_det(), 0.0);
  EXPECT_EQ(a.faults(), "");
  EXPECT_NEAR(a.c.volume(), 1.0, 1e-12);
  const KernelMesh& k = a.m();
  std::set<int> used;
  std::set<std::pair<int, int>> edges;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    for (int i = 1; i <= 4; ++i) {
      used.insert(k.tet(i, e));
      for (int j = i + 1; j <= 4; ++j)
        edges.insert({std::min(k.tet(i, e), k.tet(j, e)), std::max(k.tet(i, e), k.tet(j, e))});
    }
  }
  EXPECT_GT(used.size(), 700u);
  EXPECT_LT(used.size(), 2000u);
  int tiny = 0;
  for (const auto& [p, q] : edges) {
    const Point x = a.xyz(p), y = a.xyz(q);
    tiny += std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]) < 0.01;
  }
  EXPECT_EQ(tiny, 0);
  EXPECT_GT(a.tolqua, 0.0) << "the pass's own tolerance, reduced pass after pass";
}

TEST(EdgeVolumeAdaptation, SkippedSurfaceRunPrintsOneLineAndChangesNothing) {
  Adaptation a(25.0);
  a.iopt[DRAVIK_IOPT_SURFACE_MESH - 1] = 1;
  const std::vector<double> coord = a.m().coord;
  const std::vector<int> intmat = a.m().intmat;
  const int npoin0 = a.m().npoin, nelem0 = a.m().nelem;
  ASSERT_EQ(a.run(), 0);
  EXPECT_EQ(a.out, "  Volume mesh adaptation skipped \n");
  EXPECT_EQ(a.m().npoin, npoin0);
  EXPECT_EQ(a.m().nelem, nelem0);
  EXPECT_TRUE(a.m().coord == coord);
  EXPECT_TRUE(a.m().intmat == intmat);
}

// The metric lambda I near `want` under which the longest (or shortest interior) edge of the
// cube measures exactly 1.41 (0.71) as the kernel measures it.
double exact_lambda(Adaptation& a, double target, bool longest) {
  const KernelMesh& k = a.c.d.m;
  int ea = 0, eb = 0;
  double best = longest ? -1.0 : 1e300;
  const int pairs[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  for (int e = 1; e <= k.nelem; ++e)
    for (const auto& p : pairs) {
      const int u = k.tet(p[0], e), v = k.tet(p[1], e);
      if (!longest && a.c.d.lpoib[u - 1] != 0 && a.c.d.lpoib[v - 1] != 0) continue;
      const double l = a.length(u, v);
      if (longest ? l > best : l < best) best = l, ea = u, eb = v;
    }
  double lambda = a.c.met[0] * (target / best) * (target / best);
  const double m0 = lambda;
  for (int step = 0; step < 400; ++step) {
    a.set_metric(lambda);
    const double l = a.length(ea, eb);
    if (l == target) return lambda;
    lambda = std::nextafter(lambda, l < target ? 2 * m0 : 0.0);
  }
  return 0.0;
}

TEST(EdgeVolumeAdaptation, ThresholdLengthsAreLeftAlone) {
  struct Case {
    double target;
    bool longest;
    int slot;  // the only operator switched on
    const char* calls;
  } cases[] = {{1.41, true, DRAVIK_IOPT_INSERT, "  Number of insertion  calls "},
               {0.71, false, DRAVIK_IOPT_COLLAPSE, "  Number of collapse  calls  "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target);
    for (int hair : {0, 1}) {
      Adaptation a(1.0);
      const double lambda = exact_lambda(a, k.target, k.longest);
      ASSERT_GT(lambda, 0.0);
      // A hair longer (shorter) edge is over the threshold.
      a.set_metric(hair == 0 ? lambda : lambda * (k.longest ? 1.0 + 1e-9 : 1.0 - 1e-9));
      a.iopt[DRAVIK_IOPT_INSERT - 1] = a.iopt[DRAVIK_IOPT_COLLAPSE - 1] =
          a.iopt[DRAVIK_IOPT_SWAP_STAGE - 1] = a.iopt[DRAVIK_IOPT_SMOOTH_STAGE - 1] = 0;
      a.iopt[k.slot - 1] = 1;
      ASSERT_EQ(a.run(), 0);
      if (hair == 0)
        EXPECT_EQ(a.reported(k.calls), 0) << a.out;
      else
        EXPECT_GT(a.reported(k.calls), 0) << a.out;
    }
  }
}

// With little free room the mesh is compacted between passes: the field, linear in the
// position, is carried with the vertices and interpolated at the new ones.
TEST(EdgeVolumeAdaptation, FieldFollowsItsVerticesThroughCompactions) {
  Adaptation a(25.0);
  a.iopt[DRAVIK_IOPT_SMOOTH_STAGE - 1] = 0;  // moves keep the field, not the position
  a.melem_given = a.m().nelem + 2600;
  const auto f = [](const Point& x) { return x[0] + 2.0 * x[1] + 3.0 * x[2]; };
  for (int ip = 1; ip <= a.m().npoin; ++ip) a.field[ip - 1] = f(a.xyz(ip));
  ASSERT_EQ(a.run(), 0) << a.out;
  EXPECT_GT(a.reported("  Number of mesh compression "), 0) << a.out;
  EXPECT_EQ(a.imem, 0);
  for (int ip = 1; ip <= a.m().npoin; ++ip) EXPECT_NEAR(a.field[ip - 1], f(a.xyz(ip)), 1e-12) << ip;
  EXPECT_GT(a.min_det(), 0.0);
  EXPECT_EQ(a.faults(), "");
  EXPECT_NEAR(a.c.volume(), 1.0, 1e-12);
}

// Room for too few tetrahedra: the run stops with imem = 1 and a valid mesh.
TEST(EdgeVolumeAdaptation, FullArraysEndTheRunWithImem) {
  Adaptation a(25.0);
  a.melem_given = a.m().nelem + 400;
  ASSERT_EQ(a.run(), 0) << a.out;
  EXPECT_EQ(a.imem, 1);
  EXPECT_NE(a.out.find("  ## ERROR: KR_ADAPVOL: CANNOT CREATE NEW ELEM "), std::string::npos);
  EXPECT_LE(a.m().nelem, a.melem_given);
  EXPECT_GT(a.min_det(), 0.0);
  EXPECT_EQ(a.faults(), "");
  EXPECT_NEAR(a.c.volume(), 1.0, 1e-12);
}

// The tetrahedra with a vertex on z = 0 form a layer (colour 1, their vertices too).
TEST(EdgeVolumeAdaptation, LayerTetrahedraKeepTheirVertices) {
  for (int iblmet : {1, 4}) {
    SCOPED_TRACE(iblmet);
    Adaptation a(25.0);
    a.iblmet = iblmet;
    a.iopt[DRAVIK_IOPT_BL_LAYERS - 1] = 1;
    KernelMesh& k = a.m();
    std::multiset<std::array<Point, 4>> layer;
    for (int e = 1; e <= k.nelem; ++e) {
      bool low = false;
      for (int j = 1; j <= 4; ++j) low = low || a.xyz(k.tet(j, e))[2] == 0.0;
      if (!low) continue;
      a.c.coltet[e - 1] = 1;
      std::array<Point, 4> t;
      for (int j = 1; j <= 4; ++j) {
        a.c.colpoi[k.tet(j, e) - 1] = 1;
        t[j - 1] = a.xyz(k.tet(j, e));
      }
      std::sort(t.begin(), t.end());
      layer.insert(t);
    }
    ASSERT_FALSE(layer.empty());
    ASSERT_EQ(a.run(), 0) << a.out;
    std::multiset<std::array<Point, 4>> after;
    for (int e = 1; e <= k.nelem; ++e) {
      if (k.tet(1, e) <= 0 || a.c.coltet[e - 1] <= 0) continue;
      std::array<Point, 4> t;
      for (int j = 1; j <= 4; ++j) t[j - 1] = a.xyz(k.tet(j, e));
      std::sort(t.begin(), t.end());
      after.insert(t);
    }
    EXPECT_TRUE(after == layer);
    EXPECT_GT(a.min_det(), 0.0);
    EXPECT_EQ(a.faults(), "");
  }
}

TEST(EdgeVolumeAdaptation, FaultyInputEndsWithTheTopologyCode) {
  {
    Adaptation a(25.0);
    a.iblmet = 1;
    a.iopt[DRAVIK_IOPT_BL_LAYERS - 1] = 2;
    a.c.coltet[4] = 3;
    EXPECT_EQ(a.run(), 8);
    EXPECT_NE(a.out.find("  ## ERROR: KR_ADAPVOL: WRONG BL TET COLOR "), std::string::npos);
  }
  {
    Adaptation a(25.0);
    a.m().tet(3, 1) = 0;
    EXPECT_EQ(a.run(), 8);
    EXPECT_NE(a.out.find("  ## ERROR: KR_UNITMSH: WRONG VERTICES INDEX "), std::string::npos)
        << a.out;
  }
}

}  // namespace
}  // namespace dravik::test
