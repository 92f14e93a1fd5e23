// The anisotropic test metrics, read back from their files: from an isotropic size h, file k of
// the first series has sizes h/k, h, h and of the second k h, h, h; from any metric only the
// smallest eigenvalue changes (a rank-one difference along its direction, the determinant
// scaled by the factor); the input is left bit for bit; a file that cannot be written ends
// the run with code 14 and leaves what stood under that name.
#include "core/kernel/generation/multilevel/test_metrics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_readback.h"

namespace dravik::test {
namespace {

using Sym = std::array<double, 9>;  // full 3x3, row-major

// File order xx xy yy xz yz zz to a full matrix; kernel order m11 m12 m13 m22 m23 m33 too.
Sym from_file(const std::array<double, 6>& f) {
  return {f[0], f[1], f[3], f[1], f[2], f[4], f[3], f[4], f[5]};
}
Sym from_kernel(const double* m) { return {m[0], m[1], m[2], m[1], m[3], m[4], m[2], m[4], m[5]}; }

double det(const Sym& a) {
  return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
         a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// Smallest eigenvalue of a symmetric matrix by the trigonometric form of the cubic.
double smallest_eigenvalue(const Sym& a) {
  const double q = (a[0] + a[4] + a[8]) / 3.0;
  const double p1 = a[1] * a[1] + a[2] * a[2] + a[5] * a[5];
  const double p2 =
      (a[0] - q) * (a[0] - q) + (a[4] - q) * (a[4] - q) + (a[8] - q) * (a[8] - q) + 2.0 * p1;
  const double p = std::sqrt(p2 / 6.0);
  if (p == 0.0) return q;
  Sym b;
  for (int i = 0; i < 9; ++i) b[i] = (a[i] - (i % 4 == 0 ? q : 0.0)) / p;
  const double r = std::clamp(det(b) / 2.0, -1.0, 1.0);
  return q + 2.0 * p * std::cos(std::acos(r) / 3.0 + 2.0 * M_PI / 3.0);
}

// d is rank one: every 2x2 minor vanishes (relative to the largest entry squared).
bool rank_one(const Sym& d, double tol) {
  double big = 0.0;
  for (double x : d) big = std::max(big, std::fabs(x));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          if (std::fabs(d[3 * i + k] * d[3 * j + l] - d[3 * i + l] * d[3 * j + k]) >
              tol * big * big)
            return false;
  return true;
}

std::string series_file(int series, int k) {
  return series == 1 ? "met1." + std::to_string(k) + ".solb" : "met" + std::to_string(k) + ".solb";
}

// anisofy run in folder dir: its exit code; the input must come back bit for bit.
int anisofy_in(const std::string& dir, const std::vector<double>& met) {
  std::vector<double> copy = met;
  const int npoin = static_cast<int>(met.size() / 6);
  int code = -1;
  {
    InFolder in(dir);
    capture_stdout([&] { code = host_jump([&] { anisofy(&npoin, copy.data()); }); });
  }
  EXPECT_EQ(std::memcmp(copy.data(), met.data(), sizeof(double) * met.size()), 0);
  return code;
}

TEST(AnisotropicTestMetrics, IsotropicSizeGetsOneDirectionChanged) {
  const double h = 0.2, lambda = 1.0 / (h * h);
  const int npoin = 5;
  std::vector<double> met(6 * npoin, 0.0);
  for (int ip = 0; ip < npoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = lambda;
  const std::string dir = temp_dir();
  ASSERT_EQ(anisofy_in(dir, met), 0);
  for (int series = 1; series <= 2; ++series)
    for (int k = 2; k <= 10; ++k) {
      const auto got = read_metric_file(dir + "/" + series_file(series, k));
      ASSERT_EQ(got.size(), static_cast<size_t>(npoin)) << series_file(series, k);
      const double hk = series == 1 ? h / k : h * k;
      for (const auto& f : got) {
        // M = lambda I + (1/hk^2 - lambda) v v^T: the difference is rank one with that trace,
        // and the sizes are hk, h, h.
        Sym d = from_file(f);
        for (int i = 0; i < 9; i += 4) d[i] -= lambda;
        EXPECT_TRUE(rank_one(d, 1e-12));
        EXPECT_NEAR(d[0] + d[4] + d[8], 1.0 / (hk * hk) - lambda, 1e-10 * lambda * k * k);
        EXPECT_NEAR(det(from_file(f)), lambda * lambda / (hk * hk), 1e-10 * det(from_file(f)));
      }
    }
}

TEST(AnisotropicTestMetrics, OnlyTheSmallestEigenvalueChanges) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int npoin = 20;
  std::vector<double> met(6 * npoin);
  for (int ip = 0; ip < npoin; ++ip) {
    // A^T A + 0.1 I: symmetric positive definite, any frame.
    double a[9];
    for (double& x : a) x = u(gen);
    Sym m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) m[3 * i + j] += a[3 * k + i] * a[3 * k + j];
        if (i == j) m[3 * i + j] += 0.1;
      }
    const double packed[6] = {m[0], m[1], m[2], m[4], m[5], m[8]};
    std::copy(packed, packed + 6, met.begin() + 6 * ip);
  }
  const std::string dir = temp_dir();
  ASSERT_EQ(anisofy_in(dir, met), 0);
  for (int series = 1; series <= 2; ++series)
    for (int k : {2, 7, 10}) {
      const auto got = read_metric_file(dir + "/" + series_file(series, k));
      ASSERT_EQ(got.size(), static_cast<size_t>(npoin));
      const double factor = series == 1 ? k * k : 1.0 / (k * k);
      for (int ip = 0; ip < npoin; ++ip) {
        const Sym m = from_kernel(&met[6 * ip]), m2 = from_file(got[ip]);
        const double l1 = smallest_eigenvalue(m);
        Sym d;
        for (int i = 0; i < 9; ++i) d[i] = m2[i] - m[i];
        EXPECT_TRUE(rank_one(d, 1e-9));
        EXPECT_NEAR(d[0] + d[4] + d[8], (factor - 1.0) * l1,
                    1e-9 * (1.0 + factor) * (m[0] + m[4] + m[8]));
        EXPECT_NEAR(det(m2), factor * det(m), 1e-9 * factor * det(m) + 1e-12);
      }
    }
}

// Root writes anywhere a folder allows: a folder under the fifth name makes that file
// impossible to write.
TEST(AnisotropicTestMetrics, FailedWriteEndsWithCode14) {
  const int npoin = 3;
  std::vector<double> met(6 * npoin, 0.0);
  for (int ip = 0; ip < npoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 4.0;
  const std::string dir = temp_dir();
  ASSERT_EQ(mkdir((dir + "/met1.5.solb").c_str(), 0755), 0);
  EXPECT_EQ(anisofy_in(dir, met), 14);
  struct stat st {};
  ASSERT_EQ(stat((dir + "/met1.5.solb").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(read_metric_file(dir + "/met1.4.solb").size(), static_cast<size_t>(npoin));
  EXPECT_NE(stat((dir + "/met1.6.solb").c_str(), &st), 0) << "nothing is written past the failure";
}

}  // namespace
}  // namespace dravik::test
