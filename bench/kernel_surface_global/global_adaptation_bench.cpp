// Surface points per second of the global surface adaptation: kr_adapsrfglo on sphere.mesh at a
// constant size, as a default run sets it up. Prints the time of the pass, the surface points of
// the result per second, and the share of surface edges of near-unit metric length (0.71, 1.41).
// Usage: bench_kernel_surface_global [size]   (default: 0.05).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "global_adaptation_call.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.05;
  const auto t0 = Clock::now();
  dravik::test::SurfacePassMesh s("sphere.mesh", h, 40000);
  const double setup = seconds_since(t0);
  const int nboun0 = s.c.d.nboun;
  std::string out;
  const auto t1 = Clock::now();
  const int code = dravik::test::run_adapsrfglo(s, &out);
  const double t = seconds_since(t1);
  const auto lengths = s.surface_edge_lengths();
  const auto unit = std::count_if(lengths.begin(), lengths.end(),
                                  [](double l) { return l > 0.71 && l < 1.41; });
  std::printf("sphere.mesh  h=%-6g set-up %.2f s | adapsrfglo %.3f s (exit %d, imem %d)\n", h,
              setup, t, code, s.imem);
  std::printf("             surface points %d -> %d, %.0f points/s, unit share %.1f %%, "
              "%d points, %d tetrahedra\n",
              nboun0, s.c.d.nboun, s.c.d.nboun / std::max(t, 1e-9),
              100.0 * unit / std::max<size_t>(lengths.size(), 1), s.m().npoin, s.m().nelem);
  return 0;
}
