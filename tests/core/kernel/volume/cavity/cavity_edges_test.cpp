// Edge services of the cavity's surface step: the new-triangle test, the line-edge search, the
// shell of an edge that stops at the boundary, and the growth of the cavity's surface part.
#include "core/kernel/volume/cavity/cavity_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

using kernel::lnofa;
using kernel::tri_lnoed;
using namespace dravik::cavity;

TEST(Testedge, VerdictsOnAngleNormalAndFlip) {
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double up[3] = {0, 0, 1};
  struct Case {
    int tri[3];
    double angm;
    int addit;
  };
  const Case cases[] = {
      {{1, 2, 3}, 180, 0}, {{1, 3, 2}, 180, 3},     // flipped against nor0
      {{1, 2, 3}, 90, 1},  {{1, 2, 3}, 90.001, 0},  // the largest angle equal to angm
      {{1, 1, 2}, 180, 1}, {{1, 1, 2}, 181, 2},     // degenerate: 180 degrees, no normal
  };
  const int ndimn = 3, npoin = 3, ip = 1;
  for (const Case& c : cases) {
    int addit = -1;
    testedge(&ndimn, &npoin, &ip, &ip, coord.data(), up, c.tri, &c.angm, &addit);
    EXPECT_EQ(addit, c.addit) << c.tri[0] << c.tri[1] << c.tri[2] << " angm " << c.angm;
  }
}

TEST(Getiline0, EitherOrderFirstMatch) {
  const std::vector<int> linep = {1, 2, 5, 3, 7, 8, 3, 5};
  const int cases[][4] = {{2, 1, 4, 1}, {3, 5, 4, 2}, {7, 8, 4, 3}, {1, 3, 4, 0}, {7, 8, 2, 0}};
  for (const auto& c : cases) EXPECT_EQ(getiline0(&c[0], &c[1], &c[2], linep.data()), c[3]);
}

// A tetrahedron holding edge (a, b), with its other two vertices.
struct Start {
  int ie, c, d;
};
Start tet_with_edge(const KernelMesh& m, int a, int b) {
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (const auto& e : kernel::lnoed_oriented)
      if ((m.tet(e[0], ie) == a && m.tet(e[1], ie) == b) ||
          (m.tet(e[0], ie) == b && m.tet(e[1], ie) == a))
        return {ie, m.tet(e[2], ie), m.tet(e[3], ie)};
  return {0, 0, 0};
}

// The tetrahedra t and u share a face through edge (a, b).
bool share_face(const KernelMesh& m, int t, int u, int a, int b) {
  for (int i = 1; i <= 4; ++i)
    if (m.vois(i, t) == u) {
      int hits = 0;
      for (int v = 0; v < 3; ++v) {
        const int p = m.tet(lnofa[i - 1][v], t);
        hits += p == a || p == b;
      }
      return hits == 2;
    }
  return false;
}

struct Shell {
  std::vector<int> ring;
  int ienf1 = -1, ienf2 = -1, iopen = -1, ierro = -1;
  std::string out;
};
Shell shell(KernelMesh& m, int a, int b, int merng = 100, int third = 0) {
  const Start s = tet_with_edge(m, a, b);
  Shell r;
  r.ring.assign(std::max(merng, 1), 0);
  int nerng = -1;
  const int c = third ? third : s.c;
  r.out = capture_stdout([&] {
    shell3nm(&m.nnode, &m.nelem, &m.npoin, &s.ie, &a, &b, &c, &s.d, m.im(), m.ev(), &merng, &nerng,
             r.ring.data(), &r.ienf1, &r.ienf2, &r.iopen, &r.ierro);
  });
  r.ring.resize(std::max(nerng, 0));
  if (r.ierro == 0 && !r.ring.empty() && r.iopen == 0) {
    EXPECT_EQ(r.ring[0], s.ie);
  }
  return r;
}

