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

}  // namespace
}  // namespace dravik::test::topo
