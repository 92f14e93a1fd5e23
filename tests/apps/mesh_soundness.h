// Brute-force soundness of a written tetrahedral mesh: its volume, its thinnest element and
// whether its tetrahedra conform; the volume a written surface encloses.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Faces of the tetrahedra: how many lie in more than two of them, how many lie in one only
// without being a written triangle; triangles written twice or on no face of a tetrahedron (an
// inner surface's triangle between two tetrahedra conforms); vertices no tetrahedron holds.
struct Conformity {
  size_t crowded = 0;
  size_t unclosed = 0;
  size_t stray_triangles = 0;
  size_t loose_vertices = 0;
};

inline Conformity conformity(const dravik::test::MeshFile& m) {
  std::map<std::array<int, 3>, int> faces;
  for (const auto& t : m.tet)
    for (int skip = 0; skip < 4; ++skip) {
      std::array<int, 3> f{};
      for (int k = 0, n = 0; k < 4; ++k)
        if (k != skip) f[n++] = t[k];
      std::sort(f.begin(), f.end());
      ++faces[f];
    }
  std::map<std::array<int, 3>, int> tris;
  for (auto t : m.tri) {
    std::sort(t.begin(), t.end());
    ++tris[t];
  }
  Conformity c;
  for (const auto& [f, n] : faces) {
    c.crowded += n > 2;
    c.unclosed += n == 1 && tris.count(f) == 0;
  }
  for (const auto& [t, n] : tris) c.stray_triangles += n > 1 || faces.count(t) == 0;
  std::vector<bool> held(m.ver.size(), false);
  for (const auto& t : m.tet)
    for (int v : t) held[v - 1] = true;
  c.loose_vertices = static_cast<size_t>(std::count(held.begin(), held.end(), false));
  return c;
}

// The vertices of the triangles of references `walls`, and per vertex those it shares a
// tetrahedron with.
inline std::pair<std::vector<bool>, std::vector<std::set<int>>> wall_vertices_and_neighbours(
    const dravik::test::MeshFile& m, const std::set<int>& walls) {
  std::vector<bool> wall(m.ver.size(), false);
  for (size_t t = 0; t < m.tri.size(); ++t)
    if (walls.count(m.triref[t]) != 0)
      for (int v : m.tri[t]) wall[v - 1] = true;
  std::vector<std::set<int>> near(m.ver.size());
  for (const auto& t : m.tet)
    for (int a : t)
      for (int b : t)
        if (a != b) near[a - 1].insert(b);
  return {wall, near};
}

// The layer columns standing on the vertices of the triangles of references `walls`, walked
// through the tetrahedra's edges: from the wall vertex, step k goes to a vertex off the walls at
// distance heights[k] (within tol) from the last one. Per wall vertex, in vertex order: the
// layers its column reaches and the distance to its nearest vertex off the walls (its first
// height).
struct Column {
  int vertex = 0;  // 1-based
  int layers = 0;
  double first = 0.0;
};

inline std::vector<Column> layer_columns(const dravik::test::MeshFile& m,
                                         const std::set<int>& walls,
                                         const std::vector<double>& heights, double tol) {
  const auto [wall, near] = wall_vertices_and_neighbours(m, walls);
  auto length = [&](int a, int b) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c)
      d2 += (m.ver[a - 1][c] - m.ver[b - 1][c]) * (m.ver[a - 1][c] - m.ver[b - 1][c]);
    return std::sqrt(d2);
  };
  std::vector<Column> columns;
  for (int v = 1; v <= static_cast<int>(m.ver.size()); ++v) {
    if (!wall[v - 1]) continue;
    Column c{v, 0, 1e30};
    for (int u : near[v - 1])
      if (!wall[u - 1]) c.first = std::min(c.first, length(v, u));
    std::set<int> walked{v};
    for (int at = v; c.layers < static_cast<int>(heights.size());) {
      int next = 0;
      for (int u : near[at - 1])
        if (!wall[u - 1] && walked.count(u) == 0 &&
            std::fabs(length(at, u) - heights[c.layers]) <= tol)
          next = u;
      if (next == 0) break;
      walked.insert(next);
      at = next;
      ++c.layers;
    }
    columns.push_back(c);
  }
  return columns;
}

