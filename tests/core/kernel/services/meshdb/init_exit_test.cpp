// invois3 keeps its per-vertex edge table in leased work storage: an exit raised while the
// table is held (a vertex with too many edges) returns the lease before the jump to the
// host, so repeated forced exits neither leak nor leave the table marked as in use.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "host_jump.h"

namespace {

// Triangles only (no tetrahedra): a closed fan of n triangles around vertex 1, so that the
// edge table of vertex 1 needs n entries.
// The work arrays live here, not in the frame the exit jumps over.
struct Fan {
  int npoin, nelem = 0, nface;
  std::vector<int> intmat{0, 0, 0, 0}, esuel{0, 0, 0, 0}, bface, fsufa, lfasu;
  std::vector<int> esup1, esup2, fsup1, lface;
  explicit Fan(int n)
      : npoin(n + 1),
        nface(n),
        fsufa(4 * n, 0),
        lfasu(n, 1),
        esup1(4),
        esup2(n + 3),
        fsup1(3 * n),
        lface(n) {
    for (int i = 0; i < n; ++i) bface.insert(bface.end(), {1, 2 + i, 2 + (i + 1) % n, 0});
  }
  void invois3_run() {
    int nnode = 4, mpoin = npoin + 2, mesup = 4, mfsup = 3 * nface, icor = 0;
    invois3(&nnode, &mpoin, &npoin, &nelem, &nelem, &nface, &mesup, &mfsup, intmat.data(),
            esuel.data(), bface.data(), fsufa.data(), lfasu.data(), esup1.data(), esup2.data(),
            fsup1.data(), lface.data(), &icor);
  }
};

using dravik::test::host_jump;

TEST(Invois3Exit, FullEdgeTableJumpsToTheHostAndFreesTheTable) {
  int wrong = 0;
  std::string out = dravik::test::capture_stdout([&] {
    for (int round = 0; round < 50; ++round) {
      Fan fan(2001);
      wrong += host_jump([&] { fan.invois3_run(); }) != DRAVIK_EXIT_BUFFER;
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(out.find("  ## ERROR: IVOIS3: INCREASE MHASH         2000\n"), std::string::npos);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);

  // The table is free again: a fan that fits builds its links (each edge at vertex 1 is
  // shared by two triangles; the ring edges are free).
  Fan fits(2000);
  int code = -1;
  dravik::test::capture_stdout([&] { code = host_jump([&] { fits.invois3_run(); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fits.fsufa[4 * 0 + 0], 0);     // triangle 1: its ring edge (2, 3) is free,
  EXPECT_EQ(fits.fsufa[4 * 0 + 1], 2);     // it meets triangle 2 across (1, 3)
  EXPECT_EQ(fits.fsufa[4 * 0 + 2], 2000);  // and triangle 2000 across (1, 2)
}

// Each thread has its own table: builds on several threads at once agree.
TEST(Invois3Exit, ThreadsBuildWithTheirOwnTables) {
  std::vector<std::vector<int>> links(4);
  std::vector<int> codes(4, -1);
  dravik::test::capture_stdout([&] {
    std::vector<std::thread> ts;
    for (int k = 0; k < 4; ++k)
      ts.emplace_back([&, k] {
        Fan fan(1500);
        codes[k] = dravik::catch_exit([&] { fan.invois3_run(); });
        links[k] = fan.fsufa;
      });
    for (auto& t : ts) t.join();
  });
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(codes[k], 0);
    EXPECT_EQ(links[k], links[0]);
  }
  EXPECT_EQ(links[0][2], 1500);
}

}  // namespace
