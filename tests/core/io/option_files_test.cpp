// Adaptation option files: the slots they save and restore, their fallbacks, the complexity
// override, and the boundary-layer option file.
#include "core/io/option_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "host_jump.h"
#include "tests/core/io/work_dir.h"
#include "tests/trellio/fixture.h"

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::WorkDir;
using trellio_test::read_file;
using trellio_test::write_text;

namespace {

// The slots the adaptation option file holds.
const std::set<int> kInts{10, 20, 21, 30, 31, 40, 41, 42, 43, 44, 45, 46, 50, 51, 52, 53, 54, 55,
                          56, 60, 61, 62, 63, 64, 65, 70, 71, 72, 73, 74, 75, 80, 81, 82, 83};
const std::set<int> kReals{10, 11, 12, 13, 20, 21, 22, 23, 40, 41,
                           50, 51, 52, 60, 80, 81, 82, 83, 84};

struct Block {
  int ni, nd;
  std::vector<int> iopt;
  std::vector<double> dopt;
  Block(int i, int d, int ival, double rval) : ni(i), nd(d), iopt(i, ival), dopt(d, rval) {}
  // Distinct values, the reals with at most six decimals.
  static Block numbered(int ni, int nd) {
    Block b(ni, nd, 0, 0.0);
    for (int k = 1; k <= ni; ++k) b.iopt[k - 1] = 1000 + k * (k % 2 ? 1 : -1);
    // n / 1e6 is the double nearest to the six-decimal text that prints it.
    for (int k = 1; k <= nd; ++k)
      b.dopt[k - 1] = static_cast<double>(k * 1000000LL + (k * 7919LL) % 1000000) / 1e6;
    return b;
  }
};

std::string write(Block& b) {
  return capture_stdout([&] { writeadapopt(&b.ni, b.iopt.data(), &b.nd, b.dopt.data()); });
}

std::string read(Block& b, const char* name) {
  return capture_stdout([&] { readadapopt(name, &b.ni, b.iopt.data(), &b.nd, b.dopt.data()); });
}

std::vector<std::string> lines_of(const std::string& file) {
  const auto bytes = read_file(file);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(OptionFiles, WrittenSlotsReadBackAndNoOther) {
  WorkDir wd;
  ASSERT_TRUE(wd.entered());
  Block saved = Block::numbered(100, 500);
  EXPECT_EQ(write(saved), "  % dravik.out.adap created \n");
  ASSERT_EQ(std::rename("dravik.out.adap", "run.adap"), 0);
  Block back(100, 500, -77, -77.0);
  EXPECT_EQ(read(back, "run"), "  % run.adap opened \n");
  for (int k = 1; k <= 100; ++k)
    EXPECT_EQ(back.iopt[k - 1], kInts.count(k) ? saved.iopt[k - 1] : -77) << "iopt " << k;
  for (int k = 1; k <= 500; ++k)
    EXPECT_EQ(back.dopt[k - 1], kReals.count(k) ? saved.dopt[k - 1] : -77.0) << "dopt " << k;
}

TEST(OptionFiles, WrittenLayout) {
  WorkDir wd;
  Block b(100, 100, 0, 0.0);
  b.iopt[DRAVIK_IOPT_METRIC_FROM_FIELDS - 1] = 3;
  b.dopt[DRAVIK_DOPT_NORM - 1] = 2;
  b.dopt[DRAVIK_DOPT_COMPLEXITY - 1] = 25000;
  b.dopt[DRAVIK_DOPT_ERROR - 1] = 0.5;
  b.dopt[DRAVIK_DOPT_CORNER_CORRECTION - 1] = -1;
  b.iopt[DRAVIK_IOPT_BDYHESS - 1] = 1;
  b.iopt[DRAVIK_IOPT_HESSIAN_METHOD - 1] = 2;
  write(b);
  const auto lines = lines_of("dravik.out.adap");
  ASSERT_EQ(lines.size(), 20u + 2u + 29u);
  EXPECT_EQ(lines[0], "------------------------------------------------");
  EXPECT_EQ(lines[1], "    DRAVIK ANISOTROPIC ADAPTATION PARAMETER      ");
  EXPECT_EQ(lines[3], "   lpmet    norm       complexity      error    compsurf");
  EXPECT_EQ(lines[4], "     3   2.000000    25000.000000      0.500000      -1.000000");
  EXPECT_EQ(lines[8], "     1     2 ");
  EXPECT_EQ(lines[16], "     0        0         0        0           0           0");
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21], "");
  EXPECT_EQ(lines[22], "------------------------------------------------");
  EXPECT_EQ(lines[23], "----Volume gradation ---------------------------");
  EXPECT_EQ(lines[50], "  ");
}

