// Brute-force soundness of a written tetrahedral mesh: its volume, its thinnest element and
// whether its tetrahedra conform; the volume a written surface encloses.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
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

// The faces where the tetrahedra do not conform: a face of more than two tetrahedra, a face of
// one tetrahedron that no boundary triangle covers, a triangle written twice or on no face of a
// tetrahedron (an inner surface's triangle between two tetrahedra conforms).
inline size_t nonconforming_faces(const dravik::test::MeshFile& m) {
  std::map<std::array<int, 3>, int> tets, tris;
  auto key = [](int a, int b, int c) {
    std::array<int, 3> k = {a, b, c};
    std::sort(k.begin(), k.end());
    return k;
  };
  for (const auto& t : m.tet)
    for (int k = 0; k < 4; ++k) ++tets[key(t[(k + 1) % 4], t[(k + 2) % 4], t[(k + 3) % 4])];
  for (const auto& t : m.tri) ++tris[key(t[0], t[1], t[2])];
  size_t bad = 0;
  for (const auto& [f, n] : tets) {
    const auto at = tris.find(f);
    const int covered = at == tris.end() ? 0 : at->second;
    bad += n > 2 || (n == 1 && covered != 1) || covered > 1;
  }
  for (const auto& [f, n] : tris) bad += tets.count(f) == 0;
  return bad;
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
