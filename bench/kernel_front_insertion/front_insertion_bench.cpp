// The front-driven insertion on cube.mesh: candidates on a lattice of spacing h (moved by up to
// h/5 along each axis) under the metric of size h, listed in three rounds of lattice strides
// 4, 2 and 1 and inserted by insvolpoin1 round after round. Prints per round the points
// listed and inserted, the time and the insertions per second, then the mesh and peak memory.
// Usage: bench_kernel_front_insertion [h]   (default 0.02).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "front_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.02;
  const int n = static_cast<int>(std::lround(1 / h));
  const int ncand = (n - 1) * (n - 1) * (n - 1);
  const Clock::time_point t0 = Clock::now();
  dravik::test::front::Front f(ncand, 1 / (h * h));
  f.htar2 = -1;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-0.2 * h, 0.2 * h);
  std::vector<int> lattice;  // stride class of each candidate: the largest of 4, 2, 1 dividing
  const int first = f.m().npoin + 1;
  for (int i = 1; i < n; ++i)
    for (int j = 1; j < n; ++j)
      for (int l = 1; l < n; ++l) {
        const double x[3] = {i * h + u(rng), j * h + u(rng), l * h + u(rng)};
        f.add_candidate(x);
        const int g = i | j | l;
        lattice.push_back(g % 4 == 0 ? 4 : g % 2 == 0 ? 2 : 1);
      }
  std::printf("cube.mesh: %d vertices, %d tetrahedra, %d candidates, h %g (set up in %.2f s)\n",
              f.npoi0, f.m().nelem, ncand, h, seconds_since(t0));
  int total = 0;
  double spent = 0;
  for (int stride : {4, 2, 1}) {
    std::vector<int> list;
    for (int k = 0; k < ncand; ++k)
      if (lattice[k] == stride) list.push_back(first + k);
    dravik::test::front::Counts c;
    const Clock::time_point t1 = Clock::now();
    dravik::test::capture_stdout([&] { c = f.insert(list); });
    const double dt = seconds_since(t1);
    spent += dt;
    total += c.nins;
    std::printf(
        "stride %d: %zu listed, %d inserted, %d rejected in the last sweep, %.3f s, "
        "%.0f insertions/s\n",
        stride, list.size(), c.nins, c.nrej, dt, c.nins / dt);
  }
  int live = 0;
  for (int e = 1; e <= f.m().nelem; ++e) live += f.m().tet(1, e) > 0;
  std::printf("total: %d inserted in %.3f s, %.0f insertions/s; %d live tetrahedra; peak %.0f MB\n",
              total, spent, total / spent, live, dravik::bench::peak_resident_mb());
  return 0;
}
