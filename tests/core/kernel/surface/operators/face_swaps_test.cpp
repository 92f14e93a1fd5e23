// Boundary edge swaps: the sorters' selection and order, the refusals of dofaceswp (nothing
// changed), a swap carried out on cube.mesh with the volume behind it, the evaluation of faces
// next to other or fixed surfaces and ridges, a pair measured alike before and after its swap,
// and the face swap pass.
#include "core/kernel/surface/operators/face_swaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "surface_pass_mesh.h"

namespace dravik::test {
namespace {

struct Eval {
  int tsted[3] = {0, 0, 0}, ipins[6] = {0, 0, 0, 0, 0, 0};
  double q0[3] = {0, 0, 0}, q1[3] = {0, 0, 0}, g0[3] = {0, 0, 0}, g1[3] = {0, 0, 0};
  double dotfo[3] = {1, 1, 1}, dotfn[3] = {1, 1, 1};
};

std::vector<int> sorted(int which, const Eval& e, double targeo = 0.01) {
  int nswap = -1, swidx[3] = {0, 0, 0};
  if (which == 0)
    srtfacswp(&targeo, e.tsted, e.q0, e.q1, e.g0, e.g1, e.dotfo, e.dotfn, e.ipins, &nswap, swidx);
  else if (which == 1)
    srtfacswpgapp(e.tsted, e.q0, e.q1, e.g0, e.g1, e.dotfo, e.dotfn, e.ipins, &nswap, swidx);
  else
    srtfacswpqgapp(e.tsted, e.q0, e.q1, e.g0, e.g1, e.dotfo, e.dotfn, e.ipins, &nswap, swidx);
  return std::vector<int>(swidx, swidx + nswap);
}

TEST(FaceSwapSorters, SelectAndOrderWithOneExchangePass) {
  struct Case {
    const char* what;
    int which;
    std::vector<int> tsted;
    std::vector<double> q0, q1, g0, g1;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {"worse present quality first, one pass only",
       0,
       {1, 1, 1},
       {5, 6, 7},
       {4, 5, 6},
       {0.9, 0.9, 0.9},
       {0.9, 0.9, 0.9},
       {2, 3, 1}},
      {"ties within 0.001 to the better new quality",
       0,
       {1, 1, 0},
       {5, 5.0005, 9},
       {4.5, 4, 1},
       {0.9, 0.9, 0.9},
       {0.9, 0.9, 0.9},
       {2, 1}},
      {"no gain in quality, approximation lost below target",
       0,
       {1, 1, 1},
       {5, 5, 5},
       {6, 4, 4},
       {0.9, 0.9, 0.9},
       {0.9, 0.005, 0.8},
       {3}},
      {"repair of a poor approximation by a tenth step, 20% worse at most",
       0,
       {1, 1, 1},
       {5, 5, 5},
       {5.9, 6.1, 5.9},
       {0.005, 0.005, 0.005},
       {0.105, 0.9, 0.05},
       {1}},
      {"candidates only", 0, {0, -3, -6}, {9, 9, 9}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {}},
      {"gapp: running minima gaining 1%",
       1,
       {1, 1, 1},
       {1, 1, 1},
       {1, 1, 1},
       {0.5, 0.4, 0.6},
       {0.9, 0.403, 0.9},
       {1}},
      {"gapp: each new one forward",
       1,
       {1, 1, 1},
       {1, 1, 1},
       {1, 1, 1},
       {0.5, 0.4, 0.3},
       {0.9, 0.9, 0.9},
       {2, 3, 1}},
      {"qgapp: any gain, minimum from 1.1",
       2,
       {1, 1, 1},
       {1, 1, 1},
       {1, 1, 1},
       {1.0, 0.4, 0.6},
       {1.05, 0.401, 0.9},
       {2, 1}},
  };
  for (const Case& c : cases) {
    Eval e;
    for (int j = 0; j < 3; ++j) {
      e.tsted[j] = c.tsted[j];
      e.q0[j] = c.q0[j];
      e.q1[j] = c.q1[j];
      e.g0[j] = c.g0[j];
      e.g1[j] = c.g1[j];
    }
    EXPECT_EQ(sorted(c.which, e), c.want) << c.what;
  }
}

// cube.mesh with a coarse size (or another mesh of tests/data), and the swap primitives called
// on it.
struct Swaps {
  SurfacePassMesh s;
  std::vector<int> iiopt = std::vector<int>(500, 0);
  std::vector<double> diopt = std::vector<double>(500, 0.0);
  int niopt = 500, memspa[8] = {0, 100000, 0, 50000, 0, 600000, 0, 250000};
  int istat[10], imem = 0;
  double rstat[10];
  explicit Swaps(const char* file = "cube.mesh", double h = 0.5, int points = 200)
      : s(file, h, points) {
    inssetopt(&niopt, iiopt.data(), diopt.data());
  }

