// kr_adapvolglo on tests/data/cube.mesh under the metric I / h^2 (long-edge creation, no
// frontal generation): wall time of the pass, peak resident memory, the pass's own insertion
// rates (points and tetrahedra per second of its insertion phase), and the share of the edges
// joining two interior vertices whose metric length lies in [0.71, 1.41].
// Usage: bench_kernel_volume_pass [h] [frontal mode]   (defaults: 0.02, 0).
#include <sys/resource.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "remesh_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

// The number before `label` on the line that holds it (after a leading word such as
// "speed"), 0 when absent.
double number_before(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return 0;
  const size_t nl = out.rfind('\n', at), start = nl == std::string::npos ? 0 : nl + 1;
  std::string line = out.substr(start, at - start);
  const size_t word = line.find("speed");
  if (word != std::string::npos) line = line.substr(word + 5);
  return std::atof(line.c_str());
}

double peak_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.02;
  const int frontal = argc > 2 ? std::atoi(argv[2]) : 0;
  // Room for the points of the unit cube at that size, with a margin.
  const int points = static_cast<int>(2.5 / (h * h * h)) + 1000;
  const double mib0 = peak_mib();
  dravik::test::RemeshCube r(points, 1 / (h * h));
  dravik::test::KernelMesh& k = r.m();
  r.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] = 1;
  r.iopt[DRAVIK_IOPT_CARTESIAN - 1] = frontal;
  r.iopt[DRAVIK_IOPT_EMPTY_MESH - 1] = 0;
  const int npoi0 = k.npoin;
  const double mib_setup = peak_mib();
  std::string out;
  const auto t0 = Clock::now();
  if (setjmp(ex_buf__) != 0) {
    std::fprintf(stderr, "the pass ended the run\n");
    return 1;
  }
  out = dravik::test::run_volume_pass(r);
  const double wall = seconds_since(t0);

  // The pass's insertion report: "<n> points inserted <m> elements created", then the rates.
  const double nipoi = number_before(out, " points inserted ");
  const size_t line = out.find(" points inserted ");
  double neins = 0;
  if (line != std::string::npos)
    neins = std::atof(out.c_str() + line + std::string(" points inserted ").size());
  const double pts_rate = number_before(out, " pts inserted/sec ");
  const double elt_rate = number_before(out, " elt inserted/sec ");

  int live = 0;
  for (int e = 1; e <= k.nelem; ++e) live += k.tet(1, e) > 0;
  std::size_t total = 0;
  const int unit = r.unit_interior_edges(total);
  std::printf("cube.mesh, h = %g, frontal mode %d\n", h, frontal);
  std::printf("  pass wall time        %10.3f s\n", wall);
  std::printf("  peak memory           %10.1f MiB (%.1f before set-up, %.1f after)\n", peak_mib(),
              mib0, mib_setup);
  std::printf("  vertices              %10d -> %d (%d numbered)\n", npoi0,
              static_cast<int>(k.npoin), k.npoin);
  std::printf("  live tetrahedra       %10d\n", live);
  std::printf(
      "  points inserted       %10.0f  (%.0f per second of insertion, %.0f per second "
      "of pass)\n",
      nipoi, pts_rate, nipoi / wall);
  std::printf("  tetrahedra created    %10.0f  (%.0f per second of insertion)\n", neins, elt_rate);
  std::printf("  unit interior edges   %10d of %zu, share %.4f\n", unit, total,
              total == 0 ? 0.0 : static_cast<double>(unit) / total);
  return 0;
}
