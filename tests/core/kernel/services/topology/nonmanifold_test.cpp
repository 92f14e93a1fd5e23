// Shells and balls that see through an internal wall: [0,2]x[0,1]x[0,1] split at x = 1,
// the wall meeting the outer boundary along a rim where three faces share each edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

struct Walled : ::testing::Test {
  KernelMesh m = walled_box_mesh(2);
  Brute brute{m};
  int nnode = 4, cap = 400;
  std::vector<int> el = std::vector<int>(400), il = std::vector<int>(400);
  std::vector<int> fa = std::vector<int>(400), ifs = std::vector<int>(400);

  int point(double x, double y, double z) const {
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (std::fabs(m.coord[3 * ip - 3] - x) + std::fabs(m.coord[3 * ip - 2] - y) +
              std::fabs(m.coord[3 * ip - 1] - z) <
          1e-9)
        return ip;
    return 0;
  }
  double x_of(int ip) const { return m.coord[3 * ip - 3]; }
  // Tetrahedra of a list whose centroid lies left of the wall.
  bool left(int ie) const {
    double s = 0;
    for (int j = 1; j <= 4; ++j) s += x_of(m.tet(j, ie));
    return s / 4 < 1;
  }
  std::vector<int> faces_with(int a, int b) const {
    std::vector<int> out;
    for (int f : brute.faces_of[a])
      for (int j = 1; j <= 3; ++j)
        if (m.face(j, f) == b) out.push_back(f);
    return out;
  }
  static std::vector<int> sorted(const std::vector<int>& v, int n) {
    std::vector<int> s(v.begin(), v.begin() + n);
    std::sort(s.begin(), s.end());
    return s;
  }
  int shellmc(int a, int b, int face, int tet, int& nt, int& nf, int& iopen, int mesue = 400,
              int mfsue = 400) {
    int ierro = -1, idiag = 0;
    shell3mc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.fmark.data(),
             m.tmark.data(), &m.mark, &a, &b, &face, &tet, &mesue, &nt, el.data(), il.data(),
             &mfsue, &nf, fa.data(), &ierro, &idiag, &iopen);
    return ierro;
  }
};

TEST_F(Walled, ShellOfRimEdgeHoldsBothSidesAndThreeFaces) {
  const int a = point(1, 0, 0.5), b = point(1, 0, 1);
  const auto tets = brute.shell(m, a, b);
  const auto faces = faces_with(a, b);
  ASSERT_EQ(faces.size(), 3u);
  for (int germ_face : faces) {
    int nt = 0, nf = 0, iopen = -1;
    ASSERT_EQ(shellmc(a, b, germ_face, 0, nt, nf, iopen), 0);
    EXPECT_EQ(sorted(el, nt), tets);
    EXPECT_EQ(sorted(fa, nf), faces);
    EXPECT_EQ(iopen, 1);
    for (int k = 0; k < nt; ++k) EXPECT_GT(il[k], 0);
  }
  int nt = 0, nf = 0, iopen = -1;
  ASSERT_EQ(shellmc(a, b, 0, tets.back(), nt, nf, iopen), 0);
  EXPECT_EQ(sorted(el, nt), tets);
  EXPECT_EQ(sorted(fa, nf), faces);
  // Lists one short: reported full, counts at the capacity, the shell taken as open.
  const std::string out = capture_stdout(
      [&] { EXPECT_EQ(shellmc(a, b, faces[0], 0, nt, nf, iopen, int(tets.size()) - 1), 1); });
  EXPECT_EQ(out, "  ## WARNING: SHELL3MC: NUMBERS OF ELM. SURR.\n  POINTS TOO LARGE\n");
  EXPECT_EQ(nt, int(tets.size()) - 1);
  EXPECT_EQ(iopen, 1);
  EXPECT_EQ(shellmc(a, b, 0, tets[0], nt, nf, iopen, 400, 2), 1);
  EXPECT_EQ(nf, 2);
}

