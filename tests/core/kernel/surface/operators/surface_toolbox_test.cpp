// The surface toolbox on real meshes: the ridge-line cavity on the unit sphere (what it never
// crosses, and its codes), the Steiner point strategies on the unit cube, and the surface
// Delaunay test with metrics turned onto the triangle.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/surface/operators/surface_delaunay.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "kernel_rows.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

using dravik::test::ndimn, dravik::test::nnode, dravik::test::nconi, dravik::test::nconr;

// kr_linecav on sphere.mesh, its background surface a copy of it.
struct Sphere {
  SurfaceStage s{mesh_file("sphere.mesh"), 8, 0.25};
  std::vector<int> conpo = std::vector<int>(s.c.mpoin, 0);
  double targeo = 0.5;
  int mfsup = 20000;
  // The boundary records handed to the routine (the stage's own when null).
  const int* bconi = nullptr;
  KernelMesh& k() { return s.m(); }
  int& kind(int ip) { return s.c.d.bconi[6 * (s.c.d.lpoib[ip - 1] - 1) + 3]; }
  // A surface point at x with the radial normal.
  int add(const double* x) {
    double n[3] = {x[0], x[1], x[2]};
    const double r = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& c : n) c = r > 0 ? c / r : (&c == &n[2] ? 1.0 : 0.0);
    const int ip = s.c.add_point(x, 2, 1, n);
    s.c.d.bconi[6 * (s.c.d.lpoib[ip - 1] - 1) + 1] = s.con(2, k().face(1, 1));
    return ip;
  }
  int centre() {
    const double o[3] = {0, 0, 0};
    return add(o);
  }
  // Runs on the cavity `faces`; returns ierro and leaves the cavity in `faces`.
  int run(int ipnew, std::vector<int>& faces, const std::vector<int>& line) {
    const int nline = static_cast<int>(line.size() / 2), iprt = 0, icrit = 1;
    int nfsup = static_cast<int>(faces.size()), lfsup = 0, ierro = -1;
    std::vector<int> fasup(std::max(mfsup, nfsup) + 1, 0);
    std::copy(faces.begin(), faces.end(), fasup.begin());
    const int* lines = line.empty() ? &nfsup : line.data();
    capture_stdout([&] {
      kr_linecav(s.c.izor(), &s.oncad, &targeo, &ndimn, &nnode, &nconi, &nconr, &k().npoin,
                 &s.c.d.nboun, &k().nface, k().coord.data(), s.c.met.data(), s.c.d.lpoib.data(),
                 bconi != nullptr ? bconi : s.c.d.bconi.data(), s.c.bconr.data(), conpo.data(),
                 k().bface.data(), k().fsufa.data(), k().lfasu.data(), &s.c.mark, s.c.pmark.data(),
                 s.c.fmark.data(), &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, &s.np2ed, s.coorb.data(),
                 s.bfacb.data(), s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(),
                 s.ledgb.data(), s.hp2ed.data(), s.lp2ed.data(), s.lpobb.data(), s.bboni.data(),
                 s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(),
                 s.fbasb.data(), &s.nnodh, &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &ipnew,
                 &nline, lines, &mfsup, &nfsup, fasup.data(), &lfsup, &icrit, &s.htar2, &iprt,
                 &ierro);
    });
    faces.assign(fasup.begin(), fasup.begin() + nfsup);
    for (int f : faces) EXPECT_EQ(s.c.fmark[f - 1], s.c.mark) << f;
    return ierro;
  }
  int v(int j, int f) { return k().face(j, f); }
  bool holds(const std::vector<int>& faces, int f) {
    return std::find(faces.begin(), faces.end(), f) != faces.end();
  }
};

TEST(LineCav, AnAlignedCavityAndEdgesAtThePointStayAsTheyAre) {
  Sphere t;
  const int f = 1;
  double x[3];
  for (int c = 0; c < 3; ++c)
    x[c] = (t.k().xyz(t.v(1, f))[c] + t.k().xyz(t.v(2, f))[c] + t.k().xyz(t.v(3, f))[c]) / 3;
  const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  for (double& c : x) c /= r;
  std::vector<int> faces{f};
  EXPECT_EQ(t.run(t.add(x), faces, {}), 0);
  EXPECT_EQ(faces, std::vector<int>{f});
  // A vertex of the face as the point: its two edges there would give degenerate triangles,
  // the worst of fits, and are still not crossed; the third gives the face itself.
  faces = {f};
  EXPECT_EQ(t.run(t.v(1, f), faces, {}), 0);
  EXPECT_EQ(faces, std::vector<int>{f});
}

