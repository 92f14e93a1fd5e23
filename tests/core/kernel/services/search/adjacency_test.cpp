#include "core/kernel/services/search/adjacency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

struct Lists {
  std::vector<int> esup1, esup2;
  int nesup = -1;
  std::vector<int> of(int ip) const {
    return {esup1.begin() + esup2[ip - 1], esup1.begin() + esup2[ip]};
  }
};

// Restores the shared chunk count after a test changes it.
struct ChunkCount {
  explicit ChunkCount(int n) : saved(mpp_info.nprol) { mpp_info.nprol = n; }
  ~ChunkCount() { mpp_info.nprol = saved; }
  int saved;
};

// Two tetrahedra sharing the face (5, 1005, 2005), whose vertices agree modulo 1000, and a
// vertex (7) that no element uses.
KernelMesh congruent_pair() {
  KernelMesh m;
  m.npoin = 2100;
  m.coord.assign(3 * m.npoin, 0.0);
  m.intmat = {5, 1005, 2005, 1, 1005, 5, 2005, 2};
  m.nelem = 2;
  m.reset_links();
  return m;
}

struct Builder {
  const char* name;
  bool decreasing;  // the chunked builder lists each chunk's elements in decreasing order
  std::function<Lists(KernelMesh&)> run;
};

Lists sequential(KernelMesh& m, int which) {
  Lists l;
  int nnode = 4, npoi1 = m.npoin + 1, cap = 4 * m.nelem;
  l.esup1.assign(cap, 0);
  l.esup2.assign(npoi1, -1);
  if (which == 0)
    fielsup(&nnode, &m.nelem, &m.npoin, &npoi1, &cap, m.intmat.data(), l.esup1.data(),
            l.esup2.data(), &l.nesup);
  if (which == 1)
    fielsup1(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, &cap, m.intmat.data(), l.esup1.data(),
             l.esup2.data(), &l.nesup);
  if (which == 2)
    fiesupb(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, &cap, m.intmat.data(), l.esup1.data(),
            l.esup2.data(), &l.nesup);
  return l;
}

Lists chunked(KernelMesh& m, int nprol, int mstor_factor) {
  ChunkCount cc(nprol);
  Lists l;
  int nnode = 4, npoi1 = m.npoin + 1, cap = 4 * m.nelem, mstor = mstor_factor * m.npoin;
  l.esup1.assign(cap, 0);
  l.esup2.assign(npoi1, -1);
  std::vector<int> estor(mstor);
  dravik::test::capture_stdout([&] {
    fielsup1p(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, &mstor, &cap, m.intmat.data(),
              l.esup1.data(), l.esup2.data(), estor.data(), &l.nesup);
  });
  return l;
}

TEST(AdjacencyBuilders, AgreeWithBruteForceOnEveryMesh) {
  std::vector<KernelMesh> meshes = {dravik::test::make_cube(1), dravik::test::make_cube(3),
                                    congruent_pair()};
  const std::vector<Builder> builders = {
      {"fielsup", false, [](KernelMesh& m) { return sequential(m, 0); }},
      {"fielsup1", false, [](KernelMesh& m) { return sequential(m, 1); }},
      {"fiesupb", false, [](KernelMesh& m) { return sequential(m, 2); }},
      {"fielsup1p/1", true, [](KernelMesh& m) { return chunked(m, 1, 4); }},
      {"fielsup1p/3", true, [](KernelMesh& m) { return chunked(m, 3, 4); }},
      {"fielsup1p/7 capped by mstor", true, [](KernelMesh& m) { return chunked(m, 7, 2); }},
      {"fielsup1p/512", true, [](KernelMesh& m) { return chunked(m, 512, 1); }},
  };
  for (auto& m : meshes) {
    const auto want = dravik::test::brute_vertex_lists(m);
    // Offsets alone agree with the full builders.
    std::vector<int> offsets(m.npoin + 1);
    int nnode = 4, npoi1 = m.npoin + 1, count = -1;
    fcntsup1(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, m.intmat.data(), offsets.data(), &count);
    EXPECT_EQ(count, 4 * m.nelem);
    for (const auto& b : builders) {
      Lists l = b.run(m);
      EXPECT_EQ(l.nesup, 4 * m.nelem) << b.name;
      EXPECT_EQ(l.esup2, offsets) << b.name;
      for (int ip = 1; ip <= m.npoin; ++ip) {
        auto got = l.of(ip);
        if (b.decreasing) {
          auto sorted = got;
          std::sort(sorted.begin(), sorted.end());
          ASSERT_EQ(sorted, want[ip]) << b.name << " vertex " << ip;
        } else {
          ASSERT_EQ(got, want[ip]) << b.name << " vertex " << ip;
        }
      }
    }
    // With one chunk every list is in decreasing order.
    Lists one = chunked(m, 1, 1);
    for (int ip = 1; ip <= m.npoin; ++ip) {
      auto got = one.of(ip);
      EXPECT_TRUE(std::is_sorted(got.rbegin(), got.rend()));
    }
  }
}

