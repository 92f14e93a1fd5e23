// Projections per second of cad_projsurf onto one model (box, radius-2 cylinder, unit sphere):
// random points near a face of each kind, without a guess and with a guess near the answer, on
// one thread and then on T threads sharing the model (each thread its own points).
// Usage: bench_cad_projsurf [points] [threads]   (defaults: 200000 points, 8 threads).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "cad_record_fixture.h"
#include "core/cad/cad_services.h"
#include "core/foundation/exit.h"

jmp_buf ex_buf__;

namespace {

using dravik::bench::Clock;
using dravik::bench::seconds_since;

struct Job {
  int isurf;
  double x[3];
  double uv[2];  // the answer, for the guessed runs
};

// Projects jobs first, first + step, ...; returns the number of failures.
int project(dravik::test::CadRecord& cad, const std::vector<Job>& jobs, int first, int step,
            int iguess) {
  int failed = 0;
  for (size_t i = first; i < jobs.size(); i += step) {
    const Job& j = jobs[i];
    double x[3] = {j.x[0], j.x[1], j.x[2]}, rec[5] = {j.uv[0] + 1e-3, j.uv[1] + 1e-3, 0, 0, 0};
    int ierro = 0;
    cad_projsurf(cad.izor(), &j.isurf, &iguess, rec, x, &ierro);
    failed += ierro != 0;
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int nthreads = argc > 2 ? std::atoi(argv[2]) : 8;
  dravik::test::CadRecord cad("box 0 0 0 1 1 1; cylinder 3 0 0 2 1; sphere 0 0 5 1");
  if (!cad.open()) {
    std::printf("the test model could not be opened\n");
    return 1;
  }
  const int kinds[3] = {1, cad.face_of_kind(CAD_CYLINDRICAL), cad.face_of_kind(CAD_SPHERICAL)};
  const char* names[3] = {"plane", "cylinder", "sphere"};
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> d(-0.2, 0.2);
  for (int k = 0; k < 3; ++k) {
    // Points off the face around evaluated points of it; the answers seed the guessed runs.
    // Centres near each face: the box's x = 0.5 side region, the cylinder's side, the sphere.
    const double centre[3][3] = {{0.5, 0.5, 0.5}, {5, 0, 0.5}, {0, 0, 5}};
    std::vector<Job> jobs(n);
    const int noguess = 0;
    for (Job& j : jobs) {
      j.isurf = kinds[k];
      double rec[5] = {0, 0, 0, 0, 0};
      for (int c = 0; c < 3; ++c) j.x[c] = centre[k][c] + d(gen);
      double p[3] = {j.x[0], j.x[1], j.x[2]};
      int ierro = 0;
      cad_projsurf(cad.izor(), &j.isurf, &noguess, rec, p, &ierro);
      j.uv[0] = rec[0], j.uv[1] = rec[1];
    }
    for (int iguess = 0; iguess <= 1; ++iguess) {
      auto t0 = Clock::now();
      const int failed = project(cad, jobs, 0, 1, iguess);
      const double t1 = seconds_since(t0);
      t0 = Clock::now();
      std::vector<std::thread> pool;
      std::vector<int> fails(nthreads);
      for (int t = 0; t < nthreads; ++t)
        pool.emplace_back([&, t] { fails[t] = project(cad, jobs, t, nthreads, iguess); });
      for (std::thread& th : pool) th.join();
      const double tn = seconds_since(t0);
      std::printf("%-8s %-8s %10.0f /s on 1 thread, %10.0f /s on %d threads (%d failed)\n",
                  names[k], iguess ? "guess" : "no guess", n / t1, n / tn, nthreads, failed);
    }
  }
  return 0;
}
