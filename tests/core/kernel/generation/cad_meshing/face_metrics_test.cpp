// Metrics per vertex of face meshes from the curvature of their CAD faces: flat faces, the
// default sizes from the face's extent, the fallbacks and the vertices left alone.
#include "core/kernel/generation/cad_meshing/face_metrics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "capture.h"
#include "core/cad_model/model.h"
#include "core/mesh/mesh_record.h"
#include "test_bodies_model.h"

namespace {

using dravik::test::capture_stdout;

// A free 4 x 2 rectangle, a sphere of radius 1 at the origin and a cylinder of radius 2.
struct MetricFaces {
  MetricFaces() : m("rect 0 0 0 4 2; sphere 0 0 0 1; cylinder 5 0 0 2 1") {
    const std::vector<ego>& bodies = m.bodies;
    const int nbody = static_cast<int>(bodies.size());
    for (int b = 0; b < nbody; ++b) {
      int n = 0;
      ego* list = nullptr;
      EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &n, &list);
      for (int i = 0; i < n; ++i) {
        if (list[i]->geom->mtype == CAD_PLANE && plane == nullptr) plane = list[i];
        if (list[i]->geom->mtype == CAD_SPHERICAL) sphere = list[i];
        if (list[i]->geom->mtype == CAD_CYLINDRICAL) cylinder = list[i];
      }
      EG_free(list);
      EG_getBodyTopos(bodies[b], nullptr, CAD_NODE, &n, &list);
      if (node == nullptr && n > 0) node = list[0];
      EG_free(list);
    }
  }
  dravik::test::TestBodiesModel m;
  ego plane = nullptr, sphere = nullptr, cylinder = nullptr, node = nullptr;
};

// A face mesh of the given (u, v): coordinates (u, v, 0) and boundary records (u, v, normal),
// every metric set to 7.
struct VertexSet {
  explicit VertexSet(const std::vector<std::pair<double, double>>& uv) {
    dravik_NullifyMesh(&msh);
    for (const auto& p : uv) {
      coord.push_back({p.first, p.second, 0});
      bconr.push_back({p.first, p.second, 0, 0, 1});
      met.push_back({7, 7, 7, 7, 7, 7});
      lpoib.push_back(static_cast<int>(lpoib.size()) + 1);
    }
    msh.npoin = static_cast<int>(uv.size());
    msh.coord = reinterpret_cast<kro_double3*>(coord.data());
    msh.bconr = reinterpret_cast<kro_double5*>(bconr.data());
    msh.usrmet1 = reinterpret_cast<kro_double6*>(met.data());
    msh.lpoib = lpoib.data();
    usrmet.assign(6 * uv.size(), 7.0);
  }
  DravikMesh msh;
  std::vector<std::array<double, 3>> coord;
  std::vector<std::array<double, 5>> bconr;
  std::vector<std::array<double, 6>> met;
  std::vector<int> lpoib;
  std::vector<double> usrmet;
};

void expect_isotropic(const double* m, double h, const std::string& what) {
  const double want[6] = {1 / (h * h), 0, 0, 1 / (h * h), 0, 1 / (h * h)};
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(m[c], want[c], 1e-9 * want[0]) << what << " " << c;
}

TEST(FaceMetrics, APlaneGetsTheLargestSizeEverywhere) {
  MetricFaces f;
  VertexSet tes({{0.5, 0.5}, {3.9, 0.1}, {2.0, 1.7}});
  dravik_setMetric(f.plane, 2, 0.01, 1e-3, 0.3, 10, 1, &tes.msh);
  for (int i = 0; i < 3; ++i) expect_isotropic(tes.met[i].data(), 0.3, "setMetric");
  // usrHmax 0: the rectangle's largest extent, 4.
  ASSERT_EQ(
      cad_setgeommet(1, 2, 0.01, 0, 0, 0, 1, 10, f.plane, nullptr, &tes.msh, tes.usrmet.data()), 1);
  for (int i = 0; i < 3; ++i) expect_isotropic(&tes.usrmet[6 * i], 4.0, "setgeommet");
  EXPECT_EQ(
      cad_setgeommet(1, 2, 0.01, 0, 0, 0, 1, 10, nullptr, nullptr, &tes.msh, tes.usrmet.data()), 0);
}

// Asked for a deviation no size can meet, an isotropic metric is clamped at hmin: usrHmin, or
// a millionth of the face's largest extent (the unit sphere's: 2).
TEST(FaceMetrics, SmallestSizeDefaultsToAMillionthOfTheExtent) {
  MetricFaces f;
  struct Case {
    double usrHmin, h;
  } cases[] = {{0.0, 2e-6}, {0.01, 0.01}, {5.0, 0.5}};
  for (const Case& c : cases) {
    VertexSet m({{0.3, 0.2}});
    ASSERT_EQ(cad_setgeommet(0, 1, 1e-30, 0, c.usrHmin, 0.5, 0, 10, f.sphere, nullptr, &m.msh,
                             m.usrmet.data()),
              1);
    expect_isotropic(m.usrmet.data(), c.h, "usrHmin " + std::to_string(c.usrHmin));
  }
}

