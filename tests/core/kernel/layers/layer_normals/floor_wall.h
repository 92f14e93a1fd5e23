// The floor z = 0 of cube.mesh as a layer wall, the cube as its own background with a
// distance field, and the calls of the stretch and ring passes from a host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/mesh_fixtures.h"

namespace dravik::test::wall {

// The floor z = 0 of the cube as the body, one layer point per floor vertex, the cube as the
// background with the distance field disbk.
struct Floor {
  KernelMesh m;
  int nnode = 4, ndimn = 3, mldat = 9, nlcob = 6, nplay = 0, nlnor = 0, nfabo = 0, mark = 1;
  int nconi = 6, marbk = 1, ierro = -1, imem = -1, nlayer = 1;
  int code = 0;  // the exit code the last run jumped back with
  std::vector<int> bfabo, fsubo, lfabo, bldat, colpoi, gerbk, pmark, fmark, base, tmrbk, lpoib;
  std::vector<double> blnor, blsiz, blfac, dispw, disbk, sizlay;

  Floor(const std::function<double(const double*)>& field, double height,
        std::array<double, 3> normal) {
    EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
    dravik::test::build_with_hash(m);
    std::vector<int> point_of(m.npoin + 1, 0);
    for (int f = 1; f <= m.nface; ++f) {
      bool floor = true;
      for (int j = 1; j <= 3; ++j) floor &= m.xyz(m.face(j, f))[2] == 0;
      if (!floor) continue;
      ++nfabo;
      for (int j = 1; j <= 3; ++j) bfabo.push_back(m.face(j, f));
      bfabo.push_back(0);
      lfabo.push_back(1);
      for (int j = 1; j <= 3; ++j) {
        const int p = m.face(j, f);
        if (point_of[p] == 0) point_of[p] = ++nplay;
      }
    }
    fsubo.assign(4 * nfabo, 0);
    // Neighbours across the side opposite each vertex, by brute force.
    for (int f = 1; f <= nfabo; ++f)
      for (int k = 0; k < 3; ++k) {
        const int a = bfabo[4 * (f - 1) + (k + 1) % 3], b = bfabo[4 * (f - 1) + (k + 2) % 3];
        for (int g = 1; g <= nfabo; ++g) {
          if (g == f) continue;
          int shared = 0;
          for (int j = 0; j < 3; ++j)
            shared += bfabo[4 * (g - 1) + j] == a || bfabo[4 * (g - 1) + j] == b;
          if (shared == 2) fsubo[4 * (f - 1) + k] = g;
        }
      }
    nlnor = nplay;
    bldat.assign(mldat * nplay, 0);
    blnor.assign(3 * nlnor, 0);
    colpoi.assign(m.npoin, 0);
    for (int p = 1; p <= m.npoin; ++p) {
      const int iv = point_of[p];
      if (iv == 0) continue;
      bldat[mldat * (iv - 1)] = p;
      bldat[mldat * (iv - 1) + 2] = 1;
      bldat[mldat * (iv - 1) + 3] = iv;
      for (int k = 0; k < 3; ++k) blnor[3 * (iv - 1) + k] = normal[k];
      colpoi[p - 1] = 1;
    }
    blsiz.assign(nlnor, -3);
    blfac.assign(nlnor, -3);
    dispw.assign(m.npoin, 0);
    disbk.resize(m.npoin);
    for (int p = 1; p <= m.npoin; ++p) disbk[p - 1] = field(m.xyz(p));
    sizlay = {height};
    gerbk.assign(m.npoin, 0);
    for (int e = 1; e <= m.nelem; ++e)
      for (int j = 1; j <= 4; ++j) gerbk[m.tet(j, e) - 1] = e;
    pmark.assign(m.npoin, 0);
    fmark.assign(nfabo, 0);
    base.assign(m.npoin, 0);
    tmrbk.assign(m.nelem, 0);
    lpoib.assign(m.npoin, 0);
  }

  // The stretch pass, or the ring pass with `ring`.
  std::string run(bool ring = false) {
    return dravik::test::capture_stdout([&] { call_from_host(ring); });
  }
  void call_from_host(bool ring) {
    code = dravik::test::host_jump([&] { call(ring); });
  }
  void call(bool ring) {
    int64_t izor = 0;
    auto* pass = ring ? kr_blsmonorbfabo : kr_blsmonordis;
    pass(&izor, static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), &ndimn, &nnode, &nconi,
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &m.npoin,
         static_cast<const int*>(nullptr), &m.nface, &m.nelem, static_cast<const int*>(nullptr),
         m.coord.data(), static_cast<const int*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &nfabo, bfabo.data(),
         fsubo.data(), lfabo.data(), lpoib.data(), static_cast<const int*>(nullptr), base.data(),
         static_cast<const int*>(nullptr), &mark, pmark.data(), static_cast<int*>(nullptr),
         fmark.data(), static_cast<const double*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const double*>(nullptr), colpoi.data(),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &nlayer, sizlay.data(),
         static_cast<const int*>(nullptr), &mldat, &nlcob, &nplay, &nlnor, bldat.data(),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), blnor.data(),
         blsiz.data(), blfac.data(), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const double*>(nullptr), dispw.data(),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<int*>(nullptr), static_cast<int*>(nullptr), static_cast<int*>(nullptr),
         static_cast<int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &m.npoin, &m.nelem,
         &m.nface, m.coord.data(), static_cast<const double*>(nullptr), gerbk.data(),
         m.intmat.data(), m.esuel.data(), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), disbk.data(), &marbk, tmrbk.data(),
         static_cast<const int*>(nullptr), &ierro, &imem);
  }
};

}  // namespace dravik::test::wall
