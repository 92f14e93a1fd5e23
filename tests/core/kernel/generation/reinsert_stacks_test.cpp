// Re-insertion stacks on two tetrahedra sharing a face: the apex of the second slides along the
// diagonal, and the vertices pushed are checked against circumspheres solved here by Cramer's
// rule.
#include "core/kernel/generation/reinsert_stacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using P = std::array<double, 3>;

// Squared distance from q to the circumcentre of (a, b, c, d) over the squared circumradius.
double sphere_ratio(P a, P b, P c, P d, P q) {
  double m[3][3], r[3];
  const P o[3] = {b, c, d};
  for (int i = 0; i < 3; ++i) {
    r[i] = 0;
    for (int k = 0; k < 3; ++k) {
      m[i][k] = 2 * (o[i][k] - a[k]);
      r[i] += o[i][k] * o[i][k] - a[k] * a[k];
    }
  }
  auto det = [](double x[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  const double dm = det(m);
  P cc;
  for (int k = 0; k < 3; ++k) {
    double t[3][3];
    for (int i = 0; i < 3; ++i)
      for (int l = 0; l < 3; ++l) t[i][l] = l == k ? r[i] : m[i][l];
    cc[k] = det(t) / dm;
  }
  double r2 = 0, q2 = 0;
  for (int k = 0; k < 3; ++k) {
    r2 += (a[k] - cc[k]) * (a[k] - cc[k]);
    q2 += (q[k] - cc[k]) * (q[k] - cc[k]);
  }
  return q2 / r2;
}

// T1 = (1,2,3,4) the unit corner tetrahedron, T2 = (5,3,2,4) with apex 5 at (t,t,t), t > 1/3.
struct Pair {
  std::vector<double> coord;
  std::vector<int> intmat = {1, 2, 3, 4, 5, 3, 2, 4};
  std::vector<int> esuel = {2, 0, 0, 0, 1, 0, 0, 0};
  std::vector<double> met;
  std::vector<int> pmark = std::vector<int>(5, 0), tmark = std::vector<int>(2, 0);
  int ndimn = 3, nnode = 4, npoin = 5, nelem = 2, mark = 7;
  P x[5];

  explicit Pair(double t) {
    x[0] = {0, 0, 0}, x[1] = {1, 0, 0}, x[2] = {0, 1, 0}, x[3] = {0, 0, 1}, x[4] = {t, t, t};
    for (const P& p : x) coord.insert(coord.end(), p.begin(), p.end());
    for (int p = 0; p < npoin; ++p) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
  }
  // Oracle: the vertices pushed at threshold thr, in element order.
  std::vector<int> expected(double thr) const {
    std::vector<int> v;
    if (sphere_ratio(x[0], x[1], x[2], x[3], x[4]) <= thr) v.push_back(5);
    if (sphere_ratio(x[4], x[2], x[1], x[3], x[0]) <= thr) v.push_back(1);
    return v;
  }
};

TEST(AddReinStack, PushesVerticesInsideTheNeighbourSphereAgainstBruteForce) {
  const double thr0 = (1 - 1e-6) * (1 - 1e-6);
  int seen_pushed = 0, seen_empty = 0;
  for (int icrit : {0, 1}) {
    for (double t = 0.40; t <= 1.6; t += 0.01) {
      Pair m(t);
      std::vector<int> pstak = {99, 0, 0, 0};
      int npins = 1, e0 = 1, e1 = 2;
      const int mark0 = m.mark;
      addreinstack(&icrit, &m.ndimn, &m.nnode, &m.npoin, &m.nelem, m.coord.data(), m.met.data(),
                   m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(), pstak.data(),
                   &npins, &e0, &e1);
      const auto want = m.expected(icrit == 0 ? thr0 : 0.95);
      ASSERT_EQ(m.mark, mark0 + 1);
      ASSERT_EQ(pstak[0], 99) << "appends, does not restart";
      ASSERT_EQ(std::vector<int>(pstak.begin() + 1, pstak.begin() + npins), want)
          << "icrit " << icrit << " t " << t;
      for (int p : want) EXPECT_EQ(m.pmark[p - 1], m.mark);
      (want.empty() ? seen_empty : seen_pushed)++;
    }
  }
  EXPECT_GT(seen_pushed, 0);
  EXPECT_GT(seen_empty, 0);
}

TEST(AddReinStack, VisitsOnlyItsRange) {
  Pair m(0.5);  // 5 lies deep inside the sphere of T1, 1 inside that of T2
  ASSERT_EQ(m.expected(0.95), (std::vector<int>{5, 1}));
  int icrit = 1, npins = 0, e0 = 2, e1 = 2;
  std::vector<int> pstak(4, 0);
  addreinstack(&icrit, &m.ndimn, &m.nnode, &m.npoin, &m.nelem, m.coord.data(), m.met.data(),
               m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(), pstak.data(), &npins,
               &e0, &e1);
  EXPECT_EQ(npins, 1);
  EXPECT_EQ(pstak[0], 1);
}

TEST(AddReinStackFro, EmptyFrontAdvancesMarkByTwoAndPushesNothing) {
  Pair m(0.5);
  int icrit = 0, npins = 0, nefro = 0, melem = 2;
  std::vector<int> pstak(4, -3), lefro(2, -4);
  addreinstackfro(&icrit, &m.ndimn, &m.nnode, &m.npoin, &melem, &m.nelem, m.coord.data(),
                  m.met.data(), m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(),
                  m.tmark.data(), pstak.data(), &npins, &nefro, lefro.data());
  EXPECT_EQ(m.mark, 9);
  EXPECT_EQ(npins, 0);
  EXPECT_EQ(nefro, 0);
  EXPECT_EQ(pstak, std::vector<int>(4, -3));
  EXPECT_EQ(m.pmark, std::vector<int>(5, 0));
}

TEST(AddReinStackFro, GrowsTheFrontOneLayerAndPushesAtPointNine) {
  for (int icrit : {0, 1}) {
    for (double t = 0.40; t <= 1.6; t += 0.02) {
      Pair m(t);
      int npins = 0, nefro = 1, melem = 2;
      std::vector<int> pstak(4, 0), lefro = {1, 0};
      const int mark0 = m.mark;
      addreinstackfro(&icrit, &m.ndimn, &m.nnode, &m.npoin, &melem, &m.nelem, m.coord.data(),
                      m.met.data(), m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(),
                      m.tmark.data(), pstak.data(), &npins, &nefro, lefro.data());
      ASSERT_EQ(nefro, 2);
      EXPECT_EQ(lefro, (std::vector<int>{1, 2}));
      EXPECT_EQ(m.mark, mark0 + 2);
      ASSERT_EQ(std::vector<int>(pstak.begin(), pstak.begin() + npins), m.expected(0.9))
          << "icrit " << icrit << " t " << t;
    }
  }
}

}  // namespace
