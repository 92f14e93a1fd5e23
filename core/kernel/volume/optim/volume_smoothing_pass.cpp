#include "core/kernel/volume/optim/volume_smoothing_pass.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/volume/optim/optim_view.h"
#include "core/kernel/volume/smoothing/optim_detail.h"
#include "core/kernel/volume/smoothing/smoothing_kernels.h"
#include "core/kernel/volume/smoothing/smoothing_view.h"

namespace {

using dravik::detail::append_bounded;
using dravik::detail::say;
using dravik::detail::tagged;

}  // namespace

namespace dravik::detail {

void smooth_volume(MeshView &v, const ReadOnly<LinesSurfaces> &lines, const SweepLists &l,
                   int nstat_move, int *stat_move) {
  dravik::detail::zero_counters(nstat_move, stat_move);
  int dosmo = 0, strategy = 0;
  kr_getvolsmoo(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &dosmo);
  if (*v.mesh.nelem <= 0 || dosmo <= 0) return;
  double t = 0, tolqua = 0;
  kr_getvolsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &t);
  kr_getvolsmootolqua(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &tolqua);
  kr_getvolsmoostra(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &strategy);
  const double hloc2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  const int icrit = v.opt.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
  const int verbosity = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  // The vertices are collected under this stamp for the whole call: the kernels advance mark.
  const int stamp = ++*v.stamps.mark;
  const double qlim = (t >= 1.0 ? t : 2.0) / dravik::detail::kTetQualityScale;
  const auto im = dravik::table(v.mesh.intmat, v.mesh.nnode);
  const auto ev = dravik::table(v.mesh.esuel, v.mesh.nnode);
  auto live = [&](int ie) { return ie >= 1 && ie <= *v.mesh.nelem && im(1, ie) > 0; };

  // The candidates with their qualities as sort keys.
  int ncand = 0;
  double gqmax = 0;
  auto scan = [&](int ie) {
    if (!live(ie)) return;
    l.ledg2[ie - 1] = 0;
    if (!tagged(*lines.ndomn, lines.tagvol, v.meas.coltet[ie - 1]) ||
        !(v.meas.qelem[ie - 1] >= qlim))
      return;
    if (ncand >= v.edges.medge) return;
    v.edges.ledge[ncand] = ie;
    v.edges.vedge[ncand++] = v.meas.qelem[ie - 1];
    v.stamps.tmark[ie - 1] = stamp;
    gqmax = std::max(gqmax, v.meas.qelem[ie - 1]);
  };
  if (*l.ifro < 1)
    for (int ie = 1; ie <= *v.mesh.nelem; ++ie) scan(ie);
  else
    for (int k = 0; k < *l.nefro; ++k) scan(l.lefro[k]);
  const int ncand0 = ncand;

