#include "core/kernel/base/highorder/bezier_subdivision.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/highorder/control_coefficients.h"

namespace {

constexpr double kInvalid = -30000, kUnset = -10000;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The lattice of multi-indices of degree d with D components (edge 2, triangle 3,
// tetrahedron 4), in coefficient order.
template <int D>
struct Lattice {
  static int count(int d) {
    if (D == 2) return d + 1;
    if (D == 3) return (d + 1) * (d + 2) / 2;
    return (d + 1) * (d + 2) * (d + 3) / 6;
  }
  static int position(int d, const int* a) {
    if constexpr (D == 2) return posEdg(d, a[1]);
    if constexpr (D == 3) return posTri(d, a[0], a[1], a[2]);
    return posTet(d, a[0], a[1], a[2], a[3]);
  }
  template <class Fn>
  static void for_each(int d, Fn&& fn) {
    if constexpr (D == 2) {
      for (int m = 0; m <= d; ++m) {
        const int a[2] = {d - m, m};
        fn(a);
      }
    } else if constexpr (D == 3) {
      for (int i = 0; i <= d; ++i)
        for (int j = d - i; j >= 0; --j) {
          const int a[3] = {i, j, d - i - j};
          fn(a);
        }
    } else {
      for (int i = 0; i <= d; ++i)
        for (int j = d - i; j >= 0; --j)
          for (int k = 0; k <= d - i - j; ++k) {
            const int a[4] = {i, j, k, d - i - j - k};
            fn(a);
          }
    }
  }
};

template <int D>
using Point = std::array<double, D>;

// The polar form of the degree-d polynomial N at the points pts[0..d-1] (barycentric in the
// element): d de Casteljau steps, each at its own point. a and b are scratch of count(d).
template <int D>
double blossom(const double* N, int d, const Point<D>* const* pts, double* a, double* b) {
  std::memcpy(a, N, sizeof(double) * Lattice<D>::count(d));
  for (int c = d; c >= 1; --c) {
    const Point<D>& p = *pts[d - c];
    Lattice<D>::for_each(c - 1, [&](const int* g) {
      int up[D];
      double s = 0;
      for (int k = 0; k < D; ++k) {
        std::copy(g, g + D, up);
        ++up[k];
        s += p[k] * a[Lattice<D>::position(c, up)];
      }
      b[Lattice<D>::position(c - 1, g)] = s;
    });
    std::swap(a, b);
  }
  return a[0];
}

// The pieces of N over the sub-elements whose vertices (in their roles) are given, one after
// another in a new array.
template <int D>
double* pieces(const double* N, int d, const std::vector<std::array<Point<D>, D>>& parts) {
  const int n = Lattice<D>::count(d);
  auto* out = static_cast<double*>(std::malloc(sizeof(double) * n * parts.size()));
  if (!out) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  std::vector<double> a(n), b(n);
  std::vector<const Point<D>*> pts(d);
  for (size_t s = 0; s < parts.size(); ++s)
    Lattice<D>::for_each(d, [&](const int* g) {
      int k = 0;
      for (int v = 0; v < D; ++v)
        for (int r = 0; r < g[v]; ++r) pts[k++] = &parts[s][v];
      out[s * n + Lattice<D>::position(d, g)] = blossom<D>(N, d, pts.data(), a.data(), b.data());
    });
  return out;
}

template <int D>
Point<D> vertex(int v) {
  Point<D> p{};
  p[v] = 1;
  return p;
}

// The point of edge (a, b) on the line from the opposite vertices through x.
template <int D>
Point<D> edge_point(const Point<D>& x, int a, int b) {
  Point<D> p{};
  p[a] = x[a] / (x[a] + x[b]), p[b] = x[b] / (x[a] + x[b]);
  return p;
}

// Every piece replaces one vertex by x.
template <int D>
std::vector<std::array<Point<D>, D>> star(const Point<D>& x) {
  std::vector<std::array<Point<D>, D>> parts(D);
  for (int s = 0; s < D; ++s)
    for (int v = 0; v < D; ++v) parts[s][v] = v == s ? x : vertex<D>(v);
  return parts;
}

bool no_degree(int deg, double** out) {
  if (deg >= 1) return false;
  std::puts("no subdivision");
  *out = nullptr;
  return true;
}

bool weights_inside(const double* x, int n) {
  for (int k = 0; k < n; ++k)
    if (!(x[k] >= 1e-6 && x[k] <= 0.999999)) return false;
  return true;
}

double smallest(const double* a, int n) { return *std::min_element(a, a + n); }

// Frees what a check level owns on every path out.
struct Owned {
  std::vector<double*> arrays;
  ~Owned() {
    for (double* a : arrays) std::free(a);
  }
};

// The edge (a, b) of the degree-J polynomial N of D components: entry m at (J-m)e_a + m e_b.
template <int D>
void copy_edge(const double* N, int J, int a, int b, std::vector<double>& edge) {
  edge.resize(J + 1);
  for (int m = 0; m <= J; ++m) {
    int g[D] = {};
    g[a] = J - m, g[b] = m;
    edge[m] = N[Lattice<D>::position(J, g)];
  }
}

// Minimum over the coefficients whose components flagged in `zero` are 0 (a face or an edge,
// its ends included), and over the strictly inner ones (+inf when there are none).
template <int D>
double minimum_on(const double* N, int J, const bool (&zero)[D]) {
  double m = kInf;
  Lattice<D>::for_each(J, [&](const int* g) {
    for (int c = 0; c < D; ++c)
      if (zero[c] && g[c] != 0) return;
    m = std::min(m, N[Lattice<D>::position(J, g)]);
  });
  return m;
}
template <int D>
double minimum_inside(const double* N, int J) {
  double m = kInf;
  Lattice<D>::for_each(J, [&](const int* g) {
    for (int c = 0; c < D; ++c)
      if (g[c] == 0) return;
    m = std::min(m, N[Lattice<D>::position(J, g)]);
  });
  return m;
}

// Whether a vertex coefficient of one of the pieces is not positive.
template <int D>
bool vertex_not_positive(const double* split, int pieces, int J) {
  const int n = Lattice<D>::count(J);
  for (int p = 0; p < pieces; ++p)
    for (int v = 0; v < D; ++v) {
      int g[D] = {};
      g[v] = J;
      if (split[p * n + Lattice<D>::position(J, g)] <= 0) return true;
    }
  return false;
}

}  // namespace

extern "C" {

double powint(double u, int n) {
  if (n == 0) return 1;
  return n > 0 ? powint(u, n - 1) * u : powint(u, n + 1) / u;
}

void SubdivideEdge(double* N, double** NSub, int deg, double u, double v) {
  if (no_degree(deg, NSub)) return;
  const Point<2> s{u, v};
  *NSub = pieces<2>(N, deg, {{vertex<2>(0), s}, {s, vertex<2>(1)}});
}

void SubdivideTriangle3(double* N, double** NSub, int deg, double u, double v, double w) {
  if (no_degree(deg, NSub)) return;
  *NSub = pieces<3>(N, deg, star<3>({u, v, w}));
}

void SubdivideTriangle4(double* N, double** NSub, int deg, double u, double v, double w) {
  if (no_degree(deg, NSub)) return;
  const Point<3> x{u, v, w};
  const Point<3> p01 = edge_point<3>(x, 0, 1), p12 = edge_point<3>(x, 1, 2),
                 p02 = edge_point<3>(x, 0, 2);
  *NSub = pieces<3>(N, deg,
                    {{vertex<3>(0), p01, p02},
                     {p01, vertex<3>(1), p12},
                     {p02, p12, vertex<3>(2)},
                     {p12, p02, p01}});
}

void SubdivideTriangle(int nbrSub, double* sol, double** solSub, int deg, double u, double v,
                       double w) {
  *solSub = nullptr;
  const double x[3] = {u, v, w};
  if (!weights_inside(x, 3)) {
    std::fputs(" unproper input arguments u, v, w for triangle subdivision", stdout);
    return;
  }
  if (nbrSub == 3)
    SubdivideTriangle3(sol, solSub, deg, u, v, w);
  else if (nbrSub == 4)
    SubdivideTriangle4(sol, solSub, deg, u, v, w);
  else
    std::printf(" subdvision in %d of a HO triangle not implemented\n", nbrSub);
}

void SubdivideTetra4(double* N, double** NSub, int deg, double u, double v, double w, double t) {
  if (no_degree(deg, NSub)) return;
  *NSub = pieces<4>(N, deg, star<4>({u, v, w, t}));
}

void SubdivideTetra8(double* N, double** NSub, int deg, double u, double v, double w, double t) {
  if (no_degree(deg, NSub)) return;
  const Point<4> x{u, v, w, t};
  Point<4> p[4][4];
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) p[a][b] = a == b ? vertex<4>(a) : edge_point<4>(x, a, b);
  std::vector<std::array<Point<4>, 4>> parts;
  for (int c = 0; c < 4; ++c) parts.push_back({p[c][0], p[c][1], p[c][2], p[c][3]});
  // The octahedron around the diagonal P01-P23.
  parts.push_back({p[0][1], p[0][3], p[1][3], p[2][3]});
  parts.push_back({p[0][1], p[1][2], p[1][3], p[2][3]});
  parts.push_back({p[0][1], p[0][2], p[1][2], p[2][3]});
  parts.push_back({p[0][1], p[0][2], p[0][3], p[2][3]});
  *NSub = pieces<4>(N, deg, parts);
}

void SubdivideTetra(int nbrSub, double* sol, double** solSub, int deg, double u, double v, double w,
                    double t) {
  *solSub = nullptr;
  const double x[4] = {u, v, w, t};
  if (!weights_inside(x, 4)) {
    std::fputs(" unproper input arguments u, v, w, t for tetra subdivision", stdout);
    return;
  }
  if (nbrSub == 4)
    SubdivideTetra4(sol, solSub, deg, u, v, w, t);
  else if (nbrSub == 8)
    SubdivideTetra8(sol, solSub, deg, u, v, w, t);
  else
    std::printf(" subdvision in %d of a HO tetra not implemented\n", nbrSub);
}

double CheckJacobianOnEdge(double* N, int JacDeg, int depth, double u, double v) {
  // A constant has nothing to split: its sign decides.
  if (JacDeg < 1) return N[0] > 0 ? N[0] : kInvalid;
  Owned own;
  double* split = nullptr;
  SubdivideEdge(N, &split, JacDeg, u, v);
  own.arrays.push_back(split);
  if (split[JacDeg + 1] <= 0) return kInvalid;
  double res[2] = {kUnset, kUnset};
  std::vector<double> half(JacDeg + 1);
  for (int h = 0; h < 2; ++h) {
    std::copy(split + h * (JacDeg + 1), split + (h + 1) * (JacDeg + 1), half.begin());
    const double m = smallest(half.data(), JacDeg + 1);
    if (m > 0) {
      res[h] = m;
      continue;
    }
    if (depth == 0) return kInvalid;
    res[h] = CheckJacobianOnEdge(half.data(), JacDeg, depth - 1, u, v);
    if (res[h] < 0) return res[h];
  }
  return std::min(res[0], res[1]);
}

double CheckJacobianOnTriangle(int nbrSub, double* N, int JacDeg, double u, double v, double w,
                               int depth) {
  const int J = JacDeg;
  if (J < 1) return N[0] > 0 ? N[0] : kInvalid;
  Owned own;
  double* split = nullptr;
  SubdivideTriangle(nbrSub, N, &split, J, u, v, w);
  if (!split) return kInvalid;  // nothing split: nothing proven
  own.arrays.push_back(split);
  if (vertex_not_positive<3>(split, nbrSub, J)) return kInvalid;
  const int n = Lattice<3>::count(J);
  // Edges i = 0, j = 0, k = 0 as (first end, second end) of their arrays.
  static constexpr int ends[3][2] = {{2, 1}, {2, 0}, {1, 0}};
  static constexpr bool on_edge[3][3] = {
      {true, false, false}, {false, true, false}, {false, false, true}};
  double res[4] = {kUnset, kUnset, kUnset, kUnset};
  std::vector<double> piece(n), edge;
  for (int p = 0; p < nbrSub; ++p) {
    std::copy(split + p * n, split + (p + 1) * n, piece.begin());
    double inner = minimum_inside<3>(piece.data(), J), em[3];
    double low = inner;
    for (int c = 0; c < 3; ++c)
      low = std::min(low, em[c] = minimum_on<3>(piece.data(), J, on_edge[c]));
    if (low <= 0 && depth == 0) return kInvalid;
    if (nbrSub == 3) {
      for (int c = 0; c < 3; ++c) {
        if (em[c] > 0) continue;
        copy_edge<3>(piece.data(), J, ends[c][0], ends[c][1], edge);
        em[c] = CheckJacobianOnEdge(edge.data(), J, depth - 1, 0.5, 0.5);
      }
      if (inner <= 0) inner = CheckJacobianOnTriangle(3, piece.data(), J, u, v, w, depth - 1);
      res[p] = std::min({inner, em[0], em[1], em[2]});
    } else {
      res[p] = low <= 0 ? CheckJacobianOnTriangle(4, piece.data(), J, u, v, w, depth - 1) : inner;
    }
    if (res[p] < 0) return res[p];
  }
  return smallest(res, nbrSub);
}

double CheckJacobianOnTetra(int nbrSub, double* N, int JacDeg, double u, double v, double w,
                            double t, int depth) {
  const int J = JacDeg;
  if (J < 1) return N[0] > 0 ? N[0] : kInvalid;
  Owned own;
  double* split = nullptr;
  SubdivideTetra(nbrSub, N, &split, J, u, v, w, t);
  if (!split) return kInvalid;
  own.arrays.push_back(split);
  if (vertex_not_positive<4>(split, nbrSub, J)) return kInvalid;
  const int n = Lattice<4>::count(J);
  static constexpr int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  double res[8];
  std::fill(res, res + 8, kUnset);
  std::vector<double> piece(n), edge, face(Lattice<3>::count(J));
  for (int p = 0; p < nbrSub; ++p) {
    std::copy(split + p * n, split + (p + 1) * n, piece.begin());
    double vol = minimum_inside<4>(piece.data(), J), fm[4], em[6];
    double low = vol;
    for (int f = 0; f < 4; ++f) {
      bool zero[4] = {false, false, false, false};
      zero[f] = true;
      low = std::min(low, fm[f] = minimum_on<4>(piece.data(), J, zero));
    }
    for (int e = 0; e < 6; ++e) {
      bool zero[4] = {true, true, true, true};
      zero[edges[e][0]] = zero[edges[e][1]] = false;
      low = std::min(low, em[e] = minimum_on<4>(piece.data(), J, zero));
    }
    if (low <= 0 && depth == 0) return kInvalid;
    if (nbrSub == 4) {
      for (int e = 0; e < 6; ++e) {
        if (em[e] > 0) continue;
        copy_edge<4>(piece.data(), J, edges[e][0], edges[e][1], edge);
        em[e] = CheckJacobianOnEdge(edge.data(), J, depth - 1, 0.5, 0.5);
      }
      for (int f = 0; f < 4; ++f) {
        if (fm[f] > 0) continue;
        // The face opposite vertex f, its other vertices in increasing order.
        int corner[3], c = 0;
        for (int k = 0; k < 4; ++k)
          if (k != f) corner[c++] = k;
        Lattice<3>::for_each(J, [&](const int* g) {
          int h[4] = {0, 0, 0, 0};
          for (int k = 0; k < 3; ++k) h[corner[k]] = g[k];
          face[Lattice<3>::position(J, g)] = piece[Lattice<4>::position(J, h)];
        });
        fm[f] = CheckJacobianOnTriangle(3, face.data(), J, 1.0 / 3, 1.0 / 3, 1.0 / 3, depth - 1);
      }
      if (vol <= 0) vol = CheckJacobianOnTetra(4, piece.data(), J, u, v, w, t, depth - 1);
      res[p] = std::min({vol, smallest(fm, 4), smallest(em, 6)});
    } else {
      res[p] = low <= 0 ? CheckJacobianOnTetra(8, piece.data(), J, u, v, w, t, depth - 1) : vol;
    }
    if (res[p] < 0) return res[p];
  }
  return smallest(res, nbrSub);
}

}  // extern "C"
