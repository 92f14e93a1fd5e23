// Walls that the curvature bound refines, with and without the bound, beside flat walls; see
// CMakeLists.txt. The figures are taken on the files each run writes.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/host_case.h"
#include "mesh_readback.h"

// The host's jump buffer, which the engine library refers to; this program only reads files.
jmp_buf ex_buf__;

namespace {

using namespace dravik::bench;

// The size field of the torus and the flat box: 0.04 at x = -0.6 growing to 0.08 at x = 0.6.
Met size_field(double x) {
  const double h = 0.06 + 0.02 * std::clamp(x / 0.6, -1.0, 1.0), l = 1.0 / (h * h);
  return {l, 0, l, 0, 0, l};
}

enum class Input { kFlatBox, kBoxTorus, kBoxBall };

struct Case {
  const char* name;
  Input input;
};

const Case kCases[] = {
    {"flat box", Input::kFlatBox},
    {"box around a torus", Input::kBoxTorus},
    {"box minus a ball", Input::kBoxBall},
};

// The input of a case in dir, and the words that run it; false when it cannot be written.
bool prepare(const Case& c, const fs::path& dir, std::vector<std::string>* words) {
  fs::create_directories(dir);
  *words = {"-in", "in", "-met", "in", "-out", "out"};
  switch (c.input) {
    case Input::kFlatBox: {
      // The box of the torus case alone: 1.2 x 1.2 x 0.6 centred at the origin.
      Grid g = cube_grid(12);
      for (auto& v : g.ver) v = {-0.6 + 1.2 * v[0], -0.6 + 1.2 * v[1], -0.3 + 0.6 * v[2]};
      std::vector<Met> met;
      for (const auto& v : g.ver) met.push_back(size_field(v[0]));
      return write_input(dir, g, met);
    }
    case Input::kBoxTorus: {
      fs::copy_file(BOX_TORUS_MESH, dir / "in.mesh", fs::copy_options::overwrite_existing);
      const dravik::test::MeshFile m = dravik::test::read_mesh_file((dir / "in.mesh").string());
      if (!m.ok) return false;
      std::vector<Met> met;
      for (const auto& v : m.ver) met.push_back(size_field(v[0]));
      return write_metric(dir / "in.sol", met);
    }
    case Input::kBoxBall:
      fs::copy_file(BOX_BALL_MESH, dir / "in.mesh", fs::copy_options::overwrite_existing);
      *words = {"-in", "in", "-hmax", "0.1", "-out", "out"};
      return true;
  }
  return false;
}

struct Result {
  bool ok = false;
  std::vector<double> cpu;
  double peak_mib = 0;
  size_t vertices = 0, tetrahedra = 0;
  dravik::test::MeshFigures fig;

