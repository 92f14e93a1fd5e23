// Wall-clock timing shared by the benchmark programs.
#pragma once

#include <chrono>

namespace dravik::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace dravik::bench
