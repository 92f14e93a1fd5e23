#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"
#include "core/kernel/layers/layer_insertion/layer_detail.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/point_projection.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace {

using dravik::detail::say;

constexpr int kSurfaceRefs = 127;

}  // namespace

namespace dravik::detail {

void new_point_surfaces(const int* nnode, const int* npoin, const int* nface, const int* bface,
                        const int* fsufa, const int* lfasu, const int* blref, int parent, int iface,
                        int* isur0, int* isur1) {
  int lref[kSurfaceRefs], lfef[kSurfaceRefs];
  const int mref = kSurfaceRefs;
  int nref = 0, err = 0;
  srfspoin(nnode, npoin, nface, bface, fsufa, lfasu, &parent, &iface, &mref, &nref, lref, lfef,
           &err);
  *isur0 = *isur1 = 0;
  for (int i = 0; i < nref; ++i) {
    const int r = lref[i];
    if (blref[r - 1] == 1) continue;
    if (*isur0 == 0) {
      *isur0 = r;
    } else if (r != *isur0) {
      *isur1 = r;
      break;
    }
  }
  if (*isur1 == 0) *isur1 = *isur0;
}

}  // namespace dravik::detail

namespace dravik::detail {

int complete_layer_point(int64_t* izor, int iucad, const ReadOnly<VolumeMesh>& m, double* coord,
                         const ReadOnly<Boundary>& faces, const Boundary& b, const Metric& met,
                         const Stamps& st, const Measures& ms, const layer::LayerArrays& la,
                         const int* blref, const ReadOnly<BackgroundSurface>& back,
                         const ReadOnly<BackgroundMesh>& bkm, const NewLayerPoint& p) {
  const int q = p.ipnew, parent = p.ipoge;
  ms.colpoi[q - 1] = la.blnxt[q - 1] = st.pmark[q - 1] = st.base[q - 1] = la.blprv[q - 1] =
      b.lpoib[q - 1] = 0;
  const double* x = &coord[3 * (q - 1)];
  if (p.ibnew != 0) {
    const int ib = p.ibnew, ibp = b.lpoib[parent - 1];
    auto ci = [&](int row, int bp) -> int& { return b.bconi[m.nconi * (bp - 1) + row - 1]; };
    la.fbase[ib - 1] = 0;
    const int face0 = la.fbase[ibp - 1];
    double norm0[3];
    for (int d = 0; d < 3; ++d) norm0[d] = b.bconr[m.nconr * (ibp - 1) + 2 + d];
    int isur1 = 0;
    if (p.iconi == 1)
      new_point_surfaces(&m.nnode, m.npoin, m.nface, faces.bface, faces.fsufa, faces.lfasu, blref,
                         parent, face0, p.isur0, &isur1);
    else if (p.iconi == 2)
      isur1 = *p.isur0;
    const int germ = ci(6, ibp);
    if (germ >= 1) {
      const int first = bkm.bfabk[4 * (germ - 1)], iref = p.iconi == 2 ? *p.isur0 : 0, iprt = 0;
      int ifclo = 0, err = 0;
      double ifbar[3], coon[3], ifdst = 0;
      kr_surloc(&m.ndimn, &m.nnode, bkm.npobk, bkm.nfabk, bkm.coobk, bkm.bfabk, bkm.lfabk,
                bkm.fsubk, bkm.rfabk, bkm.marbk, bkm.fmrbk, x, &first, &iref, &germ, &ifclo, ifbar,
                coon, &ifdst, &iprt, &err);
      if (err != 0) {
        (say(" kr_surloc ") << err << iref << ifdst << germ << q).write();
        ci(6, ib) = germ;
        return err;
      }
      ci(6, ib) = ifclo;
    }
    BackSurface bs = back_surface_arguments(
        m.ndimn, m.nnode, m.nconi, m.nconr, back.npoib, back.nboub, back.nfacb, back.nedgb,
        back.coorb, back.bfacb, back.lfasb, back.fsufb, back.rfacb, back.inpoeb, back.ledgb,
        back.lpobb, back.bboni, back.bbonr, back.markb, back.pmarb, back.fmarb, back.emarb,
        back.fbasb, back.nnodh, back.nnoeh, back.inpohb, back.bhacb);
    bs.np2ed = *back.np2ed;
    bs.hp2ed = back.hp2ed;
    bs.lp2ed = back.lp2ed;
    const int none = 0, no_line = -1;
    const int err =
        project_new_point(izor, iucad, m.nconi, m.nconr, coord, b.lpoib, b.bconi, b.bconr, bs,
                          parent, none, p.iconi, *p.isur0, isur1, no_line, norm0, q, p.ibnew);
    if (err != 0) {
      (say("  ** internal : failure extrudelay crenewpsurf ") << q).write();
      return err;
    }
  }
  b.lpoib[q - 1] = p.ibnew;
  st.lpoin[q - 1] = q;
  int inear = 0, ibdry = 0, err = 0;
  double bary[4];
  kr_search0(&m.ndimn, &m.nnode, &q, x, &bkm.gerbk[parent - 1], bkm.npobk, bkm.nelbk, bkm.coobk,
             bkm.intbk, bkm.esubk, bkm.tmrbk, bkm.marbk, &inear, bary, &ibdry, &err);
  // A point of a curved surface may stand just outside the coarser background, and so may a
  // first point grown from a wall vertex that the surface pass placed on the curved surface, by
  // more than the first height off the background's facets: it takes the metric of the
  // background tetrahedron it left through the boundary.
  if (err != 0 && !(inear >= 1 && ibdry != 0)) return err;
  // A walk that ends just outside its tetrahedron still weighs the four metrics convexly.
  const double sum = std::abs(bary[0]) + std::abs(bary[1]) + std::abs(bary[2]) + std::abs(bary[3]);
  for (double& w : bary) w = std::abs(w) / sum;
  const int four = 4;
  interpmetlog(bkm.npobk, &four, &bkm.intbk[4 * (inear - 1)], bkm.metbk, bary,
               &met.met[6 * (q - 1)]);
  bkm.gerbk[*m.npoin - 1] = inear;
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void crenewpvolu(int64_t* izor, const int* iucad, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
                 const int* npoin, const int* nboun, const int* nface, double* coord, int* lpoib,
                 int* lpoin, int* bconi, double* bconr, double* met, const int* bface,
                 const int* fsufa, const int* lfasu, int* fbase, int* base, int* /*mark*/,
                 int* pmark, const int* /*nsurf*/, const int* blref, int* colpoi, int* blnxt,
                 int* blprv, const int* /*iback*/, const int* npoib, const int* nboub,
                 const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
                 const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                 const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed,
                 const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                 int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                 const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, const double* /*disbk*/, int* marbk,
                 int* tmrbk, int* fmrbk, const int* ipnew, const int* ibnew, const int* iconi,
                 int* isur0, const int* ipoge, int* ierro) {
  using namespace dravik::detail;
  const dravik::layer::LayerArrays la{.blnxt = blnxt, .blprv = blprv, .fbase = fbase};
  *ierro = complete_layer_point(
      izor, *iucad,
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .mboun = *mboun,
       .npoin = npoin,
       .nface = nface,
       .nboun = nboun},
      coord, {.bface = bface, .lfasu = lfasu, .fsufa = fsufa},
      {.bconi = bconi, .bconr = bconr, .lpoib = lpoib}, {.nnmet = 6, .met = met},
      {.base = base, .lpoin = lpoin, .pmark = pmark}, {.colpoi = colpoi}, la, blref,
      background_surface(nullptr, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb,
                         fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb,
                         pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb),
      background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr, nullptr, metbk, gerbk,
                      intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr),
      {.ipnew = *ipnew, .ibnew = *ibnew, .iconi = *iconi, .isur0 = isur0, .ipoge = *ipoge});
}

}  // extern "C"
