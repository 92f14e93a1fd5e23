// The reverse-communication protocol of both minimisers at its edges, and their reports.
#include <gtest/gtest.h>

#include "capture.h"
#include "test_problems.h"

namespace {

using namespace dravik::test;

struct LbfgsCall {
  int n = 2, m = 5, diagco = 0, mp = 6, lp = 6, iflag = 0;
  int iprint[2] = {-1, 0};
  double eps = 1e-10, xtol = 1e-16, gtol = 0.9, stpmin = 1e-20, stpmax = 1e20, f = 0;
  std::vector<double> x, g, diag, w;
  explicit LbfgsCall(std::vector<double> x0) : n(static_cast<int>(x0.size())), x(std::move(x0)) {
    diag.assign(std::max(n, 1), 1.0);
    w.assign(std::max(n, 1) * (2 * m + 1) + 2 * m, 0.0);
  }
  void call() {
    lbfgs(&n, &m, x.data(), &f, g.data(), &diagco, diag.data(), iprint, &eps, &xtol, w.data(),
          &iflag, &mp, &lp, &gtol, &stpmin, &stpmax);
  }
};

TEST(LbfgsProtocol, NoVariablesIsImproperInputAndSpeaksOnlyWhenAsked) {
  const std::string msg = "\n IFLAG= -3\n IMPROPER INPUT PARAMETERS (N OR M ARE NOT POSITIVE)\n";
  struct Case {
    int lp, iprint1;
    bool talks;
  } cases[] = {{6, 0, true}, {6, 1, true}, {0, 0, false}, {6, -1, false}};
  for (const Case& c : cases) {
    LbfgsCall l({});
    l.lp = c.lp;
    l.iprint[0] = c.iprint1;
    l.mp = 0;  // no report either way
    const std::string out = capture_stdout([&] { l.call(); });
    EXPECT_EQ(l.iflag, -3);
    EXPECT_EQ(out, c.talks ? msg : "");
  }
}

TEST(LbfgsProtocol, SmallCurvatureToleranceIsResetInTheCallersVariable) {
  struct Case {
    double gtol;
    int lp;
    double want;
    bool talks;
  } cases[] = {{1e-4, 6, 0.9, true}, {1e-6, 0, 0.9, false}, {2e-4, 6, 2e-4, false}};
  for (const Case& c : cases) {
    LbfgsCall l({1.0, 2.0});
    l.gtol = c.gtol;
    l.lp = c.lp;
    l.f = rosenbrock(l.x, l.g);
    const std::string out = capture_stdout([&] { l.call(); });
    EXPECT_EQ(l.gtol, c.want);
    EXPECT_EQ(l.iflag, 1);
    EXPECT_EQ(out.find("  GTOL IS LESS THAN OR EQUAL TO 1.D-04\n IT HAS BEEN RESET TO 9.D-01\n") !=
                  std::string::npos,
              c.talks);
  }
}

TEST(LbfgsProtocol, StationaryStartIsALineSearchFailure) {
  LbfgsCall l({1.0, 1.0});  // the minimum of Rosenbrock's function
  l.f = rosenbrock(l.x, l.g);
  l.iprint[0] = 0;
  l.mp = 0;
  const std::string out = capture_stdout([&] { l.call(); });
  EXPECT_EQ(l.iflag, -1);
  EXPECT_EQ(out,
            "\n  THE SEARCH DIRECTION IS NOT A DESCENT DIRECTION\n"
            "\n IFLAG= -1 \n LINE SEARCH FAILED. SEE DOCUMENTATION OF ROUTINE MCSRCH\n"
            " ERROR RETURN OF LINE SEARCH: INFO= 0\n"
            " POSSIBLE CAUSES: FUNCTION OR GRADIENT ARE INCORRECT\n OR INCORRECT TOLERANCES\n");
}

TEST(LbfgsProtocol, SuppliedDiagonalIsAskedForBeforeEveryLaterLineSearch) {
  // f = sum lam_i x_i^2 / 2: with diag = 1/lam the second direction is the Newton step.
  const double lam[3] = {1.0, 10.0, 100.0};
  auto fg = [&](const std::vector<double>& x, std::vector<double>& g) {
    g.resize(3);
    double f = 0;
    for (int i = 0; i < 3; ++i) {
      g[i] = lam[i] * x[i];
      f += 0.5 * lam[i] * x[i] * x[i];
    }
    return f;
  };
  LbfgsCall l({1.0, -2.0, 0.5});
  l.diagco = 1;
  l.mp = l.lp = 0;
  for (int i = 0; i < 3; ++i) l.diag[i] = 1.0 / lam[i];
  l.f = fg(l.x, l.g);
  std::vector<int> flags;
  int asked_before_accept = 0;
  for (int k = 0; k < 100; ++k) {
    l.call();
    flags.push_back(l.iflag);
    if (l.iflag == 1) {
      l.f = fg(l.x, l.g);
    } else if (l.iflag == 2) {
      // The line search has just accepted a step: the caller refreshes the diagonal.
      for (int i = 0; i < 3; ++i) l.diag[i] = 1.0 / lam[i];
      ++asked_before_accept;
    } else {
      break;
    }
  }
  ASSERT_FALSE(flags.empty());
  EXPECT_EQ(flags.back(), 0);
  EXPECT_EQ(flags.front(), 1);  // the first line search needs no diagonal
  ASSERT_GE(asked_before_accept, 1);
  // After the first 2, the next trial is the Newton step from the first iterate: the minimum.
  size_t first2 = 0;
  while (flags[first2] != 2) ++first2;
  EXPECT_EQ(flags[first2 + 1], 1);
  for (double xi : l.x) EXPECT_NEAR(xi, 0.0, 1e-12);

  // A supplied entry that is not positive is refused with its index.
  LbfgsCall bad({1.0, -2.0, 0.5});
  bad.diagco = 1;
  bad.mp = 0;
  bad.iprint[0] = 0;
  bad.diag = {1.0, 1.0, 1.0};
  bad.f = fg(bad.x, bad.g);
  for (int k = 0; k < 100 && (bad.iflag == 0 || bad.iflag == 1); ++k) {
    bad.call();
    if (bad.iflag == 1) bad.f = fg(bad.x, bad.g);
  }
  ASSERT_EQ(bad.iflag, 2);
  bad.diag = {1.0, 1.0, -1.0};
  const std::string out = capture_stdout([&] { bad.call(); });
  EXPECT_EQ(bad.iflag, -2);
  EXPECT_EQ(out,
            "\n IFLAG= -2\n THE    3-TH DIAGONAL ELEMENT OF THE\n"
            " INVERSE HESSIAN APPROXIMATION IS NOT POSITIVE\n");
}

// f = |x|^2 / 2 from (0, 4): every number of the run is exact in binary, so the report is
// known to the last digit.
double half_square(const std::vector<double>& x, std::vector<double>& g) {
  g = x;
  double f = 0;
  for (double e : x) f += 0.5 * e * e;
  return f;
}

TEST(LbfgsProtocol, ReportOfARun) {
  LbfgsCall l({0.0, 4.0});
  l.iprint[0] = 1;
  l.iprint[1] = 1;
  l.f = half_square(l.x, l.g);
  const std::string out = capture_stdout([&] {
    for (int k = 0; k < 20; ++k) {
      l.call();
      if (l.iflag != 1) break;
      l.f = half_square(l.x, l.g);
    }
  });
  EXPECT_EQ(l.iflag, 0);
  const std::string stars(49, '*');
  const std::string head = "   I   NFN" + std::string(4, ' ') + "FUNC" + std::string(8, ' ') +
                           "GNORM" + std::string(7, ' ') + "STEPLENGTH";
  EXPECT_EQ(out, stars +
                     "\n"
                     "  N=    2   NUMBER OF CORRECTIONS= 5\n"
                     "       INITIAL VALUES\n"
                     " F=  8.000D+00   GNORM=  4.000D+00\n"
                     " VECTOR X= \n"
                     "   0.000D+00   4.000D+00\n"
                     " GRADIENT VECTOR G= \n"
                     "   0.000D+00   4.000D+00\n" +
                     stars + "\n\n" + head + "\n\n" +
                     "   1    2     4.500D+00   3.000D+00   2.500D-01  \n"
                     "   2    3     0.000D+00   0.000D+00   1.000D+00  \n"
                     "\n THE MINIMIZATION TERMINATED WITHOUT DETECTING ERRORS.\n IFLAG = 0\n");
}

struct CgCall {
  int n, iflag = 0, irest = 0, method = 1, finish = 0;
  int iprint[2] = {-1, 0};
  double eps = 0, f = 0;
  std::vector<double> x, g, d, gold, w;
  explicit CgCall(std::vector<double> x0) : n(static_cast<int>(x0.size())), x(std::move(x0)) {
    d.assign(std::max(n, 1), 0.0);
    gold = w = d;
  }
  void call() {
    cgfam(&n, x.data(), &f, g.data(), d.data(), gold.data(), iprint, &eps, w.data(), &iflag, &irest,
          &method, &finish);
  }
};

TEST(CgProtocol, NoVariablesIsImproperInputSilently) {
  // Leave a finished minimisation behind first, so that the counts have something to reset.
  drive_cgfam(half_square, {1.0, 2.0}, 1, 0, 1e-8, 100);
  ASSERT_GT(dravik::detail::cg_runinf().iter, 0);
  CgCall c({});
  c.iprint[0] = 0;
  const std::string out = capture_stdout([&] { c.call(); });
  EXPECT_EQ(c.iflag, -3);
  EXPECT_EQ(dravik::detail::cg_runinf().iter, 0);
  EXPECT_EQ(out, "");
}

TEST(CgProtocol, FirstTrialIsNeverAccepted) {
  // From x = 1 on x^2/2 the first trial (step 1/|g| = 1) lands on the minimum; L-BFGS takes it,
  // the conjugate-gradient search asks for a second evaluation all the same.
  CgCall c({1.0});
  c.f = half_square(c.x, c.g);
  c.call();
  ASSERT_EQ(c.iflag, 1);
  EXPECT_EQ(c.x[0], 0.0);
  c.f = half_square(c.x, c.g);
  c.call();
  EXPECT_EQ(c.iflag, 1);

  LbfgsCall l({1.0});
  l.mp = l.lp = 0;
  l.f = half_square(l.x, l.g);
  l.call();
  ASSERT_EQ(l.iflag, 1);
  EXPECT_EQ(l.x[0], 0.0);
  l.f = half_square(l.x, l.g);
  l.call();
  EXPECT_EQ(l.iflag, 0);
}

TEST(CgProtocol, RestartAfterNIterationsGoesDownhillWithUnitStep) {
  // Not quadratic, so that four iterations do not finish it.
  auto fg = [](const std::vector<double>& x, std::vector<double>& g) {
    const double lam[3] = {1.0, 10.0, 100.0};
    g.resize(3);
    double f = 0;
    for (int i = 0; i < 3; ++i) {
      f += lam[i] * x[i] * x[i] + x[i] * x[i] * x[i] * x[i];
      g[i] = 2 * lam[i] * x[i] + 4 * x[i] * x[i] * x[i];
    }
    return f;
  };
  for (int irest : {1, 0}) {
    for (int method : {1, 2, 3}) {
      SCOPED_TRACE("irest " + std::to_string(irest) + " method " + std::to_string(method));
      CgCall c({1.0, 1.0, 1.0});
      c.irest = irest;
      c.method = method;
      c.f = fg(c.x, c.g);
      std::vector<double> x4, g4;
      for (int k = 0; k < 2000; ++k) {
        c.call();
        if (c.iflag == 1) {
          c.f = fg(c.x, c.g);
          continue;
        }
        ASSERT_EQ(c.iflag, 2);
        if (dravik::detail::cg_runinf().iter == 4) {
          x4 = c.x;
          g4 = c.g;
          break;
        }
      }
      ASSERT_FALSE(x4.empty());
      ASSERT_GT(norm(g4), 1e-6);
      c.call();  // the fifth iteration's first trial
      ASSERT_EQ(c.iflag, 1);
      EXPECT_EQ(dravik::detail::cg_runinf().iter, 5);
      double off = 0;
      for (int i = 0; i < 3; ++i) off = std::max(off, std::fabs(c.x[i] - (x4[i] - g4[i])));
      if (irest == 1)
        EXPECT_LE(off, 1e-14);
      else
        EXPECT_GT(off, 1e-8);
    }
  }
}

TEST(CgProtocol, ReportOfARun) {
  CgCall c({0.0, 4.0});
  c.iprint[0] = 0;
  c.iprint[1] = 1;
  c.f = half_square(c.x, c.g);
  const std::string out = capture_stdout([&] {
    for (int k = 0; k < 20; ++k) {
      c.call();
      if (c.iflag == 1) {
        c.f = half_square(c.x, c.g);
      } else if (c.iflag == 2) {
        c.finish = norm(c.g) <= 1e-10;
      } else {
        break;
      }
    }
  });
  EXPECT_EQ(c.iflag, 0);
  const std::string stars(49, '*');
  const std::string head = "   I  NFN" + std::string(4, ' ') + "FUNC" + std::string(7, ' ') +
                           "GNORM" + std::string(6, ' ') + "STEPLEN" + std::string(4, ' ') + "BETA";
  EXPECT_EQ(out, "\n" + stars +
                     "\n N=    2\n\nINITIAL VALUES:\n"
                     " F=  8.000D+00   GNORM=  4.000D+00\n"
                     "\n VECTOR X= \n   0.000D+00\n   4.000D+00\n"
                     " GRADIENT VECTOR G= \n   0.000D+00\n   4.000D+00\n" +
                     stars + "\n\n" + head + "\n " + std::string(52, '-') + "\n" +
                     "   1   3   0.000D+00   0.000D+00   1.0D+00   0.0D+00\n"
                     "\n SUCCESSFUL CONVERGENCE (NO ERRORS).\n IFLAG = 0\n");
}

}  // namespace
