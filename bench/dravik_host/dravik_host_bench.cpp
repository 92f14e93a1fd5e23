// The host on a unit cube with a shock-like anisotropic metric; see CMakeLists.txt.
//
// The input is a structured cube of n^3 cells (6 tetrahedra each, faces referenced 1..6) that
// carries the analytic metric at its vertices, scaled so that the adapted mesh has about the
// target number of tetrahedra; the run interpolates the metric from it. The figures are taken
// on the files the run writes: the edges against the written metric and against the analytic
// metric at the new vertices.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/host_case.h"
#include "core/foundation/exit.h"
#include "core/input/analytic_metric.h"
#include "core/mesh/options.h"
#include "mesh_readback.h"

// The host's jump buffer: this program calls the engine only for the analytic metric.
jmp_buf ex_buf__;

namespace {

using namespace dravik::bench;

constexpr int kFun = 6;

// The analytic metric at the points, in file order (xx xy yy xz yz zz), times scale.
std::vector<Met> analytic(const std::vector<std::array<double, 3>>& pts, double scale) {
  DravikParser par;
  dravik_IniParser(&par);
  par.Fun = kFun;
  par.Verbose = 0;
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  std::vector<std::array<double, 3>> xyz = pts;
  msh.coord = reinterpret_cast<kro_double3*>(xyz.data());
  msh.npoin = static_cast<int>(xyz.size());
  std::vector<std::array<double, 6>> rows(pts.size());
  double bb[6] = {0, 1, 0, 1, 0, 1};
  dravik_setmetric1(&par, &msh, bb, msh.npoin, reinterpret_cast<kro_double6*>(rows.data()));
  dravik_FreeParser(&par);
  std::vector<Met> met(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& r = rows[i];  // kernel order m11 m12 m13 m22 m23 m33
    met[i] = {scale * r[0], scale * r[1], scale * r[3], scale * r[2], scale * r[4], scale * r[5]};
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> targets;
  std::vector<std::string> extra;
  read_targets(argc, argv, {250000, 1000000}, &targets, &extra);
  const int n = 30;
  const Grid grid = cube_grid(n);
  const std::vector<Met> base = analytic(grid.ver, 1.0);
  const double c1 = complexity(grid, base);
  std::printf(
      "dravik host, unit cube, analytic metric %d on a %d^3 grid (%zu vertices, %zu "
      "tetrahedra), complexity %.0f\n",
      kFun, n, grid.ver.size(), grid.tet.size(), c1);
  for (double target : targets) {
    const TargetRun t = run_target(grid, base, c1, target, "dravik_host_bench", extra);
    if (!t.ok) continue;
    const auto& mesh = t.mesh;
    const auto& written = t.written;
    const double scale = t.scale;
    const Run& r = t.run;
    const fs::path& dir = t.dir;
    const auto fw = dravik::test::mesh_figures(mesh, written, 0.71, 1.41);
    const auto fa = dravik::test::mesh_figures(mesh, analytic(mesh.ver, scale), 0.71, 1.41);
    std::printf("\ntarget %.0f tetrahedra (metric x %.3f)\n", target, scale);
    std::printf("  output                %10zu tetrahedra, %zu vertices, volume %.12f\n",
                mesh.tet.size(), mesh.ver.size(), fw.volume);
    std::printf("  wall time             %10.2f s\n", r.wall);
    std::printf("  peak memory           %10.1f MiB\n", r.peak_mib);
    std::printf("  output tetrahedra/s   %10.0f\n", mesh.tet.size() / r.wall);
    std::printf("  unit edges [0.71,1.41] %8.2f %% (written metric), %.2f %% (analytic)\n",
                100 * fw.unit_share, 100 * fa.unit_share);
    std::printf("  mean edge length      %10.3f (written), %.3f (analytic)\n", fw.mean_length,
                fa.mean_length);
    std::printf("  quality mean / worst  %10.3f / %.3f (written), %.3f / %.3f (analytic)\n",
                fw.mean_quality, fw.worst_quality, fa.mean_quality, fa.worst_quality);
    std::printf("  files and log in %s\n", dir.c_str());
  }
  return 0;
}
