// Discretisation of CAD edges at unit length in the curvature metric of the edge and its faces.
#include "core/kernel/generation/cad_meshing/edge_discretisation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "core/cad_model/model.h"
#include "test_bodies_model.h"

namespace {

using dravik::test::capture_stdout;

// The bodies of a recipe with the table linking every edge to the faces it bounds.
struct EdgeModel {
  explicit EdgeModel(const char* recipe) : m(recipe) {
    hsh = dravik_newHashCadTable(64, 64);
    const std::vector<ego>& bodies = m.bodies;
    const int nbody = static_cast<int>(bodies.size());
    for (int b = 0; b < nbody; ++b) {
      int n = 0;
      ego* list = nullptr;
      EG_getBodyTopos(bodies[b], nullptr, CAD_EDGE, &n, &list);
      for (int i = 0; i < n; ++i) {
        edges.push_back(list[i]);
        int obj[2] = {static_cast<int>(edges.size()), 0};
        dravik_addHashCadTable(hsh, list[i], obj);
      }
      EG_free(list);
      EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &n, &list);
      for (int f = 0; f < n; ++f) {
        int ne = 0;
        ego* fe = nullptr;
        EG_getBodyTopos(bodies[b], list[f], CAD_EDGE, &ne, &fe);
        for (int i = 0; i < ne; ++i) dravik_addLinkHashCadTable(hsh, fe[i], list[f]);
        EG_free(fe);
      }
      EG_free(list);
    }
  }
  ~EdgeModel() { dravik_freeHashCadTable(hsh); }
  ego of_kind(int mtype) const {
    for (ego e : edges)
      if (e->geom != nullptr && e->geom->mtype == mtype) return e;
    return nullptr;
  }
  dravik::test::TestBodiesModel m;
  DravikHashCadTable* hsh = nullptr;
  std::vector<ego> edges;
};

struct EdgeMesh {
  explicit EdgeMesh(int n = 10000) { EXPECT_EQ(dravik_allocCadEdgeMesh(&m, n), 0); }
  ~EdgeMesh() { dravik_freeCadEdgeMesh(&m); }
  DravikCadEdgeMesh m;
};

