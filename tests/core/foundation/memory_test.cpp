#include "core/foundation/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"

namespace {

// Resident size the kernel reports in the process status file, bytes.
size_t status_rss() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

const size_t kMiB = size_t{1} << 20;

TEST(MemoryProbes, PhysicalMemoryIsTheMachines) {
  uint64_t mem = getMemorySize();
  EXPECT_EQ(mem, uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
  EXPECT_GT(mem, 256 * uint64_t{kMiB});
}

TEST(MemoryProbes, ResidentSizesFollowTheStatusFile) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  size_t before = getCurrentRSS();
  ASSERT_GT(before, 0u);
  EXPECT_EQ(before % page, 0u);
  // Touch 64 MiB: both the current and the peak resident size must see it.
  const size_t n = 64 * kMiB;
  std::vector<char> block(n);
  memset(block.data(), 1, n);
  size_t now = getCurrentRSS(), status = status_rss();
  EXPECT_GE(now, before + n - 4 * kMiB);
  EXPECT_NEAR(double(now), double(status), double(4 * kMiB));
  EXPECT_GE(getPeakRSS() + 4 * kMiB, now);  // the peak is kept up to date lazily
  EXPECT_LT(getPeakRSS(), getMemorySize());
  EXPECT_EQ(block[n / 2], 1);
}

TEST(MemoryProbes, ReportInGibibytes) {
  std::string out = dravik::test::capture_stdout([] { kr_printmemory(); });
  double used = -1, peak = -1, total = -1;
  ASSERT_EQ(sscanf(out.c_str(), "  memory used %lf Gb peak %lf  MAX RAM AVAILABLE %lf", &used,
                   &peak, &total),
            3)
      << out;
  char want[160];
  snprintf(want, sizeof want, "  memory used %.3f Gb peak %.3f  MAX RAM AVAILABLE %.3f Go.\n", used,
           peak, total);
  EXPECT_EQ(out, want);  // three decimals each, the whole line
  EXPECT_NEAR(total, getMemorySize() / 1073741824.0, 0.001);
  EXPECT_GT(used, 0.0);
  EXPECT_LE(used, total);
}

}  // namespace
