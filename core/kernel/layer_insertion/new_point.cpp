#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/layer_insertion/layer_detail.h"
#include "core/kernel/layer_insertion/layer_insertion.h"
#include "core/kernel/mesh_walks/surface_walks.h"
#include "core/kernel/mesh_walks/volume_walks.h"
#include "core/kernel/metric/log_exp.h"
#include "core/kernel/surface/point_projection.h"
#include "core/kernel/topology/topology.h"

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

extern "C" {

void crenewpvolu(int64_t* izor, const int* iucad, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
                 const int* npoin, const int* nboun, const int* nface, double* coord, int* lpoib,
                 int* lpoin, int* bconi, double* bconr, double* met, const int* bface,
                 const int* fsufa, const int* lfasu, int* fbase, int* base, int* /*mark*/,
                 int* pmark, const int* /*nsurf*/, const int* blref, int* colpoi, int* blnxt,
                 int* blprv, const int* iback, const int* npoib, const int* nboub, const int* nfacb,
                 const int* nedgb, const int* np2ed, const double* coorb, const int* bfacb,
                 const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                 const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                 const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, const double* /*disbk*/, int* marbk,
                 int* tmrbk, int* fmrbk, const int* ipnew, const int* ibnew, const int* iconi,
                 int* isur0, const int* ipoge, int* ierro) {
  const int q = *ipnew, parent = *ipoge;
  colpoi[q - 1] = blnxt[q - 1] = pmark[q - 1] = base[q - 1] = blprv[q - 1] = lpoib[q - 1] = 0;
  *ierro = 0;
  const double* x = &coord[3 * (q - 1)];
  if (*ibnew != 0) {
    const int ib = *ibnew, ibp = lpoib[parent - 1];
    auto ci = [&](int row, int b) -> int& { return bconi[*nconi * (b - 1) + row - 1]; };
    fbase[ib - 1] = 0;
    const int face0 = fbase[ibp - 1];
    double norm0[3];
    for (int d = 0; d < 3; ++d) norm0[d] = bconr[*nconr * (ibp - 1) + 2 + d];
    int isur1 = 0;
    if (*iconi == 1)
      dravik::detail::new_point_surfaces(nnode, npoin, nface, bface, fsufa, lfasu, blref, parent,
                                         face0, isur0, &isur1);
    else if (*iconi == 2)
      isur1 = *isur0;
    const int germ = ci(6, ibp);
    if (germ >= 1) {
      const int first = bfabk[4 * (germ - 1)], iref = *iconi == 2 ? *isur0 : 0, iprt = 0;
      int ifclo = 0, err = 0;
      double ifbar[3], coon[3], ifdst = 0;
      kr_surloc(ndimn, nnode, npobk, nfabk, coobk, bfabk, lfabk, fsubk, rfabk, marbk, fmrbk, x,
                &first, &iref, &germ, &ifclo, ifbar, coon, &ifdst, &iprt, &err);
      if (err != 0) {
        (say(" kr_surloc ") << err << iref << ifdst << germ << q).write();
        ci(6, ib) = germ;
        *ierro = err;
        return;
      }
      ci(6, ib) = ifclo;
    }
    const int none = 0, no_face = 0, no_line = -1;
    int err = 0, imem = 0;
    crenewpsurf(izor, iucad, ndimn, nnode, nconi, nconr, mpoin, mboun, npoin, nboun, nface, coord,
                lpoib, bconi, bconr, bface, fsufa, lfasu, iback, npoib, nboub, nfacb, nedgb, np2ed,
                coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr,
                markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, ipoge, &none,
                &no_face, iconi, isur0, &isur1, &no_line, norm0, ipnew, ibnew, &err, &imem);
    if (err != 0) {
      (say("  ** internal : failure extrudelay crenewpsurf ") << q).write();
      *ierro = err;
      return;
    }
  }
  lpoib[q - 1] = *ibnew;
  lpoin[q - 1] = q;
  int inear = 0, ibdry = 0, err = 0;
  double bary[4];
  kr_search0(ndimn, nnode, ipnew, x, &gerbk[parent - 1], npobk, nelbk, coobk, intbk, esubk, tmrbk,
             marbk, &inear, bary, &ibdry, &err);
  if (err != 0) {
    *ierro = err;
    return;
  }
  // A walk that ends just outside its tetrahedron still weighs the four metrics convexly.
  const double sum = std::abs(bary[0]) + std::abs(bary[1]) + std::abs(bary[2]) + std::abs(bary[3]);
  for (double& b : bary) b = std::abs(b) / sum;
  const int four = 4;
  interpmetlog(npobk, &four, &intbk[4 * (inear - 1)], metbk, bary, &met[6 * (q - 1)]);
  gerbk[*npoin - 1] = inear;
}

}  // extern "C"
