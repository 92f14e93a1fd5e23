// Runs out of memory on purpose: after limit_memory_to_current() no new mapping succeeds and the
// free memory the heap held is used up, so every later allocation fails. Meant for the child
// process of a death test (what it takes is never given back). The sanitizers' shadow memory
// leaves no limit to set: tests that use it belong to a program marked UNSANITIZED, so that the
// normal build runs them.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace dravik::test {

// The address space may grow by `room` bytes from now on, and no further.
inline void limit_memory_to_current_and(rlim_t room) {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t bytes =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
  const rlimit lim{bytes, bytes};
  setrlimit(RLIMIT_AS, &lim);
}

inline void limit_memory_to_current() {
  limit_memory_to_current_and(0);
  for (std::size_t size :
       {std::size_t{1} << 16, std::size_t{4096}, std::size_t{256}, std::size_t{16}})
    for (;;) {
      void* volatile p = std::malloc(size);
      if (p == nullptr) break;
    }
}

}  // namespace dravik::test
