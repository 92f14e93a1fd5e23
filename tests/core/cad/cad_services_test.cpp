// The kernel's CAD projection and evaluation services on test bodies: box faces and their
// outward normals, a face turned over, the radius-2 cylinder and its circles, the codes of
// records without CAD, high-order node placement, and projection from many threads at once.
#include "core/cad/cad_services.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cad_record_fixture.h"
#include "capture.h"
#include "core/cad/user_cad.h"
#include "core/cad_model/model.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace {

using dravik::test::CadRecord;
using dravik::test::capture_stdout;

int projsurf(lint* izor, int isurf, int iguess, double* rec, double* x) {
  int ierro = -1;
  cad_projsurf(izor, &isurf, &iguess, rec, x, &ierro);
  return ierro;
}

int evalsurf(lint* izor, int isurf, double* rec, double* x) {
  int ierro = -1;
  cad_evalsurf(izor, &isurf, rec, x, &ierro);
  return ierro;
}

double radius_about(const double* x, double cx, double cy) {
  return std::hypot(x[0] - cx, x[1] - cy);
}

// Box then cylinder, as the model of a run: faces 1-6 the box, 7-9 the cylinder.
class BoxCylinder : public testing::Test {
 protected:
  static void SetUpTestSuite() { cad = new CadRecord("box 0 0 0 1 1 1; cylinder 3 0 0 2 1"); }
  static void TearDownTestSuite() { delete cad; }
  static CadRecord* cad;
};
CadRecord* BoxCylinder::cad = nullptr;

TEST_F(BoxCylinder, FaceCentresGiveOutwardNormals) {
  ASSERT_TRUE(cad->open());
  ASSERT_EQ(cad->msh.ncadsrf, 9);
  for (int k = 1; k <= 6; ++k) {
    double bb[6];
    ASSERT_EQ(EG_getBoundingBox(cad->face(k), bb), CAD_SUCCESS);
    const double c[3] = {(bb[0] + bb[3]) / 2, (bb[1] + bb[4]) / 2, (bb[2] + bb[5]) / 2};
    double x[3] = {c[0], c[1], c[2]}, rec[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(projsurf(cad->izor(), k, 0, rec, x), 0) << "face " << k;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(x[i], c[i], 1e-12);
      EXPECT_NEAR(rec[2 + i], 2 * (c[i] - 0.5), 1e-12) << "face " << k;
    }
    // Evaluation at the found (u, v) gives the same point and normal and keeps the (u, v).
    double ev[3], rec2[5] = {rec[0], rec[1], 9, 9, 9};
    ASSERT_EQ(evalsurf(cad->izor(), k, rec2, ev), 0);
    EXPECT_EQ(rec2[0], rec[0]);
    EXPECT_EQ(rec2[1], rec[1]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(ev[i], c[i], 1e-12);
      EXPECT_NEAR(rec2[2 + i], rec[2 + i], 1e-12);
    }
  }
}

TEST_F(BoxCylinder, RefusalsLeaveOutputsAlone) {
  double rec[5] = {0.25, 0.5, 7, 7, 7}, x[3] = {1, 2, 3};
  for (int isurf : {0, 10}) {
    EXPECT_EQ(projsurf(cad->izor(), isurf, 1, rec, x), 5);
    EXPECT_EQ(evalsurf(cad->izor(), isurf, rec, x), 1);
  }
  lint none = 0;
  EXPECT_EQ(projsurf(&none, 1, 0, rec, x), 1);
  EXPECT_EQ(evalsurf(&none, 1, rec, x), 1);
  const double want[5] = {0.25, 0.5, 7, 7, 7};
  EXPECT_EQ(std::memcmp(rec, want, sizeof rec), 0);
  EXPECT_EQ(x[2], 3.0);
  int ierro = -1;
  const double u = 0;
  const int big = 16;
  std::string out = capture_stdout([&] { cad_evalline(cad->izor(), &big, &u, x, &ierro); });
  EXPECT_EQ(out, " invalid line  16 \n");
  EXPECT_EQ(ierro, 1);
  cad_projline(cad->izor(), &big, rec, x, &ierro);
  EXPECT_EQ(ierro, 1);
}

