// Time of the front generator on a front of n points on the unit circle (n line edges), and
// the triangles it makes per second. Usage: bench_kernel_generation [n] (100 000 by default).
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/generation/meshers/front_mesh.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (n < 3) return 1;
  DravikMesh rec;
  dravik_NullifyMesh(&rec);
  int size = 1 << 16, nbobj = n, ierro = 0;
  gloinihashefr(&rec.imsh, &size, &nbobj);
  for (int i = 1; i <= n; ++i) {
    int edge[4] = {std::min(i, i % n + 1), std::max(i, i % n + 1), 1, 1};
    glovaddhashefr(&rec.imsh, edge, &ierro);
  }
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6, imod = 1, nopt = 300;
  int npoin = n, nboun = n, nelem = 0, nface = 0, nsurf = 1;
  int mpoin = n + 64, mboun = mpoin, melem = 1, mface = 8 * n + 64, medge = 4 * n + 64;
  const auto mp = static_cast<std::size_t>(mpoin), mf = static_cast<std::size_t>(mface);
  const auto me = static_cast<std::size_t>(medge);
  std::vector<int> iopt(300, 0);
  // A second argument sets the kernel's verbosity; its report is then printed.
  iopt[DRAVIK_IOPT_VERBOSITY - 1] = argc > 2 ? std::atoi(argv[2]) : 0;
  std::vector<double> dopt(300, 0.0);
  std::vector<double> coord(3 * mp, 0.0), bconr(5 * mp, 0.0), met(6 * mp, 0.0);
  std::vector<int> lpoib(mp, 0), bconi(6 * mp, 0), base(mp, 0), lpoin(mp, 0), pmark(mp, 0);
  std::vector<int> colpoi(mp, 0);
  for (int ip = 1; ip <= n; ++ip) {
    const double t = 2 * M_PI * (ip - 1) / n;
    coord[3 * (ip - 1)] = std::cos(t);
    coord[3 * (ip - 1) + 1] = std::sin(t);
    lpoib[ip - 1] = ip;
    bconi[6 * (ip - 1)] = ip;
    bconi[6 * (ip - 1) + 3] = 1;
  }
  std::vector<int> bface(4 * mf, 0), fsufa(4 * mf, 0), lfasu(mf, 0), fmark(mf, 0), tmark(mf, 0);
  std::vector<double> aface(mf, 0.0), qface(mf, 0.0);
  std::vector<int> intmat(4, 0), esuel(4, 0), coltet(4, 0);
  std::vector<double> velem(4, 0.0), qelem(4, 0.0), helem(4, 0.0);
  std::vector<int> inpoed(4 * me, 0), ledge(std::max(me, mf), 0), ledg1(me, 0), ledg2(me, 0),
      ledg3(me, 0);
  int mark = 0, iback = 0, zero = 0, imem = 0;
  int idum[8] = {};
  double ddum[8] = {};
  ierro = -1;
  const auto t0 = Clock::now();
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = setjmp(ex_buf__);
    if (code != 0) return;
    kr_mshgenfr(&rec.imsh, &imod, &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                &nnmet, &mpoin, &melem, &mface, &mboun, &npoin, &nelem, &nface, &nboun,
                coord.data(), intmat.data(), esuel.data(), bface.data(), lfasu.data(), fsufa.data(),
                bconi.data(), bconr.data(), &nsurf, idum, idum, lpoib.data(), base.data(),
                lpoin.data(), pmark.data(), tmark.data(), fmark.data(), &mark, met.data(), ddum,
                ddum, ddum, &medge, inpoed.data(), ledge.data(), ledg1.data(), ledg2.data(),
                ledg3.data(), ddum, ddum, colpoi.data(), coltet.data(), velem.data(), qelem.data(),
                helem.data(), aface.data(), qface.data(), &iback, &zero, &zero, &zero, &zero, idum,
                ddum, idum, idum, idum, ddum, idum, idum, idum, idum, idum, idum, ddum, idum, idum,
                idum, idum, idum, idum, idum, idum, idum, &zero, &zero, &zero, &zero, ddum, idum,
                idum, ddum, ddum, idum, idum, idum, idum, idum, idum, ddum, idum, idum, idum, ddum,
                &ierro, &imem);
  });
  const double dt = seconds_since(t0);
  if (iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0 || ierro != 0) std::fputs(out.c_str(), stdout);
  double area = 0;
  for (int f = 0; f < nface; ++f) {
    const int* v = &bface[4 * static_cast<std::size_t>(f)];
    for (int j = 0; j < 3; ++j) {
      const double* p = &coord[3 * static_cast<std::size_t>(v[j] - 1)];
      const double* q = &coord[3 * static_cast<std::size_t>(v[(j + 1) % 3] - 1)];
      area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
    }
  }
  std::printf("front of %d points on a circle: exit %d, ierro %d, %d triangles (area %.12f)\n", n,
              code, ierro, nface, area);
  std::printf("  %.3f s, %.0f triangles per second\n", dt, dt > 0 ? nface / dt : 0.0);
  dravik_FreeMesh(&rec);
  return code != 0 || ierro != 0;
}
