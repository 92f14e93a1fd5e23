// Insertions per second of inssrfedge: sphere.mesh with an isotropic metric of size h, its
// surface edges longer than 1.41 in the metric split pass after pass (each pass on the edges
// listed at its start, longest first) until a pass inserts nothing or the pass limit is reached.
// Only the calls of inssrfedge are timed; the listing of the edges between passes is not.
// Usage: bench_kernel_surface [h] [passes]   (defaults: h = 0.02, 30 passes).
#include <cstdio>
#include <cstdlib>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "surface_stage.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.02;
  const int passes = argc > 2 ? std::atoi(argv[2]) : 30;
  if (setjmp(ex_buf__) != 0) {
    std::printf("the run ended with an exit\n");
    return 1;
  }
  auto t0 = Clock::now();
  dravik::test::KernelMesh mesh;
  const std::string err = dravik::test::read_mesh(dravik::test::data_path("sphere.mesh"), mesh);
  if (!err.empty()) {
    std::printf("%s\n", err.c_str());
    return 1;
  }
  // Room for the points of a sphere of area 4 pi at size h, twice over.
  const int points = static_cast<int>(2 * 4 * 3.14159 / (0.433 * h * h)) + 1000;
  dravik::test::SurfaceStage s(std::move(mesh), points, h);
  std::printf(
      "sphere.mesh: %d vertices, %d tetrahedra, %d boundary faces, size %g (set up in "
      "%.2f s)\n",
      s.m().npoin, s.m().nelem, s.m().nface, h, seconds_since(t0));

  if (std::getenv("BENCH_VERBOSE")) s.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 4;
  double inserting = 0;
  int pass = 0;
  long long listed = 0;
  for (; pass < passes; ++pass) {
    s.list_long_edges(1.41);
    if (s.nelon == 0) break;
    listed += s.nelon;
    const int before = s.nins;
    const auto t1 = Clock::now();
    s.inssrfedge();
    inserting += seconds_since(t1);
    std::printf("pass %2d: %8d long edges, %8d inserted, %8d rejected so far\n", pass + 1, s.nelon,
                s.nins - before, s.nrej);
    if (s.imem != 0) {
      std::printf("out of room (imem = 1)\n");
      break;
    }
    if (s.nins == before) break;
  }
  std::printf(
      "inssrfedge: %d insertions in %.2f s: %.3e insertions/s (%lld edges listed, %d "
      "passes)\n",
      s.nins, inserting, s.nins / inserting, listed, pass);

  t0 = Clock::now();
  s.compact();
  int live = 0;
  for (int f = 1; f <= s.m().nface; ++f) live += s.m().face(1, f) > 0;
  std::printf("final mesh: %d vertices, %d tetrahedra, %d boundary faces (compacted in %.2f s)\n",
              s.m().npoin, s.m().nelem, live, seconds_since(t0));
  return 0;
}
