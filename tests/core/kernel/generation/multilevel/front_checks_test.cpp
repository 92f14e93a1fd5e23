// Checks of the multilevel point fronts: the filter check against a brute-force greedy filter
// in an isotropic metric (lengths are Euclidean distances over the size h), the Delaunay check
// of front balls against circumspheres solved directly, and the Hilbert order of a front.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "capture.h"
#include "core/kernel/generation/multilevel/multilevel.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;

// Initial vertices 1..npoi0 and candidates after them, all with the metric I / h^2.
struct FilterCase {
  double h = 0.1;
  int npoi0 = 0;
  std::vector<double> coord, metd;
  std::vector<int> lpoib, base, lpfro, pmark;
  int mark = 7;

  int add(double x, double y, double z, int ib = 0) {
    coord.insert(coord.end(), {x, y, z});
    const double d = 1 / (h * h);
    metd.insert(metd.end(), {d, 0, 0, d, 0, d});
    lpoib.push_back(ib);
    base.push_back(0);
    pmark.push_back(0);
    return static_cast<int>(lpoib.size());
  }
  int npoin() const { return static_cast<int>(lpoib.size()); }
  double dist(int i, int j) const {
    double s = 0;
    for (int k = 0; k < 3; ++k) s += std::pow(coord[3 * (i - 1) + k] - coord[3 * (j - 1) + k], 2);
    return std::sqrt(s);
  }
  // Accepts, in order, each candidate farther than 0.71 h from every boundary vertex and every
  // candidate accepted before it.
  void greedy_filter() {
    for (int f = npoi0 + 1; f <= npoin(); ++f) {
      bool ok = true;
      for (int ip = 1; ip <= npoi0; ++ip)
        if (lpoib[ip - 1] > 0 && dist(f, ip) <= 0.71 * h) ok = false;
      for (int a : lpfro)
        if (dist(f, a) <= 0.71 * h) ok = false;
      if (ok) lpfro.push_back(f);
    }
  }
  struct Result {
    int ierro, nchk;
    std::vector<int> lchk;
  };
  Result verify(int mchk = 100, int nchk0 = 0) {
    Result r{-1, nchk0, std::vector<int>(std::max(mchk, 1), 0)};
    int np = npoin(), nf = static_cast<int>(lpfro.size());
    verifyfro(&np, &npoi0, base.data(), lpoib.data(), metd.data(), coord.data(), &nf, lpfro.data(),
              pmark.data(), &mark, &mchk, &r.nchk, r.lchk.data(), &r.ierro);
    r.lchk.resize(r.nchk);
    return r;
  }
};

// Boundary vertices on the faces of the unit cube, interior vertices inside it, and candidates
// at random.
FilterCase random_case(unsigned seed) {
  FilterCase c;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 60; ++i) {
    double p[3] = {u(rng), u(rng), u(rng)};
    p[i % 3] = (i / 3) % 2;
    c.add(p[0], p[1], p[2], i + 1);
  }
  for (int i = 0; i < 20; ++i) c.add(u(rng), u(rng), u(rng));
  c.npoi0 = c.npoin();
  for (int i = 0; i < 400; ++i) c.add(u(rng), u(rng), u(rng));
  return c;
}

