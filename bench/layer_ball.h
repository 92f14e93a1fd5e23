// The ball the layer benches grow on, and its first layer: the cube [-1, 1]^3 in n^3 cells of
// six tetrahedra, each lattice point pushed radially onto the sphere of its cube layer, then one
// layer grown along the inward radial normal of every boundary vertex.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "layer_fixture.h"

namespace dravik::bench {

inline test::KernelMesh layer_ball(int n) {
  test::KernelMesh s = test::make_cube(n, 2, 2, 2);
  for (int p = 1; p <= s.npoin; ++p) {
    double* x = &s.coord[3 * (p - 1)];
    for (int d = 0; d < 3; ++d) x[d] -= 1;
    const double cheb = std::max({std::abs(x[0]), std::abs(x[1]), std::abs(x[2])}),
                 r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (int d = 0; d < 3; ++d) x[d] *= r > 0 ? cheb / r : 0;
  }
  for (int ie = 1; ie <= s.nelem; ++ie) test::orient_tet(s, ie);
  std::fill(s.lfasu.begin(), s.lfasu.end(), 1);
  return s;
}

// The normals the pass was given, its report and the time of the pass alone.
struct GrownLayer {
  std::vector<int> normals;
  int nnins = 0;
  std::string out;
  double secs = 0;
};

// One layer grown by kr_insmulti with default options over the fixture's wall.
inline GrownLayer grow_layer(test::LayerFixture& x, int ndomn) {
  test::KernelMesh& k = x.m();
  layer::LayerArrays& la = x.la;
  GrownLayer g;
  g.normals.assign(static_cast<size_t>(*la.nlnor), 0);
  int kind = 0, idiag = 0;
  kr_norlist(&kind, &la.mldat, &k.npoin, la.nplay, la.bldat, &la.nlcob, la.nlnor, la.blcob,
             &g.nnins, g.normals.data(), &idiag);
  std::vector<int> iopt(500, 0), bsurf(8, 0), blpris(8, 0), inpoed(2 * x.c.mpoin, 0);
  std::vector<double> dopt(500, 0.0);
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, irefnew = 0, medge = x.c.mpoin;
  double hmin = 0;
  const auto t0 = Clock::now();
  g.out = test::capture_stdout([&] {
    kr_insmulti(x.c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &x.c.nconr,
                &nnmet, &x.c.mpoin, &x.c.melem, &x.c.mface, &x.c.mboun, &k.npoin, &k.nelem,
                &k.nface, &x.c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
                k.bface.data(), k.lfasu.data(), k.fsufa.data(), la.esufa, x.c.d.bconi.data(),
                x.c.bconr.data(), &x.c.nsurf, bsurf.data(), x.c.blref.data(), &irefnew, &ndomn,
                x.tagvol.data(), x.c.d.lpoib.data(), x.base.data(), x.fbase.data(),
                x.c.lpoin.data(), x.c.pmark.data(), x.c.tmark.data(), x.c.fmark.data(), &x.c.mark,
                x.c.met.data(), x.c.velem.data(), x.c.helem.data(), x.c.qelem.data(),
                x.c.aface.data(), x.c.qface.data(), &x.itf.mfabo, &x.itf.nfabo, x.itf.bfabo.data(),
                x.itf.fsubo.data(), x.itf.lfabo.data(), la.bfnor, &x.nlayer, x.sizlay.data(),
                x.reflay.data(), &x.ilayer, &hmin, &la.mldat, &la.nlcob, &la.mplay, &la.mlnor,
                &la.mpris, la.nplay, la.nlnor, la.npris, la.bldat, la.bllnk, la.blnor, la.blcob,
                blpris.data(), la.blnxt, la.blprv, la.blsiz, la.blfac, la.rface, x.bldno.data(),
                x.dispw.data(), x.c.colpoi.data(), x.c.coltet.data(), x.c.colfac.data(), &medge,
                inpoed.data(), x.ledge.data(), x.ledg1.data(), &g.nnins, g.normals.data());
  });
  g.secs = seconds_since(t0);
  return g;
}

}  // namespace dravik::bench
