#include "surface_pass_calls.h"

#include <functional>

#include "capture.h"
#include "core/kernel/surface/surface_pass/adaptation_front_ends.h"
#include "core/kernel/surface/surface_pass/cad_projection.h"
#include "core/kernel/surface/surface_pass/edge_adaptation.h"
#include "core/kernel/surface/surface_pass/frontal_optimisation.h"
#include "host_jump.h"

namespace dravik::test {

namespace {

int call(const std::function<void()>& fn, std::string* out) {
  int code = 0;
  auto body = [&] { code = host_jump(fn); };
  if (out != nullptr)
    *out = capture_stdout(body);
  else
    body();
  return code;
}

}  // namespace

int run_projcad(SurfacePassMesh& s, std::string* out) {
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int nopt = 500;
  KernelMesh& k = s.m();
  CavityMesh& c = s.c;
  DravikBackMesh& b = s.bak;
  return call(
      [&] {
        kr_projcad(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                   &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface,
                   &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                   k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &s.nline,
                   &s.nsurf, &s.ndomn, s.bsurf.data(), s.tagsrf.data(), s.fxsurf.data(),
                   s.tagvol.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(),
                   c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
                   c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                   &s.tolqua, &s.gqmax, &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.medge,
                   s.inpoed.data(), s.ledge.data(), s.ledg1.data(), s.ledg2.data(),
                   s.ledg3.data(), s.vedge.data(), &s.iback, &b.npoib, &b.nboub, &b.nfacb,
                   &b.nedgb, &b.np2ed, b.coorb[0], b.bfacb[0], b.lfasb, b.fsufb[0], b.rface[0],
                   b.inpoeb[0], b.ledgb, b.hp2ed, b.lp2ed, b.lpobb, b.bboni[0], b.bbonr[0],
                   &b.mark, b.pmark, b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0],
                   b.bhacb, &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(),
                   s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
                   s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(),
                   s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(),
                   s.fmrbk.data(), &s.imem);
      },
      out);
}

int run_adapsurf(SurfacePassMesh& s, std::string* out) {
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int nopt = 500, nunit = 0, ibladp = 0, mdomn = s.ndomn;
  KernelMesh& k = s.m();
  CavityMesh& c = s.c;
  DravikBackMesh& b = s.bak;
  return call(
      [&] {
        kr_adapsurf(c.izor(), &nunit, &ibladp, &nopt, s.iopt.data(), s.dopt.data(), &ndimn,
                    &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin,
                    &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(),
                    k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
                    c.d.bconi.data(), c.bconr.data(), &s.nline, &s.nsurf, s.bsurf.data(),
                    s.tagsrf.data(), s.blref.data(), s.fxsurf.data(), s.taglin.data(), &mdomn,
                    &s.ndomn, s.tagvol.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(),
                    c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
                    c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
                    c.qface.data(), &s.tolqua, &s.gqmax, &s.iblmet, c.colpoi.data(),
                    c.coltet.data(), &s.medge, s.inpoed.data(), s.ledge.data(), s.ledg1.data(),
                    s.ledg2.data(), s.ledg3.data(), s.vedge.data(), &s.iback, &b.npoib,
                    &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, b.coorb[0], b.met[0], b.bfacb[0],
                    b.lfasb, b.fsufb[0], b.rface[0], b.inpoeb[0], b.ledgb, b.hp2ed, b.lp2ed,
                    b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark, b.fmark, b.emark, b.base,
                    &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, &s.npobk, &s.nbobk, &s.nelbk,
                    &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(),
                    s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(),
                    s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk,
                    s.tmrbk.data(), s.fmrbk.data(), &s.imem);
      },
      out);
}

int run_optimsurf(SurfacePassMesh& s, std::string* out) {
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int nopt = 500;
  KernelMesh& k = s.m();
  CavityMesh& c = s.c;
  DravikBackMesh& b = s.bak;
  return call(
      [&] {
        kr_optimsurf(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi,
                     &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem,
                     &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
                     k.bface.data(), k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(),
                     c.bconr.data(), &s.nline, &s.nsurf, &s.ndomn, s.bsurf.data(),
                     s.tagsrf.data(), s.fxsurf.data(), s.tagvol.data(), c.d.lpoib.data(),
                     s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
                     c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(),
                     c.helem.data(), c.aface.data(), c.qface.data(), &s.tolqua, &s.gqmax,
                     &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.medge, s.inpoed.data(),
                     s.ledge.data(), s.ledg1.data(), s.ledg2.data(), &s.iback, &b.npoib,
                     &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, b.coorb[0], b.bfacb[0], b.lfasb,
                     b.fsufb[0], b.rface[0], b.inpoeb[0], b.ledgb, b.hp2ed, b.lp2ed, b.lpobb,
                     b.bboni[0], b.bbonr[0], &b.mark, b.pmark, b.fmark, b.emark, b.base,
                     &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, s.gerbk.data(), &s.imem);
      },
      out);
}

int run_adapsurffront_unused(SurfacePassMesh& s, int itype, std::string* out) {
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, on = 1, off = 0;
  int nopt = 500, nffro = 0, nfwrk = 0;
  double solqua = 0, sqmax = 0;
  KernelMesh& k = s.m();
  CavityMesh& c = s.c;
  DravikBackMesh& b = s.bak;
  std::vector<int> lffro(c.mface, 0), lfwrk(c.mface, 0);
  for (int f = 1; f <= k.nface; ++f) lffro[nffro++] = f;
  return call(
      [&] {
        kr_adapsurffront_unused(
            c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &itype, &solqua, &sqmax, &on, &on, &on,
            &off, &nffro, lffro.data(), &nfwrk, lfwrk.data(), &s.medge, s.inpoed.data(),
            s.ledg1.data(), s.vedge.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin, &c.melem,
            &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
            k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
            c.d.bconi.data(), c.bconr.data(), &s.nline, &s.nsurf, &s.ndomn, s.bsurf.data(),
            s.tagsrf.data(), s.blref.data(), s.fxsurf.data(), s.taglin.data(), s.tagvol.data(),
            c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
            c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(),
            c.helem.data(), c.aface.data(), c.qface.data(), &s.iblmet, c.colpoi.data(),
            c.coltet.data(), &s.iback, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed,
            b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0], b.rface[0], b.inpoeb[0],
            b.ledgb, b.hp2ed, b.lp2ed, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark,
            b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, &s.npobk,
            &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(),
            s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(),
            s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk,
            s.tmrbk.data(), s.fmrbk.data(), &s.imem);
      },
      out);
}

}  // namespace dravik::test
