#include "remesh_fixture.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "capture.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/volume_services/background_volume.h"
#include "topology_fixture.h"

namespace dravik::test {

namespace {

KernelMesh cube_file() {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  return m;
}

}  // namespace

RemeshCube::RemeshCube(int points, double lambda, int medge_) : c(cube_file(), points) {
  KernelMesh& k = c.m();
  const int ndimn = 3, nnode = 4, nnmet = 6, one = 1, crit = 1;
  for (int ip = 0; ip < c.mpoin; ++ip)
    for (int s = 0; s < 6; ++s) c.met[6 * ip + s] = (s == 0 || s == 3 || s == 5) ? lambda : 0;
  int iroff = 0, iele1 = k.nelem;
  double htar2 = -1;
  qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &iele1, k.intmat.data(), k.coord.data(),
          c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff, &crit, &htar2);
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  k.base.assign(c.mpoin, 0);
  int isrf = 0, dim = ndimn;
  kr_setopt(&dim, &k.npoin, k.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  medge = medge_ > 0 ? medge_ : 4 * c.melem;
  inpoed.assign(2 * static_cast<size_t>(medge), 0);
  vedge.assign(medge, 0.0);
  const int mlist = std::max({medge, c.mpoin, c.melem});
  ledge.assign(mlist, 0);
  ledg2.assign(mlist, 0);
  lpfro.assign(c.mpoin, 0);
  lefro.assign(c.melem, 0);
  metsrf.assign(6 * static_cast<size_t>(c.mpoin), 0.0);
  rface.assign(3 * static_cast<size_t>(c.mface), 0.0);
  gerbk.assign(c.mpoin, 0);
  freeze_background();
}

void RemeshCube::freeze_background() {
  KernelMesh& k = c.m();
  const int ndimn = 3, nnode = 4, nconr = 5;
  npobk = k.npoin, nbobk = c.d.nboun, nelbk = k.nelem, nfabk = k.nface;
  lpbbk.assign(npobk, 0);
  bcibk.assign(6 * static_cast<size_t>(nbobk), 0);
  intbk.assign(4 * static_cast<size_t>(nelbk), 0);
  esubk = intbk;
  tmrbk.assign(nelbk, 0);
  bfabk.assign(4 * static_cast<size_t>(nfabk), 0);
  fsubk = bfabk;
  lfabk.assign(nfabk, 0);
  fmrbk.assign(nfabk, 0);
  coobk.assign(3 * static_cast<size_t>(npobk), 0.0);
  bcrbk.assign(5 * static_cast<size_t>(nbobk), 0.0);
  metbk.assign(6 * static_cast<size_t>(npobk), 0.0);
  rfabk.assign(3 * static_cast<size_t>(nfabk), 0.0);
  dirbk.assign(6 * static_cast<size_t>(npobk), 0.0);
  int ierro = -1;
  kr_inibak(c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nelem, &k.nface,
            k.coord.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), c.met.data(),
            k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &npobk,
            &nbobk, &nelbk, &nfabk, coobk.data(), lpbbk.data(), bcibk.data(), bcrbk.data(),
            metbk.data(), gerbk.data(), intbk.data(), esubk.data(), bfabk.data(), fsubk.data(),
            lfabk.data(), rfabk.data(), &marbk, tmrbk.data(), fmrbk.data(), dirbk.data(), &ierro);
}

std::vector<std::array<int, 4>> RemeshCube::boundary() const {
  const KernelMesh& k = c.d.m;
  std::vector<std::array<int, 4>> s;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    std::array<int, 4> t = {k.face(1, f), k.face(2, f), k.face(3, f), 0};
    std::sort(t.begin(), t.begin() + 3);
    t[3] = k.lfasu[f - 1];
    s.push_back(t);
  }
  std::sort(s.begin(), s.end());
  return s;
}

double RemeshCube::length(int a, int b) const {
  const int rule = 1;
  return getlenedg3(c.d.m.xyz(a), &c.met[6 * (a - 1)], c.d.m.xyz(b), &c.met[6 * (b - 1)], &rule);
}

int RemeshCube::unit_interior_edges(std::size_t& total) const {
  const KernelMesh& k = c.d.m;
  std::set<std::pair<int, int>> edges;
  const int pairs[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    for (const auto& p : pairs) {
      const int a = k.tet(p[0], e), b = k.tet(p[1], e);
      if (c.d.lpoib[a - 1] == 0 && c.d.lpoib[b - 1] == 0)
        edges.emplace(std::min(a, b), std::max(a, b));
    }
  }
  total = edges.size();
  int unit = 0;
  for (const auto& [a, b] : edges) {
    const double l = length(a, b);
    unit += l >= 0.71 && l <= 1.41;
  }
  return unit;
}

std::string RemeshCube::faults() {
  KernelMesh& k = c.m();
  std::string out = c.check();
  const int ndimn = 3, nnode = 4;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    int ierro = 0;
    capture_stdout([&] {
      chkvoi("test", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
             k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &e, &ierro, 4);
    });
    if (ierro != 0) out += "chkvoi fails on tetrahedron " + std::to_string(e) + "\n";
  }
  return out;
}

}  // namespace dravik::test
