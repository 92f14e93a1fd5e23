// Tessellations of CAD faces: a plane stays one quad, a cylinder is refined into a valid
// conforming triangulation of its (u, v) box whose vertices lie on the surface.
#include "core/kernel/generation/cad_meshing/face_tessellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "capture.h"
#include "core/cad_model/model.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/mesh_sizing.h"
#include "host_jump.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::temp_dir;

// A box, a cylinder of radius 2 around the axis x = 3, y = 0, and a unit sphere centred at
// (8, 0, 0).
class FaceTessellation : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = temp_dir() + "/bodies.brep";
    ASSERT_EQ(dravik::detail::cad_write_test_model(path.c_str(),
                                                    "box 0 0 0 1 1 1; cylinder 3 0 0 2 1; sphere 8 0 0 1"),
              CAD_SUCCESS);
    ASSERT_EQ(EG_open(&ctx_), CAD_SUCCESS);
    ASSERT_EQ(EG_loadModel(ctx_, 0, path.c_str(), &model_), CAD_SUCCESS);
    int nbody = 0;
    ego* bodies = nullptr;
    ASSERT_EQ(EG_getTopology(model_, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr),
              CAD_SUCCESS);
    ASSERT_EQ(nbody, 3);
    box_ = bodies[0];
    for (int b = 0; b < nbody; ++b) {
      int n = 0;
      ego* faces = nullptr;
      ASSERT_EQ(EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &n, &faces), CAD_SUCCESS);
      for (int i = 0; i < n; ++i) {
        if (faces[i]->geom->mtype == CAD_PLANE && plane_ == nullptr) plane_ = faces[i];
        if (faces[i]->geom->mtype == CAD_CYLINDRICAL) cylinder_ = faces[i];
        if (faces[i]->geom->mtype == CAD_SPHERICAL) sphere_ = faces[i];
      }
      EG_free(faces);
    }
    ASSERT_NE(plane_, nullptr);
    ASSERT_NE(cylinder_, nullptr);
    ASSERT_NE(sphere_, nullptr);
  }
  void TearDown() override {
    dravik_FreeCadTess(&t_);
    if (ctx_ != nullptr) EG_close(ctx_);
  }

  ego ctx_ = nullptr, model_ = nullptr, box_ = nullptr, plane_ = nullptr, cylinder_ = nullptr,
      sphere_ = nullptr;
  Dravik_CadFaceTess t_{};
};

const int* tri(const Dravik_CadFaceTess& t, int i) { return t.bface + 4 * i; }

void uv_of(const Dravik_CadFaceTess& t, int ip, double* uv) {
  dravik::detail::tess_lattice_uv(t, t.uv + 2 * ip, uv);
}

// Every triangle turns counter-clockwise in (u, v), the triangles cover the box exactly, and
// every edge is met once in each direction, or once on the box's border.
void expect_conforming(const Dravik_CadFaceTess& t) {
  double area = 0;
  std::map<std::pair<int, int>, int> edges;
  for (int i = 1; i <= t.nface; ++i) {
    double p[3][2];
    for (int k = 0; k < 3; ++k) uv_of(t, tri(t, i)[k], p[k]);
    const double a = 0.5 * ((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) -
                            (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]));
    ASSERT_GT(a, 0) << "triangle " << i;
    area += a;
    for (int k = 0; k < 3; ++k) ++edges[{tri(t, i)[k], tri(t, i)[(k + 1) % 3]}];
  }
  const double box = (t.uvbox[1] - t.uvbox[0]) * (t.uvbox[3] - t.uvbox[2]);
  EXPECT_NEAR(area, box, 1e-9 * box);
  for (const auto& [e, n] : edges) {
    ASSERT_EQ(n, 1);
    if (edges.count({e.second, e.first}) != 0) continue;
    double a[2], b[2];
    uv_of(t, e.first, a);
    uv_of(t, e.second, b);
    auto at = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * (1 + std::fabs(y)); };
    const bool border = (a[0] == b[0] && (at(a[0], t.uvbox[0]) || at(a[0], t.uvbox[1]))) ||
                        (a[1] == b[1] && (at(a[1], t.uvbox[2]) || at(a[1], t.uvbox[3])));
    EXPECT_TRUE(border) << "edge " << e.first << " " << e.second << " has no twin";
  }
}

