// The volume optimisation pass kr_optimvol on the unit cube cut into n^3 cells of six
// tetrahedra (n = 55: 998,250 tetrahedra), its interior vertices jittered so that there is
// something to improve, in the metric of size h = 1/n with the copy of the unjittered cube as
// background, under the kernel's default options (reinsertion off, as a default run sets it).
// The pass's own report is echoed with the wall time at which each of its lines appeared, from
// which the time per iteration, the moves and swaps per second follow; its INITIAL and FINAL
// QUALITY sections are the histograms before and after.
// Usage: bench_kernel_optim [n] [jitter]   (defaults: 55, 0.45).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/optim/volume_optimisation.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/quality/tet_quality.h"
#include "core/kernel/quality/triangle_quality.h"
#include "swap_mesh.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::CavityMesh;
using dravik::test::KernelMesh;

namespace {

constexpr int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;

struct Line {
  double t;
  std::string text;
};

// Runs fn with standard output going into a pipe read by a thread that stamps each line with
// the time it arrived (standard output being line buffered).
template <class Fn>
std::vector<Line> timed_lines(Clock::time_point t0, Fn fn) {
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const int saved = dup(1);
  dup2(fds[1], 1);
  close(fds[1]);
  std::vector<Line> lines;
  std::thread reader([&] {
    std::string cur;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\n') {
          cur += buf[i];
          continue;
        }
        lines.push_back({seconds_since(t0), cur});
        cur.clear();
      }
    if (!cur.empty()) lines.push_back({seconds_since(t0), cur});
  });
  fn();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  reader.join();
  close(fds[0]);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  // Each line reaches the pipe as it is printed (set before any output).
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const double jitter = argc > 2 ? std::atof(argv[2]) : 0.45;
  auto t0 = Clock::now();
  KernelMesh cube = dravik::test::make_cube(n);
  const KernelMesh straight = cube;
  dravik::test::jitter_interior(cube, jitter, 2024);
  // Room for the swaps' new tetrahedra between compactions: a tenth of the mesh and more.
  CavityMesh c(cube, 2000, std::max(100, cube.nelem / 10000), 2);
  KernelMesh& k = c.m();
  const double h = 1.0 / n;
  for (int ip = 0; ip < c.mpoin; ++ip) {
    double* m = &c.met[6 * static_cast<size_t>(ip)];
    m[0] = m[3] = m[5] = 1 / (h * h);
    m[1] = m[2] = m[4] = 0;
  }
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  {
    const int nnmet = 6, one = 1, icrit = 1;
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
            k.coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
            &icrit, &htar2);
    qualfa(&ndimn, &nnode, &nnmet, &k.npoin, &k.nface, &one, &k.nface, k.bface.data(),
           k.coord.data(), c.met.data(), c.aface.data(), c.qface.data(), &icrit);
  }
  std::vector<double> rface(3 * static_cast<size_t>(c.mface), 0.0);
  for (int f = 1; f <= k.nface; ++f)
    gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], &rface[3 * (f - 1)]);

  // The background: the unjittered cube, its metric as logarithms.
  int npobk = straight.npoin, nbobk = 0, nelbk = straight.nelem, nfabk = straight.nface, marbk = 0;
  KernelMesh bk = straight;
  dravik::test::topo::build_topology(bk);
  std::vector<double> metbk(6 * static_cast<size_t>(npobk), 0.0), rfabk(3 * nfabk), bcrbk(5);
  for (int ip = 0; ip < npobk; ++ip)
    metbk[6 * ip] = metbk[6 * ip + 3] = metbk[6 * ip + 5] = std::log(1 / (h * h));
  std::vector<int> lpbbk(npobk, 0), bcibk(6), tmrbk(nelbk, 0), fmrbk(nfabk, 0), gerbk(c.mpoin, 0),
      base(c.mpoin, 0);
  setbase(&nnode, &k.npoin, &k.nelem, k.intmat.data(), gerbk.data());

  // Options of a default run, every domain selected.
  int nopt = dravik::kernel::nopt, isrf = 0, ndomn = 1, nsurf = 6, iblmet = 0, nd = ndimn;
  std::vector<int> iopt(nopt, 0), tagvol(1, 1), bsurf(4 * nsurf, 0);
  std::vector<double> dopt(nopt, 0.0);
  kr_setopt(&nd, &k.npoin, k.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  int off = 0;
  kr_setvolreinsert(&nopt, iopt.data(), dopt.data(), &off);

  const int medge = c.mpoin + c.melem + c.mface;
  std::vector<int> inpoed(2 * static_cast<size_t>(medge)), ledge(medge), ledg1(medge), ledg2(medge),
      ledg3(medge);
  std::vector<double> vedge(medge), vedg1(medge), stat_qua(5), stat_len(4);
  const int nstat_qua = 5, nstat_len = 4;
  std::printf("mesh: %d vertices, %d tetrahedra, %d boundary faces (set up in %.2f s)\n", k.npoin,
              k.nelem, k.nface, seconds_since(t0));

  t0 = Clock::now();
  const std::vector<Line> lines = timed_lines(t0, [&] {
    kr_optimvol(
        c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin,
        &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
        k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
        c.d.bconi.data(), c.bconr.data(), &nsurf, bsurf.data(), &ndomn, tagvol.data(),
        c.d.lpoib.data(), base.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
        c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
        c.qface.data(), rface.data(), &iblmet, c.colpoi.data(), c.coltet.data(), &npobk, &nbobk,
        &nelbk, &nfabk, bk.coord.data(), lpbbk.data(), bcibk.data(), bcrbk.data(), metbk.data(),
        gerbk.data(), bk.intmat.data(), bk.esuel.data(), bk.bface.data(), bk.fsufa.data(),
        bk.lfasu.data(), rfabk.data(), &marbk, tmrbk.data(), fmrbk.data(), &medge, inpoed.data(),
        ledge.data(), ledg1.data(), ledg2.data(), ledg3.data(), vedge.data(), vedg1.data(),
        c.lpoin.data(), &nstat_qua, stat_qua.data(), &nstat_len, stat_len.data());
  });
  const double total = seconds_since(t0);

  // The report with the times of the iteration lines, then the rates.
  const std::regex it(
      "    Iteration +([0-9]+) +([0-9]+) swap performed +([0-9]+) swap rejected +"
      "([0-9]+) removed +([0-9]+) smoothed ");
  double start = 0, last = 0;
  long swaps = 0, moves = 0;
  int iterations = 0;
  for (const Line& l : lines) {
    std::smatch m;
    if (l.text.find("OPTIMIZING") != std::string::npos) start = last = l.t;
    if (std::regex_match(l.text, m, it)) {
      std::printf("%8.2f s  %s   (%.2f s)\n", l.t, l.text.c_str(), l.t - last);
      last = l.t;
      swaps += std::stol(m[2]);
      moves += std::stol(m[5]);
      ++iterations;
    } else {
      std::printf("%8.2f s  %s\n", l.t, l.text.c_str());
    }
  }
  const double work = last - start;
  std::printf("\nkr_optimvol: %.2f s in all, %d iterations in %.2f s (%.2f s per iteration)\n",
              total, iterations, work, iterations > 0 ? work / iterations : 0.0);
  std::printf("  %ld swaps: %.3e swaps/s;  %ld moves: %.3e moves/s\n", swaps,
              work > 0 ? swaps / work : 0.0, moves, work > 0 ? moves / work : 0.0);
  return 0;
}
