#include "core/run/options_data_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "capture.h"
#include "options_text.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::options::list;
using dravik::test::options::Options;
using dravik::test::options::TextFile;

bool has(const std::string& out, const std::string& what) {
  return out.find(what) != std::string::npos;
}

// ---- Boundary-layer block

TEST(OptionsDataLayerBlock, ReadsItsValuesAndStopsAtTheEndKeyword) {
  TextFile t(
      "NumberOfLayers 12 initialspacing 1e-3 growthrate 1.2 growthrateacceleration 0.5\n"
      "numberofconstantlayers 2 blsymmetryreferences 2 4 9 endboundarylayer after");
  Options opt;
  const std::string out = capture_stdout([&] { kro_parseBL(1, t.f, &opt.o); });
  EXPECT_EQ(opt.o.nblay, 12);
  EXPECT_EQ(opt.o.blsiz, 1e-3);
  EXPECT_EQ(opt.o.blrat, 1.2);
  EXPECT_EQ(opt.o.blacc, 0.5);
  EXPECT_EQ(opt.o.nblfx, 2);
  EXPECT_EQ(list(opt.o.blsym, opt.o.nblsym), (std::vector<int>{4, 9}));
  EXPECT_TRUE(has(out, "     parsing: numberoflayers \n")) << out;
  EXPECT_TRUE(has(out, " BLSymmetryReference [2]   =   4  9 \n")) << out;
  EXPECT_EQ(t.next_word(), "after");
}

TEST(OptionsDataLayerBlock, ABadValueKeepsTheFieldAndIsWarnedAbout) {
  TextFile t("numberoflayers abc initialspacing 0.1 endboundarylayer");
  Options opt;
  opt.o.nblay = 7;
  const std::string out = capture_stdout([&] { kro_parseBL(1, t.f, &opt.o); });
  EXPECT_EQ(opt.o.nblay, 7);
  EXPECT_EQ(opt.o.blsiz, 0.1);
  EXPECT_TRUE(has(out, "  ## WARNING: IN BOUNDARY LAYER MODULE, OPTION/VALUE abc  IS IGNORED \n"))
      << out;
}

struct ListCase {
  const char* text;
  std::vector<int> values;
  bool no_progress;
  const char* warned;  // the word read again as a keyword, or null
};

TEST(OptionsDataLayerBlock, CountedListsEndWhereTheirWordsStop) {
  const ListCase cases[] = {
      {"blreferences 3 1 5:6 endboundarylayer", {1, 5, 6}, false, nullptr},
      {"blreferences 3 1 x endboundarylayer", {1}, true, "x"},
      {"blreferences -1 4 endboundarylayer", {}, true, "4"},
      {"blreferences 0 4 endboundarylayer", {}, true, "4"},
      {"BLReference 4 7:9 1,2 endboundarylayer", {7, 8, 9, 1}, false, nullptr},
      {"blreferences 2 7:9 3 endboundarylayer", {7, 8}, false, "3"},
      {"blreferences 5 2 3", {2, 3}, false, nullptr},  // the file ends inside the list
      {"blreferences nine 1 endboundarylayer", {}, false, "nine"},
  };
  for (const ListCase& c : cases) {
    TextFile t(c.text);
    Options opt;
    const std::string out = capture_stdout([&] { kro_parseBL(1, t.f, &opt.o); });
    EXPECT_EQ(list(opt.o.blref, opt.o.nblref), c.values) << c.text;
    EXPECT_EQ(has(out, "  ===> no progress "), c.no_progress) << c.text << "\n" << out;
    if (c.warned != nullptr)
      EXPECT_TRUE(has(out, std::string("OPTION/VALUE ") + c.warned + "  IS IGNORED")) << c.text;
    else
      EXPECT_FALSE(has(out, "IS IGNORED")) << c.text << "\n" << out;
  }
}

TEST(OptionsDataLayerBlock, ARepeatedListReplacesTheFirst) {
  TextFile t("blreferences 2 1 2 blreferences 1 8 endboundarylayer");
  Options opt;
  capture_stdout([&] { kro_parseBL(0, t.f, &opt.o); });
  EXPECT_EQ(list(opt.o.blref, opt.o.nblref), (std::vector<int>{8}));
}

struct ItemCase {
  const char* token;
  int mbint;
  std::vector<int> values;
};