  KernelMesh& k() { return s.m(); }
  int nboun() { return s.c.d.nboun; }

  Eval evaluate(int iface) {
    Eval e;
    evaluate(iface, e);
    return e;
  }
  void evaluate(int iface, Eval& e) {
    const int oncad = 0;
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
    DravikBackMesh& b = s.bak;
    tryfacswp(&oncad, s.c.izor(), &ndimn, &nnode, &nconi, &nconr, &k().npoin, &s.c.d.nboun,
              &k().nface, &s.nsurf, s.fxsurf.data(), k().coord.data(), s.c.d.lpoib.data(),
              s.c.d.bconi.data(), s.c.bconr.data(), s.c.met.data(), k().bface.data(),
              k().fsufa.data(), k().lfasu.data(), s.c.aface.data(), s.c.qface.data(), &iface,
              e.tsted, e.q0, e.q1, e.g0, e.g1, e.dotfo, e.dotfn, e.ipins, &s.iback, &b.npoib,
              &b.nboub, &b.nfacb, &b.nedgb, b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0],
              b.rface[0], b.inpoeb[0], b.ledgb, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark,
              b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb);
  }

  int swap(int iface, int ie, int ipins, double q0max = -1, double htar2 = -1) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nstat = 10;
    int nele0 = 0, nfac0 = 0, ierro = -1;
    dofaceswp(s.c.izor(), &niopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &nconi, &nconr,
              &k().npoin, &s.c.d.nboun, &s.nsurf, &s.ndomn, &s.c.melem, &s.c.mface, &k().nelem,
              &k().nface, &nele0, &nfac0, k().coord.data(), s.c.lpoin.data(), s.c.d.lpoib.data(),
              s.c.d.bconi.data(), s.c.bconr.data(), s.c.met.data(), k().bface.data(),
              k().fsufa.data(), k().lfasu.data(), s.c.aface.data(), s.c.qface.data(),
              k().intmat.data(), k().esuel.data(), s.c.velem.data(), s.c.helem.data(),
              s.c.qelem.data(), &s.iblmet, s.c.colpoi.data(), s.c.coltet.data(), s.fxsurf.data(),
              s.tagvol.data(), &s.c.mark, s.c.pmark.data(), s.c.fmark.data(), s.c.tmark.data(),
              &iface, &ipins, &ie, &q0max, &htar2, &nstat, istat, rstat, &imem, memspa, &ierro);
    return ierro;
  }

  int pass(int ityp, std::vector<int>* front = nullptr) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nfsta = 1;
    int nopt = 500, nswp = -1, nefro = 0;
    std::vector<int> lefro(s.c.mface, 0);
    if (front != nullptr) {
      std::copy(front->begin(), front->end(), lefro.begin());
      nefro = static_cast<int>(front->size());
    }
    const double htar2 = s.dp(DRAVIK_DOPT_HEIGHT_TARGET2),
                 targeo = s.dp(DRAVIK_DOPT_GEOMETRIC_APPROXIMATION);
    DravikBackMesh& b = s.bak;
    optsrfgapp(s.c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &niopt, iiopt.data(), diopt.data(),
               &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin, &s.c.melem, &s.c.mface, &s.c.mboun,
               &k().npoin, &k().nelem, &nfsta, &k().nface, &s.c.d.nboun, k().coord.data(),
               k().intmat.data(), k().esuel.data(), k().bface.data(), k().lfasu.data(),
               k().fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(),
               s.base.data(), s.c.lpoin.data(), s.c.pmark.data(), s.c.tmark.data(),
               s.c.fmark.data(), &s.c.mark, s.c.met.data(), s.c.velem.data(), s.c.qelem.data(),
               s.c.helem.data(), s.c.aface.data(), s.c.qface.data(), &s.nsurf, s.fxsurf.data(),
               &s.ndomn, s.tagvol.data(), &ityp, &htar2, &targeo, &s.iblmet, s.c.colpoi.data(),
               s.c.coltet.data(), &nefro, lefro.data(), &nswp, &s.iback, &b.npoib, &b.nboub,
               &b.nfacb, &b.nedgb, b.coorb[0], b.met[0], b.bfacb[0], b.lfasb, b.fsufb[0],
               b.rface[0], b.inpoeb[0], b.ledgb, b.lpobb, b.bboni[0], b.bbonr[0], &b.mark, b.pmark,
               b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh, b.inpohb[0], b.bhacb, memspa, &imem);
    if (front != nullptr) front->assign(lefro.begin(), lefro.begin() + nefro);
    return nswp;
  }

  // A live face with an edge j to a live face of the same surface, between two surface points.
  std::pair<int, int> inner_edge() {
    for (int f = 1; f <= k().nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int g = k().link(j, f);
        const int a = k().face(j % 3 + 1, f), c = k().face((j + 1) % 3 + 1, f);
        if (g > 0 && k().lfasu[g - 1] == k().lfasu[f - 1] && s.kind(a) == 2 && s.kind(c) == 2)
          return {f, j};
      }
    return {0, 0};
  }
  // A face with an edge on a ridge between two surfaces.
  std::pair<int, int> ridge_edge() {
    for (int f = 1; f <= k().nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int g = k().link(j, f);
        if (g > 0 && k().lfasu[g - 1] != k().lfasu[f - 1]) return {f, j};
      }
    return {0, 0};
  }
};

