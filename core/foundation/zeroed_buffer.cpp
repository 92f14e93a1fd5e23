#include "core/foundation/zeroed_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace dravik {

namespace {

// Below this a block is cleared as calloc clears it: the system call would cost more.
constexpr std::size_t kLazyBytes = std::size_t{1} << 18;

std::size_t page_bytes() {
  static const std::size_t page = [] {
    const long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
  }();
  return page;
}

}  // namespace

void* zeroed_block(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  const std::size_t bytes = count * size;
  if (bytes < kLazyBytes) return std::calloc(count, size);
  void* p = std::malloc(bytes);
  if (p == nullptr) return nullptr;
  const std::size_t page = page_bytes();
  auto* first = static_cast<char*>(p);
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  char* lo = first + ((page - at % page) % page);
  char* hi = first + (bytes - (at + bytes) % page);
  std::memset(first, 0, static_cast<std::size_t>(lo - first));
  // Private anonymous pages given back read as zeros again; where they cannot be, clear them.
  if (madvise(lo, static_cast<std::size_t>(hi - lo), MADV_DONTNEED) != 0)
    std::memset(lo, 0, static_cast<std::size_t>(hi - lo));
  std::memset(hi, 0, static_cast<std::size_t>(first + bytes - hi));
  return p;
}

}  // namespace dravik
