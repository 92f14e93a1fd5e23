// A zero-filled scratch array sized by a capacity. Large blocks are mapped straight from the
// system as lazily zeroed pages, so the part of a capacity that a pass never touches costs
// neither time nor memory, where a zero-filled std::vector writes every page of it. (calloc
// alone is not enough: once a block of that size has been freed, the allocator may serve the
// next one from its heap and clear it whole.)
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/foundation/exit.h"

namespace dravik {

// count * size zeroed bytes from malloc, released with free (or grown with realloc) like any
// other; null when they cannot be had (or the product overflows). The pages inside a large
// block are handed back to the system rather than cleared, so that a block the allocator
// serves again from memory an earlier run wrote costs no more than a fresh one: only what the
// caller writes becomes resident.
void* zeroed_block(std::size_t count, std::size_t size);

template <class T>
class ZeroedBuffer {
 public:
  // n elements, all zero; a failed allocation ends the run with code 5.
  explicit ZeroedBuffer(std::size_t n) {
    const std::size_t count = n > 0 ? n : 1;
    if (count > SIZE_MAX / sizeof(T)) raise_exit(DRAVIK_EXIT_MEMORY);
    bytes_ = count * sizeof(T);
    if (bytes_ >= kMapped) {
      void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p == MAP_FAILED) raise_exit(DRAVIK_EXIT_MEMORY);
      p_ = static_cast<T*>(p);
    } else {
      p_ = static_cast<T*>(std::calloc(count, sizeof(T)));
      if (p_ == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
    }
  }
  ~ZeroedBuffer() {
    if (bytes_ >= kMapped)
      munmap(p_, bytes_);
    else
      std::free(p_);
  }
  ZeroedBuffer(const ZeroedBuffer&) = delete;
  ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;

  T* data() const { return p_; }
  T& operator[](std::size_t k) const { return p_[k]; }

 private:
  static constexpr std::size_t kMapped = std::size_t{1} << 20;
  T* p_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace dravik
