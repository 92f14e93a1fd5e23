#include "core/kernel/surface/surface_pass/surface_optimisation.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/surface/surface_pass/surface_swap_passes.h"
#include "core/kernel/volume/smoothing/optim_detail.h"
#include "core/kernel/volume/smoothing/smoothing_kernels.h"
#include "core/kernel/volume/smoothing/smoothing_view.h"

namespace {

using dravik::WorkLease;
using dravik::WorkUse;
using dravik::detail::print_heading;
using dravik::detail::print_text;
using dravik::detail::say;
using dravik::detail::tagged;

constexpr int kStats = 20, kIterations = 20;

struct FixedSurfacesUse : WorkUse<int> {
  static constexpr char name[] = "OPTIMSRF FIXED SURFACES";
};

}  // namespace

extern "C" {

void kr_rsttagsrf(const int *iblmet, const int *nsurf, const int *nface, const int *nelem,
                  const int *intmat, const int *esuel, const int *coltet, const int *bface,
                  const int *lfasu, const int *tagsrf, int *lface) {
  const auto bf = dravik::table(bface, 4);
  for (int f = 1; f <= *nface; ++f)
    lface[f - 1] = bf(1, f) > 0 && tagged(*nsurf, tagsrf, lfasu[f - 1]) ? 1 : 0;
  if (*iblmet <= 0) return;
  const auto im = dravik::table(intmat, 4);
  const auto ev = dravik::table(esuel, 4);
  dravik::kernel::for_each_live_tet(im, *nelem, [&](int ie) {
    if (coltet[ie - 1] <= 0) return;
    for (int k = 1; k <= 4; ++k) {
      const int f = -ev(k, ie);
      if (f >= 1 && f <= *nface) lface[f - 1] = 0;
    }
  });
}

}  // extern "C"

namespace dravik::detail {

void smooth_surface(MeshView &v, const ReadOnly<LinesSurfaces> &lines, int *nefro, int nstat_move,
                    int *stat_move) {
  std::fill(stat_move, stat_move + std::max(nstat_move, 0), 0);
  if (*v.mesh.nface < 1) return;
  double t = 0;
  int strategy = 0;
  kr_getsrfsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &t);
  kr_getsrfsmoostra(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &strategy);
  const int icrit = v.opt.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
  const double hloc2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  // The vertices are collected under this stamp for the whole call: the kernels advance mark.
  const int stamp = ++*v.stamps.mark;
  const double qlim = (t >= 1.0 ? t : 2.0) / dravik::detail::kTriQualityScale;
  const auto bf = dravik::table(v.bnd.bface, v.mesh.nnode);
  auto live = [&](int f) { return f >= 1 && f <= *v.mesh.nface && bf(1, f) > 0; };
  auto kind = [&](int ip) {
    const int ib = v.bnd.lpoib[ip - 1];
    return ib > 0 ? v.bnd.bconi[v.mesh.nconi * (ib - 1) + 3] : -1;
  };
  auto bad = [&](int f) {
    return live(f) && tagged(*lines.nsurf, lines.tagsrf, v.bnd.lfasu[f - 1]) &&
           v.meas.qface[f - 1] >= qlim;
  };

  double gqmax = 0;
  *nefro = 0;
  for (int f = 1; f <= *v.mesh.nface; ++f) {
    if (!live(f)) continue;
    v.edges.ledg2[f - 1] = 0;
    if (!bad(f) || *nefro >= v.edges.medge) continue;
    v.edges.ledge[*nefro] = f;
    v.edges.vedge[(*nefro)++] = v.meas.qface[f - 1];
    v.stamps.fmark[f - 1] = stamp;
    gqmax = std::max(gqmax, v.meas.qface[f - 1]);
  }
  (say(" gqmax ") << gqmax << "nefro " << *nefro).write();

