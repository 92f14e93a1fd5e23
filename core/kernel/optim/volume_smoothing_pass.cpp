#include "core/kernel/optim/volume_smoothing_pass.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/kernel/optim/optim_detail.h"
#include "core/kernel/optim/smoothing_kernels.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/options/option_slots.h"

namespace {

using dravik::detail::append_bounded;
using dravik::detail::say;
using dravik::detail::tagged;

}  // namespace

extern "C" {

void kr_movvol(int64_t*, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
               const int* nconi, const int* nconr, const int* mpoin, const int*, const int*,
               const int*, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
               int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
               double* bconr, const int*, const int*, const int*, const int* ndomn,
               const int* tagvol, int* lpoib, int* base, int* pmark, int* tmark, int* fmark,
               int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
               double* qface, const int*, int*, int* coltet, const int* npobk, const int* nbobk,
               const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
               const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
               const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
               const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
               const int* medge, int*, int* ledge, int*, int* ledg2, double* vedge, double*,
               int* lpoin, const int* ifro, const int* mefro, int* nefro, int* lefro,
               const int* nstat_move, int* stat_move) {
  dravik::detail::zero_counters(*nstat_move, stat_move);
  int dosmo = 0, strategy = 0;
  kr_getvolsmoo(nopt, iopt, dopt, &dosmo);
  if (*nelem <= 0 || dosmo <= 0) return;
  double t = 0, tolqua = 0;
  kr_getvolsmooqunchk(nopt, iopt, dopt, &t);
  kr_getvolsmootolqua(nopt, iopt, dopt, &tolqua);
  kr_getvolsmoostra(nopt, iopt, dopt, &strategy);
  const double hloc2 = dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  const int icrit = iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
  const int verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  // The vertices are collected under this stamp for the whole call: the kernels advance mark.
  const int stamp = ++*mark;
  const double qlim = (t >= 1.0 ? t : 2.0) / dravik::detail::kTetQualityScale;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  auto live = [&](int ie) { return ie >= 1 && ie <= *nelem && im(1, ie) > 0; };

  // The candidates with their qualities as sort keys.
  int ncand = 0;
  double gqmax = 0;
  auto scan = [&](int ie) {
    if (!live(ie)) return;
    ledg2[ie - 1] = 0;
    if (!tagged(*ndomn, tagvol, coltet[ie - 1]) || !(qelem[ie - 1] >= qlim)) return;
    if (ncand >= *medge) return;
    ledge[ncand] = ie;
    vedge[ncand++] = qelem[ie - 1];
    tmark[ie - 1] = stamp;
    gqmax = std::max(gqmax, qelem[ie - 1]);
  };
  if (*ifro < 1)
    for (int ie = 1; ie <= *nelem; ++ie) scan(ie);
  else
    for (int k = 0; k < *nefro; ++k) scan(lefro[k]);
  const int ncand0 = ncand;

  bool out_of_room = false;
  dravik::run_entry([&] {
    dravik::detail::KernelLists w(dravik::detail::kSmoothFaces, dravik::detail::kSmoothTets);
    const int opfun = 0;
    int first = 0, last = ncand;
    for (int s = 1; first < last; ++s) {
      int n = last - first;
      qsortri(&n, vedge + first, ledge + first);

      // The interior vertices of the range, worst tetrahedron first.
      int npsmo = 0, nconstr = 0;
      for (int k = last - 1; k >= first; --k) {
        const int ie = ledge[k];
        if (!live(ie)) continue;
        int nwall = 0;
        for (int j = 1; j <= 4; ++j) {
          const int nb = ev(j, ie);
          if (nb <= 0 || coltet[nb - 1] != coltet[ie - 1]) ++nwall;
        }
        if (nwall > 1) ++nconstr;
        for (int j = 1; j <= 4; ++j) {
          const int ip = im(j, ie);
          if (lpoib[ip - 1] != 0 || pmark[ip - 1] == stamp) continue;
          pmark[ip - 1] = stamp;
          lpoin[npsmo++] = ip;
          base[ip - 1] = ie;
        }
      }
      if (verbosity >= 2)
        (say(" ") << nconstr << " constrained tetra(s) on surface/domain ").write();

      int nmov = 0;
      for (int k = 0; k < npsmo; ++k) {
        const int ip = lpoin[k];
        const int ie = base[ip - 1];
        if (!live(ie)) continue;
        if (*npoin + 1 > *mpoin) {
          say(" ** warning : not enough memory to perform point smoothing ").write();
          out_of_room = true;
          return;
        }
        const int npoi1 = *npoin + 1;
        const double start[3] = {coord[3 * (ip - 1)], coord[3 * (ip - 1) + 1],
                                 coord[3 * (ip - 1) + 2]};
        int nfsup = 0, nesup = 0, imem = 0, ierro = 0;
        movptoemetvol(&opfun, ndimn, nnode, &npoi1, npoin, nelem, nface, coord, intmat, esuel,
                      bface, fsufa, lfasu, nboun, nconi, nconr, bconi, bconr, lpoib, met, coltet,
                      ndomn, tagvol, &ip, &ie, start, velem, qelem, helem, aface, qface, &icrit,
                      &hloc2, &tolqua, &gqmax, &qlim, pmark, fmark, tmark, mark, npobk, nbobk,
                      nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
                      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, &w.mfsup, &nfsup, w.fasup(),
                      w.ifsup(), w.afsup(), w.qfsup(), &w.mesup, &nesup, w.elsup(), w.ilsup(),
                      w.vlsup(), w.qlsup(), w.hlsup(), &imem, &ierro);
        if (ierro != 0) continue;
        for (int i = 0; i < nesup; ++i) ledg2[w.elsup()[i] - 1] = s;
        ++nmov;
      }
      if (verbosity >= 2)
        (say(" ") << ncand << npsmo << " nmov " << nmov << " tolqua " << tolqua << " gqmax "
                  << gqmax)
            .write();
      stat_move[0] += nmov;

      // The next range: the tetrahedra of this one that a move touched and that stay bad.
      gqmax = 0;
      const int next = ncand;
      for (int k = first; k < last; ++k) {
        const int ie = ledge[k];
        if (!live(ie) || !tagged(*ndomn, tagvol, coltet[ie - 1]) || !(qelem[ie - 1] >= qlim))
          continue;
        gqmax = std::max(gqmax, qelem[ie - 1]);
        if (ledg2[ie - 1] != s || ncand >= *medge) continue;
        ledge[ncand] = ie;
        vedge[ncand++] = qelem[ie - 1];
      }
      first = next;
      last = ncand;
      if (tolqua > 1.0) tolqua *= 0.9;
      tolqua = std::max(tolqua, 0.99);
      if (nmov == 0) break;
    }
  });
  if (out_of_room) return;

  // What the sweeps revisited and left bad goes back to the caller's front, each once.
  const int back = ++*mark;
  for (int k = ncand0; k < ncand; ++k) {
    const int ie = ledge[k];
    if (!live(ie) || tmark[ie - 1] == back) continue;
    tmark[ie - 1] = back;
    if (qelem[ie - 1] > qlim) append_bounded(*mefro, *nefro, lefro, ie);
  }
}

}  // extern "C"
