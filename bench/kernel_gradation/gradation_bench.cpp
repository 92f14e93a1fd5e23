// Seconds to grade a metric field of about a million vertices (the unit cube cut into n^3
// cells of six tetrahedra, n = 99 by default: 100^3 vertices) on 1 and on 8 threads. The field
// prescribes size 0.002 in a ball of radius 0.1 at the centre and 0.1 elsewhere; factor 1.5,
// mixed-space law, passes until none corrects anything. Usage: bench_kernel_gradation [n].
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "mesh_fixtures.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

// The distinct edges of the tetrahedra, smaller vertex first.
std::vector<int> mesh_edges(const dravik::test::KernelMesh& m) {
  static constexpr int kEdge[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  std::vector<uint64_t> keys;
  keys.reserve(6 * static_cast<size_t>(m.nelem));
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (const auto& e : kEdge) {
      const uint64_t a = m.tet(e[0], ie), b = m.tet(e[1], ie);
      keys.push_back(std::min(a, b) << 32 | std::max(a, b));
    }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<int> inpoed;
  inpoed.reserve(2 * keys.size());
  for (uint64_t k : keys)
    inpoed.insert(inpoed.end(), {static_cast<int>(k >> 32), static_cast<int>(k & 0xffffffffu)});
  return inpoed;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 99;
  auto t0 = Clock::now();
  dravik::test::KernelMesh m = dravik::test::make_cube(n);
  const std::vector<int> edges = mesh_edges(m);
  std::vector<double> input(6 * static_cast<size_t>(m.npoin), 0.0);
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const double* x = m.xyz(ip);
    const double r = std::sqrt((x[0] - 0.5) * (x[0] - 0.5) + (x[1] - 0.5) * (x[1] - 0.5) +
                               (x[2] - 0.5) * (x[2] - 0.5));
    const double h = r < 0.1 ? 0.002 : 0.1;
    double* mm = &input[6 * (ip - 1)];
    mm[0] = mm[3] = mm[5] = 1.0 / (h * h);
  }
  const int nedge = static_cast<int>(edges.size() / 2);
  std::printf("mesh: %d vertices, %d edges (built in %.2f s)\n", m.npoin, nedge, seconds_since(t0));

  double secs[2] = {0, 0};
  const int threads[2] = {1, 8};
  for (int run = 0; run < 2; ++run) {
    std::vector<double> met = input;
    std::vector<int> inpoed = edges, lpoin(m.npoin), iopt(100, 0);
    iopt[DRAVIK_IOPT_THREADS - 1] = threads[run];
    int nopt = 100, ndimn = 3, ilaw = 3, niter = 200, ne = nedge;
    const double sizgra = 1.5, facgra = 0.0;
    std::fflush(stdout);
    t0 = Clock::now();
    gradation3_kovala(&nopt, iopt.data(), &ndimn, &m.npoin, &ne, &sizgra, &ilaw, &niter, &facgra,
                      m.coord.data(), inpoed.data(), met.data(), lpoin.data());
    secs[run] = seconds_since(t0);
  }
  std::printf("\ngradation of %d vertices: %.2f s on 1 thread, %.2f s on 8 threads (x%.2f)\n",
              m.npoin, secs[0], secs[1], secs[0] / secs[1]);
  return 0;
}