TEST(LineCav, AStoredSegmentIsNeverCrossedInEitherOrder) {
  Sphere t;
  const int f = 1, a = t.v(2, f), b = t.v(3, f), across = t.k().link(1, f);
  t.kind(a) = t.kind(b) = 1;
  const int ip = t.centre();
  // Room for three faces: the first pass crosses what it may, the second runs out of room.
  t.mfsup = 3;
  for (const std::vector<int>& line : {std::vector<int>{a, b}, std::vector<int>{b, a}}) {
    std::vector<int> faces{f};
    EXPECT_EQ(t.run(ip, faces, line), 1);
    EXPECT_EQ(faces.size(), 3u);
    EXPECT_FALSE(t.holds(faces, across));
  }
  std::vector<int> faces{f};
  EXPECT_EQ(t.run(ip, faces, {}), 1);
  EXPECT_TRUE(t.holds(faces, across));
}

TEST(LineCav, APointWithoutRecordReadsNoRecord) {
  // The boundary records copied just after an unreadable page: a read of the record of a
  // point without one, before their start, would end the process; the new point without a
  // record is refused with the fatal exit of the geometry normals instead.
  Sphere t;
  // The first end of the first edge of the face, the first record read.
  const int f = 1, ip = t.v(2, f);
  t.s.c.d.lpoib[ip - 1] = 0;
  const std::vector<int>& bconi = t.s.c.d.bconi;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t bytes = page + (bconi.size() * sizeof(int) + page - 1) / page * page;
  void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(base, MAP_FAILED);
  ASSERT_EQ(mprotect(base, page, PROT_NONE), 0);
  int* records = reinterpret_cast<int*>(static_cast<char*>(base) + page);
  std::copy(bconi.begin(), bconi.end(), records);
  t.bconi = records;
  EXPECT_EXIT(
      {
        std::vector<int> faces{f};
        // _exit: the jump left the fixture's objects behind, which is no leak of the engine.
        _exit(dravik::test::host_jump([&] { t.run(ip, faces, {}); }));
      },
      ::testing::ExitedWithCode(DRAVIK_EXIT_ERROR), "");
  munmap(base, bytes);
}

TEST(LineCav, OpenAndRidgeEdgesStopTheWidening) {
  {
    // sphere.mesh without the face across edge 1 of face 1.
    Sphere t;
    KernelMesh& k = t.k();
    const int gone = k.link(1, 1);
    for (int j = 1; j <= 3; ++j) {
      const int g = k.link(j, gone);
      for (int l = 1; l <= 3; ++l)
        if (g > 0 && k.link(l, g) == gone) k.fsufa[4 * (g - 1) + l - 1] = 0;
    }
    k.bface[4 * (gone - 1)] = 0;
    std::vector<int> faces{1};
    EXPECT_EQ(t.run(t.centre(), faces, {}), 2);
    EXPECT_EQ(faces, std::vector<int>{1});
  }
  {
    Sphere t;
    int a = t.v(2, 1), b = t.v(3, 1), fnd = 0, typ = 1;
    t.kind(a) = t.kind(b) = 1;
    if (a > b) std::swap(a, b);
    glotyphashefr(t.s.c.izor(), &a, &b, &fnd, &typ);
    ASSERT_EQ(fnd, 1);
    std::vector<int> faces{1};
    EXPECT_EQ(t.run(t.centre(), faces, {}), 3);
    EXPECT_EQ(faces, std::vector<int>{1});
  }
}

TEST(LineCav, StillGrowingInThe21stPass) {
  Sphere t;
  KernelMesh& k = t.k();
  // A chain of faces, each crossing into the next; every other edge a stored segment between
  // line points, so that the cavity grows one face per pass.
  std::vector<int> chain{1};
  std::set<int> used{1};
  while (chain.size() < 30) {
    int next = 0;
    for (int j = 1; j <= 3 && next == 0; ++j) {
      const int g = k.link(j, chain.back());
      if (g > 0 && !used.count(g)) next = g;
    }
    ASSERT_GT(next, 0);
    chain.push_back(next);
    used.insert(next);
  }
  std::vector<std::pair<int, int>> steps;
  for (size_t i = 0; i + 1 < chain.size(); ++i)
    for (int j = 1; j <= 3; ++j)
      if (k.link(j, chain[i]) == chain[i + 1]) {
        const int a = t.v(j % 3 + 1, chain[i]), b = t.v((j + 1) % 3 + 1, chain[i]);
        steps.push_back({std::min(a, b), std::max(a, b)});
      }
  const std::set<std::pair<int, int>> open(steps.begin(), steps.end());
  std::vector<int> line;
  for (int f = 1; f <= k.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int a = t.v(j % 3 + 1, f), b = t.v((j + 1) % 3 + 1, f);
      if (a < b && !open.count({a, b})) line.insert(line.end(), {a, b});
    }
  const int ip = t.centre();
  for (int p = 1; p <= t.s.nboub; ++p) t.kind(p) = 1;
  std::vector<int> faces{1};
  EXPECT_EQ(t.run(ip, faces, line), 5);
  // Twenty-one passes, each adding the next face of the chain.
  EXPECT_EQ(faces, std::vector<int>(chain.begin(), chain.begin() + 22));
  // Closed after twenty growing passes: the 21st finds nothing.
  line.insert(line.end(), {steps[20].first, steps[20].second});
  faces = {1};
  EXPECT_EQ(t.run(ip, faces, line), 0);
  EXPECT_EQ(faces, std::vector<int>(chain.begin(), chain.begin() + 21));
}

