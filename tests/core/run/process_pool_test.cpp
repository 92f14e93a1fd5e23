// The pieces of the fork pool that run without forking: the pipe record's layout, the
// sub-domain command line as a child parses it, the refusals of lines the child could not
// read back, the record's room for interface references, and the bounded sub-domain count.
// Runs that fork are driven from a host of their own (para_host, the run.para.* tests).
#include "core/run/process_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/run/parallel_driver.h"
#include "host_jump.h"

namespace {

TEST(PipeRecord, IsFortyBytesWithItsFieldsInPlace) {
  EXPECT_EQ(sizeof(DravikPipeBuf), 40u);
  EXPECT_EQ(offsetof(DravikPipeBuf, iDom), 0u);
  EXPECT_EQ(offsetof(DravikPipeBuf, neitf), 4u);
  EXPECT_EQ(offsetof(DravikPipeBuf, nedom), 8u);
  EXPECT_EQ(offsetof(DravikPipeBuf, wkitf), 16u);
  EXPECT_EQ(offsetof(DravikPipeBuf, wkdom), 24u);
  EXPECT_EQ(offsetof(DravikPipeBuf, newgid), 32u);
}

// A record set up as the pool sets it up, with its line as the pool writes it.
struct Shared {
  DravikParser driver{};
  DravikSharedMesh sha{};
  std::vector<int> IntSrf;

  explicit Shared(int nref = 1) : IntSrf(nref) {
    dravik_IniParser(&driver);
    std::iota(IntSrf.begin(), IntSrf.end(), 12 - nref + 1);
  }
  ~Shared() {
    // The child's record owns what its parse made; the driver's strings stay the driver's.
    if (std::memcmp(&sha.par, &driver, sizeof driver) != 0) dravik_FreeParser(&sha.par);
    dravik_FreeParser(&driver);
  }
  int setup() {
    return dravik::test::host_jump([&] {
      dravik_inishared(&sha, 0, 1, 0, 6, static_cast<int>(IntSrf.size()), IntSrf.data(), 7, 4,
                       nullptr, nullptr, &driver);
    });
  }
};

TEST(SubdomainLine, ParsesToThePieceItsBudgetAndItsCutReference) {
  Shared s;
  ASSERT_EQ(s.setup(), 0);
  EXPECT_EQ(s.sha.IdxItf, 11);
  s.driver.Verbose = 1;
  // The pool's format for d 7, budget 3.5, Verbose 1, Cart3d 0, reference 12.
  std::snprintf(
      s.sha.cmd, sizeof s.sha.cmd,
      "dravik -in split.%d -met split.%d -gmem %lg  -out split.o.%d  -v %d %s -itf-ref %d ", 7, 7,
      3.5, 7, 1, " ", 12);
  int code = 0;
  dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { dravik_cmdshared(&s.sha, s.sha.cmd); }); });
  ASSERT_EQ(code, 0);
  const DravikParser& p = s.sha.par;
  ASSERT_NE(p.InpNam, nullptr);
  ASSERT_NE(p.MetNam, nullptr);
  ASSERT_NE(p.OutNam, nullptr);
  EXPECT_STREQ(p.InpNam, "split.7");
  EXPECT_STREQ(p.MetNam, "split.7");
  EXPECT_STREQ(p.OutNam, "split.o.7");
  EXPECT_DOUBLE_EQ(p.MaxGb, 3.5);
  EXPECT_EQ(p.itfref, 12);
  EXPECT_EQ(p.Verbose, 1);
}

