// The wall's tangential log-metric: unit-edge metrics of the body faces, laid flat and
// averaged by area around each vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kernel/layers/layer_body/layer_body.h"

namespace {

struct Wall {
  std::vector<double> coord;
  std::vector<int> faces;  // 4 per face
  int add(double x, double y, double z) {
    coord.insert(coord.end(), {x, y, z});
    return static_cast<int>(coord.size() / 3);
  }
  void face(int a, int b, int c) { faces.insert(faces.end(), {a, b, c, 0}); }
  std::vector<double> metric(int& mark, std::vector<int>& pmark) {
    int ndimn = 3, nnode = 4, nnmet = 6, npoin = static_cast<int>(coord.size() / 3);
    int nfabo = static_cast<int>(faces.size() / 4);
    std::vector<double> met(6 * npoin, 7.0);
    pmark.resize(npoin, 0);
    kr_blsrcmetsurf(&ndimn, &nnode, &nnmet, &npoin, &nfabo, coord.data(), faces.data(), &mark,
                    pmark.data(), met.data());
    return met;
  }
};

// A fan of six equilateral triangles of side h around vertex 1, in the plane spanned by u, v.
Wall hexagon(double h, const double u[3], const double v[3]) {
  Wall w;
  w.add(0.3, -0.2, 0.1);
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3, cu = h * std::cos(a), cv = h * std::sin(a);
    w.add(0.3 + cu * u[0] + cv * v[0], -0.2 + cu * u[1] + cv * v[1], 0.1 + cu * u[2] + cv * v[2]);
  }
  for (int k = 0; k < 6; ++k) w.face(1, 2 + k, 2 + (k + 1) % 6);
  return w;
}

TEST(WallMetric, EquilateralFacesGiveTheIsotropicLogInTheirPlane) {
  const double s = 1 / std::sqrt(2.0), t = 1 / std::sqrt(3.0);
  struct Case {
    const char* what;
    double h, u[3], v[3];
  };
  const std::vector<Case> cases = {
      {"flat in z = 0", 0.1, {1, 0, 0}, {0, 1, 0}},
      {"flat, upside down", 2.5, {0, 1, 0}, {1, 0, 0}},
      {"tilted", 0.01, {s, -s, 0}, {t, t, t}},
      {"vertical", 0.3, {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Wall w = hexagon(c.h, c.u, c.v);
    int mark = 4;
    std::vector<int> pmark;
    const std::vector<double> met = w.metric(mark, pmark);
    const double l = -2 * std::log(c.h);
    const double want[6] = {l, 0, 0, l, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(met[k], want[k], 1e-9 * (1 + std::fabs(l))) << c.what;
    EXPECT_EQ(mark, 5) << c.what;
    for (int p : pmark) EXPECT_EQ(p, 5) << c.what;
  }
}

TEST(WallMetric, FacesWeighByTheirAreas) {
  // Two equilateral faces of sides 1 and 3 meeting at vertex 1, in z = 0.
  Wall w;
  const double r = std::sqrt(3.0) / 2;
  w.add(0, 0, 0);
  const int a = w.add(1, 0, 0), b = w.add(0.5, r, 0);
  const int c = w.add(-3, 0, 0), d = w.add(-1.5, -3 * r, 0);
  w.face(1, a, b);
  w.face(1, c, d);
  int mark = 0;
  std::vector<int> pmark;
  const std::vector<double> met = w.metric(mark, pmark);
  const double a1 = std::sqrt(3.0) / 4, a2 = 9 * a1;
  const double want = -2 * (a1 * std::log(1.0) + a2 * std::log(3.0)) / (a1 + a2);
  EXPECT_NEAR(met[0], want, 1e-12);
  EXPECT_NEAR(met[3], want, 1e-12);
  EXPECT_NEAR(met[6 * (c - 1)], -2 * std::log(3.0), 1e-12);
}

TEST(WallMetric, NoFaceGivesZerosAndADegenerateFaceIsLeftOut) {
  Wall empty;
  empty.add(0, 0, 0);
  int mark = 2;
  std::vector<int> pmark;
  std::vector<double> met = empty.metric(mark, pmark);
  EXPECT_EQ(mark, 3);
  EXPECT_EQ(pmark[0], 0);
  for (double v : met) EXPECT_EQ(v, 0.0);

  // An equilateral face and a flat one (collinear vertices) sharing vertex 1.
  Wall w;
  const double r = std::sqrt(3.0) / 2;
  w.add(0, 0, 0);
  const int a = w.add(0.5, 0, 0), b = w.add(0.25, 0.5 * r, 0);
  const int c = w.add(-1, 0, 0), d = w.add(-2, 0, 0);
  w.face(1, a, b);
  w.face(1, c, d);
  met = w.metric(mark, pmark);
  for (double v : met) EXPECT_FALSE(std::isnan(v));
  EXPECT_NEAR(met[0], -2 * std::log(0.5), 1e-12);
  EXPECT_NEAR(met[3], -2 * std::log(0.5), 1e-12);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(met[6 * (d - 1) + k], 0.0);
}

}  // namespace
