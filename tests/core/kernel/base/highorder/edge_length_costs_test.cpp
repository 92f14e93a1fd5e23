// The curved edge-length cost of a node: its derivatives against central differences of the cost
// itself over a background whose metric varies, the straight edge by hand, the node off the
// background, the cavity sum counting each edge once, the validity constraints of a flat face,
// and the minimisation of one edge.
#include "core/kernel/curved/curved_surface/edge_length_costs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace edge_length_costs_test {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

// The square [-1, 2]^2 in two triangles (y < x and y > x), log-metrics at its corners.
struct Square {
  int npobk = 4, nfabk = 2, marbk = 0;
  std::vector<double> coobk = {-1, -1, 0, 2, -1, 0, 2, 2, 0, -1, 2, 0};
  std::vector<int> bfabk = {1, 2, 3, 0, 1, 3, 4, 0};
  std::vector<int> fsubk = {0, 2, 0, 0, 0, 0, 1, 0};
  std::vector<int> lfabk = {1, 1};
  std::vector<int> fmrbk = {0, 0};
  std::vector<double> metbk = std::vector<double>(24, 0.0);
};

// One cost evaluation with a fresh node state.
struct Cost {
  Square* bk;
  double lmet20[3] = {0, 0, 0}, lmet02[3] = {0, 0, 0};
  int nquad = 20, iprt = 0;
  double lens0a = 1.0;
  double f = 0, g[2] = {0, 0}, h[3] = {0, 0, 0}, ifdst = -1, lmet11[3] = {0, 0, 0};
  int ierro = 0;
  void at(const double* p20, const double* p11, const double* p02) {
    const int ndimn = 3, nnode = 3, npoin = 0, yes = 1;
    int ibasb = 1, ibk1 = 0, ibk2 = 0, ibk3 = 0;
    double m1[3], m2[3], m3[3], ar = 0, au = 0, av = 0, aw = 0;
    const double p[3] = {p11[0], p11[1], 0.0};
    fgh_p2len2d(&ndimn, &nnode, &npoin, nullptr, &bk->npobk, &bk->nfabk, bk->coobk.data(),
                bk->metbk.data(), bk->bfabk.data(), bk->lfabk.data(), bk->fsubk.data(), &bk->marbk,
                bk->fmrbk.data(), &ibasb, p20, p, p02, lmet20, lmet11, lmet02, &ibk1, &ibk2, &ibk3,
                m1, m2, m3, &ar, &au, &av, &aw, &lens0a, &nquad, &yes, &yes, &iprt, &f, g, h,
                &ifdst, &ierro);
  }
};

TEST(EdgeLengthCost, DerivativesMatchCentralDifferencesOverAVaryingMetric) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> lm(-0.5, 0.5), off(-0.08, 0.08);
  Square bk;
  for (int v = 0; v < 4; ++v) {
    bk.metbk[6 * v] = lm(gen);
    bk.metbk[6 * v + 1] = 0.5 * lm(gen);
    bk.metbk[6 * v + 3] = lm(gen);
  }
  for (int trial = 0; trial < 12; ++trial) {
    Cost c{&bk};
    for (int k = 0; k < 3; ++k) {
      c.lmet20[k] = k == 1 ? 0.3 * lm(gen) : lm(gen);
      c.lmet02[k] = k == 1 ? 0.3 * lm(gen) : lm(gen);
    }
    // Below the diagonal, away from it: one background triangle holds every nearby node.
    const double p20[3] = {0.3 + off(gen), -0.4 + off(gen), 0};
    const double p02[3] = {1.2 + off(gen), 0.1 + off(gen), 0};
    const double p11[2] = {0.5 * (p20[0] + p02[0]) + off(gen),
                           0.5 * (p20[1] + p02[1]) - 0.1 + off(gen)};
    c.at(p20, p11, p02);
    ASSERT_EQ(c.ierro, 0);
    const double f = c.f, g[2] = {c.g[0], c.g[1]}, h[3] = {c.h[0], c.h[1], c.h[2]};
    const double eps = 1e-6;
    double gfd[2], hfd[2][2];
    for (int k = 0; k < 2; ++k) {
      double pp[2] = {p11[0], p11[1]}, pm[2] = {p11[0], p11[1]};
      pp[k] += eps;
      pm[k] -= eps;
      Cost a{c}, b{c};
      a.at(p20, pp, p02);
      b.at(p20, pm, p02);
      gfd[k] = (a.f - b.f) / (2 * eps);
      for (int i = 0; i < 2; ++i) hfd[k][i] = (a.g[i] - b.g[i]) / (2 * eps);
    }
    const double gs = std::hypot(g[0], g[1]) + f;
    const double hs = std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) + f;
    EXPECT_NEAR(g[0], gfd[0], 1e-5 * gs) << trial;
    EXPECT_NEAR(g[1], gfd[1], 1e-5 * gs) << trial;
    EXPECT_NEAR(h[0], hfd[0][0], 1e-5 * hs) << trial;
    EXPECT_NEAR(h[1], hfd[0][1], 1e-5 * hs) << trial;
    EXPECT_NEAR(h[1], hfd[1][0], 1e-5 * hs) << trial;
    EXPECT_NEAR(h[2], hfd[1][1], 1e-5 * hs) << trial;
  }
}

