#include "curved_square.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "capture.h"

namespace dravik::test {

std::array<double, 2> CurvedSquare::at(int f, double u, double v2) const {
  const double w = 1.0 - u - v2;
  const double b[3] = {u, v2, w};
  std::array<double, 2> x{};
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 3; ++j) x[k] += b[j] * (2 * b[j] - 1) * p(v(j + 1, f))[k];
    for (int j = 0; j < 3; ++j) x[k] += 4 * b[j] * b[(j + 1) % 3] * p(node(j + 1, f))[k];
  }
  return x;
}

bool CurvedSquare::valid(int f) const {
  const int n = 12;
  const double h = 1e-6;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; i + j <= n; ++j) {
      const double u = double(i) / n, w = double(j) / n;
      const auto a = at(f, u + h, w), b = at(f, u - h, w), c = at(f, u, w + h), d = at(f, u, w - h);
      const double det = (a[0] - b[0]) * (c[1] - d[1]) - (a[1] - b[1]) * (c[0] - d[0]);
      if (det <= 0.0) return false;
    }
  }
  return true;
}

CurvedSquare load_curved_square() {
  std::ifstream in(data_path("square.mesh"));
  std::string word;
  std::vector<double> xyz;
  std::vector<int> tri;
  while (in >> word) {
    if (word == "Vertices") {
      int n;
      in >> n;
      xyz.resize(3 * n);
      for (int i = 0; i < n; ++i) {
        int ref;
        in >> xyz[3 * i] >> xyz[3 * i + 1] >> xyz[3 * i + 2] >> ref;
      }
    } else if (word == "Triangles") {
      int n;
      in >> n;
      tri.resize(3 * n);
      for (int i = 0; i < n; ++i) {
        int ref;
        in >> tri[3 * i] >> tri[3 * i + 1] >> tri[3 * i + 2] >> ref;
      }
    }
  }
  CurvedSquare m;
  const int nv = static_cast<int>(xyz.size() / 3);
  m.nface = static_cast<int>(tri.size() / 3);
  m.coord = xyz;
  m.bface = tri;
  for (int f = 0; f < m.nface; ++f) {  // counter-clockwise
    const double* a = &xyz[3 * (tri[3 * f] - 1)];
    const double* b = &xyz[3 * (tri[3 * f + 1] - 1)];
    const double* c = &xyz[3 * (tri[3 * f + 2] - 1)];
    if ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) < 0) {
      std::swap(m.bface[3 * f + 1], m.bface[3 * f + 2]);
    }
  }
  // Edges by brute force: nodes, neighbours across the edge opposite each vertex.
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;  // (face, local edge)
  for (int f = 1; f <= m.nface; ++f) {
    for (int j = 1; j <= 3; ++j) {
      const int a = m.v(j % 3 + 1, f), b = m.v((j + 1) % 3 + 1, f);
      edges[{std::min(a, b), std::max(a, b)}].push_back({f, j});
    }
  }
  m.bfaho.assign(3 * m.nface, 0);
  m.fsufa.assign(3 * m.nface, 0);
  m.npoin = nv;
  std::mt19937 gen(2024);
  std::uniform_real_distribution<double> off(-0.1, 0.1);
  std::vector<std::pair<std::pair<int, int>, int>> interior;
  for (auto& [e, uses] : edges) {
    const double* a = &xyz[3 * (e.first - 1)];
    const double* b = &xyz[3 * (e.second - 1)];
    const int id = ++m.npoin;
    m.coord.insert(m.coord.end(), {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.0});
    // Local edge j (opposite vertex j) holds the node of slot: edge (2,3) -> 2, (3,1) -> 3,
    // (1,2) -> 1.
    for (auto [f, j] : uses) m.bfaho[3 * (f - 1) + (j % 3)] = id;
    if (uses.size() == 2) {
      m.fsufa[3 * (uses[0].first - 1) + uses[0].second - 1] = uses[1].first;
      m.fsufa[3 * (uses[1].first - 1) + uses[1].second - 1] = uses[0].first;
      interior.push_back({e, id});
    }
  }
  // Move the interior nodes, giving back a move that spoils a face.
  for (auto& [e, id] : interior) {
    const double* a = &m.coord[3 * (e.first - 1)];
    const double* b = &m.coord[3 * (e.second - 1)];
    const double tx = b[0] - a[0], ty = b[1] - a[1];
    double* q = &m.coord[3 * (id - 1)];
    const double q0 = q[0], q1 = q[1];
    const double s = off(gen), r = off(gen);
    q[0] = q0 + s * tx - r * ty;
    q[1] = q1 + s * ty + r * tx;
    for (const auto& [f, j] : edges[e]) {
      if (!m.valid(f)) {
        q[0] = q0;
        q[1] = q1;
        break;
      }
    }
  }
  m.lfasu.assign(m.nface, 1);
  m.fmark.assign(m.nface, 0);
  return m;
}

}  // namespace dravik::test
