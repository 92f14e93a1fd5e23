// The front-driven removal on cube.mesh under 100 I: points injected at metric length 0.3 from
// interior vertices go, interior vertices without a short edge stay with their entries negated,
// boundary vertices are never touched, and the mesh stays valid (signed volumes computed here,
// the neighbour checkers, volume 1, the boundary as it was).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/kernel/services/local/checkers.h"
#include "front_fixture.h"

namespace front_removal_test {
namespace {

using dravik::test::KernelMesh;
using dravik::test::front::Counts;
using dravik::test::front::Front;
namespace ft = dravik::test::front;

bool is_vertex(KernelMesh& k, int ip) {
  for (int e = 1; e <= k.nelem; ++e)
    if (k.tet(1, e) > 0 &&
        std::find(&k.intmat[4 * (e - 1)], &k.intmat[4 * e], ip) != &k.intmat[4 * e])
      return true;
  return false;
}

// A live tetrahedron holding ip, by brute force.
int home_of(KernelMesh& k, int ip) {
  for (int e = 1; e <= k.nelem; ++e)
    if (k.tet(1, e) > 0 &&
        std::find(&k.intmat[4 * (e - 1)], &k.intmat[4 * e], ip) != &k.intmat[4 * e])
      return e;
  return 0;
}

struct Injected {
  Front f{64, 100};
  std::vector<int> interior, boundary, injected;
  std::set<std::array<int, 4>> faces;

  // A point at metric length 0.3 from each of the first `n` interior vertices, inserted.
  explicit Injected(int n) {
    KernelMesh& k = f.m();
    f.htar2 = -1;
    faces = f.boundary();
    for (int ip = 1; ip <= k.npoin; ++ip)
      (f.c.d.lpoib[ip - 1] == 0 ? interior : boundary).push_back(ip);
    std::vector<int> list;
    for (int i = 0; i < n; ++i) {
      const double* v = k.xyz(interior[i]);
      const double d[3] = {std::cos(1.0 + i), std::sin(1.0 + i), 0.3 * std::cos(2.0 * i)};
      const double s = 0.03 / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const double x[3] = {v[0] + s * d[0], v[1] + s * d[1], v[2] + s * d[2]};
      list.push_back(f.add_candidate(x));
    }
    dravik::test::capture_stdout([&] { f.insert(list); });
    for (int ip : list)
      if (k.base[ip - 1] > 0) injected.push_back(ip);
    interior.erase(interior.begin(), interior.begin() + n);
    for (int ip = 1; ip <= f.npoi0; ++ip) k.base[ip - 1] = home_of(k, ip);
  }
};

TEST(FrontRemoval, InjectedPointsGoOthersStay) {
  Injected t(10);
  Front& f = t.f;
  KernelMesh& k = f.m();
  ASSERT_GE(t.injected.size(), 8u);
  std::vector<int> lprem = t.injected;
  const std::vector<int> kept(t.interior.begin(), t.interior.begin() + 10);
  const std::vector<int> walls(t.boundary.begin(), t.boundary.begin() + 5);
  lprem.insert(lprem.end(), kept.begin(), kept.end());
  lprem.insert(lprem.end(), walls.begin(), walls.end());
  Counts n;
  const std::string out = dravik::test::capture_stdout([&] { n = f.remove(lprem, 2); });
  const size_t ni = t.injected.size();
  for (size_t i = 0; i < ni; ++i) {
    EXPECT_EQ(lprem[i], t.injected[i]);
    EXPECT_FALSE(is_vertex(k, t.injected[i])) << t.injected[i];
    EXPECT_EQ(k.base[t.injected[i] - 1], 0);
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(lprem[ni + i], -kept[i]);
    EXPECT_TRUE(is_vertex(k, kept[i]));
  }
  for (size_t i = 0; i < walls.size(); ++i) {
    EXPECT_EQ(lprem[ni + kept.size() + i], walls[i]);
    EXPECT_TRUE(is_vertex(k, walls[i]));
  }
  for (int ip : t.boundary) EXPECT_TRUE(is_vertex(k, ip)) << ip;
  EXPECT_EQ(n.nop, static_cast<int>(ni));
  EXPECT_EQ(n.nins, static_cast<int>(ni));
  EXPECT_EQ(n.nrej, 0);
  // The element front holds the tetrahedra created, in order; later removals may have taken
  // some of them again.
  int live = 0;
  for (int i = 0; i < f.nefro; ++i) {
    ASSERT_GE(f.lefro[i], 1);
    ASSERT_LE(f.lefro[i], k.nelem);
    if (i > 0) {
      EXPECT_GT(f.lefro[i], f.lefro[i - 1]);
    }
    live += k.tet(1, f.lefro[i]) > 0;
  }
  EXPECT_GT(live, 0);
  EXPECT_EQ(out.find("lefro test"), std::string::npos);
  EXPECT_TRUE(f.guard_clean());
  ft::expect_valid(f);
  EXPECT_EQ(f.boundary(), t.faces);
}

// Without the length check any interior vertex with a valid ball is removed.
TEST(FrontRemoval, WithoutLengthCheckEveryInteriorVertexIsACandidate) {
  Injected t(0);
  Front& f = t.f;
  KernelMesh& k = f.m();
  std::vector<int> lprem = {t.interior[0], t.interior[5]};
  Counts n;
  dravik::test::capture_stdout([&] { n = f.remove(lprem, 0); });
  EXPECT_EQ(lprem[0], t.interior[0]);
  EXPECT_FALSE(is_vertex(k, t.interior[0]));
  EXPECT_FALSE(is_vertex(k, t.interior[5]));
  EXPECT_EQ(n.nop, 2);
  ft::expect_valid(f);
  EXPECT_EQ(f.boundary(), t.faces);
}

// Entries outside 1..npoin are reported and skipped; a stale base is cleared; a ball in a
// domain that may not change is left; nothing changes in the mesh.
TEST(FrontRemoval, EntriesThatCannotBeRemovedAreSkipped) {
  Injected t(2);
  Front& f = t.f;
  KernelMesh& k = f.m();
  const int stale = t.interior[0];
  for (int e = 1; e <= k.nelem; ++e)
    if (k.tet(1, e) > 0 &&
        std::find(&k.intmat[4 * (e - 1)], &k.intmat[4 * e], stale) == &k.intmat[4 * e]) {
      k.base[stale - 1] = e;
      break;
    }
  const int nelem = k.nelem;
  const std::vector<int> intmat = k.intmat;
  // What lies beyond npoin in the vertex arrays is no vertex's and stays as it is.
  k.base[k.npoin + 2] = 1;
  std::vector<int> lprem = {0, k.npoin + 3, stale};
  Counts n;
  std::string out = dravik::test::capture_stdout([&] { n = f.remove(lprem, 2); });
  EXPECT_EQ(dravik::test::occurrences(out, "!!!! iprem out of bounds"), 2);
  EXPECT_EQ(lprem, (std::vector<int>{0, k.npoin + 3, stale}));
  EXPECT_EQ(k.base[stale - 1], 0);
  EXPECT_EQ(k.base[k.npoin + 2], 1);
  // Domain 1 may not change: the injected points stay.
  f.tagvol[0] = 2;
  lprem = t.injected;
  out = dravik::test::capture_stdout([&] { n = f.remove(lprem, 2); });
  for (int ip : t.injected) EXPECT_TRUE(is_vertex(k, ip));
  EXPECT_EQ(n.nop, 0);
  EXPECT_EQ(k.nelem, nelem);
  EXPECT_EQ(k.intmat, intmat);
}

}  // namespace
}  // namespace front_removal_test
