// The metric tool run as a user runs it, in a folder of its own, and the files it writes read
// back through the mesh-file library.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "trellio/trellio.h"

namespace ruzarezo_test {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Mesh {
  int dim = 0;
  std::vector<std::array<double, 3>> ver;  // from 0
  std::vector<std::vector<int>> elt;       // node numbers from 1
};

// Vertices and the elements of one keyword (kwd, nodes per element).
inline Mesh read_mesh(const std::string& name, int kwd, int nodes) {
  Mesh m;
  int ver = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &m.dim);
  if (h <= 0) return m;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices);
  ZmfGotoKwd(h, ZmfVertices);
  for (int64_t i = 0; i < nv; ++i) {
    std::array<double, 3> x = {0, 0, 0};
    int ref = 0;
    if (m.dim == 2)
      ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &ref);
    else
      ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &ref);
    m.ver.push_back(x);
  }
  const int64_t ne = ZmfStatKwd(h, kwd);
  if (ne > 0) ZmfGotoKwd(h, kwd);
  for (int64_t e = 0; e < ne; ++e) {
    int v[11] = {0};
    if (nodes == 3) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3]);
    if (nodes == 4) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4]);
    if (nodes == 6) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    if (nodes == 10)
      ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                &v[10]);
    m.elt.emplace_back(v, v + nodes);
  }
  ZmfCloseMesh(h);
  return m;
}

struct Field {
  int dim = 0, nbrTyp = 0, siz = 0, typ0 = 0;
  std::vector<std::vector<double>> rec;
};

// The lines of one solution keyword.
inline Field read_field(const std::string& name, int kwd) {
  Field f;
  int ver = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &f.dim);
  if (h <= 0) return f;
  int typ[ZmfMaxTyp], deg = 0, nod = 0;
  // High-order keywords also give their degree and node count (their width counts the nodes).
  const int64_t n = ZmfStatKwd(h, kwd, &f.nbrTyp, &f.siz, typ, &deg, &nod);
  f.typ0 = f.nbrTyp > 0 ? typ[0] : 0;
  if (n > 0) ZmfGotoKwd(h, kwd);
  for (int64_t i = 0; i < n; ++i) {
    std::vector<double> r(f.siz > 0 ? f.siz : 1);
    ZmfGetLin(h, kwd, r.data());
    f.rec.push_back(r);
  }
  ZmfCloseMesh(h);
  return f;
}

// square.mesh in dimension 2, as name.
inline void write_square_2d(const std::string& name) {
  Mesh sq = read_mesh(dravik::test::data_path("square.mesh"), ZmfTriangles, 3);
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 2);
  ZmfSetKwd(h, ZmfVertices, static_cast<int64_t>(sq.ver.size()));
  for (const auto& x : sq.ver) ZmfSetLin(h, ZmfVertices, x[0], x[1], 0);
  ZmfSetKwd(h, ZmfTriangles, static_cast<int64_t>(sq.elt.size()));
  for (const auto& t : sq.elt) ZmfSetLin(h, ZmfTriangles, t[0], t[1], t[2], 1);
  ZmfCloseMesh(h);
}

// Packed metric (m11 m12 m22 or m11 m12 m13 m22 m23 m33) determinant.
inline double det_of(const std::vector<double>& m) {
  if (m.size() == 3) return m[0] * m[2] - m[1] * m[1];
  return m[0] * (m[3] * m[5] - m[4] * m[4]) - m[1] * (m[1] * m[5] - m[4] * m[2]) +
         m[2] * (m[1] * m[4] - m[3] * m[2]);
}

// Positive definite by leading minors.
inline bool positive_definite(const std::vector<double>& m) {
  if (m.size() == 3) return m[0] > 0 && det_of(m) > 0;
  return m[0] > 0 && m[0] * m[3] - m[1] * m[1] > 0 && det_of(m) > 0;
}

// Complexity of a vertex field by brute force: each element's measure (determinant) shared
// among its vertices, weighted by their densities. Packed order.
inline double complexity(const Mesh& mesh, const std::vector<std::vector<double>>& met) {
  double c = 0;
  for (const auto& e : mesh.elt) {
    const auto& a = mesh.ver[e[0] - 1];
    const auto& b = mesh.ver[e[1] - 1];
    const auto& d = mesh.ver[e[2] - 1];
    double V;
    if (mesh.dim == 2) {
      V = 0.5 * std::fabs((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]));
    } else {
      const auto& f = mesh.ver[e[3] - 1];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      const double w[3] = {f[0] - a[0], f[1] - a[1], f[2] - a[2]};
      V = std::fabs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                    u[2] * (v[0] * w[1] - v[1] * w[0])) /
          6;
    }
    double dens = 0;
    for (int j = 0; j <= mesh.dim; ++j) dens += std::sqrt(std::fabs(det_of(met[e[j] - 1])));
    c += V / (mesh.dim + 1) * dens;
  }
  return c;
}

}  // namespace ruzarezo_test
