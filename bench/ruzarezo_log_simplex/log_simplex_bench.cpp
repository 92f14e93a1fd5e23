// Factorisation (gpk_PolFactor) plus log-simplex metric (gpk_simplex, mode 2, at most 50 passes)
// per second on random homogeneous cubics, as the CAD curvature metric (2D) and the optimal Pk
// metric field (3D) call them. Usage: bench_ruzarezo_log_simplex [polynomials].
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "ruzarezo/log_simplex/log_simplex.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

constexpr int kDeg = 3;

// Metrics per second over the polynomials, repeated for at least a second. The mean log trace
// of the metrics fingerprints the results, so that a faster build can be seen to compute the
// same ones.
void run(int dim, int count) {
  std::mt19937 g(12345);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<poly3d> pols(count);
  for (poly3d& p : pols) {
    p = AllocPol(dim, kDeg);
    for (int i = 0; i <= kDeg; ++i)
      for (int j = 0; j <= kDeg - i; ++j) {
        if (dim == 2)
          p[0][i][kDeg - i] = u(g);
        else
          p[i][j][kDeg - i - j] = u(g);
      }
  }
  const int nf = dim == 2 ? kDeg - 1 : kDeg * (kDeg - 1) / 2;
  std::vector<poly3d> red(nf);
  std::vector<int3d> pw(nf);
  for (poly3d& q : red) q = AllocPol(dim, 2);
  double met[6], ratio = 0;
  long long done = 0;
  const auto t0 = Clock::now();
  double elapsed = 0;
  do {
    for (poly3d p : pols) {
      int n = 0;
      gpk_PolFactor(dim, kDeg, p, &n, red.data(), pw.data());
      gpk_simplex(dim, kDeg, n, red.data(), met, 50, 1e30, pw.data(), 2);
      const double tr = dim == 2 ? met[0] + met[2] : met[0] + met[3] + met[5];
      if (done == 0) ratio += std::log(tr);
    }
    done += count;
    elapsed = seconds_since(t0);
  } while (elapsed < 1.0);
  std::printf(
      "%dD degree %d: %.0f factorisations + metrics per second (%lld in %.2f s; mean log trace "
      "%.17g)\n",
      dim, kDeg, done / elapsed, done, elapsed, ratio / count);
  for (poly3d q : red) FreePol(dim, 2, q);
  for (poly3d p : pols) FreePol(dim, kDeg, p);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  run(2, count);
  run(3, count);
  return 0;
}
