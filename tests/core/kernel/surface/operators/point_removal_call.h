// remsrfpoin1 called on a surface stage: the removal of the points lprem(1:nprem), with conpo
// as the point constraints and failures counted in mrger(1:merror). Shared by the removal tests
// and their benchmark.
#pragma once

#include <vector>

#include "core/kernel/surface/operators/point_collapse.h"
#include "surface_stage.h"

namespace dravik::test {

inline void remove_surface_points(SurfaceStage& s, const std::vector<int>& conpo, int nprem,
                                  const int* lprem, int merror, int* mrger) {
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, iblmet = 0, iback = 1;
  KernelMesh& k = s.m();
  remsrfpoin1(
      s.c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin,
      &s.c.melem, &s.c.mface, &s.c.mboun, &k.npoin, &k.nelem, &k.nface, &s.c.d.nboun,
      k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
      k.fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(), s.base.data(),
      conpo.data(), s.c.lpoin.data(), s.c.pmark.data(), s.c.tmark.data(), s.c.fmark.data(),
      &s.c.mark, s.c.met.data(), s.c.velem.data(), s.c.qelem.data(), s.c.helem.data(),
      s.c.aface.data(), s.c.qface.data(), &s.c.nsurf, s.fxsurf.data(), &s.ndomn, s.tagvol.data(),
      &s.icrit, &s.htar2, &iblmet, s.c.colpoi.data(), s.c.coltet.data(), &nprem, lprem, &iback,
      &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
      s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(), s.lpobb.data(),
      s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(),
      s.fbasb.data(), &s.nnodh, &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &s.nrem, &s.nop, &s.nrej,
      &merror, mrger, &s.nffro, s.lffro.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
      s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
      s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
      s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &s.imem);
}

}  // namespace dravik::test
