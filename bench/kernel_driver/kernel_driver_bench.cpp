// kr_main on tests/data/cube.mesh under the metric I / h^2, set up as a run (record, background
// copy, localisation): wall time of kr_main, peak resident memory, live tetrahedra produced per
// second, and the share of tetrahedron edges whose metric length lies in [0.7, 1.4].
// Usage: bench_kernel_driver [h]   (default 0.02).
#include <sys/resource.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "core/kernel/base/options/option_slots.h"
#include "kernel_run.h"

jmp_buf ex_buf__;

namespace {

double peak_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.02;
  const int points = static_cast<int>(1.6 / (h * h * h)) + 2000;
  dravik::test::KernelRun r(points);
  std::string out;
  if (r.read("cube.mesh", &out) != 0) {
    std::fprintf(stderr, "set-up failed:\n%s\n", out.c_str());
    return 1;
  }
  r.set_metric(1.0 / (h * h));
  r.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
  const double mib_setup = peak_mib();
  const auto t0 = dravik::bench::Clock::now();
  const int code = r.run(&out);
  const double wall = dravik::bench::seconds_since(t0);
  if (code != 0) {
    std::fprintf(stderr, "kr_main ended with code %d:\n%s\n", code, out.c_str());
    return 1;
  }
  const int tets = r.live_tets();
  long long edges = 0;
  const double share = r.unit_share(0.7, 1.4, &edges);
  std::printf("cube.mesh, h = %g\n", h);
  std::printf("  kr_main wall time     %10.3f s\n", wall);
  std::printf("  peak memory           %10.1f MiB (%.1f after set-up)\n", peak_mib(), mib_setup);
  std::printf("  vertices, tetrahedra  %10d %10d\n", r.msh.npoin, tets);
  std::printf("  tetrahedra per second %10.0f\n", tets / wall);
  std::printf("  unit edges [0.7,1.4]  %10.2f %% of %lld\n", 100.0 * share, edges);
  std::printf("  volume                %.12f, non-positive %d\n", r.volume(), r.non_positive());
  return 0;
}