TEST(OptionsDataListItem, AddsANumberOrAnIncreasingRangeWithinTheCapacity) {
  const ItemCase cases[] = {
      {"5:2", 10, {}},    {"5:", 10, {5}},  {"5", 10, {5}}, {"7:9", 10, {7, 8, 9}},
      {"7:9", 2, {7, 8}}, {"1,2", 10, {1}}, {"x", 10, {}},  {"-3:-1", 10, {-3, -2, -1}},
      {"4", 0, {}},
  };
  for (const ItemCase& c : cases) {
    int n = 0;
    int* lst = nullptr;
    capture_stdout([&] { kro_parseIntList(c.token, c.mbint, &n, &lst); });
    EXPECT_EQ(list(lst, n), c.values) << c.token;
    free(lst);
  }
  // Past the first room of the list, and on from a list that already holds values.
  int n = 0;
  int* lst = nullptr;
  capture_stdout([&] {
    kro_parseIntList("1:40", 100, &n, &lst);
    kro_parseIntList("41:70", 100, &n, &lst);
  });
  std::vector<int> want(70);
  for (int v = 0; v < 70; ++v) want[v] = v + 1;
  EXPECT_EQ(list(lst, n), want);
  free(lst);
}

TEST(OptionsDataValues, AFailedReadLeavesTheValueAndTheFilePosition) {
  TextFile t("12abc abc 2.5 +inf");
  int i = -1;
  double d = -1;
  EXPECT_EQ(kro_readInt(t.f, &i), 1);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(kro_readInt(t.f, &i), 0);  // "abc" is left for the keyword reader
  EXPECT_EQ(kro_readDouble(t.f, &d), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(t.next_word(), "abc");
  EXPECT_EQ(t.next_word(), "abc");
  EXPECT_EQ(kro_readDouble(t.f, &d), 1);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(kro_readDouble(t.f, &d), 0);  // a value must be finite
  EXPECT_EQ(t.next_word(), "+inf");
}

// ---- Periodic blocks

TEST(OptionsDataPeriodic, StoresTranslationsAndRotationVectors) {
  TextFile t(
      "\n# a comment\n\n  1 2 1 0 0 1\n3 4 2 1 1 1 0 0 1 90\n5 6 2 0 0 0 0 0 0 90\n"
      "7 8 2 0 0 0 1 0 0 0\nEndPeriodicSurface\nnext");
  Options opt;
  std::string err;
  const std::string out =
      capture_stdout([&] { err = capture_stderr([&] { kro_parsePERIO(1, t.f, 0, &opt.o); }); });
  EXPECT_TRUE(has(out, " Maximal number of periodic boundary conditions  4 \n")) << out;
  EXPECT_EQ(opt.o.mpsrf, 4);
  ASSERT_EQ(opt.o.npsrf, 2);
  EXPECT_EQ(list(opt.o.psrfi, 6), (std::vector<int>{1, 2, 1, 3, 4, 2}));
  const double* r = opt.o.psrfr;
  EXPECT_EQ(std::vector<double>(r, r + 3), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(std::vector<double>(r + 6, r + 9), (std::vector<double>{1, 1, 1}));
  EXPECT_NEAR(r[9], 0, 1e-15);
  EXPECT_NEAR(r[10], 0, 1e-15);
  EXPECT_NEAR(r[11], std::numbers::pi / 2, 1e-15);
  EXPECT_TRUE(has(out, "  condition 2 : surfaces: 3 4 type 2 \n")) << out;
  // The zero axis and the zero angle are both refused.
  EXPECT_TRUE(has(err, "  INVALID AXIS OR ANGLE FOR ROTATION NORM OF AXIS IS 0 ANGLE =IS 90 \n"))
      << err;
  EXPECT_TRUE(has(err, "NORM OF AXIS IS 1 ANGLE =IS 0 \n")) << err;
  EXPECT_EQ(opt.o.nplin, 0);
  EXPECT_EQ(t.next_word(), "next");
}

TEST(OptionsDataPeriodic, EndKeywordsAsSpelledAndTheEndOfTheFileCloseABlock) {
  struct Case {
    const char* text;
    int capacity, count;
    const char* after;
  };
  const Case cases[] = {
      // The plural with "end" is no end keyword: it counts as a line and reads as nothing.
      {"1 2 1 0 0 1\nendperiodiclines\n3 4 1 1 0 0\nendperiodicline\nrest", 3, 2, "rest"},
      {"1 2 1 0 0 1\nednperiodicsurfaces\nrest", 1, 1, "rest"},
      {"1 2 1 0 0 1\n3 4 1 0 1 0", 2, 2, ""},  // no end keyword
      {"endperiodicline\nrest", 0, 0, "rest"},
  };
  for (const Case& c : cases) {
    TextFile t(c.text);
    Options opt;
    capture_stdout([&] { kro_parsePERIO(0, t.f, 1, &opt.o); });
    EXPECT_EQ(opt.o.mplin, c.capacity) << c.text;
    EXPECT_EQ(opt.o.nplin, c.count) << c.text;
    EXPECT_EQ(t.next_word(), c.after) << c.text;
  }
}

TEST(OptionsDataPeriodic, BadConditionLinesAreReportedAndSkipped) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"1 2 2 0 0 1",
       "  ## ERROR: READING PERIODIC SURFACE/LINE AT LINE\n"
       "  ARGUMENT FOR TRANSLATION SHOULD BE : ref1 ref2 1 tx ty tz  \n"},
      {"1 2 1 0 0 0 0 0 1 90",
       "  ## ERROR: READING PERIODIC SURFACE/LINE\n"
       "  ARGUMENT FOR TRANSLATION SHOULD BE : ref1 ref2 1 tx ty tz  \n"},
      {"1 2 1 0 0",
       "  ## ERROR: READING PERIODIC SURFACE/LINE\n  MISSING OR TOO MANY ARGUMENTS \n"},
      {"1 2 1 0 0 nan",
       "  ## ERROR: READING PERIODIC SURFACE/LINE\n  MISSING OR TOO MANY ARGUMENTS \n"},
      {"# 1 2 1 0 0 1", ""},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    int ints[3] = {}, n = 0;
    double reals[6] = {};
    std::string err;
    capture_stdout(
        [&] { err = capture_stderr([&] { kro_readperiodicline(c.line, 1, &n, ints, reals); }); });
    EXPECT_EQ(n, 0) << c.line;
    EXPECT_EQ(err, c.message) << c.line;
  }
  int ints[3] = {}, n = 1;
  double reals[6] = {};
  const std::string err =
      capture_stderr([&] { kro_readperiodicline("1 2 1 0 0 1", 1, &n, ints, reals); });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(err, "  ## ERROR: NOT ENOUGH SPACE TO STORE PERIODIC CONDITION \n");
}