TEST_F(FaceTessellation, PlaneKeepsOneQuadAndFourTriangles) {
  ASSERT_EQ(dravik_CadTess(1, plane_, 1e-4, 0.01, -1, -1, -1, 0, &t_), 0);
  EXPECT_EQ(t_.npoin, 5);
  EXPECT_EQ(t_.nquad, 1);
  ASSERT_EQ(dravik_GenTessMesh(&t_), 0);
  EXPECT_EQ(t_.nface, 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(tri(t_, i)[0], 5);
  expect_conforming(t_);
}

TEST_F(FaceTessellation, CylinderIsRefinedOntoTheSurface) {
  ASSERT_EQ(dravik_CadTess(1, cylinder_, 2e-4 * 4.6, 0.01, -1, -1, -1, 0, &t_), 0);
  EXPECT_GT(t_.nquad, 16);
  for (int ip = 1; ip <= t_.npoin; ++ip) {
    const double* x = t_.coord + 3 * ip;
    EXPECT_NEAR(std::hypot(x[0] - 3, x[1]), 2.0, 1e-10) << "vertex " << ip;
    EXPECT_NEAR(t_.cmax[ip], 0.5, 1e-8);
  }
  // The quadtree bound: no leaf centre strays from its corners' mean by more than sag.
  for (int q = 1; q <= t_.nquad; ++q) {
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
      double mean = 0;
      for (int i = 0; i < 4; ++i) mean += 0.25 * t_.coord[3 * t_.quad[4 * q + i] + k];
      d2 += std::pow(mean - t_.coord[3 * t_.quadmid[q] + k], 2);
    }
    EXPECT_LE(d2, std::pow(2e-4 * 4.6, 2) * (1 + 1e-9)) << "quad " << q;
  }
  ASSERT_EQ(dravik_GenTessMesh(&t_), 0);
  EXPECT_EQ(t_.nface, 4 * t_.nquad);  // evenly bent: every quad split alike
  expect_conforming(t_);
}

TEST_F(FaceTessellation, SphereIsRefinedUnevenlyAndStaysConforming) {
  ASSERT_EQ(dravik_CadTess(1, sphere_, 2e-4 * 3.5, 0.01, -1, -1, -1, 0, &t_), 0);
  for (int ip = 1; ip <= t_.npoin; ++ip) {
    const double* x = t_.coord + 3 * ip;
    ASSERT_NEAR(std::hypot(x[0] - 8, x[1], x[2]), 1.0, 1e-10) << "vertex " << ip;
  }
  int lo = 99, hi = 0;
  for (int q = 1; q <= t_.nquad; ++q) {
    lo = std::min(lo, t_.quadlevel[q]);
    hi = std::max(hi, t_.quadlevel[q]);
  }
  EXPECT_LT(lo, hi);  // quads near the poles are smaller in space and split less
  ASSERT_EQ(dravik_GenTessMesh(&t_), 0);
  EXPECT_GT(t_.nface, 4 * t_.nquad);  // hanging midpoints split some fans
  expect_conforming(t_);
}

TEST_F(FaceTessellation, HminStopsShallowSplits) {
  // Every deviation of the cylinder (at most its sagitta over the whole turn, 4) is below
  // hmin/2 = 5: the root stays whole.
  ASSERT_EQ(dravik_CadTess(1, cylinder_, 1e-4, 0.01, 10, -1, -1, 0, &t_), 0);
  EXPECT_EQ(t_.npoin, 5);
}

TEST_F(FaceTessellation, RefusesInvalidInput) {
  int nedge = 0;
  ego* edges = nullptr;
  ASSERT_EQ(EG_getBodyTopos(box_, plane_, CAD_EDGE, &nedge, &edges), CAD_SUCCESS);
  std::string out = capture_stdout([&] {
    EXPECT_EQ(dravik_CadTess(1, plane_, 0, 0.01, -1, -1, -1, 0, &t_), 1);
    EXPECT_EQ(dravik_CadTess(1, nullptr, 1e-3, 0.01, -1, -1, -1, 0, &t_), 1);
    EXPECT_EQ(dravik_CadTess(1, plane_, 1e-3, 0.01, -1, -1, -1, 0, nullptr), 1);
    ASSERT_GT(nedge, 0);
    EXPECT_EQ(dravik_CadTess(1, edges[0], 1e-3, 0.01, -1, -1, -1, 0, &t_), 1);
  });
  EG_free(edges);
  EXPECT_EQ(out, "");
  EXPECT_EQ(t_.npoin, 0);
  EXPECT_EQ(dravik_FreeCadTess(nullptr), 1);
}

TEST_F(FaceTessellation, PrintsMeshAndMetric) {
  ASSERT_EQ(dravik_CadTess(1, plane_, 1e-4, 0.01, -1, -1, -1, 0, &t_), 0);
  const std::string base = temp_dir() + "/tess";
  capture_stdout([&] { EXPECT_EQ(dravik_PrintCadTess(0, base.c_str(), &t_), 1); });
  std::ifstream in(base + ".mesh");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("MeshVersionFormatted\n3\n\nDimension\n2\n\nVertices\n5\n", 0), 0u);
  EXPECT_NE(text.find("\nTriangles\n4\n"), std::string::npos);  // quads not yet triangulated
  EXPECT_TRUE(std::ifstream(base + ".sol").good());
  capture_stdout([&] { EXPECT_EQ(dravik_PrintCadTess(1, "/nonexistent/dir/tess", &t_), 0); });
  EXPECT_EQ(dravik_FreeCadTess(&t_), 0);
  EXPECT_EQ(t_.npoin + t_.mpoin + t_.nquad + t_.mquad + t_.nface + t_.mface, 0);
}