// kr_insteiner on the unit cube.
struct Steiner {
  SurfaceStage s;
  int iblsf = 0, ierro = -1;
  explicit Steiner(KernelMesh mesh, double h) : s(std::move(mesh), 8, h) {}
  KernelMesh& k() { return s.m(); }
  void run(const int* stopt, int ipins, int strategy = -1) {
    const int ntopt = 2;
    if (strategy == 0) {
      capture_stdout([&] {
        kr_insteiner0(s.c.izor(), &ntopt, stopt, &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin,
                      &s.c.mboun, &s.c.mface, &s.c.melem, &k().npoin, &s.c.d.nboun, &k().nface,
                      &k().nelem, k().coord.data(), s.c.met.data(), s.c.d.lpoib.data(),
                      s.c.lpoin.data(), s.c.d.bconi.data(), s.c.bconr.data(), k().bface.data(),
                      k().fsufa.data(), k().lfasu.data(), k().intmat.data(), k().esuel.data(),
                      s.c.velem.data(), s.c.helem.data(), s.c.qelem.data(), s.c.aface.data(),
                      s.c.qface.data(), s.c.pmark.data(), s.c.fmark.data(), s.c.tmark.data(),
                      &s.c.mark, &s.c.nsurf, s.c.blref.data(), s.c.colpoi.data(), s.c.coltet.data(),
                      &ipins, &s.htar2, &s.c.mfsup, &s.c.nfsup, s.c.fasup.data(), &s.c.mesup,
                      &s.c.nesup, s.c.elsup.data(), &ierro);
      });
      return;
    }
    auto call = strategy == 1 ? kr_insteiner1 : kr_insteiner;
    capture_stdout([&] {
      call(s.c.izor(), &ntopt, stopt, &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin, &s.c.mboun,
           &s.c.mface, &s.c.melem, &k().npoin, &s.c.d.nboun, &k().nface, &k().nelem,
           k().coord.data(), s.c.met.data(), s.c.d.lpoib.data(), s.c.lpoin.data(),
           s.c.d.bconi.data(), s.c.bconr.data(), k().bface.data(), k().fsufa.data(),
           k().lfasu.data(), k().intmat.data(), k().esuel.data(), s.c.velem.data(),
           s.c.helem.data(), s.c.qelem.data(), s.c.aface.data(), s.c.qface.data(), s.c.pmark.data(),
           s.c.fmark.data(), s.c.tmark.data(), &s.c.mark, &iblsf, &s.c.nsurf, s.c.blref.data(),
           s.c.colpoi.data(), s.c.coltet.data(), &ipins, &s.htar2, &s.c.mfsup, &s.c.nfsup,
           s.c.fasup.data(), &s.c.mesup, &s.c.nesup, s.c.elsup.data(), &s.npobk, &s.nbobk, &s.nelbk,
           &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
           s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
           s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &ierro);
    });
  }
  int surface_point() {
    for (int ip = 1; ip <= k().npoin; ++ip)
      if (s.c.d.lpoib[ip - 1] > 0 && s.con(4, ip) == 2) return ip;
    return 0;
  }
};

TEST(Steiner, OnlyTheAllowedStrategiesAndAtMost1024CavityFaces) {
  // Every tetrahedron of a 10 x 10 x 10 box: 1200 faces around the cavity.
  Steiner t(dravik::test::make_box(10, 10, 10, 1, 1, 1), 0.1);
  KernelMesh& k = t.k();
  t.s.c.nesup = k.nelem;
  for (int e = 1; e <= k.nelem; ++e) t.s.c.elsup[e - 1] = e;
  const int npoin = k.npoin, ipins = t.surface_point();
  // The slot a strategy-1 point would take, marked to see whether it was tried.
  double* slot = &k.coord[3 * npoin];
  slot[0] = std::numeric_limits<double>::quiet_NaN();
  const int only0[2] = {1, 1};
  t.run(only0, ipins);
  EXPECT_EQ(t.ierro, 1);
  EXPECT_EQ(k.npoin, npoin);
  EXPECT_TRUE(std::isnan(slot[0]));
  EXPECT_EQ(t.s.check(1.0), "");
  const int both[2] = {2, 1};
  t.s.c.nesup = k.nelem;
  t.run(both, ipins);
  EXPECT_FALSE(std::isnan(slot[0]));
}

