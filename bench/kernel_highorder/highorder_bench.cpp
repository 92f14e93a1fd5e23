// Curved P2 measures per second: p2_triqualaniso (maximum over the 6 points of the nquad = 2
// lattice, Lagrange nodes, metrics stored plain) on a strip of 4096 curved triangles, and
// quadra_lenp2_loglag with nquad 2 and 100 on 4096 curved edges, each under anisotropic metrics
// that vary from node to node. Usage: bench_kernel_highorder.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/highorder/p2_edge_length.h"
#include "core/kernel/base/highorder/p2_measures.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

// Sizes 0.01 to 0.1 across x, 0.05 in y, axes turned with x; third row isotropic.
void metric_at(double x, double y, double* m) {
  const double hx = 0.01 + 0.09 * x, hy = 0.05 + 0.02 * y;
  const double a = 1 / (hx * hx), b = 1 / (hy * hy), t = 0.7 * x;
  const double ct = std::cos(t), st = std::sin(t);
  m[0] = a * ct * ct + b * st * st, m[1] = (a - b) * ct * st, m[2] = 0;
  m[3] = a * st * st + b * ct * ct, m[4] = 0, m[5] = 1;
}

// Operations per second of pass() (per_pass operations each): passes doubled until a batch
// lasts half a second.
template <class Pass>
double rate(long long per_pass, Pass&& pass) {
  for (long long batch = 1;; batch *= 2) {
    const auto t0 = Clock::now();
    for (long long r = 0; r < batch; ++r) pass();
    const double elapsed = seconds_since(t0);
    if (elapsed >= 0.5) return batch * per_pass / elapsed;
  }
}

}  // namespace

int main() {
  if (setjmp(ex_buf__) != 0) {
    std::fputs("bench_kernel_highorder: the engine ended the run\n", stderr);
    return 1;
  }
  // A strip of curved triangles: points on a 2 x (n+1) grid with bent edge nodes.
  const int n = 4096;
  std::vector<double> coord, met;
  auto add = [&](double x, double y) {
    coord.push_back(x), coord.push_back(y), coord.push_back(0);
    met.resize(met.size() + 6);
    metric_at(x, y, met.data() + met.size() - 6);
    return static_cast<int>(coord.size() / 3);
  };
  std::vector<int> bface, bfaho;
  const double h = 1.0 / n;
  for (int i = 0; i < n; ++i) {
    const double x = i * h;
    const int a = add(x, 0), b = add(x + h, 0), c = add(x, 0.1);
    bface.insert(bface.end(), {a, b, c});
    const double bend = 0.05 * h * std::sin(40 * x);
    bfaho.push_back(add(x + h / 2, bend));
    bfaho.push_back(add(x + h / 2 + bend, 0.05));
    bfaho.push_back(add(x - bend, 0.05));
  }
  const int ndimn = 3, nnode = 3, nnodh = 3, npoin = static_cast<int>(coord.size() / 3), nface = n;
  const int ilag = 1, ilog = 0, inorm = 0, iprod = 0, nquad = 2;
  double sink = 0;
  const double quality = rate(n, [&] {
    for (int f = 1; f <= n; ++f)
      sink += p2_triqualaniso(&ndimn, &nnode, &nnodh, &npoin, &nface, bface.data(), bfaho.data(),
                              coord.data(), met.data(), &f, &ilag, &ilog, &inorm, &iprod, &nquad);
  });
  std::printf("p2_triqualaniso (nquad 2): %.0f triangles/s\n", quality);
  for (int q : {2, 100}) {
    const double edges = rate(n, [&] {
      for (int f = 0; f < n; ++f) {
        const int a = bface[3 * f] - 1, b = bface[3 * f + 1] - 1, m = bfaho[3 * f] - 1;
        const double pa[2] = {coord[3 * a], coord[3 * a + 1]},
                     pb[2] = {coord[3 * b], coord[3 * b + 1]},
                     pm[2] = {coord[3 * m], coord[3 * m + 1]};
        const double ma[3] = {met[6 * a], met[6 * a + 1], met[6 * a + 3]},
                     mb[3] = {met[6 * b], met[6 * b + 1], met[6 * b + 3]},
                     mm[3] = {met[6 * m], met[6 * m + 1], met[6 * m + 3]};
        sink += quadra_lenp2_loglag(pa, pm, pb, ma, mm, mb, &q);
      }
    });
    std::printf("quadra_lenp2_loglag (nquad %d): %.0f edges/s\n", q, edges);
  }
  std::printf("(checksum %.6g)\n", sink);
  return 0;
}
