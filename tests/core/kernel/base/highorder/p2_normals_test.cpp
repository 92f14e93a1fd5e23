// Normals of curved P2 faces and of the boundary points around them; directional derivatives.
#include "core/kernel/base/highorder/p2_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace {

using dravik::test::host_jump;

// Six points: vertices 1..3 and edge nodes 4..6 of edges 12, 23, 31.
std::vector<double> face_points(const double a[3], const double b[3], const double c[3]) {
  std::vector<double> p(18);
  const double* v[3] = {a, b, c};
  for (int k = 0; k < 3; ++k)
    for (int x = 0; x < 3; ++x) {
      p[3 * k + x] = v[k][x];
      p[3 * (3 + k) + x] = (v[k][x] + v[(k + 1) % 3][x]) / 2;
    }
  return p;
}

struct Eval {
  double nor[3], area, deriv[6], coop[3];
};

Eval evaluate(const std::vector<double>& coord, const double bary[3], int ilag) {
  const int ndimn = 3, nnode = 3, nnodh = 3, npoin = static_cast<int>(coord.size() / 3);
  const int bface[3] = {1, 2, 3}, bfaho[3] = {4, 5, 6};
  Eval e{};
  p2_evalnor(&ndimn, &nnode, &nnodh, &npoin, bface, bfaho, coord.data(), e.nor, &e.area, e.deriv,
             bary, &ilag, e.coop);
  return e;
}

TEST(P2Normals, FlatFaceGetsItsPlaneNormalAndTwiceItsArea) {
  const double a[3] = {0.2, 0.1, 0}, b[3] = {1.4, 0.3, 0}, c[3] = {0.5, 1.1, 0};
  const auto coord = face_points(a, b, c);
  const double area = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
  const double bary[3] = {0.2, 0.5, 0.3};
  for (int ilag : {0, 1}) {
    const Eval e = evaluate(coord, bary, ilag);
    EXPECT_NEAR(e.nor[0], 0, 1e-15);
    EXPECT_NEAR(e.nor[1], 0, 1e-15);
    EXPECT_NEAR(e.nor[2], 1, 1e-15);
    EXPECT_NEAR(e.area, 2 * area, 1e-14);
  }
}

TEST(P2Normals, TangentsOfACurvedFaceAreTheDerivativesOfItsPoint) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0.2}, c[3] = {0, 1, -0.1};
  auto coord = face_points(a, b, c);
  coord[3 * 3 + 2] += 0.15, coord[3 * 4 + 0] += 0.1, coord[3 * 5 + 2] -= 0.2;
  const double h = 1e-6;
  for (int ilag : {0, 1}) {
    const double bary[3] = {0.3, 0.25, 0.45};
    const Eval e = evaluate(coord, bary, ilag);
    const double up[3] = {0.3 + h, 0.25, 0.45 - h}, um[3] = {0.3 - h, 0.25, 0.45 + h};
    const double vp[3] = {0.3, 0.25 + h, 0.45 - h}, vm[3] = {0.3, 0.25 - h, 0.45 + h};
    const Eval eu1 = evaluate(coord, up, ilag), eu0 = evaluate(coord, um, ilag);
    const Eval ev1 = evaluate(coord, vp, ilag), ev0 = evaluate(coord, vm, ilag);
    for (int x = 0; x < 3; ++x) {
      EXPECT_NEAR(e.deriv[x], (eu1.coop[x] - eu0.coop[x]) / (2 * h), 1e-8);
      EXPECT_NEAR(e.deriv[3 + x], (ev1.coop[x] - ev0.coop[x]) / (2 * h), 1e-8);
    }
    double dot1 = 0, dot2 = 0;
    for (int x = 0; x < 3; ++x) dot1 += e.nor[x] * e.deriv[x], dot2 += e.nor[x] * e.deriv[3 + x];
    EXPECT_NEAR(dot1, 0, 1e-14);
    EXPECT_NEAR(dot2, 0, 1e-14);
  }
}

