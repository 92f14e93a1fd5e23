// Surface cavities of a new point: grown on its own surface only, trimmed around protected
// points and to nothing when no new triangle follows the geometry; a ridge point's cavity that
// already fits; the widening by a too-close vertex; the diagnostics nobody calls.
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/surface/operators/surface_detail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/surface/operators/surface_debug.h"
#include "host_jump.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

struct Cavity {
  SurfaceStage s{mesh_file("cube.mesh"), 8, 0.125};
  std::vector<int> conpo = std::vector<int>(s.c.mpoin, 0);
  std::vector<int> ifsup = std::vector<int>(20000, 0);
  int ierro = -1;
  double targeo = 0.01;

  KernelMesh& k() { return s.m(); }
  // The surface edge (a, b) inside one surface, both faces of it, not touching a line.
  void inner_edge(int* a, int* b, int* f, int* g) {
    for (int face = 1; face <= k().nface; ++face)
      for (int j = 1; j <= 3; ++j) {
        const int p = k().face(j % 3 + 1, face), q = k().face((j + 1) % 3 + 1, face);
        const int other = k().link(j, face);
        if (s.con(4, p) != 2 || s.con(4, q) != 2 || other <= 0) continue;
        *a = p, *b = q, *f = face, *g = other;
        return;
      }
  }
  int add_on(int a, int b, double lift) {
    double x[3];
    for (int c = 0; c < 3; ++c)
      x[c] = 0.5 * (k().xyz(a)[c] + k().xyz(b)[c]) + lift * s.normal(a)[c];
    return s.c.add_point(x, 2, s.con(5, a), s.normal(a));
  }
  std::vector<int> grow(int ip, std::vector<int> start) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, tryred = 1, ibnew = s.c.d.lpoib[ip - 1];
    int nfsup = static_cast<int>(start.size()), ilsup = 0, iopen = 0;
    std::copy(start.begin(), start.end(), s.c.fasup.begin());
    delselfa(s.c.izor(), &s.oncad, &tryred, &targeo, &ndimn, &nnode, &nconi, &nconr, &k().npoin,
             &s.c.d.nboun, &k().nelem, &k().nface, k().coord.data(), s.c.d.bconi.data(),
             s.c.bconr.data(), s.c.d.lpoib.data(), conpo.data(), k().intmat.data(),
             k().esuel.data(), k().bface.data(), k().fsufa.data(), k().lfasu.data(), s.c.met.data(),
             s.c.met.data(), &ip, &ibnew, s.c.lpoin.data(), s.c.pmark.data(), s.c.fmark.data(),
             s.c.tmark.data(), &s.c.mark, s.c.velem.data(), s.c.helem.data(), s.c.qelem.data(),
             s.c.aface.data(), s.c.qface.data(), &s.npoib, &s.nboub, &s.nfacb, &s.nedgb,
             s.coorb.data(), s.bfacb.data(), s.lfasb.data(), s.fsufb.data(), s.rfacb.data(),
             s.inpoeb.data(), s.ledgb.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(),
             &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(), s.fbasb.data(), &s.nnodh,
             &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &s.c.mfsup, &nfsup, s.c.fasup.data(),
             ifsup.data(), &s.c.mesup, &s.c.nesup, s.c.elsup.data(), &ilsup, &iopen, &ierro);
    return std::vector<int>(s.c.fasup.begin(), s.c.fasup.begin() + nfsup);
  }
  // The vertices of the faces all of whose faces around are in the list.
  std::set<int> interior(const std::vector<int>& faces) {
    std::set<int> in(faces.begin(), faces.end()), all, rim;
    for (int f : faces)
      for (int j = 1; j <= 3; ++j) {
        all.insert(k().face(j, f));
        if (!in.count(k().link(j, f))) {
          rim.insert(k().face(j % 3 + 1, f));
          rim.insert(k().face((j + 1) % 3 + 1, f));
        }
      }
    std::set<int> out;
    for (int v : all)
      if (!rim.count(v)) out.insert(v);
    return out;
  }
};