  dravik::run_entry([&] {
    dravik::detail::KernelLists w(dravik::detail::kSmoothFaces, dravik::detail::kSmoothTets);
    dravik::detail::BallLists ball = dravik::detail::ball_lists(w);
    const dravik::detail::SmoothingMesh moved = dravik::detail::smoothing_mesh(v, lines);
    double tolqua = 0.99;
    for (int s = 1; *nefro > 0; ++s) {
      qsortri(nefro, v.edges.vedge, v.edges.ledge);
      int npsmo = 0;
      for (int k = *nefro - 1; k >= 0; --k) {
        const int f = v.edges.ledge[k];
        if (!live(f)) continue;
        for (int j = 1; j <= 3; ++j) {
          const int ip = bf(j, f);
          if (kind(ip) != 2 || v.stamps.pmark[ip - 1] == stamp) continue;
          v.stamps.pmark[ip - 1] = stamp;
          v.stamps.lpoin[npsmo++] = ip;
          v.stamps.base[ip - 1] = f;
        }
      }
      (say(" npsmo ") << npsmo).write();

      const dravik::detail::SmoothingBounds bounds{
          .icrit = icrit, .hloc2 = hloc2, .tolqua = tolqua, .gqmax = gqmax, .qunchk = qlim};
      int nmov = 0;
      for (int k = 0; k < npsmo; ++k) {
        const int ip = v.stamps.lpoin[k];
        const int f = v.stamps.base[ip - 1];
        if (!live(f) || kind(ip) != 2) continue;
        if (*v.mesh.npoin + 1 > v.mesh.mpoin) {
          say(" ** warning : not enough memory to perform (surface) point smoothing ").write();
          return;
        }
        const int npoi1 = *v.mesh.npoin + 1;
        const double start[3] = {v.mesh.coord[3 * (ip - 1)], v.mesh.coord[3 * (ip - 1) + 1],
                                 v.mesh.coord[3 * (ip - 1) + 2]};
        const int ierro =
            dravik::detail::move_surface_vertex(moved, bounds, ball, ip, f, npoi1, start);
        if (ierro != 0) continue;
        for (int i = 0; i < ball.nfsup; ++i) v.edges.ledg2[ball.fasup[i] - 1] = s;
        ++nmov;
      }
      (say(" ") << *nefro << npsmo << " nmov " << nmov << " tolqua " << tolqua << " gqmax "
                << gqmax)
          .write();
      if (nstat_move >= 1) stat_move[0] += nmov;

      // The faces of the list that a move touched and that stay bad, in order.
      gqmax = 0;
      int kept = 0;
      for (int k = 0; k < *nefro; ++k) {
        const int f = v.edges.ledge[k];
        if (!bad(f)) continue;
        gqmax = std::max(gqmax, v.meas.qface[f - 1]);
        if (v.edges.ledg2[f - 1] != s) continue;
        v.edges.ledge[kept] = f;
        v.edges.vedge[kept++] = v.meas.qface[f - 1];
      }
      *nefro = kept;
      if (tolqua > 1.0) tolqua *= 0.95;
      if (nmov == 0) break;
    }
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_movsrf(int64_t * /*izor*/, int *nopt, int *iopt, double *dopt, const int *ndimn,
               const int *nnode, const int *nconi, const int *nconr, const int *mpoin,
               const int * /*melem*/, const int * /*mface*/, const int * /*mboun*/, int *npoin,
               int *nelem, int *nface, int *nboun, double *coord, int *intmat, int *esuel,
               int *bface, int *lfasu, int *fsufa, int *bconi, double *bconr, const int *nsurf,
               const int * /*bsurf*/, const int *tagsrf, const int *ndomn, const int *tagvol,
               int *lpoib, int *base, int *pmark, int *tmark, int *fmark, int *mark, double *met,
               double *velem, double *qelem, double *helem, double *aface, double *qface,
               double *rface, const int * /*iblmet*/, int * /*colpoi*/, int *coltet,
               const int *npobk, const int *nbobk, const int *nelbk, const int *nfabk,
               const double *coobk, const int *lpbbk, const int *bcibk, const double *bcrbk,
               const double *metbk, int *gerbk, const int *intbk, const int *esubk,
               const int *bfabk, const int *fsubk, const int *lfabk, const double *rfabk,
               int *marbk, int *tmrbk, int *fmrbk, const int *medge, int * /*inpoed*/, int *ledge,
               int * /*ledg1*/, int *ledg2, double *vedge, double * /*vedg1*/, int *lpoin,
               const int * /*ifro*/, const int * /*mefro*/, int *nefro, int * /*lefro*/,
               const int *nstat_move, int *stat_move) {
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
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .metric = {.met = met},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .coltet = coltet},
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = ledge, .ledg2 = ledg2, .vedge = vedge},
      .bkm = &bkm_};
  dravik::detail::smooth_surface(
      v, {.nsurf = nsurf, .tagsrf = tagsrf, .ndomn = ndomn, .tagvol = tagvol}, nefro, *nstat_move,
      stat_move);
}

}  // extern "C"

