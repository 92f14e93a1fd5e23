// The unit cube of cube.mesh (meshed inside) as a layer wall: layer points on the faces of the
// surfaces of kind 1, face normals into the domain, normals towards the centre, and the calls of
// the wall routines with their arrays.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "tests/support/capture.h"
#include "tests/support/mesh_fixtures.h"

namespace dravik::test::wall {

constexpr int kRows = 9, kCob = 6;

// The cube with layer points on the faces of the surfaces whose kind is 1.
struct Wall {
  KernelMesh m;
  int nnode = 4, ndimn = 3, nsurf = 6, nplay = 0, nlnor = 0, mlnor = 0, medge = 0, nedge = 0;
  int mldat = kRows, nlcob = kCob, mark = 1, nboun = 0;
  std::vector<int> blref, bldat, blcob, blprv, esufa, inpoed, ledge, lpoib, fbase, pmark, fmark;
  std::vector<double> rface, blnor, blsiz, blfac, vedge;
  std::map<int, int> plane_of;  // reference -> axis*2 + side (0: coordinate 0, 1: coordinate 1)

  explicit Wall(const std::array<int, 6>& kinds) {
    EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
    dravik::test::brute_face_links(m);
    blref.assign(kinds.begin(), kinds.end());
    rface.assign(3 * m.nface, 0.0);
    for (int f = 1; f <= m.nface; ++f) {
      const double *a = m.xyz(m.face(1, f)), *b = m.xyz(m.face(2, f)), *c = m.xyz(m.face(3, f));
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                     u[0] * v[1] - u[1] * v[0]};
      const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int k = 0; k < 3; ++k) rface[3 * (f - 1) + k] = -n[k] / l;  // into the domain
      for (int axis = 0; axis < 3; ++axis)
        if (a[axis] == b[axis] && b[axis] == c[axis])
          plane_of[m.lfasu[f - 1]] = 2 * axis + (a[axis] > 0.5 ? 1 : 0);
    }
    blprv.assign(m.npoin, 0);
    for (int f = 1; f <= m.nface; ++f) {
      if (blref[m.lfasu[f - 1] - 1] != 1) continue;
      for (int j = 1; j <= 3; ++j) {
        const int p = m.face(j, f);
        if (blprv[p - 1] != 0) continue;
        blprv[p - 1] = -(++nplay);
      }
    }
    nlnor = nplay;
    mlnor = 3 * nplay;
    bldat.assign(kRows * nplay, 0);
    blcob.assign(kCob * mlnor, 7);
    blnor.assign(3 * mlnor, 0.0);
    blsiz.assign(mlnor, 0.01);
    blfac.assign(mlnor, 1.0);
    for (int p = 1; p <= m.npoin; ++p) {
      const int iv = -blprv[p - 1];
      if (iv <= 0) continue;
      bldat[kRows * (iv - 1)] = p;
      bldat[kRows * (iv - 1) + 2] = 1;
      bldat[kRows * (iv - 1) + 3] = iv;
      // Towards the centre: never in a face of the cube.
      const double* x = m.xyz(p);
      double d[3] = {0.5 - x[0], 0.5 - x[1], 0.5 - x[2]};
      const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int k = 0; k < 3; ++k) blnor[3 * (iv - 1) + k] = d[k] / l;
    }
    medge = 3 * m.nface;
    esufa.assign(4 * m.nface, -1);
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, -1);
    vedge.assign(medge, -1.0);
    nboun = dravik::test::number_boundary_vertices(m, lpoib);
    fbase.assign(nboun, 0);
    for (int f = 1; f <= m.nface; ++f)
      for (int j = 1; j <= 3; ++j) fbase[lpoib[m.face(j, f) - 1] - 1] = f;
    pmark.assign(m.npoin, 0);
    fmark.assign(m.nface, 0);
  }

  int ref_of_plane(int code) const {
    for (auto [r, c] : plane_of)
      if (c == code) return r;
    return 0;
  }
  // References of the cube sides the point lies on.
  std::set<int> sides_at(int p) const {
    std::set<int> s;
    const double* x = m.xyz(p);
    for (int axis = 0; axis < 3; ++axis) {
      if (x[axis] == 0) s.insert(ref_of_plane(2 * axis));
      if (x[axis] == 1) s.insert(ref_of_plane(2 * axis + 1));
    }
    return s;
  }
  int type(int iv) const { return bldat[kRows * (iv - 1) + 1]; }

  void call_blcad() {
    int lpoin = 0, base = 0;
    blcad(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), lpoib.data(), &lpoin, m.bface.data(),
          m.fsufa.data(), m.lfasu.data(), &nsurf, blref.data(), &base, &mark, pmark.data(),
          fmark.data(), &mldat, &nlcob, &nplay, &nlnor, bldat.data(), blcob.data(), blprv.data(),
          rface.data(), &medge, &nedge, inpoed.data(), ledge.data(), esufa.data(), vedge.data());
  }
  std::string run_blcad() {
    return dravik::test::capture_stdout([&] { call_blcad(); });
  }
  std::string run_bcnorm() {
    return dravik::test::capture_stdout([&] {
      int lpoin = 0;
      bcnorm(&ndimn, &nnode, &m.npoin, &m.npoin, &m.nface, &nboun, m.coord.data(), m.bface.data(),
             m.lfasu.data(), m.fsufa.data(), lpoib.data(), fbase.data(), &lpoin, pmark.data(),
             fmark.data(), &mark, &nedge, inpoed.data(), ledge.data(), esufa.data(), &mldat, &nlcob,
             &nplay, &mlnor, &nlnor, bldat.data(), blprv.data(), blnor.data(), blcob.data(),
             blsiz.data(), blfac.data(), rface.data(), &nsurf, blref.data());
    });
  }
};

}  // namespace dravik::test::wall
