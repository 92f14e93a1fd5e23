#include "core/kernel/surface/surface_pass/vertex_smoothing.h"

#include "core/cad/cad_services.h"
#include "core/cad/user_cad.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/volume/relocation/relocation.h"
#include "core/kernel/volume/relocation/relocation_targets.h"

namespace {

using dravik::detail::say;

// Ball faces and neighbours of a front vertex, and the relocation operator's lists.
constexpr int kBallFaces = 50000, kNeighbours = 15000, kMoveLists = 50000;

}  // namespace

namespace dravik::detail {

SmoothingRecords smoothing_records(MeshView &v) {
  return {.opt = v.opt,
          .mesh = v.mesh,
          .bnd = v.bnd,
          .lines = v.lines,
          .metric = v.metric,
          .meas = v.meas,
          .lpoin = v.stamps.lpoin,
          .moved = {.coord = v.mesh.coord,
                    .bconr = v.bnd.bconr,
                    .met = v.metric.met,
                    .velem = v.meas.velem,
                    .qelem = v.meas.qelem,
                    .helem = v.meas.helem,
                    .aface = v.meas.aface,
                    .qface = v.meas.qface},
          .stamps = v.stamps,
          .fxsurf = v.lines.fxsurf,
          .edges = v.edges,
          .back = v.back};
}

void smooth_front_vertices(const SmoothingRecords &r, int *icrit, const double *htar2,
                           const double *tolqua, const double *gqmax, double *solqua,
                           const double *sqmax, int *nmov, int *nrej, int *nffro, int *lffro,
                           int *lpfro, int *nfwrk, int *lfwrk, int *imem) {
  // The work lists are leased: an exit raised below gives them back before the jump.
  dravik::run_entry([&] {
    if (*r.back->npoib == 0) {
      say("  ## INFO: MOVSRFEDGE: NO BACK MESH PROVIDED, OPTIMIZATION SKIPPED  ").write();
      return;
    }
    const int iucad = r.opt.iopt[DRAVIK_IOPT_USER_CAD - 1];
    *icrit = 1;
    cmparray(&r.mesh.nnode, r.mesh.nface, nffro, r.bnd.bface, lffro);
    cmparray(&r.mesh.nnode, r.mesh.nface, nfwrk, r.bnd.bface, lfwrk);
    const int ld = r.mesh.nnode, lc = r.mesh.nconi, lr = r.mesh.nconr;

    // The front vertices in first-seen order.
    const int stamp = ++*r.stamps.mark;
    int npfro = 0;
    for (int k = 0; k < *nffro; ++k) {
      const int f = lffro[k];
      if (f < 1 || f > *r.mesh.nface || r.bnd.bface[ld * (f - 1)] <= 0) continue;
      for (int j = 0; j < 3; ++j) {
        const int iv = r.bnd.bface[ld * (f - 1) + j];
        if (r.stamps.pmark[iv - 1] == stamp) continue;
        r.stamps.pmark[iv - 1] = stamp;
        r.stamps.base[iv - 1] = f;
        lpfro[npfro++] = iv;
      }
    }

    dravik::detail::VertexMoveLists w(kBallFaces, kNeighbours, kMoveLists, kMoveLists);
    int nfmov = 0, nemov = 0;
    const MoveBall ball = w.move_ball(&nfmov, &nemov);
    const MoveTests tests{.icrit = *icrit,
                          .hloc2 = *htar2,
                          .tolqua = *tolqua,
                          .gqmax = *gqmax,
                          .solqua = 1.0,
                          .sqmax = *sqmax};
    for (int k = 0; k < npfro; ++k) {
      const int ip = lpfro[k];
      const int ib = r.bnd.lpoib[ip - 1];
      if (ib < 1) continue;
      const int *rec = r.bnd.bconi + lc * (ib - 1);
      const int germ = rec[1];
      if (rec[3] < 2 || germ < 1 || r.stamps.base[ip - 1] < 1) continue;
      const int iface = r.stamps.base[ip - 1];
      int nfsup = 0, degfr = 0, nbedg = 0, ierro = 0;
      edgefr2(&r.mesh.nnode, r.mesh.npoin, r.mesh.nface, r.bnd.bface, r.bnd.fsufa, r.stamps.pmark,
              r.stamps.fmark, r.stamps.mark, &ip, &iface, &w.mfsup, &nfsup, w.fasup.data(),
              w.ifsup.data(), &degfr, &w.mbedg, &nbedg, w.bedge.data(), w.belem.data(), &ierro);
      if (ierro != 0) continue;
      double xnew[3];
      if (!dravik::detail::unit_length_target(
              ip, nbedg, w.bedge.data(), *r.mesh.npoin, r.mesh.coord, r.metric.met,
              [](int, double l) { return 1 / l; }, xnew))
        continue;
      const double *xip = r.mesh.coord + 3 * (ip - 1);
      double xtar[3];
      for (int c = 0; c < 3; ++c) xtar[c] = 0.8 * xnew[c] + 0.2 * xip[c];

      // Onto the background surface of the vertex's reference, then the user CAD library and the
      // CAD model when they answer.
      const int isur0 = rec[4], ifage = r.back->fbasb[germ - 1], iprt = 0;
      double *nor = r.moved.bconr + lr * (ib - 1) + 2;
      int ifclo = 0;
      double ifbar[3], coon[3], ifdst = 0;
      kr_surloc0(&r.mesh.ndimn, &r.mesh.nnode, r.back->npoib, r.back->nfacb, r.back->coorb,
                 r.back->bfacb, r.back->lfasb, r.back->fsufb, r.back->rfacb, r.back->markb,
                 r.back->fmarb, xtar, &germ, nor, &isur0, &ifage, &ifclo, ifbar, coon, &ifdst,
                 &iprt, &ierro);
      if (ierro != 0 || ifclo < 1) {
        (say(" ## internal: movsrfedge: projection failed on surface (2) ")
         << isur0 << " iconi " << 0 << ifage)
            .write();
        continue;
      }
      double conor[3];
      int ipclo = 0;
      projnormal(&r.mesh.nconi, &r.mesh.nconr, r.back->npoib, r.back->nboub, r.back->lpobb,
                 r.back->bboni, r.back->bbonr, r.back->bfacb + ld * (ifclo - 1),
                 r.back->rfacb + 3 * (ifclo - 1), ifbar, &ipclo, conor, &ierro);
      if (ierro != 0) continue;
      if (iucad == 1) {
        double xyzn[3], norn[3];
        kr_ucadproj(&isur0, xtar, nor, xyzn, norn, &ierro);
        if (ierro == 0)
          for (int c = 0; c < 3; ++c) coon[c] = xyzn[c], conor[c] = norn[c];
      }
      {
        // The CAD projection works on a copy: the vertex keeps its record until it moves.
        double guess[5], xcad[3] = {xtar[0], xtar[1], xtar[2]};
        for (int c = 0; c < 5; ++c) guess[c] = r.bnd.bconr[lr * (ib - 1) + c];
        const int iguess = 1;
        cad_projsurf(r.opt.izor, &isur0, &iguess, guess, xcad, &ierro);
        if (ierro == 0)
          for (int c = 0; c < 3; ++c) coon[c] = xcad[c];
      }

      *solqua = 1.0;
      const int ielem = r.bnd.bface[ld * (iface - 1) + 3], iproj = 0;
      const VertexMove move{.ipoi1 = ip,
                            .ielem = ielem,
                            .iface = iface,
                            .coop = coon,
                            .conor = conor,
                            .iproj = iproj};
      ierro = move_vertex(r.mesh, r.bnd, r.lpoin, r.moved, r.stamps, move, tests, ball, imem);
      if (ierro == 0)
        ++*nmov;
      else
        ++*nrej;
    }
  });
}

}  // namespace dravik::detail

