// See CMakeLists.txt. The mesh is set up as for a run (record, background, localisation) under
// the metric lambda I; the wall surface carries the layers, every surface that touches it is
// excluded from them. The run's lines go through a pipe to a reader that stamps the banners of
// the layer growth, so each stage is timed from its banner to the next one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/stdout_pipe.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/run/run_entries.h"
#include "host_jump.h"
#include "in_folder.h"
#include "kernel_run.h"

jmp_buf ex_buf__;

namespace {

using dravik::bench::Clock;
using dravik::bench::seconds_since;

// The times of one layer's banners, seconds from the start of the run (0: not seen).
struct LayerMarks {
  double banner = 0, normals = 0, extrusion = 0, insertion = 0, inserted = 0, statistics = 0;
  int wall_points = 0, new_points = 0;
};

bool starts(const char* line, const char* text) {
  return std::strncmp(line, text, std::strlen(text)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mesh = argc > 1 ? argv[1] : "part.mesh";
  const int wall = argc > 2 ? std::atoi(argv[2]) : 7;
  const double lambda = argc > 3 ? std::atof(argv[3]) : 400.0;
  const int layers = argc > 4 ? std::atoi(argv[4]) : 1;
  // Room for the volume stage that follows the layers: the box's volume in unit cells, and more.
  const int points = static_cast<int>(4.0 * std::pow(lambda, 1.5)) + 20000;
  dravik::test::KernelRun r(points);
  std::string out;
  if (r.read(mesh, &out) != 0) {
    std::fprintf(stderr, "set-up failed:\n%s\n", out.c_str());
    return 1;
  }
  // The wall, and every surface that meets it excluded.
  std::set<int> wall_points;
  for (int f = 0; f < r.msh.nface; ++f)
    if (r.msh.lfasu[f] == wall)
      for (int j = 0; j < 3; ++j) wall_points.insert(r.msh.bface[f][j]);
  for (int s = 1; s <= r.msh.nsurf; ++s) r.msh.bsurf[s - 1][2] = s == wall ? 1 : 0;
  for (int f = 0; f < r.msh.nface; ++f) {
    const int s = r.msh.lfasu[f];
    if (s == wall || s < 1 || s > r.msh.nsurf) continue;
    for (int j = 0; j < 3; ++j)
      if (wall_points.count(r.msh.bface[f][j]) != 0) r.msh.bsurf[s - 1][2] = -1;
  }
  r.iopt(DRAVIK_IOPT_BL_KIND) = 3;
  r.iopt(DRAVIK_IOPT_BL_LAYERS) = layers;
  r.dopt(DRAVIK_DOPT_BL_FIRST_HEIGHT) = 0.1 / std::sqrt(lambda);
  r.dopt(DRAVIK_DOPT_BL_GROWTH) = 1.2;
  r.set_metric(lambda);

  dravik::bench::StdoutPipe lines;
  if (!lines.open()) return 1;
  std::vector<LayerMarks> marks(static_cast<size_t>(layers) + 2);
  double prism = 0, grown = 0, written = 0;
  std::string mesh_line;
  const auto t0 = Clock::now();
  std::thread reader([&] {
    FILE* in = lines.reader();
    char line[4096];
    int k = 0;
    while (std::fgets(line, sizeof line, in)) {
      const double t = seconds_since(t0);
      int n = 0, nv = 0;
      if (starts(line, " --- (V) Calling kr_blprism")) prism = t;
      if (std::sscanf(line, " --- (V) Layer %d", &n) == 1 && n >= 1 && n <= layers) {
        k = n;
        marks[k].banner = t;
      }
      if (k < 1) continue;
      LayerMarks& m = marks[k];
      if (starts(line, " --- (V) Calling kr_blbody")) m.normals = t;
      if (m.normals > 0 && m.wall_points == 0 && std::strstr(line, " vertex ") != nullptr &&
          std::sscanf(line, "%d", &nv) == 1)
        m.wall_points = nv;
      if (starts(line, " --- (V) Calling extrudelay")) m.extrusion = t;
      if (starts(line, " --- (V) Calling kr_dolayer")) m.insertion = t;
      // The sweeps of the insertion passes: the last one ends the insertion.
      int ins = 0, rej = 0;
      if (m.insertion > 0 && m.statistics == 0 &&
          std::sscanf(line, "%d inserted %d rejected", &ins, &rej) == 2) {
        m.inserted = t;
        m.new_points += ins;
      }
      if (std::strstr(line, "Histogram of angles of BL interface") != nullptr) m.statistics = t;
      if (std::strstr(line, "cpu time for prismatic layer creation/optimization") != nullptr)
        grown = t;
      if (std::strstr(line, "% Output") != nullptr && std::strstr(line, ".bl.mesh") != nullptr)
        mesh_line = line;
      if (std::strstr(line, "cpu time for boundary-layer mesh generation") != nullptr) written = t;
    }
    std::fclose(in);
  });
  int code = 0;
  {
    dravik::test::InFolder at(r.dir);
    code = dravik::test::host_jump(
        [&] { dravik::detail::run_kernel(r.par, r.msh, r.bak, r.oct, r.imod); });
  }
  const double total = seconds_since(t0);
  lines.restore();
  reader.join();

  std::printf("%s, wall surface %d, metric %g I, %d layer(s): exit code %d\n", mesh.c_str(), wall,
              lambda, layers, code);
  if (!mesh_line.empty()) std::printf("layered mesh:%s", mesh_line.c_str());
  if (prism > 0 && marks[1].banner > 0)
    std::printf("  set-up (heights, body, wall metric, wall distance) %9.3f s\n",
                marks[1].banner - prism);
  for (int k = 1; k <= layers; ++k) {
    const LayerMarks& m = marks[k];
    if (m.banner == 0) break;
    const double end = k < layers && marks[k + 1].banner > 0 ? marks[k + 1].banner : grown;
    auto span = [](double a, double b) { return a > 0 && b > 0 ? b - a : 0.0; };
    std::printf("  layer %d (%d front points)\n", k, m.wall_points);
    std::printf("    normals                  %9.3f s\n", span(m.normals, m.extrusion));
    std::printf("    extrusion                %9.3f s\n", span(m.extrusion, m.insertion));
    const double inserted = m.inserted > 0 ? m.inserted : m.insertion;
    std::printf("    insertion                %9.3f s  (%d points)\n", span(m.insertion, inserted),
                m.new_points);
    std::printf("    interface work           %9.3f s\n", span(inserted, m.statistics));
    std::printf("    statistics               %9.3f s\n", span(m.statistics, end));
  }
  if (grown > 0 && written > 0)
    std::printf("  layered mesh written      %9.3f s\n", written - grown);
  if (prism > 0 && grown > 0) std::printf("  layer growth in all      %9.3f s\n", grown - prism);
  std::printf("  whole run                 %9.3f s, peak memory %.1f MB\n", total,
              dravik::bench::peak_resident_mb());
  return code;
}