TEST(Dofaceswp, RefusalsChangeNothing) {
  Swaps w;
  const auto [f, j] = w.ridge_edge();
  ASSERT_GT(f, 0);
  const int g = w.k().link(j, f);
  const int a = w.k().face(j, f);
  w.s.fxsurf[w.k().lfasu[g - 1] - 1] = 1;
  const MeshSnapshot before(w.s.c);
  EXPECT_EQ(w.swap(f, j, a), 105);
  EXPECT_TRUE(MeshSnapshot(w.s.c) == before);
  EXPECT_EQ(w.swap(0, 1, a), 100);
  EXPECT_EQ(w.swap(w.k().nface + 1, 1, a), 100);
  // A dead face.
  const int v = w.k().face(1, f);
  w.k().face(1, f) = -v;
  EXPECT_EQ(w.swap(f, j, a), 100);
  w.k().face(1, f) = v;
  EXPECT_TRUE(MeshSnapshot(w.s.c) == before);
  // A protected domain behind the edge.
  w.s.fxsurf.assign(w.s.nsurf, 0);
  w.s.tagvol[0] = 0;
  const auto [fi, ji] = w.inner_edge();
  EXPECT_EQ(w.swap(fi, ji, w.k().face(ji, fi)), 106);
  EXPECT_TRUE(MeshSnapshot(w.s.c) == before);
}

TEST(Dofaceswp, SwapsTheDiagonalAndKeepsTheVolume) {
  Swaps w;
  const auto [f, j] = w.inner_edge();
  ASSERT_GT(f, 0);
  const Eval e = w.evaluate(f);
  const int g = w.k().link(j, f);
  const int a = w.k().face(j, f);
  int b = 0;
  for (int l = 1; l <= 3; ++l)
    if (w.k().link(l, g) == f) b = w.k().face(l, g);
  const int nface = w.k().nface;
  const double v0 = w.s.c.volume();
  ASSERT_EQ(w.swap(f, j, a), 0);
  EXPECT_EQ(w.s.c.check(), "");
  EXPECT_NEAR(w.s.c.volume(), v0, 1e-12);
  EXPECT_LE(w.k().face(1, f), 0);
  EXPECT_LE(w.k().face(1, g), 0);
  // The new edge (a, b) is held by the two new faces.
  int holding = 0;
  for (int n = nface + 1; n <= w.k().nface; ++n) {
    if (w.k().face(1, n) <= 0) continue;
    int hits = 0;
    for (int l = 1; l <= 3; ++l) hits += w.k().face(l, n) == a || w.k().face(l, n) == b;
    holding += hits == 2;
  }
  EXPECT_EQ(holding, 2);
  EXPECT_EQ(w.memspa[6], w.k().nface - nface);
  if (e.tsted[j - 1] == 1) {
    EXPECT_EQ(e.ipins[2 * (j - 1)], a);
    EXPECT_EQ(e.ipins[2 * (j - 1) + 1], b);
  }
}