TEST(FilterCheck, GreedyFilterResultIsClean) {
  for (unsigned seed : {1u, 2u, 3u}) {
    FilterCase c = random_case(seed);
    c.greedy_filter();
    ASSERT_GT(c.lpfro.size(), 10u);
    // Some accepted points count as inserted already: the check treats both alike.
    for (size_t i = 0; i < c.lpfro.size(); i += 3) c.base[c.lpfro[i] - 1] = 5;
    const int mark0 = c.mark;
    std::string out;
    FilterCase::Result r;
    out = capture_stdout([&] { r = c.verify(); });
    EXPECT_EQ(r.ierro, 0) << seed;
    EXPECT_EQ(r.nchk, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(c.mark, mark0 + 1);
    for (int f : c.lpfro) EXPECT_EQ(c.pmark[f - 1], c.mark);
  }
}

TEST(FilterCheck, AcceptedPointCloseToWallOrToAnotherKeptPoint) {
  FilterCase c = random_case(4);
  c.greedy_filter();
  // A rejected candidate that was close only to a boundary vertex, put back on the front.
  FilterCase wall = c;
  for (int f = c.npoi0 + 1; f <= c.npoin(); ++f) {
    if (std::find(c.lpfro.begin(), c.lpfro.end(), f) != c.lpfro.end()) continue;
    bool near_front = false;
    for (int a : c.lpfro) near_front |= c.dist(f, a) <= 0.71 * c.h;
    if (near_front) continue;
    wall.lpfro.insert(wall.lpfro.begin(), f);
    break;
  }
  ASSERT_NE(wall.lpfro.size(), c.lpfro.size());
  EXPECT_EQ(wall.verify().ierro, 1);

  // A candidate placed at 0.7 h from an accepted one, accepted too.
  FilterCase pair = c;
  const int a = c.lpfro.back();
  const int f = pair.add(pair.coord[3 * (a - 1)] + 0.7 * c.h, pair.coord[3 * (a - 1) + 1],
                         pair.coord[3 * (a - 1) + 2]);
  pair.lpfro.push_back(f);
  EXPECT_EQ(pair.verify().ierro, 2);
  // Inserted rather than accepted: the same.
  pair.lpfro.pop_back();
  pair.base[f - 1] = 3;
  EXPECT_EQ(pair.verify().ierro, 2);
}

TEST(FilterCheck, RejectionsWithoutCloseKeptPointAreListed) {
  FilterCase c = random_case(5);
  c.greedy_filter();
  // Dropping accepted points leaves their rejection unjustified, unless something else is near.
  std::vector<int> dropped(c.lpfro.end() - 4, c.lpfro.end());
  c.lpfro.resize(c.lpfro.size() - 4);
  std::vector<int> expect;
  for (int f = c.npoi0 + 1; f <= c.npoin(); ++f) {
    if (std::find(c.lpfro.begin(), c.lpfro.end(), f) != c.lpfro.end()) continue;
    bool near = false;
    for (int ip = 1; ip <= c.npoi0; ++ip)
      near |= c.lpoib[ip - 1] > 0 && c.dist(f, ip) <= 0.71 * c.h;
    for (int a : c.lpfro) near |= c.dist(f, a) <= 0.71 * c.h;
    if (!near) expect.push_back(f);
  }
  ASSERT_GE(expect.size(), 4u);
  FilterCase::Result r;
  const std::string out = capture_stdout([&] { r = c.verify(100, 2); });
  EXPECT_EQ(r.ierro, 3);
  ASSERT_EQ(r.nchk, 2 + static_cast<int>(expect.size()));
  EXPECT_EQ(std::vector<int>(r.lchk.begin() + 2, r.lchk.end()), expect);
  EXPECT_NE(out.find("ipoin wrongfully filtered? "), std::string::npos);

  // A list too short: the count stops at its room.
  const int room = static_cast<int>(expect.size()) - 1;
  r = c.verify(room);
  EXPECT_EQ(r.ierro, 4);
  EXPECT_EQ(r.nchk, room);
}

TEST(FilterCheck, OnlyBoundaryVerticesOfTheInitialMeshJustifyARejection) {
  struct Row {
    int lpoib;
    int ierro;
  };
  for (const Row& row : {Row{1, 0}, Row{0, 3}}) {
    FilterCase c;
    c.add(0.5, 0.5, 0.5, row.lpoib);
    c.npoi0 = 1;
    c.add(0.5 + 0.7 * c.h, 0.5, 0.5);
    c.add(0.9, 0.9, 0.9);
    c.lpfro = {3};
    FilterCase::Result r;
    capture_stdout([&] { r = c.verify(); });
    EXPECT_EQ(r.ierro, row.ierro) << row.lpoib;
    EXPECT_EQ(r.lchk, row.ierro == 3 ? std::vector<int>{2} : std::vector<int>{});
  }
}

TEST(FilterCheck, NothingAcceptedNothingRejected) {
  FilterCase c = random_case(6);
  c.greedy_filter();
  for (int f : c.lpfro) c.base[f - 1] = 1;
  c.lpfro.clear();
  // Every candidate is either inserted or close to an inserted one or to the wall.
  FilterCase::Result r;
  const std::string out = capture_stdout([&] { r = c.verify(); });
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(out, "");
  FilterCase none;
  none.add(0, 0, 0, 1);
  none.npoi0 = 1;
  EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(none.verify().ierro, 0); }), "");
}

// Circumcentre of four points, by Cramer's rule on the three bisector planes.
std::array<double, 3> circumcentre(const double* a, const double* b, const double* c,
                                   const double* d) {
  double m[3][3], r[3];
  const double* q[3] = {b, c, d};
  for (int i = 0; i < 3; ++i) {
    r[i] = 0;
    for (int k = 0; k < 3; ++k) {
      m[i][k] = 2 * (q[i][k] - a[k]);
      r[i] += q[i][k] * q[i][k] - a[k] * a[k];
    }
  }
  auto det = [](double t[3][3]) {
    return t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
           t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
           t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
  };
  const double d0 = det(m);
  std::array<double, 3> x{};
  for (int k = 0; k < 3; ++k) {
    double t[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i][j] = j == k ? r[i] : m[i][j];
    x[k] = det(t) / d0;
  }
  return x;
}

double dist(const double* p, const std::array<double, 3>& c) {
  return std::sqrt(std::pow(p[0] - c[0], 2) + std::pow(p[1] - c[1], 2) + std::pow(p[2] - c[2], 2));
}

