// Fronts for the generator tests: the boundary of square.mesh, and polygons made in code. A
// front holds its points (three coordinates each, all boundary points) and its line edges.
#pragma once

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"

namespace dravik::test {

struct Front {
  std::vector<double> coord;
  std::vector<std::array<int, 2>> edges;
  std::vector<std::array<int, 3>> tris;  // triangles already there, if any
  int npoin() const { return static_cast<int>(coord.size() / 3); }
};

// The first n vertices of an ASCII mesh file and its edges; its triangles too when asked.
inline Front read_front(const std::string& name, int n, bool triangles = false) {
  Front f;
  std::ifstream in(data_path(name));
  std::string word;
  while (in >> word && word != "Vertices") {
  }
  int nv = 0;
  in >> nv;
  for (int i = 0; i < nv; ++i) {
    double x, y, z;
    int ref;
    in >> x >> y >> z >> ref;
    if (i < n) f.coord.insert(f.coord.end(), {x, y, z});
  }
  f.edges = read_file_edges(name);
  if (!triangles) return f;
  while (in >> word && word != "Triangles") {
  }
  int nt = 0;
  in >> nt;
  for (int i = 0; i < nt; ++i) {
    std::array<int, 3> t;
    int ref;
    in >> t[0] >> t[1] >> t[2] >> ref;
    f.tris.push_back(t);
  }
  return f;
}

// Appends a closed polygon through the given corners, each side cut into k edges.
inline void add_loop(Front& f, const std::vector<std::array<double, 2>>& corners, int k) {
  const int first = f.npoin() + 1;
  const std::size_t nc = corners.size();
  for (std::size_t c = 0; c < nc; ++c) {
    const auto& a = corners[c];
    const auto& b = corners[(c + 1) % nc];
    for (int j = 0; j < k; ++j) {
      const double t = static_cast<double>(j) / k;
      f.coord.insert(f.coord.end(), {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), 0.0});
    }
  }
  const int last = f.npoin();
  for (int p = first; p <= last; ++p) f.edges.push_back({p, p == last ? first : p + 1});
}

}  // namespace dravik::test
