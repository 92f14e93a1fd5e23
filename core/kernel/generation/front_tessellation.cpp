#include "core/kernel/generation/front_tessellation.h"

#include <algorithm>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/mesh_walks/surface_walks.h"
#include "core/kernel/meshdb/hole_filling.h"
#include "core/kernel/metric/spectral.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/surface/steiner_points.h"
#include "core/kernel/surface/surface_cavity.h"
#include "core/kernel/surface/tessellation_passes.h"
#include "core/kernel/volume_services/point_filter.h"

namespace {

using dravik::detail::Candidate;
using dravik::detail::say;

constexpr int kFrontCavityFaces = 5096, kFrontCavityTets = 50000, kFrontStats = 10;
constexpr int kFrontNoStartFace = 73;

}  // namespace

extern "C" {

void gensrftess(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem,
                int* /*nfa00*/, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit, double* htar2,
                int* /*iblmet*/, int* colpoi, int* coltet, int* npins, int* lorder, int* nfree,
                int* lfree, int* iback, int* npobk, int* nbobk, int* nelbk, int* nfabk,
                double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
                int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
                int* marbk, int* tmrbk, int* fmrbk, int* npoib, int* nboub, int* nfacb, int* nedgb,
                double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
                int* ledgb, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                int* npoci, int* npocr, int* mocta, int* nocta, int* locta, double* rocta,
                int* nins, int* nop, int* nrej, int* merror, int* inser, int* memspa, int* icomp,
                int* imem) {
  *icomp = *nop = *nins = *nrej = 0;
  *iback = *icrit = 1;
  const bool verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0;
  if (verbose) (say(" point to be inserted ") << *npins).write();
  double targeo = dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  int oncad = 0;
  kr_getsrfoncad(nopt, iopt, dopt, &oncad);
  const int npoin0 = *npoin, nn = *nnode, nr = *nconr;
  auto refuse = [&](int code) {
    if (code >= 1 && code <= *merror) ++inser[code - 1];
  };

  dravik::run_entry([&] {
    // Per call on the heap: the CAD face mesher runs this on worker threads.
    const int mfsup = kFrontCavityFaces, mesup = kFrontCavityTets, nstat = kFrontStats;
    std::vector<int> fasup(mfsup), ifsup(mfsup), gefac(mfsup), elsup(mesup), ilsup(mesup);
    int istat[kFrontStats];
    double rstat[kFrontStats];

    auto insert = [&](int ip) -> Candidate {
      int ifac = 0, ierro = 0;
      double* x = coord + static_cast<long>(*ndimn) * (ip - 1);
      findbaseoct(ndimn, nnode, npoci, npocr, nocta, npoin, nface, coord, base, bface, x, &ifac,
                  locta, rocta, &ierro);
      if (ierro != 0 || ifac < 1) {
        refuse(kFrontNoStartFace);
        return Candidate::refused;
      }
      int ib = lpoib[ip - 1];
      double* nor = bconr + static_cast<long>(nr) * (ib - 1) + 2;
      nor[0] = nor[1] = 0;
      nor[2] = 1;
      int ifclo = 0;
      const int iprt = 0;
      double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
      kr_surloc1(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, mark, fmark, x, &ip, nor,
                 isurf, &ifac, &ifclo, ifbar, coon, &ifdst, &iprt, &ierro);
      if (ierro != 0 || ifclo < 1) {
        ierro = 0;
        ifclo = 0;
        kr_surloc1q0(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, mark, fmark, x, &ip,
                     nor, isurf, &ifac, &ifclo, ifbar, coon, &ifdst, &iprt, &ierro);
        if (ierro != 0 || ifclo < 1) {
          refuse(ierro);
          return Candidate::refused;
        }
      }
      // The elements beside the start triangle: none on a surface without volume.
      int nesup = 0;
      auto initial = [&] {
        fasup[0] = ifclo;
        nesup = 0;
        for (int e : {bface[nn * (ifclo - 1) + 3], fsufa[nn * (ifclo - 1) + 3]})
          if (e > 0) elsup[static_cast<std::size_t>(nesup++)] = e;
        return 1;
      };
      int nfsup = initial(), iopen = 0, tryred = 1;
      delselfa(izor, &oncad, &tryred, &targeo, ndimn, nnode, nconi, nconr, npoin, nboun, nelem,
               nface, coord, bconi, bconr, lpoib, colpoi, intmat, esuel, bface, fsufa, lfasu, met,
               metsrf, &ip, &ib, lpoin, pmark, fmark, tmark, mark, velem, helem, qelem, aface,
               qface, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
               lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb,
               &mfsup, &nfsup, fasup.data(), ifsup.data(), &mesup, &nesup, elsup.data(),
               ilsup.data(), &iopen, &ierro);
      if (nfsup <= 0) return Candidate::passed_over;
      if (ierro != 0) nfsup = initial();
      if (*htar2 > 0 && nesup > 0) {
        double hloc2 = helem[elsup[0] - 1];
        for (int i = 1; i < nesup; ++i) hloc2 = std::min(hloc2, helem[elsup[i] - 1]);
        hloc2 = std::min({hloc2, *htar2, methtar2(met + 6L * (ip - 1))});
        inssethtar2(niopt, iiopt, diopt, &hloc2);
      }
      const int nfac0 = *nface, ngefa = nfsup;
      std::copy(fasup.begin(), fasup.begin() + nfsup, gefac.begin());
      ierro = 0;
      insmetgen(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, mpoin, mboun, mface,
                npoin, nboun, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, lpoib, lpoin,
                bconi, bconr, &ip, met, &ngefa, gefac.data(), velem, helem, qelem, aface, qface,
                pmark, fmark, tmark, mark, nsurf, fxsurf, colpoi, coltet, coltet, &mfsup, &nfsup,
                fasup.data(), &mesup, &nesup, elsup.data(), imem, &nstat, istat, rstat, &ierro);
      if (*imem == 1) return Candidate::short_of_faces;
      if (ierro != 0 && *nelem > 0) {
        int iblsf = 1;
        kr_insteiner3(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, mpoin, mboun, mface,
                      melem, npoin, nboun, nface, nelem, coord, met, lpoib, lpoin, base, bconi,
                      bconr, bface, fsufa, lfasu, intmat, esuel, velem, helem, qelem, aface, qface,
                      pmark, fmark, tmark, mark, &iblsf, nsurf, fxsurf, colpoi, coltet, &ip, htar2,
                      &ngefa, gefac.data(), &mfsup, &nfsup, fasup.data(), &mesup, &nesup,
                      elsup.data(), npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk,
                      gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, imem,
                      &ierro);
        if (*imem == 1) return Candidate::short_of_faces;
      }
      if (ierro != 0) {
        refuse(ierro);
        return Candidate::refused;
      }
      lpoin[ip - 1] = ip;
      pmark[ip - 1] = 0;
      colpoi[ip - 1] = 1;
      ++*nop;
      for (int i = 0; i < nfsup; ++i) {
        const int f = fasup[static_cast<std::size_t>(i)];
        // Each slot is freed once (new faces go behind the last), so mface entries suffice.
        if (f >= 1 && bface[nn * (f - 1)] <= 0 && *nfree < *mface) lfree[(*nfree)++] = f;
      }
      for (int f = nfac0 + 1; f <= *nface; ++f)
        for (int k = 0; k < 3; ++k) base[bface[nn * (f - 1) + k] - 1] = f;
      // Later points then start their walk beside it rather than from a box corner, whose ball
      // grows with the front. A full filter only costs longer walks.
      int ferr = 0;
      inspoifilter(ndimn, npoci, npocr, mocta, nocta, npoin, &ip, coord, locta, rocta, &ferr);
      if (base[ip - 1] == 0) {
        (say(" ierro  ") << 0).write();
        (say("  point ") << ip << " inserted with null base !!! " << ip << 0).write();
      }
      return Candidate::inserted;
    };

    int done = 0;
    auto counted = [&](int ip) {
      const Candidate r = insert(ip);
      done += r == Candidate::inserted;
      return r;
    };
    auto compact = [&]() {
      if (*nfree == 0) return false;
      *icomp = 1;
      int nfac00 = 0, nfac0 = *nface, nefro = 0, lefro[1] = {0};
      cmpresfacfast(izor, ndimn, nnode, npoin, &nfac00, &nfac0, nelem, nface, coord, intmat, esuel,
                    bface, fsufa, lfasu, mark, tmark, fmark, coltet, base, velem, qelem, helem,
                    aface, qface, nfree, lfree, &nefro, lefro, memspa);
      dravik::detail::say_compacted(done, *npoi0, *nface);
      *icomp = 0;
      return true;
    };
    *nins = dravik::detail::tessellation_passes(verbose, *npins, lorder, lpoib, base, imem, counted,
                                                compact);
  });
  dravik::detail::tessellation_report(verbose, *npoi0, npoin0, *npoin, base, nrej);
}

}  // extern "C"