TEST(P2Normals, ParallelTangentsEndTheRunWithTheOperatorCode) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {2, 0, 0};
  const auto coord = face_points(a, b, c);
  const double bary[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  int code = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { code = host_jump([&] { evaluate(coord, bary, 1); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find(" ## p2_evalnor called on face with nodes "), std::string::npos);
  EXPECT_NE(out.find(" ############## which has 0 jacobian at "), std::string::npos);
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// Runs of blanks as one blank.
std::string squeeze(const std::string& s) {
  std::string out;
  for (char ch : s)
    if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
  return out;
}

TEST(P2Normals, PointNormalsAndTheWarningsOfPointsWithoutOne) {
  // One flat counter-clockwise face (points 1..6), 16 lone points of type 0 and one of type -1.
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  std::vector<double> coord = face_points(a, b, c);
  const int lone = 16, npoin = 6 + lone + 1, nboun = npoin;
  coord.resize(3 * npoin, 5.0);
  const int ndimn = 3, nnode = 3, nnodh = 3, nconi = 4, nconr = 5, nface = 1;
  const int bface[3] = {1, 2, 3}, bfaho[3] = {4, 5, 6}, lfasu = 0;
  std::vector<int> bconi(nconi * nboun, 0), lpoib(npoin), pmark(npoin, 0);
  for (int p = 1; p <= npoin; ++p) bconi[nconi * (p - 1)] = p, lpoib[p - 1] = p;
  bconi[nconi * (npoin - 1) + 3] = -1;
  std::vector<double> bconr(nconr * nboun, 9.0), rface(3, 0.0);
  int mark = 7;
  const std::string out = dravik::test::capture_stdout([&] {
    p2_cheapnor2(&ndimn, &nnode, &nnodh, &nconi, &nconr, &npoin, &nface, &nboun, coord.data(),
                 bface, bfaho, &lfasu, rface.data(), bconi.data(), bconr.data(), &mark,
                 pmark.data(), lpoib.data());
  });
  EXPECT_NEAR(rface[2], 1, 1e-15);
  for (int p = 1; p <= 6; ++p) {
    EXPECT_NEAR(bconr[nconr * (p - 1) + 4], 1, 1e-15) << p;
    EXPECT_NEAR(bconr[nconr * (p - 1) + 2], 0, 1e-15) << p;
  }
  EXPECT_EQ(mark, 8);
  EXPECT_EQ(count(out, "  ##(1) WARNING: KR_CHEAPNOR2: FOR POINT "), 15);
  EXPECT_EQ(count(out, " --- NO MORE WARNINGS PRINTED "), 1);
  EXPECT_NE(out.find(" ## WARNING: KR_CHEAPNOR2: "), std::string::npos);
  EXPECT_EQ(out.find("ERROR"), std::string::npos);
  const std::string words = squeeze(out);
  EXPECT_NE(words.find("KR_CHEAPNOR2: 16 WARNINGS DETECTED"), std::string::npos);
  EXPECT_NE(words.find("\n 0 normal(s) corrected"), std::string::npos);
  EXPECT_EQ(out.find("INVALID/SLIVER"), std::string::npos);
  // Stamped: the lone points of type 0, not the one of negative type.
  for (int p = 7; p < npoin; ++p) EXPECT_EQ(pmark[p - 1], 8) << p;
  EXPECT_EQ(pmark[npoin - 1], 0);
  EXPECT_EQ(bconr[nconr * (npoin - 1) + 2], 0);
}

TEST(P2Normals, NoFaceSkipsTheComputation) {
  const int ndimn = 3, nnode = 3, nnodh = 3, nconi = 4, nconr = 5, npoin = 1, nface = 0, nboun = 1,
            lfasu = 0, bconi[4] = {1, 0, 0, 0}, lpoib[1] = {1};
  int mark = 0, pmark[1] = {0}, bface[3] = {0, 0, 0}, bfaho[3] = {0, 0, 0};
  double coord[3] = {0, 0, 0}, rface[3] = {0, 0, 0}, bconr[5] = {1, 1, 1, 1, 1};
  const std::string out = dravik::test::capture_stdout([&] {
    p2_cheapnor2(&ndimn, &nnode, &nnodh, &nconi, &nconr, &npoin, &nface, &nboun, coord, bface,
                 bfaho, &lfasu, rface, bconi, bconr, &mark, pmark, lpoib);
  });
  EXPECT_EQ(out, "  ## WARNING: NO BOUNDARY FACE: NORMALS COMPUTATION SKIPPED \n");
  EXPECT_EQ(bconr[2] + bconr[3] + bconr[4], 0);
  EXPECT_EQ(bconr[0], 1);
}

TEST(LineDerivatives, FirstAndSecondDerivativesAlongADirection) {
  // f(x) = sum a_i x_i + sum_{i<=k} c_ik x_i x_k at 0: gradient a, Hessian H_ii = 2 c_ii,
  // H_ik = c_ik, packed by columns of the upper triangle.
  const double a[3] = {1, -2, 0.5};
  const double c[3][3] = {{1.5, 0.3, -0.7}, {0, 2, 0.4}, {0, 0, -1}};
  const double hess[6] = {2 * c[0][0], c[0][1], 2 * c[1][1], c[0][2], c[1][2], 2 * c[2][2]};
  const double dir[3] = {0.3, -1.2, 0.8};
  auto f = [&](double t) {
    double x[3], s = 0;
    for (int i = 0; i < 3; ++i) x[i] = t * dir[i], s += a[i] * x[i];
    for (int i = 0; i < 3; ++i)
      for (int k = i; k < 3; ++k) s += c[i][k] * x[i] * x[k];
    return s;
  };
  const int nvar = 3, none = 0;
  double df = 0, d2f = 0;
  get_line_deriv(&nvar, a, hess, &df, &d2f, dir);
  EXPECT_NEAR(df, (f(1e-4) - f(-1e-4)) / 2e-4, 1e-9);
  EXPECT_NEAR(d2f, (f(0.1) - 2 * f(0) + f(-0.1)) / 0.01, 1e-9);
  get_line_deriv(&none, a, hess, &df, &d2f, dir);
  EXPECT_EQ(df, 0);
  EXPECT_EQ(d2f, 0);
}

}  // namespace