TEST(FaceMetrics, FailuresTakeTheFallbackAfterAMessage) {
  MetricFaces f;
  const double pole = std::acos(0.0);
  struct Case {
    ego face;
    std::string message;
  } cases[] = {{f.node, ". ** internal : invalid eval (setgeommet) 1\n"},
               {f.sphere, ". ** internal : invalid curvature (setgeommet) 2\n"}};
  for (const Case& c : cases) {
    VertexSet m({{0.3, pole}});
    int st = 0;
    const std::string out = capture_stdout([&] {
      st = cad_setgeommet(1, 2, 0.01, 0, 0, 0.5, 1, 10, c.face, nullptr, &m.msh, m.usrmet.data());
    });
    EXPECT_EQ(st, 1);
    EXPECT_EQ(out, c.message);
    expect_isotropic(m.usrmet.data(), 0.5, c.message);
  }
}

// Higher orders with typ != 0 take the curvature of that order, the classical one with typ 0:
// on a cylinder the two differ, and the order-deg metric is the one the (u, v) mesh gets.
TEST(FaceMetrics, OrderOfTheCurvature) {
  MetricFaces f;
  for (int deg = 2; deg <= 4; ++deg) {
    VertexSet a({{0.4, 0.5}}), b({{0.4, 0.5}}), uvmesh({{0.4, 0.5}});
    cad_setgeommet(0, deg, 0.01, 0, 0, 10, 1, 1e6, f.cylinder, nullptr, &a.msh, a.usrmet.data());
    cad_setgeommet(1, deg, 0.01, 0, 0, 10, 1, 1e6, f.cylinder, nullptr, &b.msh, b.usrmet.data());
    dravik_setMetric(f.cylinder, deg, 0.01, 1e-6, 10, 1e6, 1, &uvmesh.msh);
    double diff = 0;
    for (int c = 0; c < 6; ++c) {
      diff += std::fabs(a.usrmet[c] - b.usrmet[c]);
      EXPECT_EQ(b.usrmet[c], uvmesh.met[0][c]) << deg;
    }
    EXPECT_GT(diff, 1e-3 * std::fabs(a.usrmet[0] + a.usrmet[3] + a.usrmet[5])) << deg;
  }
}

// A vertex with no curvature (the sphere's pole) keeps its own metric, first or after another.
TEST(FaceMetrics, VerticesWithoutCurvatureKeepTheirMetric) {
  MetricFaces f;
  const double pole = std::acos(0.0);
  for (int deg : {1, 2}) {
    VertexSet tes({{0.3, pole}, {0.3, 0.2}, {1.0, pole}});
    dravik_setMetric(f.sphere, deg, 0.01, 1e-3, 0.3, 10, 1, &tes.msh);
    for (int i : {0, 2}) {
      for (int c = 0; c < 6; ++c) EXPECT_EQ(tes.met[i][c], 7.0) << deg << " vertex " << i;
    }
    EXPECT_NE(tes.met[1][0], 7.0);
  }
}

}  // namespace

namespace {

// A tessellation record of 3 x 3 lattice vertices over the face's parameter box.
struct SmallTess {
  explicit SmallTess(ego face) {
    double data[4];
    EG_getTopology(face, nullptr, nullptr, nullptr, data, nullptr, nullptr, nullptr);
    std::copy(data, data + 4, t.uvbox);
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        lattice.push_back((1u << 29) * i);
        lattice.push_back((1u << 29) * j);
      }
    }
    t.npoin = t.mpoin = 9;
    t.uv = lattice.data();
    t.met2 = met2.data();
    t.met3 = met3.data();
  }
  Dravik_CadFaceTess t{};
  std::vector<uint32_t> lattice = {0, 0};  // entry 0 stays empty
  std::vector<double> met2 = std::vector<double>(30, 0.0), met3 = std::vector<double>(60, 0.0);
};

// The tessellation's (u, v) metrics: a plane's are those of the largest size (its extent, 4,
// when no size is asked for) seen through its unit parameter directions; a cylinder's depend
// on the order of the curvature only when typ asks for it.
TEST(FaceMetrics, TessellationVertices) {
  MetricFaces f;
  SmallTess plane(f.plane), cyl(f.cylinder);
  ASSERT_EQ(dravik_GetTessPkMet(2, 1, f.plane, 0, 0.01, 0, 1e30, 10, 1, &plane.t), 1);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_NEAR(plane.met2[3 * i], 1.0 / 16, 1e-12);
    EXPECT_NEAR(plane.met2[3 * i + 1], 0.0, 1e-12);
    EXPECT_NEAR(plane.met2[3 * i + 2], 1.0 / 16, 1e-12);
  }
  std::vector<double> classical[2], high[2];
  for (int deg : {3, 4}) {
    ASSERT_EQ(dravik_GetTessPkMet(deg, 0, f.cylinder, 0, 0.01, 0, 1e30, 1e6, 1, &cyl.t), 1);
    classical[deg - 3].assign(cyl.met2.begin() + 3, cyl.met2.end());
    ASSERT_EQ(dravik_GetTessPkMet(deg, 1, f.cylinder, 0, 0.01, 0, 1e30, 1e6, 1, &cyl.t), 1);
    high[deg - 3].assign(cyl.met2.begin() + 3, cyl.met2.end());
  }
  EXPECT_EQ(classical[0], classical[1]);
  EXPECT_NE(classical[0], high[0]);
  EXPECT_EQ(dravik_GetTessPkMet(2, 1, nullptr, 0, 0.01, 0, 1e30, 10, 1, &plane.t), 0);
}

}  // namespace
