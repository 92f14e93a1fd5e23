// Mid-edge nodes of a straight surface mesh: one node per manifold edge shared by its faces, one
// per face around a non-manifold edge, kinds and metrics of the new points, and a full point
// table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"

namespace mid_edge_nodes_test {

using dravik::test::capture_stdout;

constexpr int kNconi = 5, kNconr = 2;

// A surface mesh with room for mpoin points, one boundary point per point.
struct Surface {
  int mpoin, npoin, nboun, nface;
  std::vector<double> coord, met, bconr;
  std::vector<int> bface, fsufa, bfaho, bconi, lpoib, fmark;
  int mark = 0, ierro = 0;
  std::vector<int> iwrk1 = std::vector<int>(100);

  Surface(const std::vector<std::array<double, 3>>& xyz, const std::vector<int>& kinds,
          const std::vector<std::array<int, 3>>& faces,
          const std::vector<std::array<int, 3>>& links, int room)
      : mpoin(room),
        npoin(static_cast<int>(xyz.size())),
        nboun(npoin),
        nface(static_cast<int>(faces.size())),
        coord(3 * room),
        met(6 * room),
        bconr(kNconr * room),
        bface(3 * nface),
        fsufa(3 * nface),
        bfaho(3 * nface, -7),
        bconi(kNconi * room),
        lpoib(room),
        fmark(nface) {
    for (int p = 0; p < npoin; ++p) {
      for (int x = 0; x < 3; ++x) coord[3 * p + x] = xyz[p][x];
      met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1;
      lpoib[p] = p + 1;
      bconi[kNconi * p] = p + 1;
      bconi[kNconi * p + 1] = 10 + p;  // reference
      bconi[kNconi * p + 3] = kinds[p];
      bconr[kNconr * p] = 0.5 * p;
    }
    for (int f = 0; f < nface; ++f)
      for (int j = 0; j < 3; ++j) {
        bface[3 * f + j] = faces[f][j];
        fsufa[3 * f + j] = links[f][j];
      }
  }
  void run() {
    const int three = 3, mwrk1 = static_cast<int>(iwrk1.size());
    c2d_inihonodes(&three, &three, &three, &mpoin, &mpoin, &npoin, &nboun, &nface, &kNconi, &kNconr,
                   coord.data(), met.data(), bface.data(), bfaho.data(), fsufa.data(), bconi.data(),
                   bconr.data(), lpoib.data(), fmark.data(), &mark, &mwrk1, iwrk1.data(), &ierro);
  }
  int node(int slot, int f) const { return bfaho[3 * (f - 1) + slot - 1]; }
  int vertex(int j, int f) const { return bface[3 * (f - 1) + j - 1]; }
  int kind(int p) const { return bconi[kNconi * (lpoib[p - 1] - 1) + 3]; }
  const double* xyz(int p) const { return &coord[3 * (p - 1)]; }
  const double* metric(int p) const { return &met[6 * (p - 1)]; }
};

// The unit square cut along (1, 3): corners 1, 2, a line point 3, a surface point 4.
Surface two_faces(int room) {
  return Surface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1, 2}, {{1, 2, 3}, {1, 3, 4}},
                 {{0, 2, 0}, {0, 0, 1}}, room);
}

TEST(MidEdgeNodes, TwoFacesGainFiveNodesTheSharedOneInBoth) {
  Surface s = two_faces(20);
  s.run();
  EXPECT_EQ(s.ierro, 0);
  EXPECT_EQ(s.npoin, 9);
  EXPECT_EQ(s.nboun, 9);
  // Slot k holds the node of the edge from vertex k to the next one, at its middle.
  std::vector<int> seen;
  for (int f = 1; f <= 2; ++f)
    for (int k = 1; k <= 3; ++k) {
      const int n = s.node(k, f), a = s.vertex(k, f), b = s.vertex(k % 3 + 1, f);
      ASSERT_GT(n, 4);
      ASSERT_LE(n, 9);
      for (int x = 0; x < 3; ++x) EXPECT_DOUBLE_EQ(s.xyz(n)[x], 0.5 * (s.xyz(a)[x] + s.xyz(b)[x]));
      seen.push_back(n);
    }
  // Edge (3, 1) of face 1 is edge (1, 3) of face 2.
  EXPECT_EQ(s.node(3, 1), s.node(1, 2));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 5);
  // A new boundary point carries its own number, the records of the edge's first end.
  const int shared = s.node(3, 1);  // made from face 1's edge (3, 1)
  const int ib = s.lpoib[shared - 1];
  EXPECT_EQ(s.bconi[kNconi * (ib - 1)], shared);
  EXPECT_EQ(s.bconi[kNconi * (ib - 1) + 1], 12);
  EXPECT_DOUBLE_EQ(s.bconr[kNconr * (ib - 1)], 1.0);
}

