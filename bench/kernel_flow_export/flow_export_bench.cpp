// kr_mainoutvik on tests/data/cube.mesh tied to the unit cube of "dravik.inp.ggen", set up as a
// run: wall time of the call (median of a few fresh set-ups), peak resident memory, and the heap
// the end-point octree reserves. Usage: bench_kernel_flow_export [repeats]   (default 5).
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "core/kernel/curved/flow_export/boundary_to_cad.h"
#include "kernel_run.h"
#include "tests/core/io/cube_ggen.h"

jmp_buf ex_buf__;

namespace {

// The call between a jump point and its return: 0, or the run's exit code.
int tie_boundary(DravikMesh& m) {
  const int code = setjmp(ex_buf__);
  if (code != 0) return code;
  kr_mainoutvik(&m.imsh, &m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.npoin,
                &m.nboun, &m.nface, &m.nelem, &m.coord[0][0], m.lpoib, &m.bconi[0][0],
                &m.bconr[0][0], &m.intmat[0][0], &m.esuel[0][0], &m.bface[0][0], &m.fsufa[0][0],
                m.lfasu, &m.mark, m.pmark, m.fmark, m.tmark, m.lpoin, m.vpoin);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravik;
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<double> walls;
  for (int k = 0; k < repeats; ++k) {
    test::KernelRun r(2000);
    std::string out;
    if (r.read("cube.mesh", &out) != 0) {
      std::fprintf(stderr, "set-up failed:\n%s\n", out.c_str());
      return 1;
    }
    DravikMesh& m = r.msh;
    if (chdir(r.dir.c_str()) != 0) return 1;
    std::ofstream("dravik.inp.ggen") << test::CubeFile{}.text();
    // The call reports on standard output: keep it out of the figures.
    std::fflush(stdout);
    FILE* quiet = std::freopen("/dev/null", "w", stdout);
    if (quiet == nullptr) return 1;
    const auto t0 = bench::Clock::now();
    if (tie_boundary(m) != 0) {
      std::fprintf(stderr, "kr_mainoutvik stopped\n");
      return 1;
    }
    walls.push_back(bench::seconds_since(t0));
    std::fflush(stdout);
  }
  std::sort(walls.begin(), walls.end());
  const double octree_mb = 3000002.0 * (11 * sizeof(int) + 6 * sizeof(double)) / 1e6;
  std::fprintf(stderr, "kr_mainoutvik on cube.mesh (141 points, 390 tetrahedra)\n");
  std::fprintf(stderr, "  wall time, median of %d  %10.4f s (min %.4f, max %.4f)\n", repeats,
               walls[walls.size() / 2], walls.front(), walls.back());
  std::fprintf(stderr, "  peak resident memory     %10.1f MB\n", bench::peak_resident_mb());
  std::fprintf(stderr, "  octree heap reserved     %10.1f MB\n", octree_mb);
  return 0;
}
