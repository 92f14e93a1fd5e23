#include "mesh_readback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "trellio/trellio.h"

namespace dravik::test {

namespace {

struct Handle {
  int64_t h = 0;
  int ver = 0, dim = 0;
  explicit Handle(const std::string& name) { h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim); }
  ~Handle() {
    if (h != 0) ZmfCloseMesh(h);
  }
};

template <class Real>
bool read_vertices(const Handle& f, MeshFile& m) {
  const int64_t n = ZmfStatKwd(f.h, ZmfVertices);
  if (n < 1 || ZmfGotoKwd(f.h, ZmfVertices) != 1) return false;
  m.ver.resize(n);
  m.verref.resize(n);
  for (int64_t i = 0; i < n; ++i) {
    Real x[3] = {0, 0, 0};
    int r = 0;
    const int got = f.dim == 3 ? ZmfGetLin(f.h, ZmfVertices, &x[0], &x[1], &x[2], &r)
                               : ZmfGetLin(f.h, ZmfVertices, &x[0], &x[1], &r);
    if (got != 1) return false;
    m.ver[i] = {double(x[0]), double(x[1]), double(x[2])};
    m.verref[i] = r;
  }
  return true;
}

template <size_t N>
bool read_elements(const Handle& f, int kwd, std::vector<std::array<int, N>>& el,
                   std::vector<int>& ref, int64_t nver) {
  const int64_t n = ZmfStatKwd(f.h, kwd);
  if (n < 1) return true;
  if (ZmfGotoKwd(f.h, kwd) != 1) return false;
  el.resize(n);
  ref.resize(n);
  for (int64_t i = 0; i < n; ++i) {
    int v[4] = {0, 0, 0, 0}, r = 0;
    const int got = N == 4 ? ZmfGetLin(f.h, kwd, &v[0], &v[1], &v[2], &v[3], &r)
                           : ZmfGetLin(f.h, kwd, &v[0], &v[1], &v[2], &r);
    if (got != 1) return false;
    for (size_t k = 0; k < N; ++k) {
      if (v[k] < 1 || v[k] > nver) return false;
      el[i][k] = v[k];
    }
    ref[i] = r;
  }
  return true;
}

using Met = std::array<double, 6>;

// e^T M e with M in file order xx xy yy xz yz zz.
double square_length(const Met& m, const double* e) {
  return m[0] * e[0] * e[0] + m[2] * e[1] * e[1] + m[5] * e[2] * e[2] +
         2.0 * (m[1] * e[0] * e[1] + m[3] * e[0] * e[2] + m[4] * e[1] * e[2]);
}

double det(const Met& m) {
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
  // | a b d |
  // | b c e |
  // | d e f |
  return a * (c * f - e * e) - b * (b * f - e * d) + d * (b * e - c * d);
}

// Length of an edge whose metric varies geometrically between its ends.
double edge_length(const Met& ma, const Met& mb, const double* e) {
  const double la = std::sqrt(square_length(ma, e)), lb = std::sqrt(square_length(mb, e));
  if (std::fabs(la - lb) <= 1e-12 * std::max(la, lb)) return la;
  return (la - lb) / std::log(la / lb);
}

}  // namespace

MeshFile read_mesh_file(const std::string& name) {
  MeshFile m;
  Handle f(name);
  if (f.h == 0 || (f.dim != 2 && f.dim != 3) || f.ver > 3) return m;
  const bool ok = f.ver == 1 ? read_vertices<float>(f, m) : read_vertices<double>(f, m);
  if (!ok) return m;
  const int64_t nv = static_cast<int64_t>(m.ver.size());
  m.ok = read_elements(f, ZmfTriangles, m.tri, m.triref, nv) &&
         read_elements(f, ZmfTetrahedra, m.tet, m.tetref, nv);
  return m;
}

