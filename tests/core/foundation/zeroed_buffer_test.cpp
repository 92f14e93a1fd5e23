#include "core/foundation/zeroed_buffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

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

// The share of the pages of [p, p + n) that are resident.
double resident_share(const void* p, std::size_t n) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(p) / page * page;
  const std::size_t pages = (reinterpret_cast<std::uintptr_t>(p) + n - at + page - 1) / page;
  std::vector<unsigned char> in(pages);
  if (mincore(reinterpret_cast<void*>(at), pages * page, in.data()) != 0) return -1;
  std::size_t resident = 0;
  for (unsigned char c : in) resident += c & 1;
  return static_cast<double>(resident) / static_cast<double>(pages);
}

// A block the allocator serves again from its heap, where an earlier one was written: zeroed
// like calloc's, without becoming resident as calloc's clearing makes it.
TEST(ZeroedBlock, ABlockOfRecycledMemoryIsZeroAndCostsNoMemoryUntilWritten) {
  const std::size_t n = std::size_t{8} << 20;
  // A mapped block freed lifts the allocator's threshold: the next ones come from its heap.
  std::free(std::malloc(n));
  auto recycled = [&](auto allocate) {
    auto* dirty = static_cast<unsigned char*>(std::malloc(n));
    std::memset(dirty, 0xab, n);
    std::free(dirty);
    auto* p = static_cast<unsigned char*>(allocate());
    const double share = p == dirty ? resident_share(p, n) : -1;
    std::size_t nonzero = 0;
    for (std::size_t k = 0; k < n; ++k) nonzero += p[k] != 0;
    EXPECT_EQ(nonzero, 0u);
    std::free(p);
    return share;
  };
  const double cleared = recycled([&] { return std::calloc(n, 1); });
  if (cleared < 0.9) GTEST_SKIP() << "this allocator hands out fresh pages: " << cleared;
  EXPECT_LT(recycled([&] { return dravik::zeroed_block(n, 1); }), 0.01);
}

TEST(ZeroedBlock, SmallAndOverflowingRequests) {
  auto* p = static_cast<int*>(dravik::zeroed_block(3, sizeof(int)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0] | p[1] | p[2], 0);
  std::free(p);
  EXPECT_EQ(dravik::zeroed_block(SIZE_MAX / 2, 4), nullptr);
}

}  // namespace
