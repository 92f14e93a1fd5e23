#include "core/foundation/zeroed_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace {

using dravik::ZeroedBuffer;

long resident_bytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST(ZeroedBuffer, EveryEntryStartsAtZeroAgainAfterAUsedBlockOfTheSameSize) {
  // A small block (heap) and a large one (mapped); the second round must not see the first's data.
  for (std::size_t n : {std::size_t{7}, std::size_t{3} << 20}) {
    for (int round = 0; round < 2; ++round) {
      ZeroedBuffer<int> b(n);
      std::size_t nonzero = 0;
      for (std::size_t k = 0; k < n; ++k) nonzero += b[k] != 0;
      EXPECT_EQ(nonzero, 0u) << "n " << n << " round " << round;
      for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<int>(k) + 1;
      EXPECT_EQ(b.data()[n - 1], static_cast<int>(n));
    }
  }
}

TEST(ZeroedBuffer, UntouchedPartOfALargeCapacityCostsNoMemory) {
  const std::size_t n = std::size_t{512} << 20;  // 512 MB of bytes
  for (int round = 0; round < 3; ++round) {
    const long before = resident_bytes();
    ZeroedBuffer<char> b(n);
    b[0] = 1;
    b[n - 1] = 1;
    EXPECT_LT(resident_bytes() - before, 64L << 20) << "round " << round;
  }
}

TEST(ZeroedBuffer, EmptyRequestGivesAUsableEntry) {
  ZeroedBuffer<double> b(0);
  ASSERT_NE(b.data(), nullptr);
  EXPECT_EQ(b[0], 0.0);
}

}  // namespace
