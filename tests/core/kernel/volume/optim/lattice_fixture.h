// The unit cube cut into n^3 cells of spacing s = 1/n, interior vertices jittered by 0.3 s,
// metric I/s^2, its own unjittered copy as background, one domain tagged; and the oracles the
// constrained-tetrahedron and L-BFGS tests share, worked out from coordinates and domains only.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh_fixtures.h"
#include "optim_calls.h"

namespace dravik::test {

// Raw quality of the regular tetrahedron.
inline constexpr double kRegularTet = 20.784609690826528;

struct Lattice {
  int n;
  OptimMesh o;
  explicit Lattice(int cells, int room = 0)
      : n(cells), o(make_cube(cells), 1.0 / cells, std::max(room, 7 * cells * cells * cells)) {
    o.jitter_volume(0.3, 11);
    // A tetrahedron of each vertex, as the kernel keeps them.
    for (int ie = 1; ie <= k().nelem; ++ie)
      for (int j = 1; j <= 4; ++j) o.s.base[k().tet(j, ie) - 1] = ie;
  }
  KernelMesh& k() { return o.m(); }
  CavityMesh& c() { return o.c(); }
  bool live(int ie) { return k().tet(1, ie) > 0; }
  // On the cube's surface, from the coordinates alone.
  bool on_boundary(int ip) {
    const double* x = k().xyz(ip);
    for (int a = 0; a < 3; ++a)
      if (x[a] == 0.0 || x[a] == 1.0) return true;
    return false;
  }
  // Splits the tetrahedra into domain 1 (centroid x < cut) and 2, and tags `tags`.
  void two_domains(double cut, std::vector<int> tags) {
    OptimMesh& m = o;
    m.s.ndomn = 2;
    m.s.tagvol = tags;
    for (int ie = 1; ie <= k().nelem; ++ie) {
      double x = 0;
      for (int j = 1; j <= 4; ++j) x += k().xyz(k().tet(j, ie))[0] / 4;
      c().coltet[ie - 1] = x < cut ? 1 : 2;
    }
  }
  bool tagged_tet(int ie) {
    const int d = c().coltet[ie - 1];
    return live(ie) && d >= 1 && d <= o.s.ndomn && o.s.tagvol[d - 1] == 1;
  }
  // A vertex is fixed on the boundary or on a live tetrahedron outside the tagged domains.
  std::vector<bool> fixed_vertices() {
    std::vector<bool> fixed(k().npoin + 1, false);
    for (int ip = 1; ip <= k().npoin; ++ip) fixed[ip] = on_boundary(ip);
    for (int ie = 1; ie <= k().nelem; ++ie)
      if (live(ie) && !tagged_tet(ie))
        for (int j = 1; j <= 4; ++j) fixed[k().tet(j, ie)] = true;
    return fixed;
  }
  std::vector<int> constrained() {
    const auto fixed = fixed_vertices();
    std::vector<int> out;
    for (int ie = 1; ie <= k().nelem; ++ie) {
      if (!tagged_tet(ie)) continue;
      bool all = true;
      for (int j = 1; j <= 4; ++j) all = all && fixed[k().tet(j, ie)];
      if (all) out.push_back(ie);
    }
    return out;
  }
  double volume() {
    double v = 0;
    for (int ie = 1; ie <= k().nelem; ++ie)
      if (live(ie)) v += tet_volume6(k(), ie) / 6;
    return v;
  }
};

}  // namespace dravik::test
