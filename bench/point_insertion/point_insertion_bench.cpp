// The locating of -insert points; see CMakeLists.txt.
//
// The cube carries the identity metric scaled to its cell size, and the run names a surface id
// the cube does not carry, so that it ends at the door (code 15) right after its input: the time
// beyond the same run without points is the reading and locating of the points and the joining
// of each to the tetrahedra that hold it. The points are drawn inside the cube, away from its
// faces, in a fixed random order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/host_case.h"

namespace {

using namespace dravik::bench;

bool write_points(const fs::path& file, int n) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (f == nullptr) return false;
  std::mt19937 draw(12345);
  std::uniform_real_distribution<double> u(0.02, 0.98);
  std::fprintf(f, "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n%d\n", n);
  for (int i = 0; i < n; ++i) std::fprintf(f, "%.17g %.17g %.17g 0\n", u(draw), u(draw), u(draw));
  std::fprintf(f, "\nEnd\n");
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {3000, 6000, 12000};
  const int n = 30;
  const Grid grid = cube_grid(n);
  const double h = 1.0 / n;
  std::vector<Met> met(grid.ver.size(), Met{1 / (h * h), 0, 1 / (h * h), 0, 0, 1 / (h * h)});
  const fs::path dir = fs::temp_directory_path() / "bench_point_insertion";
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!write_input(dir, grid, met)) return 1;
  const std::vector<std::string> door = {"-adap-surf-ids", "99", "-imem", "2"};
  const Run base = run_host(dir, door);
  std::printf("%zu tetrahedra; input without points: %.2f CPU s (code %d)\n", grid.tet.size(),
              base.cpu, base.status);
  std::printf("%8s %12s %12s %6s\n", "points", "CPU s", "beyond", "code");
  for (int k : counts) {
    if (!write_points(dir / "pts.mesh", k)) return 1;
    std::vector<std::string> words = door;
    words.insert(words.end(), {"-insert", "pts.mesh"});
    const Run r = run_host(dir, words);
    std::printf("%8d %12.2f %12.2f %6d\n", k, r.cpu, r.cpu - base.cpu, r.status);
  }
  fs::remove_all(dir);
  return 0;
}
