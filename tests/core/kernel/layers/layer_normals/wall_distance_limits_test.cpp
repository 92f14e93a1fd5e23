// The ring pass's exit: the pass's own field goes back to the heap before the jump.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "floor_wall.h"
#include "tests/support/capture.h"
#include "tests/support/heap_in_use.h"

namespace {

using dravik::test::wall::Floor;

// An interrupt taken where the ring pass leases its ball ends the run with code 13, and the
// pass's own field goes back to the heap before the jump.
TEST(RingPass, AnExitGivesItsFieldBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's heap is not the one measured";
#endif
  Floor w([](const double* x) { return x[2]; }, 0.1, {0, 0, 1});
  constexpr int kCalls = 4;
  std::vector<int> codes;
  long grown = 0;
  auto interrupted = [&] {
    dravik_interrupt(1);
    const std::size_t before = dravik::test::heap_in_use();
    w.call_from_host(true);
    const std::size_t after = dravik::test::heap_in_use();
    dravik_interrupt(0);
    codes.push_back(w.code);
    return static_cast<long>(after) - static_cast<long>(before);
  };
  codes.reserve(kCalls + 2);
  dravik::test::capture_stderr([&] {
    dravik::test::capture_stdout([&] {
      // What the first calls make is kept for later ones (work storage).
      interrupted();
      interrupted();
      for (int i = 0; i < kCalls; ++i) grown += interrupted();
    });
  });
  EXPECT_EQ(codes, std::vector<int>(kCalls + 2, DRAVIK_EXIT_INTERNAL));
  // The field is one real per mesh vertex: held on every call, it would show kCalls times.
  EXPECT_LT(grown, static_cast<long>(sizeof(double)) * w.m.npoin) << "heap grown by " << grown;
}

}  // namespace
