// Face cycles, surface balls, references and line junctions on a three-sheet T-junction
// surface, where the sheets x < 0, x > 0 (horizontal) and the vertical one meet along the
// line x = z = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "capture.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

struct TSurface : ::testing::Test {
  KernelMesh m = t_surface(2);
  Brute brute{m};
  int nnode = 4;
  std::vector<int> fa = std::vector<int>(400), il = std::vector<int>(400);

  int point(double x, double y, double z) const {
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (std::fabs(m.coord[3 * ip - 3] - x) + std::fabs(m.coord[3 * ip - 2] - y) +
              std::fabs(m.coord[3 * ip - 1] - z) <
          1e-9)
        return ip;
    return 0;
  }
  // A face holding both vertices (and with reference ref when ref > 0), and the local edge.
  std::pair<int, int> face_with(int a, int b, int ref = 0) const {
    for (int f = 1; f <= m.nface; ++f) {
      int pa = 0, pb = 0;
      for (int j = 1; j <= 3; ++j) {
        if (m.face(j, f) == a) pa = j;
        if (m.face(j, f) == b) pb = j;
      }
      if (pa && pb && (ref == 0 || m.lfasu[f - 1] == ref)) return {f, 6 - pa - pb};
    }
    return {0, 0};
  }
  int face_at(int a, int ref) const {
    for (int f : brute.faces_of[a])
      if (m.lfasu[f - 1] == ref) return f;
    return 0;
  }
  std::vector<int> faces_at(int a, int ref) const {
    std::vector<int> out;
    for (int f : brute.faces_of[a])
      if (ref == 0 || m.lfasu[f - 1] == ref) out.push_back(f);
    return out;
  }
  int shell(int f, int e, int cap, int& n) {
    int ierro = -1;
    shellhe(&nnode, &m.nface, m.bf(), m.fs(), &f, &e, &cap, &n, fa.data(), &ierro);
    return ierro;
  }
  std::vector<int> got(int n) const {
    std::vector<int> v(fa.begin(), fa.begin() + n);
    std::sort(v.begin(), v.end());
    return v;
  }
  // The line vertex (0, 0.5, 0) and its neighbour on the line.
  int mid() const { return point(0, 0.5, 0); }
  int up() const { return point(0, 1, 0); }
};

