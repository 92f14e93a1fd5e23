// Point lists, line references and lengths taken from the ridge-edge array.
#include "core/kernel/services/ridge/line_extraction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/line_topology.h"
#include "core/mesh/mesh_record.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

// Edges (i, i+1) over points 1..n, closed by (1, n) when asked, linked as the hash reader
// links them.
std::vector<int> chain(int n, bool closed) {
  std::vector<int> ed;
  for (int i = 1; i < n; ++i) ed.insert(ed.end(), {i, i + 1, 0, 0});
  if (closed) ed.insert(ed.end(), {1, n, 0, 0});
  int np = n, ne = static_cast<int>(ed.size() / 4);
  kr_topoline(&np, &ne, ed.data());
  return ed;
}

struct Line {
  std::vector<int> points;
  int nlinp = -1, iclos = -1;
};

Line getline(std::vector<int>& ed, int ie, int mlinp, std::vector<int>* stamps = nullptr) {
  const int nedge = static_cast<int>(ed.size() / 4), mark = 7;
  std::vector<int> ledge(nedge, 0), linep(mlinp > 0 ? mlinp : 1, 0);
  Line l;
  kr_getline(&nedge, ed.data(), &mark, ledge.data(), &ie, &mlinp, &l.nlinp, linep.data(), &l.iclos);
  l.points.assign(linep.begin(), linep.begin() + std::min(std::max(l.nlinp, 0), mlinp));
  if (stamps) *stamps = ledge;
  // The variant without stamps walks the same way.
  Line nm;
  std::vector<int> linep2(linep.size(), 0);
  kr_getlinenm(&nedge, ed.data(), &ie, &mlinp, &nm.nlinp, linep2.data(), &nm.iclos);
  EXPECT_EQ(nm.nlinp, l.nlinp);
  EXPECT_EQ(nm.iclos, l.iclos);
  EXPECT_EQ(linep2, linep);
  return l;
}

TEST(LineWalk, ClosedLine) {
  auto ed = chain(5, true);
  std::vector<int> stamps;
  const Line l = getline(ed, 3, 20, &stamps);
  EXPECT_EQ(l.iclos, 1);
  EXPECT_EQ(l.nlinp, 5);
  EXPECT_EQ(stamps, std::vector<int>(5, 7));
  // Every point once, neighbours in the list joined by an edge.
  std::vector<int> sorted = l.points;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
  for (int i = 0; i < 5; ++i) {
    const int a = l.points[i], b = l.points[(i + 1) % 5];
    EXPECT_TRUE(std::abs(a - b) == 1 || std::abs(a - b) == 4) << a << " " << b;
  }
  // The germ variant repeats the first point and gives each point the edge that reached it.
  int npoin = 5, nedge = 5, mark = 2, ie = 3, mlinp = 20, nlinp = 0, iclos = 0;
  std::vector<int> ledge(5, 0), linep(20, 0), lgerm(5, 0);
  kr_getline2(&npoin, &nedge, ed.data(), &mark, ledge.data(), &ie, &mlinp, &nlinp, linep.data(),
              lgerm.data(), &iclos);
  EXPECT_EQ(iclos, 1);
  ASSERT_EQ(nlinp, 6);
  EXPECT_EQ(linep[5], linep[0]);
  EXPECT_EQ(std::vector<int>(linep.begin(), linep.begin() + 5), l.points);
  EXPECT_EQ(lgerm[linep[0] - 1], 3);
  for (int p = 1; p <= 5; ++p) {
    const int e = lgerm[p - 1];
    EXPECT_TRUE(ed[4 * (e - 1)] == p || ed[4 * (e - 1) + 1] == p) << p;
  }
}

TEST(LineWalk, OpenLineFromItsEndOrFromInside) {
  auto ed = chain(5, false);
  EXPECT_EQ(getline(ed, 1, 20).points, (std::vector<int>{1, 2, 3, 4, 5}));
  const Line back = getline(ed, 4, 20);  // the end edge at vertex 2: walked from there
  EXPECT_EQ(back.iclos, 0);
  EXPECT_EQ(back.points, (std::vector<int>{5, 4, 3, 2, 1}));
  // From an interior edge: from its second vertex through its first to the end.
  EXPECT_EQ(getline(ed, 2, 20).points, (std::vector<int>{3, 2, 1}));
}

TEST(LineWalk, IsolatedEdgeAndNoEdge) {
  auto ed = chain(2, false);
  const Line l = getline(ed, 1, 4);
  EXPECT_EQ(l.points, (std::vector<int>{1, 2}));
  EXPECT_EQ(l.iclos, 0);
  const Line none = getline(ed, 0, 4);
  EXPECT_EQ(none.nlinp, 0);
  EXPECT_EQ(none.iclos, 0);
}