  bool out_of_room = false;
  dravik::run_entry([&] {
    dravik::detail::KernelLists w(dravik::detail::kSmoothFaces, dravik::detail::kSmoothTets);
    dravik::detail::BallLists ball = dravik::detail::ball_lists(w);
    const dravik::detail::SmoothingMesh moved = dravik::detail::smoothing_mesh(v, lines);
    int first = 0, last = ncand;
    for (int s = 1; first < last; ++s) {
      int n = last - first;
      qsortri(&n, v.edges.vedge + first, v.edges.ledge + first);

      // The interior vertices of the range, worst tetrahedron first.
      int npsmo = 0, nconstr = 0;
      for (int k = last - 1; k >= first; --k) {
        const int ie = v.edges.ledge[k];
        if (!live(ie)) continue;
        int nwall = 0;
        for (int j = 1; j <= 4; ++j) {
          const int nb = ev(j, ie);
          if (nb <= 0 || v.meas.coltet[nb - 1] != v.meas.coltet[ie - 1]) ++nwall;
        }
        if (nwall > 1) ++nconstr;
        for (int j = 1; j <= 4; ++j) {
          const int ip = im(j, ie);
          if (v.bnd.lpoib[ip - 1] != 0 || v.stamps.pmark[ip - 1] == stamp) continue;
          v.stamps.pmark[ip - 1] = stamp;
          v.stamps.lpoin[npsmo++] = ip;
          v.stamps.base[ip - 1] = ie;
        }
      }
      if (verbosity >= 2)
        (say(" ") << nconstr << " constrained tetra(s) on surface/domain ").write();

      const dravik::detail::SmoothingBounds bounds{
          .icrit = icrit, .hloc2 = hloc2, .tolqua = tolqua, .gqmax = gqmax, .qunchk = qlim};
      int nmov = 0;
      for (int k = 0; k < npsmo; ++k) {
        const int ip = v.stamps.lpoin[k];
        const int ie = v.stamps.base[ip - 1];
        if (!live(ie)) continue;
        if (*v.mesh.npoin + 1 > v.mesh.mpoin) {
          say(" ** warning : not enough memory to perform point smoothing ").write();
          out_of_room = true;
          return;
        }
        const int npoi1 = *v.mesh.npoin + 1;
        const double start[3] = {v.mesh.coord[3 * (ip - 1)], v.mesh.coord[3 * (ip - 1) + 1],
                                 v.mesh.coord[3 * (ip - 1) + 2]};
        const int ierro =
            dravik::detail::move_volume_vertex(moved, bounds, ball, ip, ie, npoi1, start);
        if (ierro != 0) continue;
        for (int i = 0; i < ball.nesup; ++i) l.ledg2[ball.elsup[i] - 1] = s;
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
        const int ie = v.edges.ledge[k];
        if (!live(ie) || !tagged(*lines.ndomn, lines.tagvol, v.meas.coltet[ie - 1]) ||
            !(v.meas.qelem[ie - 1] >= qlim))
          continue;
        gqmax = std::max(gqmax, v.meas.qelem[ie - 1]);
        if (l.ledg2[ie - 1] != s || ncand >= v.edges.medge) continue;
        v.edges.ledge[ncand] = ie;
        v.edges.vedge[ncand++] = v.meas.qelem[ie - 1];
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
  const int back = ++*v.stamps.mark;
  for (int k = ncand0; k < ncand; ++k) {
    const int ie = v.edges.ledge[k];
    if (!live(ie) || v.stamps.tmark[ie - 1] == back) continue;
    v.stamps.tmark[ie - 1] = back;
    if (v.meas.qelem[ie - 1] > qlim) append_bounded(*l.mefro, *l.nefro, l.lefro, ie);
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_movvol(int64_t * /*izor*/, int *nopt, int *iopt, double *dopt, const int *ndimn,
               const int *nnode, const int *nconi, const int *nconr, const int *mpoin,
               const int * /*melem*/, const int * /*mface*/, const int * /*mboun*/, int *npoin,
               int *nelem, int *nface, int *nboun, double *coord, int *intmat, int *esuel,
               int *bface, int *lfasu, int *fsufa, int *bconi, double *bconr, const int * /*nsurf*/,
               const int * /*bsurf*/, const int * /*fxsurf*/, const int *ndomn, const int *tagvol,
               int *lpoib, int *base, int *pmark, int *tmark, int *fmark, int *mark, double *met,
               double *velem, double *qelem, double *helem, double *aface, double *qface,
               const int * /*iblmet*/, int * /*colpoi*/, int *coltet, const int *npobk,
               const int *nbobk, const int *nelbk, const int *nfabk, const double *coobk,
               const int *lpbbk, const int *bcibk, const double *bcrbk, const double *metbk,
               int *gerbk, const int *intbk, const int *esubk, const int *bfabk, const int *fsubk,
               const int *lfabk, const double *rfabk, int *marbk, int *tmrbk, int *fmrbk,
               const int *medge, int * /*inpoed*/, int *ledge, int * /*ledg1*/, int *ledg2,
               double *vedge, double * /*vedg1*/, int *lpoin, const int *ifro, const int *mefro,
               int *nefro, int *lefro, const int *nstat_move, int *stat_move) {
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .mpoin = *mpoin,
               .npoin = npoin,
               .nelem = nelem,
               .nface = nface,
               .nboun = nboun,
               .coord = coord,
               .intmat = intmat,
               .esuel = esuel},
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .metric = {.met = met},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .coltet = coltet},
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = ledge, .vedge = vedge},
      .bkm = &bkm_};
  dravik::detail::smooth_volume(v, {.ndomn = ndomn, .tagvol = tagvol},
                                {nullptr, nullptr, nullptr, ledg2, ifro, mefro, nefro, lefro},
                                *nstat_move, stat_move);
}

}  // extern "C"
