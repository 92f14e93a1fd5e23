// The triangulation of a CAD face in its parameter plane as kr_curvetripk takes it: the (u, v)
// box cut into squares, each into two counter-clockwise triangles, with a face-mesh record whose
// edge hash types the border edges 1. Shared by the high-order node tests and their benchmark.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/generation/cad_meshing/high_order_nodes.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "tests/core/cad/cad_record_fixture.h"

namespace dravik::test {

// The face's (u, v) box in n x n squares. Boundary records are stored in
// reverse point order, each tagged in bconi(5) and bconr(2) with its point.
struct FacePatch {
  int deg, isurf, nnode = 4, nnodh, nnoeh, nconi = 6, nconr = 5, ndimn = 3;
  int npoin = 0, nboun = 0, nface = 0, mpoin = 0, mboun = 0, mface = 0, medge = 0, mark = 0;
  int ierro = -1;
  std::vector<double> coord, bconr, met;
  std::vector<int> bface, fsufa, lfasu, bfaho, lpoib, bconi, pmark, fmark;
  std::vector<int> inpoed, ledge, ledg1, ledg2;
  DravikMesh rec{};

  FacePatch(CadRecord& cad, int face, int k, int n = 3) : deg(k), isurf(face) {
    nnodh = (k + 1) * (k + 2) / 2 - 3;
    nnoeh = k - 1;
    double box[4];
    CadRecord::data(cad.face(face), box);
    auto at = [&](int i, int j) { return 1 + i + (n + 1) * j; };
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        coord.insert(coord.end(),
                     {box[0] + (box[1] - box[0]) * i / n, box[2] + (box[3] - box[2]) * j / n, 0.0});
    npoin = (n + 1) * (n + 1);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        bface.insert(bface.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), 0});
        bface.insert(bface.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1), 0});
      }
    nface = 2 * n * n;
    lfasu.assign(nface, face);
    fsufa.assign(4 * nface, 0);
    std::map<std::pair<int, int>, std::vector<int>> holders;
    for (int f = 1; f <= nface; ++f)
      for (int e = 0; e < 3; ++e) holders[key(f, e)].push_back(f);
    for (int f = 1; f <= nface; ++f)
      for (int e = 0; e < 3; ++e)
        for (int g : holders[key(f, e)])
          if (g != f) fsufa[4 * (f - 1) + e] = g;
    dravik_NullifyMesh(&rec);
    int heads = 64, nbobj = 4 * nface;
    gloinihashefr(&rec.imsh, &heads, &nbobj);
    for (const auto& [edge, faces] : holders) {
      int row[4] = {edge.first, edge.second, faces.size() == 1 ? 1 : 0, 0}, err = 0;
      glovaddhashefr(&rec.imsh, row, &err);
    }
    nboun = npoin;
    lpoib.resize(npoin);
    for (int ip = 1; ip <= npoin; ++ip) {
      const int ib = npoin + 1 - ip;
      lpoib[ip - 1] = ib;
    }
    bconi.assign(6 * nboun, 0);
    bconr.assign(5 * nboun, 0.0);
    for (int ip = 1; ip <= npoin; ++ip) {
      const int ib = lpoib[ip - 1];
      bconi[6 * (ib - 1)] = ip;
      bconi[6 * (ib - 1) + 3] = 2;
      bconi[6 * (ib - 1) + 4] = 10 * ip;
      bconr[5 * (ib - 1) + 1] = 0.5 * ip;
    }
    const int needed = nnoeh * static_cast<int>(holders.size()) + (k - 1) * (k - 2) / 2 * nface;
    size(npoin + needed, nboun + needed);
    medge = static_cast<int>(holders.size()) + 5;
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, 0);
    ledg1.assign(medge, 0);
    ledg2.assign(medge, 0);
    fmark.assign(nface, 0);
    bfaho.assign(nnodh * nface, 0);
  }
  ~FacePatch() { dravik_FreeMesh(&rec); }
  FacePatch(const FacePatch&) = delete;

  std::pair<int, int> key(int f, int e) const {
    const int a = v(kernel::tri_lnoed[e][0], f), b = v(kernel::tri_lnoed[e][1], f);
    return {std::min(a, b), std::max(a, b)};
  }
  int v(int j, int f) const { return bface[4 * (f - 1) + j - 1]; }
  int slot(int s, int f) const { return bfaho[nnodh * (f - 1) + s - 1]; }
  const double* x(int ip) const { return &coord[3 * (ip - 1)]; }
  int record(int ip, int j) const { return bconi[6 * (lpoib[ip - 1] - 1) + j - 1]; }
  void size(int mp, int mb) {
    mpoin = mp;
    mboun = mb;
    coord.resize(3 * mpoin, 0.0);
    met.resize(6 * mpoin, 1.0);
    lpoib.resize(mpoin, 0);
    pmark.resize(mpoin, 0);
    bconi.resize(6 * mboun, 0);
    bconr.resize(5 * mboun, 0.0);
  }
  std::string curve(CadRecord& cad) {
    return dravik::test::capture_stdout([&] {
      kr_curvetripk(&rec.imsh, cad.izor(), &deg, &ndimn, &nnode, &nnodh, &nnoeh, &nconi, &nconr,
                    &mpoin, &mboun, &mface, &npoin, &nboun, &nface, coord.data(), met.data(),
                    lpoib.data(), bconi.data(), bconr.data(), bface.data(), fsufa.data(),
                    lfasu.data(), bfaho.data(), &isurf, &mark, pmark.data(), fmark.data(), &medge,
                    inpoed.data(), ledge.data(), ledg1.data(), ledg2.data(), &ierro);
    });
  }
  // Barycentric weights of uv in face f.
  std::array<double, 3> weights(int f, const double* p) const {
    const double *a = x(v(1, f)), *b = x(v(2, f)), *c = x(v(3, f));
    const double det = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    const double wb = ((p[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (p[1] - a[1])) / det;
    const double wc = ((b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1])) / det;
    return {1 - wb - wc, wb, wc};
  }
};

}  // namespace dravik::test
