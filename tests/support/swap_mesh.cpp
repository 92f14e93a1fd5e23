#include "swap_mesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <random>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/quality/tet_quality.h"

namespace dravik::test {

void jitter_interior(KernelMesh& m, double amount, unsigned seed) {
  std::vector<int> lpoib;
  number_boundary_vertices(m, lpoib);
  std::vector<std::vector<int>> ball(m.npoin + 1);
  std::vector<double> hmin(m.npoin + 1, 1e300);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 1; j <= 4; ++j) {
      const int p = m.tet(j, ie);
      ball[p].push_back(ie);
      for (int l = 1; l <= 4; ++l) {
        if (l == j) continue;
        const double* a = m.xyz(p);
        const double* b = m.xyz(m.tet(l, ie));
        const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                   (a[2] - b[2]) * (a[2] - b[2]));
        hmin[p] = std::min(hmin[p], d);
      }
    }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int p = 1; p <= m.npoin; ++p) {
    if (lpoib[p - 1] != 0 || ball[p].empty()) continue;
    double* x = &m.coord[3 * (p - 1)];
    const double old[3] = {x[0], x[1], x[2]};
    double d[3] = {u(rng), u(rng), u(rng)};
    double scale = amount * hmin[p];
    for (int tries = 0; tries < 30; ++tries, scale *= 0.5) {
      for (int c = 0; c < 3; ++c) x[c] = old[c] + scale * d[c];
      bool ok = true;
      for (int ie : ball[p]) ok &= tet_volume6(m, ie) > 1e-3 * hmin[p] * hmin[p] * hmin[p];
      if (ok) break;
      for (int c = 0; c < 3; ++c) x[c] = old[c];
    }
  }
}

SwapMesh::SwapMesh(KernelMesh mesh, int extra) : k(std::move(mesh)), melem(k.nelem + extra) {
  k.intmat.resize(4 * static_cast<std::size_t>(melem), 0);
  k.esuel.resize(4 * static_cast<std::size_t>(melem), 0);
  k.tmark.resize(melem, 0);
  met.assign(6 * static_cast<std::size_t>(k.npoin), 0.0);
  for (int p = 0; p < k.npoin; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1.0;
  velem.assign(melem, 0.0);
  qelem.assign(melem, 0.0);
  helem.assign(melem, 0.0);
  leswp.assign(melem, 0);
  coltet.assign(melem, 0);
}

void SwapMesh::score() {
  const int ndimn = 3, nnode = 4, nnmet = 6, icrit = 1;
  const double none = -1.0;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (!live(ie)) continue;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &ie, &ie, k.intmat.data(), k.coord.data(),
            met.data(), velem.data(), qelem.data(), helem.data(), &iroff, &icrit, &none);
  }
}

double SwapMesh::volume() const {
  double v = 0.0;
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (live(ie)) v += tet_volume6(k, ie) / 6.0;
  return v;
}

std::string SwapMesh::check() {
  const int ndimn = 3, nnode = 4;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (!live(ie)) continue;
    if (!(tet_volume6(k, ie) > 0.0)) return "tetrahedron " + std::to_string(ie) + " not positive";
    int ierro = 0;
    chkvoi("TEST", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
           k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &ie, &ierro, 4);
    if (ierro != 0) return "chkvoi fails on " + std::to_string(ie);
    for (int j = 1; j <= 4; ++j) {
      const int n = k.vois(j, ie);
      if (n <= 0) continue;
      if (!live(n))
        return "neighbour " + std::to_string(n) + " of " + std::to_string(ie) + " deleted";
      int back = 0;
      for (int l = 1; l <= 4; ++l) back += k.vois(l, n) == ie;
      if (back != 1) return "esuel not symmetric at " + std::to_string(ie);
    }
  }
  return "";
}

std::string SwapMesh::measures_current() const {
  SwapMesh fresh = *this;
  fresh.score();
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (!live(ie)) continue;
    const double q = fresh.qelem[ie - 1], v = fresh.velem[ie - 1];
    if (std::fabs(qelem[ie - 1] - q) > 1e-9 * q || std::fabs(velem[ie - 1] - v) > 1e-12 * v)
      return "measures of " + std::to_string(ie) + " not its own";
  }
  return "";
}

std::vector<int> SwapMesh::worst_first() const {
  std::vector<int> order;
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (live(ie)) order.push_back(ie);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return qelem[a - 1] > qelem[b - 1]; });
  return order;
}

std::vector<double> read_sol_metric(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  while (in >> word && word != "SolAtVertices") {
  }
  int n = 0, nfield = 0, type = 0;
  in >> n >> nfield >> type;
  std::vector<double> met(6 * static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p) {
    double c[6];
    for (double& x : c) in >> x;
    const double row[6] = {c[0], c[1], c[3], c[2], c[4], c[5]};
    std::copy(row, row + 6, &met[6 * p]);
  }
  return met;
}

}  // namespace dravik::test