// Per layer count k = 0 .. heights.size(), how many vertices of the triangles of references
// `walls` have a column that reaches k layers. The column is followed from its wall vertex
// through the tetrahedra's edges: step k goes to a vertex off the walls not yet on it, from 0.8
// to 1.6 times heights[k] away (the height factor at ridges and on curved walls, a step the
// local size keeps at the one below), the one most in line with the step below it and within
// 72 degrees of it (the layers' interface work slides points along the layer).
inline std::vector<size_t> column_histogram(const dravik::test::MeshFile& m,
                                            const std::set<int>& walls,
                                            const std::vector<double>& heights) {
  const auto [wall, near] = wall_vertices_and_neighbours(m, walls);
  std::vector<size_t> reached(heights.size() + 1, 0);
  for (int v = 1; v <= static_cast<int>(m.ver.size()); ++v) {
    if (!wall[v - 1]) continue;
    std::set<int> walked{v};
    std::array<double, 3> below{0.0, 0.0, 0.0};
    size_t k = 0;
    for (int at = v; k < heights.size(); ++k) {
      // The first step nearest its height; the others most in line, from cos 72 degrees.
      int next = 0;
      double best = k == 0 ? -1.0 : 0.3;
      std::array<double, 3> step{};
      for (int u : near[at - 1]) {
        if (wall[u - 1] || walked.count(u) != 0) continue;
        std::array<double, 3> d;
        double len = 0.0;
        for (int c = 0; c < 3; ++c) {
          d[c] = m.ver[u - 1][c] - m.ver[at - 1][c];
          len += d[c] * d[c];
        }
        len = std::sqrt(len);
        if (len < 0.8 * heights[k] || len > 1.6 * heights[k]) continue;
        for (double& c : d) c /= len;
        const double score = k == 0 ? -std::fabs(len / heights[0] - 1.0)
                                    : d[0] * below[0] + d[1] * below[1] + d[2] * below[2];
        if (score < best) continue;
        best = score;
        next = u;
        step = d;
      }
      if (next == 0) break;
      walked.insert(next);
      at = next;
      below = step;
    }
    ++reached[k];
  }
  return reached;
}

// Faces two tetrahedra share while lying on the same side of them: where the mesh folds over
// itself, though each tetrahedron on its own may be positive. ver and the rows of tets as in a
// mesh file (1-based).
inline size_t folded_faces(const std::vector<std::array<double, 3>>& ver,
                           const std::vector<std::array<int, 4>>& tets) {
  std::map<std::array<int, 3>, std::vector<int>> apex;  // the vertex opposite, per tetrahedron
  for (const auto& t : tets)
    for (int skip = 0; skip < 4; ++skip) {
      std::array<int, 3> f{};
      for (int k = 0, n = 0; k < 4; ++k)
        if (k != skip) f[n++] = t[k];
      std::sort(f.begin(), f.end());
      apex[f].push_back(t[skip]);
    }
  auto side = [&](const std::array<int, 3>& f, int p) {
    const auto &a = ver[f[0] - 1], &b = ver[f[1] - 1], &c = ver[f[2] - 1], &d = ver[p - 1];
    double e[3][3];
    for (int k = 0; k < 3; ++k) e[0][k] = b[k] - a[k], e[1][k] = c[k] - a[k], e[2][k] = d[k] - a[k];
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  };
  size_t folded = 0;
  for (const auto& [f, opposite] : apex)
    folded += opposite.size() == 2 && side(f, opposite[0]) * side(f, opposite[1]) > 0.0;
  return folded;
}

inline size_t folded_faces(const dravik::test::MeshFile& m) { return folded_faces(m.ver, m.tet); }

// The heights of n layers from `first`, each `growth` times the one below.
inline std::vector<double> layer_heights(double first, double growth, int n) {
  std::vector<double> h;
  for (int k = 0; k < n; ++k) h.push_back(first * std::pow(growth, k));
  return h;
}

// Every way the tetrahedra and triangles fail to conform, counted together.
inline size_t nonconforming_faces(const dravik::test::MeshFile& m) {
  const Conformity c = conformity(m);
  return c.crowded + c.unclosed + c.stray_triangles;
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
