// The volume pass's point creation in two steps: one million random candidates in the unit
// cube under the metric lambda I are judged by keeppoint and the accepted ones stored with
// inspoifilter; the survivors are then inserted by insvolpoin0 into the unit cube cut into n^3
// cells of six tetrahedra, each with the nearest initial vertex as germ.
// Usage: bench_kernel_volume [candidates] [lambda] [n]   (defaults: 1000000, 1600, 4).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/reconnection.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int ncand = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const double lambda = argc > 2 ? std::atof(argv[2]) : 1600;
  const int n = argc > 3 ? std::atoi(argv[3]) : 4;
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, npoci = 11, npocr = 6;

  // Step 1: the filter over the cube, candidates judged and stored one after the other.
  std::vector<double> coord(3 * static_cast<size_t>(ncand)), met;
  const double m[6] = {lambda, 0, 0, lambda, 0, lambda};
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (double& x : coord) x = u(rng);
  const int mocta = ncand + 8;
  std::vector<int> locta(static_cast<size_t>(npoci) * mocta);
  std::vector<double> rocta(static_cast<size_t>(npocr) * mocta);
  std::vector<int> kept;
  int nocta = 0, ierro = 0, npoin = 0;
  const double bb[6] = {0, 1, 0, 1, 0, 1};
  emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb, &ierro);
  // Stored points are renumbered 1..: their coordinates move to the front as they are kept.
  std::vector<double> stored, smet;
  stored.reserve(coord.size());
  smet.reserve(2 * coord.size());
  auto t0 = Clock::now();
  for (int i = 0; i < ncand; ++i) {
    const double* p = &coord[3 * static_cast<size_t>(i)];
    int ikeep = 0;
    keeppoint(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, stored.data(), smet.data(), p, m,
              locta.data(), rocta.data(), &ikeep, &ierro);
    if (ikeep != 1) continue;
    stored.insert(stored.end(), p, p + 3);
    smet.insert(smet.end(), m, m + 6);
    ++npoin;
    inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &npoin, stored.data(),
                 locta.data(), rocta.data(), &ierro);
    if (ierro != 0) {
      std::printf("filter full after %d candidates\n", i + 1);
      return 1;
    }
  }
  const double tfilter = seconds_since(t0);
  std::printf("filter: %d candidates in %.2f s: %.3e candidates/s; %d accepted, %d octants\n",
              ncand, tfilter, ncand / tfilter, npoin, nocta);

  // Step 2: the survivors into the cube.
  t0 = Clock::now();
  dravik::test::CavityMesh c(n, npoin, 12, 0);
  dravik::test::KernelMesh& k = c.m();
  const int npoi0 = k.npoin;
  for (int ip = 0; ip < c.mpoin; ++ip)
    for (int s = 0; s < 6; ++s) c.met[6 * ip + s] = m[s];
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  for (int ip = 1; ip <= npoi0; ++ip) c.colpoi[ip - 1] = c.d.lpoib[ip - 1] != 0;
  k.base.resize(c.mpoin, 0);
  std::vector<int> lgerm(c.mpoin, 0), lefro(c.melem), lfree(c.melem), conel(c.melem);
  for (int i = 0; i < npoin; ++i) {
    const double* x = &stored[3 * static_cast<size_t>(i)];
    const int ip = c.add_point(x);
    lgerm[ip - 1] = dravik::test::nearest_vertex(k, npoi0, x);
  }
  double nrmquae = 0;
  kr_invquaelem(&nrmquae);
  const double qemax = 10000 / nrmquae;
  const int niopt = 500, on = 1, seven = 7, merror = 1024;
  std::vector<int> iiopt(niopt), isopt(niopt), iopt(500, 0), inser(merror, 0), tagvol{1};
  std::vector<double> diopt(niopt), dsopt(niopt);
  inssetopt(&niopt, iiopt.data(), diopt.data());
  inssetiblsrf(&niopt, iiopt.data(), diopt.data(), &on);
  insseticol(&niopt, iiopt.data(), diopt.data(), &on);
  inssetivolonly(&niopt, iiopt.data(), diopt.data(), &on);
  inssetngwstp(&niopt, iiopt.data(), diopt.data(), &seven);
  inssetnoremconspts(&niopt, iiopt.data(), diopt.data(), &on);
  inssetqemax(&niopt, iiopt.data(), diopt.data(), &qemax);
  inssetopt(&niopt, isopt.data(), dsopt.data());
  std::vector<int> memspa = {0, 1 << 30, 0, 1 << 30, 0, 1 << 30, 0, 1 << 30};
  std::printf("mesh: %d vertices, %d tetrahedra, %d new points (set up in %.2f s)\n", npoi0,
              k.nelem, npoin, seconds_since(t0));
  int nopt = 500, nel00 = k.nelem, nsurf = 0, ndomn = 1, icrit = 0, iblmet = 0, nefro = 0;
  int nfree = 0, iback = 0, zero = 0, nins = 0, nop = 0, nrej = 0, icomp = 0, imem = 0;
  double htar2 = -1, dzero = 0;
  t0 = Clock::now();
  insvolpoin0(&nopt, iopt.data(), c.izor(), &niopt, iiopt.data(), diopt.data(), isopt.data(),
              dsopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun,
              &npoi0, &k.npoin, &nel00, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
              k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
              c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), k.base.data(), c.lpoin.data(),
              c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
              c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &nsurf,
              c.blref.data(), &ndomn, tagvol.data(), &icrit, &htar2, &iblmet, c.colpoi.data(),
              c.coltet.data(), conel.data(), lgerm.data(), &nefro, lefro.data(), &nfree,
              lfree.data(), &iback, &zero, &zero, &zero, &dzero, &dzero, &zero, &zero, &zero, &zero,
              &zero, &zero, &dzero, &zero, &zero, &zero, &nins, &nop, &nrej, &merror, inser.data(),
              memspa.data(), &icomp, &imem);
  const double tins = seconds_since(t0);
  int walled = 0;
  for (int ip = npoi0 + 1; ip <= k.npoin; ++ip) walled += k.base[ip - 1] == -1;
  std::printf(
      "insvolpoin0: %d points in %.2f s: %.3e insertions/s; %d inserted, %d near the boundary, "
      "%d failed, %d tetrahedra\n",
      npoin, tins, nins / tins, nins, walled, nrej, k.nelem - nfree);

  t0 = Clock::now();
  const int ipz = 0;
  chkmshfull(&ipz, c.izor(), &ndimn, &nnode, &k.npoin, &k.nface, &k.nelem, k.coord.data(),
             k.bface.data(), k.fsufa.data(), k.lfasu.data(), k.intmat.data(), k.esuel.data(),
             &ierro);
  std::printf("final mesh: volume %.15f, whole-mesh check %s (%.2f s)\n", c.volume(),
              ierro == 0 ? "passed" : "FAILED", seconds_since(t0));
  return ierro == 0 && imem == 0 ? 0 : 1;
}
