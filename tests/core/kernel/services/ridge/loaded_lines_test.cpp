// The boundary-edge hash of a real mesh as mesh input leaves it: its checks, its ridge lines
// walked as point lists, their references and their metric length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/mesh/hash_ridges.h"
#include "kernel_run.h"

namespace dravik::test {
namespace {

struct Loaded : ::testing::Test {
  KernelRun r{2000};
  DravikMesh& m = r.msh;
  int nedge = 0;
  std::vector<int> inpoed;

  void SetUp() override {
    std::string out;
    ASSERT_EQ(r.read("cube.mesh", &out), 0) << out;
    // The ridge edges of the hash, linked, and cut at the corners.
    int medge = 4 * m.nface, ierro = 0;
    inpoed.assign(4 * medge, 0);
    std::vector<int> ledg1(medge), ledg2(medge);
    glogetdlines(&m.imsh, &m.npoin, &medge, &nedge, inpoed.data(), ledg1.data(), ledg2.data(),
                 &ierro);
    ASSERT_EQ(ierro, 0);
    kr_splitlin(&m.nconi, &m.npoin, &m.nboun, &nedge, m.lpoib, &m.bconi[0][0], inpoed.data());
  }
  int ed(int row, int e) const { return inpoed[4 * (e - 1) + row - 1]; }
  int kind(int ip) const { return m.bconi[m.lpoib[ip - 1] - 1][3]; }

