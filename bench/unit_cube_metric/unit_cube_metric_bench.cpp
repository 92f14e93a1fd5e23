// The host on a gmsh mesh of the unit cube under two anisotropic metrics; see CMakeLists.txt.
// The input is written by gmsh in a fresh folder, the metric at its vertices by this program,
// and the figures are taken on the files the run writes against the analytic metric at the
// output vertices (exact edge lengths for the constant metric).
#include <unistd.h>

#include <algorithm>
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
constexpr double kInputSize = 0.05;              // gmsh size of the input mesh
constexpr double kAlong = 0.09, kAcross = 0.03;  // metric sizes

// Sizes kAlong along (cos t, sin t, 0) and kAcross across it; the constant case has t = 0 and
// the turning one t = pi x, half a turn from x = 0 to x = 1.
Met metric_at(const std::array<double, 3>& p, bool turning) {
  const double t = turning ? kPi * p[0] : 0.0;
  const double c = std::cos(t), s = std::sin(t);
  const double a = 1.0 / (kAlong * kAlong), b = 1.0 / (kAcross * kAcross);
  // R diag(a, b, b) R^T, file order xx xy yy xz yz zz
  return {a * c * c + b * s * s, (a - b) * c * s, a * s * s + b * c * c, 0.0, 0.0, b};
}

std::vector<Met> metric_of(const std::vector<std::array<double, 3>>& ver, bool turning) {
  std::vector<Met> met;
  met.reserve(ver.size());
  for (const auto& p : ver) met.push_back(metric_at(p, turning));
  return met;
}

// The unit cube meshed by gmsh at kInputSize into dir/in.mesh.
bool gmsh_cube(const fs::path& dir) {
  std::FILE* g = std::fopen((dir / "cube.geo").c_str(), "w");
  if (g == nullptr) return false;
  std::fprintf(g,
               "SetFactory(\"OpenCASCADE\");\nBox(1) = {0, 0, 0, 1, 1, 1};\n"
               "Mesh.CharacteristicLengthMin = %g;\nMesh.CharacteristicLengthMax = %g;\n",
               kInputSize, kInputSize);
  if (std::fclose(g) != 0) return false;
  const std::string cmd = "cd '" + dir.string() +
                          "' && gmsh cube.geo -3 -format mesh -save_all -o in.mesh > gmsh.log 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct Lengths {
  size_t edges = 0;
  double unit = 0, longer = 0, shorter = 0, mean = 0, longest = 0;
};

Lengths lengths(const dravik::test::MeshFile& mesh, const std::vector<Met>& met) {
  static const int kEdge[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  std::vector<std::array<int, 2>> edges;
  for (const auto& t : mesh.tet)
    for (const auto& e : kEdge)
      edges.push_back({std::min(t[e[0]], t[e[1]]), std::max(t[e[0]], t[e[1]])});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  Lengths r;
  r.edges = edges.size();
  for (const auto& [p, q] : edges) {
    const auto &a = mesh.ver[p - 1], &b = mesh.ver[q - 1];
    const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double l = dravik::test::metric_edge_length(met[p - 1], met[q - 1], e);
    r.unit += l >= 0.71 && l <= 1.41;
    r.longer += l > 1.41;
    r.shorter += l < 0.71;
    r.mean += l;
    r.longest = std::max(r.longest, l);
  }
  const double n = std::max<double>(1.0, static_cast<double>(r.edges));
  r.unit *= 100 / n;
  r.longer *= 100 / n;
  r.shorter *= 100 / n;
  r.mean /= n;
  return r;
}

int run_case(const std::string& name, const std::vector<std::string>& extra) {
  const bool turning = name == "turning";
  const fs::path dir =
      fs::temp_directory_path() / ("dravik_unit_cube_" + name + "_" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (!gmsh_cube(dir)) {
    std::printf("%s: gmsh failed; see %s/gmsh.log\n", name.c_str(), dir.c_str());
    return 1;
  }
  const auto input = dravik::test::read_mesh_file((dir / "in.mesh").string());
  if (!input.ok || !write_metric(dir / "in.sol", metric_of(input.ver, turning))) {
    std::printf("%s: cannot read the gmsh mesh or write the metric in %s\n", name.c_str(),
                dir.c_str());
    return 1;
  }
  const Run r = run_host(dir, extra);
  const auto mesh = dravik::test::read_mesh_file((dir / "out.mesh").string());
  if (r.status != 0 || !mesh.ok) {
    std::printf("%s: run ended with status %d; log in %s/run.log\n", name.c_str(), r.status,
                dir.c_str());
    return 1;
  }
  const auto met = metric_of(mesh.ver, turning);
  const Lengths l = lengths(mesh, met);
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.71, 1.41);
  std::printf("\n%s metric (sizes %.2f along %s, %.2f across), input %zu vertices %zu tetrahedra\n",
              name.c_str(), kAlong, turning ? "(cos pi x, sin pi x, 0)" : "x", kAcross,
              input.ver.size(), input.tet.size());
  std::printf("  output %zu vertices, %zu tetrahedra, %zu edges\n", mesh.ver.size(),
              mesh.tet.size(), l.edges);
  std::printf(
      "  | unit edges [0.71, 1.41] | long > 1.41 | short < 0.71 | mean length | longest "
      "| quality mean / worst | CPU s | wall s |\n");
  std::printf("  | %.2f %% | %.2f %% | %.2f %% | %.3f | %.2f | %.3f / %.3f | %.2f | %.2f |\n",
              l.unit, l.longer, l.shorter, l.mean, l.longest, fig.mean_quality, fig.worst_quality,
              r.cpu, r.wall);
  std::printf("  files and log in %s\n", dir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> cases, extra;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) cases.push_back(argv[i]);
  for (++i; i < argc; ++i) extra.push_back(argv[i]);
  if (cases.empty()) cases = {"constant", "turning"};
  int failed = 0;
  for (const auto& c : cases) {
    if (c != "constant" && c != "turning") {
      std::printf("unknown case %s: constant or turning\n", c.c_str());
      return 2;
    }
    failed += run_case(c, extra);
  }
  return failed == 0 ? 0 : 1;
}
