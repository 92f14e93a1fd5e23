// The base update after a point of the next layer was inserted, on one prism column whose
// open faces are made boundary faces; expected germs and colours by brute force over the
// vertex lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_body/column_colours.h"
#include "host_jump.h"
#include "prism_column.h"

namespace dravik::test {
namespace {

struct Column : PrismColumn {
  int nface = 0, nboun = 6, mark = 1, mesup = 50, nesup = 0;
  std::vector<int> bface, lpoib = {1, 2, 3, 4, 5, 6, 0}, base = std::vector<int>(7, -9),
                          fbase = std::vector<int>(6, -9), colfac, tmark = std::vector<int>(3, 0),
                          elsup = std::vector<int>(50, 0), ilsup = std::vector<int>(50, 0);
  Column() {
    // Every face of the column without a neighbour becomes a boundary face owned by its tet.
    static constexpr int opp[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
    for (int t = 1; t <= nelem; ++t)
      for (int j = 1; j <= 4; ++j) {
        if (esuel[4 * (t - 1) + j - 1] != 0) continue;
        ++nface;
        for (int k = 0; k < 3; ++k) bface.push_back(intmat[4 * (t - 1) + opp[j - 1][k] - 1]);
        bface.push_back(t);
        esuel[4 * (t - 1) + j - 1] = -nface;
      }
    colfac.assign(nface, 5);
  }
  void update(int ilayer, int iblnd, int nele0, int nfac0, int ip) {
    updatebase(&ilayer, &iblnd, &nnode, &npoin, &nboun, &nele0, &nelem, &nfac0, &nface, &ip,
               colpoi.data(), blprv.data(), blnxt.data(), lpoib.data(), base.data(), fbase.data(),
               intmat.data(), esuel.data(), coltet.data(), bface.data(), colfac.data(), &mark,
               tmark.data(), &mesup, &nesup, elsup.data(), ilsup.data());
  }
  // Brute force: the last tetrahedron after `from` holding p, or `keep`.
  int last_tet(int p, int from, int keep) const {
    int b = keep;
    for (int t = from + 1; t <= nelem; ++t)
      if (std::count(&intmat[4 * (t - 1)], &intmat[4 * t], p)) b = t;
    return b;
  }
  int last_face(int p, int from, int keep) const {
    int b = keep;
    for (int f = from + 1; f <= nface; ++f)
      if (std::count(&bface[4 * (f - 1)], &bface[4 * (f - 1)] + 3, p)) b = f;
    return b;
  }
};

TEST(BaseUpdate, ColumnsOnTheBallOfTheNewPoint) {
  struct Case {
    const char* what;
    std::function<void(Column&)> change;
    std::vector<int> want;  // coltet
  };
  const std::vector<Case> cases = {
      {"whole column", [](Column&) {}, {1, 1, 1}},
      {"base points sharing one top",
       [](Column& c) { c.blnxt = {6, 6, 6, 0, 0, 0, 0}; },
       {1, 0, 0}},
      {"a base vertex outside the layers", [](Column& c) { c.colpoi[3 - 1] = 0; }, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Column c;
    k.change(c);
    ASSERT_EQ(c.nface, 8);
    c.update(1, 0, 0, 0, 6);
    EXPECT_EQ(c.coltet, k.want);
    for (int f = 1; f <= c.nface; ++f)
      EXPECT_EQ(c.colfac[f - 1], c.coltet[c.bface[4 * (f - 1) + 3] - 1]) << "face " << f;
    for (int p = 1; p <= 6; ++p) {
      EXPECT_EQ(c.base[p - 1], c.last_tet(p, 0, -9)) << p;
      EXPECT_EQ(c.fbase[p - 1], c.last_face(p, 0, -9)) << p;
    }
  }
}

TEST(BaseUpdate, GermsOnlyChangeBaseFbaseAndColfac) {
  Column c;
  const Column before;
  c.update(1, 1, 1, 3, 6);
  EXPECT_EQ(c.coltet, before.coltet);
  EXPECT_EQ(c.mark, before.mark);
  EXPECT_EQ(c.tmark, before.tmark);
  EXPECT_EQ(c.nesup, 0);
  for (int f = 1; f <= c.nface; ++f) EXPECT_EQ(c.colfac[f - 1], f <= 3 ? 5 : 0) << f;
  for (int p = 1; p <= 7; ++p) {
    EXPECT_EQ(c.base[p - 1], c.last_tet(p, 1, -9)) << p;
    if (p <= 6) {
      EXPECT_EQ(c.fbase[p - 1], c.last_face(p, 3, -9)) << p;
    }
  }
  EXPECT_EQ(c.base[3 - 1], -9);  // only in the old tetrahedron
}

TEST(BaseUpdate, NewFaceVertexWithoutBoundaryRecordEndsTheRun) {
  Column c;
  c.lpoib[5 - 1] = 0;
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { c.update(1, 0, 0, 0, 6); }); });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("  ## ERROR : UPDATE BASE: WRONG LINK TO BDRY \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" POINT            5  LPOIB            0\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" bface = "), std::string::npos);
}

}  // namespace
}  // namespace dravik::test
