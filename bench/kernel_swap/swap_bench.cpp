// Swaps per second on the unit cube cut into n^3 cells of six tetrahedra (n = 55: 998,250
// tetrahedra), its interior vertices jittered so that there is something to improve:
//  1. swapallbest2 over every tetrahedron of the mesh, worst first, in the metric quality;
//  2. isoimprswap, the Euclidean improvement pass (aspect measure), on a fresh copy.
// Usage: bench_kernel_swap [n] [jitter]   (defaults: 55, 0.45).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/volume/swap/best_swap.h"
#include "core/kernel/volume/swap/candidate_quality.h"
#include "core/kernel/volume/swap/improvement_pass.h"
#include "swap_mesh.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;
using dravik::test::SwapMesh;

namespace {

constexpr int ndimn = 3, nnode = 4;

// Worst and mean raw quality of the live tetrahedra, scaled so that the regular one is 1.
void report_quality(const char* when, const SwapMesh& s) {
  double worst = 0, sum = 0;
  int n = 0;
  for (int ie = 1; ie <= s.k.nelem; ++ie) {
    if (!s.live(ie)) continue;
    worst = std::max(worst, s.qelem[ie - 1]);
    sum += s.qelem[ie - 1];
    ++n;
  }
  const double scale = 0.048112522432468816;
  std::printf("  %s: %d tetrahedra, worst quality %.3f, mean %.4f\n", when, n, worst * scale,
              sum / n * scale);
}

bool all_positive(const KernelMesh& k) {
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (k.tet(1, ie) > 0 && !(dravik::test::tet_volume6(k, ie) > 0)) return false;
  return true;
}

void best_sweep(const KernelMesh& mesh) {
  auto t0 = Clock::now();
  // Every swap appends; the slots it frees wait for a compaction the sweep does not make.
  SwapMesh s(mesh, 2 * mesh.nelem);
  s.score();
  const double v0 = s.volume();
  std::printf("swapallbest2 sweep (set up in %.2f s)\n", seconds_since(t0));
  report_quality("before", s);
  const std::vector<int> order = s.worst_first();
  const int merng = 101, icrit = 1;
  const double htar2 = -1.0;
  std::vector<int> lerng(merng);
  int applied = 0, calls = 0, npos = 0, mark = 0;
  t0 = Clock::now();
  for (int ie : order) {
    if (!s.live(ie)) continue;
    int ityp = 0, imem = 0, ierro = 0, nerng = 0;
    ++calls;
    swapallbest2(&ndimn, &nnode, &s.melem, &s.k.nface, &s.k.npoin, &s.k.npoin, &s.k.nelem,
                 &s.k.nface, s.k.coord.data(), s.met.data(), s.k.im(), s.k.ev(), s.coltet.data(),
                 s.k.bf(), s.k.fs(), s.k.lfasu.data(), s.velem.data(), s.qelem.data(),
                 s.helem.data(), &mark, s.k.tmark.data(), s.leswp.data(), &ie, &ityp, &npos, &merng,
                 &nerng, lerng.data(), &icrit, &htar2, &imem, &ierro);
    if (imem != 0) {
      std::printf("  tetrahedron capacity reached after %d calls\n", calls);
      break;
    }
    applied += ityp == 2;
  }
  const double dt = seconds_since(t0);
  std::printf("  %d calls, %d swaps in %.2f s: %.3e calls/s, %.3e swaps/s\n", calls, applied, dt,
              calls / dt, applied / dt);
  report_quality("after", s);
  const double v1 = s.volume();
  std::printf("  volume %.15f -> %.15f (relative change %.1e), every tetrahedron positive: %s\n",
              v0, v1, std::fabs(v1 - v0) / v0, all_positive(s.k) ? "yes" : "NO");
}

void improvement_pass(const KernelMesh& mesh) {
  auto t0 = Clock::now();
  KernelMesh k = mesh;
  const int melem = k.nelem + k.nelem / 5;
  const int mesup = std::max(2 * melem, 4 * k.nelem);
  k.intmat.resize(4 * static_cast<std::size_t>(melem));
  k.esuel.assign(4 * static_cast<std::size_t>(melem), 0);
  std::vector<int> esup1(mesup), lelem(melem), brepf(4, 0);
  std::vector<double> volel(melem), quael(melem), rheel(melem);
  const int nungg = 1, isswp = 0, icrit = 1, nrepf = 0, nblel = 0;
  int nswat = 0;
  double v0 = 0;
  for (int ie = 1; ie <= k.nelem; ++ie) v0 += dravik::test::tet_volume6(k, ie) / 6;
  std::printf("isoimprswap, aspect measure (set up in %.2f s)\n", seconds_since(t0));
  std::fflush(stdout);
  t0 = Clock::now();
  isoimprswap(&ndimn, &nnode, &nungg, &isswp, &icrit, &melem, &mesup, &k.nelem, &k.npoin, &nrepf,
              &nblel, k.im(), k.ev(), esup1.data(), lelem.data(), brepf.data(), k.coord.data(),
              nullptr, volel.data(), quael.data(), rheel.data(), &nswat);
  const double dt = seconds_since(t0);
  double v1 = 0;
  for (int ie = 1; ie <= k.nelem; ++ie) v1 += volel[ie - 1] / 6;
  std::printf("  %d swaps in %.2f s: %.3e swaps/s, %d tetrahedra after\n", nswat, dt, nswat / dt,
              k.nelem);
  std::printf("  volume %.15f -> %.15f (relative change %.1e), every tetrahedron positive: %s\n",
              v0, v1, std::fabs(v1 - v0) / v0, all_positive(k) ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const double jitter = argc > 2 ? std::atof(argv[2]) : 0.45;
  auto t0 = Clock::now();
  KernelMesh m = dravik::test::make_cube(n);
  dravik::test::topo::build_topology(m);
  dravik::test::jitter_interior(m, jitter, 2024);
  std::printf("mesh: %d vertices, %d tetrahedra, %d boundary faces (built in %.2f s)\n", m.npoin,
              m.nelem, m.nface, seconds_since(t0));
  best_sweep(m);
  improvement_pass(m);
  return 0;
}