TEST(EdgeLengthCost, StraightEdgeInTheIdentityMetricByHand) {
  Square bk;
  for (int nquad : {1, 4, 20}) {
    Cost c{&bk};
    c.nquad = nquad;
    const double a[3] = {0, 0, 0}, n[2] = {0.5, 0}, b[3] = {1, 0, 0};
    c.at(a, n, b);
    EXPECT_EQ(c.ierro, 0);
    EXPECT_NEAR(c.f, 1.0, 1e-15);
    EXPECT_NEAR(c.g[0], 0.0, 1e-14);
    EXPECT_NEAR(c.g[1], 0.0, 1e-14);
    // d2/dx2 vanishes (moving the node along the chord keeps the length); d2/dy2 is the
    // trapezoidal sum of (4 - 8t)^2.
    double s = 0.0;
    for (int k = 0; k < nquad; ++k) {
      const double t0 = double(k) / nquad, t1 = double(k + 1) / nquad;
      s += (std::pow(4 - 8 * t0, 2) + std::pow(4 - 8 * t1, 2)) / (2.0 * nquad);
    }
    EXPECT_NEAR(c.h[0], 0.0, 1e-13);
    EXPECT_NEAR(c.h[1], 0.0, 1e-13);
    EXPECT_NEAR(c.h[2], s, 1e-12 * s);
  }
}

TEST(EdgeLengthCost, NodeOffTheBackgroundIsPenalised) {
  Square bk;
  const double a[3] = {0, 0, 0}, n[2] = {5, 5}, b[3] = {1, 0, 0};
  Cost c{&bk};
  c.at(a, n, b);
  EXPECT_EQ(c.ierro, 3);
  EXPECT_NEAR(c.ifdst, std::sqrt(18.0), 1e-12);  // the corner (2, 2) is nearest
  EXPECT_NEAR(c.f, 19.0, 1e-10);
  EXPECT_NEAR(c.g[0], 6.0, 1e-10);
  EXPECT_NEAR(c.g[1], 6.0, 1e-10);
  Cost d{&bk};
  d.lens0a = -1.0;
  d.at(a, n, b);
  EXPECT_EQ(d.ierro, 1);
}