  double median() const {
    std::vector<double> v = cpu;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  }
  double per_kvertex() const { return vertices > 0 ? 1000.0 * median() / vertices : 0.0; }
};

// One run; the figures of the mesh are read after the first.
void run_once(const char* host, const fs::path& dir, const std::vector<std::string>& words,
              Result* r) {
  const Run run = run_program(host, dir, words);
  if (run.status != 0) {
    std::printf("  %s ended with code %d; log in %s/run.log\n", host, run.status, dir.c_str());
    r->ok = false;
    return;
  }
  r->cpu.push_back(run.cpu);
  r->peak_mib = std::max(r->peak_mib, run.peak_mib);
  if (r->cpu.size() > 1) return;
  const dravik::test::MeshFile m = dravik::test::read_mesh_file((dir / "out.mesh").string());
  const auto met = dravik::test::read_metric_file((dir / "out.sol").string());
  r->ok = m.ok && met.size() == m.ver.size();
  if (!r->ok) return;
  r->vertices = m.ver.size();
  r->tetrahedra = m.tet.size();
  r->fig = dravik::test::mesh_figures(m, met, 0.71, 1.41);
}

void print_row(const char* name, const char* bound, const char* host, const Result& r) {
  if (!r.ok) {
    std::printf("%-20s %-6s %-4s   failed\n", name, bound, host);
    return;
  }
  std::printf("%-20s %-6s %-4s %9zu %9zu %8.2f %9.3f %8.1f %7.1f %7.3f %8.4f\n", name, bound, host,
              r.vertices, r.tetrahedra, r.median(), r.per_kvertex(), r.peak_mib,
              100.0 * r.fig.unit_share, r.fig.worst_quality, r.fig.volume);
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 3;
  const char* other = nullptr;
  std::vector<std::string> extra;
  for (int a = 1; a < argc; ++a) {
    const std::string w = argv[a];
    if (w == "-r" && a + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++a]));
    } else if (w == "--vs" && a + 1 < argc) {
      other = argv[++a];
    } else if (w == "--") {
      extra.assign(argv + a + 1, argv + argc);
      break;
    } else {
      std::printf("usage: bench_curved_walls [-r RUNS] [--vs HOST] [-- dravik words]\n");
      return 2;
    }
  }
  const std::vector<const char*> hosts = other != nullptr
                                             ? std::vector<const char*>{DRAVIK_HOST, other}
                                             : std::vector<const char*>{DRAVIK_HOST};
  const char* const tags[2] = {"A", "B"};
  std::printf("dravik on curved walls with the curvature bound and without it (-no-geoapp-surf)\n");
  std::printf("A: %s\n", DRAVIK_HOST);
  if (other != nullptr) std::printf("B: %s\n", other);
  std::printf(
      "CPU: median of %d runs, user + system seconds; unit: edges of length 0.71 to 1.41 "
      "in the written metric; worst: smallest mean ratio\n\n",
      repeats);
  std::printf("%-20s %-6s %-4s %9s %9s %8s %9s %8s %7s %7s %8s\n", "case", "bound", "host",
              "vertices", "tetra", "CPU s", "CPU/kvert", "MiB", "unit %", "worst", "volume");
  // results[case][bound][host]
  std::vector<std::array<std::array<Result, 2>, 2>> results(std::size(kCases));
  const fs::path root = fs::temp_directory_path() / ("curved_walls_" + std::to_string(getpid()));
  for (size_t k = 0; k < std::size(kCases); ++k) {
    const Case& c = kCases[k];
    for (int bound = 1; bound >= 0; --bound) {
      const fs::path dir = root / (std::to_string(k) + (bound ? "_bound" : "_free"));
      std::vector<std::string> words;
      if (!prepare(c, dir, &words)) {
        std::printf("cannot write the input of %s in %s\n", c.name, dir.c_str());
        return 1;
      }
      words.insert(words.end(), extra.begin(), extra.end());
      if (!bound) words.push_back("-no-geoapp-surf");
      // The hosts in turn, so that a drift of the machine's speed touches both alike.
      for (int r = 0; r < repeats; ++r)
        for (size_t h = 0; h < hosts.size(); ++h)
          run_once(hosts[h], dir, words, &results[k][bound][h]);
      for (size_t h = 0; h < hosts.size(); ++h)
        print_row(c.name, bound ? "on" : "off", tags[h], results[k][bound][h]);
    }
  }
  std::printf("\n%-20s %-4s %14s %14s %18s %18s\n", "case", "host", "CPU on/off", "vertices on/off",
              "CPU/vert vs flat on", "CPU/vert vs flat off");
  for (size_t k = 0; k < std::size(kCases); ++k)
    for (size_t h = 0; h < hosts.size(); ++h) {
      const Result& on = results[k][1][h];
      const Result& off = results[k][0][h];
      const Result& flat_on = results[0][1][h];
      const Result& flat_off = results[0][0][h];
      if (!on.ok || !off.ok || !flat_on.ok || !flat_off.ok) continue;
      std::printf("%-20s %-4s %14.2f %14.2f %18.2f %18.2f\n", kCases[k].name, tags[h],
                  on.median() / off.median(), double(on.vertices) / off.vertices,
                  on.per_kvertex() / flat_on.per_kvertex(),
                  off.per_kvertex() / flat_off.per_kvertex());
    }
  if (hosts.size() == 2) {
    std::printf("\n%-20s %-6s %12s\n", "case", "bound", "CPU A/B");
    for (size_t k = 0; k < std::size(kCases); ++k)
      for (int bound = 1; bound >= 0; --bound) {
        const Result& a = results[k][bound][0];
        const Result& b = results[k][bound][1];
        if (a.ok && b.ok)
          std::printf("%-20s %-6s %12.2f\n", kCases[k].name, bound ? "on" : "off",
                      a.median() / b.median());
      }
  }
  std::printf("\nfiles and logs in %s\n", root.c_str());
  return 0;
}
