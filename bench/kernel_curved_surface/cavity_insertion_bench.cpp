// The curved cavity operator on square.mesh made curved, over the straight square as background
// (unit metric): insertions of random points in random faces, then removals of random interior
// points towards a neighbour, then swaps of random interior edges, in operator calls per second
// by kind (accepted and refused).
// Usage: bench_kernel_curved_cavity [calls per kind].
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/foundation/hash_kernel.h"
#include "core/kernel/curved/curved_operators/curved_operators.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "curved_square.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
  dravik::test::CurvedSquare m = dravik::test::load_curved_square();
  const int nvb = 145, nfb = m.nface, room = 8 * calls + 64;
  int mpoin = m.npoin + 4 * room, mface = m.nface + 4 * room, npoin = m.npoin, nboun = m.npoin;
  const int nconi = 4, three = 3;
  std::vector<double> coobk(m.coord.begin(), m.coord.begin() + 3 * nvb), metbk(6 * nvb, 0.0);
  std::vector<int> bfabk, fsubk, lfabk(nfb, 1), marbk(nvb), fmrbk(nfb);
  for (int f = 1; f <= nfb; ++f) {
    for (int j = 1; j <= 3; ++j) {
      bfabk.push_back(m.v(j, f));
      fsubk.push_back(m.fsufa[3 * (f - 1) + j - 1]);
    }
    bfabk.push_back(0);
    fsubk.push_back(0);
  }
  m.coord.resize(3 * mpoin);
  m.bface.resize(3 * mface);
  m.bfaho.resize(3 * mface);
  m.fsufa.resize(3 * mface);
  m.fmark.resize(mface);
  m.lfasu.resize(mface, 1);
  std::vector<double> met(6 * mpoin, 0.0), aface(mface), qface(mface);
  for (int p = 0; p < mpoin; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1.0;
  std::vector<int> lpoib(mpoin), bconi(nconi * mpoin, 2), pmark(mpoin), fbase(mpoin);
  for (int p = 1; p <= mpoin; ++p) lpoib[p - 1] = p;
  DravikMesh rec;
  dravik_NullifyMesh(&rec);
  int size = 1 << 16, blk = 4 * mface;
  gloinihashefr(&rec.imsh, &size, &blk);
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      int a = m.v(j, f), b = m.v(j % 3 + 1, f);
      if (a > b) std::swap(a, b);
      const double *x = m.p(a), *y = m.p(b);
      int typ =
          (x[0] == y[0] && (x[0] == 0 || x[0] == 1)) || (x[1] == y[1] && (x[1] == 0 || x[1] == 1));
      int code = 0;
      gloaddhashefr(&rec.imsh, &a, &b, &typ, &code);
    }
  int nhash = 128, mlist = 1000, mfsup = 64, nfsup = 0, ngerh = 0, nline = 0, mwork = 1000;
  int doopt = 0, iprt = 0, iqchk = 0, ngrow = 0, ierro = 0;
  double q0max = 0, q0tol = 0;
  std::vector<int> head(nhash), list(6 * mlist), fasup(mfsup), lgerh(3), linep(2), lineh(1),
      iwork(mwork);
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> uni(0.1, 0.8);
  auto live_face = [&] {
    for (;;) {
      const int f = 1 + static_cast<int>(gen() % m.nface);
      if (m.v(1, f) > 0) return f;
    }
  };
  auto call = [&](int ipins, const std::vector<int>& cavity) {
    nfsup = static_cast<int>(cavity.size());
    std::copy(cavity.begin(), cavity.end(), fasup.begin());
    proto_p2inser2d(&rec.imsh, &m.ndimn, &three, &three, &nconi, &mpoin, &npoin, &nboun,
                    lpoib.data(), bconi.data(), fbase.data(), &mface, &m.nface, m.bface.data(),
                    m.bfaho.data(), m.fsufa.data(), m.lfasu.data(), aface.data(), qface.data(),
                    m.coord.data(), met.data(), &m.mark, m.fmark.data(), pmark.data(), &nvb, &nfb,
                    bfabk.data(), lfabk.data(), fsubk.data(), marbk.data(), fmrbk.data(),
                    coobk.data(), metbk.data(), &nhash, &mlist, head.data(), list.data(), &ipins,
                    &mfsup, &nfsup, fasup.data(), &ngerh, lgerh.data(), &nline, linep.data(),
                    lineh.data(), &mwork, iwork.data(), &doopt, &iprt, &q0max, &q0tol, &iqchk,
                    &ngrow, &ierro);
    return ierro;
  };
  if (setjmp(ex_buf__) != 0) {
    std::printf("the operator ended the run\n");
    return 1;
  }
  int ok = 0;
  auto t0 = Clock::now();
  for (int k = 0; k < calls; ++k) {
    const int f = live_face();
    double u = uni(gen), v = uni(gen);
    if (u + v > 0.9) u = 0.9 - v;
    const auto xy = m.at(f, u, v);
    const int ip = ++npoin;
    m.coord[3 * (ip - 1)] = xy[0];
    m.coord[3 * (ip - 1) + 1] = xy[1];
    if (call(ip, {f}) == 0) {
      ++ok;
    } else {
      --npoin;
    }
  }
  double s = seconds_since(t0);
  std::printf("insertion: %d calls in %.3f s, %.0f calls/s (%d accepted), %d faces\n", calls, s,
              calls / s, ok, m.nface);
  ok = 0;
  int tried = 0;
  t0 = Clock::now();
  while (tried < calls) {
    const int f = live_face();
    int p = 0;
    for (int j = 1; j <= 3 && p == 0; ++j) {
      const double* x = m.p(m.v(j, f));
      if (x[0] > 0 && x[0] < 1 && x[1] > 0 && x[1] < 1) p = m.v(j, f);
    }
    if (p == 0) continue;
    std::vector<int> ball;
    for (int g = 1; g <= m.nface; ++g)
      if (m.v(1, g) > 0 && (m.v(1, g) == p || m.v(2, g) == p || m.v(3, g) == p)) ball.push_back(g);
    if (ball.size() > static_cast<std::size_t>(mfsup)) continue;
    ++tried;
    ok += call(m.v(1, f) == p ? m.v(2, f) : m.v(1, f), ball) == 0;
  }
  s = seconds_since(t0);
  std::printf(
      "removal (ball gathered by a scan, included): %d calls in %.3f s, %.0f calls/s "
      "(%d accepted)\n",
      calls, s, calls / s, ok);
  // Swaps: a random interior edge of a random face, the star of the face's opposite vertex.
  ok = 0;
  tried = 0;
  t0 = Clock::now();
  while (tried < calls) {
    const int f = live_face(), e = 1 + static_cast<int>(gen() % 3);
    if (m.fsufa[3 * (f - 1) + e - 1] < 1) continue;
    ++tried;
    const int ipins = m.v(e, f);
    p2_do2dswp(&rec.imsh, &m.ndimn, &three, &three, &nconi, &mpoin, &npoin, &nboun, lpoib.data(),
               bconi.data(), fbase.data(), &mface, &m.nface, m.bface.data(), m.bfaho.data(),
               m.fsufa.data(), m.lfasu.data(), aface.data(), qface.data(), m.coord.data(),
               met.data(), &m.mark, m.fmark.data(), pmark.data(), &nvb, &nfb, bfabk.data(),
               lfabk.data(), fsubk.data(), marbk.data(), fmrbk.data(), coobk.data(), metbk.data(),
               &f, &ipins, &e, &nhash, &mlist, head.data(), list.data(), &mwork, iwork.data(),
               &iprt, &ierro);
    ok += ierro == 0;
  }
  s = seconds_since(t0);
  std::printf("swap: %d calls in %.3f s, %.0f calls/s (%d accepted)\n", calls, s, calls / s, ok);
  dravik_FreeMesh(&rec);
  return 0;
}
