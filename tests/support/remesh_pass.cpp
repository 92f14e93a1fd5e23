#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/volume_pass/volume_pass.h"
#include "remesh_fixture.h"

namespace dravik::test {

std::string run_volume_pass(RemeshCube& r, bool work_memory) {
  const auto pass = work_memory ? kr_adapvolglo_locwk : kr_adapvolglo;
  KernelMesh& k = r.m();
  const int ndimn = 3, nnode = 4, nconr = 5, nline = 0, mdomn = 1, mpfro = r.c.mpoin,
            mefro = r.c.melem;
  int dummy = 0;
  double tolqua = 0, gqmax = 0, ddummy = 0;
  std::vector<double> dispw(r.c.mpoin, 0.0);
  std::vector<int> facwp(r.c.mpoin, 0);
  return dravik::test::capture_stdout([&] {
    pass(r.c.izor(), &r.nunit, &r.nopt, r.iopt.data(), r.dopt.data(), &ndimn, &nnode, &r.nconi,
         &nconr, &r.c.mpoin, &r.c.melem, &r.c.mface, &r.c.mboun, &k.npoin, &k.nelem, &k.nface,
         &r.c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
         k.lfasu.data(), k.fsufa.data(), r.c.d.bconi.data(), r.c.bconr.data(), &nline, &r.nsurf,
         r.bsurf.data(), r.fxsurf.data(), &mdomn, &r.ndomn, r.tagvol.data(), r.c.d.lpoib.data(),
         k.base.data(), r.c.lpoin.data(), r.c.pmark.data(), r.c.tmark.data(), r.c.fmark.data(),
         &r.c.mark, r.c.met.data(), r.metsrf.data(), r.c.velem.data(), r.c.qelem.data(),
         r.c.helem.data(), r.c.aface.data(), r.c.qface.data(), r.rface.data(), &tolqua, &gqmax,
         &r.iblmet, r.c.colpoi.data(), r.c.coltet.data(), dispw.data(), facwp.data(), &r.medge,
         r.inpoed.data(), r.ledge.data(), r.ledg2.data(), r.vedge.data(), &r.iback, &dummy, &dummy,
         &dummy, &ddummy, &dummy, &dummy, &dummy, &ddummy, &dummy, &dummy, &ddummy, &dummy, &dummy,
         &dummy, &dummy, &r.npobk, &r.nbobk, &r.nelbk, &r.nfabk, r.coobk.data(), r.lpbbk.data(),
         r.bcibk.data(), r.bcrbk.data(), r.metbk.data(), r.gerbk.data(), r.intbk.data(),
         r.esubk.data(), r.bfabk.data(), r.fsubk.data(), r.lfabk.data(), r.rfabk.data(), &r.marbk,
         r.tmrbk.data(), r.fmrbk.data(), &mpfro, &r.npfro, r.lpfro.data(), &mefro, &r.nefro,
         r.lefro.data(), &r.imem);
  });
}

}  // namespace dravik::test
