// A unit cube as a structured grid that carries a vertex metric, written as the input of a
// dravik run, and the run itself in a child process: shared by the benches that time the host
// on analytic metrics.
#pragma once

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
#include "mesh_readback.h"

namespace dravik::bench {

namespace fs = std::filesystem;
using Met = std::array<double, 6>;  // file order xx xy yy xz yz zz

struct Grid {
  std::vector<std::array<double, 3>> ver;
  std::vector<std::array<int, 4>> tet;
  std::vector<std::array<int, 4>> tri;  // three vertices and the face reference
};

inline Grid cube_grid(int n) {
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

// A vertex metric file (symmetric matrices, file order).
inline bool write_metric(const fs::path& file, const std::vector<Met>& met) {
  std::FILE* s = std::fopen(file.c_str(), "w");
  if (s == nullptr) return false;
  std::fprintf(s, "MeshVersionFormatted 2\n\nDimension 3\n\nSolAtVertices\n%zu\n1 3\n", met.size());
  for (const auto& r : met)
    std::fprintf(s, "%.17g %.17g %.17g %.17g %.17g %.17g\n", r[0], r[1], r[2], r[3], r[4], r[5]);
  std::fprintf(s, "\nEnd\n");
  return std::fclose(s) == 0;
}

inline bool write_input(const fs::path& dir, const Grid& g, const std::vector<Met>& met) {
  std::FILE* m = std::fopen((dir / "in.mesh").c_str(), "w");
  if (m == nullptr) return false;
  std::fprintf(m, "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n%zu\n", g.ver.size());
  for (const auto& v : g.ver) std::fprintf(m, "%.17g %.17g %.17g 0\n", v[0], v[1], v[2]);
  std::fprintf(m, "\nTriangles\n%zu\n", g.tri.size());
  for (const auto& t : g.tri) std::fprintf(m, "%d %d %d %d\n", t[0], t[1], t[2], t[3]);
  std::fprintf(m, "\nTetrahedra\n%zu\n", g.tet.size());
  for (const auto& t : g.tet) std::fprintf(m, "%d %d %d %d 1\n", t[0], t[1], t[2], t[3]);
  std::fprintf(m, "\nEnd\n");
  return std::fclose(m) == 0 && write_metric(dir / "in.sol", met);
}

// Integral of sqrt(det M) over the grid (metric averaged over each tetrahedron).
inline double complexity(const Grid& g, const std::vector<Met>& met) {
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
  double wall = 0.0, cpu = 0.0, peak_mib = 0.0;  // cpu: the child's user + system seconds
  int status = -1;
};

// The host program `host` run in dir with the words after its name, its output in run.log.
inline Run run_program(const char* host, const fs::path& dir,
                       const std::vector<std::string>& words) {
  Run r;
  std::fflush(stdout);  // the child must not write this process's pending output again
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::FILE* log = std::freopen("run.log", "w", stdout);
    if (log == nullptr || dup2(fileno(stdout), 2) < 0) _exit(127);
    std::vector<std::string> all = {"dravik"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (auto& w : all) args.push_back(w.data());
    args.push_back(nullptr);
    execv(host, args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  r.wall = seconds_since(t0);
  r.cpu =
      ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  r.peak_mib = ru.ru_maxrss / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The host with the words given, in dir, its output in dir/run.log; the host named by
// DRAVIK_BENCH_HOST when set (another build, for figures side by side), else this build's.
inline Run run_host_words(const fs::path& dir, const std::vector<std::string>& words) {
  const char* other = std::getenv("DRAVIK_BENCH_HOST");
  return run_program(other != nullptr && *other != '\0' ? other : DRAVIK_HOST, dir, words);
}

// The host on dir/in.mesh with its metric dir/in.sol, writing dir/out.mesh, and the extra words.
inline Run run_host(const fs::path& dir, const std::vector<std::string>& extra) {
  std::vector<std::string> words = {"-in", "in", "-met", "in", "-out", "out"};
  words.insert(words.end(), extra.begin(), extra.end());
  return run_host_words(dir, words);
}

// Target tetrahedron counts, then after "--" words for dravik (such as -imem 2); the defaults
// when no count is given.
inline void read_targets(int argc, char** argv, const std::vector<double>& defaults,
                         std::vector<double>* targets, std::vector<std::string>* extra) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) targets->push_back(std::atof(argv[i]));
  for (++i; i < argc; ++i) extra->push_back(argv[i]);
  if (targets->empty()) *targets = defaults;
}

// One run of the host on the grid with its metric scaled for about `target` tetrahedra, in a
// fresh folder under the temporary directory named after tag: the metric scale, the run, and
// the mesh and metric it wrote (ok false, with the reason printed, when there are none).
struct TargetRun {
  bool ok = false;
  double scale = 1.0;
  fs::path dir;
  Run run;
  dravik::test::MeshFile mesh;
  std::vector<Met> written;
};

inline TargetRun run_target(const Grid& grid, const std::vector<Met>& base, double c1,
                            double target, const std::string& tag,
                            const std::vector<std::string>& extra) {
  TargetRun t;
  // About 6 sqrt(2) regular unit tetrahedra per unit of complexity; this engine gives about
  // 0.9 of that.
  const double want = target / (6.0 * std::sqrt(2.0) * 0.9);
  t.scale = std::pow(want / c1, 2.0 / 3.0);
  t.dir = fs::temp_directory_path() /
          (tag + "_" + std::to_string(getpid()) + "_" + std::to_string(static_cast<long>(target)));
  fs::create_directories(t.dir);
  std::vector<Met> met = base;
  for (auto& r : met)
    for (double& x : r) x *= t.scale;
  if (!write_input(t.dir, grid, met)) {
    std::printf("cannot write the input in %s\n", t.dir.c_str());
    return t;
  }
  t.run = run_host(t.dir, extra);
  t.mesh = dravik::test::read_mesh_file((t.dir / "out.mesh").string());
  if (t.run.status != 0 || !t.mesh.ok) {
    std::printf("target %.0f: run ended with status %d; log in %s/run.log\n", target, t.run.status,
                t.dir.c_str());
    return t;
  }
  t.written = dravik::test::read_metric_file((t.dir / "out.sol").string());
  t.ok = true;
  return t;
}

}  // namespace dravik::bench