TEST(DelSelFa, GrowsOnItsSurfaceOnly) {
  Cavity c;
  int a = 0, b = 0, f = 0, g = 0;
  c.inner_edge(&a, &b, &f, &g);
  ASSERT_GT(f, 0);
  const int p = c.add_on(a, b, 0);
  std::vector<int> cav = c.grow(p, {f, g});
  ASSERT_EQ(c.ierro, 0);
  ASSERT_GE(cav.size(), 2u);
  for (int face : cav) EXPECT_EQ(c.k().lfasu[face - 1], c.k().lfasu[f - 1]);
  EXPECT_GT(c.s.c.nesup, 0);
  // The tetrahedra behind are those owning the faces, or sharing their inner edges.
  for (int face : cav)
    EXPECT_NE(
        std::find(c.s.c.elsup.begin(), c.s.c.elsup.begin() + c.s.c.nesup, c.k().face(4, face)),
        c.s.c.elsup.begin() + c.s.c.nesup);
}

TEST(FredCavP3, AProtectedPointEndsOnTheRim) {
  Cavity c;
  SurfaceStage& s = c.s;
  // The ball of a surface vertex w whose faces are all on one surface, p beside w.
  int w = 0;
  std::vector<int> ball;
  for (int ip = 1; ip <= c.k().npoin && w == 0; ++ip) {
    if (s.c.d.lpoib[ip - 1] < 1 || s.con(4, ip) != 2) continue;
    ball.clear();
    bool flat = true;
    for (int f = 1; f <= c.k().nface; ++f)
      for (int j = 1; j <= 3; ++j)
        if (c.k().face(j, f) == ip) {
          ball.push_back(f);
          for (int i = 1; i <= 3; ++i) flat = flat && s.con(4, c.k().face(i, f)) == 2;
        }
    if (flat) w = ip;
  }
  ASSERT_GT(w, 0);
  const int f0 = ball[0];
  double x[3];
  for (int d = 0; d < 3; ++d)
    x[d] = 0.9 * c.k().xyz(w)[d] +
           0.05 * (c.k().xyz(c.k().face(1, f0))[d] + c.k().xyz(c.k().face(2, f0))[d] +
                   c.k().xyz(c.k().face(3, f0))[d]) -
           0.05 * c.k().xyz(w)[d];
  const int p = s.c.add_point(x, 2, s.con(5, w), s.normal(w));
  auto reduce = [&](std::vector<int> faces) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, iprt = 0;
    const double geomin = 0.01;
    int nfsup = static_cast<int>(faces.size()), ierro = -1;
    kr_fredcavp3(s.c.izor(), &s.oncad, &ndimn, &nnode, &nconi, &nconr, &c.k().npoin, &s.c.d.nboun,
                 &c.k().nface, c.k().coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(),
                 s.c.bconr.data(), c.conpo.data(), c.k().bface.data(), c.k().fsufa.data(),
                 c.k().lfasu.data(), &s.c.mark, s.c.pmark.data(), s.c.fmark.data(), &s.npoib,
                 &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
                 s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(), s.lpobb.data(),
                 s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(),
                 s.emarb.data(), s.fbasb.data(), &s.nnodh, &s.nnoeh, s.inpohb.data(),
                 s.bhacb.data(), &p, &geomin, &s.c.mfsup, &nfsup, faces.data(), c.ifsup.data(),
                 &iprt, &ierro);
    EXPECT_EQ(ierro, 0);
    faces.resize(nfsup);
    return faces;
  };
  // The ball is star-shaped from p: all kept, w interior (the insertion would remove it).
  EXPECT_EQ(reduce(ball).size(), ball.size());
  EXPECT_TRUE(c.interior(ball).count(w));
  c.conpo[w - 1] = 1;
  const std::vector<int> kept = reduce(ball);
  ASSERT_FALSE(kept.empty());
  ASSERT_LT(kept.size(), ball.size());
  EXPECT_FALSE(c.interior(kept).count(w));
  // The last face of the list goes first; the faces kept keep their order (lfsup says where).
  EXPECT_EQ(std::find(kept.begin(), kept.end(), ball.back()), kept.end());
  for (size_t i = 0; i < ball.size(); ++i) {
    const auto at = std::find(kept.begin(), kept.end(), ball[i]);
    if (at != kept.end()) {
      EXPECT_EQ(c.ifsup[i], at - kept.begin() + 1);
    }
  }
}