extern "C" {

void movsrfedge(int64_t *izor, int * /*nopt*/, int *iopt, double * /*dopt*/, const int *ndimn,
                const int *nnode, const int *nconi, const int *nconr, const int *mpoin,
                const int *melem, const int *mface, const int *mboun, const int *npoin,
                const int *nelem, const int *nface, const int *nboun, double *coord,
                const int *intmat, const int *esuel, const int *bface, const int *lfasu,
                const int *fsufa, const int *bconi, double *bconr, const int *lpoib, int *base,
                const int *lpoin, int *pmark, int *tmark, int *fmark, int *mark, double *met,
                double *velem, double *qelem, double *helem, double *aface, double *qface,
                const int * /*nsurf*/, const int * /*fxsurf*/, const int * /*blref*/, int *icrit,
                const double * /*dosiz*/, const double * /*upsiz*/, const double *htar2,
                const double *tolqua, const double *gqmax, double *solqua, const double *sqmax,
                const int * /*iblmet*/, const int * /*colpoi*/, const int * /*coltet*/,
                const int * /*iback*/, const int *npoib, const int *nboub, const int *nfacb,
                const double *coorb, const int *bfacb, const int *lfasb, const int *fsufb,
                const double *rfacb, const int *lpobb, const int *bboni, const double *bbonr,
                int *markb, int * /*pmarb*/, int *fmarb, const int *fbasb, int * /*gerbk*/,
                int *nmov, int * /*nop*/, int *nrej, const int * /*merror*/, int * /*swper*/,
                int *nffro, int *lffro, int *lpfro, int *nfwrk, int *lfwrk, int * /*memspa*/,
                int *imem) {
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nullptr, nullptr, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
      nullptr, nullptr, nullptr, nullptr, lpobb, bboni, bbonr, markb, nullptr, fmarb, nullptr,
      fbasb, nullptr, nullptr, nullptr, nullptr);
  const dravik::detail::SmoothingRecords r{
      .opt = {.izor = izor, .iopt = iopt},
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .mpoin = *mpoin,
               .melem = *melem,
               .mface = *mface,
               .mboun = *mboun,
               .npoin = npoin,
               .nelem = nelem,
               .nface = nface,
               .nboun = nboun,
               .coord = coord,
               .intmat = intmat,
               .esuel = esuel},
      .bnd = {.bface = bface,
              .lfasu = lfasu,
              .fsufa = fsufa,
              .bconi = bconi,
              .bconr = bconr,
              .lpoib = lpoib},
      .metric = {.met = met},
      .meas = {.velem = velem, .qelem = qelem, .helem = helem, .aface = aface, .qface = qface},
      .lpoin = lpoin,
      .moved = {.coord = coord,
                .bconr = bconr,
                .met = met,
                .velem = velem,
                .qelem = qelem,
                .helem = helem,
                .aface = aface,
                .qface = qface},
      .stamps = {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .back = &back_};
  dravik::detail::smooth_front_vertices(r, icrit, htar2, tolqua, gqmax, solqua, sqmax, nmov, nrej,
                                        nffro, lffro, lpfro, nfwrk, lfwrk, imem);
}

}  // extern "C"