TEST(AdjacencyBuilders, SkipsOnlyNonPositiveSlots) {
  KernelMesh m = dravik::test::make_cube(1);
  m.tet(1, 2) = 0;  // deleted: slots 2..4 still name vertices
  Lists l = sequential(m, 0);
  EXPECT_EQ(l.nesup, 4 * m.nelem - 1);
  const auto want = dravik::test::brute_vertex_lists(m);
  for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_EQ(l.of(ip), want[ip]);
  EXPECT_NE(std::find(want[m.tet(2, 2)].begin(), want[m.tet(2, 2)].end(), 2),
            want[m.tet(2, 2)].end());
}

TEST(FaceNeighbours, AgreeWithBruteForceForEveryChunkCount) {
  std::vector<KernelMesh> meshes = {dravik::test::make_cube(1), dravik::test::make_cube(4),
                                    congruent_pair()};
  for (auto& m : meshes) {
    const auto want = dravik::test::brute_neighbours(m);
    Lists l = sequential(m, 0);
    for (int nprol : {0, 1, 2, 7, 1000}) {
      ChunkCount cc(nprol);
      std::vector<int> esuel(4 * m.nelem, -5);
      int nnode = 4, npoi1 = m.npoin + 1;
      fielsuep(&nnode, &m.nelem, &m.npoin, &npoi1, &l.nesup, m.intmat.data(), l.esup1.data(),
               l.esup2.data(), esuel.data());
      EXPECT_EQ(esuel, want) << "nprol " << nprol;
      for (int ie = 1; ie <= m.nelem; ++ie) {
        int ierro = -1, iprin = 1;
        chkesuen(&nnode, &m.nelem, &m.npoin, &ie, m.intmat.data(), esuel.data(), &ierro, &iprin);
        EXPECT_EQ(ierro, 0);
      }
    }
  }
}

TEST(FaceNeighbours, DeletedElementsAreLeftOut) {
  KernelMesh m = dravik::test::make_cube(2);
  m.tet(1, 5) = 0;  // deleted; slots 2..4 still name a face of its neighbours
  auto want = dravik::test::brute_neighbours(m);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k)
      if (ie == 5 || want[4 * (ie - 1) + k - 1] == 5) want[4 * (ie - 1) + k - 1] = 0;
  Lists l = sequential(m, 0);
  std::vector<int> esuel(4 * m.nelem, -5);
  int nnode = 4, npoi1 = m.npoin + 1;
  fielsuep(&nnode, &m.nelem, &m.npoin, &npoi1, &l.nesup, m.intmat.data(), l.esup1.data(),
           l.esup2.data(), esuel.data());
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(esuel[4 * 4 + k - 1], 0);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) EXPECT_NE(esuel[4 * (ie - 1) + k - 1], 5);
  EXPECT_EQ(esuel, want);
}

TEST(FaceNeighbours, RepeatedVertexIsReportedNotALoop) {
  KernelMesh m = congruent_pair();
  m.intmat = {5, 1005, 1005, 1, 1005, 5, 2005, 2};
  Lists l = sequential(m, 0);
  std::vector<int> esuel(8);
  int nnode = 4, npoi1 = m.npoin + 1;
  std::string text = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                fielsuep(&nnode, &m.nelem, &m.npoin, &npoi1, &l.nesup, m.intmat.data(),
                         l.esup1.data(), l.esup2.data(), esuel.data());
              }),
              DRAVIK_EXIT_TOPOLOGY);
  });
  EXPECT_NE(text.find("  ## ERROR: FIELSUEP: INVALID FACE "), std::string::npos);
}

