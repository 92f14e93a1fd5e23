// The host's curved road on the square; see CMakeLists.txt. The figures are taken on the files
// the run writes: curved edge lengths by Gauss quadrature along each quadratic edge.
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/curved_file.h"
#include "bench/host_case.h"

// The host's jump buffer, which the engine library refers to; this program only reads files.
jmp_buf ex_buf__;

using namespace dravik::bench;

int main(int argc, char** argv) {
  std::vector<double> sizes;
  std::vector<std::string> extra = {"-pk", "2"};
  int a = 1;
  for (; a < argc && std::string(argv[a]) != "--"; ++a) sizes.push_back(std::atof(argv[a]));
  for (++a; a < argc; ++a) extra.push_back(argv[a]);
  if (sizes.empty()) sizes = {0.01};
  std::printf("dravik host, curved road (-pk 2) on square.mesh, isotropic metric\n");
  for (double h : sizes) {
    const fs::path dir = fs::temp_directory_path() / ("curved_host_bench_" + std::to_string(h));
    fs::create_directories(dir);
    fs::copy_file(SQUARE_MESH, dir / "in.mesh", fs::copy_options::overwrite_existing);
    {
      std::ofstream sol(dir / "in.sol");
      sol << "MeshVersionFormatted 2\nDimension\n3\nSolAtVertices\n145\n1 1\n";
      for (int p = 0; p < 145; ++p) sol << h << "\n";
      sol << "End\n";
    }
    const Run r = run_host(dir, extra);
    std::printf("\nsize %g\n", h);
    if (r.status != 0) {
      std::printf("  run ended with code %d; log in %s\n", r.status, dir.c_str());
      continue;
    }
    const PlaneMesh m = read_plane_mesh((dir / "out.mesh").string());
    const double g[3] = {0.5 - std::sqrt(0.15), 0.5, 0.5 + std::sqrt(0.15)};
    const double w[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    std::set<std::pair<int, int>> seen;
    long edges = 0, unit = 0;
    for (const auto& t : m.tri) {
      const int side[3][3] = {{0, 3, 1}, {1, 4, 2}, {2, 5, 0}};
      for (const auto& s : side) {
        if (!seen.insert({std::min(t[s[0]], t[s[2]]), std::max(t[s[0]], t[s[2]])}).second) continue;
        const auto &pa = m.ver[t[s[0]] - 1], &pn = m.ver[t[s[1]] - 1], &pb = m.ver[t[s[2]] - 1];
        double len = 0;
        for (int q = 0; q < 3; ++q) {
          const double u = g[q];
          const double dx = (4 * u - 3) * pa[0] + (4 - 8 * u) * pn[0] + (4 * u - 1) * pb[0];
          const double dy = (4 * u - 3) * pa[1] + (4 - 8 * u) * pn[1] + (4 * u - 1) * pb[1];
          len += w[q] * std::hypot(dx, dy) / h;
        }
        ++edges;
        unit += len > 0.71 && len < 1.41;
      }
    }
    std::printf("  output                %10zu curved triangles, %zu points\n", m.tri.size(),
                m.ver.size());
    std::printf("  wall time             %10.2f s\n", r.wall);
    std::printf("  peak memory           %10.1f MiB\n", r.peak_mib);
    std::printf("  triangles/s           %10.0f\n", m.tri.size() / r.wall);
    std::printf("  unit curved edges     %10.2f %% of %ld\n", 100.0 * unit / std::max(edges, 1L),
                edges);
    std::printf("  files and log in %s\n", dir.c_str());
  }
  return 0;
}