TEST_F(Walled, EdgeInTheWallSeenFromEachWalk) {
  const int a = point(1, 0.5, 0.5), b = point(1, 0.5, 1);
  const auto tets = brute.shell(m, a, b);
  const auto faces = faces_with(a, b);
  ASSERT_EQ(faces.size(), 2u);
  int nt = 0, nf = 0, iopen = -1;
  ASSERT_EQ(shellmc(a, b, faces[0], 0, nt, nf, iopen), 0);
  EXPECT_EQ(sorted(el, nt), tets);
  EXPECT_EQ(sorted(fa, nf), faces);
  EXPECT_EQ(iopen, 1);

  // shell3 stops at the wall; shell3nmmc crosses it.
  int germ = 0;
  for (int t : tets)
    if (left(t)) germ = t;
  int n = 0, ierro = -1, idiag = 0, optet[2], opfac[2], mesue = cap, aa = a, bb = b;
  shell3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &aa, &bb, &germ,
         &mesue, &n, el.data(), il.data(), &ierro, &idiag, &iopen, optet, opfac);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(iopen, 1);
  for (int k = 0; k < n; ++k) EXPECT_TRUE(left(el[k]));
  EXPECT_LT(n, int(tets.size()));
  int nopen = -1;
  shell3nmmc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.tmark.data(), &m.mark,
             &aa, &bb, &germ, &mesue, &n, el.data(), il.data(), &ierro, &idiag, &nopen);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(sorted(el, n), tets);
  EXPECT_EQ(nopen, 4);  // each wall face met from both of its sides
}

TEST_F(Walled, FaceListTooShortFromAFaceGerm) {
  // The rim edge carries a cycle of three faces: a list of two gets the cycle's own code.
  const int a = point(1, 0, 0.5), b = point(1, 0, 1);
  const auto rim = faces_with(a, b);
  ASSERT_EQ(rim.size(), 3u);
  int nt = -1, nf = -1, iopen = -1;
  EXPECT_EQ(shellmc(a, b, rim[0], 0, nt, nf, iopen, 400, 2), 2);
  EXPECT_EQ(nf, 2);
  EXPECT_EQ(nt, 0);
  EXPECT_EQ(iopen, 0);
  // A wall edge has a face and its neighbour: a list of one is full, the shell taken as open.
  const int c = point(1, 0.5, 0.5), d = point(1, 0.5, 1);
  const auto wall = faces_with(c, d);
  ASSERT_EQ(wall.size(), 2u);
  EXPECT_EQ(shellmc(c, d, wall[0], 0, nt, nf, iopen, 400, 1), 1);
  EXPECT_EQ(nf, 1);
  EXPECT_EQ(iopen, 1);
}

