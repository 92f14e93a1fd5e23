// Adaptation variables of flow solutions: the formulas, the mean removal and normalisation, the
// side outputs, and every unavailable variable ending the run with the usage code.
#include "core/kernel/metric/estimate/flow_variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/metric/estimate/euler_flux_metric.h"
#include "host_jump.h"
#include "tests/core/io/work_dir.h"

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::WorkDir;

namespace {

// Three vertices of a compressible solution (11 components) with k and epsilon.
struct Flow {
  int ndimn = 3, netot = 11, nttur = 2, npoin = 3, ntype = 3, neqns = 5;
  std::vector<double> unkno = std::vector<double>(33, 0.0), untur{1, 2, 3, 0, 0.5, 4};
  std::vector<double> curlp = std::vector<double>(9, -7.0), ucomp = std::vector<double>(3);
  Flow() {
    for (int p = 0; p < npoin; ++p) {
      double* u = &unkno[11 * p];
      u[0] = 1.0 + p;                           // density
      u[1] = 2.0, u[2] = 1.0 * p, u[3] = -1.0;  // momentum
      u[4] = 2.5;                               // energy
      u[8] = 0.7 + 0.1 * p;                     // pressure
      u[9] = 1.0 / u[0];                        // inverse density
      u[10] = 1.4;                              // gamma
    }
  }
  double& u(int k, int p) { return unkno[11 * (p - 1) + k - 1]; }
  int run(int code, int idiag, std::string* out = nullptr) {
    int rc = 0;
    const double conin[3] = {0, 0, 0};
    const std::string text = capture_stdout([&] {
      rc = host_jump([&] {
        kr_seleun(&ndimn, &code, &ntype, &neqns, &netot, &nttur, &npoin, conin, unkno.data(),
                  untur.data(), curlp.data(), ucomp.data(), &idiag);
      });
    });
    if (out) *out = text;
    return rc;
  }
  double mach(int p) {
    const double q = u(2, p) * u(2, p) + u(3, p) * u(3, p) + u(4, p) * u(4, p);
    return std::sqrt(q / std::max(1e-12, u(11, p) * u(1, p) * u(9, p)));
  }
};

}  // namespace