TEST(OptionFiles, FallsBackOnDefaultAndEditedLabelsAreHarmless) {
  WorkDir wd;
  Block saved = Block::numbered(90, 90);
  write(saved);
  // Every label line replaced: the reader looks at the value lines only.
  auto lines = lines_of("dravik.out.adap");
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    const bool value_line =
        k == 4 || k == 6 || k == 8 || k == 10 || k == 12 || k == 14 || k == 16 || k == 19;
    text += (value_line ? lines[k] : std::string("edited 1 2 3")) + "\n";
  }
  write_text("DEFAULT.adap", text);
  ASSERT_EQ(chmod("DEFAULT.adap", 0444), 0);
  Block back(90, 90, -1, -1.0);
  EXPECT_EQ(read(back, "missing"), "  % DEFAULT.adap opened \n");
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_SURFACE_FILE_EXTRA - 1],
            saved.iopt[DRAVIK_IOPT_SURFACE_FILE_EXTRA - 1]);
  EXPECT_EQ(back.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1],
            saved.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1]);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_SURFACE_MESH - 1], -1);

  std::remove("DEFAULT.adap");
  Block none(90, 90, -1, -1.0);
  EXPECT_EQ(read(none, "missing"), "");
  EXPECT_EQ(none.iopt, std::vector<int>(90, -1));
}

TEST(OptionFiles, ComplexityFileOverridesOnlyWithAPositiveNumber) {
  WorkDir wd;
  Block saved(100, 100, 0, 1.0);
  saved.dopt[DRAVIK_DOPT_COMPLEXITY - 1] = 3000;
  write(saved);
  ASSERT_EQ(std::rename("dravik.out.adap", "c.adap"), 0);
  struct Case {
    const char* file;  // null: no complexity.dat
    double complexity;
  } cases[] = {{nullptr, 3000}, {"0\n", 3000},      {"-5\n", 3000},
               {"", 3000},      {"25000\n", 25000}, {"\n  1.5e4 junk\n", 15000},
               {"many\n", 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(none)");
    std::remove("complexity.dat");
    if (c.file) write_text("complexity.dat", c.file);
    Block back(100, 100, 0, 0.0);
    read(back, "c");
    EXPECT_EQ(back.dopt[DRAVIK_DOPT_COMPLEXITY - 1], c.complexity);
  }
}

TEST(OptionFiles, AValueThatDoesNotParseEndsItsLine) {
  WorkDir wd;
  Block saved = Block::numbered(100, 100);
  write(saved);
  auto lines = lines_of("dravik.out.adap");
  lines[12] = "     1    2     x     4           5      6.5      7.5      8     9.5    10";
  lines[8] = "     -4";
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  write_text("m.adap", text);
  Block back(100, 100, -1, -1.0);
  read(back, "m");
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_INSERT - 1], 1);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_COLLAPSE - 1], 2);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_SWAP_STAGE - 1], -1);
  EXPECT_EQ(back.dopt[DRAVIK_DOPT_UNIT_TARGET - 1], -1.0);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_HEIGHT_CONTROL - 1], -1);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_BDYHESS - 1], -4);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_HESSIAN_METHOD - 1], -1);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_BODY_ONLY - 1], saved.iopt[DRAVIK_IOPT_BODY_ONLY - 1]);
}