TEST(Tryfacswp, OtherFixedSurfacesAndRidgesAreNoCandidates) {
  Swaps w;
  const auto [f, j] = w.inner_edge();
  ASSERT_GT(f, 0);
  // On the flat faces of the cube a convex pair is a candidate that keeps the approximation.
  Eval e = w.evaluate(f);
  ASSERT_NE(e.tsted[j - 1], 0);
  if (e.tsted[j - 1] == 1) {
    EXPECT_NEAR(e.g0[j - 1], 1.0, 1e-12);
    EXPECT_NEAR(e.g1[j - 1], 1.0, 1e-12);
    EXPECT_NEAR(e.dotfo[j - 1], 1.0, 1e-12);
  }
  // Its own surface fixed: every neighbour is on a fixed or another surface.
  w.s.fxsurf[w.k().lfasu[f - 1] - 1] = 1;
  e = w.evaluate(f);
  EXPECT_EQ(std::vector<int>(e.tsted, e.tsted + 3), std::vector<int>({0, 0, 0}));
  w.s.fxsurf.assign(w.s.nsurf, 0);
  // An edge on a ridge between two surfaces is never a candidate.
  const auto [fr, jr] = w.ridge_edge();
  e = w.evaluate(fr);
  EXPECT_EQ(e.tsted[jr - 1], 0);
  // A dead face leaves the outputs untouched.
  const int v = w.k().face(1, fr);
  w.k().face(1, fr) = 0;
  Eval d;
  d.tsted[0] = d.tsted[1] = d.tsted[2] = 7;
  w.evaluate(fr, d);
  EXPECT_EQ(std::vector<int>(d.tsted, d.tsted + 3), std::vector<int>({7, 7, 7}));
  w.k().face(1, fr) = v;
}