TEST(FlowVariables, CompressibleFormulas) {
  Flow f;
  f.u(1, 2) = 0.0;  // gamma rho p = 0 at vertex 2: divided by 1e-12
  struct Case {
    int code;
    double (*want)(Flow&, int p);
  };
  const Case cases[] = {
      {1, [](Flow& f, int p) { return f.u(1, p); }},
      {3, [](Flow& f, int p) { return f.u(5, p) * f.u(10, p); }},
      {4, [](Flow& f, int p) { return f.u(9, p); }},
      {5, [](Flow& f, int p) { return f.u(9, p) * std::pow(f.u(10, p), f.u(11, p)); }},
      {6, [](Flow& f, int p) { return f.mach(p); }},
      {7, [](Flow& f, int p) { return f.u(9, p) * f.u(10, p); }},
      {9, [](Flow& f, int p) { return f.untur[2 * (p - 1)]; }},
      {10, [](Flow& f, int p) { return f.untur[2 * (p - 1) + 1]; }},
      {11,
       [](Flow& f, int p) {
         const double k = f.untur[2 * (p - 1)], e = f.untur[2 * (p - 1) + 1];
         return k * k / std::max(1e-12, e);
       }},
      {13, [](Flow& f, int p) { return std::sqrt(f.u(11, p) * f.u(9, p) * f.u(10, p)); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(f.run(c.code, 0), 0) << c.code;
    for (int p = 1; p <= f.npoin; ++p)
      EXPECT_DOUBLE_EQ(f.ucomp[p - 1], c.want(f, p)) << "code " << c.code << " vertex " << p;
  }
}

TEST(FlowVariables, VelocityNormAlsoGivesTheVelocity) {
  Flow f;
  ASSERT_EQ(f.run(2, 0), 0);
  for (int p = 1; p <= f.npoin; ++p) {
    const double r = f.u(10, p);
    EXPECT_DOUBLE_EQ(f.curlp[3 * (p - 1)], r * f.u(2, p));
    EXPECT_DOUBLE_EQ(f.curlp[3 * (p - 1) + 1], r * f.u(3, p));
    EXPECT_DOUBLE_EQ(f.curlp[3 * (p - 1) + 2], r * f.u(4, p));
    EXPECT_DOUBLE_EQ(f.ucomp[p - 1], r * std::sqrt(f.u(2, p) * f.u(2, p) + f.u(3, p) * f.u(3, p) +
                                                   f.u(4, p) * f.u(4, p)));
  }
}

TEST(FlowVariables, MeanRemovedAndNormalised) {
  Flow f;
  double mean = 0;
  for (int p = 1; p <= 3; ++p) mean += f.mach(p) / 3;
  std::string out;
  ASSERT_EQ(f.run(106, 1, &out), 0);
  for (int p = 1; p <= 3; ++p) EXPECT_NEAR(f.ucomp[p - 1], f.mach(p) - mean, 1e-14);
  EXPECT_NE(out.find("  Mach variable selected for adaptation\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  mean value for iuref=    6 = "), std::string::npos) << out;
  ASSERT_EQ(f.run(206, 0), 0);
  for (int p = 1; p <= 3; ++p) EXPECT_NEAR(f.ucomp[p - 1], (f.mach(p) - mean) / mean, 1e-14);
  // A null mean divides by 1e-12.
  f.untur = {1, 0, -1, 0, 0, 0};
  ASSERT_EQ(f.run(209, 0), 0);
  EXPECT_NEAR(f.ucomp[0], 1e12, 1e-3);
}

TEST(FlowVariables, RangeLineAndVariableFile) {
  WorkDir dir;
  Flow f;
  std::string out;
  ASSERT_EQ(f.run(4, 2, &out), 0);
  EXPECT_NE(out.find("  Pressure variable selected for adaptation\n"), std::string::npos);
  EXPECT_NE(out.find("  min/max values for iuref=    4 =      0.7000E+00     0.9000E+00\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(std::filesystem::exists("pres.solb"));
  ASSERT_EQ(f.run(4, 1), 0);
  EXPECT_TRUE(std::filesystem::remove("pres.solb"));
  ASSERT_EQ(f.run(4, 1), 0);
  EXPECT_FALSE(std::filesystem::exists("pres.solb"));
}

TEST(FlowVariables, IncompressibleFormulas) {
  Flow f;
  f.ntype = 2;
  ASSERT_EQ(f.run(2, 1), 0);
  for (int p = 1; p <= 3; ++p) EXPECT_DOUBLE_EQ(f.curlp[3 * (p - 1) + 1], f.u(3, p));
  ASSERT_EQ(f.run(4, 1), 0);
  for (int p = 1; p <= 3; ++p) EXPECT_DOUBLE_EQ(f.ucomp[p - 1], f.u(1, p));
  std::string out;
  ASSERT_EQ(f.run(7, 1, &out), 0);
  for (int p = 1; p <= 3; ++p) EXPECT_DOUBLE_EQ(f.ucomp[p - 1], f.u(5, p));
  EXPECT_EQ(out.find("selected"), std::string::npos);
}

TEST(FlowVariables, UnavailableVariablesEndWithTheUsageCode) {
  struct Case {
    int ntype, code, netot;
    const char* line;
  };
  const Case cases[] = {
      {7, 4, 11, "  ## ERROR:  KR_SELEUN: NTYPE  "},
      {0, -2, 11, "  ## ERROR:  KR_SELEUN: NTYPE  "},
      {3, 8, 11, "  ## ERROR: KR_COMPUNK: VORTICITY VARIABLE \n  NOT YET IMPLEMENTED \n"},
      {3, 12, 11,
       "  ## ERROR: KR_COMPUNK: SMAGORINSKY TURBULENT \n   VISCOSITY VARIABLE NOT YET "
       "IMPLEMENTED \n"},
      {3, 14, 11, "  ## ERROR: KR_COMPUNK: IUREF="},
      {3, -3, 11, "  ## ERROR: KR_COMPUNK: IUREF="},
      {2, 1, 11, "  ## ERROR: KR_INCOUK: DENSITY UNDEFINED \n"},
      {2, 5, 11, "  ## ERROR: KR_INCOUK: ENTROPY UNDEFINED \n"},
      {2, 6, 11, "  ## ERROR: KR_INCOUK: MACH NUMBER UNDEFINED \n"},
      {2, 8, 11, "  ## ERROR: KR_INCOUK: VORTICITY VARIABLE \n  NOT YET IMPLEMENTED \n"},
      {2, 12, 11, "  ## ERROR: KR_INCOUK: SMAGORINSKY TURBULENT\n"},
      {2, 13, 11, "  ## ERROR: KR_INCOUNK: IUREF="},
      // A solution too short for the variable is refused rather than read past its end.
      {3, 6, 5, "  ## ERROR: KR_COMPUNK: VARIABLE "},
      {2, 7, 4, "  ## ERROR: KR_INCOUNK: VARIABLE "},
  };
  for (const Case& c : cases) {
    Flow f;
    f.ntype = c.ntype;
    f.netot = c.netot;
    std::string out;
    EXPECT_EQ(f.run(c.code, 1, &out), 15) << c.ntype << " " << c.code;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
  Flow f;
  std::string out;
  f.ntype = 7;
  f.run(1, 1, &out);
  EXPECT_NE(out.find("  undefined ==> stopped\n"), std::string::npos) << out;
}

TEST(EulerFluxes, FluxVectorsOfOneState) {
  // rho 2, velocity (1, 2, 3), specific internal energy 0.5 * 3, p 4.
  std::vector<double> u(11, 0.0);
  u[0] = 2, u[1] = 1, u[2] = 2, u[3] = 3, u[4] = 3, u[8] = 4, u[9] = 0.5;
  double fx[5], fy[5], fz[5];
  const int netot = 11;
  geteulerfluxes(&netot, u.data(), fx, fy, fz);
  const double h = 4 + 2 * (0.5 * 14 + 1.5);
  const double wx[5] = {2, 2 + 4, 4, 6, h}, wy[5] = {4, 4, 8 + 4, 12, 2 * h},
               wz[5] = {6, 6, 12, 18 + 4, 3 * h};
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(fx[k], wx[k]) << k;
    EXPECT_DOUBLE_EQ(fy[k], wy[k]) << k;
    EXPECT_DOUBLE_EQ(fz[k], wz[k]) << k;
  }
  const int short_state = 9;
  int code = 0;
  capture_stdout(
      [&] { code = host_jump([&] { geteulerfluxes(&short_state, u.data(), fx, fy, fz); }); });
  EXPECT_EQ(code, 15);
}
