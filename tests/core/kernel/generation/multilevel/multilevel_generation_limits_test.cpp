// The multilevel generation without memory for its arrays.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "host_jump.h"
#include "memory_limit.h"
#include "multilevel_run.h"

namespace {

using dravik::test::Multilevel;

// No memory for its arrays ends the run with the memory code, not as a success.
TEST(Cart3dMultilevDeathTest, NoMemoryEndsTheRunWithCode5) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#endif
  Multilevel f(200, 100);
  EXPECT_EXIT(
      {
        dravik::test::limit_memory_to_current_and(std::size_t{32} << 20);
        std::_Exit(dravik::test::host_jump([&f] { f.run(1); }));
      },
      testing::ExitedWithCode(5), "");
}

}  // namespace
