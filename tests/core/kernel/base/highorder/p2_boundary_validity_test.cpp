// The report of invalid curved P2 boundary triangles of a plane mesh.
#include "core/kernel/base/highorder/p2_boundary_validity.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/highorder/p2_coefficients.h"

namespace {

// Triangles over the points of coord (x, y), edge nodes at the midpoints unless moved.
struct PlaneMesh {
  std::vector<double> coord;
  std::vector<int> bface, bfaho;
  int add(double x, double y) {
    coord.push_back(x), coord.push_back(y);
    return static_cast<int>(coord.size() / 2);
  }
  void triangle(int a, int b, int c) {
    const int v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) bface.push_back(v[k]);
    for (int k = 0; k < 3; ++k) {
      const int p = v[k] - 1, q = v[(k + 1) % 3] - 1;
      bfaho.push_back(
          add((coord[2 * p] + coord[2 * q]) / 2, (coord[2 * p + 1] + coord[2 * q + 1]) / 2));
    }
  }
  std::string report() {
    const int64_t izor = 0;
    const int ndimn = 2, npoin = static_cast<int>(coord.size() / 2),
              nface = static_cast<int>(bface.size() / 3), nnode = 3, nnodh = 3, jadeg = 2,
              nnocc = 6;
    int ierro = 0;
    const int none = 0;
    std::string out = dravik::test::capture_stdout([&] {
      kr_p2trivalidity(&izor, &ndimn, &npoin, &npoin, &nface, &nface, &nnode, &nnodh, coord.data(),
                       bface.data(), bfaho.data(), &none, &none, &jadeg, &nnocc, &ierro);
    });
    EXPECT_EQ(ierro, 0);
    return out;
  }
};

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t a = 0;
  for (size_t b; (b = s.find('\n', a)) != std::string::npos; a = b + 1)
    out.push_back(s.substr(a, b - a));
  return out;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

TEST(P2BoundaryValidity, CountsAndNamesTheFirstNegativeCoefficient) {
  PlaneMesh m;
  const int a = m.add(0, 0), b = m.add(1, 0), c = m.add(0, 1), d = m.add(1, 1);
  m.triangle(a, b, c);
  m.triangle(b, d, c);
  {
    const auto l = lines(m.report());
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(words(l[0]), (std::vector<std::string>{"Number", "of", "invalid", "P2", "triangles",
                                                     "for", "2D", "mesh", "0"}));
  }
  // Node of edge (1,2) of the first triangle at (0.5, 0.3); the second turned clockwise.
  m.coord[2 * (m.bfaho[0] - 1) + 1] = 0.3;
  std::swap(m.bface[4], m.bface[5]);
  const auto l = lines(m.report());
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(words(l[0]), (std::vector<std::string>{"p2", "triangle", "1", "is", "invalid"}));
  EXPECT_EQ(words(l[1]),
            (std::vector<std::string>{"bezier", "coefficients", "are", "0", "2", "0"}));
  EXPECT_NEAR(std::stod(words(l[2])[3]), -0.2, 1e-12);
  // The clockwise triangle fails at (0, 0, 2), first in scan order.
  EXPECT_EQ(words(l[3])[2], "2");
  EXPECT_EQ(words(l[4]),
            (std::vector<std::string>{"bezier", "coefficients", "are", "0", "0", "2"}));
  EXPECT_EQ(words(l[6]).back(), "2");
  EXPECT_EQ(words(l[6])[0], "Number");
}

TEST(P2BoundaryValidity, SameCoefficientsAsTheControlCoefficientEvaluator) {
  // (0,0), (1,0), (0,1), node of edge (1,2) at (0.5, 0.3): 1.0 at (0,0,2), 0.4 at (0,1,1),
  // -0.2 at (0,2,0), i.e. N[0..2] = -0.2, 0.4, 1.0.
  const double lag[6][3] = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},
                            {0.5, 0.3, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}};
  double bez[6][3], n[6];
  P2TriangleLagrangeToBezier(3, lag[0], bez[0]);
  ComputeP2TriangleControlCoefficients(bez, n);
  EXPECT_NEAR(n[0], -0.2, 1e-15);
  EXPECT_NEAR(n[1], 0.4, 1e-15);
  EXPECT_NEAR(n[2], 1.0, 1e-15);
}

TEST(P2BoundaryValidity, IndexHelpersRefuseOutsiders) {
  struct Case {
    int d, i, j, k, want;
  };
  for (const Case& c : {Case{2, 0, 2, 0, 1}, Case{2, 2, 0, 0, 6}, Case{2, 1, 0, 1, 5},
                        Case{2, 1, 1, 1, -1}, Case{2, 3, 0, -1, -1}}) {
    int got = 0;
    const std::string out =
        dravik::test::capture_stdout([&] { got = poscc(&c.d, &c.i, &c.j, &c.k); });
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(out.find("poscc : wrong parameters in input") != std::string::npos, c.want < 0);
  }
  const signed char ok[3] = {0, 1, 1}, bad[3] = {1, 1, 1};
  EXPECT_EQ(p2tribez2lag(&ok[0], &ok[1], &ok[2]), 5);
  int got = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { got = p2tribez2lag(&bad[0], &bad[1], &bad[2]); });
  EXPECT_EQ(got, -1);
  EXPECT_NE(out.find("p2tribez2lag : wrong parameters in input"), std::string::npos);
}

}  // namespace