// Two tetrahedra on the face ABC: the front point P below it, Q above at height hq.
struct TwoTets {
  KernelMesh m;
  std::vector<double> met;
  std::vector<int> lpfro{4};
  int mesup = 50, nndel = -1, ierro = -1;
  std::vector<int> elsup = std::vector<int>(50), ilsup = std::vector<int>(50);
  explicit TwoTets(double hq) {
    m.add_point(0, 0, 0);
    m.add_point(1, 0, 0);
    m.add_point(0, 1, 0);
    m.add_point(0.3, 0.3, -1);
    m.add_point(0.2, 0.25, hq);
    m.add_tet(4, 1, 2, 3);
    m.add_tet(5, 1, 2, 3);
    m.esuel = dravik::test::brute_neighbours(m);
    m.tmark.assign(2, 0);
    m.base.assign(5, 0);
    m.base[3] = 1;
    for (int i = 0; i < 5; ++i) met.insert(met.end(), {4, 0, 0, 4, 0, 4});
  }
  std::string run() {
    int nf = static_cast<int>(lpfro.size());
    return capture_stdout([&] {
      delchkfro(&m.npoin, &m.nelem, m.im(), m.coord.data(), m.ev(), m.base.data(), met.data(),
                m.tmark.data(), &m.mark, &nf, lpfro.data(), &mesup, elsup.data(), ilsup.data(),
                &nndel, &ierro);
    });
  }
};

TEST(FrontBallCheck, NeighbourSphereHoldingTheFrontPointIsCounted) {
  for (double hq : {0.05, 0.2, 0.5, 1.0, 2.0, 4.0}) {
    TwoTets t(hq);
    const auto cc = circumcentre(t.m.xyz(5), t.m.xyz(1), t.m.xyz(2), t.m.xyz(3));
    const bool inside = dist(t.m.xyz(4), cc) < dist(t.m.xyz(1), cc);
    const std::string out = t.run();
    EXPECT_EQ(t.ierro, 0);
    EXPECT_EQ(t.nndel, inside ? 1 : 0) << hq;
    EXPECT_EQ(out.find("should have added iele2") != std::string::npos, inside);
    // The front list keeps its vertex numbers.
    EXPECT_EQ(t.lpfro, std::vector<int>{4});
  }
}

TEST(FrontBallCheck, SkippedDeletedAndFailedBalls) {
  struct Row {
    int base;
    int kill;
    int mesup;
    int ierro;
  };
  // base 0: skipped; its tetrahedron deleted: 1; a tetrahedron without the point, or no room
  // for the ball: 100 + the ball's code.
  for (const Row& row :
       {Row{0, 0, 50, 0}, Row{1, 1, 50, 1}, Row{2, 0, 50, 101}, Row{1, 0, 0, 100}}) {
    TwoTets t(2.0);
    t.m.base[3] = row.base;
    if (row.kill) t.m.tet(1, 1) = 0;
    t.mesup = row.mesup;
    const std::string out = t.run();
    if (row.ierro >= 100)
      EXPECT_GT(t.ierro, 100) << row.base;
    else
      EXPECT_EQ(t.ierro, row.ierro) << row.base;
    EXPECT_EQ(t.nndel, 0);
    EXPECT_EQ(out.rfind(" base", 0), 0u);
  }
  TwoTets empty(2.0);
  empty.lpfro.clear();
  EXPECT_EQ(empty.run(), "");
  EXPECT_EQ(empty.nndel, 0);
}

TEST(FrontOrder, SortfroPermutesTheFrontAlongTheCurve) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0, 1);
  const int npoin = 300;
  std::vector<double> coord;
  for (int i = 0; i < 3 * npoin; ++i) coord.push_back(u(rng));
  std::vector<int> lpfro;
  for (int ip = npoin; ip >= 1; ip -= 2) lpfro.push_back(ip);
  const std::vector<int> before = lpfro;
  int nf = static_cast<int>(lpfro.size()), icrit = 0, ierro = -1;
  sortfro(&npoin, &nf, coord.data(), lpfro.data(), &icrit, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_TRUE(std::is_permutation(lpfro.begin(), lpfro.end(), before.begin()));
  // Along a space-filling curve, consecutive points are near: far shorter than the path in
  // the given order.
  auto path = [&](const std::vector<int>& l) {
    double s = 0;
    for (size_t i = 1; i < l.size(); ++i) {
      double d = 0;
      for (int k = 0; k < 3; ++k)
        d += std::pow(coord[3 * (l[i] - 1) + k] - coord[3 * (l[i - 1] - 1) + k], 2);
      s += std::sqrt(d);
    }
    return s;
  };
  EXPECT_LT(path(lpfro), 0.5 * path(before));
  // An entry outside the points: the list stays as it was.
  std::vector<int> bad = before;
  bad[3] = npoin + 1;
  const std::vector<int> bad0 = bad;
  sortfro(&npoin, &nf, coord.data(), bad.data(), &icrit, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(bad, bad0);
}

}  // namespace
