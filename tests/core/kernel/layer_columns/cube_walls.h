// cube.mesh ready for one layer of prism columns on all six sides: the surface edges and their
// links found by brute force (ledge 1 on the cube's edges), one boundary record and one layer
// point per boundary vertex with one inward normal (face normal, bisector or trisector of the
// cube's inward normals), capacities for the whole build.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"

namespace dravik::test {

struct CubeWalls {
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int mpoin = 0, mboun = 0, mface = 0, melem = 0, medge = 0;
  int npoin = 0, nboun = 0, nface = 0, nelem = 0, nedge = 0;
  int nsurf = 6, mark = 1, mldat = 4, nlcob = 3, nplay = 0, nlnor = 0, mpris = 0, npris = 0;
  int irefnew = 0, mesup = 1;
  std::vector<double> coord, bconr, vedge, blsrf, velem, qelem, aface, qface, blnor, blsiz, blfac,
      rface;
  std::vector<int> bconi, intmat, esuel, bface, fsufa, esufa, lfasu, inpoed, ledge, blref, lpoib,
      lpoin, base, fbase, pmark, tmark, fmark, colpoi, coltet, colfac, bldat, blprv, blnxt, blcob,
      blpris, ledg1, ledg2, ledg3, esup1, esup2;
  int npoi0 = 0, nele0 = 0, nfac0 = 0;

  // scale: the first height along every normal.
  explicit CubeWalls(double height = 0.01) {
    KernelMesh m;
    if (!read_mesh(data_path("cube.mesh"), m).empty()) return;
    build_with_hash(m);
    brute_face_links(m);
    npoin = m.npoin, nelem = m.nelem, nface = m.nface;
    npoi0 = npoin, nele0 = nelem, nfac0 = nface;
    mpoin = 3 * npoin, melem = nelem + 4 * nface, mface = 4 * nface, mpris = nface;
    coord = m.coord, coord.resize(3 * mpoin, 0.0);
    intmat = m.intmat, intmat.resize(4 * melem, 0);
    esuel = m.esuel, esuel.resize(4 * melem, 0);
    bface = m.bface, bface.resize(4 * mface, 0);
    fsufa = m.fsufa, fsufa.resize(4 * mface, 0);
    lfasu = m.lfasu, lfasu.resize(mface, 0);
    esufa.assign(4 * mface, 0);
    const SurfaceEdges around = brute_surface_edges(m);
    for (const auto& [ends, faces] : around) {
      ++nedge;
      inpoed.push_back(ends.first), inpoed.push_back(ends.second);
      const int r = m.lfasu[faces.front().first - 1];
      bool ridge = false;
      for (const auto& [f, k] : faces) {
        esufa[4 * (f - 1) + k - 1] = nedge;
        ridge = ridge || m.lfasu[f - 1] != r;
      }
      ledge.push_back(ridge ? 1 : 0);
    }
    medge = nedge;
    vedge.assign(medge, 0.0);
    blref.assign(nsurf, 1);
    blsrf.assign(nsurf, 0.0);
    lpoin.resize(mpoin);
    for (int ip = 1; ip <= mpoin; ++ip) lpoin[ip - 1] = ip;
    nboun = number_boundary_vertices(m, lpoib);
    lpoib.resize(mpoin, 0);
    mboun = 2 * nboun;
    bconi.assign(nconi * mboun, 0);
    bconr.assign(nconr * mboun, 0.0);
    fbase.assign(mboun, 0);
    for (int f = nface; f >= 1; --f)
      for (int k = 1; k <= 3; ++k) fbase[lpoib[m.face(k, f) - 1] - 1] = f;
    base.assign(mpoin, 0);
    pmark.assign(mpoin, 0), tmark.assign(melem, 0), fmark.assign(mface, 0);
    velem.assign(melem, 0.0), qelem.assign(melem, 0.0);
    aface.assign(mface, 0.0), qface.assign(mface, 0.0), rface.assign(3 * mface, 0.0);
    colpoi.assign(mpoin, 0), coltet.assign(melem, 0), colfac.assign(mface, 0);
    blprv.assign(mpoin, 0), blnxt.assign(mpoin, 0);
    std::vector<int> walls(nboun);
    for (int ip = 1; ip <= npoin; ++ip)
      if (lpoib[ip - 1] > 0) walls[lpoib[ip - 1] - 1] = ip;
    for (int ip : walls) {
      const int nb = lpoib[ip - 1];
      bconi[nconi * (nb - 1)] = ip;
      bconi[nconi * (nb - 1) + 4] = 7;
      bconi[nconi * (nb - 1) + 5] = 9;
      ++nplay;
      bldat.insert(bldat.end(), {ip, 0, 1, nplay});
      blprv[ip - 1] = -nplay;
      colpoi[ip - 1] = 1;
      std::array<double, 3> n{};
      double l = 0;
      for (int d = 0; d < 3; ++d) {
        const double x = m.xyz(ip)[d];
        n[d] = x < 1e-9 ? 1.0 : x > 1 - 1e-9 ? -1.0 : 0.0;
        l += n[d] * n[d];
      }
      for (double& c : n) blnor.push_back(c / std::sqrt(l));
      blsiz.push_back(height), blfac.push_back(1.0);
      blcob.insert(blcob.end(), {0, 0, 0});
    }
    nlnor = nplay;
    blpris.assign(6 * mpris, 0);
    ledg1.assign(std::max(medge, mpoin), 0);
    ledg2.assign(medge, 0), ledg3.assign(medge, 0);
    esup1.assign(1, 0), esup2.assign(mpoin + 1, 0);
  }
  int tet(int j, int e) const { return intmat[4 * (e - 1) + j - 1]; }
  int nb(int j, int e) const { return esuel[4 * (e - 1) + j - 1]; }
  int face(int j, int f) const { return bface[4 * (f - 1) + j - 1]; }
  int link(int j, int f) const { return fsufa[4 * (f - 1) + j - 1]; }
  const double* xyz(int ip) const { return &coord[3 * (ip - 1)]; }
  // Six times the signed volume of tetrahedron e, from its coordinates.
  double volume6(int e) const {
    const double *a = xyz(tet(1, e)), *b = xyz(tet(2, e)), *c = xyz(tet(3, e)), *d = xyz(tet(4, e));
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) u[k] = b[k] - a[k], v[k] = c[k] - a[k], w[k] = d[k] - a[k];
    return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
           (u[0] * v[1] - u[1] * v[0]) * w[2];
  }
  // How many of its coordinates lie on the cube's sides: 1 in a side, 2 on an edge, 3 a corner.
  int sides_at(int ip) const {
    int n = 0;
    for (int d = 0; d < 3; ++d) n += xyz(ip)[d] < 1e-9 || xyz(ip)[d] > 1 - 1e-9;
    return n;
  }
};

}  // namespace dravik::test
