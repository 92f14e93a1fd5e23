// Walks that meet a corrupt database end the run from a frame that printed a report: called
// outside any entry point they jump straight back to the host, and thousands of such exits
// leave nothing behind for the leak checker.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/topology/topology.h"
#include "host_jump.h"

namespace {

using dravik::test::host_jump;

// One tetrahedron on vertices 1..4 (vertex 5 lies in none), no boundary faces.
struct LoneTet {
  int nnode = 4, npoin = 5, nelem = 1, nface = 0;
  std::vector<int> intmat{1, 2, 3, 4}, esuel{0, 0, 0, 0};
  std::vector<int> tmark = std::vector<int>(1, 0), fmark = std::vector<int>(1, 0);
  int mark = 1, cap = 16;
  std::vector<int> el = std::vector<int>(16), il = std::vector<int>(16);
  std::vector<int> fa = std::vector<int>(16), ifs = std::vector<int>(16);
  std::vector<int> bface = std::vector<int>(4, 0), fsufa = std::vector<int>(4, 0);
};

struct ExitCase {
  const char* what;
  std::function<void(LoneTet&)> call;
  const char* report;
};

TEST(TopologyExitPaths, RepeatedExitsJumpToTheHostEveryTime) {
  const std::vector<ExitCase> cases = {
      // Faces 3 and 4 hold edge (1,2); face 3 names the tetrahedron itself, so the walk
      // finds one open face where a boundary edge has two.
      {"shell3 with one open face",
       [](LoneTet& t) {
         t.esuel[2] = 1;
         int a = 1, b = 2, germ = 1, n = 0, ierro = 0, idiag = 0, iopen = 0;
         int optet[2], opfac[2];
         shell3(&t.nnode, &t.npoin, &t.nelem, t.intmat.data(), t.esuel.data(), t.tmark.data(),
                &t.mark, &a, &b, &germ, &t.cap, &n, t.el.data(), t.il.data(), &ierro, &idiag,
                &iopen, optet, opfac);
       },
       "  ELEMS IN SHELL "},
      {"ball3mc from a tetrahedron without the vertex",
       [](LoneTet& t) {
         int ip = 5, face = 0, tet = 1, nt = 0, nf = 0, ierro = 0;
         ball3mc(&t.nnode, &t.npoin, &t.nface, &t.nelem, t.bface.data(), t.fsufa.data(),
                 t.intmat.data(), t.esuel.data(), t.fmark.data(), t.tmark.data(), &t.mark, &ip,
                 &face, &tet, &t.cap, &nt, t.el.data(), t.il.data(), &t.cap, &nf, t.fa.data(),
                 t.ifs.data(), &ierro);
       },
       " TET  = ["},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.what);
    int wrong = 0;
    std::string out = dravik::test::capture_stdout([&] {
      for (int round = 0; round < 2000; ++round) {
        LoneTet t;
        wrong += host_jump([&] { c.call(t); }) != DRAVIK_EXIT_TOPOLOGY;
      }
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(out.find(c.report), std::string::npos) << out.substr(0, 500);
    EXPECT_EQ(dravik::detail::entry_depth(), 0);
  }
}

}  // namespace
