// See CMakeLists.txt. The run's report lines are read through a pipe as they come, and each
// layer is timed from its banner to its frozen-vertex line.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/stdout_pipe.h"
#include "core/foundation/exit.h"
#include "core/input/parser.h"
#include "core/layer_kit_run/kit_run.h"

jmp_buf ex_buf__;

namespace {

using dravik::bench::Clock;
using dravik::bench::seconds_since;

// n^3 cells of 6 tetrahedra; the six faces carry references 1..6, z = 0 is 5.
void write_cube(const std::string& name, int n) {
  FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) std::exit(1);
  auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
  std::fprintf(f, "MeshVersionFormatted 2\nDimension 3\nVertices\n%d\n", (n + 1) * (n + 1) * (n + 1));
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        std::fprintf(f, "%.17g %.17g %.17g 0\n", double(i) / n, double(j) / n, double(k) / n);
  // The cube cut along its main diagonal into six tetrahedra, each positive.
  static const int kTets[6][4] = {{0, 1, 3, 7}, {0, 1, 7, 5}, {0, 5, 7, 4},
                                  {0, 3, 2, 7}, {0, 2, 6, 7}, {0, 6, 4, 7}};
  std::fprintf(f, "Tetrahedra\n%d\n", 6 * n * n * n);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int c[8];
        for (int b = 0; b < 8; ++b) c[b] = id(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
        for (const auto& t : kTets) std::fprintf(f, "%d %d %d %d 1\n", c[t[0]], c[t[1]], c[t[2]], c[t[3]]);
      }
  // Boundary triangles, outward: each cell face split along the same diagonal as its cells.
  std::vector<std::array<int, 4>> tri;
  auto quad = [&](int a, int b, int c, int d, int ref) {
    tri.push_back({a, b, c, ref});
    tri.push_back({a, c, d, ref});
  };
  for (int u = 0; u < n; ++u)
    for (int v = 0; v < n; ++v) {
      quad(id(u, v, 0), id(u, v + 1, 0), id(u + 1, v + 1, 0), id(u + 1, v, 0), 5);
      quad(id(u, v, n), id(u + 1, v, n), id(u + 1, v + 1, n), id(u, v + 1, n), 6);
      quad(id(0, u, v), id(0, u, v + 1), id(0, u + 1, v + 1), id(0, u + 1, v), 1);
      quad(id(n, u, v), id(n, u + 1, v), id(n, u + 1, v + 1), id(n, u, v + 1), 2);
      quad(id(u, 0, v), id(u + 1, 0, v), id(u + 1, 0, v + 1), id(u, 0, v + 1), 3);
      quad(id(u, n, v), id(u, n, v + 1), id(u + 1, n, v + 1), id(u + 1, n, v), 4);
    }
  std::fprintf(f, "Triangles\n%zu\n", tri.size());
  for (const auto& t : tri) std::fprintf(f, "%d %d %d %d\n", t[0], t[1], t[2], t[3]);
  std::fprintf(f, "End\n");
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const int layers = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string dir = std::filesystem::temp_directory_path() / "bench_layer_kit_run";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  write_cube("cube.mesh", n);
  std::fprintf(stderr, "cube of %d tetrahedra, %d layers\n", 6 * n * n * n, layers);

  dravik::bench::StdoutPipe lines;
  if (!lines.open()) return 1;
  std::vector<double> start(layers + 2, 0.0), stop(layers + 2, 0.0);
  const auto t0 = Clock::now();
  std::thread reader([&] {
    FILE* in = lines.reader();
    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
      int k = 0;
      if (std::sscanf(line, "\t\t\t##### LAYER %d", &k) == 1 && k >= 1 && k <= layers)
        start[k] = seconds_since(t0);
      const char* frozen = std::strstr(line, "points have been frozen at layer ");
      if (frozen && std::sscanf(frozen, "points have been frozen at layer %d", &k) == 1 &&
          k >= 1 && k <= layers) {
        stop[k] = seconds_since(t0);
        // Also at once: a run that does not end still leaves its layers' figures.
        std::fprintf(stderr, "layer %d: %.3f s\n", k, stop[k] - start[k]);
      }
    }
    std::fclose(in);
  });
  std::vector<std::string> words = {"dravik", "-in", "cube", "-out", "layers.meshb",
                                    "-bl-surf-ids", "5", "-bl-initial-spacing", "0.001",
                                    "-bl-grow-factor", "1.2", "-bl-max-layer",
                                    std::to_string(layers), "-bl-hybrid"};
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  DravikParser par{};
  dravik_Parser(static_cast<int>(args.size()), args.data(), &par, nullptr);
  const int code = setjmp(ex_buf__);
  if (code == 0) dravik_runbloom(par);
  const double total = seconds_since(t0);
  lines.restore();
  reader.join();
  std::printf("exit code %d, whole run %.2f s\n", code, total);
  for (int k = 1; k <= layers; ++k)
    if (stop[k] > 0) std::printf("layer %d: %.3f s\n", k, stop[k] - start[k]);
  return code;
}
