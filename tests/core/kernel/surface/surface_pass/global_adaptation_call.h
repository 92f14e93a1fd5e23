// kr_adapsrfglo called on a SurfacePassMesh with its whole argument block, the way the pass
// sequencer calls it. Shared by the global adaptation tests and their benchmark.
#pragma once

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/surface/surface_pass/global_surface_adaptation.h"
#include "host_jump.h"
#include "surface_pass_mesh.h"

namespace dravik::test {

// Returns the exit code the engine raised (0 when it returned); what the pass printed goes to
// *out when given. mpoin, when given, is the room the pass is told of (more than the arrays
// hold, for a test that fails before any use of it).
inline int run_adapsrfglo(SurfacePassMesh& s, std::string* out, int mpoin = 0) {
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int nopt = 500, nunit = 0, mdomn = s.ndomn;
  KernelMesh& k = s.m();
  CavityMesh& c = s.c;
  DravikBackMesh& b = s.bak;
  int mpoin_ = mpoin > 0 ? mpoin : c.mpoin;
  std::vector<double> metsrf(c.met), rface(3 * c.mface, 0.0);
  int code = 0;
  auto body = [&] {
    code = host_jump([&] {
      kr_adapsrfglo(c.izor(), &nunit, &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi,
                    &nconr, &mpoin_, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface,
                    &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                    k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &s.nline,
                    &s.nsurf, s.bsurf.data(), s.tagsrf.data(), s.blref.data(), s.fxsurf.data(),
                    &mdomn, &s.ndomn, s.tagvol.data(), c.d.lpoib.data(), s.base.data(),
                    c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
                    c.met.data(), metsrf.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
                    c.aface.data(), c.qface.data(), rface.data(), &s.tolqua, &s.gqmax, &s.iblmet,
                    c.colpoi.data(), c.coltet.data(), &s.medge, s.inpoed.data(), s.ledge.data(),
                    s.ledg1.data(), s.ledg2.data(), s.vedge.data(), &s.iback, &b.npoib, &b.nboub,
                    &b.nfacb, &b.nedgb, b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0],
                    b.rface[0], b.inpoeb[0], b.ledgb, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark,
                    b.pmark, b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb,
                    &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(),
                    s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(),
                    s.esubk.data(), s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(),
                    &s.marbk, s.tmrbk.data(), s.fmrbk.data(), nullptr, &s.imem);
    });
  };
  if (out != nullptr)
    *out = capture_stdout(body);
  else
    body();
  return code;
}

}  // namespace dravik::test