namespace dravik::detail {

void optimise_surface(MeshView &v, const ReadOnly<LinesSurfaces> &lines, int nstat_qua,
                      double *stat_qua, int nstat_len, double *stat_len) {
  dravik::run_entry([&] {
    dravik::detail::PassTimer timer;
    std::fill(stat_qua, stat_qua + std::max(nstat_qua, 0), 0.0);
    std::fill(stat_len, stat_len + std::max(nstat_len, 0), 0.0);
    int stat_move[kStats] = {}, stat_swap[kStats] = {};
    if (*v.mesh.nface < 1) return;
    need_edge_room(v, std::max(v.mesh.mface, v.mesh.mpoin),
                   "  ## ERROR: KR_OPTIMSRF: INCREASE MEDGE ");
    const bool talk = dravik_reports_progress(v.opt.iopt);
    if (talk) dravik::detail::print_banner(" |         SURFACE OPTIMIZATION          |");
    dump_pass_state(v, "           SURFACE INPUT          ", "dbg_optsrf_in");

    WorkLease<FixedSurfacesUse> fxsrf(static_cast<std::size_t>(std::max(*lines.nsurf, 1)));
    if (talk) print_text("   ");
    int nselected = 0;
    for (int s = 1; s <= *lines.nsurf; ++s) {
      fxsrf[s - 1] = lines.tagsrf[s - 1] == 1 ? 0 : 1;
      nselected += lines.tagsrf[s - 1] == 1;
    }
    if (talk) (say(" ") << nselected << " surfaces selected for optimization ").write();

    const auto bf = dravik::table(v.bnd.bface, v.mesh.nnode);
    const SelectedPart part(v, lines, HistogramScope::stamped_faces, nstat_len, stat_len, nstat_qua,
                            stat_qua);
    if (dravik::detail::report_before(v, nselected, part)) {
      double qunchksmo = 0, qunchkswa = 0;
      int dosmo = 0, doswa = 0;
      kr_getsrfsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &qunchksmo);
      kr_getsrfswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &qunchkswa);
      kr_getsrfsmoo(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &dosmo);
      kr_getsrfswap(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &doswa);
      if (talk) (say(" dosmo ") << dosmo << doswa).write();
      double two = 2.0, one = 1.0;
      if (qunchkswa <= 0) kr_setsrfswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &two);
      if (qunchksmo < 0) kr_setsrfsmooqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &one);
      const double qunchk = std::min(qunchkswa, qunchksmo);

      int nefro = 0;
      const int mefro = v.edges.medge;
      dravik::kernel::for_each_live_face(bf, *v.mesh.nface, [&](int f) {
        if (tagged(*lines.nsurf, lines.tagsrf, v.bnd.lfasu[f - 1]) && v.meas.qface[f - 1] > qunchk)
          dravik::detail::append_bounded(mefro, nefro, v.edges.ledge, f);
      });

      for (int k = 1; k <= kIterations; ++k) {
        if (dosmo != 0) smooth_surface(v, lines, &nefro, kStats, stat_move);
        if (talk) {
          (say(" global front ") << nefro << " stat_move " << stat_move[0]).write();
          (say(" global front ") << nefro).write();
        }
        if (doswa != 0) swap_surface_faces(v, lines, fxsrf.data(), &nefro, kStats, stat_swap);
        if (talk) (say(" global front ") << nefro).write();
        using dravik::ffmt::I;
        if (talk)
          print_text("    Iteration " + I(k, 4) + dravik::ffmt::X(6) + I(stat_swap[0], 10) +
                     " swap performed " + I(stat_swap[1], 10) + " swap rejected " +
                     I(stat_move[0], 10) + " smoothed ");
        if (stat_swap[0] == 0 && stat_move[0] == 0) break;
      }
    }

    close_pass(v, part, "dbg_optsrf_out", timer, "  cpu surface optimization ",
               " |        END SURFACE OPTIMIZATION       |");
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_optimsrf(int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn,
                 const int *nnode, const int *nconi, const int *nconr, const int *mpoin,
                 const int *melem, const int *mface, const int *mboun, int *npoin, int *nelem,
                 int *nface, int *nboun, double *coord, int *intmat, int *esuel, int *bface,
                 int *lfasu, int *fsufa, int *bconi, double *bconr, const int *nsurf,
                 const int * /*bsurf*/, const int *tagsrf, const int *ndomn, const int *tagvol,
                 int *lpoib, int *base, int *pmark, int *tmark, int *fmark, int *mark, double *met,
                 double *velem, double *qelem, double *helem, double *aface, double *qface,
                 double *rface, const int * /*iblmet*/, int *colpoi, int *coltet, const int *npobk,
                 const int *nbobk, const int *nelbk, const int *nfabk, const double *coobk,
                 const int *lpbbk, const int *bcibk, const double *bcrbk, const double *metbk,
                 int *gerbk, const int *intbk, const int *esubk, const int *bfabk, const int *fsubk,
                 const int *lfabk, const double *rfabk, int *marbk, int *tmrbk, int *fmrbk,
                 const int *medge, int *inpoed, int *ledge, int * /*ledg1*/, int *ledg2,
                 int * /*ledg3*/, double *vedge, double * /*vedg1*/, int *lpoin,
                 const int *nstat_qua, double *stat_qua, const int *nstat_len, double *stat_len) {
  (void)mboun;
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .mpoin = *mpoin,
               .melem = *melem,
               .mface = *mface,
               .npoin = npoin,
               .nelem = nelem,
               .nface = nface,
               .nboun = nboun,
               .coord = coord,
               .intmat = intmat,
               .esuel = esuel},
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg2 = ledg2, .vedge = vedge},
      .bkm = &bkm_};
  dravik::detail::optimise_surface(
      v, {.nsurf = nsurf, .tagsrf = tagsrf, .ndomn = ndomn, .tagvol = tagvol}, *nstat_qua, stat_qua,
      *nstat_len, stat_len);
}

}  // extern "C"