  struct Check {
    int ierro;
    std::string out;
  };
  Check check(void (*fn)(int64_t*, const int*, const int*, const int*, const int*, const int*,
                         const int*, const int*, const int*, int*)) {
    const int icall = 0, ip = 0, nfac0 = 0;
    Check c{-1, ""};
    c.out = capture_stdout([&] {
      fn(&m.imsh, &icall, &ip, &m.nnode, &nfac0, &m.nface, &m.bface[0][0], &m.fsufa[0][0], m.lfasu,
         &c.ierro);
    });
    return c;
  }
};

// The unit cube's twelve edges, each cut into four segments.
TEST_F(Loaded, CubeLinesAreTwelveOpenLinesBetweenCorners) {
  ASSERT_EQ(nedge, 48);
  std::vector<int> ledge(nedge, 0);
  const int mark = 1, mlinp = 16;
  int lines = 0;
  for (int e = 1; e <= nedge; ++e) {
    if (ledge[e - 1] == mark || (ed(3, e) > 0 && ed(4, e) > 0)) continue;
    std::vector<int> linep(mlinp);
    int nlinp = 0, iclos = -1;
    kr_getline(&nedge, inpoed.data(), &mark, ledge.data(), &e, &mlinp, &nlinp, linep.data(),
               &iclos);
    ++lines;
    ASSERT_EQ(nlinp, 5) << e;
    EXPECT_EQ(iclos, 0);
    linep.resize(nlinp);
    EXPECT_EQ(kind(linep.front()), 0);
    EXPECT_EQ(kind(linep.back()), 0);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(kind(linep[k]), 1) << linep[k];
    // Oracle: the points lie on one cube edge, in order, a quarter apart.
    const double *a = m.coord[linep.front() - 1], *b = m.coord[linep.back() - 1];
    int along = -1;
    for (int c = 0; c < 3; ++c)
      if (a[c] != b[c]) along = c;
    for (int k = 0; k < 5; ++k) {
      const double* x = m.coord[linep[k] - 1];
      for (int c = 0; c < 3; ++c) {
        if (c == along) {
          EXPECT_NEAR(x[c], a[c] + (b[c] - a[c]) * k / 4.0, 1e-12);
        } else {
          EXPECT_EQ(x[c], a[c]);
          EXPECT_TRUE(x[c] == 0 || x[c] == 1);
        }
      }
    }
    // The other walks give the same points.
    std::vector<int> nm(mlinp), two(mlinp), lgerm(m.npoin, 0), stamps(nedge, 0);
    int nlinp2 = 0, iclos2 = -1;
    kr_getlinenm(&nedge, inpoed.data(), &e, &mlinp, &nlinp2, nm.data(), &iclos2);
    EXPECT_EQ(std::vector<int>(nm.begin(), nm.begin() + nlinp2), linep);
    kr_getline2(&m.npoin, &nedge, inpoed.data(), &mark, stamps.data(), &e, &mlinp, &nlinp2,
                two.data(), lgerm.data(), &iclos2);
    EXPECT_EQ(std::vector<int>(two.begin(), two.begin() + nlinp2), linep);
  }
  EXPECT_EQ(lines, 12);
  EXPECT_EQ(std::count(ledge.begin(), ledge.end(), mark), nedge);
}

TEST_F(Loaded, ReferencedLinesPassTheHashChecks) {
  // As loaded, every edge is typed right. The file's line references are taken away, so that
  // the borders between surfaces have none until the lines are marked.
  const Check typed = check(checkhashefr2);
  EXPECT_EQ(typed.ierro, 0) << typed.out;
  EXPECT_EQ(typed.out, "");
  for (int d = 1; d <= nedge; ++d) {
    int a = std::min(ed(1, d), ed(2, d)), b = std::max(ed(1, d), ed(2, d)), fnd = 0, ref = 0;
    glosetrefefr(&m.imsh, &a, &b, &fnd, &ref);
    ASSERT_EQ(fnd, 1);
  }
  const Check unref = check(checkrefefr2);
  EXPECT_EQ(unref.ierro, 1);
  EXPECT_NE(unref.out.find("  ## ERROR: INVALID REFERENCE FOR EDGE \n"), std::string::npos);

  std::vector<int> ledge(nedge, 0);
  const int mark = 1;
  int iref = 0;
  for (int e = 1; e <= nedge; ++e) {
    if (ledge[e - 1] == mark || (ed(3, e) > 0 && ed(4, e) > 0)) continue;
    std::vector<int> before(ledge);
    int iclos = -1;
    ++iref;
    kr_markline(&m.imsh, &nedge, inpoed.data(), &mark, ledge.data(), &e, &iclos, &iref);
    EXPECT_EQ(iclos, 0);
    // Every hash edge of the line, and no other, has its reference now.
    int marked = 0;
    for (int d = 1; d <= nedge; ++d) {
      int a = std::min(ed(1, d), ed(2, d)), b = std::max(ed(1, d), ed(2, d)), fnd = 0, ref = -1;
      glofndrefefr(&m.imsh, &a, &b, &fnd, &ref);
      ASSERT_EQ(fnd, 1);
      const bool mine = ledge[d - 1] == mark && before[d - 1] != mark;
      if (mine) {
        EXPECT_EQ(ref, iref) << d;
        ++marked;
      } else if (before[d - 1] != mark) {
        EXPECT_EQ(ref, 0) << d;
      }
    }
    EXPECT_EQ(marked, 4);
  }
  EXPECT_EQ(iref, 12);
  for (auto fn : {checkhashefr2, checkrefefr2}) {
    const Check c = check(fn);
    EXPECT_EQ(c.ierro, 0) << c.out;
    EXPECT_EQ(c.out, "");
  }
}

TEST_F(Loaded, LengthOfUnitLinesIsTheirEdgeCount) {
  // Edges of a quarter in the metric 16 I measure 1; a degenerate edge adds nothing.
  std::vector<double> met;
  for (int ip = 1; ip <= m.npoin; ++ip)
    met.insert(met.end(), {16, 0, 0, 16, 0, 16});  // m11 m12 m13 m22 m23 m33
  std::vector<double> coord;
  for (int ip = 0; ip < m.npoin; ++ip) coord.insert(coord.end(), m.coord[ip], m.coord[ip] + 3);
  std::vector<int> edges(inpoed.begin(), inpoed.begin() + 4 * nedge);
  edges.insert(edges.end(), {ed(1, 1), ed(1, 1), 0, 0});
  const int ndimn = 3, n = nedge + 1;
  double len = -1;
  kr_lenline(&ndimn, &n, &m.npoin, coord.data(), met.data(), edges.data(), &len);
  EXPECT_NEAR(len, 48.0, 1e-9);
}

}  // namespace
}  // namespace dravik::test
