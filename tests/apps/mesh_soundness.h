// Brute-force soundness of a written tetrahedral mesh: its volume and its thinnest element; the
// volume a written surface encloses.
#pragma once
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "mesh_readback.h"

namespace dravik::test::host {

struct Soundness {
  double volume = 0.0;    // sum of the signed volumes
  double thinnest = 1.0;  // smallest six times the volume over the longest edge cubed
};

inline Soundness soundness(const dravik::test::MeshFile& m) {
  Soundness s;
  for (const auto& t : m.tet) {
    const auto& a = m.ver[t[0] - 1];
    double e[3][3], lmax = 0.0;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) e[k][c] = m.ver[t[k + 1] - 1][c] - a[c];
    const double v6 = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                      e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                      e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        double d2 = 0.0;
        for (int c = 0; c < 3; ++c) {
          const double d = m.ver[t[j] - 1][c] - m.ver[t[i] - 1][c];
          d2 += d * d;
        }
        lmax = std::max(lmax, d2);
      }
    s.volume += v6 / 6.0;
    s.thinnest = std::min(s.thinnest, v6 / (lmax * std::sqrt(lmax)));
  }
  return s;
}

// The signed volume the triangles enclose, by the divergence theorem (positive for outward
// triangles).
inline double enclosed_volume(const dravik::test::MeshFile& mesh) {
  double v = 0;
  for (const auto& t : mesh.tri) {
    const auto &a = mesh.ver[t[0] - 1], &b = mesh.ver[t[1] - 1], &c = mesh.ver[t[2] - 1];
    v += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
          a[2] * (b[0] * c[1] - b[1] * c[0])) /
         6.0;
  }
  return v;
}

// A scalar field at the vertices of mesh `in` of folder dir, written as `out`.sol; false when the
// mesh cannot be read.
template <class F>
bool write_field(const std::filesystem::path& dir, const std::string& in, const std::string& out,
                 F field) {
  const dravik::test::MeshFile m = dravik::test::read_mesh_file((dir / in).string());
  if (!m.ok) return false;
  std::ofstream sol(dir / (out + ".sol"));
  sol.precision(17);
  sol << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << m.ver.size() << "\n1 1\n";
  for (const auto& p : m.ver) sol << field(p) << "\n";
  sol << "End\n";
  return true;
}

}  // namespace dravik::test::host