// The node's state is the caller's between calls: a node that crossed into the other triangle
// is located again, its log-metric interpolated there, and it costs what a fresh state gives.
TEST(EdgeLengthCost, KeptStateFollowsANodeIntoTheOtherTriangle) {
  Square bk;
  const double corner[4][3] = {
      {0.3, 0.1, -0.2}, {-0.4, 0.0, 0.5}, {0.1, -0.2, 0.2}, {0.6, 0.3, -0.5}};
  for (int v = 0; v < 4; ++v) {
    bk.metbk[6 * v] = corner[v][0];
    bk.metbk[6 * v + 1] = corner[v][1];
    bk.metbk[6 * v + 3] = corner[v][2];
  }
  const dravik::detail::BackgroundFaces faces{.npobk = bk.npobk,
                                              .nfabk = bk.nfabk,
                                              .bfabk = bk.bfabk.data(),
                                              .lfabk = bk.lfabk.data(),
                                              .fsubk = bk.fsubk.data(),
                                              .marbk = &bk.marbk,
                                              .fmrbk = bk.fmrbk.data(),
                                              .coobk = bk.coobk.data(),
                                              .metbk = bk.metbk.data()};
  const double a[3] = {0, 0.5, 0}, b[3] = {1, 0.5, 0}, lmet20[3] = {0.2, 0, 0.1},
               lmet02[3] = {-0.1, 0.05, 0.3};
  struct State {
    int ibasb = 1, ibk[3] = {0, 0, 0};
    double m[3][3] = {}, ar = 0, au = 0, av = 0, aw = 0;
    dravik::detail::BackgroundNode node() {
      return {.ibasb = ibasb,
              .ibk1 = ibk[0],
              .ibk2 = ibk[1],
              .ibk3 = ibk[2],
              .metbk1 = m[0],
              .metbk2 = m[1],
              .metbk3 = m[2],
              .arbak = ar,
              .aubak = au,
              .avbak = av,
              .awbak = aw};
    }
  };
  struct Result {
    double f = 0, g[2] = {0, 0}, h[3] = {0, 0, 0}, ifdst = -1, lmet11[3] = {0, 0, 0};
    int ierro = -1;
  };
  auto cost = [&](State& s, const double* p11) {
    Result r;
    r.ierro = dravik::detail::curved_edge_cost(
        faces, s.node(),
        {.coop20 = a,
         .lag11 = p11,
         .coop02 = b,
         .lmet20 = lmet20,
         .lmet11 = r.lmet11,
         .lmet02 = lmet02},
        1.0, 8, 1, 1, 0, {.fopt = r.f, .gopt = r.g, .hess = r.h, .ifdst = r.ifdst});
    return r;
  };
  State kept;
  const double below[3] = {0.5, 0.2, 0}, above[3] = {0.5, 0.8, 0};
  ASSERT_EQ(cost(kept, below).ierro, 0);
  EXPECT_EQ(kept.ibasb, 1);
  EXPECT_EQ((std::array<int, 3>{kept.ibk[0], kept.ibk[1], kept.ibk[2]}),
            (std::array<int, 3>{1, 2, 3}));
  const Result moved = cost(kept, above);
  ASSERT_EQ(moved.ierro, 0);
  EXPECT_EQ(kept.ibasb, 2);
  EXPECT_EQ((std::array<int, 3>{kept.ibk[0], kept.ibk[1], kept.ibk[2]}),
            (std::array<int, 3>{1, 3, 4}));
  // (0.5, 0.8) = 0.4 (-1, -1) + 0.5 (2, 2) + 0.1 (-1, 2).
  for (int k = 0; k < 3; ++k) {
    const double want = 0.4 * corner[0][k] + 0.5 * corner[2][k] + 0.1 * corner[3][k];
    EXPECT_NEAR(moved.lmet11[k], want, 1e-14) << k;
  }
  State fresh;
  const Result first = cost(fresh, above);
  ASSERT_EQ(first.ierro, 0);
  EXPECT_EQ(moved.f, first.f);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(moved.g[k], first.g[k]) << k;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(moved.h[k], first.h[k]) << k;
}

// Two faces (A, B, C) and (B, A, D) sharing AB, whose node N is the only variable.
struct Cavity {
  // points: A, B, C, D, N (AB), BC, CA, AD, DB
  std::vector<double> coord = {0,    0,    0, 1,    0,    0, 0.5,  0.8,  0,
                               0.5,  -0.8, 0, 0.5,  0.1,  0, 0.75, 0.4,  0,
                               0.25, 0.4,  0, 0.25, -0.4, 0, 0.75, -0.4, 0};
  std::vector<double> met;
  std::vector<int> bfacl = {1, 2, 3, 2, 1, 4};
  std::vector<int> bfahl = {5, 6, 7, 5, 8, 9};
  std::vector<int> fsufl = {0, 0, 2, 0, 0, 1};
  std::vector<int> pmark = {0, 0, 0, 0, 11, 0, 0, 0, 0};
  int mark = 10;
  Cavity() {
    for (int p = 0; p < 9; ++p) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
  }
};

