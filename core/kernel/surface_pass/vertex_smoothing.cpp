#include "core/kernel/surface_pass/vertex_smoothing.h"

#include "core/cad/cad_services.h"
#include "core/cad/user_cad.h"
#include "core/foundation/exit.h"
#include "core/kernel/mesh_walks/surface_walks.h"
#include "core/kernel/meshdb/list_filters.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/relocation/relocation.h"
#include "core/kernel/relocation/relocation_targets.h"
#include "core/kernel/surface/geometry_normals.h"
#include "core/kernel/surface/surface_detail.h"
#include "core/kernel/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface_pass/surface_pass_view.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;

// Ball faces and neighbours of a front vertex, and the relocation operator's lists.
constexpr int kBallFaces = 50000, kNeighbours = 15000, kMoveLists = 50000;

}  // namespace

namespace dravik::detail {

void smooth_front_vertices(const MeshView& v, int* icrit, const double* htar2, const double* tolqua,
                           const double* gqmax, double* solqua, const double* sqmax, int* nmov,
                           int* nrej, int* nffro, int* lffro, int* lpfro, int* nfwrk, int* lfwrk,
                           int* imem) {
  // The work lists are leased: an exit raised below gives them back before the jump.
  dravik::run_entry([&] {
    if (*v.npoib == 0) {
      say("  ## INFO: MOVSRFEDGE: NO BACK MESH PROVIDED, OPTIMIZATION SKIPPED  ").write();
      return;
    }
    const int iucad = v.iopt[DRAVIK_IOPT_USER_CAD - 1];
    *icrit = 1;
    cmparray(v.nnode, v.nface, nffro, v.bface, lffro);
    cmparray(v.nnode, v.nface, nfwrk, v.bface, lfwrk);
    const int ld = *v.nnode, lc = *v.nconi, lr = *v.nconr;

    // The front vertices in first-seen order.
    const int stamp = ++*v.mark;
    int npfro = 0;
    for (int k = 0; k < *nffro; ++k) {
      const int f = lffro[k];
      if (f < 1 || f > *v.nface || v.bface[ld * (f - 1)] <= 0) continue;
      for (int j = 0; j < 3; ++j) {
        const int iv = v.bface[ld * (f - 1) + j];
        if (v.pmark[iv - 1] == stamp) continue;
        v.pmark[iv - 1] = stamp;
        v.base[iv - 1] = f;
        lpfro[npfro++] = iv;
      }
    }

    dravik::detail::VertexMoveLists w(kBallFaces, kNeighbours, kMoveLists, kMoveLists);
    for (int k = 0; k < npfro; ++k) {
      const int ip = lpfro[k];
      const int ib = v.lpoib[ip - 1];
      if (ib < 1) continue;
      const int* rec = v.bconi + lc * (ib - 1);
      const int germ = rec[1];
      if (rec[3] < 2 || germ < 1 || v.base[ip - 1] < 1) continue;
      const int iface = v.base[ip - 1];
      int nfsup = 0, degfr = 0, nbedg = 0, ierro = 0;
      edgefr2(v.nnode, v.npoin, v.nface, v.bface, v.fsufa, v.pmark, v.fmark, v.mark, &ip, &iface,
              &w.mfsup, &nfsup, w.fasup.data(), w.ifsup.data(), &degfr, &w.mbedg, &nbedg,
              w.bedge.data(), w.belem.data(), &ierro);
      if (ierro != 0) continue;
      double xnew[3];
      if (!dravik::detail::unit_length_target(
              ip, nbedg, w.bedge.data(), *v.npoin, v.coord, v.met,
              [](int, double l) { return 1 / l; }, xnew))
        continue;
      double* xip = v.coord + 3 * (ip - 1);
      double xtar[3];
      for (int c = 0; c < 3; ++c) xtar[c] = 0.8 * xnew[c] + 0.2 * xip[c];

      // Onto the background surface of the vertex's reference, then the user CAD library and the
      // CAD model when they answer.
      const int isur0 = rec[4], ifage = v.fbasb[germ - 1], iprt = 0;
      double* nor = v.bconr + lr * (ib - 1) + 2;
      int ifclo = 0;
      double ifbar[3], coon[3], ifdst = 0;
      kr_surloc0(v.ndimn, v.nnode, v.npoib, v.nfacb, v.coorb, v.bfacb, v.lfasb, v.fsufb, v.rfacb,
                 v.markb, v.fmarb, xtar, &germ, nor, &isur0, &ifage, &ifclo, ifbar, coon, &ifdst,
                 &iprt, &ierro);
      if (ierro != 0 || ifclo < 1) {
        (say(" ## internal: movsrfedge: projection failed on surface (2) ")
         << isur0 << " iconi " << 0 << ifage)
            .write();
        continue;
      }
      double conor[3];
      int ipclo = 0;
      projnormal(v.nconi, v.nconr, v.npoib, v.nboub, v.lpobb, v.bboni, v.bbonr,
                 v.bfacb + ld * (ifclo - 1), v.rfacb + 3 * (ifclo - 1), ifbar, &ipclo, conor,
                 &ierro);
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
        for (int c = 0; c < 5; ++c) guess[c] = v.bconr[lr * (ib - 1) + c];
        const int iguess = 1;
        cad_projsurf(v.izor, &isur0, &iguess, guess, xcad, &ierro);
        if (ierro == 0)
          for (int c = 0; c < 3; ++c) coon[c] = xcad[c];
      }

      *solqua = 1.0;
      const int ielem = v.bface[ld * (iface - 1) + 3], iproj = 0;
      int nfmov = 0, nemov = 0;
      ierro = 0;
      movptoemet(v.ndimn, v.nnode, v.melem, v.mpoin, v.mboun, v.mface, v.npoin, v.nelem, v.nface,
                 v.coord, v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu, v.nboun, v.nconi, v.nconr,
                 v.bconi, v.bconr, v.lpoib, v.lpoin, v.met, &ip, &ielem, &iface, coon, conor,
                 &iproj, v.velem, v.qelem, v.helem, v.aface, v.qface, icrit, htar2, tolqua, gqmax,
                 solqua, sqmax, v.fmark, v.tmark, v.mark, &w.mfmov, &nfmov, w.fmov.data(),
                 w.ifmov.data(), w.afsup(), w.qfsup(), &w.memov, &nemov, w.emov.data(),
                 w.iemov.data(), w.vlsup(), w.qlsup(), w.hlsup(), imem, &ierro);
      if (ierro == 0)
        ++*nmov;
      else
        ++*nrej;
    }
  });
}

}  // namespace dravik::detail