TEST(CadServices, RecordWithoutCad) {
  CadRecord r("");
  double rec[5] = {0.25, 0.5, 0, 0, 1}, x[3] = {1, 2, 3};
  EXPECT_EQ(projsurf(r.izor(), 1, 1, rec, x), 2);
  EXPECT_EQ(evalsurf(r.izor(), 1, rec, x), 1);
  int ierro = -1;
  const int one = 1;
  const double u = 0.5;
  std::string out = capture_stdout([&] { cad_evalline(r.izor(), &one, &u, x, &ierro); });
  EXPECT_EQ(out, " null ncadedg \n");
  EXPECT_EQ(ierro, 1);
  lint none = 0;
  out = capture_stdout([&] { cad_evalline(&none, &one, &u, x, &ierro); });
  EXPECT_EQ(out, " null mesh \n");
  cad_projline(r.izor(), &one, rec, x, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(rec[0], 0.25);
}

TEST(CadServices, FaceTurnedOverNegatesTheNormal) {
  CadRecord cad("rect 0 0 0 2 1; rect-flip 0 0 0 2 1");
  ASSERT_EQ(cad.msh.ncadsrf, 2);
  EXPECT_EQ(cad.msh.cadori[0], 1);
  EXPECT_EQ(cad.msh.cadori[1], -1);
  double n[2][3];
  for (int k = 1; k <= 2; ++k) {
    double x[3] = {0.5, 0.25, 0.3}, rec[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(projsurf(cad.izor(), k, 0, rec, x), 0);
    EXPECT_NEAR(x[2], 0.0, 1e-14);
    double ev[3];
    ASSERT_EQ(evalsurf(cad.izor(), k, rec, ev), 0);
    for (int i = 0; i < 3; ++i) n[k - 1][i] = rec[2 + i];
  }
  EXPECT_NEAR(std::fabs(n[0][2]), 1.0, 1e-14);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(n[1][i], -n[0][i]);
}

TEST_F(BoxCylinder, CylinderProjectionWithAndWithoutGuess) {
  const int lateral = cad->face_of_kind(CAD_CYLINDRICAL);
  ASSERT_GE(lateral, 7);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> ang(0, 2 * M_PI), rad(0.3, 5), hgt(0.05, 0.95);
  for (int i = 0; i < 50; ++i) {
    const double a = ang(gen), r = rad(gen), z = hgt(gen);
    const double p[3] = {3 + r * std::cos(a), r * std::sin(a), z};
    double x0[3] = {p[0], p[1], p[2]}, r0[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(projsurf(cad->izor(), lateral, 0, r0, x0), 0);
    EXPECT_NEAR(radius_about(x0, 3, 0), 2.0, 1e-10);
    EXPECT_NEAR(x0[2], z, 1e-10);
    // Normal along the radius, outward.
    EXPECT_NEAR(r0[2] * (x0[0] - 3) / 2 + r0[3] * x0[1] / 2, 1.0, 1e-10);
    // A guess near the answer, and a guess that cannot converge.
    for (double g : {0.01, static_cast<double>(NAN)}) {
      double x1[3] = {p[0], p[1], p[2]}, r1[5] = {r0[0] + g, r0[1] + g, 0, 0, 0};
      ASSERT_EQ(projsurf(cad->izor(), lateral, 1, r1, x1), 0);
      EXPECT_NEAR(radius_about(x1, 3, 0), 2.0, 1e-10);
      EXPECT_NEAR(x1[2], z, 1e-10);
    }
  }
  double bad[2] = {NAN, NAN}, hit[3];
  const double p[3] = {6, 1, 0.5};
  EXPECT_NE(EG_invEvaluateGuess(cad->face(lateral), p, bad, hit), CAD_SUCCESS);
}

TEST_F(BoxCylinder, CircleProjection) {
  int circles = 0;
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> ang(0, 2 * M_PI), rad(0.3, 5), hgt(-1, 2);
  for (int e = 13; e <= cad->msh.ncadedg; ++e) {
    if (cad->edge(e)->geom == nullptr || cad->edge(e)->geom->mtype != CAD_CIRCLE) continue;
    ++circles;
    for (int i = 0; i < 20; ++i) {
      const double a = ang(gen), r = rad(gen);
      double x[3] = {3 + r * std::cos(a), r * std::sin(a), hgt(gen)}, rec[5] = {0, 0, 0, 0, 0};
      int ierro = -1;
      cad_projline(cad->izor(), &e, rec, x, &ierro);
      ASSERT_EQ(ierro, 0);
      EXPECT_NEAR(radius_about(x, 3, 0), 2.0, 1e-10);
      EXPECT_NEAR(std::atan2(x[1], x[0] - 3), std::atan2(std::sin(a), std::cos(a)), 1e-9);
      double y[3];
      cad_evalline(cad->izor(), &e, rec, y, &ierro);
      ASSERT_EQ(ierro, 0);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(y[c], x[c], 1e-14);
    }
  }
  EXPECT_EQ(circles, 2);
}

// Places the inner nodes of a degree-deg edge between t0 and t1 of edge (mod 0) or face (mod 1).
std::vector<double> edge_nodes(lint* izor, int deg, int mod, int num, const double* q1,
                               const double* q2, int* ierro, std::string* out = nullptr) {
  std::vector<double> rec(5 * 5, -1.0);
  std::string o = capture_stdout(
      [&] { cad_projedgehonodes(izor, &deg, &mod, &num, q1, q2, rec.data(), ierro); });
  if (out != nullptr) *out = o;
  return rec;
}

TEST_F(BoxCylinder, EdgeNodesOnAStraightUniformEdge) {
  const int line = cad->edge_of_kind(CAD_LINE);
  ASSERT_GE(line, 1);
  double range[4];
  ASSERT_EQ(CadRecord::data(cad->edge(line), range), CAD_SUCCESS);
  const double t0 = range[0], t1 = range[1];
  int ierro = -1;
  // Degree 2: lattice node 6, the middle.
  std::vector<double> r = edge_nodes(cad->izor(), 2, 0, line, &t0, &t1, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(r[0], t0 + 0.5 * (t1 - t0), 1e-14);
  EXPECT_EQ(r[1], -1.0);  // an edge parameter fills slot 1 only
  // Degrees 3 and 4: each node at its own fraction j / deg, not at the nearest of the tenths.
  for (const int deg : {3, 4}) {
    r = edge_nodes(cad->izor(), deg, 0, line, &t0, &t1, &ierro);
    EXPECT_EQ(ierro, 0);
    for (int j = 1; j < deg; ++j)
      EXPECT_NEAR(r[5 * (j - 1)], t0 + double(j) / deg * (t1 - t0), 1e-14) << deg << " " << j;
  }
  // The same on a plane face in (u, v).
  const double uv1[2] = {0.1, 0.2}, uv2[2] = {0.9, 0.6};
  r = edge_nodes(cad->izor(), 3, 1, 1, uv1, uv2, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(r[0], 0.1 + 0.8 / 3, 1e-14);
  EXPECT_NEAR(r[1], 0.2 + 0.4 / 3, 1e-14);
  EXPECT_NEAR(r[5], 0.1 + 0.8 * 2 / 3, 1e-14);
  EXPECT_NEAR(r[6], 0.2 + 0.4 * 2 / 3, 1e-14);
}

TEST(CadServices, EdgeNodesFollowArcLengthOnACurvedFace) {
  // A slanted (u, v) segment of the sphere: its speed falls with the latitude, so half the
  // length is reached before half the parameter.
  CadRecord cad("sphere 0 0 0 1");
  const int isurf = cad.face_of_kind(CAD_SPHERICAL);
  ASSERT_GT(isurf, 0);
  const double uv1[2] = {0, 0}, uv2[2] = {3, 1.4};
  auto at = [&](double f) {
    double rec[5] = {uv1[0] + f * (uv2[0] - uv1[0]), uv1[1] + f * (uv2[1] - uv1[1]), 0, 0, 0};
    std::array<double, 3> x{};
    int ierro = -1;
    cad_evalsurf(cad.izor(), &isurf, rec, x.data(), &ierro);
    return x;
  };
  std::vector<double> s(1001, 0.0);
  for (int i = 1; i <= 1000; ++i) {
    const auto a = at((i - 1) / 1000.0), b = at(i / 1000.0);
    s[i] = s[i - 1] + std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  }
  int ierro = -1;
  std::vector<double> r = edge_nodes(cad.izor(), 2, 1, isurf, uv1, uv2, &ierro);
  ASSERT_EQ(ierro, 0);
  const double f = r[0] / uv2[0];
  EXPECT_NEAR(r[1], f * uv2[1], 1e-12);
  EXPECT_LT(f, 0.45);
  EXPECT_NEAR(s[static_cast<int>(std::lround(f * 1000))] / s[1000], 0.5, 0.01);
}

TEST_F(BoxCylinder, EdgeNodeDegreesOutsideTwoToFour) {
  const double t0 = 0, t1 = 1;
  int ierro = -1;
  std::string out;
  std::vector<double> r = edge_nodes(cad->izor(), 1, 0, 1, &t0, &t1, &ierro, &out);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(r[0], -1.0);
  r = edge_nodes(cad->izor(), 5, 0, 1, &t0, &t1, &ierro, &out);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, "**** cad_projsurfedgehonodes : wrong degree in input\n");
  EXPECT_EQ(r[0], -1.0);
  // A failing evaluation (no such edge) keeps the nominal position and says so.
  const int nowhere = 99;
  r = edge_nodes(cad->izor(), 2, 0, nowhere, &t0, &t1, &ierro, &out);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(r[0], 0.5);
}

TEST_F(BoxCylinder, TriangleNodesOnAFlatFace) {
  // On a plane the area fractions are the parameters' own: every node sits at its nominal
  // barycentrics (a, b, c) / deg, the degree-3 and -4 ones too, which no tenth lattice holds.
  const double uv1[2] = {0.1, 0.1}, uv2[2] = {0.9, 0.2}, uv3[2] = {0.3, 0.8};
  const double* q[3] = {uv1, uv2, uv3};
  const int isurf = 1;
  for (const int deg : {2, 3, 4}) {
    const int nodes = (deg + 1) * (deg + 2) / 2;
    double rec[15 * 5], geo[3 * 15];
    ASSERT_EQ(gpk_CreatePkGeometry(2, deg, geo), 1);
    int ierro = -1;
    cad_projsurfhonodes(cad->izor(), &deg, &isurf, uv1, uv2, uv3, rec, &ierro);
    ASSERT_EQ(ierro, 0);
    for (int j = 3; j < nodes; ++j)
      for (int c = 0; c < 2; ++c) {
        const double want =
            geo[3 * j] * q[0][c] + geo[3 * j + 1] * q[1][c] + geo[3 * j + 2] * q[2][c];
        EXPECT_NEAR(rec[5 * (j - 3) + c], want, 1e-12) << deg << " node " << j;
      }
  }
  // Degree 2: the nodes at the middles of the edges.
  const int deg = 2;
  double rec[3 * 5];
  int ierro = -1;
  cad_projsurfhonodes(cad->izor(), &deg, &isurf, uv1, uv2, uv3, rec, &ierro);
  const int mid[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 2; ++c)
      EXPECT_NEAR(rec[5 * j + c], (q[mid[j][0]][c] + q[mid[j][1]][c]) / 2, 1e-12);
}

TEST(CadServices, CurvedAreaOfAFlatTriangle) {
  CadRecord cad("rect 0 0 0 2 1");
  ASSERT_TRUE(cad.open());
  double geo[3 * 66];
  double r1[5] = {0, 0, 0, 0, 0}, r2[5] = {0, 0, 0, 0, 0}, r3[5] = {0, 0, 0, 0, 0};
  // Corners through the face's own parameters at three points of the rectangle.
  const double p[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
  double* r[3] = {r1, r2, r3};
  for (int k = 0; k < 3; ++k) {
    double x[3] = {p[k][0], p[k][1], p[k][2]};
    ASSERT_EQ(projsurf(cad.izor(), 1, 0, r[k], x), 0);
  }
  ASSERT_EQ(gpk_CreatePkGeometry(2, 10, geo), 1);
  const int isurf = 1;
  int ierro = -1;
  EXPECT_NEAR(dravik_computeCurvedAreaP10(cad.izor(), &isurf, r1, r2, r3, geo, &ierro), 1.0, 1e-12);
  EXPECT_EQ(ierro, 0);
  const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 1, 0};
  EXPECT_DOUBLE_EQ(dravik_TriArea(a, b, c), 1.0);
}

TEST_F(BoxCylinder, EightThreadsMatchOneBitForBit) {
  const int lateral = cad->face_of_kind(CAD_CYLINDRICAL);
  constexpr int kPoints = 400;
  std::vector<double> pts(3 * kPoints);
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> d(-1, 6);
  for (double& v : pts) v = d(gen);
  auto run = [&](int first, int step, std::vector<double>& out) {
    for (int i = first; i < kPoints; i += step) {
      const int isurf = i % 2 == 0 ? lateral : 1 + i % 6;
      double x[3] = {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]}, rec[5] = {0, 0, 0, 0, 0};
      const int ierro = projsurf(cad->izor(), isurf, 0, rec, x);
      double* o = &out[9 * i];
      std::copy(x, x + 3, o);
      std::copy(rec, rec + 5, o + 3);
      o[8] = ierro;
    }
  };
  std::vector<double> one(9 * kPoints), many(9 * kPoints);
  run(0, 1, one);
  std::vector<std::thread> pool;
  for (int t = 0; t < 8; ++t) pool.emplace_back(run, t, 8, std::ref(many));
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(double)), 0);
}

TEST(UserCad, OnlyAnAnswerOfOneSucceeds) {
  double xyz[3] = {1, 2, 3}, nor[3] = {0, 0, 1}, xyzn[3] = {9, 9, 9}, norn[3] = {9, 9, 9};
  int ierro = -1;
  const int one = 1, two = 2;
  kr_ucadproj(&one, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 1);  // no library loaded
  EXPECT_EQ(xyzn[0], 9.0);
  capture_stdout([&] { ASSERT_EQ(dravik_openUCad(DRAVIK_TEST_UCAD), 1); });
  kr_ucadproj(&one, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(xyzn[0], 1.0);
  EXPECT_EQ(xyzn[2], 0.0);
  EXPECT_EQ(norn[2], 1.0);
  kr_ucadproj(&two, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 1);  // the library answered 2
  kr_ucadline(&one, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 1);
}

}  // namespace