TEST(LineWalk, ListTooShort) {
  auto ed = chain(10, false);
  const Line l = getline(ed, 1, 8);
  EXPECT_EQ(l.nlinp, 10);
  EXPECT_EQ(l.points, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  int npoin = 10, nedge = 9, mark = 1, ie = 1, mlinp = 8, nlinp = 0, iclos = 0;
  std::vector<int> ledge(9), linep(8, 0), lgerm(10, 0);
  const std::string out = capture_stdout([&] {
    kr_getline2(&npoin, &nedge, ed.data(), &mark, ledge.data(), &ie, &mlinp, &nlinp, linep.data(),
                lgerm.data(), &iclos);
  });
  EXPECT_EQ(nlinp, 10);
  EXPECT_EQ(occurrences(out, "  ## ERROR: KR_GETLINE2: MLINP TOO SMALL "), 2);
  EXPECT_EQ(occurrences(out, "  INCOMPLETE LINE RETRIEVAL \n"), 2);
  EXPECT_EQ(lgerm[8], 0);  // points beyond the list get no germ
  EXPECT_EQ(lgerm[9], 0);
}

TEST(LineWalk, BrokenLinkCycleEnds) {
  // Edge 1 leads into edges 2 and 3, which point at each other and never back to 1.
  std::vector<int> ed = {1, 2, 0, 2, 2, 3, 1, 3, 3, 4, 2, 2};
  std::vector<int> stamps;
  Line l;
  const std::string out = capture_stdout([&] { l = getline(ed, 1, 20, &stamps); });
  EXPECT_EQ(l.iclos, 0);
  EXPECT_LE(l.nlinp, 4);
  EXPECT_NE(out.find("invalid line topology"), std::string::npos);
  // A link beyond the edge count is not followed either.
  std::vector<int> far = {1, 2, 0, 9};
  capture_stdout([&] { l = getline(far, 1, 20); });
  EXPECT_EQ(l.points, (std::vector<int>{1, 2}));
}

TEST(LineWalk, EveryWalkStopsOnALinkCycleThatMissesItsStart) {
  // Edges 1..4 of a chain; 2, 3 and 4 link round among themselves and never back to 1, and
  // no link is <= 0 past edge 1.
  const std::vector<int> ed = {1, 2, 0, 2, 2, 3, 4, 3, 3, 4, 2, 4, 4, 2, 3, 2};
  const int nedge = 4, mark = 5, npoin = 4, mlinp = 32, ie = 1;
  DravikMesh rec;
  dravik_NullifyMesh(&rec);
  int size = 16, nbobj = 16;
  gloinihashefr(&rec.imsh, &size, &nbobj);
  struct Walk {
    const char* name;
    std::function<void(int* ledge, int* nlinp, int* iclos)> run;
  };
  std::vector<int> linep(mlinp), lgerm(npoin);
  const Walk walks[] = {
      {"kr_getline",
       [&](int* ledge, int* nlinp, int* iclos) {
         kr_getline(&nedge, ed.data(), &mark, ledge, &ie, &mlinp, nlinp, linep.data(), iclos);
       }},
      {"kr_getlinenm",
       [&](int*, int* nlinp, int* iclos) {
         kr_getlinenm(&nedge, ed.data(), &ie, &mlinp, nlinp, linep.data(), iclos);
       }},
      {"kr_getline2",
       [&](int* ledge, int* nlinp, int* iclos) {
         kr_getline2(&npoin, &nedge, ed.data(), &mark, ledge, &ie, &mlinp, nlinp, linep.data(),
                     lgerm.data(), iclos);
       }},
      {"kr_markline",
       [&](int* ledge, int* nlinp, int* iclos) {
         const int iref = 3;
         kr_markline(&rec.imsh, &nedge, ed.data(), &mark, ledge, &ie, iclos, &iref);
         *nlinp = 0;
       }},
  };
  for (const Walk& w : walks) {
    std::vector<int> ledge(nedge, 0);
    int nlinp = -1, iclos = -1;
    capture_stdout([&] { w.run(ledge.data(), &nlinp, &iclos); });
    EXPECT_EQ(iclos, 0) << w.name;
    EXPECT_LE(nlinp, nedge + 1) << w.name;
    EXPECT_LE(nlinp, mlinp) << w.name;
  }
  dravik_FreeMesh(&rec);
}

TEST(LineWalk, MetricLength) {
  // Unit edges along x in the identity metric, and one degenerate edge.
  int ndimn = 3, npoin = 4, nedge = 4;
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  std::vector<double> met;
  for (int i = 0; i < npoin; ++i) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
  std::vector<int> ed = {1, 2, 0, 0, 2, 3, 0, 0, 3, 4, 0, 0, 2, 2, 0, 0};
  double len = -1;
  kr_lenline(&ndimn, &nedge, &npoin, coord.data(), met.data(), ed.data(), &len);
  EXPECT_NEAR(len, 3.0, 1e-12);
  nedge = 0;
  kr_lenline(&ndimn, &nedge, &npoin, coord.data(), met.data(), ed.data(), &len);
  EXPECT_EQ(len, 0.0);
}

TEST(LineWalk, MarkLineGivesTheReferenceToEveryEdgeOfTheLine) {
  LinkedMesh d(make_cube(2));
  int medge = 64, nedge = 0, ierro = 0;
  std::vector<int> ed(4 * medge), ledge(medge), letyp(medge);
  glogetdlines(d.izor(), &d.m.npoin, &medge, &nedge, ed.data(), ledge.data(), letyp.data(), &ierro);
  ASSERT_EQ(nedge, 24);
  // Cube ridges meet three at a corner: each line is one cube edge of two mesh edges.
  std::vector<int> stamps(nedge, 0);
  int mark = 4, ie = 1, iclos = -1, iref = 9;
  kr_markline(d.izor(), &nedge, ed.data(), &mark, stamps.data(), &ie, &iclos, &iref);
  EXPECT_EQ(iclos, 0);
  int marked = 0;
  for (int e = 1; e <= nedge; ++e) {
    int a = ed[4 * (e - 1)], b = ed[4 * (e - 1) + 1], fnd = 0, ref = -1;
    glofndrefefr(d.izor(), &a, &b, &fnd, &ref);
    EXPECT_EQ(fnd, 1);
    EXPECT_EQ(ref == 9, stamps[e - 1] == 4) << e;
    marked += stamps[e - 1] == 4;
  }
  EXPECT_EQ(marked, 2);
}

TEST(LineWalk, NextEdgeBetweenTwoSurfacesAroundAPoint) {
  // Vertex (0,0,1/2) of the 2x2x2 cube lies on the ridge between x = 0 (reference 1) and
  // y = 0 (reference 3), between (0,0,0) and (0,0,1).
  LinkedMesh d(make_cube(2));
  auto id = [](int i, int j, int k) { return 1 + i + 3 * (j + 3 * k); };
  const int v = id(0, 0, 1), below = id(0, 0, 0), above = id(0, 0, 2);
  std::vector<int> fasup, ilsup;
  for (int f = 1; f <= d.m.nface; ++f)
    for (int s = 1; s <= 3; ++s)
      if (d.m.face(s, f) == v) fasup.push_back(f), ilsup.push_back(s);
  int nfsup = static_cast<int>(fasup.size());
  auto look = [&](int iplst, int r1, int r2, int& is1, int& is2, int& iface) {
    int ierro = 0;
    const std::string out = capture_stdout([&] {
      lookedge(&d.nnode, &d.m.nface, d.m.bface.data(), d.m.fsufa.data(), d.m.lfasu.data(), &nfsup,
               fasup.data(), ilsup.data(), &iplst, &r1, &r2, &is1, &is2, &iface, &ierro);
    });
    return std::make_pair(ierro, out);
  };
  int is1 = 0, is2 = 0, iface = 0;
  auto r = look(below, 3, 1, is1, is2, iface);
  EXPECT_EQ(r.first, 0);
  EXPECT_EQ(std::minmax(is1, is2), std::minmax(v, above));
  EXPECT_GT(iface, 0);
  r = look(above, 1, 3, is1, is2, iface);
  EXPECT_EQ(std::minmax(is1, is2), std::minmax(v, below));
  // Surfaces 1 and 2 do not meet here.
  r = look(below, 1, 2, is1, is2, iface);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.second, " error \n");
  EXPECT_EQ(iface, 0);
  EXPECT_EQ(is1, 0);
}

TEST(LineWalk, BaseOfNewElementsAndFaces) {
  LinkedMesh d(make_cube(1));
  int nnode = 4, nele0 = 4, nfac0 = 10, nboun = 0;
  std::vector<int> base(d.m.npoin, 0), fbase(d.m.npoin, 0);
  d.m.tet(1, 6) = -d.m.tet(1, 6);  // deleted
  updatefbase(&nnode, &d.m.npoin, &nboun, &nele0, &d.m.nelem, &nfac0, &d.m.nface, base.data(),
              fbase.data(), d.m.intmat.data(), nullptr, d.m.bface.data());
  for (int ip = 1; ip <= d.m.npoin; ++ip) {
    if (base[ip - 1] != 0) {
      EXPECT_EQ(base[ip - 1], 5);
    }
    if (fbase[ip - 1] != 0) {
      EXPECT_GE(fbase[ip - 1], 11);
    }
  }
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(base[d.m.tet(j, 5) - 1], 5);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(fbase[d.m.face(j, 12) - 1], 12);
}

}  // namespace
}  // namespace dravik::test
