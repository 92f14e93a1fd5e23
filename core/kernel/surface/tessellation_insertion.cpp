#include "core/kernel/surface/tessellation_insertion.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/foundation/fortran_format.h"
#include "core/kernel/cavity/cavity_records.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/status.h"
#include "core/kernel/mesh_walks/surface_walks.h"
#include "core/kernel/meshdb/hole_filling.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/surface/boundary_filters.h"
#include "core/kernel/surface/surface_cavity.h"
#include "core/kernel/surface/tessellation_passes.h"
#include "core/kernel/volume_services/point_filter.h"

namespace {

using dravik::detail::say;

constexpr int kCavityFaces = 5096, kCavityTets = 5, kStats = 10;
constexpr int kNoStartFace = 73;

// The fixed lists of the insertions of one call (about 62 KB on the stack).
struct Lists {
  std::array<int, kCavityFaces> fasup, ifsup, gefac;
  std::array<int, kCavityTets> elsup, ilsup;
  std::array<int, kStats> istat;
  std::array<double, kStats> rstat;
};

}  // namespace

extern "C" {

void kr_inssrftess(int* /*nopt*/, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                   double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                   int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem,
                   int* /*nfa00*/, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                   int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                   int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                   double* met, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit,
                   double* /*htar2*/, int* /*iblmet*/, int* colpoi, int* coltet, int* npins,
                   int* lorder, int* nfree, int* lfree, int* npoci, int* npocr, int* /*mocta*/,
                   int* nocta, int* locta, double* rocta, int* nins, int* nop, int* nrej,
                   int* merror, int* inser, int* memspa, int* icomp, int* imem) {
  *icrit = 1;
  *nins = *nop = *nrej = *icomp = 0;
  const bool verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 1;
  if (verbose) (say(" point to be inserted ") << *npins).write();
  const int npoin0 = *npoin, nn = *nnode, nr = *nconr;
  auto refuse = [&](int code) {
    if (code >= 1 && code <= *merror) ++inser[code - 1];
  };
  Lists l{};
  const int mfsup = kCavityFaces, mesup = kCavityTets, nstat = kStats;
  int colfac[1] = {0};

  using dravik::detail::Candidate;
  // A candidate whose base is 0: found, its cavity grown and handed to the cavity operator.
  auto insert = [&](int ipins) -> Candidate {
    int ifac = 0, ierro = 0;
    const double* x = coord + 3 * (ipins - 1);
    findbaseoct(ndimn, nnode, npoci, npocr, nocta, npoin, nface, coord, base, bface, x, &ifac,
                locta, rocta, &ierro);
    if (ierro != 0 || ifac < 1) {
      refuse(kNoStartFace);
      return Candidate::refused;
    }
    const int ibins = lpoib[ipins - 1];
    double* nor = bconr + nr * (ibins - 1) + 2;
    nor[0] = nor[1] = 0;
    nor[2] = 1;
    int ifclo = 0;
    const int iprt = 0;
    double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
    kr_surloc1(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, mark, fmark, x, &ipins, nor,
               isurf, &ifac, &ifclo, ifbar, coon, &ifdst, &iprt, &ierro);
    if (ierro != 0 || ifclo < 1) {
      refuse(ierro);
      return Candidate::refused;
    }
    int keep = 1;
    testonedbdry(izor, ndimn, nnode, npoin, nface, coord, met, bface, fsufa, &ipins, &ifclo, ifbar,
                 &keep);
    if (keep == 0) return Candidate::passed_over;
    int nfsup = 1, nesup = 0, iopen = 0, tryred = 0;
    l.fasup[0] = ifclo;
    delselfa2(izor, &tryred, &dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1], ndimn, nnode, nconi,
              nconr, npoin, nboun, nelem, nface, coord, bconi, bconr, lpoib, colpoi, intmat, esuel,
              bface, fsufa, lfasu, met, &ipins, &ibins, lpoin, pmark, fmark, tmark, mark, velem,
              helem, qelem, aface, qface, &mfsup, &nfsup, l.fasup.data(), l.ifsup.data(), &mesup,
              &nesup, l.elsup.data(), l.ilsup.data(), &iopen, &ierro);
    if (nfsup <= 0) return Candidate::passed_over;
    if (ierro != 0) {
      l.fasup[0] = ifclo;
      nfsup = 1;
    }
    std::copy(l.fasup.begin(), l.fasup.begin() + nfsup, l.gefac.begin());
    const int ngefa = nfsup, nfac0 = *nface;
    nesup = 0;
    ierro = 0;
    (void)mpoin, (void)mboun;  // the operator needs no room for points
    dravik::detail::insert_point(
        dravik::detail::cavity_mesh(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                    mface, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
                                    fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem, qelem,
                                    aface, qface, pmark, fmark, tmark, mark, coltet,
                                    {.ipoi1 = ipins,
                                     .ngefa = ngefa,
                                     .gefac = l.gefac.data(),
                                     .nsurf = nsurf,
                                     .blref = fxsurf,
                                     .colpoi = colpoi,
                                     .colfac = colfac}),
        {.mfsup = mfsup,
         .nfsup = &nfsup,
         .fasup = l.fasup.data(),
         .mesup = mesup,
         .nesup = &nesup,
         .elsup = l.elsup.data(),
         .imem = imem,
         .nstat = nstat,
         .istat = l.istat.data(),
         .rstat = l.rstat.data(),
         .ierro = &ierro});
    if (*imem == 1) return Candidate::short_of_faces;
    DRAVIK_PASS_IERRO_AS(ierro, Candidate::refused, refuse(ierro));
    lpoin[ipins - 1] = ipins;
    pmark[ipins - 1] = 0;
    ++*nop;
    for (int i = 0; i < nfsup; ++i) {
      const int f = l.fasup[i];
      if (f >= 1 && bface[nn * (f - 1)] <= 0) lfree[(*nfree)++] = f;
    }
    for (int f = nfac0 + 1; f <= *nface; ++f)
      for (int k = 0; k < 3; ++k) base[bface[nn * (f - 1) + k] - 1] = f;
    if (base[ipins - 1] == 0) {
      (say(" ierro  ") << 0).write();
      (say("  point ") << ipins << " inserted with null base !!! " << ipins << 0).write();
    }
    return Candidate::inserted;
  };

  int done = 0;
  auto compact = [&]() {
    if (*nfree == 0) return false;
    *icomp = 1;
    int nfac00 = *nface, nfac0 = *nface, nefro = 0, lefro[1] = {0};
    cmpresfacfast(izor, ndimn, nnode, npoin, &nfac00, &nfac0, nelem, nface, coord, intmat, esuel,
                  bface, fsufa, lfasu, mark, tmark, fmark, coltet, base, velem, qelem, helem,
                  aface, qface, nfree, lfree, &nefro, lefro, memspa);
    dravik::detail::say_compacted(done, *npoi0, *nface);
    *icomp = 0;
    return true;
  };
  auto counted = [&](int ip) {
    const Candidate r = insert(ip);
    done += r == Candidate::inserted;
    return r;
  };

  *nins = dravik::detail::tessellation_passes(verbose, *npins, lorder, lpoib, base, imem, counted,
                                              compact);
  dravik::detail::tessellation_report(verbose, *npoi0, npoin0, *npoin, base, nrej);
}

}  // extern "C"
