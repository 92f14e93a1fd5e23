#include "core/kernel/services/metric_algebra/anisotropy_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"

namespace {

// The diagonal metrics of the given sizes (h1, h2, h3) each.
std::vector<double> of_sizes(std::initializer_list<std::array<double, 3>> sizes) {
  std::vector<double> met;
  for (const auto& h : sizes)
    met.insert(met.end(), {1 / (h[0] * h[0]), 0, 0, 1 / (h[1] * h[1]), 0, 1 / (h[2] * h[2])});
  return met;
}

// Runs the report in a fresh working directory; its standard output.
struct InTempDir {
  std::string dir = dravik::test::temp_dir();
  char old[4096];
  InTempDir() {
    EXPECT_NE(getcwd(old, sizeof old), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InTempDir() { EXPECT_EQ(chdir(old), 0); }
};

std::string report(int v, int save, const std::vector<double>& met, int* status) {
  return dravik::test::capture_stdout(
      [&] { *status = dravik_metricratio(v, save, static_cast<int>(met.size() / 6), met.data()); });
}

TEST(AnisotropyReport, IsotropicMetricsAreInTheFirstClass) {
  int status = -9;
  const std::string out = report(5, 0, of_sizes({{0.5, 0.5, 0.5}, {2, 2, 2}}), &status);
  EXPECT_EQ(status, 0);
  const std::string want =
      "\n  -- RESULTING TETRAHEDRON ANISOTROPIC RATIO \n"
      "     Minimum ratio                 1.0000\n"
      "     Maximum ratio                 1.0000\n"
      "     Average ratio                 1.0000\n"
      "\n     HISTOGRAMM\n"
      "      1.00 < rat <   2.00         2   100.00 %  \n"
      "\n"
      "\n  -- RESULTING TETRAHEDRON ANISOTROPIC QUOTIENT \n"
      "     Minimum quotient              1.0000\n"
      "     Maximum quotient              1.0000\n"
      "     Average quotient              1.0000\n"
      "\n     HISTOGRAMM\n"
      "      1.00 < quo <   2.00         2   100.00 %  \n"
      "\n";
  EXPECT_EQ(out, want);
}

TEST(AnisotropyReport, ClassesUpToTheLargestValue) {
  // Ratios 7 (sizes 7, 7, 1) and 1; quotients 49 and 1.
  const std::vector<double> met = of_sizes({{7, 7, 1}, {1, 1, 1}});
  int status = -9;
  const std::string out = report(5, 0, met, &status);
  const std::string rat = out.substr(0, out.find("QUOTIENT"));
  EXPECT_NE(rat.find("      5.00 < rat <  10.00         1   50.00 %  \n"), std::string::npos)
      << rat;
  EXPECT_EQ(rat.find("< rat <  50.00"), std::string::npos);
  EXPECT_NE(rat.find("     Average ratio                 4.0000\n"), std::string::npos);
  const std::string quo = out.substr(out.find("QUOTIENT"));
  EXPECT_NE(quo.find("     10.00 < quo <  50.00         1   50.00 %  \n"), std::string::npos)
      << quo;
  EXPECT_EQ(quo.find("< quo <  1e+02"), std::string::npos);

  // Quiet below 5: only the range lines.
  const std::string quiet = report(4, 0, met, &status);
  EXPECT_EQ(quiet.find("HISTOGRAMM"), std::string::npos);
  EXPECT_NE(quiet.find("     Maximum ratio                 7.0000\n"), std::string::npos);
}

TEST(AnisotropyReport, TablesWrittenOnlyWhenAsked) {
  InTempDir here;
  // A ratio above a million: the last class.
  const std::vector<double> met = of_sizes({{2e6, 1, 1}, {1, 1, 1}});
  int status = -9;
  report(5, 0, met, &status);
  struct stat st;
  EXPECT_NE(stat("ratio.tex", &st), 0) << "no file unless asked";
  const std::string out = report(5, 1, met, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("  % ratio.tex CREATED\n"), std::string::npos);
  EXPECT_NE(out.find("     1e+06 < rat                1   50.00 %  \n"), std::string::npos) << out;
  std::ifstream in("ratio.tex");
  std::stringstream text;
  text << in.rdbuf();
  const std::string tex = text.str();
  EXPECT_EQ(tex.rfind("NbrEnt 2 \n     Minimum ratio                 1.0000\n", 0), 0u) << tex;
  EXPECT_NE(tex.find("\\begin{tabular}{|lll||r|r|}\n\\hline\n"
                     "      1 & $<$ rat $<$ &      2 &         1  & 50.00  \\% \\\\  \n"
                     "         2 & $<$ rat $<$  &     3 &         0 &   0.00   \\% \\\\  \n"),
            std::string::npos)
      << tex;
  EXPECT_NE(tex.find("     1e+06 &  $<$ rat  &   &           1  & 50.00 \\% \\\\ \n\\hline\n"
                     "\\end{tabular}\n\n     Minimum quotient"),
            std::string::npos)
      << tex;
}

TEST(AnisotropyReport, UncreatableFileIsReported) {
  InTempDir here;
  ASSERT_EQ(mkdir("ratio.tex", 0755), 0);  // a folder of that name: the file cannot be made
  int status = 0;
  const std::string out = report(0, 1, of_sizes({{1, 1, 1}}), &status);
  EXPECT_EQ(status, -1);
  EXPECT_NE(out.find("  ## ERROR: METRICRATIO: CANNOT CREATE ratio.tex "), std::string::npos);
}

TEST(AnisotropyReport, InvalidMetricEndsTheRunBeforeWriting) {
  InTempDir here;
  std::vector<double> met = of_sizes({{1, 1, 1}});
  met.insert(met.end(), {1, 0, 0, -1, 0, 1});
  int code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { dravik_metricratio(5, 1, 2, met.data()); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_NE(out.find("  ## ERROR: INVALID METRIC AT TET 2 \n"
                     "     EIGVAL = -1.00000000e+00  1.00000000e+00  1.00000000e+00\n"),
            std::string::npos)
      << out;
  struct stat st;
  EXPECT_NE(stat("ratio.tex", &st), 0);
}

}  // namespace
