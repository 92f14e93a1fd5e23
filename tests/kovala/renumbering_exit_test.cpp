// An exit that reaches the Hilbert renumbering while it holds its sort tables (a pipeline's
// exit, raised by the wait inside the range sort) releases them before the jump to the host:
// many forced exits in a row leave nothing behind for the leak checker.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "kovala/kovala.h"

namespace {

void exit_in_renumbering(void*) { dravik_ioerror(); }

using dravik::test::host_jump;

TEST(KovalaRenumberingExit, PipelineExitDuringTheRangeSortJumpsOnceAndLeaksNothing) {
  const int n = 12000;  // large enough for the range sort and its pipelines
  std::vector<double> crd(3 * (n + 1));
  for (int i = 3; i < 3 * (n + 1); i++) crd[i] = static_cast<double>((i * 7919) % 1000) / 1000.0;
  const double box[6] = {0, 0, 0, 1, 1, 1};
  std::vector<uint64_t> rows(2 * (n + 1));
  auto* idx = reinterpret_cast<uint64_t(*)[2]>(rows.data());
  const int64_t h = InitParallel(2);
  ASSERT_NE(h, 0);
  int jumps = 0, wrong = 0;
  dravik::test::capture_stdout([&] {
    for (int round = 0; round < 100; ++round) {
      if (LaunchPipeline(h, exit_in_renumbering, nullptr, 0, nullptr) == 0) break;
      int64_t ph = h;
      int nl = n;
      double b[6] = {0, 0, 0, 1, 1, 1};
      const int code = host_jump([&] {
        if (round % 2 == 0)
          HilbertRenumbering(h, n, box, crd.data(), idx);
        else
          hilbertrenumbering(&ph, &nl, b, crd.data(), rows.data());
      });
      jumps += code != 0;
      wrong += code != DRAVIK_EXIT_IO;
    }
  });
  EXPECT_EQ(jumps, 100);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
  // The context is whole: a renumbering without a pending exit completes.
  int ok = 0;
  dravik::test::capture_stdout([&] { ok = HilbertRenumbering(h, n, box, crd.data(), idx); });
  EXPECT_EQ(ok, 1);
  StopParallel(h);
}

}  // namespace
