// Insertions per second of kr_insmulti: the cube [-1, 1]^3 cut into n^3 cells of six
// tetrahedra, each lattice point pushed radially onto the sphere of its cube layer, then one
// layer grown along the inward radial normal of every boundary vertex (height half a cell).
// Usage: bench_kernel_layer_insertion [n]   (default 40: 9600 wall points).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/layer_insertion/layer_insertion.h"
#include "layer_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;
using dravik::test::LayerFixture;

namespace {

// The cube's lattice pushed radially: each point onto the sphere of its cube layer.
KernelMesh ball(int n) {
  KernelMesh s = dravik::test::make_cube(n, 2, 2, 2);
  for (int p = 1; p <= s.npoin; ++p) {
    double* x = &s.coord[3 * (p - 1)];
    for (int d = 0; d < 3; ++d) x[d] -= 1;
    const double cheb = std::max({std::abs(x[0]), std::abs(x[1]), std::abs(x[2])}),
                 r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (int d = 0; d < 3; ++d) x[d] *= r > 0 ? cheb / r : 0;
  }
  for (int ie = 1; ie <= s.nelem; ++ie) dravik::test::orient_tet(s, ie);
  std::fill(s.lfasu.begin(), s.lfasu.end(), 1);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 40;
  auto t0 = Clock::now();
  KernelMesh b = ball(n);
  const int walls = b.npoin - (n - 1) * (n - 1) * (n - 1);
  LayerFixture x(std::move(b), 1.0 / n, 2 * walls);
  KernelMesh& k = x.m();
  std::printf("ball: %d vertices, %d tetrahedra, %d wall faces (set up in %.2f s)\n", k.npoin,
              k.nelem, x.nwall_faces, seconds_since(t0));
  dravik::layer::LayerArrays& la = x.la;
  std::vector<int> normals(static_cast<size_t>(*la.nlnor));
  int kind = 0, nnins = 0, idiag = 0;
  kr_norlist(&kind, &la.mldat, &k.npoin, la.nplay, la.bldat, &la.nlcob, la.nlnor, la.blcob, &nnins,
             normals.data(), &idiag);
  std::vector<int> iopt(500, 0), bsurf(8, 0), blpris(8, 0), inpoed(2 * x.c.mpoin, 0);
  std::vector<double> dopt(500, 0.0);
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, irefnew = 0, ndomn = 2,
      medge = x.c.mpoin;
  double hmin = 0;
  const auto before = x.volumes_by_tag();
  const auto t1 = Clock::now();
  std::string out = dravik::test::capture_stdout([&] {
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
                inpoed.data(), x.ledge.data(), x.ledg1.data(), &nnins, normals.data());
  });
  const double secs = seconds_since(t1);
  int inserted = 0;
  for (int i = 0; i < nnins; ++i) inserted += x.ledge[x.new_vertex(normals[i]) - 1] == 0;
  const auto after = x.volumes_by_tag();
  std::printf("%s", out.c_str());
  std::printf("%d of %d normals inserted in %.3f s: %.0f insertions/s\n", inserted, nnins, secs,
              inserted / secs);
  std::printf("layer volume %.6f, free volume %.6f, total change %.3e\n", after[1], after[0],
              after[0] + after[1] - before[0] - before[1]);
  return 0;
}
