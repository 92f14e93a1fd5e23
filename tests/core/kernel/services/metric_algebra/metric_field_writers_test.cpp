// Writers of fields drawn through the metric's eigen-decomposition: values read back, and the
// failures they report.
#include "core/kernel/services/metric_algebra/metric_field_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host_jump.h"
#include "tests/core/io/writer_fixture.h"

using namespace writer_test;
using dravik::test::capture_stdout;

namespace {

TEST(MetricFieldWriters, SmallestSizeIsotropicAndExponential) {
  // Eigenvalues 4, 1, 1, the largest along (1, 1, 0).
  const double met[6] = {2.5, 1.5, 0, 2.5, 0, 1};
  const int ndimn = 3, mpoin = 1;
  const double yplus = 2.0;
  const std::string yp = tmp("yplus.sol"), hmin = tmp("hmin.solb");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtyplus(yp.c_str(), &ndimn, &mpoin, met, &yplus, len_of(yp)), DRAVIK_WRITE_OK);
    EXPECT_EQ(zmfwrtmethmin(hmin.c_str(), &ndimn, &mpoin, met, len_of(hmin)), DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + yp + " Mesh ndimn=3, mpoin=1\n  % Output " + hmin +
                     " Mesh ndimn=3, netot=1, mpoin=1\n");
  SolBack s = read_sol(yp);
  ASSERT_EQ(s.values.size(), 1u);
  EXPECT_NEAR(s.values[0], 0.25, 1e-14);
  s = read_sol(hmin);
  ASSERT_EQ(s.values.size(), 6u);
  const double want[6] = {4, 0, 4, 0, 0, 4};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.values[k], want[k], 1e-13) << k;

  // A 2D metric is written as it is.
  const int two = 2;
  const double m2[6] = {3, 1, 99, 2, 99, 99};
  const std::string h2 = tmp("hmin2.solb");
  capture_stdout(
      [&] { EXPECT_EQ(zmfwrtmethmin(h2.c_str(), &two, &mpoin, m2, len_of(h2)), DRAVIK_WRITE_OK); });
  EXPECT_EQ(read_sol(h2).values, (std::vector<double>{3, 1, 2}));

  // The logarithm of diag(4, 1, e) and of a 2D diag(e, 1) with stray unused slots.
  const double lg[6] = {std::log(4.0), 0, 0, 0, 0, 1};
  const std::string ex = tmp("exp.solb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmetlog(ex.c_str(), &ndimn, &mpoin, lg, len_of(ex)), DRAVIK_WRITE_OK);
  });
  s = read_sol(ex);
  const double wexp[6] = {4, 0, 1, 0, 0, std::exp(1.0)};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.values[k], wexp[k], 1e-13) << k;
  const double lg2[6] = {1, 0, 5, 0, 5, 5};
  const std::string ex2 = tmp("exp2.solb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmetlog(ex2.c_str(), &two, &mpoin, lg2, len_of(ex2)), DRAVIK_WRITE_OK);
  });
  s = read_sol(ex2);
  EXPECT_EQ(s.dim, 2);
  const double wexp2[3] = {std::exp(1.0), 0, 1};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.values[k], wexp2[k], 1e-13) << k;
}

TEST(MetricFieldWriters, MetricWithoutEigenvaluesEndsTheRunAndLeavesNoFile) {
  const double met[12] = {1, 0, 0, 1, 0, 1, std::nan(""), 0, 0, 1, 0, 1};
  const int ndimn = 3, mpoin = 2;
  const double yplus = 1.0;
  const std::string name = tmp("nan_yplus.solb");
  int code = -1;
  capture_stdout([&] {
    code = dravik::test::host_jump(
        [&] { zmfwrtyplus(name.c_str(), &ndimn, &mpoin, met, &yplus, len_of(name)); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_FALSE(exists(name));
}

TEST(MetricFieldWriters, EveryWriterReportsAFileItCannotCreate) {
  const std::vector<double> u(12, 1.0);
  const int n3 = 3, n1 = 1;
  const double yplus = 1.0;
  const std::vector<std::function<int(const char*, int)>> writers = {
      [&](const char* p, int l) { return zmfwrtmetlog(p, &n3, &n1, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtmethmin(p, &n3, &n1, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtyplus(p, &n3, &n1, u.data(), &yplus, l); },
  };
  for (size_t w = 0; w < writers.size(); ++w) {
    SCOPED_TRACE(testing::Message() << "writer " << w);
    expect_failures_reported("s.solb", writers[w]);
  }
}

}  // namespace
