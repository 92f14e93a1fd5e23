// The kernel's metric readers: tensors from file order into kernel order, the name rules of
// each reader, counts checked against the caller's rows, non-finite values refused.
#include "core/io/metric_readers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "tests/core/io/sol_fixture.h"
#include "tests/core/io/work_dir.h"
#include "tests/trellio/fixture.h"
#include "trellio/trellio.h"

namespace metric_readers_test {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::WorkDir;
using dravik::test::write_sol;
using trellio_test::write_text;

namespace {

int len_of(const std::string& s) { return static_cast<int>(s.size()); }

// n lines of 3D tensors in file order (11 21 22 31 32 33), exact in single precision.
std::vector<std::vector<double>> tensors(int n) {
  std::vector<std::vector<double>> l;
  for (int i = 0; i < n; ++i)
    l.push_back({10.0 + i, 0.5 + i, 20.0 + i, 0.25 + i, 0.125 + i, 30.0 + i});
  return l;
}

// The kernel row (m11 m12 m13 m22 m23 m33) of a 3D file line.
std::vector<double> kernel_row(const std::vector<double>& f) {
  return {f[0], f[1], f[3], f[2], f[4], f[5]};
}

std::vector<double> row(const std::vector<double>& met, int i) {
  return {met.begin() + 6 * (i - 1), met.begin() + 6 * i};
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(MetricReaders, EveryVersionAndEncodingGivesKernelOrder) {
  WorkDir wd;
  ASSERT_TRUE(wd.entered());
  const auto lines = tensors(4);
  for (int ver = 1; ver <= 4; ++ver) {
    for (const char* ext : {".sol", ".solb"}) {
      SCOPED_TRACE(std::to_string(ver) + ext);
      const std::string name = "m" + std::to_string(ver) + ext;
      write_sol(name, ver, 3, {ZmfSymMat}, lines);
      int ndimn = 3, mpoin = 4, ok = -1;
      std::vector<double> met(24, -7.0);
      const std::string out = capture_stdout(
          [&] { zmfreadmet2(name.c_str(), &ndimn, &mpoin, met.data(), &ok, len_of(name)); });
      ASSERT_EQ(ok, 1) << out;
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(row(met, i), kernel_row(lines[i - 1]));
      const bool warned = out.find("  ## WARNING: SOLUTION IN FLOAT, MAY LOST IN PRECISION \n") !=
                          std::string::npos;
      EXPECT_EQ(warned, ver == 1);
      EXPECT_NE(out.find("   % Input " + name + " sol ndimn=3, netot=6, mpoin=4\n"),
                std::string::npos)
          << out;
    }
  }
}

TEST(MetricReaders, ThirdAndFourthComponentsAreExchanged) {
  WorkDir wd;
  struct Case {
    std::vector<double> file, kernel;
  } cases[] = {
      {{1, 0, 2, 0, 0, 3}, {1, 0, 0, 2, 0, 3}},
      {{4, 1, 5, 2, 3, 6}, {4, 1, 2, 5, 3, 6}},
      {{1, -0.5, 1, 0.25, -0.125, 2}, {1, -0.5, 0.25, 1, -0.125, 2}},
  };
  for (const Case& c : cases) {
    write_sol("one.solb", 2, 3, {ZmfSymMat}, {c.file});
    int ndimn = 3, mpoin = 1, ok = 0;
    std::vector<double> met(6);
    capture_stdout([&] { zmfreadmet2("one.solb", &ndimn, &mpoin, met.data(), &ok, 8); });
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(met, c.kernel);
  }
}

// Reads the tensors of an ASCII solution file by text, independently of the library.
std::vector<std::vector<double>> text_tensors(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  while (in >> word && word != "SolAtVertices") {
  }
  int n = 0, ntyp = 0, typ = 0;
  in >> n >> ntyp >> typ;
  std::vector<std::vector<double>> lines(n, std::vector<double>(6));
  for (auto& l : lines)
    for (double& v : l) in >> v;
  return lines;
}

TEST(MetricReaders, RealMetricFileMapsToKernelOrder) {
  const std::string name = dravik::test::data_path("cube.sol");
  const auto lines = text_tensors(name);
  ASSERT_EQ(lines.size(), 141u);
  int ndimn = 3, mpoin = 141, ok = 0;
  std::vector<double> met(6 * 141, -1.0);
  capture_stdout([&] { zmfreadmet2(name.c_str(), &ndimn, &mpoin, met.data(), &ok, len_of(name)); });
  ASSERT_EQ(ok, 1);
  for (int i = 1; i <= 141; ++i) EXPECT_EQ(row(met, i), kernel_row(lines[i - 1])) << i;
  // The file's yy (100) stands in slot 4 and its xz (0) in slot 3.
  EXPECT_EQ(met[2], 0.0);
  EXPECT_EQ(met[3], 100.0);
}

TEST(MetricReaders, RedirectFileNamesTheMetricAndMayBeReadOnly) {
  WorkDir wd;
  const auto lines = tensors(3);
  write_sol("vol.solb", 2, 3, {ZmfSymMat}, lines);
  write_text("dravik.inp.file", "  vol.solb\nignored words\n");
  ASSERT_EQ(chmod("dravik.inp.file", 0444), 0);
  int ndimn = 3, mpoin = 3, ok = 0;
  std::vector<double> met(18);
  const std::string out = capture_stdout([&] { zmfreadmet(&ndimn, &mpoin, met.data(), &ok); });
  EXPECT_EQ(ok, 1) << out;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(row(met, i), kernel_row(lines[i - 1]));
}

TEST(MetricReaders, MissingRedirectFileIsReported) {
  WorkDir wd;
  int ndimn = 3, mpoin = 1, ok = 1;
  std::vector<double> met(6);
  for (auto* reader : {zmfreadmet, zmfreadmetsurf}) {
    const std::string out = capture_stdout([&] { reader(&ndimn, &mpoin, met.data(), &ok); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(out, "  ## ERROR: CANNOT OPEN FILE dravik.inp.file \n");
  }
  // An empty redirect file names nothing: the open fails without a message.
  write_text("dravik.inp.file", "");
  ok = 1;
  EXPECT_EQ(capture_stdout([&] { zmfreadmet(&ndimn, &mpoin, met.data(), &ok); }), "");
  EXPECT_EQ(ok, 0);
}

TEST(MetricReaders, SurfaceMetricFillsTheFirstRowsAndRefusesMoreLinesThanRows) {
  WorkDir wd;
  write_text("dravik.inp.file", "surf.sol");
  const auto lines = tensors(2);
  write_sol("surf.sol", 2, 3, {ZmfSymMat}, lines);
  int ndimn = 3, mpoin = 4, ok = 0;
  std::vector<double> met(24, -7.0);
  capture_stdout([&] { zmfreadmetsurf(&ndimn, &mpoin, met.data(), &ok); });
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(row(met, 1), kernel_row(lines[0]));
  EXPECT_EQ(row(met, 2), kernel_row(lines[1]));
  EXPECT_EQ(row(met, 3), std::vector<double>(6, -7.0));
  EXPECT_EQ(row(met, 4), std::vector<double>(6, -7.0));

  // Five lines for four rows would be written past the caller's array.
  write_sol("surf.sol", 2, 3, {ZmfSymMat}, tensors(5));
  std::vector<double> before(24, -3.0), met2 = before;
  ok = 1;
  const std::string out = capture_stdout([&] { zmfreadmetsurf(&ndimn, &mpoin, met2.data(), &ok); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(out, "  ## ERROR: ZMFREADMETSURF: TOO MANY POINTS 5 4\n");
  EXPECT_EQ(met2, before);
}

TEST(MetricReaders, HeaderChecksRefuseWithTheirMessages) {
  WorkDir wd;
  struct Case {
    const char* what;
    int mpoin;
    std::vector<int> types;
    int per_line;
    int lines;
    std::string message;
  } cases[] = {
      {"one line short",
       4,
       {ZmfSymMat},
       6,
       3,
       "  ## ERROR: ZMFREADMET: WRONG NUMBER OF POINTS 3 4\n"},
      {"tensor and scalar",
       2,
       {ZmfSymMat, ZmfSca},
       7,
       2,
       "  ## ERROR: ZMFREADMET: WRONG NUMBER OF SOLUTION FIELDS 2 (MUST BE 1)\n"},
      {"scalar",
       2,
       {ZmfSca},
       1,
       2,
       "  ## ERROR: ZMFREADMET: WRONG NUMBER OF SOLUTION FIELDS 1 (MUST BE 1)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_sol("bad.solb", 2, 3, c.types,
              std::vector<std::vector<double>>(c.lines, std::vector<double>(c.per_line, 1.0)));
    write_text("dravik.inp.file", "bad.solb");
    int ndimn = 3, mpoin = c.mpoin, ok = 1;
    std::vector<double> met(6 * c.mpoin);
    EXPECT_EQ(capture_stdout([&] { zmfreadmet(&ndimn, &mpoin, met.data(), &ok); }), c.message);
    EXPECT_EQ(ok, 0);
  }
}

TEST(MetricReaders, MetricByNameAppendsSolb) {
  WorkDir wd;
  const auto lines = tensors(2);
  write_sol("case.solb", 2, 3, {ZmfSymMat}, lines);
  int ndimn = 3, mpoin = 2, ok = 0;
  std::vector<double> met(12);
  capture_stdout([&] { zmfreadmetname("case", &ndimn, &mpoin, met.data(), &ok, 4); });
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(row(met, 2), kernel_row(lines[1]));
  mpoin = 3;
  const std::string out =
      capture_stdout([&] { zmfreadmetname("case", &ndimn, &mpoin, met.data(), &ok, 4); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(out, "  ## ERROR: ZMFREADMET2: WRONG NUMBER OF POINTS 2 3\n");
}

TEST(MetricReaders, NonFiniteComponentsAreRefused) {
  WorkDir wd;
  // Twelve NaN components over four lines of a binary file (text refuses them on reading).
  auto lines = tensors(4);
  for (int k = 0; k < 12; ++k) lines[k / 3][k % 3] = kNan;
  write_sol("nan.solb", 2, 3, {ZmfSymMat}, lines);
  int ndimn = 3, mpoin = 4, ok = 1;
  std::vector<double> met(24);
  const std::string out =
      capture_stdout([&] { zmfreadmet2("nan.solb", &ndimn, &mpoin, met.data(), &ok, 8); });
  EXPECT_EQ(ok, 0);
  std::string expected;
  char line[128];
  for (int k = 0; k < 9; ++k) {
    std::snprintf(line, sizeof line,
                  "  ## ERROR: DRAVIK_READMET: INVALID METRIC AT POINT %10d %lg \n", k / 3 + 1,
                  kNan);
    expected += line;
  }
  expected += "  -- NO MORE ERROR PRINTED \n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  // Every line was read and stored all the same.
  EXPECT_EQ(row(met, 4)[5], lines[3][5]);

  // An infinite component, through each reader.
  lines = tensors(2);
  lines[1][4] = std::numeric_limits<double>::infinity();
  write_sol("inf.solb", 2, 3, {ZmfSymMat}, lines);
  write_text("dravik.inp.file", "inf.solb");
  mpoin = 2;
  int lp[2] = {1, 2};
  ok = 1;
  capture_stdout([&] { zmfreadmet(&ndimn, &mpoin, met.data(), &ok); });
  EXPECT_EQ(ok, 0);
  ok = 1;
  capture_stdout([&] { zmfreadmetsurf(&ndimn, &mpoin, met.data(), &ok); });
  EXPECT_EQ(ok, 0);
  ok = 1;
  capture_stdout([&] { zmfreadmetname("inf", &ndimn, &mpoin, met.data(), &ok, 3); });
  EXPECT_EQ(ok, 0);
  ok = 1;
  capture_stdout([&] { zmfreadmetname2("inf.solb", &ndimn, &mpoin, lp, met.data(), &ok, 8); });
  EXPECT_EQ(ok, 0);
  ok = 1;
  capture_stdout([&] { zmfreadmet2full("inf.meshb", &ndimn, &mpoin, lp, met.data(), &ok, 0); });
  EXPECT_EQ(ok, 0);
}

TEST(MetricReaders, TextNanIsAnUnreadableLine) {
  WorkDir wd;
  write_text("nan.sol",
             "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n2\n1 3\n"
             "1 0 1 0 0 1\n1 0 nan 0 0 1\nEnd\n");
  int ndimn = 3, mpoin = 2, ok = 1;
  std::vector<double> met(12);
  const std::string out =
      capture_stdout([&] { zmfreadmet2("nan.sol", &ndimn, &mpoin, met.data(), &ok, 7); });
  EXPECT_EQ(ok, 0);
  EXPECT_NE(out.find("  ## ERROR: ZMFREADMET: CANNOT READ LINE 2 \n"), std::string::npos) << out;
}

TEST(MetricReaders, IsotropicSizesBecomeDiagonalTensorsInRenumberedRows) {
  WorkDir wd;
  write_sol("iso.sol", 2, 3, {ZmfSca}, {{0.1}, {0.5}, {2.0}});
  int ndimn = 3, mpoin = 3, ok = 0;
  int lpnew[3] = {3, 1, 2};
  std::vector<double> met(18, -1.0);
  const std::string out =
      capture_stdout([&] { zmfreadmetname2("iso", &ndimn, &mpoin, lpnew, met.data(), &ok, 3); });
  ASSERT_EQ(ok, 1) << out;
  EXPECT_EQ(out, "  % iso.sol OPENED netot=1, npoin=3\n");
  const double m0 = 1.0 / (0.1 * 0.1);
  EXPECT_EQ(row(met, 3), (std::vector<double>{m0, 0, 0, m0, 0, m0}));
  EXPECT_DOUBLE_EQ(met[6 * 2 + 3], 100.0);
  EXPECT_EQ(row(met, 1), (std::vector<double>{4, 0, 0, 4, 0, 4}));
  EXPECT_EQ(row(met, 2), (std::vector<double>{0.25, 0, 0, 0.25, 0, 0.25}));
}

TEST(MetricReaders, SizesThatAreNotPositiveAreCounted) {
  WorkDir wd;
  struct Case {
    double h;
    const char* shown;
    double diagonal;
  } cases[] = {{0.0, "0.000000", 1e20}, {-0.5, "-0.500000", 4.0}, {kNan, "nan", kNan}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    write_sol("iso.solb", 2, 3, {ZmfSca}, {{1.0}, {c.h}});
    int ndimn = 3, mpoin = 2, ok = 1;
    int lpnew[2] = {1, 2};
    std::vector<double> met(12);
    const std::string out = capture_stdout(
        [&] { zmfreadmetname2("iso.solb", &ndimn, &mpoin, lpnew, met.data(), &ok, 8); });
    EXPECT_EQ(ok, 0);
    EXPECT_NE(out.find(std::string("  ## WARNING: ZMFREADMET2: INVALID ISOTROPIC METRIC h = ") +
                       c.shown + " AT VERTEX 2 \n"),
              std::string::npos)
        << out;
    if (std::isnan(c.diagonal))
      EXPECT_TRUE(std::isnan(met[6]));
    else
      EXPECT_EQ(met[6], c.diagonal);
  }
}

TEST(MetricReaders, DriverReaderTakesPlaneTensorsAndTheFirstOfSeveralFields) {
  WorkDir wd;
  int ndimn = 3, mpoin = 2, ok = 0;
  int lpnew[2] = {2, 1};
  std::vector<double> met(12, -1.0);
  write_sol("plane.solb", 2, 2, {ZmfSymMat}, {{1, 2, 3}, {4, 5, 6}});
  capture_stdout([&] { zmfreadmetname2("plane", &ndimn, &mpoin, lpnew, met.data(), &ok, 5); });
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(row(met, 2), (std::vector<double>{1, 2, 0, 3, 0, 1.0}));
  EXPECT_EQ(row(met, 1), (std::vector<double>{4, 5, 0, 6, 0, 1.0}));

  write_sol("two.sol", 2, 3, {ZmfSymMat, ZmfSca},
            {{1, 2, 3, 4, 5, 6, 99}, {7, 8, 9, 10, 11, 12, 99}});
  capture_stdout([&] { zmfreadmetname2("two.sol", &ndimn, &mpoin, lpnew, met.data(), &ok, 7); });
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(row(met, 2), (std::vector<double>{1, 2, 4, 3, 5, 6}));
  EXPECT_EQ(row(met, 1), (std::vector<double>{7, 8, 10, 9, 11, 12}));

  write_sol("vec.sol", 2, 3, {ZmfVec}, {{1, 2, 3}, {4, 5, 6}});
  const std::string out = capture_stdout(
      [&] { zmfreadmetname2("vec.sol", &ndimn, &mpoin, lpnew, met.data(), &ok, 7); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(out, "  ## ERROR: ZMFREADMET2: WRONG SOLUTION TYPE 2 (MUST BE 1(iso) or 3(aniso))\n");
}

TEST(MetricReaders, DriverReaderCompletesTheNameSolFirst) {
  WorkDir wd;
  write_sol("a.solb", 2, 3, {ZmfSca}, {{1.0}});
  int ndimn = 3, mpoin = 1, ok = 0, lp = 1;
  std::vector<double> met(6);
  capture_stdout([&] { zmfreadmetname2("a", &ndimn, &mpoin, &lp, met.data(), &ok, 1); });
  EXPECT_EQ(ok, 1);
  write_sol("a.sol", 2, 3, {ZmfSca}, {{0.5}});
  const std::string out =
      capture_stdout([&] { zmfreadmetname2("a", &ndimn, &mpoin, &lp, met.data(), &ok, 1); });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(met[0], 4.0);
  EXPECT_EQ(out, "  % a.sol OPENED netot=1, npoin=1\n");
  // Nothing to read: no name, no length, no renumbering, no file.
  ok = 1;
  zmfreadmetname2("a", &ndimn, &mpoin, &lp, met.data(), &ok, 0);
  EXPECT_EQ(ok, 0);
  ok = 1;
  zmfreadmetname2("a", &ndimn, &mpoin, nullptr, met.data(), &ok, 1);
  EXPECT_EQ(ok, 0);
  ok = 1;
  EXPECT_EQ(
      capture_stdout([&] { zmfreadmetname2("none", &ndimn, &mpoin, &lp, met.data(), &ok, 4); }),
      "");
  EXPECT_EQ(ok, 0);
}

TEST(MetricReaders, RenumberingOutsideTheRowsIsRefused) {
  WorkDir wd;
  write_sol("r.solb", 2, 3, {ZmfSymMat}, tensors(2));
  int ndimn = 3, mpoin = 2, ok = 1;
  int lp[2] = {1, 3};
  std::vector<double> met(12, -1.0);
  const std::string out =
      capture_stdout([&] { zmfreadmetname2("r.solb", &ndimn, &mpoin, lp, met.data(), &ok, 6); });
  EXPECT_EQ(ok, 0);
  EXPECT_NE(out.find("  ## ERROR: ZMFREADMET2: INVALID VERTEX NUMBER 3 AT LINE 2 \n"),
            std::string::npos)
      << out;
  EXPECT_EQ(row(met, 2), std::vector<double>(6, -1.0));
}

TEST(MetricReaders, MetricBesideAMeshTriesSolbThenSol) {
  WorkDir wd;
  const auto lines = tensors(2);
  write_sol("wing.sol", 2, 3, {ZmfSymMat}, lines);
  int ndimn = 3, mpoin = 2, ok = 0;
  int lpoin[2] = {2, 1};
  std::vector<double> met(12);
  const std::string out = capture_stdout(
      [&] { zmfreadmet2full("wing.meshb", &ndimn, &mpoin, lpoin, met.data(), &ok, 0); });
  ASSERT_EQ(ok, 1) << out;
  EXPECT_EQ(out, "  %% wing.sol OPENED\n");
  EXPECT_EQ(row(met, 2), kernel_row(lines[0]));
  EXPECT_EQ(row(met, 1), kernel_row(lines[1]));

  write_sol("wing.solb", 2, 3, {ZmfSymMat}, tensors(3));
  capture_stdout([&] { zmfreadmet2full("wing.meshb", &ndimn, &mpoin, lpoin, met.data(), &ok, 0); });
  EXPECT_EQ(ok, 0);  // wing.solb comes first and holds three lines

  const std::string err = capture_stderr([&] {
    capture_stdout(
        [&] { zmfreadmet2full("tail.mesh", &ndimn, &mpoin, lpoin, met.data(), &ok, 0); });
  });
  EXPECT_EQ(err, "  ## ERROR: MESH DATA FILE tail.mesh.mesh[b] NOT FOUND ! \n");

  write_sol("flat.sol", 2, 2, {ZmfSymMat}, {{1, 0, 1}, {1, 0, 1}});
  ok = 1;
  const std::string err2 = capture_stderr([&] {
    capture_stdout([&] { zmfreadmet2full("flat.sol", &ndimn, &mpoin, lpoin, met.data(), &ok, 0); });
  });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err2, "  ## ERROR: ZMFREADMET2FULL: WRONG DIMENSION NUMBER. IGNORED\n");
}

// The metric beside a volume mesh may be a size per vertex, as the other readers take it.
TEST(MetricReaders, MetricBesideAMeshTakesSizes) {
  WorkDir wd;
  write_sol("iso.sol", 3, 3, {ZmfSca}, {{0.1}, {0.5}});
  int ndimn = 3, mpoin = 2, ok = 0;
  int lpoin[2] = {2, 1};
  std::vector<double> met(12, -1.0);
  const std::string out = capture_stdout(
      [&] { zmfreadmet2full("iso.mesh", &ndimn, &mpoin, lpoin, met.data(), &ok, 0); });
  ASSERT_EQ(ok, 1) << out;
  EXPECT_EQ(row(met, 1), (std::vector<double>{4, 0, 0, 4, 0, 4}));
  const double m = 1.0 / (0.1 * 0.1);
  EXPECT_EQ(row(met, 2), (std::vector<double>{m, 0, 0, m, 0, m}));
  write_sol("bad.sol", 3, 3, {ZmfSca}, {{0.1}, {-0.5}});
  capture_stdout([&] { zmfreadmet2full("bad.mesh", &ndimn, &mpoin, lpoin, met.data(), &ok, 0); });
  EXPECT_EQ(ok, 0);
}

TEST(MetricReaders, NamesLongerThanTheReaderHoldsAreRefused) {
  WorkDir wd;
  const std::string longname(2052, 'x');
  int ndimn = 3, mpoin = 1, ok = 1;
  std::vector<double> met(6);
  // 2052 characters fit, but not with ".solb".
  zmfreadmetname(longname.c_str(), &ndimn, &mpoin, met.data(), &ok, len_of(longname));
  EXPECT_EQ(ok, 0);
  write_text("dravik.inp.file", std::string(3000, 'y') + ".sol");
  ok = 1;
  EXPECT_EQ(capture_stdout([&] { zmfreadmet(&ndimn, &mpoin, met.data(), &ok); }), "");
  EXPECT_EQ(ok, 0);
}

}  // namespace
}  // namespace metric_readers_test
