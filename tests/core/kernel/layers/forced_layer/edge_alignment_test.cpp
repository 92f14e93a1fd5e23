// The scan for the edges best aligned with a direction, on hand-placed far vertices whose
// defects |1 - e.n| are exact: the order of first and second choice, ties, the kind of edge
// admitted, and what a watcher is told.
#include "core/kernel/layers/forced_layer/edge_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using dravik::detail::EdgeChoice;
using dravik::detail::EdgeList;

// Point 1 at the origin, the direction +z. Far vertices: 2 (0,0,2) defect 0, 3 (3,0,4)
// defect 0.2, 4 (0,4,3) defect 0.4, 5 (-3,0,4) defect 0.2 (ties with 3), 6 (0,0,-1) defect 2,
// 7 the origin again (zero length), 8 (0,-3,4) defect 0.2 (ties with 3 and 5).
const std::vector<double> kAlignCoord = {0,  0, 0, 0, 0, 2,  3, 0, 4, 0, 4,  3,
                                         -3, 0, 4, 0, 0, -1, 0, 0, 0, 0, -3, 4};
const double kUp[3] = {0, 0, 1};

struct AlignedScan {
  std::vector<int> pedge, pedfr, eledg;
  int npedg = 0;
  EdgeChoice first, second;
  void run(std::vector<int> far, std::vector<int> faces, bool interior,
           dravik::detail::EdgeScanWatch* watch = nullptr) {
    pedge = far;
    pedfr = faces;
    eledg.clear();
    for (size_t k = 0; k < far.size(); ++k) eledg.push_back(100 + static_cast<int>(k));
    npedg = static_cast<int>(far.size());
    const EdgeList el{npedg, &npedg, pedge.data(), pedfr.data(), eledg.data()};
    dravik::detail::scan_aligned_edges(kAlignCoord.data(), 1, kUp, interior, el, first, second,
                                       watch);
  }
};

TEST(EdgeAlignment, FirstAndSecondChoicesInScanOrder) {
  const struct {
    std::vector<int> far, faces;
    bool interior;
    int first, first_at, second, second_at;
  } cases[] = {
      {{4, 3, 2}, {0, 0, 0}, true, 2, 3, 3, 2},   // a better edge pushes the first down
      {{2, 4, 3}, {0, 0, 0}, true, 2, 1, 3, 3},   // a worse one can still be second
      {{3, 5, 8}, {0, 0, 0}, true, 3, 1, 5, 2},   // ties keep the earlier, first and second
      {{6, 7, 4}, {0, 0, 0}, true, 4, 3, 6, 1},   // zero length skipped, defect 2 second
      {{2, 3, 4}, {0, 9, 9}, true, 2, 1, 0, 0},   // boundary edges left out of a volume scan
      {{2, 3, 4}, {0, 9, 9}, false, 3, 2, 4, 3},  // and only they in a boundary scan
      {{7}, {0}, true, 0, 0, 0, 0},               // nothing to choose
  };
  for (const auto& c : cases) {
    AlignedScan s;
    s.run(c.far, c.faces, c.interior);
    EXPECT_EQ(s.first.is, c.first) << c.far[0];
    EXPECT_EQ(s.first.ied, c.first_at) << c.far[0];
    EXPECT_EQ(s.second.is, c.second) << c.far[0];
    EXPECT_EQ(s.second.ied, c.second_at) << c.far[0];
    if (c.first != 0) {
      EXPECT_EQ(s.first.ie, 100 + c.first_at - 1);
      const double* y = &kAlignCoord[3 * (c.first - 1)];
      EXPECT_DOUBLE_EQ(s.first.nrm, std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]));
    } else {
      EXPECT_EQ(s.first.defect, 1e30);
    }
  }
}

TEST(EdgeAlignment, TheWatcherSeesEveryAdmittedEdgeAndEachNewFirst) {
  struct Recorder final : dravik::detail::EdgeScanWatch {
    std::vector<int> seen, firsts;
    std::vector<double> lmin;
    bool admits(int q) override { return q != 4; }
    void tried(int q, double, const EdgeChoice& first) override {
      seen.push_back(q), lmin.push_back(first.defect);
    }
    void better(const EdgeChoice& e, const double* unit) override {
      firsts.push_back(e.is);
      EXPECT_NEAR(unit[0] * unit[0] + unit[1] * unit[1] + unit[2] * unit[2], 1, 1e-15);
    }
  } w;
  AlignedScan s;
  s.run({3, 4, 7, 5, 2}, {0, 0, 0, 0, 0}, true, &w);
  EXPECT_EQ(w.seen, (std::vector<int>{3, 5, 2}));
  EXPECT_EQ(w.firsts, (std::vector<int>{3, 2}));
  EXPECT_EQ(w.lmin[0], 1e30);
  EXPECT_NEAR(w.lmin[2], 0.2, 1e-15);
  EXPECT_EQ(s.first.is, 2);
  EXPECT_EQ(s.second.is, 3);
}

}  // namespace