// The runs of movsrfedge's arguments its view takes whole (named first_last); the header spells
// the signature out.
#define DRAVIK_MOVSRFEDGE_NDIMN_QFACE                                                           \
  const int *ndimn, const int *nnode, const int *nconi, const int *nconr, const int *mpoin,     \
      const int *melem, const int *mface, const int *mboun, const int *npoin, const int *nelem, \
      const int *nface, const int *nboun, double *coord, const int *intmat, const int *esuel,   \
      const int *bface, const int *lfasu, const int *fsufa, const int *bconi, double *bconr,    \
      const int *lpoib, int *base, const int *lpoin, int *pmark, int *tmark, int *fmark,        \
      int *mark, double *met, double *velem, double *qelem, double *helem, double *aface,       \
      double *qface
#define DRAVIK_MOVSRFEDGE_NDIMN_QFACE_NAMES                                                      \
  ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem, nface, nboun, coord,     \
      intmat, esuel, bface, lfasu, fsufa, bconi, bconr, lpoib, base, lpoin, pmark, tmark, fmark, \
      mark, met, velem, qelem, helem, aface, qface
#define DRAVIK_MOVSRFEDGE_NPOIB_MARKB                                                              \
  const int *npoib, const int *nboub, const int *nfacb, const double *coorb, const int *bfacb,     \
      const int *lfasb, const int *fsufb, const double *rfacb, const int *lpobb, const int *bboni, \
      const double *bbonr, int *markb
#define DRAVIK_MOVSRFEDGE_NPOIB_MARKB_NAMES \
  npoib, nboub, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, lpobb, bboni, bbonr, markb

extern "C" {

void movsrfedge(int64_t* izor, int*, int* iopt, double*, DRAVIK_MOVSRFEDGE_NDIMN_QFACE, const int*,
                const int*, const int*, int* icrit, const double*, const double*,
                const double* htar2, const double* tolqua, const double* gqmax, double* solqua,
                const double* sqmax, const int*, const int*, const int*, const int*,
                DRAVIK_MOVSRFEDGE_NPOIB_MARKB, int*, int* fmarb, const int* fbasb, int*, int* nmov,
                int*, int* nrej, const int*, int*, int* nffro, int* lffro, int* lpfro, int* nfwrk,
                int* lfwrk, int*, int* imem) {
  dravik::detail::MeshView v{};
  DRAVIK_VIEW_SET(v, izor, iopt, DRAVIK_MOVSRFEDGE_NDIMN_QFACE_NAMES,
                  DRAVIK_MOVSRFEDGE_NPOIB_MARKB_NAMES, fmarb, fbasb);
  dravik::detail::smooth_front_vertices(v, icrit, htar2, tolqua, gqmax, solqua, sqmax, nmov, nrej,
                                        nffro, lffro, lpfro, nfwrk, lfwrk, imem);
}

}  // extern "C"

#undef DRAVIK_MOVSRFEDGE_NDIMN_QFACE
#undef DRAVIK_MOVSRFEDGE_NDIMN_QFACE_NAMES
#undef DRAVIK_MOVSRFEDGE_NPOIB_MARKB
#undef DRAVIK_MOVSRFEDGE_NPOIB_MARKB_NAMES