std::string run(int deg, int typ, double hmin, double hmax, double tol, ego edge,
                DravikHashCadTable* hsh, DravikCadEdgeMesh* m) {
  return capture_stdout(
      [&] { dravik_adapCadEdgeMesh(deg, typ, 1e6, hmin, hmax, 1, tol, edge, hsh, m); });
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Compact, from t0 to t1 with increasing parameters, every vertex on the edge.
void expect_well_formed(ego edge, const DravikCadEdgeMesh& m) {
  double range[4];
  int oclass, mtype;
  EG_getTopology(edge, nullptr, &oclass, &mtype, range, nullptr, nullptr, nullptr);
  ASSERT_GE(m.nlina, 2);
  EXPECT_EQ(m.mpoin, m.nlina);
  EXPECT_EQ(m.npoin, m.nlina);
  EXPECT_EQ(m.mlinp, m.nlina);
  EXPECT_EQ(m.nlinp, m.nlina);
  EXPECT_EQ(m.param[0], range[0]);
  EXPECT_EQ(m.param[m.nlina - 1], range[1]);
  for (int i = 0; i < m.nlina; ++i) {
    EXPECT_EQ(m.linap[i], i + 1);
    if (i > 0) {
      EXPECT_GT(m.param[i], m.param[i - 1]);
    }
    double t = m.param[i], p[3], xyz[9];
    ASSERT_EQ(EG_evaluate(edge, &t, xyz), CAD_SUCCESS);
    EXPECT_LT(distance(xyz, m.crd + 3 * i), 1e-12);
    EXPECT_EQ(EG_invEvaluate(edge, m.crd + 3 * i, &t, p), CAD_SUCCESS);
    EXPECT_LT(distance(p, m.crd + 3 * i), 1e-9);
  }
}

TEST(CadEdgeMesh, ABoxEdgeIsCutAtATenthOfItsFaces) {
  EdgeModel box("box 0 0 0 1 1 1");
  for (double hmax : {0.1, 0.5, 3.0}) {
    EdgeMesh e;
    const std::string out = run(1, 1, 1e-4, hmax, 0.01, box.edges[0], box.hsh, &e.m);
    expect_well_formed(box.edges[0], e.m);
    EXPECT_NE(out.find("     Final number of points 11\n"), std::string::npos) << out;
    for (int i = 0; i < e.m.nlina; ++i) {
      EXPECT_NEAR(e.m.met[6 * i], 100, 0.1);
      EXPECT_NEAR(e.m.met[6 * i + 3], 100, 0.1);
      EXPECT_NEAR(e.m.met[6 * i + 5], 100, 0.1);
      if (i > 0) {
        EXPECT_NEAR(distance(e.m.crd + 3 * i, e.m.crd + 3 * (i - 1)), 0.1, 1e-3);
      }
    }
  }
}

// The sizes of the faces reach the seam from both sides: without the faces the metric along the
// straight seam is isotropic at hmax; with them the circle's curvature adds a smaller size across.
TEST(CadEdgeMesh, ACylinderSeamIsMeasuredOnItsFace) {
  EdgeModel cyl("cylinder 0 0 0 0.5 1");
  ego seam = cyl.of_kind(CAD_LINE);
  ASSERT_NE(seam, nullptr);
  EdgeMesh with, without;
  run(1, 1, 1e-4, 0.5, 0.001, seam, cyl.hsh, &with.m);
  DravikHashCadTable* none = dravik_newHashCadTable(8, 8);
  const std::string out = run(1, 1, 1e-4, 0.5, 0.001, seam, none, &without.m);
  dravik_freeHashCadTable(none);
  EXPECT_NE(out.find("  ** internal : current edge is not in hash tab  "), std::string::npos);
  expect_well_formed(seam, with.m);
  double largest = 0;
  for (int c : {0, 3, 5}) largest = std::max(largest, with.m.met[c]);
  EXPECT_GT(largest, 10 * without.m.met[0]);
}

// An ellipse (2, 1): its curvature is largest at the ends of the major axis, where the
// segments are shortest.
TEST(CadEdgeMesh, AnEllipseIsCutFinerWhereItBendsMore) {
  EdgeModel ell("ellipse 0 0 0 2 1");
  ego e = ell.of_kind(CAD_ELLIPSE);
  ASSERT_NE(e, nullptr);
  EdgeMesh m;
  run(1, 1, 1e-4, 10, 0.001, e, ell.hsh, &m.m);
  expect_well_formed(e, m.m);
  double at_major = 1e30, at_minor = 0;
  for (int i = 1; i < m.m.nlina; ++i) {
    const double* a = m.m.crd + 3 * (i - 1);
    const double* b = m.m.crd + 3 * i;
    const double len = distance(a, b);
    const double x = std::fabs(0.5 * (a[0] + b[0]));
    if (x > 1.9) at_major = std::min(at_major, len);
    if (x < 0.2) at_minor = std::max(at_minor, len);
  }
  ASSERT_GT(at_minor, 0);
  EXPECT_LT(at_major, 0.6 * at_minor);
}

TEST(CadEdgeMesh, ALongMetricLengthGrowsTheRecord) {
  EdgeModel box("box 0 0 0 1 1 1");
  EdgeMesh e;
  const double h = 1.0 / 15000;
  run(1, 1, h, h, 0.01, box.edges[0], box.hsh, &e.m);
  expect_well_formed(box.edges[0], e.m);
  EXPECT_NEAR(e.m.nlina, 15001, 2);
}

TEST(CadEdgeMesh, TypeZeroKeepsTheClassicalMetricsWhateverTheOrder) {
  EdgeModel cyl("cylinder 0 0 0 0.5 1");
  ego circle = cyl.of_kind(CAD_CIRCLE);
  ASSERT_NE(circle, nullptr);
  EdgeMesh a, b, c;
  run(1, 0, 1e-4, 1, 0.001, circle, cyl.hsh, &a.m);
  run(3, 0, 1e-4, 1, 0.001, circle, cyl.hsh, &b.m);
  run(2, 1, 1e-4, 1, 0.001, circle, cyl.hsh, &c.m);
  ASSERT_EQ(a.m.nlina, b.m.nlina);
  EXPECT_EQ(std::memcmp(a.m.met, b.m.met, sizeof(double) * 6 * a.m.nlina), 0);
  EXPECT_EQ(std::memcmp(a.m.crd, b.m.crd, sizeof(double) * 3 * a.m.nlina), 0);
  ASSERT_EQ(c.m.nlina, a.m.nlina);
  EXPECT_NE(std::memcmp(a.m.met, c.m.met, sizeof(double) * 6 * a.m.nlina), 0);
}

TEST(CadEdgeMesh, DegenerateEdgesAreLeftEmpty) {
  EdgeModel sph("sphere 0 0 0 1");
  ego degen = nullptr;
  for (ego e : sph.edges)
    if (e->mtype == CAD_DEGENERATE) degen = e;
  ASSERT_NE(degen, nullptr);
  EdgeMesh m(100);
  EXPECT_EQ(run(1, 1, 1e-4, 1, 0.01, degen, sph.hsh, &m.m),
            "     Final number of points 0 (degenerate)\n");
  EXPECT_EQ(m.m.npoin, 0);
  EXPECT_EQ(m.m.mpoin, 100);
}

}  // namespace