TEST(Shell3nm, ClosedAndOpenShells) {
  KernelMesh m = cube_mesh(2);
  const Brute brute(m);
  int closed = 0, open = 0;
  for (const auto& [a, b] : brute.edges(m)) {
    const Shell r = shell(m, a, b);
    ASSERT_EQ(r.ierro, 0) << a << "-" << b;
    std::vector<int> got = r.ring;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, brute.shell(m, a, b)) << a << "-" << b;
    // Walking order: each tetrahedron shares a face through the edge with the next.
    for (size_t k = 0; k + 1 < r.ring.size(); ++k)
      EXPECT_TRUE(share_face(m, r.ring[k], r.ring[k + 1], a, b)) << a << "-" << b << " at " << k;
    if (!brute.boundary_edge(m, a, b)) {
      ++closed;
      EXPECT_EQ(r.iopen, 0);
      EXPECT_EQ(r.ienf1, 0);
      EXPECT_EQ(r.ienf2, 0);
      if (r.ring.size() > 2) {
        EXPECT_TRUE(share_face(m, r.ring.back(), r.ring[0], a, b));
      }
      continue;
    }
    ++open;
    EXPECT_EQ(r.iopen, 1);
    // The end faces: boundary faces of the two end tetrahedra, through the edge.
    for (auto [t, f] : {std::pair{r.ring.front(), r.ienf1}, std::pair{r.ring.back(), r.ienf2}}) {
      ASSERT_GT(f, 0);
      bool named = false;
      for (int i = 1; i <= 4; ++i) named |= m.vois(i, t) == -f;
      EXPECT_TRUE(named) << a << "-" << b;
      std::set<int> fv = {m.face(1, f), m.face(2, f), m.face(3, f)};
      EXPECT_TRUE(fv.count(a) && fv.count(b));
    }
    EXPECT_NE(r.ienf1, r.ienf2);
  }
  EXPECT_GT(closed, 0);
  EXPECT_GT(open, 0);
}

TEST(Shell3nm, FailuresReturnErrorOne) {
  KernelMesh m = cube_mesh(2);
  const int centre = 14, side = 15;
  Shell r = shell(m, centre, side, 2);  // more tetrahedra than merng
  EXPECT_EQ(r.ierro, 1);
  EXPECT_TRUE(r.ring.empty());
  r = shell(m, centre, side, 100, 1);  // vertex 1 is not in the start tetrahedron
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.iopen, 0);
  EXPECT_EQ(r.out.rfind(" error in shell3nm:\n face not found in jelem= ", 0), 0u) << r.out;
  const std::string start = std::to_string(tet_with_edge(m, centre, side).ie);
  EXPECT_NE(r.out.find(" " + start + "\n ==> exited (should stop)\n"), std::string::npos);
}

// The surface step around a point placed on the face z = 0 of the 2x2x2 cube: the local
// surface of fasup (one component per local face, of the given types) as the surface step
// builds it, and one call of addedge.
struct SurfaceStep {
  KernelMesh m = cube_mesh(2);
  int ipoi1 = 0, iconi = 2, icol = 1, nfsup0 = 0, nesup0 = 0;
  std::vector<int> fasup, elsup, types;
  int mfsup = 100, mesup = 1000;
  std::vector<int> coltet = std::vector<int>(m.nelem, 1);
  std::vector<int> linep = std::vector<int>(2, 0);
  int nline = 0;
  double angm = 150;
  int restart = -1, ierro = -1;
  std::string out;

  // A face of reference 5 with an edge towards a face of the same reference (inner) and one
  // on a side of the cube (outer).
  int f0 = 0, inner = 0, outer = 0;
  SurfaceStep() {
    for (int f = 1; f <= m.nface && f0 == 0; ++f) {
      if (m.lfasu[f - 1] != 5) continue;
      int in = 0, out_ = 0;
      for (int j = 1; j <= 3; ++j) (m.lfasu[m.link(j, f) - 1] == 5 ? in : out_) = j;
      if (in && out_) f0 = f, inner = in, outer = out_;
    }
  }
  // The point just inside f0, close to the middle of its edge j (on it with lift 0).
  void point_near(int j, double lift = 0.02) {
    const double* a = m.xyz(m.face(tri_lnoed[j - 1][0], f0));
    const double* b = m.xyz(m.face(tri_lnoed[j - 1][1], f0));
    const double* c = m.xyz(m.face(j, f0));
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = (1 - lift) * (a[k] + b[k]) / 2 + lift * c[k];
    ipoi1 = m.add_point(p[0], p[1], p[2]);
  }
  int edge_end(int f, int j, int e) const { return m.face(tri_lnoed[j - 1][e], f); }

