// The process-parallel run against one dravik run; see CMakeLists.txt.
//
// The input is a structured cube of 30^3 cells carrying a uniform metric I/h^2, h chosen for
// about the target number of tetrahedra. Each parallel run is a child of this program that
// calls dravik_runpara under its own jump point; the children it forks report their peak
// memory in its error stream (" ... Max. Gb."), the largest of which is printed.
#include <setjmp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/host_case.h"
#include "core/input/parser.h"
#include "core/mesh/options.h"
#include "core/run/parallel_driver.h"
#include "mesh_readback.h"

jmp_buf ex_buf__;

namespace {

using namespace dravik::bench;

// The parallel run in a child process in dir: its wall time, status and the peak of its
// largest process (the driver or a child it waited for).
Run run_parallel(const fs::path& dir, int nproc) {
  Run r;
  std::fflush(stdout);
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::FILE* log = std::freopen("para.log", "w", stdout);
    if (log == nullptr || dup2(fileno(stdout), 2) < 0) _exit(127);
    std::vector<std::string> words = {"dravik",     "-in",    "in.mesh",
                                      "-met",       "in.sol", "-out",
                                      "para.meshb", "-nproc", std::to_string(nproc)};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    static DravikParser par;
    volatile int code = setjmp(ex_buf__);
    if (code == 0) {
      dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
      dravik_runpara(par);
    }
    std::fflush(stdout);
    _exit(code);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  r.wall = seconds_since(t0);
  r.peak_mib = ru.ru_maxrss / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The largest peak the children of a run printed, in MiB.
double child_peak_mib(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  double peak = 0.0;
  while (std::getline(in, line)) {
    const size_t at = line.find("Max. Gb.");
    if (at == std::string::npos) continue;
    const size_t used = line.rfind("Used", at);
    if (used == std::string::npos) continue;
    peak = std::max(peak, 1024.0 * std::atof(line.c_str() + used + 4));
  }
  return peak;
}

void report(const char* label, const Run& r, double child_mib, const fs::path& mesh,
            const fs::path& met) {
  const auto m = dravik::test::read_mesh_file(mesh.string());
  if (r.status != 0 || !m.ok) {
    std::printf("%-12s status %d, no mesh (log in %s)\n", label, r.status,
                mesh.parent_path().c_str());
    return;
  }
  const auto f =
      dravik::test::mesh_figures(m, dravik::test::read_metric_file(met.string()), 0.71, 1.41);
  std::printf("%-12s %8.2f s  run peak %8.0f MiB  child %8.0f MiB  %9zu tets  unit edges %.3f\n",
              label, r.wall, r.peak_mib, child_mib, m.tet.size(), f.unit_share);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> targets;
  std::vector<std::string> extra;
  read_targets(argc, argv, {2e6}, &targets, &extra);
  std::vector<int> procs;
  for (const auto& w : extra) procs.push_back(std::atoi(w.c_str()));
  if (procs.empty()) procs = {1, 2, 4, 8};
  const Grid grid = cube_grid(30);
  for (double target : targets) {
    // This engine makes about 16 tetrahedra per unit volume of a uniform metric of size h
    // (measured: 635 521 for h = 0.02942).
    const double h = std::cbrt(16.2 / target);
    const fs::path dir =
        fs::temp_directory_path() / ("parallel_run_bench_" + std::to_string(getpid()) + "_" +
                                     std::to_string(static_cast<long>(target)));
    fs::create_directories(dir);
    const double d = 1.0 / (h * h);
    if (!write_input(dir, grid, std::vector<Met>(grid.ver.size(), Met{d, 0, d, 0, 0, d}))) {
      std::printf("cannot write the input in %s\n", dir.c_str());
      return 1;
    }
    std::printf("unit cube, uniform size %.4g, target %.0f tetrahedra, folder %s\n", h, target,
                dir.c_str());
    const Run serial = run_host(dir, {});
    report("dravik", serial, 0.0, dir / "out.mesh", dir / "out.sol");
    for (int p : procs) {
      const Run r = run_parallel(dir, p);
      const std::string label = std::to_string(p) + " process" + (p > 1 ? "es" : "");
      report(label.c_str(), r, child_peak_mib(dir / "para.log"), dir / "para.meshb",
             dir / "para.solb");
    }
  }
  return 0;
}