TEST(MidEdgeNodes, KindOfANodeFollowsItsEnds) {
  Surface s = two_faces(20);
  s.run();
  struct Case {
    int slot, face, kind;
    const char* ends;
  } cases[] = {{1, 1, 1, "two corners"},
               {2, 1, 1, "corner and line point"},
               {3, 1, 1, "line point and corner"},
               {2, 2, 2, "line and surface points"},
               {3, 2, 2, "surface point and corner"}};
  for (const Case& c : cases) EXPECT_EQ(s.kind(s.node(c.slot, c.face)), c.kind) << c.ends;
}

TEST(MidEdgeNodes, MetricIsTheGeometricMeanOfTheEnds) {
  Surface s = two_faces(20);
  // Point 3 gets 4 I, point 4 a full metric M: the mean of 4 I and M is 2 sqrt(M).
  for (int k : {0, 3, 5}) s.met[6 * 2 + k] = 4;
  const double m4[6] = {3, 1, 0.5, 2, 0.25, 1.5};
  for (int k = 0; k < 6; ++k) s.met[6 * 3 + k] = m4[k];
  s.run();
  const double* m13 = s.metric(s.node(3, 1));
  const double diag2[6] = {2, 0, 0, 2, 0, 2};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(m13[k], diag2[k], 1e-12) << k;
  const double* m12 = s.metric(s.node(1, 1));
  const double unit[6] = {1, 0, 0, 1, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(m12[k], unit[k], 1e-12) << k;
  // (m / 2)^2 must give M back.
  const double* m34 = s.metric(s.node(2, 2));
  const int ix[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sq = 0;
      for (int k = 0; k < 3; ++k) sq += m34[ix[i][k]] * m34[ix[k][j]] / 4;
      EXPECT_NEAR(sq, m4[ix[i][j]], 1e-10) << i << j;
    }
}

TEST(MidEdgeNodes, NonManifoldEdgeGivesEachFaceItsOwnCoincidentNode) {
  // Three faces on edge (1, 2), chained through negative links.
  Surface s({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}}, {0, 0, 2, 2, 2},
            {{1, 2, 3}, {2, 1, 4}, {1, 2, 5}}, {{0, 0, -2}, {0, 0, -3}, {0, 0, -1}}, 30);
  s.run();
  EXPECT_EQ(s.npoin, 5 + 9);
  const int n1 = s.node(1, 1), n2 = s.node(1, 2), n3 = s.node(1, 3);
  EXPECT_NE(n1, n2);
  EXPECT_NE(n2, n3);
  EXPECT_NE(n1, n3);
  for (int n : {n1, n2, n3}) {
    EXPECT_DOUBLE_EQ(s.xyz(n)[0], 0.5);
    EXPECT_DOUBLE_EQ(s.xyz(n)[1], 0.0);
    EXPECT_DOUBLE_EQ(s.xyz(n)[2], 0.0);
    EXPECT_EQ(s.kind(n), 1);
  }
}

TEST(MidEdgeNodes, DeletedFaceIsLeftAsItWas) {
  Surface s = two_faces(20);
  s.bface[3] = 0;  // face 2 deleted
  s.fsufa[1] = 0;
  s.run();
  EXPECT_EQ(s.npoin, 7);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.node(k, 2), -7);
}

TEST(MidEdgeNodes, FullPointTableStopsAtOnceWithOneMessage) {
  Surface s = two_faces(4);
  const std::string out = capture_stdout([&] { s.run(); });
  EXPECT_EQ(s.ierro, 2);
  EXPECT_EQ(s.npoin, 4);
  EXPECT_EQ(s.nboun, 4);
  EXPECT_EQ(out, " not enough space for ho node creation\n");
  for (int f = 1; f <= 2; ++f)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.node(k, f), -7);
}

}  // namespace mid_edge_nodes_test