  void call() {
    ++m.mark;
    for (int f : fasup) m.fmark[f - 1] = m.mark;
    for (int t : elsup) m.tmark[t - 1] = m.mark;
    const int nloc = static_cast<int>(fasup.size());
    std::vector<int> bfacel(4 * nloc + 4), fsufal(4 * nloc + 4), lfasul(nloc + 1), fmarkl(nloc + 1),
        cmpco(nloc + 1), cmpge(nloc + 1), cmpip(nloc + 1);
    for (int k = 1; k <= nloc; ++k) {
      const int f = fasup[k - 1];
      for (int v = 1; v <= 4; ++v) bfacel[4 * (k - 1) + v - 1] = v < 4 ? m.face(v, f) : f;
      for (int j = 1; j <= 3; ++j) {
        const int g = m.link(j, f);
        const auto at = std::find(fasup.begin(), fasup.end(), g);
        fsufal[4 * (k - 1) + j - 1] = g < 1               ? 0
                                      : at != fasup.end() ? int(at - fasup.begin()) + 1
                                                          : -g;
      }
      lfasul[k - 1] = m.lfasu[f - 1];
      fmarkl[k - 1] = k;
      cmpco[k - 1] = types[k - 1];
      cmpge[k - 1] = k;
    }
    nfsup0 = nloc;
    nesup0 = static_cast<int>(elsup.size());
    int nfsup = nloc, nesup = nesup0;
    fasup.resize(std::max(mfsup, nloc) + 1);
    elsup.resize(std::max(mesup, nesup) + 1);
    std::vector<int> colpoi(m.npoin, 0), colfac(m.nface, 0), blref(8, 0);
    int ndimn = 3, iblsf = 1, nsurf = 1, mline = 1, mfacel = nloc, mcomp = nloc, ncomp = nloc;
    int iprt = 0;
    double htar2 = -1, dotm = -1;
    int64_t* izor = nullptr;
    out = capture_stdout([&] {
      addedge(izor, &ndimn, &m.nnode, &m.npoin, m.coord.data(), &ipoi1, &ipoi1, &iconi, &iblsf,
              &nsurf, blref.data(), &m.nface, &m.nelem, m.bf(), m.fs(), m.lfasu.data(), m.im(),
              m.ev(), &m.mark, m.fmark.data(), m.tmark.data(), &icol, colpoi.data(), coltet.data(),
              colfac.data(), &mline, &nline, linep.data(), &mfsup, &nfsup, fasup.data(), &mesup,
              &nesup, elsup.data(), &mfacel, &nloc, bfacel.data(), fsufal.data(), lfasul.data(),
              fmarkl.data(), &mcomp, &ncomp, cmpco.data(), cmpge.data(), cmpip.data(), &htar2,
              &angm, &dotm, &restart, &ierro, &iprt);
    });
    fasup.resize(nfsup);
    elsup.resize(nesup);
  }
};

TEST(Addedge, BadRimTriangleBringsTheFaceAcrossAndTheShells) {
  SurfaceStep s;
  ASSERT_GT(s.f0, 0);
  s.point_near(s.inner);
  s.fasup = {s.f0};
  s.elsup = {s.m.face(4, s.f0)};
  s.types = {1};
  s.call();
  ASSERT_EQ(s.ierro, 0) << s.out;
  EXPECT_EQ(s.restart, 1);
  const int g = s.m.link(s.inner, s.f0);
  ASSERT_GE(s.fasup.size(), 2u);
  EXPECT_EQ(s.fasup[0], s.f0);
  EXPECT_EQ(s.fasup[1], g);
  const std::set<int> faces(s.fasup.begin(), s.fasup.end());
  EXPECT_EQ(faces.size(), s.fasup.size());
  // The added faces stay on the reference, stamped; the shells of the edges now inside the
  // surface part are in elsup, and nothing else was added.
  const Brute brute(s.m);
  std::set<int> want(s.elsup.begin(), s.elsup.begin() + s.nesup0);
  for (size_t k = 1; k < s.fasup.size(); ++k) {
    const int f = s.fasup[k];
    EXPECT_EQ(s.m.lfasu[f - 1], 5);
    EXPECT_EQ(s.m.fmark[f - 1], s.m.mark);
    for (int l = 1; l <= 3; ++l)
      if (faces.count(s.m.link(l, f)) && s.m.lfasu[s.m.link(l, f) - 1] == 5)
        for (int t : brute.shell(s.m, s.edge_end(f, l, 0), s.edge_end(f, l, 1))) want.insert(t);
  }
  const std::set<int> got(s.elsup.begin(), s.elsup.end());
  EXPECT_EQ(got.size(), s.elsup.size());
  EXPECT_EQ(got, want);
  for (int t : brute.shell(s.m, s.edge_end(s.f0, s.inner, 0), s.edge_end(s.f0, s.inner, 1)))
    EXPECT_TRUE(got.count(t)) << t;
  for (int t : got) EXPECT_EQ(s.m.tmark[t - 1], s.m.mark);
}

