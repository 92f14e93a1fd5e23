// Points per second of kr_poifrontalsrf and insertions per second of inssrfpoin0: sphere.mesh
// under an isotropic metric of size h, its surface proposed frontally from its ridge line, then
// the proposed points inserted into the surface and the volume. Only the two calls are timed.
// Usage: bench_kernel_frontal_points [h]   (default: h = 0.02).
#include <cstdio>
#include <cstdlib>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "frontal_stage.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.02;
  if (setjmp(ex_buf__) != 0) {
    std::printf("the run ended with an exit\n");
    return 1;
  }
  auto t0 = Clock::now();
  // Room for the points of a sphere of area 4 pi at size h, twice over.
  const int points = static_cast<int>(2 * 4 * 3.14159 / (0.433 * h * h)) + 1000;
  dravik::test::FrontalStage s("sphere.mesh", h, points);
  std::printf(
      "sphere.mesh: %d vertices, %d tetrahedra, %d boundary faces, front of %zu, size %g "
      "(set up in %.2f s)\n",
      s.m().npoin, s.m().nelem, s.m().nface, s.front.size(), h, seconds_since(t0));
  t0 = Clock::now();
  s.generate(false);
  const double gen = seconds_since(t0);
  const int created = s.m().npoin - s.npoi0;
  std::printf("kr_poifrontalsrf: %d points in %.2f s: %.3e points/s (imem %d)\n", created, gen,
              created / gen, s.imem);
  t0 = Clock::now();
  s.insert();
  const double ins = seconds_since(t0);
  std::printf("inssrfpoin0: %d insertions of %d in %.2f s: %.3e insertions/s (%d refused)\n",
              s.nins, created, ins, s.nins / ins, s.nrej);
  std::printf("peak memory %.0f MB\n", dravik::bench::peak_resident_mb());
  return 0;
}
