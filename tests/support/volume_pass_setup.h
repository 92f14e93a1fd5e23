// A cavity-ready mesh as the volume pass hands it to its operators: the metric lambda I, the
// element measures in it, one domain with the boundary points constrained; and the two cavity
// option records as the pass sets them for its insertions and removals, the surface record
// (isopt, dsopt) and the insertion record (iiopt, diopt), niopt entries each. What the
// boundary is, to check that a pass kept it.
#pragma once

#include <algorithm>
#include <array>
#include <set>

#include "cavity_mesh.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::test {

inline void set_volume_pass_mesh(CavityMesh& c, double lambda) {
  KernelMesh& k = c.m();
  for (int ip = 0; ip < c.mpoin; ++ip)
    for (int s = 0; s < 6; ++s) c.met[6 * ip + s] = (s == 0 || s == 3 || s == 5) ? lambda : 0;
  const int ndimn = 3, nnode = 4, nnmet = 6, one = 1, crit = 1, iele1 = k.nelem;
  int iroff = 0;
  const double htar2 = -1;
  qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &iele1, k.intmat.data(), k.coord.data(),
          c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff, &crit, &htar2);
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  for (int ip = 1; ip <= k.npoin; ++ip) c.colpoi[ip - 1] = c.d.lpoib[ip - 1] != 0;
  k.base.resize(c.mpoin, 0);
}

inline void set_volume_pass_options(int niopt, int* isopt, double* dsopt, int* iiopt,
                                    double* diopt) {
  double nrmquae = 0;
  kr_invquaelem(&nrmquae);
  const double qemax = 10000 / nrmquae, geoapp = -1;
  const int on = 1, off = -1;
  int v = 4;
  inssetopt(&niopt, isopt, dsopt);
  insseticol(&niopt, isopt, dsopt, &on);
  inssetngwstp(&niopt, isopt, dsopt, &v);
  inssetnorempts(&niopt, isopt, dsopt, &on);
  inssetgeoapp(&niopt, isopt, dsopt, &geoapp);
  inssetivolonly(&niopt, isopt, dsopt, &on);
  inssetopt(&niopt, iiopt, diopt);
  inssetiblsrf(&niopt, iiopt, diopt, &on);
  insseticol(&niopt, iiopt, diopt, &on);
  inssetivolonly(&niopt, iiopt, diopt, &on);
  v = 20;
  inssetngwstp(&niopt, iiopt, diopt, &v);
  inssetnorempts(&niopt, iiopt, diopt, &off);
  inssetqemax(&niopt, iiopt, diopt, &qemax);
}

// The live boundary triangles (vertices sorted) with their references.
inline std::set<std::array<int, 4>> live_boundary(const KernelMesh& m) {
  std::set<std::array<int, 4>> s;
  for (int f = 1; f <= m.nface; ++f) {
    if (m.face(1, f) <= 0) continue;
    std::array<int, 4> t = {m.face(1, f), m.face(2, f), m.face(3, f), 0};
    std::sort(t.begin(), t.begin() + 3);
    t[3] = m.lfasu[f - 1];
    s.insert(t);
  }
  return s;
}

}  // namespace dravik::test