TEST(Steiner, StrategyZeroRemeshesTheBallFromAVertex) {
  Steiner t(mesh_file("cube.mesh"), 0.25);
  KernelMesh& k = t.k();
  int inner = 0;
  for (int ip = 1; ip <= k.npoin && inner == 0; ++ip)
    if (t.s.c.d.lpoib[ip - 1] == 0) inner = ip;
  t.s.c.nesup = 0;
  for (int e = 1; e <= k.nelem; ++e)
    for (int j = 1; j <= 4; ++j)
      if (k.tet(j, e) == inner) t.s.c.elsup[t.s.c.nesup++] = e;
  ASSERT_GT(t.s.c.nesup, 3);
  const int npoin = k.npoin, stopt[2] = {1, 0};
  t.run(stopt, t.surface_point());
  EXPECT_EQ(t.ierro, 0);
  EXPECT_EQ(k.npoin, npoin);
  EXPECT_EQ(t.s.check(1.0), "");
}

// Strategy 0 through its own entry: the same ball remeshed into the same mesh as through
// kr_insteiner.
TEST(Steiner, StrategyZeroAloneRemeshesTheBallAsTheFullRoutine) {
  auto ball = [](Steiner& t) {
    KernelMesh& k = t.k();
    int inner = 0;
    for (int ip = 1; ip <= k.npoin && inner == 0; ++ip)
      if (t.s.c.d.lpoib[ip - 1] == 0) inner = ip;
    t.s.c.nesup = 0;
    for (int e = 1; e <= k.nelem; ++e)
      for (int j = 1; j <= 4; ++j)
        if (k.tet(j, e) == inner) t.s.c.elsup[t.s.c.nesup++] = e;
  };
  Steiner full(mesh_file("cube.mesh"), 0.25), alone(mesh_file("cube.mesh"), 0.25);
  ball(full);
  ball(alone);
  ASSERT_GT(alone.s.c.nesup, 3);
  const int npoin = alone.k().npoin, stopt[2] = {1, 0};
  full.run(stopt, full.surface_point());
  alone.run(stopt, alone.surface_point(), 0);
  ASSERT_EQ(full.ierro, 0);
  EXPECT_EQ(alone.ierro, 0);
  EXPECT_EQ(alone.k().npoin, npoin);
  EXPECT_EQ(alone.s.check(1.0), "");
  EXPECT_EQ(alone.k().nelem, full.k().nelem);
  EXPECT_EQ(alone.k().intmat, full.k().intmat);
  EXPECT_EQ(alone.k().bface, full.k().bface);
}

TEST(Steiner, StrategyOneSkipsTheSlotOfTheFailedPoint) {
  Steiner t(mesh_file("cube.mesh"), 0.01);
  KernelMesh& k = t.k();
  // A face whose owner tetrahedron has only boundary vertices: the point below the face centre
  // lands in it and is used.
  int f = 0;
  for (int g = 1; g <= k.nface && f == 0; ++g) {
    const int e = k.face(4, g);
    bool all = t.s.con(4, k.face(1, g)) == 2;
    for (int j = 1; j <= 4; ++j) all = all && t.s.c.d.lpoib[k.tet(j, e) - 1] > 0;
    if (all) f = g;
  }
  ASSERT_GT(f, 0);
  double x[3];
  for (int c = 0; c < 3; ++c)
    x[c] = (k.xyz(k.face(1, f))[c] + k.xyz(k.face(2, f))[c] + k.xyz(k.face(3, f))[c]) / 3;
  const int a = k.face(1, f);
  const int ipins = t.s.c.add_point(x, 2, k.lfasu[f - 1], t.s.normal(a));
  t.s.gerbk[ipins - 1] = t.s.gerbk[a - 1];
  // The failed point holds the slot after npoin.
  --k.npoin;
  const int npoin = k.npoin, nelem = k.nelem;
  t.s.c.nesup = 1;
  t.s.c.elsup[0] = k.face(4, f);
  const int stopt[2] = {2, 0};
  t.run(stopt, ipins, 1);
  ASSERT_EQ(t.ierro, 0);
  EXPECT_EQ(k.npoin, npoin + 2);
  EXPECT_EQ(t.s.c.d.lpoib[npoin + 1], 0);
  EXPECT_EQ(k.nelem, nelem + 4);
  EXPECT_EQ(x[0], k.xyz(ipins)[0]);
  // The new point lies below the face, inside the cube.
  int inside = 0;
  for (int c = 0; c < 3; ++c) inside += k.xyz(npoin + 2)[c] > 0 && k.xyz(npoin + 2)[c] < 1;
  EXPECT_EQ(inside, 3);
}

