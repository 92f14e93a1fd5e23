// The L-BFGS volume optimisation pass kr_optimvol_lbfgs on the unit cube cut into n^3 cells of
// six tetrahedra (n = 32: 196,608 tetrahedra), its interior vertices jittered by 0.3 of the
// spacing, in the metric of size h = 1/n with the unjittered cube as background, under the
// kernel's default options. Prints the time of each of the five cycles (from the report lines
// that open and close them) and the worst and mean normalised quality before and after.
// Usage: bench_kernel_lbfgs_volume [n] [jitter]   (defaults: 32, 0.3).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/jittered_cube.h"
#include "bench/stdout_pipe.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/volume/optim/lbfgs_volume_pass.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::CavityMesh;
using dravik::test::KernelMesh;

namespace {

constexpr int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;

// Worst and mean normalised quality of the live tetrahedra.
void quality_figures(const KernelMesh& k, const std::vector<double>& qelem, double* worst,
                     double* mean) {
  double s = 0, w = 0;
  int n = 0;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    const double q = qelem[ie - 1] * 0.048112522432468816;
    s += q;
    w = std::max(w, q);
    ++n;
  }
  *worst = w;
  *mean = n > 0 ? s / n : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 32;
  const double jitter = argc > 2 ? std::atof(argv[2]) : 0.3;
  auto t0 = Clock::now();
  // The blob work arrays need as many vertex slots as tetrahedra.
  const int nelem = 6 * n * n * n, npoin = (n + 1) * (n + 1) * (n + 1);
  dravik::bench::JitteredCube cube(n, jitter, 2024, nelem - npoin + 1000, 1, 1);
  CavityMesh& c = cube.c;
  KernelMesh& k = c.m();
  KernelMesh& bk = cube.bk;
  setbase(&nnode, &k.npoin, &k.nelem, k.intmat.data(), cube.base.data());

  const int medge = c.mpoin + c.melem + c.mface;
  std::vector<int> inpoed(2 * static_cast<size_t>(medge)), ledge(medge), ledg1(medge), ledg2(medge),
      ledg3(medge);
  std::vector<double> vedge(medge), vedg1(medge), stat_qua(5), stat_len(4);
  const int nstat_qua = 5, nstat_len = 4;
  double worst0 = 0, mean0 = 0;
  quality_figures(k, c.qelem, &worst0, &mean0);
  std::printf("mesh: %d vertices, %d tetrahedra, %d boundary faces (set up in %.2f s)\n", k.npoin,
              k.nelem, k.nface, seconds_since(t0));

  // The cycle boundaries, stamped as the pass prints them.
  std::vector<double> opens, closes;
  dravik::bench::StdoutPipe pipe;
  if (!pipe.open()) return 1;
  t0 = Clock::now();
  std::thread reader([&, in = pipe.reader()] {
    char line[4096];
    while (std::fgets(line, sizeof line, in) != nullptr) {
      if (std::strstr(line, "Breaking constrained elements")) opens.push_back(seconds_since(t0));
      if (std::strstr(line, "smoothing/swap out")) closes.push_back(seconds_since(t0));
    }
    std::fclose(in);
  });
  kr_optimvol_lbfgs(
      c.izor(), &cube.nopt, cube.iopt.data(), cube.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
      &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
      k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
      k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &cube.nsurf, cube.bsurf.data(), &cube.ndomn,
      cube.tagvol.data(), c.d.lpoib.data(), cube.base.data(), c.pmark.data(), c.tmark.data(),
      c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
      c.aface.data(), c.qface.data(), cube.rface.data(), &cube.iblmet, c.colpoi.data(),
      c.coltet.data(), &cube.npobk, &cube.nbobk, &cube.nelbk, &cube.nfabk, bk.coord.data(),
      cube.lpbbk.data(), cube.bcibk.data(), cube.bcrbk.data(), cube.metbk.data(), cube.gerbk.data(),
      bk.intmat.data(), bk.esuel.data(), bk.bface.data(), bk.fsufa.data(), bk.lfasu.data(),
      cube.rfabk.data(), &cube.marbk, cube.tmrbk.data(), cube.fmrbk.data(), &medge, inpoed.data(),
      ledge.data(), ledg1.data(), ledg2.data(), ledg3.data(), vedge.data(), vedg1.data(),
      c.lpoin.data(), &nstat_qua, stat_qua.data(), &nstat_len, stat_len.data());
  pipe.restore();
  reader.join();
  const double total = seconds_since(t0);

  double worst1 = 0, mean1 = 0;
  quality_figures(k, c.qelem, &worst1, &mean1);
  std::printf("kr_optimvol_lbfgs: %.2f s in all\n", total);
  for (size_t i = 0; i < std::min(opens.size(), closes.size()); ++i)
    std::printf("  cycle %zu: %.2f s\n", i, closes[i] - opens[i]);
  std::printf("  quality before: worst %.4f mean %.4f\n", worst0, mean0);
  std::printf("  quality after:  worst %.4f mean %.4f (%d tetrahedra)\n", worst1, mean1, k.nelem);
  return 0;
}
