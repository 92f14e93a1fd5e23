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
#include "bench/jittered_cube.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/volume/optim/volume_optimisation.h"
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
  // Room for the swaps' new tetrahedra between compactions: a tenth of the mesh and more.
  dravik::bench::JitteredCube cube(n, jitter, 2024, 2000, std::max(100, 6 * n * n * n / 10000), 2);
  CavityMesh& c = cube.c;
  KernelMesh& k = c.m();
  KernelMesh& bk = cube.bk;
  int off = 0;
  kr_setvolreinsert(&cube.nopt, cube.iopt.data(), cube.dopt.data(), &off);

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
        c.izor(), &cube.nopt, cube.iopt.data(), cube.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
        &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
        k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
        k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &cube.nsurf, cube.bsurf.data(),
        &cube.ndomn, cube.tagvol.data(), c.d.lpoib.data(), cube.base.data(), c.pmark.data(),
        c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(),
        c.helem.data(), c.aface.data(), c.qface.data(), cube.rface.data(), &cube.iblmet,
        c.colpoi.data(), c.coltet.data(), &cube.npobk, &cube.nbobk, &cube.nelbk, &cube.nfabk,
        bk.coord.data(), cube.lpbbk.data(), cube.bcibk.data(), cube.bcrbk.data(), cube.metbk.data(),
        cube.gerbk.data(), bk.intmat.data(), bk.esuel.data(), bk.bface.data(), bk.fsufa.data(),
        bk.lfasu.data(), cube.rfabk.data(), &cube.marbk, cube.tmrbk.data(), cube.fmrbk.data(),
        &medge, inpoed.data(), ledge.data(), ledg1.data(), ledg2.data(), ledg3.data(), vedge.data(),
        vedg1.data(), c.lpoin.data(), &nstat_qua, stat_qua.data(), &nstat_len, stat_len.data());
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
