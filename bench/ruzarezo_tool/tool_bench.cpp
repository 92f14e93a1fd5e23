// The metric tool's default mode on a structured cube of n^3 vertices (n = 47: 103,823) with
// test function 5, at degrees 2 and 3: the driver's own phase times, the wall time of the run
// and the peak memory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "ruzarezo/tool/command_line.h"
#include "ruzarezo/tool/metric_driver.h"
#include "trellio/trellio.h"

namespace {

// Six positive tetrahedra per cell of the unit cube's n^3-vertex grid.
void write_cube(const std::string& name, int n) {
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 3);
  auto id = [n](int i, int j, int k) { return 1 + i + n * (j + n * k); };
  ZmfSetKwd(h, ZmfVertices, static_cast<int64_t>(n) * n * n);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        ZmfSetLin(h, ZmfVertices, i / (n - 1.0), j / (n - 1.0), k / (n - 1.0), 0);
  // The six paths from corner 0 to corner 7 of a cell, one tetrahedron each.
  const int path[6][2] = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
  const int64_t cells = static_cast<int64_t>(n - 1) * (n - 1) * (n - 1);
  ZmfSetKwd(h, ZmfTetrahedra, 6 * cells);
  for (int k = 0; k + 1 < n; ++k)
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        auto c = [&](int b) { return id(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1)); };
        for (const auto& p : path) {
          // Corners 0, a, a|b, 7 with a = p[0], b = p[1] - p[0]; the orientation alternates with
          // the parity of the path.
          const int a = c(p[0]), b = c(p[1] | p[0]);
          const bool even =
              (p[0] == 1 && p[1] == 3) || (p[0] == 2 && p[1] == 6) || (p[0] == 4 && p[1] == 5);
          if (even)
            ZmfSetLin(h, ZmfTetrahedra, c(0), a, b, c(7), 0);
          else
            ZmfSetLin(h, ZmfTetrahedra, c(0), b, a, c(7), 0);
        }
      }
  ZmfCloseMesh(h);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 47;
  char dir[] = "/tmp/bench-ruzarezo-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  write_cube("cube.meshb", n);
  std::printf("cube of %d vertices, %lld tetrahedra\n", n * n * n,
              6LL * (n - 1) * (n - 1) * (n - 1));
  for (int pk : {2, 3}) {
    const std::string deg = std::to_string(pk);
    const char* words[] = {"ruzarezo",  "-in", "cube.meshb", "-fun", "5",     "-pk",
                           deg.c_str(), "-c",  "100000",     "-out", "m.solb"};
    RuZarezoParser par;
    gpk_parser(11, const_cast<char**>(words), &par);
    const auto t0 = dravik::bench::Clock::now();
    const int res = gpk_buildpkmet(&par);
    std::printf("pk %d: result %d, wall %.2f s, peak %.0f MB\n", pk, res,
                dravik::bench::seconds_since(t0), dravik::bench::peak_resident_mb());
    gpk_freeparser(&par);
  }
  unlink("cube.meshb");
  unlink("m.solb");
  rmdir(dir);
  return 0;
}
