// Pools with the smallest stacks, the whole engine library linked: the library's static
// thread-local storage, which every thread's stack pays for, stays small, so 16 KiB stacks
// start and run loops, kernel work storage included.
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <vector>

#include "core/foundation/sort.h"
#include "kovala/kovala.h"

namespace {

// Bytes of thread-local storage of the loaded engine library (-1 when it is not found).
long engine_tls_bytes() {
  long bytes = -1;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (std::strstr(info->dlpi_name, "libkro.so") == nullptr) return 0;
        long n = 0;
        for (int k = 0; k < info->dlpi_phnum; ++k)
          if (info->dlpi_phdr[k].p_type == PT_TLS)
            n += static_cast<long>(info->dlpi_phdr[k].p_memsz);
        *static_cast<long*>(out) = n;
        return 1;
      },
      &bytes);
  return bytes;
}

TEST(KovalaSmallStacks, EngineThreadLocalStorageIsSmall) {
  const long bytes = engine_tls_bytes();
  ASSERT_GE(bytes, 0) << "libkro.so is not loaded";
  EXPECT_LE(bytes, 256);
}

struct Work {
  std::vector<int> count;
  std::vector<int> sorted_ok;
};

// Visits its lines and sorts a few values per block through the kernel's work storage.
void visit_and_sort(int beg, int end, int pth, void* arg) {
  auto* w = static_cast<Work*>(arg);
  for (int i = beg; i <= end; i++) w->count[i]++;
  double val[8];
  int order[8], n = 8, dir = 0;
  for (int k = 0; k < n; k++) val[k] = static_cast<double>((beg + 5 * k) % 8);
  rsort(&dir, &n, val, order);
  bool ok = true;
  for (int k = 1; k < n; k++) ok = ok && val[order[k] - 1] >= val[order[k - 1] - 1];
  if (!ok) w->sorted_ok[pth] = 0;
}

TEST(KovalaSmallStacks, PoolsStartAndRunLoops) {
#ifdef __SANITIZE_THREAD__
  GTEST_SKIP() << "the race detector needs larger thread stacks";
#endif
  for (size_t stack : {size_t{1000}, size_t{16384}}) {
    SCOPED_TRACE(stack);
    const int64_t h = InitParallelAttr(2, stack);
    ASSERT_NE(h, 0);
    const int nmblin = 100000;
    const int typ = NewType(h, nmblin);
    ASSERT_GT(typ, 0);
    Work w{std::vector<int>(nmblin + 1, 0), std::vector<int>(2, 1)};
    EXPECT_EQ(LaunchParallel(h, typ, 0, visit_and_sort, &w), 2.0f);
    int wrong = 0;
    for (int i = 1; i <= nmblin; i++) wrong += w.count[i] != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(w.sorted_ok, std::vector<int>(2, 1));
    FreeType(h, typ);
    StopParallel(h);
  }
}

}  // namespace