// ---- The whole file

// The immutable flag refuses writing to everyone, root included (file modes do not stop root).
bool set_immutable(const std::string& name, bool on) {
  const int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

class OptionsDataFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = dravik::test::temp_dir(); }
  void TearDown() override {
    set_immutable(name_, false);
    std::filesystem::remove_all(dir_);
  }
  std::string write(const std::string& text, bool read_only = false) {
    name_ = dir_ + "/options.txt";
    FILE* f = fopen(name_.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    if (read_only) {
      chmod(name_.c_str(), 0444);
      if (geteuid() == 0) set_immutable(name_, true);  // where the file system allows it
    }
    return name_;
  }
  std::string dir_, name_;
};

TEST_F(OptionsDataFile, ParsesAReadOnlyFileWithoutWaitingForAKey) {
  const std::string name = write(
      "BOUNDARYLAYER numberoflayers 3 endboundarylayer\nBoundaryLayer endboundarylayer\n"
      "periodiclines\n1 2 1 0 0 1\nednperiodiclines\nSurfaceParameters foo\n",
      true);
  // A byte waiting on standard input must still be there afterwards.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "y", 1), 1);
  const int saved = dup(0);
  dup2(fds[0], 0);
  const std::string out = capture_stdout([&] { kro_parsedata(name.c_str(), nullptr); });
  fcntl(0, F_SETFL, O_NONBLOCK);
  char c = 0;
  const ssize_t got = read(0, &c, 1);
  dup2(saved, 0);
  close(saved), close(fds[0]), close(fds[1]);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(c, 'y');
  // Both spellings open the block.
  const std::string opened = "  parsing: boundarylayer \n     parsing: numberoflayers \n";
  EXPECT_TRUE(has(out, opened)) << out;
  EXPECT_NE(out.find("  parsing: boundarylayer \n", out.find(opened) + 1), std::string::npos);
  EXPECT_TRUE(has(out, "  condition 1 : surfaces: 1 2 type 1 \n")) << out;
  EXPECT_TRUE(has(out, "  parsing: surfaceparameter \n")) << out;
  EXPECT_TRUE(has(out, "  ## WARNING: IGNORING KEY WORD/VALUE foo \n")) << out;
  EXPECT_FALSE(has(out, "Press enter")) << out;
}

TEST_F(OptionsDataFile, AWordLongerThanTheBufferIsIgnoredWithAWarning) {
  const std::string name = write(std::string(5000, 'q') + " boundarylayer blreferences 1 " +
                                 std::string(3000, '7') + " numberoflayers 2 endboundarylayer");
  const std::string out = capture_stdout([&] { kro_parsedata(name.c_str(), nullptr); });
  EXPECT_TRUE(has(out, "  ## WARNING: IGNORING KEY WORD/VALUE " + std::string(2055, 'q') + " \n"));
  EXPECT_TRUE(has(out, "  ===> no progress ")) << out.substr(0, 400);
  EXPECT_TRUE(has(out, "OPTION/VALUE " + std::string(2055, '7') + "  IS IGNORED"));
  EXPECT_TRUE(has(out, "     parsing: numberoflayers \n"));
}

TEST_F(OptionsDataFile, NoFileNoRecordNoOutput) {
  const std::string missing = dir_ + "/none.txt";
  const std::string out = capture_stdout([&] {
    kro_parsedata(nullptr, nullptr);
    kro_parsedata(missing.c_str(), nullptr);
    kro_iniOptions(nullptr);
    kro_freeOptions(nullptr);
  });
  EXPECT_EQ(out, "");
}

}  // namespace
