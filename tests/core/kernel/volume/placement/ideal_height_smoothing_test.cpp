// The ideal-height smoothing proposal in a constant metric I/s^2: each tetrahedron proposes
// the point at the height sqrt(2/3) s above its opposite face's centroid, on the vertex's side,
// and the proposals are averaged with capped raw qualities as weights.
#include <gtest/gtest.h>

#include "core/kernel/volume/placement/placement.h"
#include "placement_fixture.h"

namespace {

using namespace dravik::test;
using namespace dravik::test::place;

struct Smoothing {
  Background bak;
  std::vector<double> coord, met, qelem;
  std::vector<int> intmat, gerbk;
  int npoin = 0, nelem = 0;

  Smoothing(double s) : bak(background_box(2, -3.0, 3.0, s)) {}
  int add_point(double x, double y, double z, double s) {
    coord.insert(coord.end(), {x, y, z});
    const auto m = identity_metric(1.0 / (s * s));
    met.insert(met.end(), m.begin(), m.end());
    const double p[3] = {x, y, z};
    gerbk.push_back(bak.holder(p));
    return ++npoin;
  }
  void add_tet(std::array<int, 4> v, double q) {
    intmat.insert(intmat.end(), v.begin(), v.end());
    qelem.push_back(q);
    ++nelem;
  }
  std::array<double, 3> run(int ipoin, std::vector<int> elsup, std::vector<int> ilsup, int* ierro) {
    const int nnode = 4, ndimn = 3, nesup = static_cast<int>(elsup.size());
    std::array<double, 3> coop{};
    KernelMesh& b = bak.mesh;
    kr_optimsmooquanl(&nnode, &ndimn, &npoin, &nelem, coord.data(), met.data(), intmat.data(),
                      qelem.data(), &ipoin, &nesup, elsup.data(), ilsup.data(), coop.data(),
                      &b.npoin, &b.nface, &b.nelem, b.coord.data(), b.bface.data(), b.fsufa.data(),
                      b.intmat.data(), b.esuel.data(), bak.logmet.data(), gerbk.data(),
                      b.tmark.data(), &b.mark, ierro);
    return coop;
  }
  // The oracle: centroid of face (a, b, c) plus sqrt(2/3) s along its unit normal, on the side
  // of vertex `side`.
  std::array<double, 3> ideal(int a, int b, int c, int side, double s) const {
    auto x = [&](int p) { return &coord[3 * (p - 1)]; };
    const double u[3] = {x(b)[0] - x(a)[0], x(b)[1] - x(a)[1], x(b)[2] - x(a)[2]};
    const double v[3] = {x(c)[0] - x(a)[0], x(c)[1] - x(a)[1], x(c)[2] - x(a)[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    std::array<double, 3> g;
    for (int d = 0; d < 3; ++d) g[d] = (x(a)[d] + x(b)[d] + x(c)[d]) / 3.0;
    double toward = 0;
    for (int d = 0; d < 3; ++d) toward += (x(side)[d] - g[d]) * n[d];
    const double h = std::sqrt(2.0 / 3.0) * s * (toward > 0 ? 1 : -1) / len;
    for (int d = 0; d < 3; ++d) g[d] += h * n[d];
    return g;
  }
};

TEST(IdealHeightSmoothing, OneTetrahedronBallGivesTheIdealPoint) {
  for (double s : {1.0, 0.5, 0.2}) {
    SCOPED_TRACE("s " + std::to_string(s));
    Smoothing t(s);
    const int a = t.add_point(0.1, -0.2, 0.0, s), b = t.add_point(1.3, 0.1, 0.2, s),
              c = t.add_point(0.4, 1.1, -0.1, s), v = t.add_point(0.2, 0.3, 0.6, s);
    t.add_tet({a, b, c, v}, 40.0);
    int ierro = -9;
    const auto p = t.run(v, {1}, {4}, &ierro);
    const auto want = t.ideal(a, b, c, v, s);
    EXPECT_EQ(ierro, 0);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(p[d], want[d], 1e-12);
  }
}

TEST(IdealHeightSmoothing, WeightsAreCappedRawQualities) {
  const double s = 1.0;
  struct Case {
    double q1, q2, w1, w2;
  } cases[] = {
      {5e4, kRegularQuality, 1e4, kRegularQuality}, {30.0, 60.0, 30.0, 60.0}, {1e4, 2e6, 1e4, 1e4}};
  for (const Case& c : cases) {
    Smoothing t(s);
    const int a = t.add_point(0, 0, 0, s), b = t.add_point(1, 0, 0, s),
              cc = t.add_point(0, 1, 0, s), v = t.add_point(0.3, 0.3, 0.5, s),
              e = t.add_point(1.2, 1.1, 0.4, s);
    t.add_tet({a, b, cc, v}, c.q1);  // v opposite face (a, b, cc)
    t.add_tet({b, e, cc, v}, c.q2);  // v opposite face (b, e, cc)
    int ierro = -9;
    const auto p = t.run(v, {1, 2}, {4, 4}, &ierro);
    const auto p1 = t.ideal(a, b, cc, v, s), p2 = t.ideal(b, e, cc, v, s);
    EXPECT_EQ(ierro, 0);
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(p[d], (c.w1 * p1[d] + c.w2 * p2[d]) / (c.w1 + c.w2), 1e-12);
  }
}

TEST(IdealHeightSmoothing, NothingToAverageKeepsTheVertex) {
  Smoothing t(1.0);
  const int a = t.add_point(0, 0, 0, 1), b = t.add_point(1, 0, 0, 1),
            c = t.add_point(2, 0, 0, 1),  // collinear with a and b: a flat face
      v = t.add_point(0.3, 0.3, 0.5, 1);
  t.add_tet({a, b, c, v}, 40.0);
  struct Case {
    const char* name;
    std::vector<int> elsup, ilsup;
  } cases[] = {{"empty ball", {}, {}}, {"flat face", {1}, {4}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int ierro = 0;
    const auto p = t.run(v, k.elsup, k.ilsup, &ierro);
    EXPECT_EQ(ierro, 1);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(p[d], t.coord[3 * (v - 1) + d]);
  }
}

}  // namespace
