// The small minimisers: the line-search Newton by reverse communication at the edges of its
// protocol (start, step judging, Hessian correction, trajectory correction), the plain Newton
// routines and the bisection, on problems whose answer is known by hand.
#include "core/kernel/base/highorder/newton_minimisers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "capture.h"

namespace newton_minimisers_test {

using dravik::test::capture_stdout;

// Cost, gradient and packed Hessian at x (two variables unless said otherwise).
using Cost = std::function<void(const double* x, double* f, double* g, double* h)>;

// One minimisation with the line-search Newton, the caller's side of the protocol.
struct SearchDir {
  int nvar = 2, corrtrj = 0, niter = 0, maxit = 100, iprt = 0, iflag = 0, ihess = 0;
  int nrwrk = 100, niwrk = 100, ierro = 0;
  double xtol = 1e-12, stpmin = 1e-12, wlfc1 = -1.0, wlfc2 = -1.0, ratnew = 1.0;
  double xcur[3] = {0, 0, 0}, fcur = 0, gcur[3] = {0, 0, 0}, hess[6] = {1, 0, 1, 0, 0, 0};
  double xopt[3] = {0, 0, 0}, fopt = 0;
  std::vector<double> rwork = std::vector<double>(100, 0.0);
  std::vector<int> iwork = std::vector<int>(100, 0);

