// Wall-clock timing and peak memory shared by the benchmark programs.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace dravik::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The peak resident memory of the process so far, in MB.
inline double peak_resident_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

}  // namespace dravik::bench
