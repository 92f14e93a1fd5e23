// A counted list of the options data takes memory for the values it holds, not for the capacity
// it states.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "capture.h"
#include "heap_in_use.h"
#include "options_text.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::options::list;
using dravik::test::options::TextFile;

TEST(OptionsDataLayerBlock, AListTakesMemoryForItsValuesNotForItsStatedCapacity) {
#ifdef DRAVIK_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer's heap is not measured";
#endif
  TextFile t("2000000000 1 2");
  int mbint = 0, nbint = 0;
  int* lst = nullptr;
  const std::size_t before = dravik::test::heap_in_use();
  capture_stdout([&] { kro_readIntArray(t.f, &mbint, &nbint, &lst); });
  const std::size_t grown = dravik::test::heap_in_use() - before;
  EXPECT_EQ(mbint, 2000000000);
  EXPECT_EQ(list(lst, nbint), (std::vector<int>{1, 2}));
  EXPECT_LT(grown, 1u << 20);
  free(lst);
}

}  // namespace
