// gpk_WritePkMesh2D on square grids of about 1000, 4000 and 16000 triangles at degrees 2 and 3:
// time per call and per triangle, so that the growth with the mesh size shows; then
// gpk_InterpErrorLp elements per second on about 4000 straight triangles at solution degrees 2
// and 4 (rule of order 5, as the error driver calls it). Usage: bench_ruzarezo_element_kernel.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_mesh.h"
#include "ruzarezo/interpolation_error/interpolation_error.h"
#include "ruzarezo/log_simplex/polynomial.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

struct Grid {
  std::vector<double> crd;  // vertex v at 3v
  std::vector<int> tri;     // triangle t at 3t
};

Grid grid(int m) {
  Grid g;
  std::vector<double>& crd = g.crd;
  std::vector<int>& tri = g.tri;
  crd.assign(3, 0.0);
  tri.assign(3, 0);
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) crd.insert(crd.end(), {double(i) / m, double(j) / m, 0.0});
  auto v = [&](int i, int j) { return j * (m + 1) + i + 1; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      tri.insert(tri.end(),
                 {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i, j + 1)});
  return g;
}

void run(int m, int k) {
  const int nv = (m + 1) * (m + 1), nt = 2 * m * m, per = gpk_NbrNodePk(2, k);
  Grid g = grid(m);
  std::vector<double>& crd = g.crd;
  std::vector<int>& tri = g.tri;
  std::vector<double> geo(3 * per);
  gpk_CreatePkGeometry(2, k, geo.data());
  const int most = nv + 3 * nt * per;
  std::vector<double> tot(3 * (most + 1));
  std::vector<int> idx((nt + 1) * per);
  int total = 0, calls = 0;
  const Clock::time_point t0 = Clock::now();
  do {
    gpk_WritePkMesh2D(nv, crd.data(), nt, tri.data(), k, per, geo.data(), tot.data(), idx.data(),
                      &total);
    ++calls;
  } while (seconds_since(t0) < 0.5);
  const double s = seconds_since(t0) / calls;
  std::printf("  P%d  %6d triangles  %7d nodes  %9.3f ms per mesh  %7.1f ns per triangle\n", k, nt,
              total, 1e3 * s, 1e9 * s / nt);
}

// Elements per second of the L2 error of the degree-k interpolant of function 3.
void error_rate(int m, int k) {
  const int nv = (m + 1) * (m + 1), nt = 2 * m * m, ns = gpk_NbrNodePk(2, k);
  Grid g = grid(m);
  double geo1[9];
  gpk_CreatePkGeometry(2, 1, geo1);
  std::vector<double> geoSol(3 * ns), sol(static_cast<size_t>(nt) * ns), val(3);
  gpk_CreatePkGeometry(2, k, geoSol.data());
  for (int t = 0; t < nt; ++t)
    for (int q = 0; q < ns; ++q) {
      double x[2] = {0, 0};
      for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 2; ++c)
          x[c] += geoSol[3 * q + b] * g.crd[3 * g.tri[3 * (t + 1) + b] + c];
      sol[static_cast<size_t>(t) * ns + q] = gpk_anafun(2, 3, x, val.data(), nullptr);
    }
  double vol, e1, v1, err = 0;
  int calls = 0;
  const Clock::time_point t0 = Clock::now();
  // The report line of every call goes nowhere.
  std::fflush(stdout);
  const int saved = dup(1), null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  do {
    err = gpk_InterpErrorLp(2, 3, 2, 1, nv, nt, 3, geo1, g.tri.data() + 3, g.crd.data() + 3, k, ns,
                            geoSol.data(), sol.data(), 5, &vol, 0, nullptr, &e1, &v1, nullptr);
    ++calls;
  } while (seconds_since(t0) < 0.5);
  const double s = seconds_since(t0) / calls;
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved), close(null);
  std::printf("  error P%d  %6d triangles  %10.0f elements per second  (L2 error %.3e)\n", k, nt,
              nt / s, err);
}

}  // namespace

int main() {
  for (int k = 2; k <= 3; ++k)
    for (int m : {22, 45, 90}) run(m, k);
  for (int k : {2, 4}) error_rate(45, k);
  std::printf("  peak memory %.1f MB\n", dravik::bench::peak_resident_mb());
  return 0;
}
