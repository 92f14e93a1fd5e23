// Insertions per second of the cavity operator on local work memory (insmetgen_locwk, memory
// sized by deflocwksize) against the main operator (insmetgen): the same random points, one by
// one, into two copies of the unit cube cut into n^3 cells of six tetrahedra.
// Usage: bench_kernel_cavity_locwk [points] [n] [multsize]   (defaults: 200000, 10, 256).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/cavity/insmetgen_work.h"
#include "core/kernel/volume/cavity/work_sizes.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

struct LocalWork {
  int wksiz = 0, mcsrf = 0, mcnew = 0, mchsh = 0, mhash = 0;
  std::vector<int> lcsrf, lcnew, lchsh, work;
  explicit LocalWork(int multsize) {
    std::array<int, 16> sizes{};
    deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &multsize, sizes.data());
    lcsrf.assign(mcsrf, 0);
    lcnew.assign(mcnew, 0);
    lchsh.assign(mchsh, 0);
    work.assign(wksiz, 0);
    std::copy(sizes.begin(), sizes.end(), work.begin());
  }
};

// Inserts `points` random points; returns the seconds spent inside the operator.
double run(dravik::test::CavityMesh& c, LocalWork* local, int points, int& refused) {
  dravik::test::KernelMesh& k = c.m();
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> weight(0.05, 1.0);
  double inserting = 0;
  const int ndimn = 3, nnode = 4, nconi = 6, nstat = static_cast<int>(c.istat.size());
  for (int i = 0; i < points; ++i) {
    std::uniform_int_distribution<int> pick(1, k.nelem);
    int e = pick(rng);
    while (k.tet(1, e) <= 0) e = pick(rng);
    double w[4], sum = 0, x[3] = {0, 0, 0};
    for (double& v : w) sum += v = weight(rng);
    for (int j = 0; j < 4; ++j)
      for (int d = 0; d < 3; ++d) x[d] += w[j] / sum * k.xyz(k.tet(j + 1, e))[d];
    int ip = c.add_point(x);
    c.nesup = 1;
    c.elsup[0] = e;
    c.nfsup = c.ngefa = 0;
    int ierro = 0;
    const auto t1 = Clock::now();
    if (local == nullptr) {
      ierro = c.insert(ip);
    } else {
      insmetgen_locwk(
          c.izor(), &dravik::kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &nconi,
          &c.nconr, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin, &c.d.nboun, &k.nelem,
          &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
          k.lfasu.data(), c.d.lpoib.data(), c.lpoin.data(), c.d.bconi.data(), c.bconr.data(), &ip,
          c.met.data(), &c.ngefa, c.gefac.data(), c.velem.data(), c.helem.data(), c.qelem.data(),
          c.aface.data(), c.qface.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark,
          &c.nsurf, c.blref.data(), c.colpoi.data(), c.coltet.data(), c.colfac.data(), &c.mfsup,
          &c.nfsup, c.fasup.data(), &c.mesup, &c.nesup, c.elsup.data(), &c.imem, &nstat,
          c.istat.data(), c.rstat.data(), &ierro, &local->mcsrf, &local->mcnew, local->lcsrf.data(),
          local->lcnew.data(), &local->mchsh, &local->mhash, local->lchsh.data(),
          local->work.data(), &local->wksiz);
    }
    inserting += seconds_since(t1);
    if (ierro != 0) ++refused;
    if (k.nelem + 64 > c.melem) break;
  }
  return inserting;
}

}  // namespace

int main(int argc, char** argv) {
  const int points = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int n = argc > 2 ? std::atoi(argv[2]) : 10;
  const int multsize = argc > 3 ? std::atoi(argv[3]) : 256;
  LocalWork local(multsize);
  for (int form = 0; form < 2; ++form) {
    dravik::test::CavityMesh c(n, points, 5, 0);
    int refused = 0;
    const double s = run(c, form == 0 ? nullptr : &local, points, refused);
    std::printf("%-16s %d points in %.2f s: %.3e insertions/s, %d refused, volume %.15f\n",
                form == 0 ? "insmetgen" : "insmetgen_locwk", points, s, points / s, refused,
                c.volume());
  }
  return 0;
}