TEST_F(TSurface, ShellOfLineEdgeIsTheThreeFaceCycle) {
  auto [f, e] = face_with(mid(), up(), 1);
  int n = 0;
  ASSERT_EQ(shell(f, e, 10, n), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(fa[0], f);
  std::set<int> refs;
  for (int k = 0; k < 3; ++k) refs.insert(m.lfasu[fa[k] - 1]);
  EXPECT_EQ(refs, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(shell(f, e, 2, n), 2);
  EXPECT_EQ(n, 2);

  // Manifold and free edges.
  const int a = point(-0.5, 0.5, 0), b = point(-0.5, 1, 0), c = point(-1, 0, 0);
  auto [g, ge] = face_with(mid(), a);
  ASSERT_EQ(shell(g, ge, 10, n), 0);
  EXPECT_EQ(n, 2);
  auto [h, he] = face_with(c, point(-1, 0.5, 0));
  ASSERT_EQ(shell(h, he, 10, n), 0);
  EXPECT_EQ(n, 1);
  (void)b;
}

TEST_F(TSurface, BrokenCyclesAreReported) {
  auto [f, e] = face_with(mid(), up(), 1);
  int n = 0;
  ASSERT_EQ(shell(f, e, 10, n), 0);
  const int second = fa[1];
  auto [s, se] = face_with(mid(), up(), m.lfasu[second - 1]);
  ASSERT_EQ(s, second);
  // A positive link inside the cycle.
  const int saved = m.fsufa[4 * (s - 1) + se - 1];
  m.fsufa[4 * (s - 1) + se - 1] = f;
  EXPECT_EQ(shell(f, e, 10, n), 1);
  // A cycle that runs into a face without the edge.
  m.fsufa[4 * (s - 1) + se - 1] = -face_at(point(-1, 0, 0), 1);
  EXPECT_EQ(shell(f, e, 10, n), 1);
  EXPECT_EQ(n, 2);
  m.fsufa[4 * (s - 1) + se - 1] = saved;
  EXPECT_EQ(shell(f, e, 10, n), 0);
}

TEST_F(TSurface, BallfrCrossesTheJunctionAndBallfriStopsThere) {
  const int v = mid();
  const int germ = face_at(v, 1);
  int mfsup = 400, n = 0, ierro = -1, ip = v, f0 = germ;
  const int before = m.mark;
  ballfr(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &ip, &f0, &mfsup, &n,
         fa.data(), il.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(m.mark, before + 1);
  EXPECT_EQ(fa[0], germ);
  EXPECT_EQ(got(n), faces_at(v, 0));
  for (int k = 0; k < n; ++k) EXPECT_EQ(m.face(il[k], fa[k]), v);

  ballfri(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &ip, &f0, &mfsup, &n,
          fa.data(), il.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(got(n), faces_at(v, 1));

  ballfr_nm(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &ip, &f0, &mfsup, &n, fa.data(), il.data(),
            &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(got(n), faces_at(v, 0));

  ballfri_nm(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &ip, &f0, &mfsup, &n, fa.data(), il.data(),
             &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(got(n), faces_at(v, 1));

  // Capacity one short: ballfr and ballfri both stop at the capacity.
  const int all = static_cast<int>(faces_at(v, 0).size());
  mfsup = all - 1;
  std::string out = capture_stdout([&] {
    ballfr(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &ip, &f0, &mfsup,
           &n, fa.data(), il.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(n, all - 1);
  EXPECT_NE(out.find("  ## WARNING: BALLFR: NUMBERS OF FACES SURR. "), std::string::npos);
  mfsup = 2;
  out = capture_stdout([&] {
    ballfri(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &ip, &f0, &mfsup,
            &n, fa.data(), il.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(n, 2);
  EXPECT_NE(out.find("  Increase mfsup, Current value "), std::string::npos);
  out = capture_stdout([&] {
    ballfr_nm(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &ip, &f0, &mfsup, &n, fa.data(),
              il.data(), &ierro);
  });
  EXPECT_NE(out.find("  ## ERROR: BALLFR_NM: KR_ADDHSHMRK FAILED "), std::string::npos);
  EXPECT_EQ(ierro, 101);
  EXPECT_EQ(n, 2);
}

TEST_F(TSurface, GermWithoutTheVertexFailsWithoutAdvancingMark) {
  int ip = mid(), f0 = face_at(point(-1, 0, 0), 1), mfsup = 400, n = 9, ierro = 0;
  const int before = m.mark;
  std::string out = capture_stdout([&] {
    ballfr(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &ip, &f0, &mfsup,
           &n, fa.data(), il.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(m.mark, before);
  EXPECT_EQ(out.rfind("  ## ERROR: BALLFR: FACE ", 0), 0u);
  EXPECT_NE(out.find("\n  FACE  = ["), std::string::npos);
}

// Around a vertex inside a sheet the rotation walk gives one cycle; around a vertex of
// the sheet's border it gives the run to the border and the run back from the germ.
TEST_F(TSurface, RotationBallVisitsEachFaceOnceInTurn) {
  for (int v : {point(-0.5, 0.5, 0), point(-0.5, 0, 0), point(0.5, 1, 0)}) {
    const auto expected = faces_at(v, 0);
    for (int germ : expected) {
      int ip = v, f0 = germ, mfsup = 400, n = 0, ierro = -1;
      ballfri_nm(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &ip, &f0, &mfsup, &n, fa.data(),
                 il.data(), &ierro);
      ASSERT_EQ(ierro, 0);
      EXPECT_EQ(fa[0], germ);
      EXPECT_EQ(got(n), expected);
      // Consecutive faces share an edge at v, except at the turn back to the germ's side.
      int breaks = 0;
      for (int k = 0; k + 1 < n; ++k) {
        int shared = 0;
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b)
            shared += m.face(a, fa[k]) == m.face(b, fa[k + 1]) && m.face(a, fa[k]) != v;
        breaks += shared == 0;
      }
      EXPECT_LE(breaks, 1);
      int n0 = 0;
      ballfri0_nm(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &ip, &f0, &mfsup, &n0, il.data(),
                  &ierro);
      EXPECT_EQ(n0, n);
      EXPECT_TRUE(std::equal(fa.begin(), fa.begin() + n, il.begin()));
    }
  }
}

TEST_F(TSurface, SurfaceEdgesAtAVertexEachOnce) {
  for (int v : {mid(), point(0, 0, 0), point(-0.5, 0.5, 0)}) {
    const int nbd = brute.boundary_edges_at(m, v);
    int ip = v, f0 = faces_at(v, 0)[0], mfsup = 400, n = 0, degfr = 0, nbedg = 0, ierro = -1;
    std::vector<int> bedge(400), belem(400);
    auto run = [&](int mbedg) {
      edgefr2(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.pmark.data(), m.fmark.data(), &m.mark,
              &ip, &f0, &mfsup, &n, fa.data(), il.data(), &degfr, &mbedg, &nbedg, bedge.data(),
              belem.data(), &ierro);
    };
    run(nbd);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(nbedg, nbd);
    EXPECT_EQ(degfr, nbd);
    EXPECT_EQ(std::set<int>(bedge.begin(), bedge.begin() + nbedg).size(), size_t(nbd));
    std::string out = capture_stdout([&] { run(nbd - 1); });
    EXPECT_EQ(ierro, 1);
    EXPECT_EQ(nbedg, nbd - 1);
    EXPECT_NE(out.find("  ## ERROR: EDGEFR2: INCREASE MBEDG"), std::string::npos);
  }
}

TEST_F(TSurface, ReferencesAroundVerticesAndEdges) {
  int ip = mid(), f0 = face_at(mid(), 2), mref = 5, nref = 0, ierro = -1;
  std::vector<int> lref(5), lfef(5);
  srfspoin(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.lfasu.data(), &ip, &f0, &mref, &nref,
           lref.data(), lfef.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  ASSERT_EQ(nref, 3);
  EXPECT_EQ(std::set<int>(lref.begin(), lref.begin() + 3), (std::set<int>{1, 2, 3}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(m.lfasu[lfef[k] - 1], lref[k]);
  mref = 2;
  srfspoin(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.lfasu.data(), &ip, &f0, &mref, &nref,
           lref.data(), lfef.data(), &ierro);
  EXPECT_EQ(ierro, 2);
  EXPECT_EQ(nref, 2);

  struct Case {
    int a, b, refs, mref, ierro, nref;
  };
  const int inner = point(-0.5, 0.5, 0);
  for (const Case& c : {Case{mid(), up(), 3, 5, 0, 3}, Case{mid(), up(), 3, 2, 2, 2},
                        Case{mid(), inner, 1, 5, 0, 1}}) {
    int a = c.a, b = c.b, g = face_with(c.a, c.b).first, mr = c.mref;
    srfsedge(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.lfasu.data(), &m.mark, m.fmark.data(),
             &a, &b, &g, &mr, &nref, lref.data(), lfef.data(), &ierro);
    EXPECT_EQ(ierro, c.ierro);
    EXPECT_EQ(nref, c.nref);
  }
}

TEST_F(TSurface, OpenLineTellsFreeAndNonManifoldEdges) {
  struct Case {
    int a, b;
    int open;
  };
  const Case cases[] = {
      {mid(), up(), 1},                             // three faces
      {point(-1, 0, 0), point(-1, 0.5, 0), 1},      // free border
      {mid(), point(-0.5, 0.5, 0), 0},              // inside a sheet
      {point(-0.5, 0.5, 0), point(-0.5, 1, 0), 0},  // inside a sheet
  };
  for (const Case& c : cases) {
    int a = c.a, b = c.b, g = faces_at(c.a, m.lfasu[face_with(c.a, c.b).first - 1]).back();
    int ierro = -1;
    EXPECT_EQ(isopenline(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &a, &b, &g, &ierro), c.open)
        << c.a << "-" << c.b;
    EXPECT_EQ(ierro, 0);
  }
  int zero = 0, a = 1, b = 2, g = 1, ierro = -1;
  EXPECT_EQ(isopenline(&nnode, &m.npoin, &zero, m.bf(), m.fs(), &a, &b, &g, &ierro), 1);
  EXPECT_EQ(ierro, 0);
}

TEST_F(TSurface, RingsOfFacesAroundAFace) {
  auto [f, e] = face_with(mid(), up(), 1);
  int f0 = f, mfsup = 400, n = 0, ierro = -1;
  std::set<int> ring1{f};
  for (int j = 1; j <= 3; ++j) {
    const int g = m.link(j, f);
    if (g > 0) ring1.insert(g);
  }
  int sn = 0;
  shell(f, e, 10, sn);
  ring1.insert(fa.begin(), fa.begin() + sn);
  for (int nlevl : {0, 1}) {
    ballnvoi(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &f0, &nlevl,
             &mfsup, &n, fa.data(), il.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(std::set<int>(fa.begin(), fa.begin() + n), ring1);
    EXPECT_EQ(static_cast<size_t>(n), ring1.size());
  }
  int nlevl = 2;
  ballnvoi(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &f0, &nlevl, &mfsup,
           &n, fa.data(), il.data(), &ierro);
  EXPECT_GT(static_cast<size_t>(n), ring1.size());
  for (int k = 0; k < n; ++k) EXPECT_LE(il[k], 2);
  mfsup = 3;
  ballnvoi(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &f0, &nlevl, &mfsup,
           &n, fa.data(), il.data(), &ierro);
  EXPECT_EQ(ierro, 2);
  EXPECT_EQ(n, 3);
}

TEST_F(TSurface, LinesAtAVertex) {
  struct Case {
    int v, lines;
  };
  for (const Case& c : {Case{mid(), 2}, Case{point(0, 0, 0), 4}, Case{point(-0.5, 0.5, 0), 0}}) {
    int ip = c.v, f0 = faces_at(c.v, 0)[0], mfsup = 400, n = 0, ierro = -1;
    ballfr(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.fmark.data(), &m.mark, &ip, &f0, &mfsup,
           &n, fa.data(), il.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    int mline = 10, nline = -1;
    std::vector<int> linep(20);
    line3mc(&ip, &nnode, &m.nface, m.bf(), m.fs(), &n, fa.data(), &mline, &nline, linep.data(),
            &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(nline, c.lines);
    for (int k = 0; k < nline; ++k) {
      EXPECT_EQ(linep[2 * k + 1], c.v);
      EXPECT_TRUE(brute.boundary_edge(m, c.v, linep[2 * k]));
    }
    if (c.lines > 0) {
      mline = c.lines - 1;
      line3mc(&ip, &nnode, &m.nface, m.bf(), m.fs(), &n, fa.data(), &mline, &nline, linep.data(),
              &ierro);
      EXPECT_EQ(ierro, 1);
      EXPECT_EQ(nline, c.lines - 1);
    }
  }
}

// Line mesh: edges 1 (1,2), 2 (2,3), 3 (2,4) meet at vertex 2; edge 4 (4,5) continues 3.
TEST(LineJunction, EdgesAtTheEndOfAnEdge) {
  std::vector<int> inpoed = {1, 2, 0, -2, 2, 3, -3, 0, 2, 4, -1, 4, 4, 5, 3, 0};
  int nnode = 4, nedge = 4, fa[8], n = 0, ierro = -1;
  struct Case {
    int ie, ip, mfsup, ierro;
    std::vector<int> faces;
  };
  const Case cases[] = {
      {1, 1, 8, 0, {1}},    {1, 2, 8, 0, {1, 2, 3}}, {2, 2, 8, 0, {2, 3, 1}},
      {3, 4, 8, 0, {3, 4}}, {4, 5, 8, 0, {4}},       {1, 2, 2, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    int ie = c.ie, ip = c.ip, mf = c.mfsup;
    edgehe(&nnode, &nedge, inpoed.data(), &ie, &ip, &mf, &n, fa, &ierro);
    EXPECT_EQ(ierro, c.ierro);
    EXPECT_EQ(std::vector<int>(fa, fa + n), c.faces);
  }
  int ie = 1, ip = 3, mf = 8;
  std::string out =
      capture_stdout([&] { edgehe(&nnode, &nedge, inpoed.data(), &ie, &ip, &mf, &n, fa, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(out.rfind("  ** internal: edgehe: edge ", 0), 0u);
  EXPECT_NE(out.find("  does not contain point "), std::string::npos);
  inpoed[4 + 2] = 0;  // the junction cycle loses a link at edge 2
  ip = 2;
  out =
      capture_stdout([&] { edgehe(&nnode, &nedge, inpoed.data(), &ie, &ip, &mf, &n, fa, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("inconsistant topology"), std::string::npos);
}

}  // namespace
}  // namespace dravik::test::topo