namespace {

// The rows of the one vertex field of `name` when it is of type `type` with `size` reals a
// vertex; empty otherwise.
std::vector<double> read_vertex_field(const std::string& name, int type, int size) {
  Handle f(name);
  if (f.h == 0 || f.dim != 3) return {};
  int ntyp = 0, siz = 0, typ[ZmfMaxTyp + 1] = {};
  const int64_t n = ZmfStatKwd(f.h, ZmfSolAtVertices, &ntyp, &siz, typ);
  if (n < 1 || ntyp != 1 || typ[0] != type || siz != size) return {};
  if (ZmfGotoKwd(f.h, ZmfSolAtVertices) != 1) return {};
  std::vector<double> rows(n * size);
  for (int64_t i = 0; i < n; ++i) {
    double* row = rows.data() + i * size;
    if (f.ver == 1) {
      float v[6];
      if (ZmfGetLin(f.h, ZmfSolAtVertices, v) != 1) return {};
      std::copy(v, v + size, row);
    } else if (ZmfGetLin(f.h, ZmfSolAtVertices, row) != 1) {
      return {};
    }
  }
  return rows;
}

}  // namespace

std::vector<Met> read_metric_file(const std::string& name) {
  const std::vector<double> rows = read_vertex_field(name, ZmfSymMat, 6);
  std::vector<Met> met(rows.size() / 6);
  for (size_t i = 0; i < met.size(); ++i)
    std::copy(rows.begin() + 6 * i, rows.begin() + 6 * i + 6, met[i].begin());
  return met;
}

std::vector<double> read_scalar_file(const std::string& name) {
  return read_vertex_field(name, ZmfSca, 1);
}

double metric_edge_length(const Met& ma, const Met& mb, const double* e) {
  return edge_length(ma, mb, e);
}

namespace {

// The shares of the distinct edges under lo, within [lo, hi] and over hi in the metric, and
// their mean length.
void edge_length_shares(const MeshFile& mesh, const std::vector<Met>& met,
                        const std::vector<std::pair<int, int>>& edges, double lo, double hi,
                        MeshFigures* fig) {
  size_t unit = 0, shorter = 0, longer = 0;
  double lsum = 0.0;
  for (const auto& [p, q] : edges) {
    const auto& a = mesh.ver[p - 1];
    const auto& b = mesh.ver[q - 1];
    const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double l = edge_length(met[p - 1], met[q - 1], e);
    lsum += l;
    unit += l >= lo && l <= hi;
    shorter += l < lo;
    longer += l > hi;
  }
  const double n = static_cast<double>(edges.size());
  fig->unit_share = static_cast<double>(unit) / n;
  fig->short_share = static_cast<double>(shorter) / n;
  fig->long_share = static_cast<double>(longer) / n;
  fig->mean_length = lsum / n;
}

}  // namespace

