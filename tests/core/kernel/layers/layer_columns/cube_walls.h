// A mesh ready for one layer of prism columns: the surface edges and their links found by
// brute force (ledge 1 where two references meet), one boundary record per boundary vertex and
// one layer point with one normal per vertex of a layered face, capacities for the whole build.
// CubeWalls: cube.mesh, all six sides layered, the inward face normal, bisector or trisector.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_columns/column_builder.h"
#include "core/kernel/services/local/checkers.h"
#include "mesh_fixtures.h"

namespace dravik::test {

struct LayerWalls {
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

  // layered(r): surface r carries the layer; normal(x, n): the unit normal at wall point x.
  template <class Layered, class Normal>
  LayerWalls(KernelMesh m, int surfaces, Layered layered, Normal normal, double height) {
    nsurf = surfaces;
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
    blref.assign(nsurf, 0);
    for (int r = 1; r <= nsurf; ++r) blref[r - 1] = layered(r) ? 1 : -1;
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
    std::vector<bool> on_layer(npoin + 1, false);
    for (int f = 1; f <= nface; ++f)
      if (blref[lfasu[f - 1] - 1] == 1)
        for (int k = 1; k <= 3; ++k) on_layer[m.face(k, f)] = true;
    for (int ip : walls) {
      const int nb = lpoib[ip - 1];
      bconi[nconi * (nb - 1)] = ip;
      bconi[nconi * (nb - 1) + 4] = 7;
      bconi[nconi * (nb - 1) + 5] = 9;
      if (!on_layer[ip]) continue;
      ++nplay;
      bldat.insert(bldat.end(), {ip, 0, 1, nplay});
      blprv[ip - 1] = -nplay;
      colpoi[ip - 1] = 1;
      const std::array<double, 3> n = normal(m.xyz(ip));
      blnor.insert(blnor.end(), n.begin(), n.end());
      blsiz.push_back(height), blfac.push_back(1.0);
      blcob.insert(blcob.end(), {0, 0, 0});
    }
    nlnor = nplay;
    blpris.assign(6 * mpris, 0);
    ledg1.assign(std::max(medge, mpoin), 0);
    ledg2.assign(medge, 0), ledg3.assign(medge, 0);
    esup1.assign(1, 0), esup2.assign(mpoin + 1, 0);
  }
  void build() {
    buildprismmono(
        &ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &medge, &npoin, &nboun,
        &nface, &nelem, &nedge, coord.data(), bconi.data(), bconr.data(), intmat.data(),
        esuel.data(), bface.data(), fsufa.data(), esufa.data(), lfasu.data(), inpoed.data(),
        ledge.data(), vedge.data(), &nsurf, blref.data(), blsrf.data(), lpoib.data(), lpoin.data(),
        base.data(), fbase.data(), &mark, pmark.data(), tmark.data(), fmark.data(), velem.data(),
        qelem.data(), aface.data(), qface.data(), colpoi.data(), coltet.data(), colfac.data(),
        &mldat, &nlcob, &nplay, &nlnor, bldat.data(), blprv.data(), blnxt.data(), blnor.data(),
        blsiz.data(), blfac.data(), blcob.data(), rface.data(), &mpris, &npris, blpris.data(),
        ledg1.data(), &irefnew, &mesup, esup1.data(), esup2.data(), ledg2.data(), ledg3.data());
  }
  void extrude(const std::vector<int>& lfabo) {
    int nfabo = static_cast<int>(lfabo.size());
    extrudelayold(&ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &medge, &npoin,
                  &nboun, &nface, &nelem, &nedge, coord.data(), bconi.data(), bconr.data(),
                  intmat.data(), esuel.data(), bface.data(), fsufa.data(), esufa.data(),
                  lfasu.data(), inpoed.data(), ledge.data(), vedge.data(), &nsurf, blref.data(),
                  blsrf.data(), &nfabo, lfabo.data(), lpoib.data(), lpoin.data(), base.data(),
                  fbase.data(), &mark, pmark.data(), tmark.data(), fmark.data(), velem.data(),
                  qelem.data(), aface.data(), qface.data(), colpoi.data(), coltet.data(),
                  colfac.data(), &mldat, &nlcob, &nplay, &nlnor, bldat.data(), blprv.data(),
                  blnxt.data(), blnor.data(), blsiz.data(), blfac.data(), blcob.data(),
                  rface.data(), &mpris, &npris, blpris.data(), ledg1.data(), &irefnew, &mesup,
                  esup1.data(), esup2.data(), ledg2.data(), ledg3.data());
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
  // The face holding -f among tetrahedra first..last, 0 when none (brute force).
  int owner_among(int f, int first, int last) const {
    for (int e = first; e <= last; ++e)
      for (int j = 1; j <= 4; ++j)
        if (nb(j, e) == -f) return e;
    return 0;
  }
  // How many of its coordinates lie on the cube's sides: 1 in a side, 2 on an edge, 3 a corner.
  int sides_at(int ip) const {
    int n = 0;
    for (int d = 0; d < 3; ++d) n += xyz(ip)[d] < 1e-9 || xyz(ip)[d] > 1 - 1e-9;
    return n;
  }
};

inline KernelMesh cube_mesh() {
  KernelMesh m;
  read_mesh(data_path("cube.mesh"), m);
  return m;
}

struct CubeWalls : LayerWalls {
  explicit CubeWalls(double height = 0.01)
      : LayerWalls(
            cube_mesh(), 6, [](int) { return true; },
            [](const double* x) {
              std::array<double, 3> n{};
              double l = 0;
              for (int d = 0; d < 3; ++d) {
                n[d] = x[d] < 1e-9 ? 1.0 : x[d] > 1 - 1e-9 ? -1.0 : 0.0;
                l += n[d] * n[d];
              }
              for (double& c : n) c /= std::sqrt(l);
              return n;
            },
            height) {}
};

inline int count_of(const std::string& out, const std::string& what) {
  int n = 0;
  for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

// The integers on the line of out that holds `what` (none when no line does).
inline std::vector<long> numbers_on(const std::string& out, const std::string& what) {
  std::vector<long> v;
  const size_t at = out.find(what);
  if (at == std::string::npos) return v;
  const size_t from = out.rfind('\n', at), to = out.find('\n', at);
  std::istringstream line(out.substr(from == std::string::npos ? 0 : from + 1,
                                     to - (from == std::string::npos ? 0 : from + 1)));
  for (std::string word; line >> word;) {
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (end != word.c_str() && *end == 0) v.push_back(n);
  }
  return v;
}

inline std::string chkvoi2_of(LayerWalls& c, int first, int last) {
  std::string bad;
  for (int t = first; t <= last; ++t) {
    int ierro = 0;
    dravik::test::capture_stdout([&] {
      chkvoi2("TEST", &c.ndimn, &c.nnode, &c.npoin, &c.nelem, &c.nface, c.coord.data(),
              c.intmat.data(), c.esuel.data(), c.bface.data(), c.fsufa.data(), c.lfasu.data(), &t,
              &ierro, 4);
    });
    if (ierro != 0) bad += " " + std::to_string(t);
  }
  return bad;
}

// Brute force over the faces of tetrahedra first..last: a triangle held by two of them links
// them both ways; one held once names a boundary face with the same three vertices.
inline std::string face_matching(const LayerWalls& c, int first, int last) {
  std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> held;
  for (int e = first; e <= last; ++e)
    for (int j = 1; j <= 4; ++j) {
      std::array<int, 3> k{};
      int n = 0;
      for (int i = 1; i <= 4; ++i)
        if (i != j) k[n++] = c.tet(i, e);
      std::sort(k.begin(), k.end());
      held[k].push_back({e, j});
    }
  for (const auto& [k, by] : held) {
    if (by.size() > 2) return "triangle held three times";
    if (by.size() == 2) {
      if (c.nb(by[0].second, by[0].first) != by[1].first ||
          c.nb(by[1].second, by[1].first) != by[0].first)
        return "unlinked pair at tetrahedron " + std::to_string(by[0].first);
      continue;
    }
    const int g = -c.nb(by[0].second, by[0].first);
    if (g < 1) return "open triangle of tetrahedron " + std::to_string(by[0].first);
    std::array<int, 3> f{c.face(1, g), c.face(2, g), c.face(3, g)};
    std::sort(f.begin(), f.end());
    if (f != k) return "face " + std::to_string(g) + " is not the tetrahedron's triangle";
  }
  return "";
}

struct BuiltCube : CubeWalls {
  std::string out;
  BuiltCube() {
    out = dravik::test::capture_stdout([&] { build(); });
  }
};

}  // namespace dravik::test
