// Meshes for the placement tests: a regular tetrahedron, jittered cube lattices with a
// constant metric, a background box with its logarithmic metric, and the brute-force measures
// the results are checked against.
#pragma once

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "topology_fixture.h"

namespace dravik::test::place {

inline constexpr double kRegularQuality = 20.784609690826528;  // 12 sqrt 3

// Vertices of the regular tetrahedron of unit edge, positively oriented.
inline std::vector<double> regular_tet() {
  return {
      0, 0, 0, 1, 0, 0, 0.5, std::sqrt(3.0) / 2, 0, 0.5, std::sqrt(3.0) / 6, std::sqrt(2.0 / 3.0)};
}

inline std::array<double, 6> identity_metric(double scale = 1.0) {
  return {scale, 0, 0, scale, 0, scale};
}

// ((b-a) x (c-a)) . (d-a)
inline double triple(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
         (u[0] * v[1] - u[1] * v[0]) * w[2];
}

// Sum of the squared Euclidean edge lengths of tetrahedron ie.
inline double edge_sum(const KernelMesh& m, int ie) {
  double s = 0;
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j) {
      const double* a = m.xyz(m.tet(i, ie));
      const double* b = m.xyz(m.tet(j, ie));
      for (int d = 0; d < 3; ++d) s += (a[d] - b[d]) * (a[d] - b[d]);
    }
  return s;
}

inline double volume(const KernelMesh& m, int ie) {
  return triple(m.xyz(m.tet(1, ie)), m.xyz(m.tet(2, ie)), m.xyz(m.tet(3, ie)),
                m.xyz(m.tet(4, ie))) /
         6.0;
}

// Raw quality in the identity metric: L^(3/2) / (6 V) with L the edge sum.
inline double quality(const KernelMesh& m, int ie) {
  const double l = edge_sum(m, ie);
  return l * std::sqrt(l) / (6.0 * volume(m, ie));
}

// The tetrahedra holding vertex ip, increasing.
inline std::vector<int> ball_of(const KernelMesh& m, int ip) {
  std::vector<int> b;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (m.tet(j, ie) == ip) {
        b.push_back(ie);
        break;
      }
  return b;
}

inline bool interior(const KernelMesh& m, int ip, double lo, double hi) {
  for (int d = 0; d < 3; ++d)
    if (m.xyz(ip)[d] <= lo + 1e-12 || m.xyz(ip)[d] >= hi - 1e-12) return false;
  return true;
}

// cube_mesh(n) with every interior vertex moved by up to `amp` cell widths, all tetrahedra
// still positive.
inline KernelMesh jittered_cube(int n, double amp, unsigned seed) {
  KernelMesh m = topo::cube_mesh(n);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-amp / n, amp / n);
  for (int ip = 1; ip <= m.npoin; ++ip)
    if (interior(m, ip, 0.0, 1.0))
      for (int d = 0; d < 3; ++d) m.coord[3 * (ip - 1) + d] += u(rng);
  return m;
}

// A background mesh: the topology of a box and the logarithm of its metric.
struct Background {
  KernelMesh mesh;
  std::vector<double> logmet;  // 6 per vertex
  // The background tetrahedron that holds x, found by brute force (0 when none).
  int holder(const double* x) const {
    for (int ie = 1; ie <= mesh.nelem; ++ie) {
      const double* p[4] = {mesh.xyz(mesh.tet(1, ie)), mesh.xyz(mesh.tet(2, ie)),
                            mesh.xyz(mesh.tet(3, ie)), mesh.xyz(mesh.tet(4, ie))};
      const double v = triple(p[0], p[1], p[2], p[3]);
      const double b[4] = {triple(x, p[1], p[2], p[3]), triple(p[0], x, p[2], p[3]),
                           triple(p[0], p[1], x, p[3]), triple(p[0], p[1], p[2], x)};
      bool in = true;
      for (double bi : b) in = in && bi / v >= -1e-12;
      if (in) return ie;
    }
    return 0;
  }
};

// The box [lo, hi]^3 in n cells per side, with the metric I / s^2 everywhere.
inline Background background_box(int n, double lo, double hi, double s) {
  Background b;
  b.mesh = topo::cube_mesh(n);
  for (double& c : b.mesh.coord) c = lo + (hi - lo) * c;
  const double l = -2.0 * std::log(s);
  b.logmet.assign(6 * b.mesh.npoin, 0.0);
  for (int ip = 0; ip < b.mesh.npoin; ++ip) {
    b.logmet[6 * ip] = l;
    b.logmet[6 * ip + 3] = l;
    b.logmet[6 * ip + 5] = l;
  }
  return b;
}

}  // namespace dravik::test::place
