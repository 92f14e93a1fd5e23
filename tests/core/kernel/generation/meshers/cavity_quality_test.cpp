// The cavity judges of the generator on two tetrahedra sharing a face: a point inside, outside
// or near a face decides by hand geometry which cavities are valid, which grow, and how.
#include "core/kernel/generation/meshers/cavity_quality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/kernel/volume/cavity/cavity_options.h"

namespace {

// T1 = (1,2,3,4), the unit corner tetrahedron; T2 = (5,3,2,4) beyond its slanted face, with
// apex (1,1,1). Point 6 is the candidate, moved by each case.
struct TwoTets {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
  std::vector<int> intmat = {1, 2, 3, 4, 5, 3, 2, 4};
  std::vector<int> esuel = {2, 0, 0, 0, 1, 0, 0, 0};
  std::vector<double> met;
  std::vector<int> tmark = {0, 0}, pmark = std::vector<int>(6, 0);
  int ndimn = 3, nnode = 4, npoin = 6, nelem = 2, mark = 10, ipnew = 6;
  std::vector<int> iopt = std::vector<int>(500);
  std::vector<double> dopt = std::vector<double>(500);
  int niopt = 500;

  TwoTets(double x, double y, double z, double angle = 180.0) {
    coord[15] = x, coord[16] = y, coord[17] = z;
    for (int p = 0; p < npoin; ++p) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
    inssetopt(&niopt, iopt.data(), dopt.data());
    inssetangsliver(&niopt, iopt.data(), dopt.data(), &angle);
  }

  struct Judged {
    double q0max, h0min;
    int ierro;
  };
  // A square pyramid cut along the diagonal A-C: (A,B,C,E) and (A,C,D,E), A..D the unit square
  // at z = 0, E = (0.5, 0.5, 1); the candidate keeps its place.
  void make_pyramid() {
    const std::vector<double> p = {coord[15], coord[16], coord[17]};
    coord = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 1, p[0], p[1], p[2]};
    intmat = {1, 2, 3, 5, 1, 3, 4, 5};
    esuel = {0, 2, 0, 0, 0, 0, 1, 0};
  }

  Judged cavqmax0(std::vector<int> elsup) {
    Judged j{-1, -1, -1};
    const int nesup = static_cast<int>(elsup.size()), mesup = 2;
    kr_cavqmax0(&niopt, iopt.data(), dopt.data(), &ndimn, &nnode, &npoin, &nelem, coord.data(),
                met.data(), intmat.data(), esuel.data(), &mark, pmark.data(), tmark.data(), &ipnew,
                &mesup, &nesup, elsup.empty() ? nullptr : elsup.data(), &j.q0max, &j.h0min,
                &j.ierro);
    return j;
  }
};

TEST(CavQmax0, EmptyListExaminesNothing) {
  TwoTets m(0.2, 0.2, 0.2);
  const auto j = m.cavqmax0({});
  EXPECT_EQ(j.ierro, 0);
  EXPECT_EQ(j.q0max, 0.0);
  EXPECT_EQ(j.h0min, 1e30);
  EXPECT_EQ(m.mark, 11);
  EXPECT_EQ(m.tmark, (std::vector<int>{0, 0}));
}

TEST(CavQmax0, ValidityOfTheStar) {
  const struct {
    double x, y, z, angle;
    std::vector<int> cavity;
    bool valid, pyramid = false;
  } cases[] = {
      {0.2, 0.2, 0.2, 180, {1}, true},       // inside T1
      {0.6, 0.6, 0.6, 180, {1}, false},      // inside T2: T1's slanted face sees it from behind
      {0.6, 0.6, 0.6, 180, {1, 2}, true},    // the union is convex
      {0.6, 0.6, 0.6, 180, {2, 1}, true},    // order does not matter
      {-0.1, 0.2, 0.2, 180, {1, 2}, false},  // outside both
      // Just above the base of the pyramid, over (A,B,C): with face (A,C,D) the point makes
      // four nearly coplanar points in convex position, a 4-2 sliver once the angle asks.
      {0.6, 0.4, 0.001, 180, {1, 2}, true, true},
      {0.6, 0.4, 0.001, 0.98, {1, 2}, false, true},
      {0.6, 0.4, 0.2, 0.98, {1, 2}, true, true},
      // Near the centroid of face (1,2,3) inside T1: a 3-3 sliver, which does not reject.
      {1.0 / 3, 1.0 / 3, 0.001, 0.98, {1}, true},
  };
  for (const auto& c : cases) {
    TwoTets m(c.x, c.y, c.z, c.angle);
    if (c.pyramid) m.make_pyramid();
    const auto j = m.cavqmax0(c.cavity);
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z << " " << c.angle);
    EXPECT_EQ(m.mark, 11);
    if (c.valid) {
      EXPECT_EQ(j.ierro, 0);
      EXPECT_GT(j.q0max, 0.0);
      EXPECT_LT(j.q0max, 1e30);
      EXPECT_GT(j.h0min, 0.0);
      EXPECT_LT(j.h0min, 1e30);
    } else {
      EXPECT_EQ(j.ierro, 1);
      EXPECT_EQ(j.q0max, 1e30);
      EXPECT_EQ(j.h0min, 0.0);
    }
  }
}

