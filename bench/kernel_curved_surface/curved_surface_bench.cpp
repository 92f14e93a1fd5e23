// Curved-surface kernels on square.mesh made curved (a node per edge, interior nodes moved up
// to a tenth of their edge):
//  1. kr_p2surloc2d: random points of random faces, located from random start faces (straight
//     walk, then the curved search), in calls per second.
//  2. fgh_p2len2d: the cost of the node of every interior edge, with gradient and Hessian, 20
//     quadrature intervals, over the straight square as background with random log-metrics, in
//     calls per second (the node's background triangle kept from one call to the next, as the
//     relocation keeps it).
// Usage: bench_kernel_curved_surface [calls].
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/curved/curved_surface/edge_length_costs.h"
#include "curved_square.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
  dravik::test::CurvedSquare m = dravik::test::load_curved_square();
  std::printf("curved square: %d faces, %d points\n", m.nface, m.npoin);
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  std::uniform_int_distribution<int> pick(1, m.nface);

  // 1. location
  std::vector<std::array<double, 2>> pts(calls);
  std::vector<int> start(calls);
  for (int k = 0; k < calls; ++k) {
    double u, v;
    do {
      u = uni(gen);
      v = uni(gen);
    } while (u + v > 1.0);
    pts[k] = m.at(pick(gen), u, v);
    start[k] = pick(gen);
  }
  int mstac = 1000, mfsup = 100, nfsup = 0, iprt = 0, ngrow = 0, ierro = 0, failed = 0;
  std::vector<int> lstac(mstac), fasup(mfsup);
  double bary[3], ifdst;
  auto t0 = Clock::now();
  for (int k = 0; k < calls; ++k) {
    int ifclo = start[k];
    kr_p2surloc2d(&m.ndimn, &m.nnode, &m.nnodh, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                  m.bfaho.data(), m.fsufa.data(), m.lfasu.data(), &m.mark, m.fmark.data(), &mstac,
                  lstac.data(), &mfsup, &nfsup, fasup.data(), pts[k].data(), &ifclo, bary, &ifdst,
                  &iprt, &ngrow, &ierro);
    failed += ierro > 0;
  }
  double s = seconds_since(t0);
  std::printf("kr_p2surloc2d: %d calls in %.3f s, %.0f calls/s (%d not found)\n", calls, s,
              calls / s, failed);

  // 2. edge costs over the straight square
  const int nfabk = m.nface, npobk = 145;
  std::vector<int> bfabk(4 * nfabk), fsubk(4 * nfabk), fmrbk(nfabk, 0);
  for (int f = 0; f < nfabk; ++f) {
    for (int j = 0; j < 3; ++j) {
      bfabk[4 * f + j] = m.bface[3 * f + j];
      fsubk[4 * f + j] = m.fsufa[3 * f + j];
    }
  }
  std::vector<double> metbk(6 * npobk, 0.0);
  std::uniform_real_distribution<double> lm(-0.5, 0.5);
  for (int p = 0; p < npobk; ++p) {
    metbk[6 * p] = lm(gen);
    metbk[6 * p + 1] = 0.3 * lm(gen);
    metbk[6 * p + 3] = lm(gen);
  }
  struct Edge {
    int a, b, node;
    int ibasb = 1, ibk[3] = {0, 0, 0};
    double mb[3][3] = {}, ar = 0, au = 0, av = 0, aw = 0;
  };
  std::vector<Edge> edges;
  for (int f = 1; f <= m.nface; ++f) {
    for (int j = 1; j <= 3; ++j) {
      const int n = m.fsufa[3 * (f - 1) + j - 1];
      if (n < f) continue;  // interior edges once
      edges.push_back({m.v(j % 3 + 1, f), m.v((j + 1) % 3 + 1, f), m.node(j % 3 + 1, f)});
    }
  }
  const int ndimn = 3, nnode = 3, nquad = 20, yes = 1;
  const double lens0a = 1.0, lmet20[3] = {0.1, 0.0, -0.1}, lmet02[3] = {-0.2, 0.05, 0.1};
  int marbk = 0, bad = 0;
  double f, g[2], h[3], lmet11[3], dist;
  t0 = Clock::now();
  for (int k = 0; k < calls; ++k) {
    Edge& e = edges[k % edges.size()];
    fgh_p2len2d(&ndimn, &nnode, &m.npoin, m.coord.data(), &npobk, &nfabk, m.coord.data(),
                metbk.data(), bfabk.data(), m.lfasu.data(), fsubk.data(), &marbk, fmrbk.data(),
                &e.ibasb, m.p(e.a), m.p(e.node), m.p(e.b), lmet20, lmet11, lmet02, &e.ibk[0],
                &e.ibk[1], &e.ibk[2], e.mb[0], e.mb[1], e.mb[2], &e.ar, &e.au, &e.av, &e.aw,
                &lens0a, &nquad, &yes, &yes, &iprt, &f, g, h, &dist, &ierro);
    bad += ierro > 0;
  }
  s = seconds_since(t0);
  std::printf(
      "fgh_p2len2d: %d calls on %zu edges in %.3f s, %.0f calls/s (%d off the background)\n", calls,
      edges.size(), s, calls / s, bad);
  return 0;
}
