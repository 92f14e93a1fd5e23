// Edge lengths (getlenedg, each law) and tetrahedron qualities (qualtet over the mesh, qualtet0
// one element at a time) per second, on the unit cube cut into n^3 cells of six tetrahedra
// (n = 55 by default: 998 250 tetrahedra) under an anisotropic metric that varies from vertex
// to vertex. Usage: bench_kernel_quality [n].
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "mesh_fixtures.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

// Sizes from 0.005 to 0.05 across x, 0.02 in y, 0.1 in z, axes turned about z with x.
void metric_at(const double* x, double* m) {
  const double hx = 0.005 + 0.045 * x[0], hy = 0.02, hz = 0.1;
  const double a = 1 / (hx * hx), b = 1 / (hy * hy), c = 1 / (hz * hz);
  const double t = 0.5 * x[0], ct = std::cos(t), st = std::sin(t);
  m[0] = a * ct * ct + b * st * st;
  m[1] = (a - b) * ct * st;
  m[2] = 0;
  m[3] = a * st * st + b * ct * ct;
  m[4] = 0;
  m[5] = c;
}

// Repeats pass() (which does `per_pass` operations) for at least a second: operations per second.
template <class Pass>
double rate(long long per_pass, Pass&& pass) {
  long long done = 0;
  double elapsed = 0;
  const auto t0 = Clock::now();
  do {
    pass();
    done += per_pass;
    elapsed = seconds_since(t0);
  } while (elapsed < 1.0);
  return done / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  auto t0 = Clock::now();
  dravik::test::KernelMesh m = dravik::test::make_cube(n);
  std::vector<double> met(6 * m.npoin);
  for (int ip = 1; ip <= m.npoin; ++ip) metric_at(m.xyz(ip), &met[6 * (ip - 1)]);
  std::printf("mesh: %d vertices, %d tetrahedra (built in %.2f s)\n", m.npoin, m.nelem,
              seconds_since(t0));

  static constexpr int ends[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  volatile double sink = 0;
  const char* names[4] = {"", "logarithmic", "arithmetic", "Simpson"};
  for (int law = 1; law <= 3; ++law) {
    const double r = rate(6LL * m.nelem, [&] {
      double sum = 0;
      for (int ie = 1; ie <= m.nelem; ++ie)
        for (const auto& e : ends) {
          const int a = m.tet(e[0], ie), b = m.tet(e[1], ie);
          const double* pa = m.xyz(a);
          const double* pb = m.xyz(b);
          const double x[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
          sum += getlenedg(x, &met[6 * (a - 1)], &met[6 * (b - 1)], &law);
        }
      sink = sum;
    });
    std::printf("getlenedg (%-11s): %10.3e edges/s\n", names[law], r);
  }

  const int three = 3, four = 4, six = 6, one = 1, icrit = 1;
  const double htar2 = -1;
  std::vector<double> velem(m.nelem), quael(m.nelem), helem(m.nelem);
  int iroff = 0;
  double r = rate(m.nelem, [&] {
    qualtet(&three, &four, &six, &m.npoin, &m.nelem, &one, &m.nelem, m.im(), m.coord.data(),
            met.data(), velem.data(), quael.data(), helem.data(), &iroff, &icrit, &htar2);
  });
  double worst = 0;
  for (double q : quael) worst = std::fmax(worst, q);
  std::printf("qualtet   (whole mesh ): %10.3e tetrahedra/s  (worst quality %.3g)\n", r,
              worst * 0.048112522432468816);
  r = rate(m.nelem, [&] {
    double sum = 0;
    for (int ie = 1; ie <= m.nelem; ++ie) {
      double v = 0, q = 0, h = 0;
      qualtet0(&three, &four, &m.npoin, &m.intmat[4 * (ie - 1)], m.coord.data(), met.data(), &v, &q,
               &h, &iroff, &icrit, &htar2);
      sum += q;
    }
    sink = sum;
  });
  std::printf("qualtet0  (one by one ): %10.3e tetrahedra/s\n", r);
  (void)sink;
  return 0;
}
