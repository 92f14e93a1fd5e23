// getlenedg with an unknown length law prints its line and ends the run; outside any entry
// point the exit jumps straight to the host, and the line is gone by then: thousands of
// forced exits leak nothing.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "host_jump.h"

namespace {

using dravik::test::host_jump;

TEST(EdgeLengthExit, UnknownLawJumpsToTheHostEveryTime) {
  const double x[3] = {1, 0, 0}, id[6] = {1, 0, 0, 1, 0, 1};
  int wrong = 0;
  std::string out = dravik::test::capture_stdout([&] {
    for (int law = 4; law < 2004; ++law)
      wrong += host_jump([&] { getlenedg(x, id, id, &law); }) != DRAVIK_EXIT_METRIC;
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(out.rfind("  ## ERROR: GETLENEDG: WRONG DISTANCE FUNCTION ", 0), 0u)
      << out.substr(0, 200);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

}  // namespace
