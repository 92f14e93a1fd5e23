// Tables of a line-and-surface CAD description, on small hand-made descriptions whose
// expected tables are worked out by hand from the drawing in each fixture.
#include "core/kernel/surface/surrogate/line_surface_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad_description.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

struct Tables {
  std::vector<int> lactl, lpoli, lpol1, lline, lsup1, lsup2, ssup1, ssup2, ssul1, ssul2;
  int nlsup = -1, nssup = -1, nssul = -1;
  std::string out;
  int code = 0;
};

Tables build(const Description& d, int mlsup, int mssup, int mssul) {
  Tables t;
  int npoli = d.npoli, npol1 = npoli + 1, nline = d.nline(), nlin1 = nline + 1;
  int nsurf = d.nsurf(), nsur1 = nsurf + 1, msrev = d.nsrev, nsrev = d.nsrev;
  int nstol = d.llin2.back(), nstos = d.lsur2.back();
  t.lactl.assign(nline, -9);
  t.lpoli.assign(npoli, -9);
  t.lpol1.assign(npoli, -9);
  t.lline.assign(nline, -9);
  t.lsup1.assign(mlsup, -9);
  t.lsup2.assign(npol1, -9);
  t.ssup1.assign(mssup, -9);
  t.ssup2.assign(npol1, -9);
  t.ssul1.assign(mssul, -9);
  t.ssul2.assign(nlin1, -9);
  std::vector<double> rsrev(7 * nsrev, 0.0);
  t.out = capture_stdout([&] {
    t.code = host_jump([&] {
      caddastru(&npoli, &npol1, &nline, &nlin1, &nstol, &nsurf, &nsur1, &nstos, d.llin1.data(),
                d.llin2.data(), t.lactl.data(), d.lsur1.data(), d.lsur2.data(), t.lpoli.data(),
                t.lpol1.data(), t.lline.data(), &mlsup, t.lsup1.data(), t.lsup2.data(), &t.nlsup,
                &mssup, t.ssup1.data(), t.ssup2.data(), &t.nssup, &mssul, t.ssul1.data(),
                t.ssul2.data(), &t.nssul, &msrev, &nsrev, d.lsrev.data(), rsrev.data());
    });
  });
  return t;
}

// The list of entity i in a prefix layout.
std::vector<int> list(const std::vector<int>& x1, const std::vector<int>& x2, int i) {
  return std::vector<int>(x1.begin() + x2[i - 1], x1.begin() + x2[i]);
}

// Seven points; a triangle 1-2-3 (lines 1, 2, 3), a closed line at 4 (line 4), the composite
// line 5 = 1 + 2, a line used only as a leading line (6), a line used by nothing (7), a line
// named only by a kind-2 revolution record (8), and a line both leading and bounding (9).
// Surface 1 lists line 1 twice; surface 2 (type 9) leads with 6, 9, 6; surface 3 (type 8)
// is bounded by 5 alone, its last two entries naming line 8 but not bounding it.
Description sample() {
  Description d;
  d.npoli = 7;
  d.line(1, {1, 2});
  d.line(1, {2, 3});
  d.line(2, {3, 7, 1});
  d.line(1, {4, 5, 4});
  d.line(6, {1, 2});
  d.line(1, {5, 6});
  d.line(1, {6, 1});
  d.line(1, {2, 5});
  d.line(1, {3, 6});
  d.surface(1, {1, 2, 3, 9, 1});
  d.surface(9, {6, 9, 6, 4});
  d.surface(8, {5, 8, 8});
  d.revolution(2, 8);
  d.revolution(1, 7);
  return d;
}

TEST(LineSurfaceTables, SampleDescription) {
  const Tables t = build(sample(), 18, 8, 12);
  ASSERT_EQ(t.code, 0) << t.out;
  EXPECT_EQ(t.lactl, (std::vector<int>{1, 1, 1, 1, 1, 0, 1, 0, 1}));
  EXPECT_NE(t.out.find(" exiting idactli: nline,nactl= "), std::string::npos) << t.out;
  EXPECT_NE(t.out.find(std::string(11, ' ') + "9" + std::string(11, ' ') + "7\n"),
            std::string::npos)
      << t.out;
  EXPECT_EQ(t.lline, (std::vector<int>{5, 5, 0, 0, -1, 0, 0, 0, 0}));

  const std::vector<std::vector<int>> lines_at = {
      {1, 3, 5, 7}, {1, 2, 8}, {2, 3, 5, 9}, {4, 4}, {6, 8}, {6, 7, 9}, {}};
  const std::vector<std::vector<int>> surfs_at = {{1, 3}, {1, 3}, {1, 3}, {2}, {}, {1}, {}};
  EXPECT_EQ(t.lsup2[0], 0);
  EXPECT_EQ(t.ssup2[0], 0);
  for (int p = 1; p <= 7; ++p) {
    EXPECT_EQ(list(t.lsup1, t.lsup2, p), lines_at[p - 1]) << "point " << p;
    EXPECT_EQ(list(t.ssup1, t.ssup2, p), surfs_at[p - 1]) << "point " << p;
  }
  EXPECT_EQ(t.nlsup, 18);
  EXPECT_EQ(t.nssup, 8);

  // Surface 1 reaches line 1 twice, and line 5 through both its sub-lines it lists.
  const std::vector<std::vector<int>> surfs_along = {{1, 1, 3}, {1, 3}, {1}, {2}, {1, 1, 1, 3},
                                                     {},        {},     {},  {1}};
  for (int l = 1; l <= 9; ++l)
    EXPECT_EQ(list(t.ssul1, t.ssul2, l), surfs_along[l - 1]) << "line " << l;
  EXPECT_EQ(t.nssul, 12);

  EXPECT_EQ(t.lpoli, (std::vector<int>{1, 2, 3, 4, 0, 5, 0}));
  EXPECT_EQ(t.lpol1, (std::vector<int>{1, 2, 3, 4, 6, 0, 0}));
}

