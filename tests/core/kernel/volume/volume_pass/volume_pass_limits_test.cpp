// Skipped, the volume pass still needs its work memory: under a small address-space limit the
// work-memory form ends with the memory code where the main form does not.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "core/kernel/base/options/option_slots.h"
#include "host_jump.h"
#include "memory_limit.h"
#include "pass_cube.h"

namespace {

using dravik::test::volume_pass::Cube;

TEST(AdapVolGloLocwkDeathTest, SkippedRunStillNeedsItsMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#endif
  for (bool work_memory : {false, true}) {
    Cube r(10);
    r.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] = 0;
    EXPECT_EXIT(
        {
          dravik::test::limit_memory_to_current_and(std::size_t{32} << 20);
          std::_Exit(dravik::test::host_jump(
              [&r, work_memory] { dravik::test::run_volume_pass(r, work_memory); }));
        },
        testing::ExitedWithCode(work_memory ? 5 : 0), "")
        << work_memory;
  }
}

}  // namespace
