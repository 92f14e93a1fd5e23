// Meshes with what the recovery routines take besides: positive tetrahedra, boundary numbers
// and the edge list; fields sampled at the vertices; the median of the size-ratio errors.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/topology/topology.h"
#include "mesh_fixtures.h"

namespace dravik::test {

struct RecoveryMesh {
  KernelMesh m;
  std::vector<int> lpoib, inpoed;
  int nedge = 0;
  int ndimn = 3;

  // The tetrahedra turned positive, boundary vertices numbered, edges listed.
  void finish() {
    for (int ie = 1; ie <= m.nelem; ++ie) orient_tet(m, ie);
    number_boundary_vertices(m, lpoib);
    const int medge = 8 * m.npoin + 64;
    inpoed.assign(2 * static_cast<size_t>(medge), 0);
    std::vector<int> lhelp(m.npoin + 1), lhel2(m.npoin + 1);
    int ierro = 0, nnode = 4;
    getedge3_el(&ndimn, &nnode, &m.npoin, &m.nface, &m.nelem, &medge, &nedge, m.bface.data(),
                m.intmat.data(), inpoed.data(), lhelp.data(), lhel2.data(), &ierro);
    ASSERT_EQ(ierro, 0);
  }
  bool interior(int ip) const { return lpoib[ip - 1] == 0; }
  std::vector<double> sample(const std::function<double(const double*)>& f) const {
    std::vector<double> u(m.npoin);
    for (int ip = 1; ip <= m.npoin; ++ip) u[ip - 1] = f(m.xyz(ip));
    return u;
  }
};

inline RecoveryMesh load_recovery_mesh(const std::string& name) {
  RecoveryMesh r;
  const std::string err = read_mesh(data_path(name), r.m);
  EXPECT_EQ(err, "") << name;
  r.finish();
  return r;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  const size_t h = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + h, v.end());
  return v[h];
}

}  // namespace dravik::test
