// kr_cart3d_multilev on cube.mesh under lambda I (RemeshCube) with every array it takes, each
// sized to its capacity: the multilevel generation's tests and its benchmark run it this way.
#pragma once

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/generation/multilevel/multilevel.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "remesh_fixture.h"

namespace dravik::test {

// cube.mesh under lambda I with every array the generation takes, each sized to its capacity.
struct Multilevel {
  static constexpr int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, npoci = 11, npocr = 6;
  static constexpr int merror = 1024, niopt = 500;
  RemeshCube r;
  std::vector<int> conpo, conel, lgerm, locta, lelon, inser = std::vector<int>(merror, 0);
  std::vector<int> isopt = std::vector<int>(niopt), iiopt = std::vector<int>(niopt);
  std::vector<double> rocta, dsopt = std::vector<double>(niopt), diopt = std::vector<double>(niopt);
  int mocta, nocta = 0, npoi0, nfree = 0, icrit = 1, nins = 0, nop = 0, nrej = 0;
  double htar2 = -1;

  Multilevel(int points, double lambda, int medge = 0) : r(points, lambda, medge) {
    conpo.assign(r.c.mpoin, 0);
    conel.assign(r.c.melem, 0);
    lgerm.assign(r.c.mpoin, 0);
    lelon.assign(2 * static_cast<size_t>(r.medge), 0);
    mocta = r.c.mpoin + 8;
    locta.assign(npoci * static_cast<size_t>(mocta), 0);
    rocta.assign(npocr * static_cast<size_t>(mocta), 0.0);
    npoi0 = r.m().npoin;
    inssetopt(&niopt, isopt.data(), dsopt.data());
  }
  // Runs the generation in mode icart and returns what it printed.
  std::string run(int icart) {
    KernelMesh& k = r.m();
    return dravik::test::capture_stdout([&] {
      kr_cart3d_multilev(
          &icart, r.c.izor(), &r.nopt, r.iopt.data(), r.dopt.data(), &niopt, iiopt.data(),
          diopt.data(), isopt.data(), dsopt.data(), &ndimn, &nnode, &nconi, &nconr, &r.c.mpoin,
          &r.c.melem, &r.c.mface, &r.c.mboun, &k.npoin, &k.nelem, &k.nface, &r.c.d.nboun,
          k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
          k.fsufa.data(), r.c.d.bconi.data(), r.c.bconr.data(), r.c.d.lpoib.data(), k.base.data(),
          r.c.lpoin.data(), r.c.pmark.data(), r.c.tmark.data(), r.c.fmark.data(), &r.c.mark,
          r.c.met.data(), r.metsrf.data(), r.c.velem.data(), r.c.qelem.data(), r.c.helem.data(),
          r.c.aface.data(), r.c.qface.data(), r.rface.data(), &r.nsurf, r.bsurf.data(),
          r.fxsurf.data(), &r.ndomn, r.tagvol.data(), &icrit, &htar2, &r.iblmet, r.c.colpoi.data(),
          r.c.coltet.data(), conel.data(), lgerm.data(), conpo.data(), &r.npfro, r.lpfro.data(),
          &r.nefro, r.lefro.data(), &nfree, r.ledg2.data(), &r.medge, r.inpoed.data(), lelon.data(),
          r.vedge.data(), r.ledge.data(), &npoci, &npocr, &mocta, &nocta, locta.data(),
          rocta.data(), &r.iback, &r.npobk, &r.nelbk, &r.nfabk, r.coobk.data(), r.metbk.data(),
          r.gerbk.data(), r.intbk.data(), r.esubk.data(), r.bfabk.data(), r.fsubk.data(),
          r.lfabk.data(), r.rfabk.data(), &r.marbk, r.tmrbk.data(), r.fmrbk.data(), &nins, &nop,
          &nrej, &merror, inser.data(), &r.imem);
    });
  }
};

}  // namespace dravik::test