TEST(Addedge, CasesThatDoNotGrow) {
  struct Case {
    const char* what;
    bool outer_edge;  // the point near the edge on a side of the cube
    int second_type;  // -1: f0 alone; else the face across the inner edge too, typed so
    bool line_edge;   // the inner edge is a listed line edge
    int iconi;
    int ierro, restart;
    size_t nfsup;
  };
  const Case cases[] = {
      {"across a change of reference", true, -1, false, 2, kInsEdgeBlocked, 0, 1},
      {"line edge, point not a surface point", false, -1, true, 1, 0, 0, 1},
      {"line edge, surface point", false, -1, true, 2, 0, 1, 2},
      {"neighbour starred too: the edge goes", false, 1, false, 2, 0, 0, 2},
      {"neighbour already in the cavity (kept)", false, 0, false, 2, 0, 1, 2},
      {"neighbour already in the cavity (constrained)", false, 2, false, 2, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SurfaceStep s;
    // With a second face the point sits on the shared edge, so that the rim edges of both
    // faces give sound triangles and only the shared edge is in question.
    s.point_near(c.outer_edge ? s.outer : s.inner, c.second_type >= 0 ? 0.0 : 0.02);
    s.fasup = {s.f0};
    s.types = {1};
    if (c.second_type >= 0) {
      s.fasup.push_back(s.m.link(s.inner, s.f0));
      s.types.push_back(c.second_type);
    }
    s.elsup = {s.m.face(4, s.f0)};
    s.iconi = c.iconi;
    if (c.line_edge) {
      s.linep = {s.edge_end(s.f0, s.inner, 1), s.edge_end(s.f0, s.inner, 0)};
      s.nline = 1;
    }
    s.call();
    EXPECT_EQ(s.ierro, c.ierro) << c.what;
    EXPECT_EQ(s.restart, c.restart) << c.what;
    EXPECT_EQ(s.fasup.size(), c.nfsup) << c.what;
    if (c.second_type >= 0) {
      EXPECT_EQ(s.elsup.size(), 1u) << c.what;  // no face added: no shell
    }
  }
}

TEST(Addedge, ColoursAndFullLists) {
  SurfaceStep probe;
  probe.point_near(probe.inner);
  const Brute brute(probe.m);
  const std::vector<int> sh = brute.shell(probe.m, probe.edge_end(probe.f0, probe.inner, 0),
                                          probe.edge_end(probe.f0, probe.inner, 1));
  const int owner = probe.m.face(4, probe.f0);
  const int other = sh[0] != owner ? sh[0] : sh[1];
  struct Case {
    const char* what;
    int icol, mfsup, mesup;
    int ierro;
  };
  const Case cases[] = {
      {"shell across colours, icol 1", 1, 100, 1000, kInsShellColour},
      {"shell across colours, icol 2", 2, 100, 1000, 0},
      {"fasup full", 1, 1, 1000, kInsEdgeQueueFull},
      {"elsup full", 2, 100, 1, kInsEdgeTetsFull},
  };
  for (const Case& c : cases) {
    SurfaceStep s;
    s.point_near(s.inner);
    s.fasup = {s.f0};
    s.elsup = {owner};
    s.types = {1};
    s.coltet[other - 1] = 2;
    s.icol = c.icol;
    s.mfsup = c.mfsup;
    s.mesup = c.mesup;
    s.call();
    EXPECT_EQ(s.ierro, c.ierro) << c.what;
    if (c.ierro == kInsEdgeTetsFull) {
      EXPECT_EQ(s.elsup.size(), 1u) << c.what;
    }
  }
  SurfaceStep empty;
  empty.fasup = {};
  empty.types = {};
  empty.call();
  EXPECT_EQ(empty.ierro, 0);
  EXPECT_EQ(empty.restart, 0);
}

}  // namespace
}  // namespace dravik::test::topo
