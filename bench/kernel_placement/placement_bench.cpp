// L-BFGS (5 pairs) and conjugate-gradient (Polak-Ribiere-plus) iterations per second on the
// extended Rosenbrock function of n variables (10 000 by default), and kr_optball calls per
// second over the interior vertices of a jittered lattice of c^3 cells (c = 8 by default).
// Usage: bench_kernel_placement [n] [c].
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/minimise/minimise.h"
#include "core/kernel/volume/placement/placement.h"
#include "tests/core/kernel/volume/placement/placement_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

double rosenbrock(const std::vector<double>& x, std::vector<double>& g) {
  double f = 0;
  for (size_t i = 0; i + 1 < x.size(); i += 2) {
    const double a = x[i + 1] - x[i] * x[i], b = 1 - x[i];
    f += 100 * a * a + b * b;
    g[i] = -400 * a * x[i] - 2 * b;
    g[i + 1] = 200 * a;
  }
  return f;
}

std::vector<double> start(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = i % 2 == 0 ? -1.2 : 1.0;
  return x;
}

void bench_lbfgs(int n) {
  const int m = 5, diagco = 0, mp = 0, lp = 0, iprint[2] = {-1, 0};
  const double eps = 1e-10, xtol = 1e-16, stpmin = 1e-20, stpmax = 1e20;
  double gtol = 0.9;
  long long evals = 0, iters = 0;
  double elapsed = 0;
  const auto t0 = Clock::now();
  do {
    std::vector<double> x = start(n), g(n), diag(n), w(n * (2 * m + 1) + 2 * m);
    double f = rosenbrock(x, g);
    int iflag = 0;
    for (int k = 0; k < 100000; ++k) {
      lbfgs(&n, &m, x.data(), &f, g.data(), &diagco, diag.data(), iprint, &eps, &xtol, w.data(),
            &iflag, &mp, &lp, &gtol, &stpmin, &stpmax);
      if (iflag != 1) break;
      f = rosenbrock(x, g);
      ++evals;
    }
    iters += dravik::detail::lbfgs_iterations();
    elapsed = seconds_since(t0);
  } while (elapsed < 1.0);
  std::printf("lbfgs : %10.3e iterations/s, %10.3e evaluations/s (n %d, %lld iterations, %.2f s)\n",
              iters / elapsed, evals / elapsed, n, iters, elapsed);
}

void bench_cgfam(int n) {
  const int iprint[2] = {-1, 0}, irest = 0, method = 3;
  const double eps = 0;
  long long evals = 0, iters = 0;
  double elapsed = 0;
  const auto t0 = Clock::now();
  do {
    std::vector<double> x = start(n), g(n), d(n), gold(n), w(n);
    double f = rosenbrock(x, g);
    int iflag = 0, finish = 0;
    for (int k = 0; k < 100000; ++k) {
      cgfam(&n, x.data(), &f, g.data(), d.data(), gold.data(), iprint, &eps, w.data(), &iflag,
            &irest, &method, &finish);
      if (iflag == 1) {
        f = rosenbrock(x, g);
        ++evals;
      } else if (iflag == 2) {
        double gn = 0;
        for (double e : g) gn += e * e;
        finish = std::sqrt(gn) < 1e-8;
      } else {
        break;
      }
    }
    iters += dravik::detail::cg_runinf().iter;
    elapsed = seconds_since(t0);
  } while (elapsed < 1.0);
  std::printf("cgfam : %10.3e iterations/s, %10.3e evaluations/s (n %d, %lld iterations, %.2f s)\n",
              iters / elapsed, evals / elapsed, n, iters, elapsed);
}

void bench_optball(int c) {
  using namespace dravik::test;
  using namespace dravik::test::place;
  long long calls = 0;
  double elapsed = 0;
  const auto t0 = Clock::now();
  do {
    KernelMesh m = jittered_cube(c, 0.2, 7);
    KernelMesh b = topo::cube_mesh(c);
    std::vector<double> logmet(6 * b.npoin, 0.0), met, velem, qelem;
    std::vector<int> gerbk(m.npoin, 1);
    for (int ip = 1; ip <= m.npoin; ++ip) {
      const auto mi = identity_metric();
      met.insert(met.end(), mi.begin(), mi.end());
    }
    for (int ie = 1; ie <= m.nelem; ++ie) {
      velem.push_back(volume(m, ie));
      qelem.push_back(quality(m, ie));
    }
    // Germs start at the first background tetrahedron; the walks find the rest.
    std::vector<int> base(m.npoin + 1, 0);
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (int j = 1; j <= 4; ++j) base[m.tet(j, ie)] = ie;
    const int ndimn = 3, nnode = 4, meopt = 200, maxit = 20;
    const double ftol = 1e-12, hmin = 0;
    std::vector<int> leopt(meopt);
    double xopt[3], metop[6];
    for (int ip = 1; ip <= m.npoin; ++ip) {
      if (!interior(m, ip, 0, 1)) continue;
      int neopt = 0, ierro = 0;
      kr_optball(&ndimn, &nnode, &m.npoin, &m.nelem, m.coord.data(), m.intmat.data(),
                 m.esuel.data(), m.tmark.data(), &m.mark, met.data(), velem.data(), qelem.data(),
                 &b.npoin, &b.nface, &b.nelem, b.coord.data(), b.bface.data(), b.fsufa.data(),
                 b.intmat.data(), b.esuel.data(), logmet.data(), gerbk.data(), b.tmark.data(),
                 &b.mark, &ip, &base[ip], &meopt, &neopt, leopt.data(), xopt, metop, &ftol, &maxit,
                 &hmin, &ierro);
      ++calls;
    }
    elapsed = seconds_since(t0);
  } while (elapsed < 1.0);
  std::fprintf(stderr, "optball: %10.3e calls/s (%d^3 cells, %lld calls, %.2f s)\n",
               calls / elapsed, c, calls, elapsed);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int c = argc > 2 ? std::atoi(argv[2]) : 8;
  bench_lbfgs(n);
  bench_cgfam(n);
  // kr_optball writes its progress lines on standard output; the figure goes to stderr.
  bench_optball(c);
  return 0;
}