TEST(SubdomainLine, CarriesTheDriversOptions) {
  Shared s;
  s.driver.htar = 1;
  s.driver.htarVal = 0.25;
  s.driver.SkipSrf = 1;
  s.driver.Swap = 0;
  char cmd[DRAVIK_SHARED_CMD] = "dravik";
  ASSERT_EQ(dravik::test::host_jump([&] { dravik_addcommand(cmd, &s.driver); }), 0);
  EXPECT_STREQ(cmd, "dravik -htar 0.25  -nosurf  -no-swap ");

  // The surfaces kept as they are reach the child, which reads them back.
  s.driver.KeepSurfId = static_cast<int*>(std::malloc(2 * sizeof(int)));
  ASSERT_NE(s.driver.KeepSurfId, nullptr);
  s.driver.KeepSurfId[0] = 2;
  s.driver.KeepSurfId[1] = 5;
  s.driver.NbrKeepSurf = 2;
  char line[DRAVIK_SHARED_CMD] = "dravik -in split.1 ";
  ASSERT_EQ(dravik::test::host_jump([&] { dravik_addcommand(line, &s.driver); }), 0);
  EXPECT_STREQ(line, "dravik -in split.1  -htar 0.25  -nosurf  -no-swap  -keep-surf-ids 2,5 ");
  ASSERT_EQ(s.setup(), 0);
  ASSERT_EQ(dravik::test::host_jump([&] { dravik_cmdshared(&s.sha, line); }), 0);
  ASSERT_EQ(s.sha.par.NbrKeepSurf, 2);
  EXPECT_EQ(s.sha.par.KeepSurfId[0], 2);
  EXPECT_EQ(s.sha.par.KeepSurfId[1], 5);
}

TEST(SubdomainLine, RefusesWhatTheChildWouldMisread) {
  // A name with a blank would turn into words of its own; a long name would be cut.
  const struct {
    std::string ucad;
    const char* message;
  } cases[] = {
      {"my lib.so", "HOLDS A BLANK"},
      {std::string(600, 'a') + ".so", "DOES NOT FIT"},
  };
  for (const auto& c : cases) {
    Shared s;
    s.driver.UcadNam = strdup(c.ucad.c_str());
    char cmd[DRAVIK_SHARED_CMD] = "dravik -in split.1 ";
    int code = 0;
    const std::string err = dravik::test::capture_stderr(
        [&] { code = dravik::test::host_jump([&] { dravik_addcommand(cmd, &s.driver); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_USAGE) << c.ucad;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_STREQ(cmd, "dravik -in split.1 ");
  }
}

TEST(SharedRecord, HoldsEveryInterfaceReferenceOfALongRun) {
  // The last iteration of a run hands 2 * 19 + 1 references; the child reads the last.
  Shared s(39);
  ASSERT_EQ(s.setup(), 0);
  ASSERT_EQ(s.sha.NbrIntSrf, 39);
  for (int k = 0; k < 39; ++k) EXPECT_EQ(s.sha.IntSrf[k], s.IntSrf[k]);
  EXPECT_EQ(s.sha.IntSrf[38], 12);

  Shared over(DRAVIK_SHARED_INTSRF + 1);
  int code = 0;
  dravik::test::capture_stderr([&] { code = over.setup(); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
}

TEST(SubdomainCount, DoublesUntilTheBudgetFitsAndStopsAtTheRoom) {
  const struct {
    int nproc;
    double budget;
    int expected;
  } cases[] = {
      {4, 1e9, 4},                    // fits at once
      {4, 0.0, DRAVIK_PARA_MAXDOM},   // never fits: bounded, no endless doubling
      {3, -1.0, DRAVIK_PARA_MAXDOM},  // a budget below zero as well
  };
  for (const auto& c : cases) {
    int n = 0;
    dravik::test::capture_stdout(
        [&] { n = dravik_npart(c.nproc, c.budget, 1e6, 200000, 40000, 1000000); });
    EXPECT_EQ(n, c.expected) << c.nproc << " " << c.budget;
  }
  // Between the two: the count that fits is the process count times a power of two, and the
  // estimate it prints for it is within the budget.
  int n = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { n = dravik_npart(2, 0.5, 4e7, 8000000, 400000, 40000000); });
  EXPECT_GT(n, 2);
  EXPECT_EQ(n & (n - 1), 0);
  const size_t at = out.find("mem = ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LT(std::atof(out.c_str() + at + 6), 0.5) << out;
}

}  // namespace
