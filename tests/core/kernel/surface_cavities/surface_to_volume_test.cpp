// Edge shells added to a volume cavity list.
#include "core/kernel/surface_cavities/surface_to_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

TEST(Addshell, AppendsEachShellTetrahedronOnce) {
  KernelMesh m = cube_mesh(3);
  const Brute brute(m);
  const int nnode = 4, mesul = 64;
  for (const auto& e : brute.edges(m)) {
    const auto shell = brute.shell(m, e[0], e[1]);
    // The list already holds the first shell tetrahedron and one from elsewhere.
    int other = 1;
    while (std::count(shell.begin(), shell.end(), other)) ++other;
    std::vector<int> list = {shell[0], other};
    list.resize(mesul);
    int nesul = 2, ierro = -1;
    const int germ = shell.back(), mark0 = m.mark;
    addshell(&e[0], &e[1], &germ, &nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(),
             &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_GT(m.mark, mark0);
    std::vector<int> got(list.begin(), list.begin() + nesul);
    std::vector<int> want = shell;
    want.push_back(other);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got, want) << e[0] << " " << e[1];
    for (int t : got) EXPECT_EQ(m.tmark[t - 1], m.mark);
  }
}

TEST(Addshell, NothingWithoutTetrahedraAndAFailedWalkReported) {
  KernelMesh m = cube_mesh(1);
  const int nnode = 4, mesul = 8, zero = 0;
  std::vector<int> list(8);
  int nesul = 0, ierro = -1;
  const int a = m.tet(1, 1), b = m.tet(2, 1), germ = 1;
  addshell(&a, &b, &germ, &nnode, &m.nface, &zero, m.bf(), m.fs(), m.im(), m.ev(), &m.mark,
           m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nesul, 0);
  // A germ that does not hold the edge.
  int far = 1;
  while (m.tet(1, far) == a || m.tet(2, far) == a || m.tet(3, far) == a || m.tet(4, far) == a)
    ++far;
  const std::string out = capture_stdout([&] {
    addshell(&a, &b, &far, &nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), &m.mark,
             m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  });
  EXPECT_NE(ierro, 0);
  EXPECT_EQ(nesul, 0);
  EXPECT_NE(out.find("  ## ERROR: ADDSHELNNMC: SHELL3NMMC FAILS IN ADDSHLTET "), std::string::npos);
}

TEST(Addball, AppendsTheBallOnceAndKeepsWhatWasThere) {
  KernelMesh m = cube_mesh(3);
  const Brute brute(m);
  const int nnode = 4, mesul = 64;
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const auto& ball = brute.tets_of[ip];
    int other = 1;
    while (std::count(ball.begin(), ball.end(), other)) ++other;
    std::vector<int> list = {ball[0], other};
    list.resize(mesul);
    int nesul = 2, ierro = -1;
    addball(&ip, &ball.back(), &nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(),
            m.ev(), &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    std::vector<int> got(list.begin(), list.begin() + nesul), want = ball;
    want.push_back(other);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got, want) << ip;
  }
}

TEST(Addball, NoGermAddsNothingAndAFullListIsReported) {
  KernelMesh m = cube_mesh(2);
  const Brute brute(m);
  const int nnode = 4, zero = 0, mesul = 2;
  std::vector<int> list(2);
  int nesul = 0, ierro = -1, ip = 1;
  const int mark0 = m.mark;
  addball(&ip, &zero, &nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(),
          &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nesul, 0);
  EXPECT_EQ(m.mark, mark0);
  // The centre vertex of a 2x2x2 cube has many more than two tetrahedra.
  ip = 1;
  while (brute.tets_of[ip].size() < 4) ++ip;
  const int germ = brute.tets_of[ip][0];
  const std::string out = capture_stdout([&] {
    addball(&ip, &germ, &nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(),
            &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nesul, 2);
  EXPECT_NE(out.find("  ## ERROR: ADDBALL: INCREASE MESUL "), std::string::npos);
}

// The volume cavity below stamped surface faces.
std::vector<int> below(KernelMesh& m, std::vector<int> faces, int nelem = -1) {
  const int nnode = 4, mesup = 256;
  const int ne = nelem < 0 ? m.nelem : nelem;
  ++m.mark;
  for (int f : faces) m.fmark[f - 1] = m.mark;
  std::vector<int> elsup(mesup);
  int nesup = -1, ierro = -1, nfsup = static_cast<int>(faces.size());
  kr_srf2volcav(&nnode, &m.npoin, &m.nface, &ne, m.bf(), m.fs(), m.lfasu.data(), m.im(), m.ev(),
                &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &nfsup, faces.data(),
                &mesup, &nesup, elsup.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  elsup.resize(nesup);
  std::sort(elsup.begin(), elsup.end());
  return elsup;
}

TEST(Srf2volcav, OwnerOfOneFaceShellOfTwoAndNothingForDisjointFaces) {
  KernelMesh m = cube_mesh(3);
  const Brute brute(m);
  EXPECT_EQ(below(m, {5}), std::vector<int>{m.face(4, 5)});
  EXPECT_TRUE(below(m, {5}, 0).empty());
  const int g = m.link(1, 5);
  const int a = m.face(2, 5), b = m.face(3, 5);
  EXPECT_EQ(below(m, {5, g}), brute.shell(m, a, b));
  // Two faces with no common edge.
  int far = 1;
  auto shares = [&](int f) {
    for (int k = 1; k <= 3; ++k)
      for (int l = 1; l <= 3; ++l)
        if (m.face(k, f) == m.face(l, 5)) return true;
    return false;
  };
  while (shares(far)) ++far;
  EXPECT_TRUE(below(m, {5, far}).empty());
}

}  // namespace
}  // namespace dravik::test::topo