TEST(DelSelFa, NothingLeftWhenNoNewTriangleFollowsTheGeometry) {
  Cavity c;
  int a = 0, b = 0, f = 0, g = 0;
  c.inner_edge(&a, &b, &f, &g);
  const int p = c.add_on(a, b, 0.05);
  c.targeo = 1.1;
  const std::vector<int> cav = c.grow(p, {f, g});
  EXPECT_EQ(c.ierro, 0);
  EXPECT_TRUE(cav.empty());
}

TEST(LineCav, AFittingCavityComesBackUnchanged) {
  Cavity c;
  SurfaceStage& s = c.s;
  const auto [a, b] = *s.c.ridges.begin();
  std::vector<int> faces;
  for (int f = 1; f <= c.k().nface; ++f) {
    int has = 0;
    for (int j = 1; j <= 3; ++j) has += c.k().face(j, f) == a || c.k().face(j, f) == b;
    if (has == 2) faces.push_back(f);
  }
  ASSERT_EQ(faces.size(), 2u);
  double x[3];
  for (int d = 0; d < 3; ++d) x[d] = 0.5 * (c.k().xyz(a)[d] + c.k().xyz(b)[d]);
  const int p = s.c.add_point(x, 1, 1, nullptr);
  s.c.d.bconi[6 * (s.c.d.lpoib[p - 1] - 1) + 1] = s.con(2, a);
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nline = 1, line[2] = {b, a}, iprt = 0,
            icrit = 1;
  int nfsup = 2, lfsup = 0, ierro = -1;
  std::copy(faces.begin(), faces.end(), s.c.fasup.begin());
  kr_linecav(s.c.izor(), &s.oncad, &c.targeo, &ndimn, &nnode, &nconi, &nconr, &c.k().npoin,
             &s.c.d.nboun, &c.k().nface, c.k().coord.data(), s.c.met.data(), s.c.d.lpoib.data(),
             s.c.d.bconi.data(), s.c.bconr.data(), c.conpo.data(), c.k().bface.data(),
             c.k().fsufa.data(), c.k().lfasu.data(), &s.c.mark, s.c.pmark.data(), s.c.fmark.data(),
             &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, &s.np2ed, s.coorb.data(), s.bfacb.data(),
             s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(),
             s.hp2ed.data(), s.lp2ed.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(),
             &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(), s.fbasb.data(), &s.nnodh,
             &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &p, &nline, line, &s.c.mfsup, &nfsup,
             s.c.fasup.data(), &lfsup, &icrit, &s.htar2, &iprt, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nfsup, 2);
  for (int f : faces) EXPECT_EQ(s.c.fmark[f - 1], s.c.mark);
}

TEST(LenSelFa, WidensByTheBallOfAVertexItWouldRemove) {
  Cavity c;
  SurfaceStage& s = c.s;
  int a = 0, b = 0, f = 0, g = 0;
  c.inner_edge(&a, &b, &f, &g);
  const int p = c.add_on(a, b, 0);
  auto run = [&](double dosiz, int* iwarn) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, icrit = 1, ibnew = s.c.d.lpoib[p - 1];
    const double none = -1;
    int nfsup = 1, ierro = -1, ilsup = 0, iopen = 0;
    s.c.fasup[0] = f;
    lenselfa(&ndimn, &nnode, &nconi, &nconr, &c.k().npoin, &s.c.d.nboun, &c.k().nelem, &c.k().nface,
             c.k().coord.data(), s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(),
             c.k().intmat.data(), c.k().esuel.data(), c.k().bface.data(), c.k().fsufa.data(),
             c.k().lfasu.data(), s.c.met.data(), &p, &ibnew, s.c.lpoin.data(), s.c.pmark.data(),
             s.c.fmark.data(), s.c.tmark.data(), &s.c.mark, s.c.velem.data(), s.c.helem.data(),
             s.c.qelem.data(), s.c.aface.data(), s.c.qface.data(), &icrit, &dosiz, &none, &none,
             &none, &none, &none, &s.c.mfsup, &nfsup, s.c.fasup.data(), c.ifsup.data(), &s.c.mesup,
             &s.c.nesup, s.c.elsup.data(), &ilsup, &iopen, iwarn, &ierro);
    EXPECT_EQ(ierro, 0);
    return nfsup;
  };
  int iwarn = -1;
  EXPECT_EQ(run(1e-6, &iwarn), 1);
  EXPECT_EQ(iwarn, 0);
  EXPECT_EQ(s.c.nesup, 1);
  EXPECT_EQ(s.c.elsup[0], c.k().face(4, f));
  // Every vertex close: the first contour vertex of f that is a surface point goes with its ball.
  const int nfsup = run(1e6, &iwarn);
  int first = 0;
  for (int j : {2, 3, 1})
    if (first == 0 && s.con(4, c.k().face(j, f)) == 2) first = c.k().face(j, f);
  ASSERT_GT(first, 0);
  std::set<int> ball = {f};
  for (int h = 1; h <= c.k().nface; ++h)
    for (int j = 1; j <= 3; ++j)
      if (c.k().face(j, h) == first) ball.insert(h);
  EXPECT_EQ(nfsup, static_cast<int>(ball.size()));
  for (int i = 0; i < nfsup; ++i) EXPECT_TRUE(ball.count(s.c.fasup[i]));
}

