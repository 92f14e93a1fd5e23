// Faces meshed per second by the CAD surface mesher, with the face tasks on one thread and on
// eight, and the peak memory of each run, on the project's CAD models (tests/data/*.brep) and on
// a model of many bodies; checks that both thread counts give the same file.
// `bench_cad_surface_mesher [bodies of each kind, default 40] [hmax, default 0.1]`: 40 of each
// kind give 40 x (6 + 3 + 1) = 400 faces.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "core/cad_model/model.h"
#include "mesh_readback.h"

namespace {

namespace fs = std::filesystem;
using dravik::bench::Clock;
using dravik::bench::seconds_since;

struct Run {
  double wall = 0.0, peak_mib = 0.0;
  int status = -1;
};

Run run_host(const fs::path& dir, const std::vector<std::string>& words) {
  Run r;
  std::fflush(stdout);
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
    execv(DRAVIK_HOST, args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  r.wall = seconds_since(t0);
  r.peak_mib = static_cast<double>(ru.ru_maxrss) / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The faces of every body of a model file; -1 when it cannot be read.
int face_count(const fs::path& file) {
  ego context = nullptr, model = nullptr;
  if (EG_open(&context) != CAD_SUCCESS) return -1;
  int faces = -1, nbody = 0;
  ego* bodies = nullptr;
  if (EG_loadModel(context, 0, file.c_str(), &model) == CAD_SUCCESS &&
      EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr) ==
          CAD_SUCCESS) {
    faces = 0;
    for (int b = 0; b < nbody; ++b) {
      int n = 0;
      if (EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &n, nullptr) == CAD_SUCCESS) faces += n;
    }
  }
  EG_close(context);
  return faces;
}

// Meshes model.brep of dir with one face thread and eight: a line of figures for each.
void time_model(const fs::path& dir, const std::string& title, int faces, const std::string& hmax) {
  std::printf("%s: %d faces, hmax %s\n", title.c_str(), faces, hmax.c_str());
  std::printf("%8s %10s %12s %12s %10s\n", "threads", "wall s", "faces/s", "peak MiB", "vertices");
  std::string first;
  for (int threads : {1, 8}) {
    const std::string out = "out" + std::to_string(threads);
    const Run r = run_host(dir, {"-cad", "model.brep", "-hmax", hmax, "-out", out, "-nproc",
                                 std::to_string(threads), "-v", "0"});
    const auto mesh = dravik::test::read_mesh_file((dir / (out + ".meshb")).string());
    std::printf("%8d %10.2f %12.1f %12.1f %10zu%s\n", threads, r.wall, faces / r.wall, r.peak_mib,
                mesh.ver.size(), r.status == 0 ? "" : "  (run failed)");
    const std::string bytes = slurp(dir / (out + ".meshb"));
    if (first.empty())
      first = bytes;
    else if (bytes != first)
      std::printf("  ## the two thread counts wrote different meshes\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int each = argc > 1 ? std::atoi(argv[1]) : 40;
  const std::string hmax = argc > 2 ? argv[2] : "0.1";
  const fs::path dir = fs::temp_directory_path() / ("dravik_cad_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string recipe;
  for (int k = 0; k < each; ++k) {
    const double x = 2.0 * k;
    char buf[256];
    std::snprintf(buf, sizeof buf, "box %g 0 0 1 1 1;cylinder %g 3 0 0.5 1;sphere %g 6 0.5 0.5;", x,
                  x + 0.5, x + 0.5);
    recipe += buf;
  }
  recipe.pop_back();
  if (dravik::detail::cad_write_test_model((dir / "model.brep").c_str(), recipe.c_str()) !=
      CAD_SUCCESS) {
    std::fprintf(stderr, "cannot write the model\n");
    return 1;
  }
  time_model(dir, "CAD surface mesher, " + std::to_string(3 * each) + " bodies", 10 * each, hmax);
  // The project's own models, at the same size.
  std::vector<fs::path> models;
  for (const auto& e : fs::directory_iterator(DRAVIK_TEST_DATA))
    if (e.path().extension() == ".brep") models.push_back(e.path());
  std::sort(models.begin(), models.end());
  for (const fs::path& m : models) {
    fs::copy_file(m, dir / "model.brep", fs::copy_options::overwrite_existing);
    const int faces = face_count(m);
    if (faces < 1) {
      std::printf("%s: cannot be read\n", m.filename().c_str());
      continue;
    }
    time_model(dir, m.filename().string(), faces, hmax);
  }
  fs::remove_all(dir);
  return 0;
}
