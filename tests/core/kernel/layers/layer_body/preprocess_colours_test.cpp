// Layer domains of a mesh as read, on cube.mesh: the expected colours come from a breadth-first
// sweep over the tetrahedron edges computed here, independently of the edge list and the
// neighbour rows the routine builds.
#include "core/kernel/layers/layer_body/preprocess_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/references.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

struct Preprocess : ::testing::Test {
  KernelMesh m;
  DravikMesh rec;
  int ndimn = 3, nconi = 6, nconr = 5, nnmet = 6, nline = 0, nsurf = 6, mdomn = 0, medge = 0;
  std::vector<int> bsurf, tagsrf, inpoed, ledge, ledg1, ledg2, ledg3, dummy;
  std::vector<double> rdummy;

  void SetUp() override {
    ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), m));
    dravik_NullifyMesh(&rec);
    rec.nelem = m.nelem;
    rec.coltet = static_cast<int*>(std::malloc(sizeof(int) * m.nelem));
    for (int ie = 0; ie < m.nelem; ++ie) rec.coltet[ie] = 1;
    capture_stdout([&] { kro_hashref(&rec); });
    ASSERT_EQ(rec.ndomn, 1);
    mdomn = rec.mdomn;
    bsurf.assign(4 * nsurf, 0);
    tagsrf.assign(nsurf, 7);
    medge = 4 * m.npoin + 4 * m.nelem;
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge + m.npoin, 0);
    ledg1.assign(medge + m.npoin, 0);
    ledg2.assign(medge, 0);
    ledg3.assign(medge, 0);
    dummy.assign(4 * (m.npoin + m.nelem + m.nface) + 10, 0);
    rdummy.assign(6 * m.npoin + 10, 0.0);
  }
  void TearDown() override { dravik_FreeMesh(&rec); }

  std::vector<int> colours() const { return {rec.coltet, rec.coltet + m.nelem}; }

  std::string run(int ntopo) {
    const int ndomn = rec.ndomn, mark = 1;
    int* d = dummy.data();
    const double* r = rdummy.data();
    return capture_stdout([&] {
      kro_colorblmesh(&ntopo, &rec.imsh, &ndimn, &m.nnode, &nconi, &nconr, &nnmet, &m.npoin,
                      &m.nelem, &m.nface, &m.nboun, m.coord.data(), m.im(), m.ev(), m.bf(),
                      m.lfasu.data(), m.fs(), m.lpoib.data(), d, r, d, &nline, &nsurf, bsurf.data(),
                      tagsrf.data(), d, d, &mdomn, &ndomn, d, &mark, d, d, d, r, &medge,
                      inpoed.data(), ledge.data(), ledg1.data(), ledg2.data(), ledg3.data(), d,
                      rec.coltet);
    });
  }

  // Brute force: levels by edge hops from the vertices of the faces with a selected reference.
  std::vector<int> levels(const std::set<int>& refs) const {
    std::vector<std::set<int>> nbr(m.npoin + 1);
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b)
          if (a != b) nbr[m.tet(a, ie)].insert(m.tet(b, ie));
    std::vector<int> lev(m.npoin + 1, -1);
    std::deque<int> q;
    for (int f = 1; f <= m.nface; ++f)
      if (refs.count(m.lfasu[f - 1]))
        for (int j = 1; j <= 3; ++j)
          if (lev[m.face(j, f)] < 0) lev[m.face(j, f)] = 0, q.push_back(m.face(j, f));
    while (!q.empty()) {
      const int v = q.front();
      q.pop_front();
      for (int w : nbr[v])
        if (lev[w] < 0) lev[w] = lev[v] + 1, q.push_back(w);
    }
    return lev;
  }
};

int count_lines(const std::string& out, const std::string& head) {
  int n = 0;
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) ++n;
  return n;
}

