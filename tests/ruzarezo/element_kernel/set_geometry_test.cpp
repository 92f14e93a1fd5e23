// Reference node sets from the ordering tables: every row of edges, triangles and tetrahedra of
// degrees 2 to 10 against the recursive placement rule written out here, the conversion to
// reals as products with the double nearest 1/k, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "capture.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace {

using Pt = std::array<int, 4>;

Pt step(const Pt& from, const Pt& to, int k) {  // one lattice step of the degree-k element
  Pt p = from;
  for (int c = 0; c < 4; ++c) p[c] += (to[c] - from[c]) / k;
  return p;
}
Pt add(Pt a, const Pt& b, const Pt& o) {
  for (int c = 0; c < 4; ++c) a[c] += b[c] - o[c];
  return a;
}

void edge_nodes(const Pt& s, const Pt& e, int k, std::vector<Pt>& out) {
  for (int i = 1; i < k; ++i) {
    Pt p;
    for (int c = 0; c < 4; ++c) p[c] = (s[c] * (k - i) + e[c] * i) / k;
    out.push_back(p);
  }
}

// The triangle of degree k on lattice vertices a, b, c: vertices, edges, then the inner
// triangle of degree k - 3 on the vertices moved one step towards both others.
void triangle(int k, Pt a, Pt b, Pt c, std::vector<Pt>& out) {
  if (k < 0) return;
  if (k == 0) {
    out.push_back(a);
    return;
  }
  out.insert(out.end(), {a, b, c});
  edge_nodes(a, b, k, out), edge_nodes(b, c, k, out), edge_nodes(c, a, k, out);
  if (k >= 3)
    triangle(k - 3, add(step(a, b, k), step(a, c, k), a), add(step(b, c, k), step(b, a, k), b),
             add(step(c, a, k), step(c, b, k), c), out);
}

void tetrahedron(int k, std::array<Pt, 4> v, std::vector<Pt>& out) {
  if (k < 0) return;
  if (k == 0) {
    out.push_back(v[0]);
    return;
  }
  out.insert(out.end(), v.begin(), v.end());
  const int e[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (const auto& p : e) edge_nodes(v[p[0]], v[p[1]], k, out);
  if (k >= 3) {
    const int f[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    for (const auto& t : f) {
      const Pt &a = v[t[0]], &b = v[t[1]], &c = v[t[2]];
      triangle(k - 3, add(step(a, b, k), step(a, c, k), a), add(step(b, c, k), step(b, a, k), b),
               add(step(c, a, k), step(c, b, k), c), out);
    }
  }
  if (k >= 4) {
    std::array<Pt, 4> w;
    for (int i = 0; i < 4; ++i) {
      w[i] = v[i];
      for (int j = 0; j < 4; ++j)
        if (j != i) w[i] = add(w[i], step(v[i], v[j], k), v[i]);
    }
    tetrahedron(k - 4, w, out);
  }
}

TEST(SetGeometry, EveryTableRowFollowsTheRule) {
  for (int k = 2; k <= 10; ++k) {
    const double h = 1.0 / k;
    // Edges: 0, k, 1 .. k-1.
    std::vector<double> g(2 * (k + 1), -1);
    ASSERT_EQ(gpk_setGeometry(1, k, k + 1, g.data()), 1);
    std::vector<int> pos = {0, k};
    for (int i = 1; i < k; ++i) pos.push_back(i);
    for (int n = 0; n <= k; ++n) {
      EXPECT_EQ(g[2 * n], (k - pos[n]) * h);
      EXPECT_EQ(g[2 * n + 1], pos[n] * h);
    }
    std::vector<Pt> tri;
    triangle(k, {k, 0, 0, 0}, {0, k, 0, 0}, {0, 0, k, 0}, tri);
    g.assign(3 * tri.size(), -1);
    ASSERT_EQ(gpk_setGeometry(2, k, int(tri.size()), g.data()), 1);
    for (size_t n = 0; n < tri.size(); ++n)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(g[3 * n + c], tri[n][c] * h) << k << " " << n;
    std::vector<Pt> tet;
    tetrahedron(k, {Pt{k, 0, 0, 0}, Pt{0, k, 0, 0}, Pt{0, 0, k, 0}, Pt{0, 0, 0, k}}, tet);
    ASSERT_EQ(int(tet.size()), (k + 1) * (k + 2) * (k + 3) / 6);
    g.assign(4 * tet.size(), -1);
    ASSERT_EQ(gpk_setGeometry(3, k, int(tet.size()), g.data()), 1);
    for (size_t n = 0; n < tet.size(); ++n)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(g[4 * n + c], tet[n][c] * h) << k << " " << n;
  }
  // P10 triangle: the interior starts at row 31 (from 1) with (8,1,1) (1,8,1) (1,1,8) (7,2,1)
  // and ends with (4,3,3) (3,4,3) (3,3,4).
  std::vector<double> g(3 * 66);
  ASSERT_EQ(gpk_setGeometry(2, 10, 66, g.data()), 1);
  const int rows[][4] = {{31, 8, 1, 1}, {32, 1, 8, 1}, {33, 1, 1, 8}, {34, 7, 2, 1},
                         {64, 4, 3, 3}, {65, 3, 4, 3}, {66, 3, 3, 4}};
  for (const auto& r : rows)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g[3 * (r[0] - 1) + c], r[c + 1] * 0.1) << r[0];
  // Any dimension but 1 and 2 is a tetrahedron.
  std::vector<double> t4(40), t3(40);
  EXPECT_EQ(gpk_setGeometry(4, 2, 10, t4.data()), 1);
  gpk_setGeometry(3, 2, 10, t3.data());
  EXPECT_EQ(t4, t3);
}

TEST(SetGeometry, RefusalsAndMessages) {
  std::vector<double> g(80, -7.0);
  int r = -1;
  std::string out = dravik::test::capture_stdout([&] { r = gpk_setGeometry(3, 3, 10, g.data()); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, " Incompatible size for P3 Tet \n");
  EXPECT_EQ(g, std::vector<double>(80, -7.0));
  out = dravik::test::capture_stdout([&] { r = gpk_setGeometry(2, 10, 65, g.data()); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, " Incompatible size for P10 Tri \n");
  out = dravik::test::capture_stdout([&] { r = gpk_setGeometry(2, -1, 3, g.data()); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "  invalid solution degree -1 ! \n");
  // Degree 0 writes the Dim + 1 vertex rows: an array of one row is refused untouched.
  out = dravik::test::capture_stdout([&] { r = gpk_setGeometry(2, 0, 1, g.data()); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, std::vector<double>(80, -7.0));
  EXPECT_EQ(gpk_setGeometry(2, 0, 3, g.data()), 1);
  EXPECT_EQ(std::vector<double>(g.begin(), g.begin() + 9),
            (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  std::vector<double> big(3 * 78);
  out = dravik::test::capture_stdout([&] { r = gpk_setGeometry(2, 11, 78, big.data()); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(out, " Using pk gavrin ordering for order > 10  11 \n");
}

TEST(SetGeometry, PrintsNodes) {
  std::vector<double> g(18);
  gpk_setGeometry(2, 2, 6, g.data());
  const std::string out = dravik::test::capture_stdout([&] { gpk_printGeomtry(2, 6, g.data()); });
  size_t line = 0, at = 0;
  std::string fourth;
  while (line < 4) {
    const size_t end = out.find('\n', at);
    if (++line == 4) fourth = out.substr(at, end - at + 1);
    at = end + 1;
  }
  EXPECT_EQ(fourth, "  Node    4 :  0.5  0.5  0 \n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
}

}  // namespace
