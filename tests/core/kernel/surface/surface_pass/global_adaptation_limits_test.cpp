// The global surface adaptation ends the run with the memory code when its work lists cannot be
// had, and leaves the boundary as it found it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "global_adaptation_call.h"
#include "memory_limit.h"

namespace dravik::test {
namespace {

TEST(GlobalSurfaceAdaptationDeathTest, WorkListsThatCannotBeHadEndTheRunWithTheMemoryCode) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#endif
  SurfacePassMesh s("cube.mesh", 0.1, 10);
  const std::vector<int> bface = s.m().bface;
  EXPECT_EXIT(
      {
        limit_memory_to_current_and(64u << 20);
        std::string out;
        const int code = run_adapsrfglo(s, &out, 100000000);
        std::_Exit(code == 5 && s.m().bface == bface ? 5 : 100 + code);
      },
      ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace dravik::test
