// The loops over live tetrahedra and faces.
#include "core/kernel/base/common/live_entities.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/table.h"

namespace {

using dravik::kernel::for_each_live_face;
using dravik::kernel::for_each_live_face_in;
using dravik::kernel::for_each_live_tet;
using dravik::kernel::for_each_live_tet_in;

// Five tetrahedra, the second and fourth deleted (0 and a negative first entry) with stale
// numbers left in their other slots.
const std::vector<int> kTets = {4, 1, 2, 3, 0, 99, -5, 7, 1, 2, 3, 5, -2, 1, 1, 1, 2, 3, 4, 6};

TEST(LiveEntities, TetrahedraLoopsVisitTheLiveOnesInOrder) {
  const auto im = dravik::table<4>(kTets.data());
  struct Case {
    int first, last;
    std::vector<int> visited;
  };
  const Case cases[] = {
      {1, 5, {1, 3, 5}}, {2, 4, {3}}, {2, 2, {}}, {4, 5, {5}}, {1, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    EXPECT_TRUE(for_each_live_tet_in(im, c.first, c.last, [&](int ie) { seen.push_back(ie); }));
    EXPECT_EQ(seen, c.visited) << c.first << ".." << c.last;
  }
  std::vector<int> seen;
  for_each_live_tet(im, 5, [&](int ie) { seen.push_back(ie); });
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
  EXPECT_TRUE(dravik::kernel::is_live_tet(im, 3));
  EXPECT_FALSE(dravik::kernel::is_live_tet(im, 4));
}

TEST(LiveEntities, ACallbackThatAnswersFalseStopsTheLoop) {
  const auto im = dravik::table<4>(kTets.data());
  std::vector<int> seen;
  const bool done = for_each_live_tet(im, 5, [&](int ie) {
    seen.push_back(ie);
    return ie < 3;
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_TRUE(for_each_live_tet(im, 5, [](int) { return true; }));
}

TEST(LiveEntities, FaceLoopsReadTheFirstVertexOfEveryLeadingDimension) {
  // Faces with three vertices and an owner (leading dimension 4), and the same with one more
  // node each (leading dimension 5): the third face is deleted in both.
  const std::vector<int> faces4 = {1, 2, 3, 1, 2, 3, 4, 1, 0, 9, 9, 1, 3, 4, 1, 2};
  const std::vector<int> faces5 = {1, 2, 3, 1, 7, 2, 3, 4, 1, 7, -3, 9, 9, 1, 7, 3, 4, 1, 2, 7};
  std::vector<int> a, b;
  for_each_live_face(dravik::table<4>(faces4.data()), 4, [&](int f) { a.push_back(f); });
  for_each_live_face(dravik::table(faces5.data(), 5), 4, [&](int f) { b.push_back(f); });
  EXPECT_EQ(a, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(b, a);
  std::vector<int> tail;
  for_each_live_face_in(dravik::table<4>(faces4.data()), 3, 4, [&](int f) { tail.push_back(f); });
  EXPECT_EQ(tail, (std::vector<int>{4}));
}

}  // namespace
