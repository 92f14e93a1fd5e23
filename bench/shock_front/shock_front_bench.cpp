// The host on a unit cube whose metric asks for sizes 1:30 across a sinusoidal front; see
// CMakeLists.txt. The input is a structured grid carrying the metric at its vertices; the
// figures are taken on the files the run writes, against the written metric and against the
// analytic one at the new vertices, and the long edges are sorted by where they lie.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/host_case.h"
#include "mesh_readback.h"

namespace {

using namespace dravik::bench;

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 0.1;   // front z = 0.5 + A sin(2 pi x)
constexpr double kRatio = 1.0 / 30;  // normal size / tangential size on the front
constexpr double kWidth = 0.1;       // distance over which the normal size grows back

struct Front {
  double dist;  // distance to the front (first order)
  double n[3];  // unit normal of the front's level set
};

Front front_at(const std::array<double, 3>& p) {
  const double phi = p[2] - 0.5 - kAmplitude * std::sin(2 * kPi * p[0]);
  const double g[3] = {-2 * kPi * kAmplitude * std::cos(2 * kPi * p[0]), 0.0, 1.0};
  const double l = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
  return {std::fabs(phi) / l, {g[0] / l, g[1] / l, g[2] / l}};
}

// Tangential size 1 (before scaling), normal size kRatio on the front.
std::vector<Met> analytic(const std::vector<std::array<double, 3>>& pts, double scale) {
  std::vector<Met> met(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    const Front f = front_at(pts[i]);
    const double hn = kRatio + (1 - kRatio) * std::min(1.0, f.dist / kWidth);
    const double a = 1.0 / (hn * hn) - 1.0;
    const double* n = f.n;
    // I + a n n^T, file order xx xy yy xz yz zz
    met[i] = {scale * (1 + a * n[0] * n[0]), scale * a * n[0] * n[1],
              scale * (1 + a * n[1] * n[1]), scale * a * n[0] * n[2],
              scale * a * n[1] * n[2],       scale * (1 + a * n[2] * n[2])};
  }
  return met;
}

// Where the long edges (metric length above 1.41) lie: on the boundary or inside, near the
// front or away from it, across the front or along it; and how long they are.
void long_edges(const dravik::test::MeshFile& mesh, const std::vector<Met>& met) {
  std::vector<std::array<int, 2>> edges;
  static const int kEdge[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (const auto& t : mesh.tet)
    for (const auto& e : kEdge)
      edges.push_back({std::min(t[e[0]], t[e[1]]), std::max(t[e[0]], t[e[1]])});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::array<int, 2>> boundary;
  for (const auto& t : mesh.tri)
    for (int k = 0; k < 3; ++k)
      boundary.push_back({std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])});
  std::sort(boundary.begin(), boundary.end());
  long total = 0, on_boundary = 0, near = 0, across = 0, very = 0;
  double worst = 0;
  for (const auto& [p, q] : edges) {
    const auto &a = mesh.ver[p - 1], &b = mesh.ver[q - 1];
    const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double l = dravik::test::metric_edge_length(met[p - 1], met[q - 1], e);
    if (l <= 1.41) continue;
    ++total;
    worst = std::max(worst, l);
    very += l > 2.0;
    on_boundary += std::binary_search(boundary.begin(), boundary.end(), std::array<int, 2>{p, q});
    const std::array<double, 3> mid = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    const Front f = front_at(mid);
    near += f.dist < kWidth;
    const double le = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    across += std::fabs(e[0] * f.n[0] + e[1] * f.n[1] + e[2] * f.n[2]) > 0.5 * le;
  }
  if (total == 0) return;
  auto pc = [total](long n) { return 100.0 * n / total; };
  std::printf(
      "  long edges (analytic) %10ld: %.1f %% on the boundary, %.1f %% within %.2g of the "
      "front, %.1f %% across it (over 60 degrees from it), %.1f %% above 2, longest %.2f\n",
      total, pc(on_boundary), pc(near), kWidth, pc(across), pc(very), worst);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> targets;
  std::vector<std::string> extra;
  read_targets(argc, argv, {30000, 200000}, &targets, &extra);
  const int n = 40;
  const Grid grid = cube_grid(n);
  const std::vector<Met> base = analytic(grid.ver, 1.0);
  const double c1 = complexity(grid, base);
  std::printf(
      "dravik host, unit cube, sizes 1:%.0f across the front z = 0.5 + %.2g sin(2 pi x), on a "
      "%d^3 grid (%zu vertices), complexity %.0f\n",
      1 / kRatio, kAmplitude, n, grid.ver.size(), c1);
  for (double target : targets) {
    const TargetRun t = run_target(grid, base, c1, target, "dravik_shock_bench", extra);
    if (!t.ok) continue;
    const auto& mesh = t.mesh;
    const double scale = t.scale;
    const Run& r = t.run;
    const fs::path& dir = t.dir;
    const auto& written = t.written;
    const auto exact = analytic(mesh.ver, scale);
    const auto fw = dravik::test::mesh_figures(mesh, written, 0.71, 1.41);
    const auto fa = dravik::test::mesh_figures(mesh, exact, 0.71, 1.41);
    std::printf("\ntarget %.0f tetrahedra (metric x %.3f)\n", target, scale);
    std::printf("  output                %10zu tetrahedra, %zu vertices, volume %.12f\n",
                mesh.tet.size(), mesh.ver.size(), fw.volume);
    std::printf("  wall time             %10.2f s, CPU %.2f s, peak memory %.1f MiB\n", r.wall, r.cpu,
                r.peak_mib);
    std::printf("  unit edges [0.71,1.41] %8.2f %% (written metric), %.2f %% (analytic)\n",
                100 * fw.unit_share, 100 * fa.unit_share);
    std::printf("  long / short edges    %7.2f / %.2f %% (written), %.2f / %.2f %% (analytic)\n",
                100 * fw.long_share, 100 * fw.short_share, 100 * fa.long_share,
                100 * fa.short_share);
    std::printf("  mean edge length      %10.3f (written), %.3f (analytic)\n", fw.mean_length,
                fa.mean_length);
    std::printf("  quality mean / worst  %10.3f / %.3f (written), %.3f / %.3f (analytic)\n",
                fw.mean_quality, fw.worst_quality, fa.mean_quality, fa.worst_quality);
    long_edges(mesh, exact);
    std::printf("  files and log in %s\n", dir.c_str());
  }
  return 0;
}