TEST(LineSurfaceTables, LineJoiningTwoPoints) {
  const Description d = sample();
  const Tables t = build(d, 18, 8, 12);
  ASSERT_EQ(t.code, 0);
  struct Case {
    int ipol1, ipol2, iline, ierro;
  };
  const Case cases[] = {
      {4, 4, 4, 0},  // both ends at one point, listed twice there
      {1, 3, 3, 0},  // line 3 comes before the composite line 5 at point 1
      {3, 1, 3, 0}, {1, 2, 1, 0}, {6, 3, 9, 0}, {2, 6, 0, 1},  // no line
      {7, 1, 0, 1},                                            // a point with no line
  };
  int npoli = d.npoli, npol1 = npoli + 1, nline = d.nline(), nstol = d.llin2.back();
  int nlsup = t.nlsup;
  for (const Case& c : cases) {
    int iline = -5, ierro = -5;
    const std::string out = capture_stdout([&] {
      filippn(&npoli, &npol1, &nline, &nstol, &nlsup, d.llin1.data(), d.llin2.data(),
              t.lsup1.data(), t.lsup2.data(), &c.ipol1, &c.ipol2, &iline, &ierro);
    });
    EXPECT_EQ(iline, c.iline) << c.ipol1 << " " << c.ipol2;
    EXPECT_EQ(ierro, c.ierro) << c.ipol1 << " " << c.ipol2;
    EXPECT_EQ(out, "");
  }
}

// Composite lines of composite lines, run both ways: the end points are those of the line as
// it runs, and each level resolved prints once.
TEST(LineSurfaceTables, EndPointsOfNestedCompositeLines) {
  Description d;
  d.npoli = 4;
  d.line(1, {1, 2});    // 1: 1 -> 2
  d.line(1, {2, 3});    // 2: 2 -> 3
  d.line(6, {1, 2});    // 3: 1 -> 3
  d.line(1, {3, 4});    // 4: 3 -> 4
  d.line(6, {3, 4});    // 5: 1 -> 4
  d.line(6, {-4, -3});  // 6: 4 -> 3 -> 1
  d.line(6, {-5});      // 7: 4 -> 1
  struct Case {
    int iline, ipol0, ipol1, levels;
  };
  const Case cases[] = {{2, 2, 3, 0}, {3, 1, 3, 0},  {5, 1, 4, 1}, {6, 4, 1, 1},
                        {7, 4, 1, 3}, {-6, 1, 4, 1}, {-2, 3, 2, 0}};
  int nline = d.nline(), nstol = d.llin2.back();
  for (const Case& c : cases) {
    int a = 0, b = 0;
    const std::string out = capture_stdout(
        [&] { lineendpo(&nstol, &nline, d.llin1.data(), d.llin2.data(), &c.iline, &a, &b); });
    EXPECT_EQ(a, c.ipol0) << "line " << c.iline;
    EXPECT_EQ(b, c.ipol1) << "line " << c.iline;
    std::string expected;
    const std::string record = " sub-polyline for iline= " + std::string(11, ' ') +
                               std::to_string(c.iline < 0 ? -c.iline : c.iline) + "\n";
    for (int k = 0; k < c.levels; ++k) expected += record;
    EXPECT_EQ(out, expected) << "line " << c.iline;
  }
}

// A table one entry short ends the run with code 2 after its messages.
TEST(LineSurfaceTables, FullTableEndsTheRun) {
  struct Case {
    int mlsup, mssup, mssul;
    const char* first;
    const char* current;
  };
  const Case cases[] = {
      {17, 8, 12, " please increase mlsup in sub filisup\n  needed:         18\n", "17"},
      {18, 7, 12, " please increase mssup in sub fisusup\n  needed:          8\n", "7"},
      {18, 8, 11, " please increase mssul in sub fisusul\n  needed:         12\n", "11"},
  };
  for (const Case& c : cases) {
    const Tables t = build(sample(), c.mlsup, c.mssup, c.mssul);
    EXPECT_EQ(t.code, DRAVIK_EXIT_BUFFER) << c.first;
    const std::string current =
        " current: " + std::string(10 - std::string(c.current).size(), ' ') + c.current + "\n";
    EXPECT_NE(t.out.find(std::string(c.first) + current), std::string::npos) << t.out;
  }
  const Tables t = build(sample(), 18, 8, 11);
  EXPECT_NE(t.out.find(" ==> stopped\n"), std::string::npos);
}

}  // namespace
}  // namespace dravik::test