TEST(EdgeLengthCost, CavitySumCountsASharedEdgeOnce) {
  Square bk;
  Cavity cv;
  const int ndimn = 3, ndimv = 2, nnode = 3, nnodh = 3, npoin = 9, npopt = 1, nfopt = 2;
  const int yes = 1, power = 2, nquad = 30, iprt = 0;
  int markl = 0, niter = 0, ierro = 0, ibasb = 1;
  std::vector<int> fmarkl(2, 0);
  double xopt[2] = {0.5, 0.1}, fopt = 0, gopt[2], hess[3];
  const double bary[4] = {1.0, 1.0, 1.0, 3.0};
  const int ifclbk[1] = {1};
  fgh_p2lencav2d(&ndimn, &ndimv, &nnode, &nnodh, &npoin, cv.coord.data(), cv.met.data(), &cv.mark,
                 cv.pmark.data(), &bk.npobk, &bk.nfabk, bk.bfabk.data(), bk.lfabk.data(),
                 bk.fsubk.data(), &bk.marbk, bk.fmrbk.data(), &ibasb, bk.coobk.data(),
                 bk.metbk.data(), &npopt, &nfopt, cv.bfacl.data(), cv.bfahl.data(), cv.fsufl.data(),
                 xopt, &markl, fmarkl.data(), &yes, &yes, &fopt, gopt, hess, &power, bary, ifclbk,
                 &nquad, &iprt, &niter, &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(niter, 1);
  Cost c{&bk};
  c.nquad = nquad;
  c.at(&cv.coord[0], xopt, &cv.coord[3]);
  const double len = c.f;
  EXPECT_NEAR(fopt, (1 + len) * (1 + len), 1e-13);
  EXPECT_NEAR(gopt[0], 2 * (1 + len) * c.g[0], 1e-13);
  EXPECT_NEAR(gopt[1], 2 * (1 + len) * c.g[1], 1e-13);
  EXPECT_NEAR(hess[2], 2 * (1 + len) * (c.h[2] + c.g[1] * c.g[1] / (1 + len)), 1e-12);
  // The arc through (0,0), (0.5,0.1), (1,0), measured as a fine polyline.
  double arc = 0.0;
  for (int k = 0; k < 4000; ++k) {
    auto y = [](double t) { return 0.4 * t * (1 - t); };
    const double t0 = k / 4000.0, t1 = (k + 1) / 4000.0;
    arc += std::hypot(t1 - t0, y(t1) - y(t0));
  }
  EXPECT_NEAR(len, arc, 1e-3);

  // A neighbour beyond the local faces ends the run.
  cv.fsufl[2] = 5;
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      fgh_p2lencav2d(&ndimn, &ndimv, &nnode, &nnodh, &npoin, cv.coord.data(), cv.met.data(),
                     &cv.mark, cv.pmark.data(), &bk.npobk, &bk.nfabk, bk.bfabk.data(),
                     bk.lfabk.data(), bk.fsubk.data(), &bk.marbk, bk.fmrbk.data(), &ibasb,
                     bk.coobk.data(), bk.metbk.data(), &npopt, &nfopt, cv.bfacl.data(),
                     cv.bfahl.data(), cv.fsufl.data(), xopt, &markl, fmarkl.data(), &yes, &yes,
                     &fopt, gopt, hess, &power, bary, ifclbk, &nquad, &iprt, &niter, &ierro);
    });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find(" WRONG IFVOI LOC IN cstr_p2valcavc2d"), std::string::npos);
}

