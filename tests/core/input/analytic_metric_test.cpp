#include "core/input/analytic_metric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/mesh_sizing.h"
#include "parse_helper.h"

namespace {

// A small record with room for a few entities, filled by the test.
struct SmallMesh {
  DravikMesh msh;
  SmallMesh() {
    dravik_NullifyMesh(&msh);
    msh.mpoin = msh.mboun = msh.mface = msh.melem = 16;
    msh.medge = 64;
    dravik::test::capture_stdout([&] { dravik_IniMesh(nullptr, &msh); });
  }
  ~SmallMesh() { dravik_FreeMesh(&msh); }
  void add_point(double x, double y, double z) {
    double* c = msh.coord[msh.npoin++];
    c[0] = x, c[1] = y, c[2] = z;
  }
};

double unit_box[6] = {0, 1, 0, 1, 0, 1};

// The metric rows at the given points for the option words.
std::vector<std::vector<double>> metric_at(const std::vector<std::string>& words,
                                           const std::vector<std::vector<double>>& points,
                                           std::string* out = nullptr) {
  auto r = dravik::test::parse(words);
  SmallMesh m;
  for (const auto& p : points) m.add_point(p[0], p[1], p[2]);
  const std::string printed = dravik::test::capture_stdout(
      [&] { dravik_setmetric1(&r->p, &m.msh, unit_box, m.msh.npoin, m.msh.usrmet1); });
  if (out != nullptr) *out = printed;
  std::vector<std::vector<double>> rows;
  for (int ip = 0; ip < m.msh.npoin; ++ip)
    rows.emplace_back(m.msh.usrmet1[ip], m.msh.usrmet1[ip] + 6);
  return rows;
}

const double kNear100 = 99.99999999999999;

TEST(AnalyticMetric, UniformSizeFromHmaxOrTheBox) {
  std::string out;
  auto rows = metric_at({}, {{0.3, 0.2, 0.1}}, &out);
  EXPECT_EQ(rows[0], (std::vector<double>{1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(out, "  Metric set to size 1 \n");
  rows = metric_at({"-hmax", "0.5", "-v", "0"}, {{0, 0, 0}}, &out);
  EXPECT_EQ(rows[0], (std::vector<double>{4, 0, 0, 4, 0, 4}));
  EXPECT_EQ(out, "");
  rows = metric_at({"-hmax", "1e30"}, {{0, 0, 0}});
  EXPECT_EQ(rows[0][0], 1.0);
}

TEST(AnalyticMetric, TestFunctions) {
  auto rows = metric_at({"-fun", "1"}, {{0.5, 0.5, 0}, {0, 1, 0}});
  EXPECT_DOUBLE_EQ(rows[0][0], 1.0 / (0.005 * 0.005));
  EXPECT_DOUBLE_EQ(rows[0][3], 1.0 / (0.005 * 0.005));
  EXPECT_DOUBLE_EQ(rows[1][0], 1.0 / (0.1 * 0.1));  // capped at 0.1
  EXPECT_EQ(rows[0][5], 1.0);

  rows = metric_at({"-fun", "2"}, {{0.75, 0, 0}});
  EXPECT_DOUBLE_EQ(rows[0][0], 1.0 / (0.002 * 0.002));
  EXPECT_DOUBLE_EQ(rows[0][3], 1.0 / (0.05 * 0.05));
  EXPECT_NEAR(rows[0][1], 0.0, 1e-9);

  rows = metric_at({"-fun", "3"}, {{0, 0, 0}});
  EXPECT_DOUBLE_EQ(rows[0][0], 200.0 * 200.0 + 100.0);
  EXPECT_DOUBLE_EQ(rows[0][1], -200.0 * 500.0);
  EXPECT_DOUBLE_EQ(rows[0][3], 500.0 * 500.0 + 100.0);

  std::string out;
  rows = metric_at({"-fun", "4"}, {{0.5, 0, 0}}, &out);
  EXPECT_EQ(out, "  *** Setting analytical polar-metric 1 from UGAWG \n ");
  EXPECT_DOUBLE_EQ(rows[0][0], 1e6);
  EXPECT_EQ(rows[0][3], kNear100);
  EXPECT_EQ(rows[0][5], kNear100);
  EXPECT_LT(rows[0][5], 100.0);

  rows = metric_at({"-fun", "5"}, {{0.5, 0, 0}, {0, 0.7, 0}}, &out);
  EXPECT_EQ(out, "  *** Setting analytical polar-metric (modified) from UGAWG \n ");
  EXPECT_NEAR(rows[0][3], 1.0 / (0.025 * 0.025), 1e-8);
  // At r = 0.7 (angle pi/2) the radial direction is y and the tangential size is 0.1.
  EXPECT_NEAR(rows[1][0], 1.0 / (0.1 * 0.1), 1e-9);
  EXPECT_NEAR(rows[1][3], 1.0 / (0.0406 * 0.0406), 1e-6);

  rows = metric_at({"-fun", "6"}, {{0.2, 0.3, 0.5}}, &out);
  EXPECT_EQ(out, "  *** Setting analytical cube-cylinder linear metric  from UGAWG \n ");
  EXPECT_EQ(rows[0], (std::vector<double>{kNear100, 0, 0, kNear100, 0, 1.0 / (0.001 * 0.001)}));
}

TEST(AnalyticMetric, SizeOfTheCurrentMesh) {
  auto r = dravik::test::parse({"-hmsh"});
  SmallMesh m;
  const double s3 = std::sqrt(3.0);
  // A regular tetrahedron of edge 0.5, and a vertex no element reaches.
  m.add_point(0, 0, 0);
  m.add_point(0.5, 0, 0);
  m.add_point(0.25, 0.25 * s3, 0);
  m.add_point(0.25, 0.25 / s3, 0.5 * std::sqrt(2.0 / 3.0));
  m.add_point(1, 1, 1);
  int tet[4] = {1, 2, 3, 4};
  std::copy(tet, tet + 4, m.msh.intmat[0]);
  m.msh.nelem = 1;
  std::string out = dravik::test::capture_stdout(
      [&] { dravik_setmetric1(&r->p, &m.msh, unit_box, 5, m.msh.usrmet1); });
  EXPECT_EQ(out, "  Metric set to current mesh size \n");
  EXPECT_NEAR(m.msh.usrmet1[2][0], 4.0, 1e-12);
  EXPECT_NEAR(m.msh.usrmet1[2][3], 4.0, 1e-12);
  EXPECT_NEAR(m.msh.usrmet1[2][1], 0.0, 1e-12);
  EXPECT_EQ(m.msh.usrmet1[4][0], 1.0);  // the box size

  // Surface variant: the triangle (1, 2, 3) alone, its normal size the smaller in-plane size.
  r = dravik::test::parse({"-hmsh-surf"});
  int face[4] = {1, 2, 3, 0};
  std::copy(face, face + 4, m.msh.bface[0]);
  m.msh.nface = 1;
  dravik::test::capture_stdout(
      [&] { dravik_setmetric1(&r->p, &m.msh, unit_box, 5, m.msh.usrmet1); });
  EXPECT_NEAR(m.msh.usrmet1[0][0], 4.0, 1e-12);
  EXPECT_NEAR(m.msh.usrmet1[0][5], 4.0, 1e-12);
  EXPECT_EQ(m.msh.usrmet1[3][0], 1.0);

  // No element and no line edge: every vertex takes the box size.
  r = dravik::test::parse({"-hmsh-line", "-hmax", "0.5"});
  m.msh.nelem = 0;
  dravik::test::capture_stdout(
      [&] { dravik_setmetric1(&r->p, &m.msh, unit_box, 5, m.msh.usrmet1); });
  for (int ip = 0; ip < 5; ++ip) EXPECT_EQ(m.msh.usrmet1[ip][0], 4.0) << ip;
}

TEST(AnalyticMetric, DirectionFields) {
  auto dirs = [](int fun, std::vector<std::vector<double>> points) {
    auto r = dravik::test::parse({"-dirfun", std::to_string(fun)});
    SmallMesh m;
    for (const auto& p : points) m.add_point(p[0], p[1], p[2]);
    for (int ip = 0; ip < m.msh.npoin; ++ip)
      for (int k = 0; k < 6; ++k) m.msh.usrmet3[ip][k] = -7.0;
    dravik_setdirection1(&r->p, &m.msh, unit_box, m.msh.npoin, m.msh.usrmet3);
    std::vector<std::vector<double>> out;
    for (int ip = 0; ip < m.msh.npoin; ++ip)
      out.emplace_back(m.msh.usrmet3[ip], m.msh.usrmet3[ip] + 6);
    return out;
  };
  const std::vector<double> axes = {1, 0, 0, 0, 1, 0}, swapped = {0, 1, 0, 1, 0, 0};
  auto d = dirs(1, {{0.2, 0.1, 0}, {0.5, 0.5, 0}, {0.9, 0.5, 0}, {0.3, 0.7, 0}});
  EXPECT_EQ(d[0], axes);     // below both diagonals
  EXPECT_EQ(d[1], axes);     // on both diagonals: both tests hold
  EXPECT_EQ(d[2], swapped);  // right triangle
  EXPECT_EQ(d[3], axes);     // above both
  d = dirs(2, {{0.2, 0.1, 0}});
  EXPECT_EQ(d[0], (std::vector<double>{1, 1, 0, 0, 1, 0}));
  d = dirs(3, {{0, 0, 0}, {0, 0.5, 0}, {0.9, 0.9, 0}});
  EXPECT_EQ(d[0], swapped);  // atan2(0, 0) = 0: tangential y, radial x
  EXPECT_NEAR(d[1][0], -1.0, 1e-15);
  EXPECT_NEAR(d[1][1], 0.0, 1e-15);
  EXPECT_NEAR(d[1][4], 1.0, 1e-15);
  EXPECT_EQ(d[2], axes);
  d = dirs(0, {{0.2, 0.1, 0}});
  EXPECT_EQ(d[0], (std::vector<double>(6, -7.0)));  // untouched
}

}  // namespace
