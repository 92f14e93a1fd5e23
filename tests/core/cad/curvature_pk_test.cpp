// Curvature of orders 2 to 4 from the Taylor terms of CAD geometry: circles against the series
// of their sagitta, straight edges, cylinder and sphere faces, and many threads against one.
#include "core/cad/curvature_pk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "core/cad_model/model.h"
#include "tests/core/cad/cad_record_fixture.h"

namespace {

using dravik::test::CadRecord;

// The sagitta of a circle of radius R over its tangent: R - sqrt(R^2 - s^2) = s^2/(2R) +
// s^4/(8R^3) + s^6/(16R^5) + ...; the size scale of the term c s^k is 2 |c|^(2/k), and odd
// terms vanish, so order deg takes the even one of deg + 1, deg + 2.
double circle_scale(double r, int deg) {
  const int k = deg % 2 == 0 ? deg + 2 : deg + 1;
  const double c = k == 4 ? 1 / (8 * r * r * r) : 1 / (16 * std::pow(r, 5));
  return 2 * std::pow(c, 2.0 / k);
}

TEST(CurvaturePk, CircleEdgesFollowTheirSagittaSeries) {
  for (double r : {0.5, 2.0, 3.0}) {
    CadRecord cad(("cylinder 0 0 0 " + std::to_string(r) + " 1").c_str());
    const int e = cad.edge_of_kind(CAD_CIRCLE);
    ASSERT_GT(e, 0);
    for (double t : {0.3, 2.0, 4.5}) {
      double k1[4];
      ASSERT_EQ(EG_curvature(cad.edge(e), &t, k1), CAD_SUCCESS);
      for (int deg = 2; deg <= 4; ++deg) {
        double c[4];
        ASSERT_EQ(EG_curvaturePk(deg, cad.edge(e), &t, c), CAD_SUCCESS);
        EXPECT_NEAR(c[0], circle_scale(r, deg), 1e-9 * circle_scale(r, deg)) << r << " " << deg;
        for (int i = 1; i < 4; ++i) EXPECT_NEAR(c[i], k1[i], 1e-12);
      }
    }
  }
}

TEST(CurvaturePk, StraightEdgesHaveNone) {
  CadRecord cad("box 0 0 0 1 2 3");
  for (int e = 1; e <= 12; ++e) {
    double t = 0.4, d[9];
    ASSERT_EQ(EG_evaluate(cad.edge(e), &t, d), CAD_SUCCESS);
    const double len = std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]);
    for (int deg = 2; deg <= 4; ++deg) {
      double c[4] = {9, 9, 9, 9};
      ASSERT_EQ(EG_curvaturePk(deg, cad.edge(e), &t, c), CAD_SUCCESS);
      EXPECT_EQ(c[0], 0.0);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[1 + i], d[3 + i] / len, 1e-15);
    }
  }
}

// A cylinder bends one way only: the larger value is the circle's, its direction round the axis;
// a sphere bends alike every way. The sizes come through the log-simplex metric of the Taylor
// terms, which may only err on the safe (larger) side of the exact series and stays within a
// quarter of it.
void expect_safe_scale(double got, double exact) {
  EXPECT_GE(got, exact * (1 - 1e-9));
  EXPECT_LE(got, 1.25 * exact);
}

TEST(CurvaturePk, CylinderAndSphereFaces) {
  const double r = 2.0;
  CadRecord cad("cylinder 0 0 0 2 1; sphere 5 0 0 2");
  const int cyl = cad.face_of_kind(CAD_CYLINDRICAL), sph = cad.face_of_kind(CAD_SPHERICAL);
  double uv[2] = {0.7, 0.4}, c[8];
  for (int deg = 2; deg <= 4; ++deg) {
    SCOPED_TRACE(deg);
    ASSERT_EQ(EG_curvaturePk(deg, cad.face(cyl), uv, c), CAD_SUCCESS);
    EXPECT_LT(c[0], 1e-3 * c[4]);
    expect_safe_scale(c[4], circle_scale(r, deg));
    EXPECT_NEAR(c[7], 0.0, 1e-9) << "round the axis";
    EXPECT_NEAR(std::fabs(c[3]), 1.0, 1e-9) << "along the axis";
    ASSERT_EQ(EG_curvaturePk(deg, cad.face(sph), uv, c), CAD_SUCCESS);
    EXPECT_NEAR(c[0], c[4], 1e-6 * c[4]);
    expect_safe_scale(c[4], circle_scale(r, deg));
  }
}

TEST(CurvaturePk, EightThreadsMatchOne) {
  CadRecord cad("cylinder 0 0 0 2 1; sphere 5 0 0 2; box 0 0 5 1 1 1");
  std::vector<ego> objs;
  for (int k = 1; k <= cad.msh.ncadsrf; ++k) objs.push_back(cad.face(k));
  for (int k = 1; k <= cad.msh.ncadedg; ++k) objs.push_back(cad.edge(k));
  auto run = [&](std::vector<double>& out) {
    out.clear();
    for (ego o : objs) {
      for (int deg = 2; deg <= 4; ++deg) {
        for (int s = 0; s < 3; ++s) {
          double uv[2] = {0.2 + 0.3 * s, 0.1 + 0.2 * s}, c[8] = {};
          out.push_back(EG_curvaturePk(deg, o, uv, c));
          out.insert(out.end(), c, c + 8);
        }
      }
    }
  };
  std::vector<double> one;
  run(one);
  std::vector<std::vector<double>> many(8);
  std::vector<std::thread> pool;
  for (auto& m : many) pool.emplace_back([&run, &m] { run(m); });
  for (auto& t : pool) t.join();
  for (const auto& m : many) {
    ASSERT_EQ(m.size(), one.size());
    EXPECT_EQ(std::memcmp(m.data(), one.data(), one.size() * sizeof(double)), 0);
  }
}

}  // namespace