TEST(SurfaceDiagnostics, ColoursAndSlivers) {
  const std::vector<int> coltet = {1, 2, 0, 3};
  const int nelem = 4, from = 1, to = 2, listed = 2, elsup[2] = {4, 3};
  const std::string name = "here";
  kr_debugcoltet0(name.c_str(), &nelem, &from, &to, coltet.data(), 4);
  int code = 0;
  std::string out = capture_stdout([&] {
    code = dravik::test::host_jump(
        [&] { kr_debugcoltet1(name.c_str(), &nelem, coltet.data(), &listed, elsup, 4); });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find(" ## internal : invalid tag "), std::string::npos);
  EXPECT_NE(out.find(" in here"), std::string::npos) << out;

  // A cube without degenerate faces: only the closing line.
  Cavity c;
  SurfaceStage& s = c.s;
  KernelMesh& k = c.k();
  out = capture_stdout([&] {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, iblmet = 0, iback = 1;
    const double d = 0;
    double gq = 0;
    int icrit = 0;
    remsrfsliver(
        s.c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
        &s.c.mpoin, &s.c.melem, &s.c.mface, &s.c.mboun, &k.npoin, &k.nelem, &k.nface, &s.c.d.nboun,
        k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
        k.fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(), s.base.data(),
        s.c.lpoin.data(), s.c.pmark.data(), s.c.tmark.data(), s.c.fmark.data(), &s.c.mark,
        s.c.met.data(), s.c.velem.data(), s.c.qelem.data(), s.c.helem.data(), s.c.aface.data(),
        s.c.qface.data(), &s.c.nsurf, s.fxsurf.data(), s.c.blref.data(), &s.nline, s.taglin.data(),
        &s.ndomn, s.tagvol.data(), &icrit, &d, &d, &d, &d, &gq, &d, &d, &s.nelon, s.edlon.data(),
        s.velon.data(), &s.nesho, s.edsho.data(), s.vesho.data(), &iblmet, s.c.colpoi.data(),
        s.c.coltet.data(), &iback, &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(),
        s.bfacb.data(), s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(),
        s.ledgb.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(),
        s.fmarb.data(), s.emarb.data(), s.fbasb.data(), &s.nnodh, &s.nnoeh, s.inpohb.data(),
        s.bhacb.data(), &s.nrem, &s.nop, &s.nrej, &s.merror, s.inser.data(), &s.nffro,
        s.lffro.data(), &s.nfwrk, s.lfwrk.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
        s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
        s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
        s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), s.memspa.data(),
        &s.imem);
    EXPECT_EQ(icrit, 1);
  });
  EXPECT_EQ(out, " sliver done ! \n");
}

}  // namespace

