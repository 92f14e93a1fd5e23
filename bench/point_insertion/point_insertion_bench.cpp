// The locating of -insert points; see CMakeLists.txt.
//
// The cube carries the identity metric scaled to its cell size, and the run names a surface id
// the cube does not carry, so that it ends at the door (code 15) right after its input: the time
// beyond the same run without points is the reading and locating of the points and the joining
// of each to the tetrahedra that hold it. The points are drawn inside the cube, away from its
// faces, in a fixed random order.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The CPU seconds of the host in dir with the words, and its status.
std::pair<double, int> cpu_run(const char* host, const fs::path& dir,
                               const std::vector<std::string>& words) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (std::freopen("run.log", "w", stdout) == nullptr || dup2(fileno(stdout), 2) < 0) _exit(127);
    std::vector<std::string> all = {"dravik"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (auto& w : all) args.push_back(w.data());
    args.push_back(nullptr);
    execv(host, args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  const double cpu =
      ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  return {cpu, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  const char* host = DRAVIK_HOST;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc) {
      host = argv[i + 1];
      break;
    }
    counts.push_back(std::atoi(argv[i]));
  }
  if (counts.empty()) counts = {3000, 6000, 12000};
  const int n = 30;
  const Grid grid = cube_grid(n);
  const double h = 1.0 / n;
  std::vector<Met> met(grid.ver.size(), Met{1 / (h * h), 0, 1 / (h * h), 0, 0, 1 / (h * h)});
  const fs::path dir = fs::temp_directory_path() / "bench_point_insertion";
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!write_input(dir, grid, met)) return 1;
  const std::vector<std::string> plain = {"-in", "in",    "-met", "in",   "-adap-surf-ids",
                                          "99",  "-imem", "2",    "-out", "out"};
  const auto [base, base_status] = cpu_run(host, dir, plain);
  std::printf("%s\n%zu tetrahedra; run without points: %.2f CPU s (code %d)\n", host,
              grid.tet.size(), base, base_status);
  std::printf("%8s %12s %12s %6s\n", "points", "CPU s", "beyond", "code");
  for (int k : counts) {
    if (!write_points(dir / "pts.mesh", k)) return 1;
    std::vector<std::string> words = plain;
    words.insert(words.end(), {"-insert", "pts.mesh"});
    const auto [cpu, status] = cpu_run(host, dir, words);
    std::printf("%8d %12.2f %12.2f %6d\n", k, cpu, cpu - base, status);
  }
  if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(dir);
  return 0;
}
