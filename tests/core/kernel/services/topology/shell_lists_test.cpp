// Shells and balls appended to cavity lists on cube.mesh, against shells and balls found by
// scanning every tetrahedron.
#include "core/kernel/services/topology/shell_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

constexpr int kSentinel = -424242;

bool has(const KernelMesh& m, int t, int p) {
  for (int j = 1; j <= 4; ++j)
    if (m.tet(j, t) == p) return true;
  return false;
}

std::vector<int> brute_shell(const KernelMesh& m, int a, int b) {
  std::vector<int> s;
  for (int t = 1; t <= m.nelem; ++t)
    if (has(m, t, a) && has(m, t, b)) s.push_back(t);
  return s;
}

std::vector<int> brute_ball(const KernelMesh& m, int p) {
  std::vector<int> s;
  for (int t = 1; t <= m.nelem; ++t)
    if (has(m, t, p)) s.push_back(t);
  return s;
}

bool interior_point(const KernelMesh& m, int p) {
  for (int k = 0; k < 3; ++k) {
    const double x = m.xyz(p)[k];
    if (x < 1e-9 || x > 1 - 1e-9) return false;
  }
  return true;
}

struct Cube : ::testing::Test {
  KernelMesh m;
  int a = 0, b = 0;  // the interior edge with the largest shell
  std::vector<int> shell;
  void SetUp() override {
    ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), m));
    for (int t = 1; t <= m.nelem; ++t)
      for (int i = 1; i <= 4; ++i)
        for (int j = i + 1; j <= 4; ++j) {
          const int p = m.tet(i, t), q = m.tet(j, t);
          if (!interior_point(m, p) || !interior_point(m, q)) continue;
          std::vector<int> s = brute_shell(m, p, q);
          if (s.size() > shell.size()) a = p, b = q, shell = std::move(s);
        }
    ASSERT_GE(shell.size(), 4u);
  }
  // A list holding `held` with room for `cap` entries, followed by sentinels.
  static std::vector<int> list_with(const std::vector<int>& held, int cap) {
    std::vector<int> l(held);
    l.resize(cap + 8, kSentinel);
    return l;
  }
  int other_tet() const {  // a tetrahedron off the edge
    for (int t = 1; t <= m.nelem; ++t)
      if (!has(m, t, a) && !has(m, t, b)) return t;
    return 0;
  }
};

TEST_F(Cube, ShellAppendAddsExactlyTheMissingTetrahedra) {
  const int off = other_tet();
  ASSERT_GT(off, 0);
  const int half = static_cast<int>(shell.size()) / 2;
  struct Case {
    const char* what;
    std::vector<int> held;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"part of the shell and a stranger", {shell[1], off, shell[half]}},
      {"removed entries stay as they are", {-shell[0], off, 0, shell.back()}},
      {"the whole shell", shell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int mesul = 64, nheld = static_cast<int>(c.held.size());
    std::vector<int> l = list_with(c.held, mesul);
    int nesul = nheld, ielem = shell[half], ierro = -1;
    capture_stdout([&] {
      addshltet2(&a, &b, &ielem, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(),
                 &mesul, &nesul, l.data(), &ierro);
    });
    ASSERT_EQ(ierro, 0);
    EXPECT_TRUE(std::equal(c.held.begin(), c.held.end(), l.begin()));
    std::set<int> want(shell.begin(), shell.end());
    for (int t : c.held)
      if (t > 0) want.erase(t);
    std::vector<int> added(l.begin() + nheld, l.begin() + nesul);
    EXPECT_EQ(std::set<int>(added.begin(), added.end()), want);
    EXPECT_EQ(added.size(), want.size());  // no tetrahedron twice
    EXPECT_EQ(l[nesul], kSentinel);
    EXPECT_TRUE(has(m, ielem, a) && has(m, ielem, b));
    if (c.held.empty()) {
      EXPECT_EQ(ielem, l[nesul - 1]);
    }
  }
}