TEST(EdgeLengthCost, FlatFaceConstraintsAndTheirGradients) {
  // (0,0), (1,0), (0,1) with nodes 4, 5, 6 on (1,2), (2,3), (3,1); nodes 4 and 5 are variables.
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0};
  const std::vector<int> bfacl = {1, 2, 3}, bfahl = {4, 5, 6}, fsufl = {0, 0, 0}, fbasl = {0};
  const std::vector<int> pmark = {0, 0, 0, 11, 12, 0};
  const std::vector<int> cstrfa = {1, 2, 3, 4, 5, 6};
  const int ndimn = 3, ndimv = 2, nnode = 3, nnodh = 3, npoin = 6, mark = 10, npopt = 2;
  const int nfopt = 1, ncstr = 6, yes = 1, iprt = 0;
  const double jmin = 0.0;
  auto constraints = [&](const double* xopt, double* vcstr, double* gcstr) {
    int markl = 0, ierro = 0;
    int fmarkl[1] = {0};
    cstr_p2valcavc2d(&ndimn, &ndimv, &nnode, &nnodh, &npoin, coord.data(), &mark, pmark.data(),
                     &npopt, &nfopt, bfacl.data(), bfahl.data(), fsufl.data(), xopt, fbasl.data(),
                     cstrfa.data(), &markl, fmarkl, &ncstr, vcstr, gcstr, &yes, &jmin, &iprt,
                     &ierro);
  };
  double xopt[4] = {0.5, 0, 0.5, 0.5}, v[6], g[24];
  constraints(xopt, v, g);
  for (int a = 0; a < 6; ++a) EXPECT_NEAR(v[a], -1.0, 1e-15) << a;  // J_a / A = 1
  // Curved: the gradients are those of the constraint values in the variable nodes.
  xopt[0] = 0.55;
  xopt[1] = -0.07;
  xopt[2] = 0.45;
  xopt[3] = 0.58;
  constraints(xopt, v, g);
  const double eps = 1e-6;
  for (int q = 0; q < 4; ++q) {
    double xp[4], xm[4], vp[6], vm[6], gg[24];
    std::copy(xopt, xopt + 4, xp);
    std::copy(xopt, xopt + 4, xm);
    xp[q] += eps;
    xm[q] -= eps;
    constraints(xp, vp, gg);
    constraints(xm, vm, gg);
    for (int r = 0; r < 6; ++r) {
      // gcstr(ndimv, npopt, ncstr): entry (q % 2, q / 2, r)
      EXPECT_NEAR(g[q + 4 * r], (vp[r] - vm[r]) / (2 * eps), 1e-7) << q << " " << r;
    }
  }
}

TEST(EdgeLengthCost, OneEdgeMinimisationKeepsTheBestNodeItMet) {
  // The node starts off the chord of (0,0)-(1,0) in the identity metric. Full Newton steps may
  // run off along the flat direction of the chord; whatever the last step, the node and length
  // returned are the best evaluated: a length on the background, below the start's.
  Square bk;
  const int ndimn = 3, nnode = 3, npoin = 0, nquad = 20, iprt = 0;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, ident[6] = {1, 0, 0, 1, 0, 1};
  for (int maxit : {1, 2, 5, 60}) {
    double node[3] = {0.5, 0.2, 0}, optlen = 0;
    int ibasb = 1, ierro = 0;
    p2_optimlenedge2d_topo(&ndimn, &nnode, &npoin, nullptr, nullptr, &bk.npobk, &bk.nfabk,
                           bk.coobk.data(), bk.metbk.data(), bk.bfabk.data(), bk.lfabk.data(),
                           bk.fsubk.data(), &bk.marbk, bk.fmrbk.data(), &ibasb, a, node, b, ident,
                           ident, ident, &maxit, &nquad, &optlen, &iprt, &ierro);
    Cost c{&bk};
    c.nquad = nquad;
    const double start[2] = {0.5, 0.2};
    c.at(a, start, b);
    const double f0 = c.f;
    c.at(a, node, b);
    EXPECT_EQ(c.ierro, 0) << maxit;
    EXPECT_NEAR(c.f, optlen, 1e-14) << maxit;
    EXPECT_LE(optlen, f0) << maxit;
    if (maxit >= 2) {
      EXPECT_LT(optlen, f0) << maxit;
      EXPECT_LT(std::fabs(node[1]), 0.2) << maxit;
    }
  }
}

}  // namespace edge_length_costs_test
