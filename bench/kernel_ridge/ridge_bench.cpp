// Time of each step of the boundary marking that mesh input runs, on a torus of square cross
// section (major radius 3, side 1) cut into nu x 4m quads of two triangles, 8 nu m triangles:
// 1 000 000 with the default nu = 1000, m = 125. The four corners of the square are ridge
// circles without corners. Usage: bench_kernel_ridge [nu] [m].
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "boundary_fixture.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/ridge_detection.h"
#include "core/mesh/hash_ridges.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::BoundaryMesh;
using dravik::test::KernelMesh;

namespace {

KernelMesh square_torus(int nu, int m) {
  const int nv = 4 * m;
  const double big = 3, a = 0.5;
  KernelMesh t;
  for (int i = 0; i < nu; ++i) {
    const double phi = 2 * M_PI * i / nu;
    for (int j = 0; j < nv; ++j) {
      const int side = j / m;
      const double s = static_cast<double>(j % m) / m;
      const double rho[4] = {big - a + 2 * a * s, big + a, big + a - 2 * a * s, big - a};
      const double z[4] = {-a, -a + 2 * a * s, a, a - 2 * a * s};
      t.add_point(rho[side] * std::cos(phi), rho[side] * std::sin(phi), z[side]);
    }
  }
  auto id = [&](int i, int j) { return 1 + (i % nu) * nv + (j % nv); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int ref = 1 + j / m;
      // Walking j turns counter-clockwise in the (rho, z) plane and i turns about z: this
      // order points the normals out of the solid.
      t.add_face(id(i, j), id(i + 1, j + 1), id(i, j + 1), ref);
      t.add_face(id(i, j), id(i + 1, j), id(i + 1, j + 1), ref);
    }
  t.reset_links();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int nu = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int m = argc > 2 ? std::atoi(argv[2]) : 125;
  auto t0 = Clock::now();
  BoundaryMesh b(square_torus(nu, m), 1);
  // The hash as mesh input sizes it.
  int size = 3 * b.m.nface, nbobj = 3 * b.m.nface;
  gloinihashefr(b.izor(), &size, &nbobj);
  std::printf("surface: %d vertices, %d triangles (built in %.2f s)\n", b.m.npoin, b.m.nface,
              seconds_since(t0));
  double total = 0;
  auto step = [&](const char* what, auto&& fn) {
    const auto t = Clock::now();
    fn();
    const double s = seconds_since(t);
    total += s;
    std::printf("  %-22s %8.3f s\n", what, s);
  };
  step("normals", [&] {
    kr_cheapnor2(&b.ndimn, &b.nnode, &b.nconi, &b.nconr, &b.m.npoin, &b.m.nface, &b.nboun,
                 b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(), b.rface.data(),
                 b.bconi.data(), b.bconr.data(), &b.m.mark, b.pmark.data(), b.lpoib.data());
  });
  int nridg = 0, nsurf = 0, tag = 0;
  const double angtol = 160;
  step("ridge detection", [&] {
    kr_addridge(b.izor(), &b.ndimn, &b.nnode, &b.nconi, &b.mboun, &b.nboun, &b.m.npoin, &b.m.nface,
                &nsurf, b.m.coord.data(), b.lpoib.data(), b.bconi.data(), b.m.bface.data(),
                b.m.fsufa.data(), b.m.lfasu.data(), b.rface.data(), &tag, &nridg, &angtol);
  });
  step("reference changes", [&] {
    kr_setglohshefrtyp1(b.izor(), &b.nnode, &b.nconi, &b.m.npoin, &b.nboun, &b.m.nface,
                        b.lpoib.data(), b.bconi.data(), b.m.bface.data(), b.m.fsufa.data(),
                        b.m.lfasu.data());
  });
  int medge = 8 * nu + 10, nedge = 0, ierro = 0, ncorn = 0;
  std::vector<int> inpoed(4 * medge), lref(medge), letyp(medge), lhelp(b.nboun);
  step("line edges and links", [&] {
    glogetdlines(b.izor(), &b.m.npoin, &medge, &nedge, inpoed.data(), lref.data(), letyp.data(),
                 &ierro);
  });
  step("corners", [&] {
    kr_addcorner(&b.ndimn, &b.nconi, &b.nboun, &b.m.npoin, &nedge, b.m.coord.data(), b.lpoib.data(),
                 b.bconi.data(), inpoed.data(), nullptr, nullptr, lhelp.data(), &ncorn);
    kr_splitlin(&b.nconi, &b.m.npoin, &b.nboun, &nedge, b.lpoib.data(), b.bconi.data(),
                inpoed.data());
  });
  step("remaining edges", [&] {
    kr_setglohshefr(b.izor(), &b.nnode, &b.m.nface, b.m.bface.data(), b.m.fsufa.data(),
                    b.m.lfasu.data());
  });
  int bad = 0;
  step("hash check of faces", [&] {
    for (int f = 1; f <= b.m.nface; ++f) {
      int icall = 1, ip = 0, one = 0;
      checkhashefr0(b.izor(), &icall, &ip, &b.nnode, &f, &b.m.npoin, &b.m.nface, b.lpoib.data(),
                    b.m.bface.data(), b.m.fsufa.data(), b.m.lfasu.data(), &one);
      bad += one;
    }
  });
  std::printf("  %-22s %8.3f s\n", "total", total);
  // Outward: away from the circle through the centres of the cross sections.
  int inward = 0;
  for (int f = 1; f <= b.m.nface; ++f) {
    double g[3] = {0, 0, 0};
    for (int k = 1; k <= 3; ++k)
      for (int i = 0; i < 3; ++i) g[i] += b.m.xyz(b.m.face(k, f))[i] / 3;
    const double rho = std::hypot(g[0], g[1]);
    const double out[3] = {g[0] - 3 * g[0] / rho, g[1] - 3 * g[1] / rho, g[2]};
    const double* r = &b.rface[3 * (f - 1)];
    if (r[0] * out[0] + r[1] * out[1] + r[2] * out[2] <= 0) ++inward;
  }
  int nhash = 0;
  glosizhashefr(b.izor(), &nhash);
  std::printf(
      "ridges %d (expected %d), line edges %d, corners %d, hash %d edges, faulty faces %d, "
      "inward normals %d\n",
      nridg, 4 * nu, nedge, ncorn, nhash, bad, inward);
  return nridg == 4 * nu && ncorn == 0 && bad == 0 && ierro == 0 && inward == 0 ? 0 : 1;
}