TEST_F(Cube, ShellThatDoesNotFitLeavesTheListAndReports) {
  const std::vector<int> held = {shell[0]};
  const int missing = static_cast<int>(shell.size()) - 1;
  for (int room : {missing - 1, 1, 0}) {
    SCOPED_TRACE(room);
    const int mesul = 1 + room;
    std::vector<int> l = list_with(held, mesul);
    const std::vector<int> before = l;
    int nesul = 1, ielem = shell[0], ierro = 0;
    const std::string out = capture_stdout([&] {
      addshltet2(&a, &b, &ielem, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(),
                 &mesul, &nesul, l.data(), &ierro);
    });
    EXPECT_NE(ierro, 0);
    EXPECT_EQ(nesul, 1);
    EXPECT_EQ(l, before);
    EXPECT_NE(out.find("  ## ERROR: ADDSHLTET2: INCREASE MESUL "), std::string::npos);
  }
  // With exactly the room it needs it succeeds.
  const int mesul = static_cast<int>(shell.size());
  std::vector<int> l = list_with(held, mesul);
  int nesul = 1, ielem = shell[0], ierro = -1;
  addshltet2(&a, &b, &ielem, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(), &mesul,
             &nesul, l.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nesul, mesul);
  EXPECT_EQ(l[mesul], kSentinel);
}

TEST_F(Cube, ShellSeededFromABall) {
  // The ball of a: every shell tetrahedron is in it; seeded from it, the shell is appended.
  std::vector<int> ball = brute_ball(m, a);
  const int nebal = static_cast<int>(ball.size()), mesul = 64;
  std::vector<int> l = list_with({}, mesul);
  int nesul = 0, ierro = -1;
  addshltet(&a, &b, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(), &mesul, &nesul,
            l.data(), &nebal, ball.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  std::vector<int> got(l.begin(), l.begin() + nesul);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, shell);

  // No listed tetrahedron holds the edge: the three lines and 1, the list untouched.
  std::vector<int> strangers = {other_tet(), -shell[0]};
  const int nstr = 2;
  nesul = 0;
  ierro = 0;
  const std::string out = capture_stdout([&] {
    addshltet(&a, &b, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(), &mesul, &nesul,
              l.data(), &nstr, strangers.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nesul, 0);
  char edge[64];
  std::snprintf(edge, sizeof edge, "  EDGE %12d%12d\n", a, b);
  EXPECT_EQ(out, std::string("  ## ERROR: ADDSHLTET: ADDING A NOT CONNECTED \n"
                             "  EDGE TO THE INITAL SET \n") +
                     edge);
}

TEST_F(Cube, SeededShellPastTheListEndsWithTheCapacityCode) {
  std::vector<int> ball = brute_ball(m, a);
  const int nebal = static_cast<int>(ball.size()), mesul = 2;
  std::vector<int> l = list_with({}, mesul);
  int nesul = 0, ierro = 0;
  int code = 0;
  capture_stdout([&] {
    code = host_jump([&] {
      addshltet(&a, &b, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(), &mesul, &nesul,
                l.data(), &nebal, ball.data(), &ierro);
    });
  });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(nesul, 0);
  EXPECT_EQ(l[0], kSentinel);
}

TEST_F(Cube, BallAppendAddsTheMissingTetrahedra) {
  const std::vector<int> ball = brute_ball(m, a);
  const std::vector<int> held = {ball[0], other_tet(), ball[2]};
  const int need = static_cast<int>(ball.size()) - 2 + 3;
  for (int mesul : {need, need - 1}) {
    SCOPED_TRACE(mesul);
    std::vector<int> l = list_with(held, mesul);
    const std::vector<int> before = l;
    int nesul = 3, ierro = -1, ielem = ball[1];
    addbaltet(&a, &ielem, &m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(), &mesul,
              &nesul, l.data(), &ierro);
    if (mesul < need) {
      EXPECT_EQ(ierro, 1);
      EXPECT_EQ(nesul, 3);
      EXPECT_EQ(l, before);
      continue;
    }
    ASSERT_EQ(ierro, 0);
    ASSERT_EQ(nesul, need);
    std::set<int> got(l.begin(), l.begin() + nesul), want(ball.begin(), ball.end());
    want.insert(held[1]);
    EXPECT_EQ(got, want);
    EXPECT_EQ(l[nesul], kSentinel);
  }
}

}  // namespace
}  // namespace dravik::test
