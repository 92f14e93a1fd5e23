// The line front's memory exit: the work arrays it already made are given back before the jump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/foundation/exit.h"
#include "core/kernel/layers/layer_body/line_distance.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/host_jump.h"
#include "tests/support/memory_limit.h"

namespace {

using namespace dravik::test;

// The line front over a large background surface with room for its first work arrays and not
// for the last; ends the process with the run's exit code after reporting on stderr the heap
// the call left held.
[[noreturn]] void complin_without_room() {
  constexpr int kPoints = 1 << 22;  // 16 MB of ints, 32 MB of reals per work array
  const int ndimn = 3, nnode = 3, npobk = kPoints, nfabk = 0, np = 0, ne = 0;
  // The caller's arrays are reserved but never touched: the run ends before it writes them.
  const std::unique_ptr<double[]> dispw(new double[kPoints]), grapw(new double[3L * kPoints]);
  const std::unique_ptr<int[]> edgwp(new int[kPoints]), pmark(new int[kPoints]);
  int bfabk[3] = {0, 0, 0}, fsubk[3] = {0, 0, 0}, lfabk[1] = {0}, gerfa[1] = {0}, lwted[1] = {0};
  int inpoed[4] = {0, 0, 0, 0}, emark[1] = {0}, mark = 1;
  const double coobk[3] = {0, 0, 0}, coord[3] = {0, 0, 0};
  // The three first arrays take 64 MB; the fourth (32 MB) finds 8 MB left.
  limit_memory_to_current_and(rlim_t{72} << 20);
  const std::size_t before = heap_in_use();
  const int code = host_jump([&] {
    impdist_complin(&ndimn, &nnode, &npobk, &nfabk, coobk, bfabk, fsubk, lfabk, &np, coord, gerfa,
                    &ne, inpoed, lwted, &mark, pmark.get(), emark, dispw.get(), grapw.get(),
                    edgwp.get());
  });
  const std::size_t after = heap_in_use();
  std::fprintf(stderr, "memory exit, heap held: %ld MB\n",
               static_cast<long>((after > before ? after - before : 0) >> 20));
  std::fflush(stderr);
  std::_Exit(code);
}

// The run ends with the memory code, and the work arrays already made are given back before
// the jump.
TEST(LineFrontDeathTest, MemoryExitGivesTheWorkArraysBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's heap and shadow memory leave no address-space limit to test";
#endif
  EXPECT_EXIT(complin_without_room(), testing::ExitedWithCode(DRAVIK_EXIT_MEMORY),
              "heap held: 0 MB");
}

}  // namespace
