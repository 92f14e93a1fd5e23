#include "core/foundation/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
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
  std::smatch m;
  ASSERT_TRUE(
      std::regex_match(out, m,
                       std::regex("  memory used ([0-9]+\\.[0-9]{3}) Gb peak ([0-9]+\\.[0-9]{3})"
                                  "  MAX RAM AVAILABLE ([0-9]+\\.[0-9]{3}) Go\\.\n")))
      << out;
  EXPECT_NEAR(std::stod(m[3]), getMemorySize() / 1073741824.0, 0.001);
  EXPECT_LE(std::stod(m[1]), std::stod(m[3]));
}

}  // namespace