  void call() {
    optim_newton_drivertype_searchdir(&nvar, xcur, &fcur, gcur, hess, &xtol, &stpmin, &corrtrj,
                                      &wlfc1, &wlfc2, &ratnew, &niter, &maxit, &iprt, &iflag,
                                      &ihess, &nrwrk, rwork.data(), &niwrk, iwork.data(), xopt,
                                      &fopt, &ierro);
  }
  // Evaluates as the protocol asks and calls again until the end; returns the evaluations.
  int run(const Cost& cost) {
    int evals = 0;
    iflag = 0;
    for (call(); ierro <= 0 && iflag >= 1; call()) {
      double h[6];
      cost(xcur, &fcur, gcur, h);
      if (ihess == 1) std::copy(h, h + 6, hess);
      ++evals;
    }
    return evals;
  }
};

void rosenbrock(const double* x, double* f, double* g, double* h) {
  const int n = 2;
  const int64_t data = 0;
  int ierro = 0;
  fopt_testnewton(&n, x, f, g, h, &data, &ierro);
}

// f = (x - c)^T A (x - c) + 1 with A = [[3, 1], [1, 2]], minimum 1 at c.
constexpr double kC[2] = {0.3, -0.7};
void quadratic(const double* x, double* f, double* g, double* h) {
  const double e0 = x[0] - kC[0], e1 = x[1] - kC[1];
  *f = 3 * e0 * e0 + 2 * e0 * e1 + 2 * e1 * e1 + 1.0;
  g[0] = 6 * e0 + 2 * e1;
  g[1] = 2 * e0 + 4 * e1;
  h[0] = 6;
  h[1] = 2;
  h[2] = 4;
}

// The eigenvalues of a packed symmetric 2x2 matrix, ascending.
void eig2(const double* h, double* l) {
  const double m = 0.5 * (h[0] + h[2]);
  const double r = std::sqrt(0.25 * (h[0] - h[2]) * (h[0] - h[2]) + h[1] * h[1]);
  l[0] = m - r;
  l[1] = m + r;
}

// R diag(a, b) R^T, R the rotation by t: eigenvector (cos t, sin t) for a.
void rotated(double a, double b, double t, double* h) {
  const double c = std::cos(t), s = std::sin(t);
  h[0] = a * c * c + b * s * s;
  h[1] = (a - b) * c * s;
  h[2] = a * s * s + b * c * c;
}

// Started at x0 = (0, 0), f0 = 1, g0 = (-1, 0), H = I: direction (1, 0), slope -1, first trial
// at (1, 0) with step 1.
SearchDir at_first_trial() {
  SearchDir s;
  s.call();
  s.fcur = 1.0;
  s.gcur[0] = -1.0;
  s.gcur[1] = 0.0;
  s.call();
  return s;
}

TEST(NewtonSearchDir, ConvexQuadraticEndsAtTheThirdCallAtTheMinimiser) {
  SearchDir s;
  s.xcur[0] = 2.0;
  s.xcur[1] = 1.5;
  s.call();
  EXPECT_EQ(s.iflag, 1);
  EXPECT_EQ(s.niter, 1);
  EXPECT_EQ(s.ihess, 1);
  quadratic(s.xcur, &s.fcur, s.gcur, s.hess);
  s.call();
  EXPECT_EQ(s.iflag, 2);
  EXPECT_NEAR(s.xcur[0], kC[0], 1e-14);
  EXPECT_NEAR(s.xcur[1], kC[1], 1e-14);
  quadratic(s.xcur, &s.fcur, s.gcur, s.hess);
  s.call();
  EXPECT_EQ(s.iflag, 0);
  EXPECT_EQ(s.ierro, -1);
  EXPECT_EQ(s.niter, 3);
  EXPECT_NEAR(s.xopt[0], kC[0], 1e-14);
  EXPECT_NEAR(s.xopt[1], kC[1], 1e-14);
  EXPECT_DOUBLE_EQ(s.fopt, 1.0);
}

TEST(NewtonSearchDir, CallBoundAndWorkspaceAtTheirEdges) {
  SearchDir s;
  s.maxit = 1;
  s.call();
  EXPECT_EQ(s.niter, 1);
  EXPECT_EQ(s.iflag, 1);
  quadratic(s.xcur, &s.fcur, s.gcur, s.hess);
  s.call();
  EXPECT_EQ(s.iflag, 0);

  struct Case {
    int nvar, nrwrk, ierro, iflag;
  } cases[] = {{2, 24, 3, 0}, {2, 25, 0, 1}, {1, 13, 3, 0}, {1, 14, 0, 1}, {3, 36, 0, 1}};
  for (const Case& c : cases) {
    SearchDir t;
    t.nvar = c.nvar;
    t.nrwrk = c.nrwrk;
    t.ierro = 99;
    t.call();
    EXPECT_EQ(t.ierro, c.ierro) << c.nvar << " " << c.nrwrk;
    EXPECT_EQ(t.iflag, c.iflag) << c.nvar << " " << c.nrwrk;
  }
}

TEST(NewtonSearchDir, IndefiniteHessianIsCorrectedAndSingularOneRefused) {
  SearchDir s;
  s.call();
  const double t = 0.4;
  rotated(2.0, -1.0, t, s.hess);
  s.fcur = 3.0;
  s.gcur[0] = 0.5;
  s.gcur[1] = -0.25;
  s.call();
  EXPECT_LE(s.ierro, 0);
  double l[2];
  eig2(s.hess, l);
  EXPECT_NEAR(l[0], 0.2, 1e-13);
  EXPECT_NEAR(l[1], 2.0, 1e-13);
  // The eigenvector of the kept eigenvalue is still one.
  const double c = std::cos(t), sn = std::sin(t);
  EXPECT_NEAR(s.hess[0] * c + s.hess[1] * sn, 2.0 * c, 1e-13);
  EXPECT_NEAR(s.hess[1] * c + s.hess[2] * sn, 2.0 * sn, 1e-13);

  SearchDir z;
  z.call();
  z.hess[0] = z.hess[1] = z.hess[2] = 0.0;
  z.fcur = 1.0;
  z.gcur[0] = 1.0;
  const double x0 = z.xcur[0];
  // The caller decides what a singular Hessian means: the lines are a trace, silent at 0.
  for (int iprt : {0, 1}) {
    z.iprt = iprt;
    const std::string out = capture_stdout([&] { z.call(); });
    EXPECT_EQ(z.ierro, 2);
    EXPECT_EQ(z.iflag, 1);
    EXPECT_EQ(z.xcur[0], x0);
    EXPECT_EQ(out.find(" newton invmat ierro ") != std::string::npos, iprt > 0) << out;
    EXPECT_EQ(out.find(" input -> hess ") != std::string::npos, iprt > 0) << out;
  }
}

// One variable with a non-positive second derivative steps by -0.001 g and searches at once.
TEST(NewtonSearchDir, OneVariableWithoutCurvatureTakesASmallGradientStep) {
  SearchDir s;
  s.nvar = 1;
  s.xcur[0] = 0.5;
  s.call();
  s.hess[0] = -1.0;
  s.fcur = 1.0;
  s.gcur[0] = 0.01;
  s.call();
  EXPECT_EQ(s.ierro, 0);
  EXPECT_EQ(s.iflag, 2);
  EXPECT_DOUBLE_EQ(s.xcur[0], 0.5 - 1e-5);
}

TEST(NewtonSearchDir, LargeDecreaseIsAcceptedWhateverTheOtherConditions) {
  // A slope of -5000 at the trial fails both the decrease bound and the curvature test.
  struct Case {
    double fcur;
    bool accepted;
  } cases[] = {{0.85, true}, {0.95, false}};
  for (const Case& c : cases) {
    SearchDir s = at_first_trial();
    s.fcur = c.fcur;
    s.gcur[0] = -5000.0;
    s.call();
    if (c.accepted) {
      EXPECT_EQ(s.ierro, -1);
      // The Hessian was evaluated with the trial: the next line search starts there at once.
      EXPECT_EQ(s.iflag, 2);
      EXPECT_DOUBLE_EQ(s.rwork[0], c.fcur);
      EXPECT_DOUBLE_EQ(s.xcur[0], 1.0 + 5000.0);
    } else {
      EXPECT_EQ(s.ierro, 0);
      EXPECT_EQ(s.iflag, 2);
      EXPECT_DOUBLE_EQ(s.rwork[1], 0.6);
    }
  }
}

TEST(NewtonSearchDir, RejectedStepsShrinkAndDropTheHessianOnlyFromTheFullStep) {
  SearchDir s = at_first_trial();
  EXPECT_EQ(s.ihess, 1);
  s.fcur = 2.0;
  s.call();
  EXPECT_EQ(s.iflag, 2);
  EXPECT_DOUBLE_EQ(s.rwork[1], 0.6);
  EXPECT_EQ(s.ihess, 0);
  EXPECT_DOUBLE_EQ(s.xcur[0], 0.6);
  s.ihess = 1;  // the caller may still evaluate it: a step of 0.6 leaves the flag alone
  s.call();
  EXPECT_DOUBLE_EQ(s.rwork[1], 0.36);
  EXPECT_EQ(s.ihess, 1);
  EXPECT_DOUBLE_EQ(s.xcur[0], 0.36);
  s.stpmin = 0.3;
  s.call();
  EXPECT_EQ(s.iflag, 0);
}

TEST(NewtonSearchDir, DecreaseConstantIsKeptBelowTheCurvatureOne) {
  // Trial with slope -0.05 and f = 1 - 0.05 T: accepted exactly when c1 <= T.
  struct Case {
    double wlfc1, wlfc2, t;
    bool accepted;
  } cases[] = {{0.95, 0.9, 0.8, false},  {0.95, 0.9, 0.92, true},   {1.2, 0.5, 0.45, false},
               {1.2, 0.5, 0.55, true},   {-1.0, -1.0, 5e-5, false}, {-1.0, -1.0, 2e-4, true},
               {0.3, -1.0, 0.29, false}, {0.3, -1.0, 0.31, true}};
  for (const Case& c : cases) {
    SearchDir s = at_first_trial();
    s.wlfc1 = c.wlfc1;
    s.wlfc2 = c.wlfc2;
    s.fcur = 1.0 - 0.05 * c.t;
    s.gcur[0] = -0.05;
    s.call();
    EXPECT_EQ(s.ierro == -1, c.accepted) << c.wlfc1 << " " << c.wlfc2 << " " << c.t;
  }
}

TEST(NewtonSearchDir, TrajectoryCorrectionAveragesAZigZagAndRestartsWithAStepOf8) {
  // Three directions and iterates of a zig-zag already stored, the fourth computed now.
  for (int corrtrj : {1, 0}) {
    SearchDir s;
    s.corrtrj = corrtrj;
    s.call();
    const double dirs[3][2] = {{1, -2}, {1, 2}, {1, -2}};
    const double its[3][2] = {{0, 1}, {1, -1}, {2, 1}};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 2; ++i) {
        s.rwork[9 + 2 * j + i] = dirs[j][i];
        s.rwork[17 + 2 * j + i] = its[j][i];
      }
    }
    s.iwork[0] = 3;
    s.iwork[1] = 3;
    s.iwork[2] = 5;
    s.niter = 11;
    s.xcur[0] = 3.0;
    s.xcur[1] = -1.0;
    s.fcur = 5.0;
    s.gcur[0] = -1.0;
    s.gcur[1] = -2.0;
    s.call();
    if (corrtrj == 0) {
      EXPECT_EQ(s.iflag, 2);
      EXPECT_DOUBLE_EQ(s.rwork[1], 1.0);
      continue;
    }
    // Centroid (1.5, 0) pushed by |(3,-1) - (0,1)| along the mean direction (1, 0); the mean
    // unit direction times the length of the shortest stored direction, sqrt5: (1, 0).
    ASSERT_EQ(s.iflag, 4);
    EXPECT_EQ(s.iwork[2], 0);
    EXPECT_NEAR(s.xcur[0], 1.5 + std::sqrt(13.0), 1e-14);
    EXPECT_NEAR(s.xcur[1], 0.0, 1e-14);
    const double xc = s.xcur[0];
    s.fcur = 4.0;
    s.call();
    EXPECT_EQ(s.iflag, 2);
    EXPECT_DOUBLE_EQ(s.rwork[1], 8.0);
    EXPECT_NEAR(s.xcur[0], xc + 8.0, 1e-13);
    EXPECT_NEAR(s.xcur[1], 0.0, 1e-14);
  }
}