TEST_F(Preprocess, BandsByEdgeHopsFromTheSelectedSurface) {
  bsurf[4 * (5 - 1) + 2] = 1;
  bsurf[4 * (2 - 1) + 2] = 2;  // flagged otherwise: not selected
  bsurf[4 * (3 - 1) + 2] = -1;
  const std::vector<int> lev = levels({5});
  // The wall of reference 5 is the plane z = 0.
  for (int f = 1; f <= m.nface; ++f)
    if (m.lfasu[f - 1] == 5) {
      for (int j = 1; j <= 3; ++j) ASSERT_EQ(m.xyz(m.face(j, f))[2], 0.0);
    }
  const std::string out = run(3);
  EXPECT_NE(out.find(" BL-Ref            5\n"), std::string::npos) << out;
  EXPECT_EQ(count_lines(out, " BL-Ref "), 1);
  EXPECT_EQ(tagsrf, (std::vector<int>{0, 0, 0, 0, 1, 0}));
  std::vector<int> seen(5, 0);
  for (int ie = 1; ie <= m.nelem; ++ie) {
    int lo = 99, hi = -1;
    for (int j = 1; j <= 4; ++j) {
      lo = std::min(lo, lev[m.tet(j, ie)]);
      hi = std::max(hi, lev[m.tet(j, ie)]);
    }
    ASSERT_LE(hi - lo, 1);
    int want = 1;  // kept
    if (hi < 3) want = 1 + lo;
    EXPECT_EQ(rec.coltet[ie - 1], want) << "tetrahedron " << ie << " levels " << lo << ".." << hi;
    if (lo == 0 && hi == 1) ++seen[0];
    if (lo == 1 && hi == 2) ++seen[1];
    if (lo == 2 && hi == 2) ++seen[2];
    if (hi >= 3) ++seen[3];
  }
  // Every kind of tetrahedron of the cases is present in the fixture.
  for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 0) << k;
  EXPECT_EQ(rec.ndomn, 3);
  EXPECT_EQ(rec.MapRefDom[1][0], 2);
  EXPECT_EQ(rec.MapRefDom[2][0], 3);
}

TEST_F(Preprocess, OneBandHoldsOnlyTetrahedraWithEveryVertexOnTheWall) {
  // Two domains before (colours 1 and 2, references 1 and 9): the band takes colour 2.
  for (int ie = 1; ie <= m.nelem; ++ie) rec.coltet[ie - 1] = 1 + ie % 2;
  rec.ndomn = 2;
  rec.MapRefDom[1][0] = 9;
  for (int s = 1; s <= nsurf; ++s) bsurf[4 * (s - 1) + 2] = 1;
  const std::vector<int> lev = levels({1, 2, 3, 4, 5, 6});
  const std::vector<int> before = colours();
  run(1);
  int inband = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    bool all = true;
    for (int j = 1; j <= 4; ++j) all &= lev[m.tet(j, ie)] == 0;
    inband += all;
    EXPECT_EQ(rec.coltet[ie - 1], all ? 2 : before[ie - 1]) << ie;
  }
  EXPECT_GT(inband, 0);
  EXPECT_LT(inband, m.nelem);
  EXPECT_EQ(tagsrf, std::vector<int>(6, 1));
  EXPECT_EQ(rec.ndomn, 2);
  EXPECT_EQ(rec.MapRefDom[1][0], 9);
}

TEST_F(Preprocess, NothingToDo) {
  const std::vector<int> before = colours();
  // No band asked: no line, nothing written.
  bsurf[4 * (5 - 1) + 2] = 1;
  EXPECT_EQ(run(0), "");
  EXPECT_EQ(tagsrf, std::vector<int>(6, 7));
  // No surface selected: one sweep line with no vertex, no colour changes.
  bsurf[4 * (5 - 1) + 2] = 2;
  const std::string out = run(3);
  EXPECT_EQ(count_lines(out, " BL-Ref "), 0);
  EXPECT_EQ(count_lines(out, " level "), 1) << out;
  EXPECT_NE(out.find(" level            0"), std::string::npos) << out;
  EXPECT_EQ(tagsrf, std::vector<int>(6, 0));
  EXPECT_EQ(colours(), before);
  EXPECT_EQ(rec.ndomn, 1);
}

TEST_F(Preprocess, ShortEdgeListLeavesTheColours) {
  bsurf[4 * (5 - 1) + 2] = 1;
  const std::vector<int> before = colours();
  medge = 10;
  const std::string out = run(3);
  EXPECT_NE(out.find("INCREASE MEDGE"), std::string::npos) << out;
  EXPECT_EQ(out.find(" BL-Ref "), std::string::npos);
  EXPECT_EQ(colours(), before);
  EXPECT_EQ(tagsrf, std::vector<int>(6, 7));
  EXPECT_EQ(rec.ndomn, 1);
}

}  // namespace
}  // namespace dravik::test
