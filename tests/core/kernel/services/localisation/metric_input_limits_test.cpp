// An exit inside the metric input gives back what the call made.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "heap_in_use.h"
#include "metric_input_call.h"

namespace {

using dravik::test::data_path;
using dravik::test::localisation::Input;

// An interrupt taken inside the location ends the run with code 13; the file name the call
// made from its argument is given back with the rest (a long name, so that it has a block).
TEST(ItpMet, AnExitInsideGivesEverythingBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's heap is not the one measured";
#endif
  std::string name = data_path("cube");
  ASSERT_EQ(name[0], '/');
  for (int i = 0; i < 100; ++i) name.insert(1, "./");
  Input in;
  std::string out;
  auto interrupted = [&] {
    int ierro = -1;
    dravik_interrupt(1);
    const std::size_t before = dravik::test::heap_in_use();
    const int code = in.call(name, out, ierro);
    const std::size_t after = dravik::test::heap_in_use();
    dravik_interrupt(0);
    EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL) << out;
    return static_cast<long>(after) - static_cast<long>(before);
  };
  dravik::test::capture_stderr([&] {
    // What the first calls make is kept for later ones (work storage, the captured output).
    interrupted();
    interrupted();
    constexpr int kCalls = 8;
    long grown = 0;
    for (int i = 0; i < kCalls; ++i) grown += interrupted();
    // A name held on every call would show as kCalls times its length.
    EXPECT_LT(grown, kCalls * static_cast<long>(name.size()) / 2) << "heap grown by " << grown;
  });
}

}  // namespace
