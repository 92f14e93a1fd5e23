// kr_cart3d_multilev (mode 1) on tests/data/cube.mesh under the metric I / h^2: per level the
// generation's own times (level filter, insertion) and the candidates admitted and inserted;
// the frontal sort's time, the wall time of the call, and the peak resident memory.
// Usage: bench_kernel_multilevel [h]   (default 0.02).
#include <sys/resource.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "multilevel_run.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

double peak_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

bool starts(const std::string& line, const char* head) { return line.rfind(head, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.02;
  // Room for the points of the unit cube at that size, with a margin.
  const int points = static_cast<int>(2.5 / (h * h * h)) + 1000;
  const double mib0 = peak_mib();
  dravik::test::Multilevel f(points, 1 / (h * h));
  const double mib_setup = peak_mib();
  const auto t0 = Clock::now();
  if (setjmp(ex_buf__) != 0) {
    std::fprintf(stderr, "the generation ended the run\n");
    return 1;
  }
  const std::string out = f.run(1);
  const double wall = seconds_since(t0);

  std::printf("cube.mesh, h = %g, kr_cart3d_multilev mode 1\n", h);
  std::istringstream in(out);
  int level = 0;
  for (std::string line; std::getline(in, line);) {
    if (starts(line, " Frontal generation took"))
      std::printf("  frontal sort: %s s\n", line.c_str() + 24);
    if (starts(line, "enmetfil: ")) std::printf("  level %d: %s\n", ++level, line.c_str());
    if (starts(line, "+ ")) std::printf("           %s\n", line.c_str());
    if (starts(line, " TOT TIMES")) std::printf(" %s\n", line.c_str());
  }
  int live = 0;
  for (int e = 1; e <= f.r.m().nelem; ++e) live += f.r.m().tet(1, e) > 0;
  std::printf("  wall time             %10.3f s\n", wall);
  std::printf("  peak memory           %10.1f MiB (%.1f before set-up, %.1f after)\n", peak_mib(),
              mib0, mib_setup);
  std::printf("  vertices              %10d -> %d\n", f.npoi0, f.r.m().npoin);
  std::printf("  live tetrahedra       %10d\n", live);
  return 0;
}
