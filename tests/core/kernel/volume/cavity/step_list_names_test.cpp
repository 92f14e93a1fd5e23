// The lists of a cavity step and those of a surface edge step are two records with two names:
// a unit that sees both headers (a unity build, a pass that calls both operators) compiles,
// and each name keeps its own layout.
#include <gtest/gtest.h>

#include <type_traits>

#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/volume/cavity/driver_lists.h"

namespace {

using dravik::detail::EdgeStepLists;
using dravik::detail::StepLists;

static_assert(!std::is_same_v<StepLists, EdgeStepLists>);

TEST(StepListNames, CavityAndEdgeStepListsAreTwoRecords) {
  // The cavity's lists carry their capacities; the edge step's its long and short edges.
  const StepLists cavity{};
  const EdgeStepLists edge{};
  EXPECT_EQ(cavity.mneg, 0);
  EXPECT_EQ(cavity.negfac, nullptr);
  EXPECT_EQ(edge.nelon, nullptr);
  EXPECT_EQ(edge.velon, nullptr);
}

}  // namespace
