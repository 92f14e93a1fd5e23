#include "core/kernel/volume/swap/geometric_swap.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::detail::say;
using dravik::swap::FacePair;
using dravik::swap::PairFault;

void element_lines(const dravik::DynTable<int>& im, int ielem, int jelem) {
  for (int e : {ielem, jelem})
    (say("  ELEM,IP1-4= ") << e << im(1, e) << im(2, e) << im(3, e) << im(4, e)).write();
}

void report_fault(PairFault fault, const dravik::DynTable<int>& im, const FacePair& f) {
  if (fault == PairFault::kFaceMissing) {
    (say("  ## ERROR: SWAP23GEO: IELEM= ") << f.ielem).write();
    (say("  NOT FOUND IN JELEM= ") << f.jelem).write();
  } else {
    (say("  ## ERROR: SWAP23GEO: IPOI4= ") << f.p[4]).write();
    (say("                      IPOI5= ") << f.p[5]).write();
    (say("  FOR IELEM,JELEM= ") << f.ielem << f.jelem).write();
  }
  element_lines(im, f.ielem, f.jelem);
}

}  // namespace

extern "C" {

void qgeo(const int* icrit, const int* ndimn, const int* nnode, const int*, const int* nelem,
          const int*, const int* intmat, const double* coord, double* voell, int* iroff,
          const double* htar2) {
  const auto crd = dravik::table(coord, *ndimn);
  const auto im = dravik::table(intmat, *nnode);
  auto vo = dravik::table<2>(voell);
  for (int e = 1; e <= *nelem; ++e) {
    const int v[4] = {im(1, e), im(2, e), im(3, e), im(4, e)};
    const dravik::detail::TetFrame t = dravik::detail::tet_frame_of(crd, v);
    vo(1, e) = t.v6;
    const bool uncertain = t.v6 < dravik::swap::rounding_bound({t.a, t.b, t.c});
    if (*icrit < 1) {
      iroff[e - 1] = uncertain ? 1 : 0;
      continue;
    }
    vo(2, e) = dravik::detail::tet_squared_height(t);
    iroff[e - 1] = vo(2, e) < *htar2 ? 2 : uncertain ? 1 : 0;
  }
}

void swap23geo(const int* ndimn, const int* nnode, const int* melem, int* nelem, const int*,
               const int* npoin, const int* ielem, const int* kfael, const int* itest,
               const int* icrit, const double* htar2, int* intmat, int* esuel, int* tmark,
               int* base, int* bface, int*, const double* coord, double* volel, double* vmin,
               double* hmin, int* irof, int* npos, int* iswap, int* imem) {
  *iswap = 0;
  if (*nelem >= *melem) {
    *imem = 1;
    return;
  }
  *imem = 0;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int ie = *ielem, kf = *kfael;
  if (ev(kf, ie) < 1) return;
  FacePair f;
  if (const PairFault fault = dravik::swap::find_face_pair(im, ev, ie, kf, f);
      fault != PairFault::kNone) {
    report_fault(fault, im, f);
    return;
  }

  double voell[6] = {0, 0, 0, 0, 0, 0};
  int iroff[3];
  const int three = 3;
  qgeo(icrit, ndimn, nnode, npoin, &three, &three, f.intmal, coord, voell, iroff, htar2);
  *vmin = std::min({voell[0], voell[2], voell[4]});
  *hmin = std::min({voell[1], voell[3], voell[5]});
  *irof = std::max({iroff[0], iroff[1], iroff[2]});
  if (*vmin <= 0.0 || *irof >= 1) return;
  *iswap = kf;
  if (*itest == 1) return;

  // Relinking matches faces by their vertices, so outer neighbours that coincide need no
  // separate path.
  const int nele0 = *nelem, je = f.jelem;
  const int slots[3] = {ie, je, nele0 + 1};
  dravik::swap::FaceSwapEdit edit(im, ev);
  bool ok = edit.apply(f, slots);
  if (ok) {
    *nelem = nele0 + 1;
    for (int k = 0; k < 3 && ok; ++k)
      ok = dravik::swap::neighbours_sound(*nnode, *nelem, *npoin, slots[k], slots[k], intmat, esuel,
                                          0);
    if (!ok) edit.undo();
  }
  if (!ok) {
    *nelem = nele0;
    *iswap = 0;
    return;
  }
  auto bf = dravik::table(bface, *nnode);
  for (int k = 0; k < 3; ++k) {
    const int e = slots[k];
    npos[k] = e;
    volel[e - 1] = voell[2 * k];
    tmark[e - 1] = 0;
    for (int j = 1; j <= 4; ++j) {
      if (ev(j, e) < 0) bf(4, -ev(j, e)) = e;
      base[im(j, e) - 1] = e;
    }
  }
}

}  // extern "C"
