// Nearest-point queries on a million points: points spread through a cube and points on a
// sphere (the shape of a boundary), queried at as many random points near them. Prints the
// build time, the memory the octree took and queries per second, and checks a sample of the
// answers against brute force.
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "ocrel/ocrel.h"

// This program is the engine's host: a failed allocation in the octree jumps back here.
jmp_buf ex_buf__;

namespace {

using dravik::bench::Clock;
using dravik::bench::seconds_since;

void run(const char* name, const std::vector<double>& crd, const std::vector<double>& qry) {
  const int n = static_cast<int>(crd.size() / 3), nq = static_cast<int>(qry.size() / 3);
  auto t0 = Clock::now();
  const int64_t h = QtlNewOctree(n, crd.data(), crd.data() + 3, 0, nullptr, nullptr, 0, nullptr,
                                 nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                                 nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr);
  const double build = seconds_since(t0);
  if (h == 0) {
    std::printf("%s: no octree\n", name);
    return;
  }
  std::vector<int> found(nq);
  std::vector<double> dis(nq);
  t0 = Clock::now();
  for (int q = 0; q < nq; q++) found[q] = QtlGetNearest(h, 0, &qry[3 * q], &dis[q], 0);
  const double query = seconds_since(t0);
  int wrong = 0;
  const int sample = 100;
  for (int q = 0; q < sample; q++) {
    int best = 0;
    double d = HUGE_VAL;
    for (int v = 0; v < n; v++) {
      const double x = crd[3 * v] - qry[3 * q], y = crd[3 * v + 1] - qry[3 * q + 1],
                   z = crd[3 * v + 2] - qry[3 * q + 2];
      const double e = x * x + y * y + z * z;
      if (e < d) d = e, best = v + 1;
    }
    wrong += best != found[q];
  }
  const int bytes = QtlFreeOctree(h);
  std::printf(
      "%-8s %9d points  build %7.3f s  octree %7.1f MiB  %9d queries %7.3f s  "
      "%10.0f queries/s  brute-force sample %d/%d equal\n",
      name, n, build, bytes / 1048576.0, nq, query, nq / query, sample - wrong, sample);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  if (n < 1) {
    std::fprintf(stderr, "usage: bench_ocrel [points]\n");
    return 2;
  }
  if (const int code = setjmp(ex_buf__)) {
    std::fprintf(stderr, "bench_ocrel: the octree ended with exit code %d\n", code);
    return code;
  }
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> crd(3 * static_cast<size_t>(n)), qry(3 * static_cast<size_t>(n));
  for (double& c : crd) c = u(rng);
  for (double& c : qry) c = u(rng);
  run("cube", crd, qry);
  // Unit sphere: directions from normal deviates; queries within 5% of the surface.
  std::normal_distribution<double> g;
  const auto on_sphere = [&](std::vector<double>& a, double spread) {
    for (size_t i = 0; i < a.size(); i += 3) {
      double x = g(rng), y = g(rng), z = g(rng);
      const double r = (1 + spread * (2 * u(rng) - 1)) / std::sqrt(x * x + y * y + z * z);
      a[i] = x * r, a[i + 1] = y * r, a[i + 2] = z * r;
    }
  };
  on_sphere(crd, 0);
  on_sphere(qry, 0.05);
  run("sphere", crd, qry);
  return 0;
}
