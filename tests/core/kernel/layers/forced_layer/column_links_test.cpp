// Column links and the edge test: a table of links into a two-normal record (first points,
// column tops, every refusal and what it leaves behind), and chkedg against the edges of a
// generated cube found by brute force.
#include "core/kernel/layers/forced_layer/column_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"

namespace dravik::test {
namespace {

// Record 1 holds layer point 1 with normals 7 (first point 2, then 3 above it) and 9 (none
// yet); record 2 holds point 4 with normal 5 (none yet). Points 5, 6 are free.
struct Columns {
  static constexpr int nldat = 6, nplay = 2, npoin = 8;
  std::vector<int> bldat = {1, 2, 7, 2, 9, 0, 4, 1, 5, 0, 0, 0};
  std::vector<int> blprv = {-1, 1, 2, -2, 0, 0, 0, 0};
  std::vector<int> blnxt = {0, 3, 0, 0, 0, 0, 0, 0};
  int link(int inor, int iprv, int inxt) {
    int ierro = -1;
    bllink(&nldat, &nplay, &npoin, bldat.data(), blprv.data(), blnxt.data(), &inor, &iprv, &inxt,
           &ierro);
    return ierro;
  }
};

TEST(ColumnLinks, LinksAndRefusals) {
  struct Case {
    const char* name;
    int inor, iprv, inxt, ierro;
    // Record 1's first point of normal 9, blnxt(3), blprv(inxt): a refused link leaves no half
    // behind, so the new point keeps the predecessor it had.
    int first9, blnxt3, blprv_inxt;
    const char* says;
  };
  const Case cases[] = {
      {"first point of a normal", 9, 1, 5, 0, 5, 0, 1, ""},
      {"above a column top", 7, 3, 5, 0, 0, 5, 3, ""},
      {"first point already set", 7, 1, 5, 1, 0, 0, 0, "BLDAT ALREADY SET"},
      {"top already has a successor", 7, 2, 5, 1, 0, 0, 0, "BLNXT ALREADY SET"},
      {"new point already in a column", 9, 1, 3, 1, 0, 0, 2, "BLPRV ALREADY SET"},
      {"normal not in the record", 8, 1, 5, 1, 0, 0, 0, "WRONG NORMAL"},
      {"top in no column", 9, 6, 5, 1, 0, 0, 0, "IV,IP"},
  };
  for (const Case& c : cases) {
    Columns k;
    int ierro = -1;
    const std::string out = capture_stdout([&] { ierro = k.link(c.inor, c.iprv, c.inxt); });
    EXPECT_EQ(ierro, c.ierro) << c.name;
    EXPECT_EQ(k.bldat[5], c.first9) << c.name;
    EXPECT_EQ(k.blnxt[2], c.blnxt3) << c.name;
    EXPECT_EQ(k.blprv[c.inxt - 1], c.blprv_inxt) << c.name;
    EXPECT_EQ(k.bldat[3], 2) << c.name << ": the other normal's first point stays";
    EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
  }
}

TEST(ColumnLinks, RecordThatDoesNotHoldItsLayerPointIsRefused) {
  Columns k;
  k.bldat[6] = 8;  // record 2 names another point than 4
  std::string out;
  out = capture_stdout([&] { EXPECT_EQ(k.link(5, 4, 5), 1); });
  EXPECT_NE(out.find("BLLINK: IV,IP"), std::string::npos);
  EXPECT_EQ(k.blprv[4], 0);
  EXPECT_EQ(k.bldat[9], 0);
}

TEST(ColumnLinks, EdgeTestAgreesWithBruteForce) {
  CavityMesh c(2, 0);
  KernelMesh& m = c.m();
  std::vector<int> base(m.npoin, 0);
  for (int e = m.nelem; e >= 1; --e)
    for (int i = 1; i <= 4; ++i) base[m.tet(i, e) - 1] = e;
  const int nnode = 4;
  for (int a = 1; a <= m.npoin; ++a)
    for (int b = 1; b <= m.npoin; ++b) {
      bool joined = false;
      for (int e = 1; e <= m.nelem && a != b; ++e) {
        int n = 0;
        for (int i = 1; i <= 4; ++i) n += m.tet(i, e) == a || m.tet(i, e) == b;
        joined |= n == 2;
      }
      int ans = -1, ierro = -1;
      chkedg(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), c.tmark.data(), &c.mark, base.data(), &a,
             &b, &ans, &ierro);
      ASSERT_EQ(ierro, 0);
      ASSERT_EQ(ans > 0, joined) << a << " " << b;
      if (ans > 0) {
        int n = 0;
        for (int i = 1; i <= 4; ++i) n += m.tet(i, ans) == a || m.tet(i, ans) == b;
        EXPECT_EQ(n, 2);
      }
    }
}

}  // namespace
}  // namespace dravik::test