TEST(OptionFiles, SlotsBeyondTheCallersBlockAreNeitherWrittenNorRead) {
  WorkDir wd;
  Block small = Block::numbered(40, 20);
  write(small);
  const auto lines = lines_of("dravik.out.adap");
  EXPECT_EQ(lines[16], "     0        0         0        0           0           0");
  // Read back into a block of the same size, with guards past its end.
  Block back(40, 20, -1, -1.0);
  back.iopt.resize(100, -9);
  back.dopt.resize(100, -9.0);
  read(back, "dravik.out");
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_BL_KIND - 1], small.iopt[DRAVIK_IOPT_BL_KIND - 1]);
  EXPECT_EQ(back.iopt[DRAVIK_IOPT_BL_LAYERS - 1], -9);
  EXPECT_EQ(back.dopt[DRAVIK_DOPT_HMAX - 1], small.dopt[DRAVIK_DOPT_HMAX - 1]);
  EXPECT_EQ(back.dopt[DRAVIK_DOPT_HMIN - 1], -9.0);
  EXPECT_EQ(back.dopt[DRAVIK_DOPT_BL_SIZE - 1], -9.0);
}

TEST(OptionFiles, TooManyIntegerSlotsEndTheRunWithCodeTwo) {
  WorkDir wd;
  Block big(101, 100, 0, 0.0);
  std::string out = capture_stdout([&] {
    EXPECT_EQ(host_jump([&] { writeadapopt(&big.ni, big.iopt.data(), &big.nd, big.dopt.data()); }),
              DRAVIK_EXIT_BUFFER);
  });
  EXPECT_EQ(out,
            "  % dravik.out.adap created \n"
            "  ## ERROR: WRITEADAPOPT: INCREASE IOPT SIZE IN KR_INOUT TO 101\n"
            "RE-COMPILATION NEEDED \n");
  write_text("DEFAULT.adap", "\n");
  out = capture_stdout([&] {
    EXPECT_EQ(
        host_jump([&] { readadapopt("x", &big.ni, big.iopt.data(), &big.nd, big.dopt.data()); }),
        DRAVIK_EXIT_BUFFER);
  });
  EXPECT_EQ(out,
            "  % DEFAULT.adap opened \n"
            "  ## ERROR: READADAPOPT: INCREASE IOPT SIZE IN KR_INOUT TO 101\n"
            "RE-COMPILATION NEEDED \n");
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

TEST(OptionFiles, AnUnwritableFileIsAWarning) {
  WorkDir wd;
  std::filesystem::create_directory("dravik.out.adap");
  Block b(100, 100, 0, 0.0);
  EXPECT_EQ(write(b), "  ## WARNING: UNABLE TO WRITE dravik.out.adap ! \n");
}

TEST(OptionFiles, BoundaryLayerOptions) {
  WorkDir wd;
  struct Case {
    const char* second;
    int values;
  } cases[] = {{"0.001 1.2 2 30 31 1 5 6 7 0.05 1.5", 11},
               {"0.001 1.2 2 30 31 1 5 6", 8},
               {"", 0},
               {"0.001 x", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    write_text("wing.bl", std::string("first line 1 2 3\n") + c.second + "\nmore 9 9\n");
    Block b(100, 100, -1, -1.0);
    const std::string out = capture_stdout(
        [&] { readblopt("wing.meshb", &b.ni, b.iopt.data(), &b.nd, b.dopt.data(), 10); });
    EXPECT_EQ(out, "  % wing.bl OPENED \n  reading wing.bl done , " + std::to_string(c.values) +
                       " values read \n");
    const double reals[4] = {0.001, 1.2, 0.05, 1.5};
    const int ints[7] = {2, 30, 31, 1, 5, 6, 7};
    const int rslots[4] = {DRAVIK_DOPT_BL_SIZE, DRAVIK_DOPT_BL_GROWTH, DRAVIK_DOPT_BL_ACCELERATION,
                           DRAVIK_DOPT_BL_MAX_GROWTH};
    for (int k = 0; k < 4; ++k) {
      const bool read = (k < 2 ? k : k + 7) < c.values;
      EXPECT_EQ(b.dopt[rslots[k] - 1], read ? reals[k] : -1.0) << rslots[k];
    }
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(b.iopt[DRAVIK_IOPT_BL_KIND + k - 1], k + 2 < c.values ? ints[k] : -1)
          << DRAVIK_IOPT_BL_KIND + k;
  }
  Block b(100, 100, -1, -1.0);
  EXPECT_EQ(capture_stdout(
                [&] { readblopt("none.mesh", &b.ni, b.iopt.data(), &b.nd, b.dopt.data(), 9); }),
            "");
}

}  // namespace
