#include "core/kernel/optim/volume_smoothing_pass.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/kernel/optim/optim_detail.h"
#include "core/kernel/optim/optim_view.h"
#include "core/kernel/optim/smoothing_kernels.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/options/option_slots.h"

namespace {

using dravik::detail::append_bounded;
using dravik::detail::say;
using dravik::detail::tagged;

}  // namespace

namespace dravik::detail {

void smooth_volume(const MeshView& v, const SweepLists& l, int nstat_move, int* stat_move) {
  dravik::detail::zero_counters(nstat_move, stat_move);
  int dosmo = 0, strategy = 0;
  kr_getvolsmoo(v.nopt, v.iopt, v.dopt, &dosmo);
  if (*v.nelem <= 0 || dosmo <= 0) return;
  double t = 0, tolqua = 0;
  kr_getvolsmooqunchk(v.nopt, v.iopt, v.dopt, &t);
  kr_getvolsmootolqua(v.nopt, v.iopt, v.dopt, &tolqua);
  kr_getvolsmoostra(v.nopt, v.iopt, v.dopt, &strategy);
  const double hloc2 = v.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  const int icrit = v.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
  const int verbosity = v.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  // The vertices are collected under this stamp for the whole call: the kernels advance mark.
  const int stamp = ++*v.mark;
  const double qlim = (t >= 1.0 ? t : 2.0) / dravik::detail::kTetQualityScale;
  const auto im = dravik::table(v.intmat, *v.nnode);
  const auto ev = dravik::table(v.esuel, *v.nnode);
  auto live = [&](int ie) { return ie >= 1 && ie <= *v.nelem && im(1, ie) > 0; };

  // The candidates with their qualities as sort keys.
  int ncand = 0;
  double gqmax = 0;
  auto scan = [&](int ie) {
    if (!live(ie)) return;
    l.ledg2[ie - 1] = 0;
    if (!tagged(*v.ndomn, v.tagvol, v.coltet[ie - 1]) || !(v.qelem[ie - 1] >= qlim)) return;
    if (ncand >= *v.medge) return;
    v.ledge[ncand] = ie;
    v.vedge[ncand++] = v.qelem[ie - 1];
    v.tmark[ie - 1] = stamp;
    gqmax = std::max(gqmax, v.qelem[ie - 1]);
  };
  if (*l.ifro < 1)
    for (int ie = 1; ie <= *v.nelem; ++ie) scan(ie);
  else
    for (int k = 0; k < *l.nefro; ++k) scan(l.lefro[k]);
  const int ncand0 = ncand;

  bool out_of_room = false;
  dravik::run_entry([&] {
    dravik::detail::KernelLists w(dravik::detail::kSmoothFaces, dravik::detail::kSmoothTets);
    const int opfun = 0;
    int first = 0, last = ncand;
    for (int s = 1; first < last; ++s) {
      int n = last - first;
      qsortri(&n, v.vedge + first, v.ledge + first);

      // The interior vertices of the range, worst tetrahedron first.
      int npsmo = 0, nconstr = 0;
      for (int k = last - 1; k >= first; --k) {
        const int ie = v.ledge[k];
        if (!live(ie)) continue;
        int nwall = 0;
        for (int j = 1; j <= 4; ++j) {
          const int nb = ev(j, ie);
          if (nb <= 0 || v.coltet[nb - 1] != v.coltet[ie - 1]) ++nwall;
        }
        if (nwall > 1) ++nconstr;
        for (int j = 1; j <= 4; ++j) {
          const int ip = im(j, ie);
          if (v.lpoib[ip - 1] != 0 || v.pmark[ip - 1] == stamp) continue;
          v.pmark[ip - 1] = stamp;
          v.lpoin[npsmo++] = ip;
          v.base[ip - 1] = ie;
        }
      }
      if (verbosity >= 2)
        (say(" ") << nconstr << " constrained tetra(s) on surface/domain ").write();

      int nmov = 0;
      for (int k = 0; k < npsmo; ++k) {
        const int ip = v.lpoin[k];
        const int ie = v.base[ip - 1];
        if (!live(ie)) continue;
        if (*v.npoin + 1 > *v.mpoin) {
          say(" ** warning : not enough memory to perform point smoothing ").write();
          out_of_room = true;
          return;
        }
        const int npoi1 = *v.npoin + 1;
        const double start[3] = {v.coord[3 * (ip - 1)], v.coord[3 * (ip - 1) + 1],
                                 v.coord[3 * (ip - 1) + 2]};
        int nfsup = 0, nesup = 0, imem = 0, ierro = 0;
        movptoemetvol(&opfun, v.ndimn, v.nnode, &npoi1, v.npoin, v.nelem, v.nface, v.coord,
                      v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu, v.nboun, v.nconi, v.nconr,
                      v.bconi, v.bconr, v.lpoib, v.met, v.coltet, v.ndomn, v.tagvol, &ip, &ie,
                      start, v.velem, v.qelem, v.helem, v.aface, v.qface, &icrit, &hloc2, &tolqua,
                      &gqmax, &qlim, v.pmark, v.fmark, v.tmark, v.mark, v.npobk, v.nbobk, v.nelbk,
                      v.nfabk, v.coobk, v.lpbbk, v.bcibk, v.bcrbk, v.metbk, v.gerbk, v.intbk,
                      v.esubk, v.bfabk, v.fsubk, v.lfabk, v.rfabk, v.marbk, v.tmrbk, v.fmrbk,
                      &w.mfsup, &nfsup, w.fasup(), w.ifsup(), w.afsup(), w.qfsup(), &w.mesup,
                      &nesup, w.elsup(), w.ilsup(), w.vlsup(), w.qlsup(), w.hlsup(), &imem, &ierro);
        if (ierro != 0) continue;
        for (int i = 0; i < nesup; ++i) l.ledg2[w.elsup()[i] - 1] = s;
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
        const int ie = v.ledge[k];
        if (!live(ie) || !tagged(*v.ndomn, v.tagvol, v.coltet[ie - 1]) ||
            !(v.qelem[ie - 1] >= qlim))
          continue;
        gqmax = std::max(gqmax, v.qelem[ie - 1]);
        if (l.ledg2[ie - 1] != s || ncand >= *v.medge) continue;
        v.ledge[ncand] = ie;
        v.vedge[ncand++] = v.qelem[ie - 1];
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
  const int back = ++*v.mark;
  for (int k = ncand0; k < ncand; ++k) {
    const int ie = v.ledge[k];
    if (!live(ie) || v.tmark[ie - 1] == back) continue;
    v.tmark[ie - 1] = back;
    if (v.qelem[ie - 1] > qlim) append_bounded(*l.mefro, *l.nefro, l.lefro, ie);
  }
}

}  // namespace dravik::detail

// The runs of kr_movvol's arguments its view takes whole (named first_last); the header spells
// the signature out.
#define DRAVIK_MOVVOL_NOPT_MPOIN                                                            \
  int *nopt, int *iopt, double *dopt, const int *ndimn, const int *nnode, const int *nconi, \
      const int *nconr, const int *mpoin
#define DRAVIK_MOVVOL_NOPT_MPOIN_NAMES nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin
#define DRAVIK_MOVVOL_NPOIN_BCONR                                                         \
  int *npoin, int *nelem, int *nface, int *nboun, double *coord, int *intmat, int *esuel, \
      int *bface, int *lfasu, int *fsufa, int *bconi, double *bconr
#define DRAVIK_MOVVOL_NPOIN_BCONR_NAMES \
  npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr
#define DRAVIK_MOVVOL_NDOMN_QFACE                                                                 \
  const int *ndomn, const int *tagvol, int *lpoib, int *base, int *pmark, int *tmark, int *fmark, \
      int *mark, double *met, double *velem, double *qelem, double *helem, double *aface,         \
      double *qface
#define DRAVIK_MOVVOL_NDOMN_QFACE_NAMES \
  ndomn, tagvol, lpoib, base, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface
#define DRAVIK_MOVVOL_COLTET_MEDGE                                                                 \
  int *coltet, const int *npobk, const int *nbobk, const int *nelbk, const int *nfabk,             \
      const double *coobk, const int *lpbbk, const int *bcibk, const double *bcrbk,                \
      const double *metbk, int *gerbk, const int *intbk, const int *esubk, const int *bfabk,       \
      const int *fsubk, const int *lfabk, const double *rfabk, int *marbk, int *tmrbk, int *fmrbk, \
      const int *medge
#define DRAVIK_MOVVOL_COLTET_MEDGE_NAMES                                                      \
  coltet, npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, \
      bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, medge

extern "C" {

void kr_movvol(int64_t* /*izor*/, DRAVIK_MOVVOL_NOPT_MPOIN, const int* /*melem*/,
               const int* /*mface*/, const int* /*mboun*/, DRAVIK_MOVVOL_NPOIN_BCONR,
               const int* /*nsurf*/, const int* /*bsurf*/, const int* /*fxsurf*/,
               DRAVIK_MOVVOL_NDOMN_QFACE, const int* /*iblmet*/, int* /*colpoi*/,
               DRAVIK_MOVVOL_COLTET_MEDGE, int* /*inpoed*/, int* ledge, int* /*ledg1*/, int* ledg2,
               double* vedge, double* /*vedg1*/, int* lpoin, const int* ifro, const int* mefro,
               int* nefro, int* lefro, const int* nstat_move, int* stat_move) {
  dravik::detail::MeshView v{};
  DRAVIK_VIEW_SET(v, DRAVIK_MOVVOL_NOPT_MPOIN_NAMES, DRAVIK_MOVVOL_NPOIN_BCONR_NAMES,
                  DRAVIK_MOVVOL_NDOMN_QFACE_NAMES, DRAVIK_MOVVOL_COLTET_MEDGE_NAMES, ledge, vedge,
                  lpoin);
  dravik::detail::smooth_volume(v, {nullptr, nullptr, nullptr, ledg2, ifro, mefro, nefro, lefro},
                                *nstat_move, stat_move);
}

}  // extern "C"

#undef DRAVIK_MOVVOL_NOPT_MPOIN
#undef DRAVIK_MOVVOL_NOPT_MPOIN_NAMES
#undef DRAVIK_MOVVOL_NPOIN_BCONR
#undef DRAVIK_MOVVOL_NPOIN_BCONR_NAMES
#undef DRAVIK_MOVVOL_NDOMN_QFACE
#undef DRAVIK_MOVVOL_NDOMN_QFACE_NAMES
#undef DRAVIK_MOVVOL_COLTET_MEDGE
#undef DRAVIK_MOVVOL_COLTET_MEDGE_NAMES
