// The unit cube cut into n^3 cells of six tetrahedra, its interior vertices jittered, in the
// metric of size h = 1/n with the unjittered cube as background (metric logarithms), the element
// measures and face normals, and the kernel's default options: the case of the benches that time
// the volume optimisation passes.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "cavity_mesh.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "swap_mesh.h"

namespace dravik::bench {

struct JitteredCube {
  static constexpr int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  dravik::test::CavityMesh c;
  dravik::test::KernelMesh bk;  // the background: the cube before the jitter
  std::vector<double> rface, metbk, rfabk, bcrbk = std::vector<double>(5);
  int npobk, nbobk = 0, nelbk, nfabk, marbk = 0;
  std::vector<int> lpbbk, bcibk = std::vector<int>(6), tmrbk, fmrbk, gerbk, base;
  int nopt = dravik::kernel::nopt, ndomn = 1, nsurf = 6, iblmet = 0;
  std::vector<int> iopt = std::vector<int>(dravik::kernel::nopt, 0),
                   tagvol = std::vector<int>(1, 1), bsurf = std::vector<int>(24, 0);
  std::vector<double> dopt = std::vector<double>(dravik::kernel::nopt, 0.0);

  // Room for `points` more vertices and as many tetrahedra and faces per point as given; base
  // is left at 0 (the caller sets it when its pass reads it).
  JitteredCube(int n, double jitter, unsigned seed, int points, int tets_per_point,
               int faces_per_point)
      : c(jittered(n, jitter, seed), points, tets_per_point, faces_per_point),
        bk(dravik::test::make_cube(n)) {
    dravik::test::KernelMesh& k = c.m();
    const double h = 1.0 / n;
    for (int ip = 0; ip < c.mpoin; ++ip) {
      double* m = &c.met[6 * static_cast<size_t>(ip)];
      m[0] = m[3] = m[5] = 1 / (h * h);
      m[1] = m[2] = m[4] = 0;
    }
    std::fill(c.coltet.begin(), c.coltet.end(), 1);
    const int nnmet = 6, one = 1, icrit = 1;
    int nd = ndimn, nn = nnode;
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&nd, &nn, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(), k.coord.data(),
            c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff, &icrit, &htar2);
    qualfa(&nd, &nn, &nnmet, &k.npoin, &k.nface, &one, &k.nface, k.bface.data(), k.coord.data(),
           c.met.data(), c.aface.data(), c.qface.data(), &icrit);
    rface.assign(3 * static_cast<size_t>(c.mface), 0.0);
    for (int f = 1; f <= k.nface; ++f)
      gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], &rface[3 * (f - 1)]);

    npobk = bk.npoin;
    nelbk = bk.nelem;
    nfabk = bk.nface;
    dravik::test::topo::build_topology(bk);
    metbk.assign(6 * static_cast<size_t>(npobk), 0.0);
    rfabk.assign(3 * static_cast<size_t>(nfabk), 0.0);
    for (int ip = 0; ip < npobk; ++ip)
      metbk[6 * ip] = metbk[6 * ip + 3] = metbk[6 * ip + 5] = std::log(1 / (h * h));
    lpbbk.assign(npobk, 0);
    tmrbk.assign(nelbk, 0);
    fmrbk.assign(nfabk, 0);
    gerbk.assign(c.mpoin, 0);
    base.assign(c.mpoin, 0);
    setbase(&nn, &k.npoin, &k.nelem, k.intmat.data(), gerbk.data());

    int isrf = 0;
    kr_setopt(&nd, &k.npoin, k.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  }

 private:
  static dravik::test::KernelMesh jittered(int n, double jitter, unsigned seed) {
    dravik::test::KernelMesh cube = dravik::test::make_cube(n);
    dravik::test::jitter_interior(cube, jitter, seed);
    return cube;
  }
};

}  // namespace dravik::bench