// A pair of faces measures the same alive as it does as the result of the swap that would make
// it: otherwise a swap and its reverse can both look like gains, and a sweep undoes its own
// swaps until its cap. Each swap carried out is evaluated back from one of its new faces.
TEST(Tryfacswp, APairMeasuresTheSameAliveAsAsASwapResult) {
  struct Case {
    const char* what;
    const char* file;
    double h;
    bool stretched;  // sizes h along x, h/3 across: the mapping to the faces' planes matters
  };
  const Case cases[] = {
      {"flat faces, ridges and corners", "cube.mesh", 0.5, false},
      {"a sphere", "sphere.mesh", 0.3, false},
      {"a sphere under a stretched metric", "sphere.mesh", 0.3, true},
      {"a dome with its seam line", "half-ball.mesh", 0.3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Swaps w(c.file, c.h, 2000);
    if (c.stretched) {
      const double m[6] = {1 / (c.h * c.h), 0, 0, 9 / (c.h * c.h), 0, 9 / (c.h * c.h)};
      for (int ip = 1; ip <= w.k().npoin; ++ip)
        std::copy(m, m + 6, w.s.c.met.begin() + 6 * (ip - 1));
      w.s.measure();
    }
    int checked = 0;
    const int nface0 = w.k().nface;
    for (int f = 1; f <= nface0 && checked < 12; ++f) {
      if (w.k().face(1, f) <= 0) continue;
      const Eval e = w.evaluate(f);
      for (int j = 1; j <= 3; ++j) {
        if (e.tsted[j - 1] != 1) continue;
        const int a = e.ipins[2 * (j - 1)], b = e.ipins[2 * (j - 1) + 1];
        const int nface = w.k().nface;
        if (w.swap(f, j, a) != 0) continue;
        // The new face holding the new edge (a, b), and that edge's local number in it.
        int n = 0, jn = 0;
        for (int g = nface + 1; g <= w.k().nface && n == 0; ++g) {
          if (w.k().face(1, g) <= 0) continue;
          for (int l = 1; l <= 3; ++l)
            if (w.k().face(l, g) != a && w.k().face(l, g) != b) jn = l;
          int hits = 0;
          for (int l = 1; l <= 3; ++l) hits += w.k().face(l, g) == a || w.k().face(l, g) == b;
          if (hits == 2) n = g;
        }
        ASSERT_GT(n, 0);
        const Eval r = w.evaluate(n);
        ASSERT_TRUE(r.tsted[jn - 1] == 1 || r.tsted[jn - 1] == -6) << r.tsted[jn - 1];
        EXPECT_EQ(r.q0[jn - 1], e.q1[j - 1]) << "face " << f << " edge " << j;
        EXPECT_EQ(r.q1[jn - 1], e.q0[j - 1]) << "face " << f << " edge " << j;
        EXPECT_EQ(r.dotfo[jn - 1], e.dotfn[j - 1]) << "face " << f << " edge " << j;
        EXPECT_EQ(r.dotfn[jn - 1], e.dotfo[j - 1]) << "face " << f << " edge " << j;
        if (r.tsted[jn - 1] == 1) {
          EXPECT_EQ(r.g0[jn - 1], e.g1[j - 1]) << "face " << f << " edge " << j;
          EXPECT_EQ(r.g1[jn - 1], e.g0[j - 1]) << "face " << f << " edge " << j;
        }
        ++checked;
        break;
      }
    }
    EXPECT_GE(checked, 6);
    EXPECT_EQ(w.s.c.check(), "");
  }
}

TEST(Optsrfgapp, SweepsUntilNothingSwapsAndKeepsTheMesh) {
  Swaps w;
  const double v0 = w.s.c.volume();
  std::string out;
  int nswp = -1;
  w.s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  out = capture_stdout([&] { nswp = w.pass(3); });
  EXPECT_EQ(nswp, 0);
  EXPECT_EQ(w.s.c.check(), "");
  EXPECT_NEAR(w.s.c.volume(), v0, 1e-12);
  // The record's approximation test is restored, iblkfa left at 1.
  EXPECT_DOUBLE_EQ(insgetgeoapp(&w.niopt, w.iiopt.data(), w.diopt.data()), 0.8);
  EXPECT_EQ(insgetiblkfa(&w.niopt, w.iiopt.data(), w.diopt.data()), 1);
  // A second pass over the result swaps nothing.
  out = capture_stdout([&] { nswp = w.pass(3); });
  EXPECT_EQ(nswp, 0);
  EXPECT_EQ(out.find(" nswap "), std::string::npos);
  // With a front, created faces are appended to it.
  std::vector<int> front;
  for (int f = 1; f <= w.k().nface; ++f)
    if (w.k().face(1, f) > 0) front.push_back(f);
  const size_t n0 = front.size();
  capture_stdout([&] { w.pass(1, &front); });
  EXPECT_GE(front.size(), n0);
  EXPECT_EQ(w.s.c.check(), "");
}

// Every swap deletes two faces and appends two: a face table that fills up before the sweeps are
// done is packed, and the sweeps go on, with or without a front. With room for a fifth of the
// hundred swaps the pass makes under a metric ten times finer along x, it ends where it ends with
// room to spare: a second pass swaps nothing, the mesh is sound, and no shortage marks the run.
TEST(Optsrfgapp, AFullFaceTableIsPackedAndTheSweepsGoOn) {
  for (const bool with_front : {false, true}) {
    Swaps w;
    for (int ip = 0; ip < w.s.c.mpoin; ++ip) w.s.c.met[6 * ip] *= 100;
    w.s.measure();
    const int nface = w.k().nface, room = w.s.c.mface;
    const double v0 = w.s.c.volume();
    std::vector<int> front;
    for (int f = 1; f <= nface; ++f) front.push_back(f);
    w.s.c.mface = nface + 40;
    bool short_of_room = true;
    std::string out;
    dravik::catch_exit([&] {
      out = capture_stdout([&] { w.pass(3, with_front ? &front : nullptr); });
      short_of_room = dravik::detail::short_of_room();
    });
    EXPECT_EQ(w.imem, 0) << with_front;
    EXPECT_FALSE(short_of_room) << with_front;
    EXPECT_EQ(out.find("INCREASE MFACE"), std::string::npos) << with_front << out;
    EXPECT_LE(w.k().nface, w.s.c.mface);
    int live = 0;
    for (int f = 1; f <= w.k().nface; ++f) live += w.k().face(1, f) > 0;
    EXPECT_EQ(live, nface) << with_front;
    EXPECT_EQ(w.s.c.check(), "") << with_front;
    EXPECT_NEAR(w.s.c.volume(), v0, 1e-12);
    // The front follows the faces the packing moved.
    if (with_front) {
      for (const int f : front) EXPECT_TRUE(f >= 1 && f <= w.k().nface) << f;
    }
    w.s.c.mface = room;
    const int n1 = w.k().nface;
    capture_stdout([&] { w.pass(3); });
    EXPECT_EQ(w.k().nface, n1) << with_front << ": the first pass stopped short";
  }
}

}  // namespace
}  // namespace dravik::test
