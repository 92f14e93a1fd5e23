// Periodic conditions: the file syntax, the tables they fill, the bound of those tables, and
// the copy from the mesh record into the kernel's tables.
#include "core/io/periodic_conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/mesh_record.h"
#include "tests/core/io/work_dir.h"
#include "tests/trellio/fixture.h"

using dravik::test::capture_stdout;
using dravik::test::WorkDir;
using trellio_test::write_text;

namespace {

// Tables of one condition a reference, as mesh input sizes them, with a guard entry past each.
struct Tables {
  int nsurf;
  int npsrf = -5;
  std::vector<int> bsurf, psrfi;
  std::vector<double> psrfr;
  std::string out;
  explicit Tables(int n)
      : nsurf(n), bsurf(4 * n + 1, 0), psrfi(3 * n + 1, -1), psrfr(6 * n + 1, -1.0) {}
  void read(const std::string& text, int typp = 1) {
    write_text("period.txt", text);
    out = capture_stdout([&] {
      readperiosurfname("period.txt", typp, &nsurf, bsurf.data(), &npsrf, psrfi.data(),
                        psrfr.data(), 10);
    });
  }
  std::vector<int> cond(int c) const {
    return {psrfi.begin() + 3 * (c - 1), psrfi.begin() + 3 * c};
  }
  std::vector<double> real(int c) const {
    return {psrfr.begin() + 6 * (c - 1), psrfr.begin() + 6 * c};
  }
};

const char* const kHead = "\n  surface  Periodicity % period.txt OPENED \n";

TEST(PeriodicConditions, TranslationsAndRotations) {
  WorkDir wd;
  ASSERT_TRUE(wd.entered());
  Tables t(8);
  t.read("# pairs\n3 7 1 0 0 1.5\n3 7 2 0 0 0 0 0 2 90\n");
  ASSERT_EQ(t.npsrf, 2);
  EXPECT_EQ(t.cond(1), (std::vector<int>{3, 7, 1}));
  EXPECT_EQ(t.real(1), (std::vector<double>{0, 0, 1.5, 0, 0, 0}));
  EXPECT_EQ(t.cond(2), (std::vector<int>{3, 7, 2}));
  const auto r = t.real(2);
  EXPECT_EQ(std::vector<double>(r.begin(), r.begin() + 5), (std::vector<double>{0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(r[5], M_PI / 2);
  // A reference named twice keeps the later condition.
  EXPECT_EQ(t.bsurf[4 * 2], 2);
  EXPECT_EQ(t.bsurf[4 * 6], 2);
  EXPECT_EQ(t.out, std::string(kHead) +
                       "  condition    1 : surfaces :      3      7       translation 0 0 1.5 \n"
                       "  condition    2 : surfaces :      3      7       rotation point 0 0 0  "
                       "axis 0 0 2 angle 90 \n"
                       "   2 periodic boundary condition(s) defined \n\n");
}

TEST(PeriodicConditions, InvalidLinesAreReportedAndSkipped) {
  WorkDir wd;
  struct Case {
    const char* line;
    std::string message;
  } cases[] = {
      {"3 7 2 0 0 0 0 0 0 90",
       "  ## ERROR: READING PERIODIC surface  AT LINE 1 \n"
       "  INVALID AXIS OR ANGLE FOR ROTATION NORM OF AXIS IS 0 ANGLE =IS 90 \n"},
      {"3 7 2 0 0 0 0 0 1 0",
       "  ## ERROR: READING PERIODIC surface  AT LINE 1 \n"
       "  INVALID AXIS OR ANGLE FOR ROTATION NORM OF AXIS IS 1 ANGLE =IS 0 \n"},
      {"3 7 1 0 0",
       "  ## ERROR: READING PERIODIC surface  AT LINE 1 \n  MISSING OR TOO MANY ARGUMENTS \n"},
      {"3 7 2 0 0 1",
       "  ## ERROR: READING PERIODIC surface  AT LINE 1 \n"
       "  ARGUMENT FOR TRANSLATION SHOULD BE : ref1 ref2 1 tx ty tz  \n"},
      {"3 9 1 0 0 1",
       "  ## ERROR: READING PERIODIC SURFACE AT LINE 1 \n"
       "  INVALID surface  NUMBER 3 9 SHOULD BE IN [1,8]\n"},
      {"0 2 2 0 0 0 0 0 1 45",
       "  ## ERROR: READING PERIODIC surface  AT LINE 1 \n"
       "  INVALID surface  NUMBER 0 2 SHOULD BE IN [1,8]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Tables t(8);
    t.read(std::string(c.line) + "\n");
    EXPECT_EQ(t.npsrf, 0);
    EXPECT_EQ(t.out, kHead + c.message + "   0 periodic boundary condition(s) defined \n\n");
    EXPECT_EQ(t.bsurf, std::vector<int>(33, 0));
  }
}

TEST(PeriodicConditions, LineConditionsUseTheirWords) {
  WorkDir wd;
  Tables t(4);
  t.read("1 2 1 1 0 0\n\n3 4 1 0 1 0\n", 0);
  EXPECT_EQ(t.npsrf, 1);  // an empty line ends the file
  EXPECT_EQ(t.out,
            "\n  Line    Periodicity % period.txt OPENED \n"
            "  condition    1 : lines   :      1      2       translation 1 0 0 \n"
            "   1 periodic boundary condition(s) defined \n\n");
}

TEST(PeriodicConditions, AFullTableRefusesTheSurplus) {
  WorkDir wd;
  Tables t(2);
  t.read("1 2 1 0 0 1\n2 1 1 0 0 -1\n# third\n1 2 2 0 0 0 1 0 0 30\n");
  EXPECT_EQ(t.npsrf, 2);
  EXPECT_NE(t.out.find("  ## ERROR: READING PERIODIC surface  AT LINE 4 \n"
                       "  TOO MANY PERIODIC CONDITIONS, AT MOST 2 \n"),
            std::string::npos)
      << t.out;
  // Nothing past the tables was touched, and the references keep their conditions.
  EXPECT_EQ(t.psrfi[6], -1);
  EXPECT_EQ(t.psrfr[12], -1.0);
  EXPECT_EQ(t.bsurf[0], 2);
  EXPECT_EQ(t.bsurf[4], 2);
}

TEST(PeriodicConditions, AFileThatDoesNotOpenChangesNothing) {
  WorkDir wd;
  Tables t(2);
  int nsurf = 2;
  EXPECT_EQ(capture_stdout([&] {
              readperiosurfname("absent", 1, &nsurf, t.bsurf.data(), &t.npsrf, t.psrfi.data(),
                                t.psrfr.data(), 6);
            }),
            "");
  EXPECT_EQ(t.npsrf, -5);
}

TEST(PeriodicConditions, RecordConditionsReachTheKernelTables) {
  DravikMesh m;
  dravik_NullifyMesh(&m);
  m.imsh = reinterpret_cast<lint>(&m);
  kro_int4 bsurf[2] = {{1, 0, 1, 0}, {1, 0, -1, 0}};
  kro_int3 psrfi[1] = {{1, 2, 1}};
  kro_double6 psrfr[1] = {{0, 0, 3, 0, 0, 0}};
  kro_int4 bline[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  m.nsurf = 2;
  m.bsurf = bsurf;
  m.npsrf = 1;
  m.psrfi = psrfi;
  m.psrfr = psrfr;
  m.nline = 3;
  m.bline = bline;
  m.nplin = 0;
  lint* izor = &m.imsh;

  int typp = 1, n = -1;
  getnumberofperiodiccdt(izor, &typp, &n);
  EXPECT_EQ(n, 1);
  typp = 0;
  getnumberofperiodiccdt(izor, &typp, &n);
  EXPECT_EQ(n, 0);
  getnumberofperiodiccdt(nullptr, &typp, &n);
  EXPECT_EQ(n, 0);

  typp = 1;
  int nsurf = 2, cap = 1;
  std::vector<int> kb(8, -1), ki(3, -1);
  std::vector<double> kr(6, -1.0);
  getperiodiccdt(izor, &typp, &nsurf, kb.data(), &cap, ki.data(), kr.data());
  EXPECT_EQ(kb, (std::vector<int>{1, 0, 1, 0, 1, 0, -1, 0}));
  EXPECT_EQ(ki, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(kr, (std::vector<double>{0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(cap, 1);

  // A capacity below the record's count, or another reference count: nothing is copied.
  struct Case {
    int nsurf, cap;
  } refused[] = {{2, 0}, {3, 1}};
  for (const Case& c : refused) {
    std::vector<int> b(12, -1), i(3, -1);
    std::vector<double> r(6, -1.0);
    int ns = c.nsurf, cp = c.cap;
    getperiodiccdt(izor, &typp, &ns, b.data(), &cp, i.data(), r.data());
    EXPECT_EQ(b, std::vector<int>(12, -1));
    EXPECT_EQ(i, std::vector<int>(3, -1));
  }
  m.imsh = 0;  // a record that is not set up
  typp = 1;
  getnumberofperiodiccdt(izor, &typp, &n);
  EXPECT_EQ(n, 0);
}

}  // namespace
