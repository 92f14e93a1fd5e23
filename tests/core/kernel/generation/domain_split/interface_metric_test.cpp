// Freezing and restoring the metric of a sub-domain interface, against closed forms: a regular
// tetrahedron of edge h is unit in I/h^2, one stretched by s along x in diag(1/s^2, 1, 1).
#include "core/kernel/generation/domain_split/interface_metric.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"

namespace {

constexpr int kNconi = 6;
constexpr double kFreeze = 1.0 / (1.2 * 1.2);

// Vertices of a regular tetrahedron of edge h, the first at `at`, stretched by sx along x.
std::array<std::array<double, 3>, 4> regular(double h, double sx, std::array<double, 3> at) {
  const double r[4][3] = {{0, 0, 0},
                          {1, 0, 0},
                          {0.5, std::sqrt(3.0) / 2, 0},
                          {0.5, std::sqrt(3.0) / 6, std::sqrt(2.0 / 3.0)}};
  std::array<std::array<double, 3>, 4> x;
  for (int k = 0; k < 4; ++k)
    x[k] = {at[0] + sx * h * r[k][0], at[1] + h * r[k][1], at[2] + h * r[k][2]};
  return x;
}

struct Mesh {
  std::vector<double> coord, met, velem;
  std::vector<int> intmat, bconi;
  int npoin = 0, nelem = 0, nboun = 0;

  int point(const std::array<double, 3>& x) {
    coord.insert(coord.end(), x.begin(), x.end());
    met.insert(met.end(), {7, 0, 0, 7, 0, 7});
    return ++npoin;
  }
  void tet(const std::array<int, 4>& v, double w) {
    intmat.insert(intmat.end(), v.begin(), v.end());
    velem.push_back(w);
    ++nelem;
  }
  void boundary(int p, int kind, int ref, int face = 0) {
    bconi.insert(bconi.end(), {p, 0, 0, kind, ref, face});
    ++nboun;
  }
  const double* m(int p) const { return &met[6 * (p - 1)]; }

  std::string freeze(int itfref) {
    std::vector<double> metitf(6 * npoin, -1.0), vpoin(npoin, -1.0);
    std::vector<int> pmark(npoin, 0);
    int mark = 3;
    const int ndimn = 3, nnode = 4, nconi = kNconi;
    return dravik::test::capture_stdout([&] {
      kr_parasetitfmet(&itfref, &ndimn, &nnode, &nconi, &npoin, &nboun, &nelem, coord.data(),
                       met.data(), metitf.data(), bconi.data(), vpoin.data(), intmat.data(),
                       velem.data(), &mark, pmark.data());
    });
  }
};

// The count printed on the report line that ends with `what`.
int printed(const std::string& out, const std::string& what) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("Interface metric:\\s+(-?\\d+)\\s+" + what))) return -1;
  return std::stoi(m[1]);
}

void expect_metric(const double* got, const std::array<double, 6>& want) {
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(got[j], want[j], 1e-12 * std::abs(want[0])) << j;
}

TEST(InterfaceMetric, RegularTetrahedraFreezeToEnlargedUnitMetric) {
  const double h = 0.3;
  Mesh m;
  const auto x = regular(h, 1, {0, 0, 0});
  for (const auto& p : x) m.point(p);
  m.tet({1, 2, 3, 4}, 1.0);
  m.boundary(1, 2, 5);
  m.boundary(2, 2, 5);
  m.boundary(3, 2, 4);  // another surface
  m.boundary(4, 1, 5);  // a line vertex
  const std::string out = m.freeze(5);
  const double l = kFreeze / (h * h);
  expect_metric(m.m(1), {l, 0, 0, l, 0, l});
  expect_metric(m.m(2), {l, 0, 0, l, 0, l});
  expect_metric(m.m(3), {7, 0, 0, 7, 0, 7});
  expect_metric(m.m(4), {7, 0, 0, 7, 0, 7});
  EXPECT_EQ(printed(out, "points modified"), 2) << out;

  // Each edge of the tetrahedron measures 1/1.2 in the frozen metric.
  for (int k = 2; k <= 4; ++k) {
    double len2 = 0;
    for (int d = 0; d < 3; ++d) len2 += l * std::pow(x[k - 1][d] - x[0][d], 2);
    EXPECT_NEAR(std::sqrt(len2), 1 / 1.2, 1e-12);
  }
}

