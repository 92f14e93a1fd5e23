// The host on a unit cube with a shock-like anisotropic metric; see CMakeLists.txt.
//
// The input is a structured cube of n^3 cells (6 tetrahedra each, faces referenced 1..6) that
// carries the analytic metric at its vertices, scaled so that the adapted mesh has about the
// target number of tetrahedra; the run interpolates the metric from it. The figures are taken
// on the files the run writes: the edges against the written metric and against the analytic
// metric at the new vertices.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/input/analytic_metric.h"
#include "core/mesh/options.h"
#include "mesh_readback.h"

// The host's jump buffer: this program calls the engine only for the analytic metric.
jmp_buf ex_buf__;

namespace {

namespace fs = std::filesystem;
using Met = std::array<double, 6>;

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

struct Grid {
  std::vector<std::array<double, 3>> ver;
  std::vector<std::array<int, 4>> tet;
  std::vector<std::array<int, 4>> tri;  // three vertices and the face reference
};

Grid cube_grid(int n) {
  Grid g;
  auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) g.ver.push_back({double(i) / n, double(j) / n, double(k) / n});
  // Six tetrahedra around the main diagonal of each cell, all positive.
  static const int kPath[6][3] = {{1, 3, 7}, {1, 5, 7}, {2, 3, 7}, {2, 6, 7}, {4, 5, 7}, {4, 6, 7}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int c[8];
        for (int b = 0; b < 8; ++b) c[b] = id(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
        for (const auto& p : kPath) {
          std::array<int, 4> t = {c[0], c[p[0]], c[p[1]], c[p[2]]};
          const auto& a = g.ver[t[0] - 1];
          double e[3][3];
          for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 3; ++x) e[m][x] = g.ver[t[m + 1] - 1][x] - a[x];
          const double vol = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                             e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                             e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
          if (vol < 0) std::swap(t[2], t[3]);
          g.tet.push_back(t);
        }
      }
  // Boundary triangles from the tetrahedron faces on the cube's faces.
  static const int kFace[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
  for (const auto& t : g.tet)
    for (const auto& f : kFace)
      for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
          bool on = true;
          for (int m = 0; m < 3; ++m) on = on && g.ver[t[f[m]] - 1][axis] == double(side);
          if (on) g.tri.push_back({t[f[0]], t[f[1]], t[f[2]], 1 + 2 * axis + side});
        }
  return g;
}

bool write_input(const fs::path& dir, const Grid& g, const std::vector<Met>& met) {
  std::FILE* m = std::fopen((dir / "in.mesh").c_str(), "w");
  std::FILE* s = std::fopen((dir / "in.sol").c_str(), "w");
  if (m == nullptr || s == nullptr) return false;
  std::fprintf(m, "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n%zu\n", g.ver.size());
  for (const auto& v : g.ver) std::fprintf(m, "%.17g %.17g %.17g 0\n", v[0], v[1], v[2]);
  std::fprintf(m, "\nTriangles\n%zu\n", g.tri.size());
  for (const auto& t : g.tri) std::fprintf(m, "%d %d %d %d\n", t[0], t[1], t[2], t[3]);
  std::fprintf(m, "\nTetrahedra\n%zu\n", g.tet.size());
  for (const auto& t : g.tet) std::fprintf(m, "%d %d %d %d 1\n", t[0], t[1], t[2], t[3]);
  std::fprintf(m, "\nEnd\n");
  std::fprintf(s, "MeshVersionFormatted 2\n\nDimension 3\n\nSolAtVertices\n%zu\n1 3\n", met.size());
  for (const auto& r : met)
    std::fprintf(s, "%.17g %.17g %.17g %.17g %.17g %.17g\n", r[0], r[1], r[2], r[3], r[4], r[5]);
  std::fprintf(s, "\nEnd\n");
  return std::fclose(m) == 0 && std::fclose(s) == 0;
}

// Integral of sqrt(det M) over the grid (metric averaged over each tetrahedron).
double complexity(const Grid& g, const std::vector<Met>& met) {
  double c = 0.0;
  for (const auto& t : g.tet) {
    Met m{};
    for (int k = 0; k < 4; ++k)
      for (int x = 0; x < 6; ++x) m[x] += 0.25 * met[t[k] - 1][x];
    const double det = m[0] * (m[2] * m[5] - m[4] * m[4]) - m[1] * (m[1] * m[5] - m[4] * m[3]) +
                       m[3] * (m[1] * m[4] - m[2] * m[3]);
    c += std::sqrt(std::max(det, 0.0));
  }
  const int n = static_cast<int>(std::lround(std::cbrt(g.tet.size() / 6.0)));
  return c / (6.0 * n * n * n);
}

struct Run {
  double wall = 0.0, peak_mib = 0.0;
  int status = -1;
};

Run run_host(const fs::path& dir, const std::vector<std::string>& extra) {
  Run r;
  std::fflush(stdout);  // the child must not write this process's pending output again
  const auto t0 = dravik::bench::Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::FILE* log = std::freopen("run.log", "w", stdout);
    if (log == nullptr || dup2(fileno(stdout), 2) < 0) _exit(127);
    std::vector<std::string> words = {"dravik", "-in", "in", "-met", "in", "-out", "out"};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<char*> args;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    execv(DRAVIK_HOST, args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  r.wall = dravik::bench::seconds_since(t0);
  r.peak_mib = ru.ru_maxrss / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Target tetrahedron counts, then after "--" words for dravik (such as -imem 2).
  std::vector<double> targets;
  std::vector<std::string> extra;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) targets.push_back(std::atof(argv[i]));
  for (++i; i < argc; ++i) extra.push_back(argv[i]);
  if (targets.empty()) targets = {250000, 1000000};
  const int n = 30;
  const Grid grid = cube_grid(n);
  const std::vector<Met> base = analytic(grid.ver, 1.0);
  const double c1 = complexity(grid, base);
  std::printf(
      "dravik host, unit cube, analytic metric %d on a %d^3 grid (%zu vertices, %zu "
      "tetrahedra), complexity %.0f\n",
      kFun, n, grid.ver.size(), grid.tet.size(), c1);
  for (double target : targets) {
    // About 6 sqrt(2) regular unit tetrahedra per unit of complexity; this engine gives about
    // 0.9 of that on this case.
    const double want = target / (6.0 * std::sqrt(2.0) * 0.9);
    const double scale = std::pow(want / c1, 2.0 / 3.0);
    const fs::path dir =
        fs::temp_directory_path() / ("dravik_host_bench_" + std::to_string(getpid()) + "_" +
                                     std::to_string(static_cast<long>(target)));
    fs::create_directories(dir);
    std::vector<Met> met = base;
    for (auto& r : met)
      for (double& x : r) x *= scale;
    if (!write_input(dir, grid, met)) {
      std::printf("cannot write the input in %s\n", dir.c_str());
      return 1;
    }
    const Run r = run_host(dir, extra);
    const auto mesh = dravik::test::read_mesh_file((dir / "out.mesh").string());
    if (r.status != 0 || !mesh.ok) {
      std::printf("target %.0f: run ended with status %d; log in %s/run.log\n", target, r.status,
                  dir.c_str());
      continue;
    }
    const auto written = dravik::test::read_metric_file((dir / "out.sol").string());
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
