// Subdivision of Bezier polynomials and the validity tests built on it. Oracles: the pieces
// evaluated at local points against the parent at the matching global points (the piece
// vertices written out here from their definition), dense sampling of the polynomial against
// the verdicts, and hand-computed quadratics.
#include "core/kernel/base/highorder/bezier_subdivision.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/highorder/p2_validity.h"

namespace {

double fac(int n) { return n <= 1 ? 1 : n * fac(n - 1); }

// Multi-indices of degree d with D components in coefficient order.
std::vector<std::vector<int>> order(int D, int d) {
  std::vector<std::vector<int>> o;
  if (D == 2)
    for (int m = 0; m <= d; ++m) o.push_back({d - m, m});
  if (D == 3)
    for (int i = 0; i <= d; ++i)
      for (int j = d - i; j >= 0; --j) o.push_back({i, j, d - i - j});
  if (D == 4)
    for (int i = 0; i <= d; ++i)
      for (int j = d - i; j >= 0; --j)
        for (int k = 0; k <= d - i - j; ++k) o.push_back({i, j, k, d - i - j - k});
  return o;
}

double value(int D, int d, const double* N, const std::vector<double>& x) {
  static std::map<std::pair<int, int>, std::vector<std::vector<int>>> orders;
  auto it = orders.find({D, d});
  if (it == orders.end()) it = orders.emplace(std::make_pair(D, d), order(D, d)).first;
  const auto& o = it->second;
  double s = 0;
  for (size_t p = 0; p < o.size(); ++p) {
    double b = fac(d);
    for (int c = 0; c < D; ++c) b *= std::pow(x[c], o[p][c]) / fac(o[p][c]);
    s += N[p] * b;
  }
  return s;
}

std::vector<double> random_point(std::mt19937_64& rng, int D) {
  std::uniform_real_distribution<double> r(0.01, 1);
  std::vector<double> x(D);
  double s = 0;
  for (double& c : x) s += (c = r(rng));
  for (double& c : x) c /= s;
  return x;
}

using Pt = std::vector<double>;
Pt e(int D, int v) {
  Pt p(D, 0.0);
  p[v] = 1;
  return p;
}
Pt on_edge(const Pt& x, int a, int b) {
  Pt p(x.size(), 0.0);
  p[a] = x[a] / (x[a] + x[b]), p[b] = x[b] / (x[a] + x[b]);
  return p;
}

// The vertices of each piece of each split, from their definitions.
std::vector<std::vector<Pt>> piece_vertices(int D, int count, const Pt& x) {
  std::vector<std::vector<Pt>> parts;
  if (D == 2) return {{e(2, 0), x}, {x, e(2, 1)}};
  if (count == D) {  // star split: vertex s replaced by x
    for (int s = 0; s < D; ++s) {
      parts.emplace_back();
      for (int v = 0; v < D; ++v) parts.back().push_back(v == s ? x : e(D, v));
    }
    return parts;
  }
  if (D == 3) {
    const Pt p01 = on_edge(x, 0, 1), p12 = on_edge(x, 1, 2), p02 = on_edge(x, 0, 2);
    return {{e(3, 0), p01, p02}, {p01, e(3, 1), p12}, {p02, p12, e(3, 2)}, {p12, p02, p01}};
  }
  auto P = [&](int a, int b) { return on_edge(x, a, b); };
  for (int c = 0; c < 4; ++c) {
    parts.emplace_back();
    for (int w = 0; w < 4; ++w) parts.back().push_back(w == c ? e(4, c) : P(c, w));
  }
  parts.push_back({P(0, 1), P(0, 3), P(1, 3), P(2, 3)});
  parts.push_back({P(0, 1), P(1, 2), P(1, 3), P(2, 3)});
  parts.push_back({P(0, 1), P(0, 2), P(1, 2), P(2, 3)});
  parts.push_back({P(0, 1), P(0, 2), P(0, 3), P(2, 3)});
  return parts;
}

int lattice_count(int D, int d) { return static_cast<int>(order(D, d).size()); }

TEST(Subdivision, PiecesAreTheParentPolynomialOverEachPiece) {
  std::mt19937_64 rng(53);
  std::uniform_real_distribution<double> coef(-1, 1);
  struct Split {
    int D, count;
  };
  for (const Split s : {Split{2, 2}, Split{3, 3}, Split{3, 4}, Split{4, 4}, Split{4, 8}})
    for (int d = 1; d <= 4; ++d) {
      const int n = lattice_count(s.D, d);
      std::vector<double> N(n);
      for (double& c : N) c = coef(rng);
      const Pt x = random_point(rng, s.D);
      double* split = nullptr;
      if (s.D == 2) SubdivideEdge(N.data(), &split, d, x[0], x[1]);
      if (s.D == 3) SubdivideTriangle(s.count, N.data(), &split, d, x[0], x[1], x[2]);
      if (s.D == 4) SubdivideTetra(s.count, N.data(), &split, d, x[0], x[1], x[2], x[3]);
      ASSERT_NE(split, nullptr);
      const auto parts = piece_vertices(s.D, s.count, x);
      for (int p = 0; p < s.count; ++p)
        for (int trial = 0; trial < 3; ++trial) {
          const Pt l = random_point(rng, s.D);
          Pt g(s.D, 0.0);
          for (int v = 0; v < s.D; ++v)
            for (int c = 0; c < s.D; ++c) g[c] += l[v] * parts[p][v][c];
          EXPECT_NEAR(value(s.D, d, split + p * n, l), value(s.D, d, N.data(), g), 1e-12)
              << s.D << " " << s.count << " degree " << d << " piece " << p;
        }
      if (s.D == 2) {
        EXPECT_NEAR(split[d + 1], value(2, d, N.data(), x), 1e-14);
      }
      std::free(split);
    }
}

TEST(Subdivision, RefusedRequestsPrintAndProduceNothing) {
  double N[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  struct Case {
    std::function<double*()> call;
    const char* text;
  };
  const Case cases[] = {{[&] {
                           double* s = N;
                           SubdivideTriangle(4, N, &s, 2, 0.5, 0.5, 0.0);
                           return s;
                         },
                         " unproper input arguments u, v, w for triangle subdivision"},
                        {[&] {
                           double* s = N;
                           SubdivideTriangle(5, N, &s, 2, 0.2, 0.3, 0.5);
                           return s;
                         },
                         " subdvision in 5 of a HO triangle not implemented\n"},
                        {[&] {
                           double* s = N;
                           SubdivideTetra(8, N, &s, 1, 0.25, 0.25, 0.5, 0);
                           return s;
                         },
                         " unproper input arguments u, v, w, t for tetra subdivision"},
                        {[&] {
                           double* s = N;
                           SubdivideTetra(6, N, &s, 1, 0.25, 0.25, 0.25, 0.25);
                           return s;
                         },
                         " subdvision in 6 of a HO tetra not implemented\n"},
                        {[&] {
                           double* s = N;
                           SubdivideEdge(N, &s, 0, 0.5, 0.5);
                           return s;
                         },
                         "no subdivision\n"}};
  for (const Case& c : cases) {
    double* got = N;
    const std::string out = dravik::test::capture_stdout([&] { got = c.call(); });
    EXPECT_EQ(got, nullptr) << c.text;
    EXPECT_EQ(out, c.text);
  }
}

TEST(JacobianChecks, QuadraticEdges) {
  struct Case {
    double n[3], want;
  };
  const Case cases[] = {{{1, -0.1, 1}, 0.45},
                        {{1, -3, 1}, -30000},
                        {{1, -1, 1}, -30000},
                        {{2, 1, 3}, 1.5},
                        {{-1, 2, 2}, -30000}};
  for (const Case& c : cases) {
    double n[3] = {c.n[0], c.n[1], c.n[2]};
    EXPECT_NEAR(CheckJacobianOnEdge(n, 2, 4, 0.5, 0.5), c.want, 1e-15) << c.n[1];
  }
  EXPECT_EQ(powint(2, 10), 1024);
  EXPECT_EQ(powint(2, -3), 0.125);
  EXPECT_EQ(powint(-3, 0), 1);
}

// Verdicts against dense sampling: a valid verdict needs a positive polynomial, and a sampled
// negative value needs an invalid verdict.
TEST(JacobianChecks, VerdictsAgreeWithDenseSampling) {
  std::mt19937_64 rng(61);
  std::uniform_real_distribution<double> coef(-0.6, 1.5);
  int valid = 0, invalid = 0;
  for (int D : {2, 3, 4})
    for (int d = 1; d <= 4; ++d)
      for (int trial = 0; trial < (D == 4 ? 6 : 12); ++trial) {
        const int n = lattice_count(D, d);
        std::vector<double> N(n);
        for (double& c : N) c = coef(rng);
        double low = 1e30;
        for (int s = 0; s < 300; ++s)
          low = std::min(low, value(D, d, N.data(), random_point(rng, D)));
        std::vector<double> work = N;
        for (int count : D == 2   ? std::vector<int>{2}
                         : D == 3 ? std::vector<int>{3, 4}
                                  : std::vector<int>{4, 8}) {
          std::copy(N.begin(), N.end(), work.begin());
          const double r =
              D == 2 ? CheckJacobianOnEdge(work.data(), d, 4, 0.5, 0.5)
              : D == 3
                  ? CheckJacobianOnTriangle(count, work.data(), d, 1.0 / 3, 1.0 / 3, 1.0 / 3, 2)
                  : CheckJacobianOnTetra(count, work.data(), d, 0.25, 0.25, 0.25, 0.25, 1);
          if (r > 0) {
            ++valid;
            EXPECT_GT(low, 0) << D << " " << d << " " << count;
          } else {
            ++invalid;
            EXPECT_EQ(r, -30000);
          }
          if (low < 0) {
            EXPECT_LT(r, 0) << D << " " << d << " " << count;
          }
        }
      }
  EXPECT_GT(valid, 0);
  EXPECT_GT(invalid, 0);
}

TEST(ValidityTests, TriangleCoefficientsWithRefinement) {
  // Degree 2: coefficients (0,2,0), (0,1,1), (0,0,2), (1,1,0), (1,0,1), (2,0,0).
  struct Case {
    double n[6];
    short refine;
    int want;
  };
  const Case cases[] = {
      {{1, 1, 1, -0.1, 1, 1}, 0, 1},  // edge (0,1) is (1, -0.1, 1)
      {{1, 1, 1, -0.1, 1, 1}, 1, 0}, {{1, 1, 1, -3, 1, 1}, 1, 1},
      {{1, 1, 1, 0, 1, 1}, 0, 0},  // an edge coefficient of 0 passes
      {{0, 1, 1, 1, 1, 1}, 1, 1},  // a vertex coefficient of 0 fails
  };
  for (const Case& c : cases) {
    double n[6], nedg[3];
    std::copy(c.n, c.n + 6, n);
    EXPECT_EQ(CheckTriangleValidity(2, n, nedg, c.refine), c.want) << c.n[3] << " " << c.refine;
  }
}

TEST(ValidityTests, P2ElementsByOrientation) {
  // Triangle nodes 1..3, midpoints 4..6; the tetrahedron adds vertex 7 and midpoints 8..10.
  const double crd[10][3] = {{0, 0, 0},   {1, 0, 0}, {0, 1, 0},   {0.5, 0, 0},   {0.5, 0.5, 0},
                             {0, 0.5, 0}, {0, 0, 1}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  const short plain = 0;
  int val = -1;
  const int tri[3] = {1, 2, 3}, p2[3] = {4, 5, 6}, rev[3] = {1, 3, 2}, p2rev[3] = {6, 5, 4};
  kr_checkval_p2tri(crd, tri, p2, &plain, &val);
  EXPECT_EQ(val, 0);
  kr_checkval_p2tri(crd, rev, p2rev, &plain, &val);
  EXPECT_EQ(val, 1);
  const int tet[4] = {1, 2, 3, 7}, p2tet[6] = {4, 5, 6, 8, 9, 10};
  const int tetrev[4] = {2, 1, 3, 7}, p2tetrev[6] = {4, 6, 5, 9, 8, 10};
  kr_checkval_p2tet(crd, tet, p2tet, &plain, &val);
  EXPECT_EQ(val, 0);
  kr_checkval_p2tet(crd, tetrev, p2tetrev, &plain, &val);
  EXPECT_EQ(val, 1);
}

// Cubic Jacobians of quadratic tetrahedra: every coefficient 1 but the listed ones. The verdict
// with refinement must agree with dense sampling; without it any negative coefficient condemns.
TEST(ValidityTests, TetrahedronCoefficientsWithRefinement) {
  std::mt19937_64 rng(71);
  const auto o = order(4, 3);
  auto at = [&](std::vector<int> g) {
    for (size_t p = 0; p < o.size(); ++p)
      if (o[p] == g) return static_cast<int>(p);
    return -1;
  };
  struct Case {
    std::vector<std::pair<std::vector<int>, double>> set;
    int plain, refined;
  };
  const Case cases[] = {
      {{{{2, 1, 0, 0}, -0.05}, {{1, 2, 0, 0}, -0.05}}, 1, 0},  // edge (0,1) dips, stays positive
      {{{{0, 1, 1, 1}, -0.1}}, 1, 0},                          // face opposite vertex 0
      {{{{2, 1, 0, 0}, -3}, {{1, 2, 0, 0}, -3}}, 1, 1},        // edge (0,1) negative inside
      {{{{1, 1, 1, 0}, -9}}, 1, 1},                            // face (0,1,2) negative inside
      {{{{0, 0, 0, 3}, 0}}, 1, 1},                             // a vertex coefficient of 0
      {{{{1, 0, 2, 0}, 0}}, 0, 0}};                            // an edge coefficient of 0
  for (const Case& c : cases) {
    std::vector<double> N(20, 1.0);
    for (const auto& [g, v] : c.set) N[at(g)] = v;
    double low = 1e30;
    for (int s = 0; s < 1500; ++s) low = std::min(low, value(4, 3, N.data(), random_point(rng, 4)));
    // The polynomial is positive where refinement proves it, and negative somewhere where it is
    // condemned, but for the vertex of exactly 0, which no sample reaches.
    if (c.set[0].second != 0) {
      EXPECT_EQ(c.refined == 0, low > 0) << "the case itself";
    }
    for (short refine : {0, 1}) {
      std::vector<double> n = N;
      double nedg[4], ntri[10];
      EXPECT_EQ(CheckTetraValidity(2, n.data(), nedg, ntri, refine), refine ? c.refined : c.plain)
          << c.set[0].second << " refine " << refine;
    }
  }
}

}  // namespace