TEST_F(Walled, EveryQueryAdvancesMarkByItsOwnSteps) {
  // A vertex and an edge in the wall, with a face and a tetrahedron that hold them.
  int v = point(1, 0.5, 0.5), a = v, b = point(1, 0.5, 1);
  int face = brute.faces_of[v][0], tet = brute.tets_of[v][0];
  int etet = brute.shell(m, a, b)[0], eface = faces_with(a, b)[0];
  int mesup = cap, mfsup = cap, mhash = cap, mbedg = cap, mref = 10, nlevl = 2, idiag = 0;
  int nt, nf, nh, nb, nr, degre, degfr, ierro, iopen, ifull, nopen, iface, optet[2], opfac[2];
  int zero = 0;
  std::vector<int> h(cap), hfr(cap), hel(cap), bedge(cap), belem(cap), lref(10), lfef(10);
  int* pm = m.pmark.data();
  int* tm = m.tmark.data();
  int* fm = m.fmark.data();
  struct Step {
    const char* name;
    int advance;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"ball3", 1,
       [&] {
         ball3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), tm, &m.mark, &v, &tet, &mesup, &nt,
               el.data(), il.data(), &ierro);
       }},
      {"ball3 without germ", 0,
       [&] {
         ball3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), tm, &m.mark, &v, &zero, &mesup, &nt,
               el.data(), il.data(), &ierro);
       }},
      {"ball3nm", 0,
       [&] {
         ball3nm(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), &v, &tet, &mesup, &nt, el.data(),
                 il.data(), &ierro);
       }},
      {"degre3", 1,
       [&] {
         degre3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), tm, &m.mark, &v, &tet, &mesup, &nt,
                el.data(), il.data(), &degre, &degfr, &ierro);
       }},
      {"degre3s", 1,
       [&] {
         degre3s(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), tm, &m.mark, &v, &tet, &degre, &degfr,
                 &ierro);
       }},
      {"edge3", 2,
       [&] {
         edge3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), pm, tm, &m.mark, &v, &tet, &mesup, &nt,
               el.data(), il.data(), &degre, &degfr, &mhash, &nh, h.data(), hfr.data(), hel.data(),
               &ierro);
       }},
      {"edge3incomplete", 2,
       [&] {
         edge3incomplete(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), pm, tm, &m.mark, &v, &tet,
                         &mesup, &nt, el.data(), il.data(), &degre, &degfr, &mhash, &nh, h.data(),
                         hfr.data(), hel.data(), &ifull, &ierro);
       }},
      {"edgefr", 2,
       [&] {
         edgefr(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), pm, tm, &m.mark, &v, &tet, &mesup, &nt,
                el.data(), il.data(), &degfr, &mbedg, &nb, bedge.data(), belem.data(), &ierro);
       }},
      {"shell3", 1,
       [&] {
         shell3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), tm, &m.mark, &a, &b, &etet, &mesup, &nt,
                el.data(), il.data(), &ierro, &idiag, &iopen, optet, opfac);
       }},
      {"shell3nmmc", 1,
       [&] {
         shell3nmmc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), tm, &m.mark, &a, &b,
                    &etet, &mesup, &nt, el.data(), il.data(), &ierro, &idiag, &nopen);
       }},
      {"isbdryed", 1,
       [&] {
         isbdryed(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), tm, &m.mark, &a, &b, &etet, &iopen,
                  &iface, &ierro);
       }},
      {"ballfr", 1,
       [&] {
         ballfr(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), fm, &m.mark, &v, &face, &mfsup, &nf,
                fa.data(), ifs.data(), &ierro);
       }},
      {"ballfri", 1,
       [&] {
         ballfri(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), fm, &m.mark, &v, &face, &mfsup, &nf,
                 fa.data(), ifs.data(), &ierro);
       }},
      {"ballfr_nm", 0,
       [&] {
         ballfr_nm(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &v, &face, &mfsup, &nf, fa.data(),
                   ifs.data(), &ierro);
       }},
      {"ballfri_nm", 0,
       [&] {
         ballfri_nm(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &v, &face, &mfsup, &nf, fa.data(),
                    ifs.data(), &ierro);
       }},
      {"edgefr2", 2,
       [&] {
         edgefr2(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), pm, fm, &m.mark, &v, &face, &mfsup,
                 &nf, fa.data(), ifs.data(), &degfr, &mbedg, &nb, bedge.data(), belem.data(),
                 &ierro);
       }},
      {"ballnvoi", 1,
       [&] {
         ballnvoi(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), fm, &m.mark, &face, &nlevl, &mfsup,
                  &nf, fa.data(), ifs.data(), &ierro);
       }},
      {"shell3mc from a face", 2,
       [&] {
         shell3mc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), fm, tm, &m.mark, &a,
                  &b, &eface, &zero, &mesup, &nt, el.data(), il.data(), &mfsup, &nf, fa.data(),
                  &ierro, &idiag, &iopen);
       }},
      {"shell3mc from a tetrahedron", 1,
       [&] {
         shell3mc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), fm, tm, &m.mark, &a,
                  &b, &zero, &etet, &mesup, &nt, el.data(), il.data(), &mfsup, &nf, fa.data(),
                  &ierro, &idiag, &iopen);
       }},
      {"ball3mc from a face", 3,
       [&] {
         ball3mc(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), fm, tm,
                 &m.mark, &v, &face, &zero, &mesup, &nt, el.data(), il.data(), &mfsup, &nf,
                 fa.data(), ifs.data(), &ierro);
       }},
      {"ball3mc from a tetrahedron", 1,
       [&] {
         ball3mc(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), fm, tm,
                 &m.mark, &v, &zero, &tet, &mesup, &nt, el.data(), il.data(), &mfsup, &nf,
                 fa.data(), ifs.data(), &ierro);
       }},
      {"edgefr2nm", 4,
       [&] {
         edgefr2nm(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), pm, fm, tm,
                   &m.mark, &v, &face, &mfsup, &nf, fa.data(), ifs.data(), &degfr, &mesup, &nt,
                   el.data(), il.data(), &mbedg, &nb, bedge.data(), belem.data(), &ierro);
       }},
      {"srfspoin", 0,
       [&] {
         srfspoin(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.lfasu.data(), &v, &face, &mref, &nr,
                  lref.data(), lfef.data(), &ierro);
       }},
      {"srfsedge", 1,
       [&] {
         srfsedge(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.lfasu.data(), &m.mark, fm, &a, &b,
                  &eface, &mref, &nr, lref.data(), lfef.data(), &ierro);
       }},
      {"isopenline", 0,
       [&] { isopenline(&nnode, &m.npoin, &m.nface, m.bf(), m.fs(), &a, &b, &eface, &ierro); }},
  };
  for (const Step& s : steps) {
    const int before = m.mark;
    ierro = -1;
    s.run();
    EXPECT_EQ(m.mark - before, s.advance) << s.name;
    EXPECT_EQ(ierro, std::string(s.name) == "ball3 without germ" ? 1 : 0) << s.name;
  }
}

