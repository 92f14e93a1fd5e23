#include "surrogate_fixture.h"

#include <cmath>
#include <stdexcept>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/surface/surrogate/bezier_surrogate.h"
#include "core/kernel/surface/surrogate/flat_surrogate.h"
#include "core/mesh/line_topology.h"

namespace dravik::test {

namespace {

SurrogateBoundary compact(const BoundaryMesh& bm, bool lines) {
  const KernelMesh& m = bm.m;
  SurrogateBoundary s;
  s.nboun = s.npoin = bm.nboun;
  s.nface = m.nface;
  s.coord.assign(3 * static_cast<size_t>(s.npoin), 0.0);
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const int ib = bm.lpoib[ip - 1];
    if (ib > 0)
      for (int i = 0; i < 3; ++i) s.coord[3 * (ib - 1) + i] = m.xyz(ip)[i];
  }
  for (int f = 1; f <= m.nface; ++f) {
    for (int j = 1; j <= 3; ++j) s.bface.push_back(bm.lpoib[m.face(j, f) - 1]);
    s.bface.push_back(0);
  }
  s.fsufa = m.fsufa;
  s.lfasu = m.lfasu;
  std::vector<int> nedges(s.npoin, 0);
  if (lines)
    for (int f = 1; f <= s.nface; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int g = m.link(k, f);
        const bool line = g == 0 || (g > f && s.lfasu[g - 1] != s.lfasu[f - 1]);
        if (!line) continue;
        const int a = s.face(kernel::tri_lnoed[k - 1][0], f);
        const int b = s.face(kernel::tri_lnoed[k - 1][1], f);
        s.bline.insert(s.bline.end(), {a, b, 0, 0});
        ++nedges[a - 1];
        ++nedges[b - 1];
        ++s.nline;
      }
  if (s.nline > 0) kr_topoline(&s.npoin, &s.nline, s.bline.data());
  s.lpoib.resize(s.npoin);
  for (int ib = 1; ib <= s.nboun; ++ib) {
    const int kind = nedges[ib - 1] == 0 ? 2 : nedges[ib - 1] == 2 ? 1 : 0;
    s.lpoib[ib - 1] = ib;
    s.bconi.insert(s.bconi.end(), {ib, 0, 0, kind, 0, 0});
  }
  s.bconr.assign(5 * static_cast<size_t>(s.nboun), 0.0);
  if (s.nline > 0)
    kr_splitlin(&s.nconi, &s.npoin, &s.nboun, &s.nline, s.lpoib.data(), s.bconi.data(),
                s.bline.data());
  s.rface.assign(3 * static_cast<size_t>(s.nface), 0.0);
  s.pmark.assign(s.npoin, 0);
  kr_cheapnor3(&s.ndimn, &s.nnode, &s.nconi, &s.nconr, &s.npoin, &s.nface, &s.nboun, s.coord.data(),
               s.bface.data(), s.fsufa.data(), s.lfasu.data(), s.rface.data(), s.bconi.data(),
               s.bconr.data(), &s.mark, s.pmark.data(), s.lpoib.data());
  s.size_as_reader();
  return s;
}

}  // namespace

SurrogateBoundary SurrogateBoundary::from_file(const std::string& file, bool lines) {
  KernelMesh m;
  const std::string err = read_mesh(data_path(file), m);
  if (!err.empty()) throw std::runtime_error(err);
  const BoundaryMesh bm(std::move(m));
  return compact(bm, lines);
}

SurrogateBoundary SurrogateBoundary::from_surface(const KernelMesh& m) {
  const BoundaryMesh bm(m);
  return compact(bm, false);
}

void SurrogateBoundary::size_as_reader() {
  mpoin = npoin + 7 * nface + 2 * nline;
  medge = 3 * nface + nline + npoin;
  mboun = nboun;
  coord.resize(3 * static_cast<size_t>(mpoin), 0.0);
  lpoib.resize(mpoin, 0);
  pmark.resize(mpoin, 0);
  bfaho.assign(7 * static_cast<size_t>(nface + 1), 0);
  bliho.assign(2 * static_cast<size_t>(nline + 1), 0);
  bline.resize(4 * static_cast<size_t>(nline + 1), 0);
  fmark.assign(nface + 1, 0);
  emark.assign(nline + 1, 0);
  inpoed.assign(2 * static_cast<size_t>(medge + 1), 0);
  ledge.assign(medge + npoin + 1, 0);
  ledg1.assign(medge + npoin + 1, 0);
  ledg2.assign(medge + npoin + 1, 0);
}

#define SURROGATE_ARGS                                                                             \
  nullptr, &ndimn, &nnode, &nnodh, &nnoeh, &nconi, &nconr, &mpoin, &mboun, &nface, &nline, &npoin, \
      &nboun, &nface, &nline, coord.data(), lpoib.data(), bconi.data(), bconr.data(),              \
      bface.data(), fsufa.data(), lfasu.data(), rface.data(), bfaho.data(), bline.data(),          \
      bliho.data(), &mark, pmark.data(), fmark.data(), emark.data(), &medge, inpoed.data(),        \
      ledge.data(), ledg1.data(), ledg2.data(), &ierro

void SurrogateBoundary::cadp1() { kr_cadp1(SURROGATE_ARGS); }
void SurrogateBoundary::cadp3() { kr_cadp3(SURROGATE_ARGS); }

std::vector<int> SurrogateBoundary::net(int f) const {
  std::vector<int> v;
  for (int j = 1; j <= 3; ++j) v.push_back(face(j, f));
  for (int j = 1; j <= 7; ++j) v.push_back(bfaho[nnodh * (f - 1) + j - 1]);
  return v;
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace dravik::test
