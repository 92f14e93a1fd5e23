// Edge links of the reconnected surface: the walk around a point of the old local surface,
// and the record and chains of the faces around non-manifold edges.
#include "core/kernel/volume/cavity/boundary_links.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture.h"

namespace dravik::test {
namespace {

TEST(Fndedgvoi, FindsTheBorderLinkAcrossAnEdgeOfThePoint) {
  // An open fan around vertex 1: (1,2,3), (1,3,4), (1,4,5); outside links -71 on (1, 2) and
  // -73 on (1, 5).
  const std::vector<int> bface = {1, 2, 3, 0, 1, 3, 4, 0, 1, 4, 5, 0};
  const std::vector<int> fsufa = {0, 2, -71, 0, 0, 3, 1, 0, 0, -73, 2, 0};
  const int nnode = 4, npoin = 5, nface = 3, ipoin = 1, mfsup = 8;
  struct Case {
    int iface, ipoi2, ifnd;
  };
  const Case cases[] = {{2, 5, -73}, {2, 2, -71}, {3, 2, -71}, {1, 5, -73}, {2, 9, 0}};
  for (const Case& c : cases) {
    std::vector<int> fasup(8), ilsup(8);
    int ifnd = 1, nfsup = 0, ierro = -1;
    fndedgvoi(&nnode, &npoin, &nface, bface.data(), fsufa.data(), &ipoin, &c.iface, &c.ipoi2, &ifnd,
              &mfsup, &nfsup, fasup.data(), ilsup.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(ifnd, c.ifnd) << c.iface << " " << c.ipoi2;
    EXPECT_EQ(fasup[0], c.iface);
    EXPECT_EQ(ilsup[0], 1);
  }
  int ifnd = 1, nfsup = 1, ierro = 0;
  const int bad = 0, two = 2;
  std::vector<int> fasup(8), ilsup(8);
  const std::string out = capture_stdout([&] {
    fndedgvoi(&nnode, &npoin, &nface, bface.data(), fsufa.data(), &ipoin, &bad, &two, &ifnd, &mfsup,
              &nfsup, fasup.data(), ilsup.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nfsup, 0);
  EXPECT_NE(out.find("  ## ERROR: FNDEDGVOI: INVALID FACE "), std::string::npos);
}

TEST(Addnmedge, FrontOfAKnownEdgeOrANewEdge) {
  const int mednm = 2, mfanm = 4;
  std::vector<int> edgnm(3 * mednm), facnm(3 * mfanm);
  int nednm = 0, nfanm = 0, ierro = -1;
  auto add = [&](int a, int b, int f, int e) {
    capture_stdout([&] {
      addnmedge(&a, &b, &f, &e, &mednm, &nednm, edgnm.data(), &mfanm, &nfanm, facnm.data(), &ierro);
    });
    return ierro;
  };
  EXPECT_EQ(add(5, 6, 10, 1), 0);
  EXPECT_EQ(add(6, 5, 11, 2), 0);  // either order: the same edge, put in front
  EXPECT_EQ(nednm, 1);
  EXPECT_EQ(edgnm[2], 2);
  EXPECT_EQ(facnm[3 * 1 + 2], 1);
  EXPECT_EQ(add(7, 8, 12, 3), 0);
  EXPECT_EQ(add(9, 10, 13, 1), 1);  // no third edge
  EXPECT_EQ(add(7, 8, 14, 1), 0);   // the last face slot goes to a known edge only
  EXPECT_EQ(nfanm, 4);
  EXPECT_EQ(add(5, 6, 15, 1), 1);
}

TEST(Updatenmedge, ChainsTheLiveFacesOnce) {
  // Faces 1..4 around one edge, with its local edge 3 in each; face 3 is deleted and face 2
  // listed twice.
  std::vector<int> bface = {1, 2, 5, 0, 1, 2, 6, 0, 0, 2, 7, 0, 2, 1, 8, 0};
  std::vector<int> fsufa(16, 0);
  std::vector<int> fmark(4, 0);
  // edge 1: list 4 -> 3 -> 2 -> 1 -> 5 (face 2 again).
  std::vector<int> edgnm = {1, 2, 4};
  std::vector<int> facnm = {1, 3, 5, 2, 3, 1, 3, 3, 2, 4, 3, 3, 2, 3, 0};
  const int nnode = 4, nednm = 1, mednm = 1, mfanm = 5, nfanm = 5;
  int mark = 10, ierro = -1, nface = 4;
  updatenmedge(nullptr, nullptr, &nnode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &nface, nullptr, bface.data(), fsufa.data(), nullptr, &mark, nullptr, fmark.data(),
               &mednm, &nednm, edgnm.data(), &mfanm, &nfanm, facnm.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(mark, 11);
  // Walk order 4, 2, 1: each holds minus the one before, the head minus the last.
  EXPECT_EQ(fsufa[4 * 3 + 2], -1);
  EXPECT_EQ(fsufa[4 * 1 + 2], -4);
  EXPECT_EQ(fsufa[4 * 0 + 2], -2);
  EXPECT_EQ(fsufa[4 * 2 + 2], 0);
}

}  // namespace
}  // namespace dravik::test