TEST(AdjacencyBuilders, FullListsAndBadVerticesEndTheRun) {
  KernelMesh m = dravik::test::make_cube(1);
  int nnode = 4, npoi1 = m.npoin + 1, small = 5, nesup = 0;
  std::vector<int> esup1(4 * m.nelem), esup2(npoi1), estor(m.npoin);
  struct Case {
    const char* text;
    int code;
    std::function<void()> call;
  };
  const Case cases[] = {
      {" please increase mxsto in sub fielsup\n needed:        24 current:         5",
       DRAVIK_EXIT_BUFFER,
       [&] {
         fielsup(&nnode, &m.nelem, &m.npoin, &npoi1, &small, m.intmat.data(), esup1.data(),
                 esup2.data(), &nesup);
       }},
      {" needed:      24 current:       5", DRAVIK_EXIT_BUFFER,
       [&] {
         fiesupb(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, &small, m.intmat.data(), esup1.data(),
                 esup2.data(), &nesup);
       }},
      {" please increase mesup in sub fielsup1p", DRAVIK_EXIT_BUFFER,
       [&] {
         int mstor = m.npoin;
         fielsup1p(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, &mstor, &small, m.intmat.data(),
                   esup1.data(), esup2.data(), estor.data(), &nesup);
       }},
      {" error in sub fielsup1p: please increase mstor,", DRAVIK_EXIT_BUFFER,
       [&] {
         int mstor = 2, cap = 24;
         fielsup1p(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, &mstor, &cap, m.intmat.data(),
                   esup1.data(), esup2.data(), estor.data(), &nesup);
       }},
      {" please increase mprol in elsuploop2,", DRAVIK_EXIT_BUFFER,
       [&] {
         ChunkCount cc(513);
         int mstor = m.npoin, cap = 24;
         fielsup1p(&nnode, &nnode, &m.nelem, &m.npoin, &npoi1, &mstor, &cap, m.intmat.data(),
                   esup1.data(), esup2.data(), estor.data(), &nesup);
       }},
      {"  ## ERROR: FIELSUP1: INVALID VERTEX NUMBER ", DRAVIK_EXIT_TOPOLOGY,
       [&] {
         int cap = 24, np = 7;
         fielsup1(&nnode, &nnode, &m.nelem, &np, &npoi1, &cap, m.intmat.data(), esup1.data(),
                  esup2.data(), &nesup);
       }},
  };
  for (const auto& c : cases) {
    int code = 0;
    std::string text = dravik::test::capture_stdout([&] { code = dravik::catch_exit(c.call); });
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST(NeighbourCheck, SameSideNeighbourIsReported) {
  // Two tetrahedra on the same side of their shared face (1,2,3): both have vertex 4.
  KernelMesh m = congruent_pair();
  m.intmat = {1, 2, 3, 4, 2, 1, 3, 4};
  std::vector<int> esuel{0, 0, 0, 2, 0, 0, 0, 1};
  int nnode = 4, ie = 1, ierro = 0, iprin = 1;
  std::string text = dravik::test::capture_stdout([&] {
    chkesuen(&nnode, &m.nelem, &m.npoin, &ie, m.intmat.data(), esuel.data(), &ierro, &iprin);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(text.find(" error in chkesuen: ipoi4= "), std::string::npos);
  EXPECT_NE(text.find(" ielem,ip1-4=        1       1       2       3       4"), std::string::npos);
  iprin = 0;
  text = dravik::test::capture_stdout([&] {
    chkesuen(&nnode, &m.nelem, &m.npoin, &ie, m.intmat.data(), esuel.data(), &ierro, &iprin);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(text, "");

  // A neighbour number beyond the elements is reported, not read.
  esuel = {0, 0, 0, m.nelem + 1000, 0, 0, 0, 0};
  iprin = 1;
  text = dravik::test::capture_stdout([&] {
    chkesuen(&nnode, &m.nelem, &m.npoin, &ie, m.intmat.data(), esuel.data(), &ierro, &iprin);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(text.find(" error in chkesuen: ielem=            1\n      not found in: jelem= "),
            std::string::npos)
      << text;
}

}  // namespace