MeshFigures mesh_figures(const MeshFile& mesh, const std::vector<Met>& met, double lo, double hi) {
  MeshFigures fig;
  if (mesh.tet.empty()) return fig;
  const bool with_metric = met.size() == mesh.ver.size();
  std::vector<std::pair<int, int>> edges;
  edges.reserve(6 * mesh.tet.size());
  static const int kEdge[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  double qsum = 0.0;
  fig.min_volume = 1e300;
  fig.worst_quality = 1e300;
  for (const auto& t : mesh.tet) {
    double e[6][3];
    for (int k = 0; k < 6; ++k)
      for (int c = 0; c < 3; ++c)
        e[k][c] = mesh.ver[t[kEdge[k][1]] - 1][c] - mesh.ver[t[kEdge[k][0]] - 1][c];
    const double* u = e[0];
    const double* v = e[1];
    const double* w = e[2];
    const double vol = (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                        u[2] * (v[0] * w[1] - v[1] * w[0])) /
                       6.0;
    fig.volume += vol;
    fig.min_volume = std::min(fig.min_volume, vol);
    for (int k = 0; k < 6; ++k) {
      const int p = t[kEdge[k][0]], q = t[kEdge[k][1]];
      edges.emplace_back(std::min(p, q), std::max(p, q));
    }
    if (!with_metric) continue;
    Met m{};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 6; ++c) m[c] += 0.25 * met[t[k] - 1][c];
    double l2 = 0.0;
    for (int k = 0; k < 6; ++k) l2 += square_length(m, e[k]);
    const double dm = det(m);
    const double vm = std::fabs(vol) * std::sqrt(std::max(dm, 0.0));
    const double q = l2 > 0.0 ? 12.0 * std::cbrt(9.0 * vm * vm) / l2 : 0.0;
    const double signed_q = vol > 0.0 ? q : -q;
    qsum += signed_q;
    fig.worst_quality = std::min(fig.worst_quality, signed_q);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  fig.edges = edges.size();
  if (!with_metric) return fig;
  fig.mean_quality = qsum / static_cast<double>(mesh.tet.size());
  edge_length_shares(mesh, met, edges, lo, hi, &fig);
  return fig;
}

namespace {

// e^T M f with M in file order.
double metric_dot(const Met& m, const double* e, const double* f) {
  return m[0] * e[0] * f[0] + m[2] * e[1] * f[1] + m[5] * e[2] * f[2] +
         m[1] * (e[0] * f[1] + e[1] * f[0]) + m[3] * (e[0] * f[2] + e[2] * f[0]) +
         m[4] * (e[1] * f[2] + e[2] * f[1]);
}

// The area of the triangle with edges e and f from a vertex, in the metric m.
double triangle_metric_area(const Met& m, const double* e, const double* f) {
  const double g =
      metric_dot(m, e, e) * metric_dot(m, f, f) - metric_dot(m, e, f) * metric_dot(m, e, f);
  return 0.5 * std::sqrt(std::max(g, 0.0));
}

void triangle_edge_vectors(const MeshFile& mesh, const std::array<int, 3>& t, double (&e)[3][3]) {
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) e[k][c] = mesh.ver[t[(k + 1) % 3] - 1][c] - mesh.ver[t[k] - 1][c];
}

}  // namespace

MeshFigures triangle_figures(const MeshFile& mesh, const std::vector<Met>& met, double lo,
                             double hi) {
  MeshFigures fig;
  if (mesh.tri.empty() || met.size() != mesh.ver.size()) return fig;
  std::vector<std::pair<int, int>> edges;
  double qsum = 0.0;
  fig.worst_quality = 1e300;
  for (const auto& t : mesh.tri) {
    double e[3][3];
    triangle_edge_vectors(mesh, t, e);
    Met m{};
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 6; ++c) m[c] += met[t[k] - 1][c] / 3.0;
      edges.emplace_back(std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3]));
    }
    double l2 = 0.0;
    for (const auto& ek : e) l2 += square_length(m, ek);
    const double q =
        l2 > 0.0 ? 4.0 * std::sqrt(3.0) * triangle_metric_area(m, e[0], e[2]) / l2 : 0.0;
    qsum += q;
    fig.worst_quality = std::min(fig.worst_quality, q);
  }
  fig.mean_quality = qsum / static_cast<double>(mesh.tri.size());
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  fig.edges = edges.size();
  edge_length_shares(mesh, met, edges, lo, hi, &fig);
  return fig;
}

double metric_complexity(const MeshFile& mesh, const std::vector<Met>& met) {
  if (met.size() != mesh.ver.size()) return 0.0;
  double sum = 0.0;
  if (!mesh.tet.empty()) {
    for (const auto& t : mesh.tet) {
      double e[3][3];
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) e[k][c] = mesh.ver[t[k + 1] - 1][c] - mesh.ver[t[0] - 1][c];
      const double vol = std::fabs(e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                                   e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                                   e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
                         6.0;
      double s = 0.0;
      for (int v : t) s += std::sqrt(std::fabs(det(met[v - 1])));
      sum += vol * s / 4.0;
    }
    return sum;
  }
  for (const auto& t : mesh.tri) {
    double e[3][3];
    triangle_edge_vectors(mesh, t, e);
    // The area in each vertex's metric is the area times sqrt det of the restricted metric.
    double s = 0.0;
    for (int v : t) s += triangle_metric_area(met[v - 1], e[0], e[2]);
    sum += s / 3.0;
  }
  return sum;
}

}  // namespace dravik::test