// Only tetrahedra holding an interface vertex among their first three count; their weights are
// the element weights given, and the mean is taken on logarithms.
TEST(InterfaceMetric, WeightedLogMeanOfQualifyingTetrahedra) {
  const double h = 0.5, s = 2.0, w1 = 1.0, w2 = 3.0;
  Mesh m;
  const auto a = regular(h, 1, {0, 0, 0});
  const auto b = regular(h, s, {0, 0, 0});
  const auto c = regular(h, 4, {0, 0, 0});
  const int p = m.point(a[0]);
  int va[3], vb[3], vc[3];
  for (int k = 0; k < 3; ++k) {
    va[k] = m.point(a[k + 1]);
    vb[k] = m.point(b[k + 1]);
    vc[k] = m.point(c[k + 1]);
  }
  m.tet({p, va[0], va[1], va[2]}, w1);
  m.tet({vb[0], p, vb[1], vb[2]}, w2);
  // p is only the fourth vertex here: this much stronger stretch must not show.
  m.tet({vc[0], vc[1], vc[2], p}, 100.0);
  m.boundary(p, 2, 9);
  const std::string out = m.freeze(9);
  const double lx =
      std::exp((w1 * std::log(1 / (h * h)) + w2 * std::log(1 / (s * s * h * h))) / (w1 + w2));
  const double ly = 1 / (h * h);
  expect_metric(m.m(p), {kFreeze * lx, 0, 0, kFreeze * ly, 0, kFreeze * ly});
  EXPECT_EQ(printed(out, "points modified"), 1) << out;
}

TEST(InterfaceMetric, VertexWithoutQualifyingTetrahedronKeepsItsMetric) {
  Mesh m;
  const auto a = regular(1, 1, {0, 0, 0});
  for (const auto& q : a) m.point(q);
  m.tet({1, 2, 3, 4}, 1.0);
  m.boundary(4, 2, 3);
  const std::string out = m.freeze(3);
  expect_metric(m.m(4), {7, 0, 0, 7, 0, 7});
  EXPECT_EQ(printed(out, "points modified"), 0) << out;
}

// The restored metric is that of the nearest vertex of the background face, the later one on a
// tie; a face number outside the background leaves the metric alone.
TEST(InterfaceMetric, RestoreTakesNearestBackgroundFaceVertex) {
  // Background face 1: vertices 1, 2, 3; p1 is as far from 1 as from 3, p2 nearest to 2.
  const std::vector<double> coobk = {0, 0, 0, 4, 0, 0, 2, 2, 0};
  const std::vector<int> bfabk = {1, 2, 3, 0};
  std::vector<double> metbk;
  for (double l : {1.0, 2.0, 3.0}) metbk.insert(metbk.end(), {std::log(l), 0, 0, 0, 0, 0});
  Mesh m;
  const int p1 = m.point({1, 1, 0});
  const int p2 = m.point({3.9, 0.1, 0});
  const int p3 = m.point({0, 0, 0});
  const int p4 = m.point({0, 0, 0});
  const int p5 = m.point({0, 0, 0});
  m.boundary(p1, 2, 4, 1);
  m.boundary(p2, 2, 4, 1);
  m.boundary(p3, 2, 4, 2);   // no such background face
  m.boundary(p4, 2, 4, -1);  // nor this
  m.boundary(p5, 2, 6, 1);   // another surface
  const int itfref = 4, ndimn = 3, nnode = 4, nconi = kNconi, npobk = 3, nfabk = 1;
  const std::string out = dravik::test::capture_stdout([&] {
    kr_pararesitfmet(&itfref, &ndimn, &nnode, &nconi, &m.npoin, &m.nboun, m.coord.data(),
                     m.met.data(), m.bconi.data(), &npobk, &nfabk, coobk.data(), metbk.data(),
                     bfabk.data());
  });
  expect_metric(m.m(p1), {3, 0, 0, 1, 0, 1});
  expect_metric(m.m(p2), {2, 0, 0, 1, 0, 1});
  for (int p : {p3, p4, p5}) expect_metric(m.m(p), {7, 0, 0, 7, 0, 7});
  EXPECT_EQ(printed(out, "points restored"), 2) << out;
}

}  // namespace
