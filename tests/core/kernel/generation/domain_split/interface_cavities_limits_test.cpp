// The zone of a badly sized edge when the walk that grows it meets a corrupt neighbour table: the
// run ends from inside the cavity, and called as a host calls it, every such exit jumps back and
// gives back the lists of the call (two of 8192 entries each).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/generation/domain_split/interface_cavities.h"
#include "heap_in_use.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace interface_cavities_limits {

TEST(InterfaceCavitiesLimits, AnExitInsideTheCavityGivesTheListsBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's heap is not the one measured";
#endif
  dravik::test::KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0, 1, 0);
  m.add_point(0, 0, 1);
  m.add_tet(1, 2, 3, 4);
  m.esuel = dravik::test::brute_neighbours(m);
  // The tetrahedron names itself across one face: the shell of edge (1, 2) cannot close.
  m.esuel[2] = 1;
  const std::vector<double> unit = {1, 0, 0, 1, 0, 1};
  std::vector<double> metric;
  for (int v = 0; v < 4; ++v) metric.insert(metric.end(), unit.begin(), unit.end());
  std::vector<int> itftet(1, 0), ltftet(1, 0), pmark(4, 0), tmark(1, 0), fmark(1, 0), lfasu(1, 0);
  std::vector<int> bface(4, 0);
  int neitf = 0;
  // Every edge of the unit tetrahedron is longer than 0.02: the edge's cavity is grown.
  auto exit_inside = [&] {
    const double lo = 0.01, hi = 0.02;
    const int ndimn = 3, a = 1, b = 2, e = 1;
    const std::size_t before = dravik::test::heap_in_use();
    const int code = dravik::test::host_jump([&] {
      kr_chklenitf(&lo, &hi, &ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
                   metric.data(), bface.data(), nullptr, lfasu.data(), m.im(), m.ev(), &neitf,
                   itftet.data(), ltftet.data(), &m.mark, pmark.data(), fmark.data(),
                   tmark.data(), &a, &b, &e);
    });
    const std::size_t after = dravik::test::heap_in_use();
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
    return static_cast<long>(after) - static_cast<long>(before);
  };
  const std::string out = dravik::test::capture_stdout([&] {
    // What the first calls make is kept for later ones (the captured output).
    exit_inside();
    exit_inside();
    long grown = 0;
    for (int i = 0; i < 10; ++i) grown += exit_inside();
    EXPECT_LT(grown, 8192L * static_cast<long>(sizeof(int))) << "heap grown by " << grown;
  });
  EXPECT_NE(out.find("  ELEMS IN SHELL "), std::string::npos) << out.substr(0, 300);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

}  // namespace interface_cavities_limits