// The (u, v) box of a face as a face mesh: four corners, two triangles, the sides ridges.
struct FaceMesh {
  DravikMesh m{};
  explicit FaceMesh(const double* box) {
    m.mpoin = 4000;
    m.mboun = 4000;
    m.mface = 8000;
    m.melem = 10;
    m.medge = 4000;
    capture_stdout([&] { dravik_IniMesh(nullptr, &m); });
    m.imsh = reinterpret_cast<lint>(&m.imsh);
    const double corner[4][2] = {{box[0], box[2]}, {box[1], box[2]}, {box[1], box[3]},
                                 {box[0], box[3]}};
    m.npoin = m.nboun = 4;
    for (int i = 0; i < 4; ++i) {
      m.coord[i][0] = corner[i][0];
      m.coord[i][1] = corner[i][1];
      m.coord[i][2] = 0;
      m.lpoib[i] = i + 1;
      const int row[6] = {i + 1, 0, 0, 0, 1, 0};
      std::copy(row, row + 6, m.bconi[i]);
      const double rr[5] = {0, 0, 0, 0, 1};
      std::copy(rr, rr + 5, m.bconr[i]);
      for (int k = 0; k < 6; ++k) m.usrmet1[i][k] = m.usrmet2[i][k] = k == 0 || k == 3 || k == 5;
    }
    m.nface = 2;
    const int tri[2][4] = {{1, 2, 3, 0}, {1, 3, 4, 0}}, link[2][4] = {{0, 2, 0, 0}, {0, 0, 1, 0}};
    for (int f = 0; f < 2; ++f) {
      std::copy(tri[f], tri[f] + 4, m.bface[f]);
      std::copy(link[f], link[f] + 4, m.fsufa[f]);
      m.lfasu[f] = 1;
    }
    int size = 4096, nbobj = 4096, ierro = 0, typ = 1;
    gloinihashefr(&m.imsh, &size, &nbobj);
    for (int i = 1; i <= 4; ++i) {
      int a = std::min(i, i % 4 + 1), b = std::max(i, i % 4 + 1);
      gloaddhashefr(&m.imsh, &a, &b, &typ, &ierro);
    }
    int a = 1, b = 3, inner = 0;  // the hash holds every edge, the inner ones of type 0
    gloaddhashefr(&m.imsh, &a, &b, &inner, &ierro);
  }
  ~FaceMesh() { dravik_FreeMesh(&m); }
  int live() const {
    int n = 0;
    for (int f = 0; f < m.nface; ++f) n += m.bface[f][0] > 0;
    return n;
  }
  // Live triangles counter-clockwise in (u, v), summing to the box's area.
  void expect_valid(double area) const {
    double sum = 0;
    for (int f = 0; f < m.nface; ++f) {
      const int* v = m.bface[f];
      if (v[0] <= 0) continue;
      const double *p = m.coord[v[0] - 1], *q = m.coord[v[1] - 1], *r = m.coord[v[2] - 1];
      const double a = 0.5 * ((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1]));
      ASSERT_GT(a, 0) << "triangle " << f + 1;
      sum += a;
    }
    EXPECT_NEAR(sum, area, 1e-9 * area);
  }
};

TEST_F(FaceTessellation, FilterInsertsTheCentreOfAPlane) {
  ASSERT_EQ(dravik_CadTess(1, plane_, 1e-4, 0.01, -1, 0.1, -1, 0, &t_), 0);
  FaceMesh tes(t_.uvbox);
  int st = -1;
  std::string out = capture_stdout([&] {
    EXPECT_EQ(host_jump([&] { st = dravik_CadTessUVFilter(1, 0.01, -1, 0.1, -1, 0, &tes.m, &t_); }),
              0);
  });
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out.rfind(" deg 1  eps 0.01 hmin -1 hmax 0.1 rmax -1  \n", 0), 0u) << out;
  // The corners are there already; the centre goes in and makes a fan of four.
  EXPECT_EQ(tes.m.npoin, 5);
  EXPECT_EQ(tes.live(), 4) << out;
  EXPECT_GT(tes.m.base[4], 0);
  tes.expect_valid((t_.uvbox[1] - t_.uvbox[0]) * (t_.uvbox[3] - t_.uvbox[2]));
  EXPECT_EQ(dravik_CadTessUVFilter(1, 0.01, -1, 0.1, -1, 0, &tes.m, nullptr), 1);
}

TEST_F(FaceTessellation, FilterFillsACylinderFace) {
  ASSERT_EQ(dravik_CadTess(1, cylinder_, 2e-3, 0.01, -1, 0.3, -1, 0, &t_), 0);
  FaceMesh tes(t_.uvbox);
  std::string out;
  out = capture_stdout([&] {
    EXPECT_EQ(host_jump([&] { dravik_CadTessUVFilter(1, 0.01, -1, 0.3, -1, 0, &tes.m, &t_); }), 0);
  });
  int inserted = 0;
  for (int ip = 5; ip <= tes.m.npoin; ++ip) inserted += tes.m.base[ip - 1] > 0;
  EXPECT_GT(inserted, 20) << out;
  // Every inserted point lies inside the box: two more triangles each.
  EXPECT_EQ(tes.live(), 2 + 2 * inserted);
  tes.expect_valid((t_.uvbox[1] - t_.uvbox[0]) * (t_.uvbox[3] - t_.uvbox[2]));
}

}  // namespace