TEST_F(Walled, InteriorEdgeHasAClosedRingAndNoFaces) {
  // An edge of the centre vertex of the left half: it touches no boundary face.
  const int a = point(0.5, 0.5, 0.5);
  ASSERT_EQ(m.lpoib[a - 1], 0);
  const int other = m.tet(m.tet(1, brute.tets_of[a][0]) == a ? 2 : 1, brute.tets_of[a][0]);
  std::vector<int> tets;
  ASSERT_GT(other, 0);
  tets = brute.shell(m, a, other);
  int nt = 0, nf = 0, iopen = -1;
  ASSERT_EQ(shellmc(a, other, 0, tets[0], nt, nf, iopen), 0);
  EXPECT_EQ(sorted(el, nt), tets);
  EXPECT_EQ(nf, 0);
  EXPECT_EQ(iopen, 0);
}

TEST_F(Walled, BallThroughTheWallFromAWallFace) {
  for (int v : {point(1, 0.5, 0.5), point(1, 0, 0.5)}) {
    int ip = v, face = brute.faces_of[v][0], tet = 0, mesup = cap, mfsup = cap, nt = 0, nf = 0;
    int ierro = -1;
    ball3mc(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.fmark.data(),
            m.tmark.data(), &m.mark, &ip, &face, &tet, &mesup, &nt, el.data(), il.data(), &mfsup,
            &nf, fa.data(), ifs.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(sorted(el, nt), brute.tets_of[v]);
    for (int k = 0; k < nt; ++k) EXPECT_EQ(m.tet(il[k], el[k]), v);
    EXPECT_EQ(sorted(fa, nf), brute.faces_of[v]);

    // Surface edges at the vertex, from the faces on every side.
    int degfr = 0, mbedg = cap, nbedg = 0;
    std::vector<int> bedge(cap), belem(cap);
    edgefr2nm(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.pmark.data(),
              m.fmark.data(), m.tmark.data(), &m.mark, &ip, &face, &mfsup, &nf, fa.data(),
              ifs.data(), &degfr, &mesup, &nt, el.data(), il.data(), &mbedg, &nbedg, bedge.data(),
              belem.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(nbedg, brute.boundary_edges_at(m, v));
    EXPECT_EQ(degfr, nbedg);
    EXPECT_EQ(std::set<int>(bedge.begin(), bedge.begin() + nbedg).size(), size_t(nbedg));

    // The plain ball from a left tetrahedron stays on the left.
    int germ = 0;
    for (int t : brute.tets_of[v])
      if (left(t)) germ = t;
    ball3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &ip, &germ, &mesup,
          &nt, el.data(), il.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    for (int k = 0; k < nt; ++k) EXPECT_TRUE(left(el[k]));
  }
}

TEST_F(Walled, BallWithTetrahedronGermAndFullLists) {
  const int v = point(1, 0.5, 0.5);
  int ip = v, face = 0, tet = brute.tets_of[v][0], mesup = cap, mfsup = cap, nt = 0, nf = 0;
  int ierro = -1;
  auto run = [&] {
    ball3mc(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.fmark.data(),
            m.tmark.data(), &m.mark, &ip, &face, &tet, &mesup, &nt, el.data(), il.data(), &mfsup,
            &nf, fa.data(), ifs.data(), &ierro);
  };
  run();
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(sorted(el, nt), brute.tets_of[v]);
  EXPECT_EQ(sorted(fa, nf), brute.faces_of[v]);
  mesup = 3;
  run();
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nt, 3);
  mesup = cap;
  mfsup = 1;
  run();
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nf, 1);
}

TEST_F(Walled, CorruptListedTetrahedronEndsTheRunWithTopologyCode) {
  const int v = point(1, 0.5, 0.5);
  int far = 0;
  for (int ie = 1; ie <= m.nelem && !far; ++ie)
    if (std::find(brute.tets_of[v].begin(), brute.tets_of[v].end(), ie) == brute.tets_of[v].end())
      far = ie;
  int ip = v, face = 0, tet = far, mesup = cap, mfsup = cap, nt = 0, nf = 0, ierro = -1;
  int code = 0;
  std::string out = capture_stdout([&] {
    code = catch_exit([&] {
      ball3mc(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.fmark.data(),
              m.tmark.data(), &m.mark, &ip, &face, &tet, &mesup, &nt, el.data(), il.data(), &mfsup,
              &nf, fa.data(), ifs.data(), &ierro);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: BALL3MC: ELEMENT "), std::string::npos);
}

}  // namespace
}  // namespace dravik::test::topo