TEST(CavQmax, ChoosesAValidLength) {
  const struct {
    double x, y, z;
    int nesu0, nesup, want;
  } cases[] = {
      {0.6, 0.6, 0.6, 1, 2, 2},   // T1 alone cannot see the point; both can
      {0.6, 0.6, 0.6, 1, 1, 0},   // only T1 offered
      {0.6, 0.6, 0.6, 3, 2, 0},   // no length between
      {-0.1, 0.2, 0.2, 1, 2, 0},  // outside everything
      {0.2, 0.2, 0.2, 1, 1, 1},   // inside T1
  };
  for (const auto& c : cases) {
    TwoTets m(c.x, c.y, c.z);
    std::vector<int> elsup = {1, 2};
    int nesup = c.nesup, mesup = 2, ierro = -1;
    double q0max = -1, h0min = -1;
    kr_cavqmax(&m.ndimn, &m.nnode, &m.npoin, &m.nelem, m.coord.data(), m.met.data(),
               m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(), m.tmark.data(), &m.ipnew,
               &c.nesu0, &mesup, &nesup, elsup.data(), &q0max, &h0min, &ierro);
    EXPECT_EQ(nesup, c.want) << c.x << " " << c.nesu0 << " " << c.nesup;
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(elsup, (std::vector<int>{1, 2}));
  }
}

TEST(CavDelQmax, FirstOfTheWorst) {
  const std::vector<double> qelem = {3, 7, 7, 1};
  const struct {
    std::vector<int> elsup;
    double q;
    int i;
  } cases[] = {
      {{1, 2, 3, 4}, 7, 2},
      {{4, 3, 2}, 7, 2},
      {{4, 1}, 3, 2},
      {{2}, 7, 1},
  };
  for (const auto& c : cases) {
    const int nesup = static_cast<int>(c.elsup.size()), nelem = 4;
    double q = -1;
    int i = -1;
    kr_cavdelqmax(&nelem, qelem.data(), &nesup, c.elsup.data(), &q, &i);
    EXPECT_EQ(q, c.q);
    EXPECT_EQ(i, c.i);
  }
  const int zero = 0, nelem = 4;
  double q = -1;
  int i = -1;
  kr_cavdelqmax(&nelem, qelem.data(), &zero, nullptr, &q, &i);
  EXPECT_EQ(i, 1);
}

struct Grown {
  std::vector<int> elsup;
  int ierro, iwarn, icrit;
};

Grown grow(TwoTets& m, std::vector<int> start, int mesup) {
  Grown g{start, -1, -1, 0};
  g.elsup.resize(static_cast<std::size_t>(std::max(mesup, 1)), 0);
  int nesup = static_cast<int>(start.size()), idum[8] = {}, iopen = 0;
  double ddum[8] = {}, htar2 = -1.0;
  std::vector<int> lpoin(6), fmark(1);
  // The caller stamps its initial cavity.
  for (int e : start) m.tmark[static_cast<std::size_t>(e - 1)] = m.mark;
  int zero = 0;
  quaselvo1(&m.ndimn, &m.nnode, &zero, &zero, &m.npoin, &zero, &m.nelem, &zero, m.coord.data(),
            idum, ddum, idum, m.intmat.data(), m.esuel.data(), idum, idum, idum, m.met.data(),
            &m.ipnew, lpoin.data(), m.pmark.data(), fmark.data(), m.tmark.data(), &m.mark, ddum,
            ddum, ddum, ddum, ddum, &g.icrit, &htar2, &mesup, &nesup, g.elsup.data(), idum, &iopen,
            &g.iwarn, &g.ierro);
  g.elsup.resize(static_cast<std::size_t>(nesup));
  return g;
}

TEST(QuaSelVo1, GrowsAcrossAFaceThatCannotSeeThePoint) {
  TwoTets m(0.6, 0.6, 0.6);
  const Grown g = grow(m, {1}, 2);
  EXPECT_EQ(g.ierro, 0);
  EXPECT_EQ(g.iwarn, 0);
  EXPECT_EQ(g.icrit, 1);
  EXPECT_EQ(g.elsup, (std::vector<int>{1, 2}));  // once each
  EXPECT_EQ(m.tmark, (std::vector<int>{10, 10}));
}

TEST(QuaSelVo1, FullListIsACapacityError) {
  TwoTets m(0.6, 0.6, 0.6);
  const Grown g = grow(m, {1}, 1);
  EXPECT_EQ(g.ierro, 1);
  EXPECT_EQ(g.elsup, (std::vector<int>{1}));
}

TEST(QuaSelVo1, AFullCavityStaysAsItIs) {
  TwoTets m(0.6, 0.6, 0.6);
  const Grown g = grow(m, {2, 1}, 4);
  EXPECT_EQ(g.ierro, 0);
  EXPECT_EQ(g.elsup, (std::vector<int>{2, 1}));
}

}  // namespace
