// Time of mstnrmal on n unit normals spread over the whole sphere (a Fibonacci lattice): no
// cap holds them, so the search runs through all pairs and triples before it gives up.
// Usage: bench_kernel_layer_body [n] (default 800, the callers' cap).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/normals/wall_directions.h"

jmp_buf ex_buf__;

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 800;
  std::vector<double> nor(3 * static_cast<size_t>(n));
  const double golden = M_PI * (3 - std::sqrt(5.0));
  for (int i = 0; i < n; ++i) {
    const double z = 1 - 2 * (i + 0.5) / n, r = std::sqrt(1 - z * z);
    nor[3 * i] = r * std::cos(golden * i);
    nor[3 * i + 1] = r * std::sin(golden * i);
    nor[3 * i + 2] = z;
  }
  double dir[3];
  int ndim = 3, ip = 1, ierr = -1;
  const auto t0 = dravik::bench::Clock::now();
  mstnrmal(nor.data(), &n, &ndim, dir, &ip, &ierr);
  const double t = dravik::bench::seconds_since(t0);
  std::printf("mstnrmal  normals %d  ierr %d  time %.3f s\n", n, ierr, t);
  return ierr == 1 ? 0 : 1;
}