TEST(NewtonSearchDir, AveragingRefusesNullOrCancellingDirections) {
  const int n = 2, ifirst = 1;
  const double its[8] = {0, 0, 1, 0, 2, 0, 3, 0};
  struct Case {
    double d[8];
  } cases[] = {{{1, 0, 0, 0, 1, 0, 1, 0}}, {{1, 0, -1, 0, 1, 0, -1, 0}}};
  for (const Case& c : cases) {
    double itern[2], descn[2];
    int ierro = 0;
    avg_oscillating_descents(&n, &ifirst, its, itern, c.d, descn, &ierro);
    EXPECT_EQ(ierro, 1);
    EXPECT_TRUE(std::isfinite(itern[0]) && std::isfinite(itern[1]));
  }
}

TEST(NewtonMinimisers, RosenbrockFromTheSelfTestStart) {
  SearchDir s;
  s.xcur[0] = 0.25;
  s.xcur[1] = 0.5;
  const int evals = s.run(rosenbrock);
  EXPECT_LE(s.ierro, 0);
  EXPECT_LT(evals, 100);
  EXPECT_NEAR(s.xopt[0], 1.0, 1e-6);
  EXPECT_NEAR(s.xopt[1], 1.0, 1e-6);

  static int calls;
  calls = 0;
  const newton_cost_fn counted = [](const int* nvar, const double* x, double* f, double* g,
                                    double* h, const int64_t* data, int* ierro) {
    ++calls;
    fopt_testnewton(nvar, x, f, g, h, data, ierro);
  };
  const int nvar = 2, maxit = 1000;
  const double xtol = 1e-12;
  const int64_t data = 0;
  double xopt[2] = {0.25, 0.5}, fopt = 0;
  int iflag = 0, ierro = 0;
  capture_stdout(
      [&] { optim_newton(&nvar, xopt, &xtol, &maxit, counted, &data, &fopt, &iflag, &ierro); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(iflag, 1);
  EXPECT_LT(calls, 100);
  EXPECT_NEAR(xopt[0], 1.0, 1e-6);
  EXPECT_NEAR(xopt[1], 1.0, 1e-6);
}

TEST(NewtonMinimisers, ManualInversionOnAQuadraticStopsAfterTheSecondEvaluation) {
  static int calls;
  calls = 0;
  const newton_cost_fn cost = [](const int*, const double* x, double* f, double* g, double* h,
                                 const int64_t*, int* ierro) {
    ++calls;
    quadratic(x, f, g, h);
    *ierro = 0;
  };
  const int nvar = 2, maxit = 50;
  const double xtol = 1e-12;
  const int64_t data = 0;
  double xopt[2] = {-4.0, 9.0}, fopt = 0;
  int iflag = 0, ierro = 0;
  const std::string out = capture_stdout(
      [&] { optim_newton_maninv(&nvar, xopt, &xtol, &maxit, cost, &data, &fopt, &iflag, &ierro); });
  EXPECT_EQ(iflag, 1);
  EXPECT_EQ(calls, 2);
  EXPECT_NEAR(xopt[0], kC[0], 1e-14);
  EXPECT_NEAR(xopt[1], kC[1], 1e-14);
  EXPECT_NE(out.find(" iter "), std::string::npos);

  // Outside one to three variables only a message.
  const int four = 4;
  xopt[0] = 7.0;
  iflag = 5;
  const std::string msg = capture_stdout(
      [&] { optim_newton(&four, xopt, &xtol, &maxit, cost, &data, &fopt, &iflag, &ierro); });
  EXPECT_NE(msg.find("not implemented"), std::string::npos);
  EXPECT_EQ(xopt[0], 7.0);
  EXPECT_EQ(iflag, 5);
}

struct Driver {
  int nvar = 2, niter = 0, maxit = 100, iflag = 0, iprt = 0, ierro = 0;
  double xcur[3] = {0, 0, 0}, fcur = 0, g[3] = {0, 0, 0}, h[6] = {1, 0, 1, 0, 0, 0};
  double xtol = 1e-12, xopt[3] = {0, 0, 0}, fopt = 0;
  void call() {
    optim_newton_drivertype(&nvar, xcur, &fcur, g, h, &xtol, &niter, &maxit, &iflag, &iprt, xopt,
                            &fopt, &ierro);
  }
};

TEST(NewtonDriverType, StepsAvoidDirectionsOfNegativeCurvature) {
  struct Case {
    int nvar;
    double a, b;  // eigenvalues along (cos t, sin t) and (-sin t, cos t); a alone in 1D
    int ierro;
  } cases[] = {{2, -1.0, 2.0, 0}, {2, -1.0, -2.0, 4}, {2, 3.0, 2.0, 0},
               {1, -3.0, 0, 0},   {1, 0.0, 0, 0},     {1, 4.0, 0, 0}};
  const double t = 0.7, c = std::cos(t), s = std::sin(t);
  for (const Case& k : cases) {
    Driver d;
    d.nvar = k.nvar;
    d.call();
    EXPECT_EQ(d.iflag, 1);
    d.xcur[0] = 1.0;
    d.xcur[1] = 2.0;
    d.g[0] = 0.3;
    d.g[1] = -0.8;
    if (k.nvar == 2) {
      rotated(k.a, k.b, t, d.h);
    } else {
      d.h[0] = k.a;
    }
    d.fcur = 1.0;
    d.call();
    EXPECT_EQ(d.ierro, k.ierro) << k.nvar << " " << k.a << " " << k.b;
    const double dx = d.xcur[0] - 1.0, dy = d.xcur[1] - 2.0;
    if (k.ierro > 0) {
      EXPECT_EQ(dx, 0.0);
      EXPECT_EQ(dy, 0.0);
      continue;
    }
    if (k.nvar == 1) {
      EXPECT_NEAR(dx, k.a > 0 ? -0.3 / k.a : -0.001 * 0.3, 1e-15);
      continue;
    }
    // Along each eigenvector e: -(g.e)/lambda, or nothing when lambda <= 0.
    const double ge1 = d.g[0] * c + d.g[1] * s, ge2 = -d.g[0] * s + d.g[1] * c;
    const double want1 = k.a > 0 ? -ge1 / k.a : 0.0, want2 = k.b > 0 ? -ge2 / k.b : 0.0;
    EXPECT_NEAR(dx * c + dy * s, want1, 1e-14);
    EXPECT_NEAR(-dx * s + dy * c, want2, 1e-14);
  }
}

TEST(NewtonDriverType, EndsOnASmallStepOrTheCallBound) {
  Driver d;
  d.xcur[0] = 3.0;
  d.xcur[1] = -2.0;
  int calls = 0;
  for (d.call(); d.iflag >= 1 && d.ierro <= 0; d.call()) {
    quadratic(d.xcur, &d.fcur, d.g, d.h);
    ++calls;
  }
  EXPECT_EQ(d.ierro, 0);
  EXPECT_EQ(calls, 2);  // the exact step, then a null one
  EXPECT_NEAR(d.xopt[0], kC[0], 1e-14);
  EXPECT_NEAR(d.xopt[1], kC[1], 1e-14);

  Driver r;
  r.xcur[0] = 0.25;
  r.xcur[1] = 0.5;
  r.maxit = 3;
  calls = 0;
  for (r.call(); r.iflag >= 1 && r.ierro <= 0; r.call()) {
    rosenbrock(r.xcur, &r.fcur, r.g, r.h);
    ++calls;
  }
  EXPECT_EQ(calls, 4);  // the start and three steps
  EXPECT_EQ(r.niter, 4);
}

struct Dicho {
  static std::vector<double>& seen() {
    static std::vector<double> s;
    return s;
  }
};

TEST(Dichotomy, ParabolaIsFoundAtTheFirstMidpointAndItsLowerBoundKept) {
  Dicho::seen().clear();
  const dicho_cost_fn square = [](const int*, const double* x, const int64_t*, int* ierro) {
    Dicho::seen().push_back(x[0]);
    *ierro = 0;
    return x[0] * x[0];
  };
  const int nvar = 1, maxit = 1;
  const double domn[2] = {-1.0, 1.0}, xtol = 1e-6;
  const int64_t data = 0;
  double xopt[1] = {0.7}, fopt = 0;
  int iflag = 7, ierro = 0;
  optim_dichondseq(&nvar, xopt, domn, &xtol, &maxit, square, &data, &fopt, &iflag, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(iflag, 0);
  EXPECT_EQ(xopt[0], 0.0);
  EXPECT_EQ(fopt, 0.0);
  const std::vector<double>& s = Dicho::seen();
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0], -1.0);
  EXPECT_EQ(s[1], 1.0);
  EXPECT_EQ(s[2], 0.0);
  // Every later midpoint halves (0, x1]: the interval closes on 0 to within xtol.
  for (size_t k = 3; k < s.size(); ++k) EXPECT_DOUBLE_EQ(s[k], std::ldexp(1.0, -int(k - 2)));
  EXPECT_LE(s.back(), 2 * xtol);
  EXPECT_GT(s.back(), xtol / 2);
}

TEST(Dichotomy, HumpAbandonsThePassAndNonPositiveToleranceIsRefused) {
  Dicho::seen().clear();
  const dicho_cost_fn hump = [](const int*, const double* x, const int64_t*, int* ierro) {
    Dicho::seen().push_back(x[0]);
    *ierro = 0;
    return -x[0] * x[0] + 0.1 * x[0];
  };
  const int nvar = 1, maxit = 1;
  const double domn[2] = {-1.0, 1.0};
  const int64_t data = 0;
  double xtol = 1e-6, xopt[1] = {0.0}, fopt = 0;
  int iflag = 0, ierro = 0;
  optim_dichondseq(&nvar, xopt, domn, &xtol, &maxit, hump, &data, &fopt, &iflag, &ierro);
  EXPECT_EQ(Dicho::seen().size(), 3u);
  EXPECT_EQ(xopt[0], -1.0);
  EXPECT_DOUBLE_EQ(fopt, -1.1);

  for (double bad : {0.0, -1e-3}) {
    xtol = bad;
    Dicho::seen().clear();
    optim_dichondseq(&nvar, xopt, domn, &xtol, &maxit, hump, &data, &fopt, &iflag, &ierro);
    EXPECT_EQ(ierro, 1);
    EXPECT_TRUE(Dicho::seen().empty());
    int niter = 0, ivar = 0, flag = 0;
    double x = 0, x0 = 0, x1 = 0, f0 = 0, f1 = 0, xcur[1] = {0}, fcur = 0;
    ierro = 0;
    optim_dichondseq_drivertype(&nvar, domn, &xtol, &niter, &maxit, &ivar, &x, &x0, &x1, &f0, &f1,
                                xcur, &fcur, xopt, &fopt, &flag, &ierro);
    EXPECT_EQ(ierro, 1);
  }
}

TEST(Dichotomy, ReverseCommunicationMatchesTheDirectRunInTwoVariables) {
  const int nvar = 2, maxit = 6;
  const double domn[4] = {-1.0, 2.0, -3.0, 1.0}, xtol = 1e-9;
  const int64_t data = 0;
  double xa[2] = {0.4, 0.9}, fa = 0;
  int iflag = 0, ierro = 0;
  const dicho_cost_fn shifted = [](const int*, const double* x, const int64_t*, int* ierro) {
    *ierro = 0;
    return (x[0] - 0.3) * (x[0] - 0.3) + 2 * (x[1] + 0.6) * (x[1] + 0.6);
  };
  optim_dichondseq(&nvar, xa, domn, &xtol, &maxit, shifted, &data, &fa, &iflag, &ierro);
  EXPECT_NEAR(xa[0], 0.3, 1e-8);
  EXPECT_NEAR(xa[1], -0.6, 1e-8);

  double xb[2] = {0.4, 0.9}, fb = 0, x = 0, x0 = 0, x1 = 0, f0 = 0, f1 = 0, xcur[2], fcur = 0;
  int niter = 0, ivar = 0, flag = 0;
  for (;;) {
    optim_dichondseq_drivertype(&nvar, domn, &xtol, &niter, &maxit, &ivar, &x, &x0, &x1, &f0, &f1,
                                xcur, &fcur, xb, &fb, &flag, &ierro);
    if (flag <= 0) break;
    fcur = shifted(&nvar, xcur, &data, &ierro);
  }
  EXPECT_EQ(xb[0], xa[0]);
  EXPECT_EQ(xb[1], xa[1]);
  EXPECT_EQ(fb, fa);
}

TEST(GuessNext, QuadraticThroughTheRingIsExtrapolated) {
  const int nvar = 1;
  struct Case {
    int nsamp, ifirst;
    double ring[3];
    double want;
  } cases[] = {{3, 1, {1, 4, 9}, 16}, {3, 2, {9, 1, 4}, 16}, {3, 3, {4, 9, 1}, 16},
               {3, 1, {2, 5, 8}, 11}, {2, 1, {1, 4, 9}, -7}, {3, 0, {1, 4, 9}, -7},
               {3, 4, {1, 4, 9}, -7}};
  for (const Case& c : cases) {
    double next = -7;
    capture_stdout([&] { guess_next(&nvar, &c.nsamp, &c.ifirst, c.ring, &next); });
    EXPECT_DOUBLE_EQ(next, c.want) << c.nsamp << " " << c.ifirst;
  }
}

}  // namespace newton_minimisers_test
