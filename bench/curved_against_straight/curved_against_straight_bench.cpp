// The curved road against the straight road on plane meshes fine at their curved borders; see
// CMakeLists.txt. Lengths are taken on the files each run writes, in the metric it writes.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/curved_file.h"
#include "bench/host_case.h"

// The host's jump buffer, which the engine library refers to; this program only reads files.
jmp_buf ex_buf__;

namespace {

using namespace dravik::bench;

struct Case {
  std::string mesh, hmax;
};

struct Figures {
  Run run;
  bool ok = false;
  long vertices = 0, edges = 0;
  double unit = 0, below = 0, border_median = 0, worst = 0;
};

// The worst element quality of the run's closing report.
double reported_worst(const fs::path& log) {
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto block = text.rfind("-- Surface element quality");
  if (block == std::string::npos) return 0;
  const auto at = text.find("Maximum", block);
  return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 7);
}

Figures measure(const fs::path& dir, const Run& run) {
  Figures f;
  f.run = run;
  if (run.status != 0) return f;
  const PlaneMesh m = read_plane_mesh((dir / "out.mesh").string());
  const auto met = dravik::test::read_metric_file((dir / "out.sol").string());
  if (m.tri.empty() || met.size() != m.ver.size()) return f;
  std::set<int> corners, border;
  for (const auto& e : m.edg) border.insert({e[0], e[1]});
  std::set<std::pair<int, int>> seen;
  std::vector<double> at_border;
  long unit = 0, below = 0;
  for (const auto& t : m.tri) {
    corners.insert({t[0], t[1], t[2]});
    const int side[3][3] = {{0, 3, 1}, {1, 4, 2}, {2, 5, 0}};
    for (const auto& s : side) {
      const int a = t[s[0]], n = t[s[1]], b = t[s[2]];
      if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
      const double len = metric_length(m, met, a, n, b);
      ++f.edges;
      unit += len > 0.71 && len < 1.41;
      below += len < 0.2;
      if (border.count(a) != 0 || border.count(b) != 0) at_border.push_back(len);
    }
  }
  f.vertices = static_cast<long>(corners.size());
  f.unit = 100.0 * unit / std::max(f.edges, 1L);
  f.below = 100.0 * below / std::max(f.edges, 1L);
  if (!at_border.empty()) {
    std::nth_element(at_border.begin(), at_border.begin() + at_border.size() / 2, at_border.end());
    f.border_median = at_border[at_border.size() / 2];
  }
  f.worst = reported_worst(dir / "run.log");
  f.ok = true;
  return f;
}

Figures run_road(const fs::path& dir, const Case& c, int pk,
                 const std::vector<std::string>& extra) {
  std::vector<std::string> words = {"-in",   "in",   "-out", "out",
                                    "-hmax", c.hmax, "-pk",  std::to_string(pk)};
  words.insert(words.end(), extra.begin(), extra.end());
  return measure(dir, run_host_words(dir, words));
}

void print(const char* road, const Figures& f, const fs::path& dir) {
  if (!f.ok) {
    std::printf("  %-8s run ended with code %d; log in %s/run.log\n", road, f.run.status,
                dir.c_str());
    return;
  }
  std::printf("  %-8s %8.2f %8.2f %8.1f %9ld %7.1f %7.1f %8.3f %8.2f\n", road, f.run.cpu,
              f.run.wall, f.run.peak_mib, f.vertices, f.unit, f.below, f.border_median, f.worst);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Case> cases;
  std::vector<std::string> extra = {"-imem", "4"};
  int a = 1;
  for (; a + 1 < argc && std::string(argv[a]) != "--"; a += 2)
    cases.push_back({argv[a], argv[a + 1]});
  if (a < argc && std::string(argv[a]) == "--")
    for (extra.clear(), ++a; a < argc; ++a) extra.push_back(argv[a]);
  const fs::path root =
      fs::temp_directory_path() / ("curved_against_straight_" + std::to_string(getpid()));
  fs::create_directories(root);
  if (cases.empty()) {
    cases.push_back({CRESCENT_MESH, "0.15"});
    const fs::path cascade = root / "cascade.mesh";
    const std::string mesh = "gmsh " + std::string(CASCADE_GEO) + " -2 -format mesh -o " +
                             cascade.string() + " > /dev/null 2>&1";
    // gmsh may end with a non-zero code after writing a good mesh: the file decides.
    const int code = std::system(mesh.c_str());
    if (code != -1 && fs::exists(cascade) && fs::file_size(cascade) > 0)
      cases.push_back({cascade.string(), "0.05"});
    else
      std::printf("no gmsh to mesh %s: the crescent alone\n", CASCADE_GEO);
  }
  std::printf("dravik host, straight road (-pk 1) and curved road (-pk 2)\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::printf("\n%s -hmax %s\n", c.mesh.c_str(), c.hmax.c_str());
    std::printf("  %-8s %8s %8s %8s %9s %7s %7s %8s %8s\n", "road", "CPU s", "wall s", "MiB",
                "vertices", "unit %", "<0.2 %", "border", "worst");
    Figures f[2];
    for (int pk = 1; pk <= 2; ++pk) {
      const fs::path dir = root / ("case" + std::to_string(i) + "_pk" + std::to_string(pk));
      fs::create_directories(dir);
      fs::copy_file(c.mesh, dir / "in.mesh", fs::copy_options::overwrite_existing);
      f[pk - 1] = run_road(dir, c, pk, extra);
      print(pk == 1 ? "straight" : "curved", f[pk - 1], dir);
    }
    if (f[0].ok && f[1].ok)
      std::printf("  curved / straight: CPU %.2f, vertices %.2f, unit edges %+.1f points\n",
                  f[1].run.cpu / std::max(f[0].run.cpu, 1e-9),
                  static_cast<double>(f[1].vertices) / std::max(f[0].vertices, 1L),
                  f[1].unit - f[0].unit);
  }
  std::printf(
      "\n(border: median metric length of the edges with an end on the border; worst: the "
      "run's worst element)\nfiles and logs in %s\n",
      root.c_str());
  return 0;
}