// The trimming by the geometry drops faces until every rim triangle the new point would form
// follows the stored normals; a drop opens the rim of its neighbours, so drops cascade. What is
// left does not depend on the order of the drops: it is the largest part of the list with no
// failing rim triangle, which a brute force that drops any failing face and starts again finds.
TEST(FredCav2, TrimsToTheLargestPartWithoutFailingRimTriangles) {
  Cavity c;
  SurfaceStage& s = c.s;
  KernelMesh& k = c.k();
  auto inner = [&](int f) {
    for (int j = 1; j <= 3; ++j)
      if (s.con(4, k.face(j, f)) != 2) return false;
    return true;
  };
  // The faces of the first face's side that touch no line, and a point off their middle.
  int ref = 0;
  for (int f = 1; f <= k.nface && ref == 0; ++f)
    if (inner(f)) ref = k.lfasu[f - 1];
  ASSERT_GT(ref, 0);
  std::vector<int> side;
  double mid[3] = {0, 0, 0};
  for (int f = 1; f <= k.nface; ++f) {
    if (k.lfasu[f - 1] != ref || !inner(f)) continue;
    side.push_back(f);
    for (int j = 1; j <= 3; ++j)
      for (int d = 0; d < 3; ++d) mid[d] += k.xyz(k.face(j, f))[d];
  }
  ASSERT_GE(side.size(), 8u);
  for (double& x : mid) x /= 3.0 * static_cast<double>(side.size());
  const double geomin = 0.5;
  // Brute force: a rim edge fails when the triangle (edge, p), turned as the face, leans from
  // the stored normal of one of the face's vertices by more than geomin allows.
  auto fails = [&](const double* xp, int f, int j, const std::set<int>& in) {
    if (in.count(k.link(j, f))) return false;
    const int a = k.face(j % 3 + 1, f), b = k.face((j + 1) % 3 + 1, f);
    const double* xa = k.xyz(a);
    const double* xb = k.xyz(b);
    const double u[3] = {xb[0] - xa[0], xb[1] - xa[1], xb[2] - xa[2]};
    const double v[3] = {xp[0] - xa[0], xp[1] - xa[1], xp[2] - xa[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0)) return true;
    for (double& e : n) e /= len;
    for (int i = 1; i <= 3; ++i) {
      const double* m = s.normal(k.face(i, f));
      if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < geomin) return true;
    }
    return false;
  };
  auto trimmed = [&](const double* xp, int* first_round) {
    std::set<int> in(side.begin(), side.end());
    *first_round = 0;
    for (int f : side)
      for (int j = 1; j <= 3; ++j)
        if (fails(xp, f, j, in)) {
          ++*first_round;
          break;
        }
    for (bool again = true; again;) {
      again = false;
      for (int f : in) {
        bool bad = false;
        for (int j = 1; j <= 3 && !bad; ++j) bad = fails(xp, f, j, in);
        if (bad) {
          in.erase(f);
          again = true;
          break;
        }
      }
    }
    return in;
  };
  // A point on the way from the middle to a vertex of the list, or past it, where the drops
  // cascade (more go than failed at first) and some of the list is kept.
  double x[3];
  std::set<int> want;
  bool found = false;
  for (size_t i = 0; i < side.size() && !found; ++i)
    for (double t : {0.8, 0.9, 1.1, 1.25, 1.5}) {
      const int w = k.face(1, side[i]);
      for (int d = 0; d < 3; ++d) x[d] = mid[d] + t * (k.xyz(w)[d] - mid[d]);
      int first_round = 0;
      want = trimmed(x, &first_round);
      if (!want.empty() && static_cast<int>(side.size() - want.size()) > first_round) {
        found = true;
        break;
      }
    }
  ASSERT_TRUE(found);
  const int w0 = k.face(1, side.front());
  const int p = s.c.add_point(x, 2, s.con(5, w0), s.normal(w0));

  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, iprt = 0;
  std::vector<int> faces = side;
  int nfsup = static_cast<int>(faces.size()), ierro = -1;
  kr_fredcav2(s.c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &s.c.d.nboun, &k.nface,
              k.coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(),
              c.conpo.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &s.c.mark,
              s.c.pmark.data(), s.c.fmark.data(), &p, &geomin, &s.c.mfsup, &nfsup, faces.data(),
              c.ifsup.data(), &iprt, &ierro);
  EXPECT_EQ(ierro, 0);
  faces.resize(nfsup);
  EXPECT_EQ(std::set<int>(faces.begin(), faces.end()), want);
  // The faces kept keep their order.
  std::vector<int> in_order;
  for (int f : side)
    if (want.count(f)) in_order.push_back(f);
  EXPECT_EQ(faces, in_order);
}