TEST(Steiner, APlacementThatNeverShortensEnoughIsGivenUp) {
  Steiner t(mesh_file("cube.mesh"), 0.01);
  KernelMesh& k = t.k();
  // A background metric so fine that even the hundredth pull-back stays longer than 1.
  for (int p = 0; p < t.s.npobk; ++p) {
    double* m = &t.s.metbk[6 * p];
    m[0] = m[3] = m[5] = 200;
    m[1] = m[2] = m[4] = 0;
  }
  // A surface point and the tetrahedron under one of its faces.
  const int ipins = t.surface_point();
  int f = 0;
  for (int g = 1; g <= k.nface && f == 0; ++g)
    for (int j = 1; j <= 3; ++j)
      if (k.face(j, g) == ipins) f = g;
  const int npoin = k.npoin, nelem = k.nelem, stopt[2] = {2, 0};
  t.s.c.nesup = 1;
  t.s.c.elsup[0] = k.face(4, f);
  t.run(stopt, ipins, 1);
  EXPECT_EQ(t.ierro, 1);
  EXPECT_EQ(k.npoin, npoin);
  EXPECT_EQ(k.nelem, nelem);
}

// dslcritsrf against dslcrit on the triangle (0,0,1), (1,0,1), (0,1,1) with unit normal (0,0,1).
struct Circle {
  std::vector<double> coord{0, 0, 1, 1, 0, 1, 0, 1, 1};
  std::vector<double> met = std::vector<double>(18, 0.0);
  std::vector<double> bconr = std::vector<double>(15, 0.0);
  const int bface[4] = {1, 2, 3, 0}, lpoib[3] = {1, 2, 3};
  const double norfa[3] = {0, 0, 1};
  int npoin = 3, nboun = 3;
  Circle() {
    for (int p = 0; p < 3; ++p) {
      met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1;
      bconr[5 * p + 4] = 1;
    }
  }
  int plain(const double* x, const double* metp) {
    int ins = -1;
    dslcrit(&ndimn, &nnode, &npoin, coord.data(), met.data(), x, metp, norfa, bface, &ins);
    return ins;
  }
  int turned(const double* x, const double* metp, const double* norp) {
    int ins = -1;
    dslcritsrf(&ndimn, &nnode, &nconr, &npoin, &nboun, coord.data(), lpoib, bconr.data(),
               met.data(), x, metp, norp, norfa, bface, &ins);
    return ins;
  }
};

TEST(SurfaceDelaunayTurned, AgreesWithThePlainTestWhenEveryNormalIsTheTriangles) {
  Circle c;
  const double identity[6] = {1, 0, 0, 1, 0, 1};
  for (const auto& [x, y] :
       {std::pair{0.5, 0.5}, {2.0, 2.0}, {0.9, 0.9}, {1.0, 0.0}, {-0.2, 0.4}}) {
    const double p[3] = {x, y, 1};
    EXPECT_EQ(c.turned(p, identity, c.norfa), c.plain(p, identity)) << x << " " << y;
  }
  EXPECT_EQ(c.turned(std::vector<double>{0.5, 0.5, 1}.data(), identity, c.norfa), 1);
}

TEST(SurfaceDelaunayTurned, OutsideItsOwnCircleIsRefusedAtOnce) {
  Circle c;
  // Stretched along x: the point's own circle is narrow there; the vertices' is not.
  const double stretched[6] = {100, 0, 0, 1, 0, 1};
  const double p[3] = {1.02, 0.5, 1}, z[3] = {0, 0, 1};
  EXPECT_EQ(c.plain(p, stretched), 1);
  EXPECT_EQ(c.turned(p, stretched, z), 0);
  // The same stretch given in the frame of a point whose normal is x: turned onto the triangle
  // it stretches z, across the plane, and the point is inside again.
  const double x_normal[3] = {1, 0, 0}, across[6] = {1, 0, 0, 1, 0, 100};
  EXPECT_EQ(c.turned(p, stretched, x_normal), 1);
  EXPECT_EQ(c.turned(p, across, z), 1);
}

}  // namespace
