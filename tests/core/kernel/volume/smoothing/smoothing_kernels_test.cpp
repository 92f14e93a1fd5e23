// The vertex smoothing kernels on a lattice of spacing 1 in the unit metric, which is its own
// background: the result codes of the volume kernel, the retries, the weight cap of the optimal
// position; the surface kernel's refusals (normal turned by 60 degrees, no background face, no
// optimal position) and the dump of the boundary-face rule.
#include "core/kernel/volume/smoothing/smoothing_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "kernel_rows.h"

namespace dravik::test {
namespace {

using dravik::test::ndimn, dravik::test::nnode, dravik::test::nconi, dravik::test::nconr;

// The 4 x 4 x 4 lattice of unit cells with the copy of itself as background (metric logarithms
// 0: the unit metric), every domain and surface selected.
struct Lattice {
  CavityMesh c{make_box(4, 4, 4, 4, 4, 4), 4};
  int ndomn = 1, nsurf = 6, marbk = 0;
  std::vector<int> tagvol{1}, tagsrf = std::vector<int>(6, 1);
  int npobk, nbobk = 0, nelbk, nfabk;
  std::vector<double> coobk, metbk, rfabk, bcrbk = std::vector<double>(5), rface;
  std::vector<int> intbk, esubk, bfabk, fsubk, lfabk, lpbbk, bcibk = std::vector<int>(6), tmrbk,
                                                             fmrbk, gerbk;
  // The kernel's lists.
  int mfsup = 8000, mesup = 32000, nfsup = 0, nesup = 0, imem = 0;
  std::vector<int> fasup = std::vector<int>(8000), ifsup = fasup, elsup = std::vector<int>(32000),
                   ilsup = elsup;
  std::vector<double> afsup = std::vector<double>(8000), qfsup = afsup,
                      vlsup = std::vector<double>(32000), qlsup = vlsup, hlsup = vlsup;

  Lattice() {
    KernelMesh& k = c.m();
    npobk = k.npoin;
    nelbk = k.nelem;
    nfabk = k.nface;
    coobk.assign(k.coord.begin(), k.coord.begin() + 3 * npobk);
    intbk.assign(k.intmat.begin(), k.intmat.begin() + 4 * nelbk);
    esubk.assign(k.esuel.begin(), k.esuel.begin() + 4 * nelbk);
    bfabk.assign(k.bface.begin(), k.bface.begin() + 4 * nfabk);
    fsubk.assign(k.fsufa.begin(), k.fsufa.begin() + 4 * nfabk);
    lfabk.assign(k.lfasu.begin(), k.lfasu.begin() + nfabk);
    lpbbk.assign(npobk, 0);
    metbk.assign(6 * static_cast<size_t>(npobk), 0.0);
    rfabk.assign(3 * static_cast<size_t>(nfabk), 0.0);
    for (int f = 1; f <= nfabk; ++f)
      gnorfa(&npobk, coobk.data(), &bfabk[4 * (f - 1)], &rfabk[3 * (f - 1)]);
    tmrbk.assign(nelbk, 0);
    fmrbk.assign(nfabk, 0);
    gerbk.assign(c.mpoin, 0);
    setbase(&nnode, &k.npoin, &k.nelem, k.intmat.data(), gerbk.data());
    std::fill(c.coltet.begin(), c.coltet.end(), 1);
    rface.assign(3 * static_cast<size_t>(c.mface), 0.0);
    measure();
  }

  KernelMesh& m() { return c.m(); }
  int vertex_at(double x, double y, double z) {
    for (int ip = 1; ip <= m().npoin; ++ip) {
      const double* p = m().xyz(ip);
      if (p[0] == x && p[1] == y && p[2] == z) return ip;
    }
    return 0;
  }
  std::vector<int> ball(int ip) {
    std::vector<int> b;
    for (int ie = 1; ie <= m().nelem; ++ie)
      for (int j = 1; j <= 4; ++j)
        if (m().tet(j, ie) == ip) b.push_back(ie);
    return b;
  }
  int face_with(int ip) {
    for (int f = 1; f <= m().nface; ++f)
      for (int j = 1; j <= 3; ++j)
        if (m().face(j, f) == ip) return f;
    return 0;
  }
  double worst(const std::vector<int>& tets) {
    double q = 0;
    for (int ie : tets) q = std::max(q, c.qelem[ie - 1]);
    return q;
  }
  void measure() {
    KernelMesh& k = m();
    const int nnmet = 6, one = 1, icrit = 1;
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
            k.coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
            &icrit, &htar2);
    qualfa(&ndimn, &nnode, &nnmet, &k.npoin, &k.nface, &one, &k.nface, k.bface.data(),
           k.coord.data(), c.met.data(), c.aface.data(), c.qface.data(), &icrit);
    for (int f = 1; f <= k.nface; ++f)
      gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], &rface[3 * (f - 1)]);
  }

  // The kernels' settings.
  double hloc2 = -1, tolqua = 0.99, gqmax = 1e30, qunchk = 0;
  int icrit = 1;

  int vol(int ip, int ie) {
    KernelMesh& k = m();
    const int opfun = 0, npoi1 = k.npoin + 1;
    const double coop[3] = {k.xyz(ip)[0], k.xyz(ip)[1], k.xyz(ip)[2]};
    int ierro = -1;
    movptoemetvol(&opfun, &ndimn, &nnode, &npoi1, &k.npoin, &k.nelem, &k.nface, k.coord.data(),
                  k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
                  &c.d.nboun, &nconi, &nconr, c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(),
                  c.met.data(), c.coltet.data(), &ndomn, tagvol.data(), &ip, &ie, coop,
                  c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                  &icrit, &hloc2, &tolqua, &gqmax, &qunchk, c.pmark.data(), c.fmark.data(),
                  c.tmark.data(), &c.mark, &npobk, &nbobk, &nelbk, &nfabk, coobk.data(),
                  lpbbk.data(), bcibk.data(), bcrbk.data(), metbk.data(), gerbk.data(),
                  intbk.data(), esubk.data(), bfabk.data(), fsubk.data(), lfabk.data(),
                  rfabk.data(), &marbk, tmrbk.data(), fmrbk.data(), &mfsup, &nfsup, fasup.data(),
                  ifsup.data(), afsup.data(), qfsup.data(), &mesup, &nesup, elsup.data(),
                  ilsup.data(), vlsup.data(), qlsup.data(), hlsup.data(), &imem, &ierro);
    return ierro;
  }

  int srf(int ip, int ifage) {
    KernelMesh& k = m();
    const int opfun = 0, npoi1 = k.npoin + 1;
    const double coop[3] = {k.xyz(ip)[0], k.xyz(ip)[1], k.xyz(ip)[2]};
    int ierro = -1;
    movptoemetsrf(&opfun, &ndimn, &nnode, &npoi1, &k.npoin, &k.nelem, &k.nface, k.coord.data(),
                  k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
                  rface.data(), &c.d.nboun, &nconi, &nconr, c.d.bconi.data(), c.bconr.data(),
                  c.d.lpoib.data(), c.met.data(), c.coltet.data(), &nsurf, tagsrf.data(), &ndomn,
                  tagvol.data(), &ip, &ifage, coop, c.velem.data(), c.qelem.data(), c.helem.data(),
                  c.aface.data(), c.qface.data(), &icrit, &hloc2, &tolqua, &gqmax, &qunchk,
                  c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark, &npobk, &nbobk, &nelbk,
                  &nfabk, coobk.data(), lpbbk.data(), bcibk.data(), bcrbk.data(), metbk.data(),
                  gerbk.data(), intbk.data(), esubk.data(), bfabk.data(), fsubk.data(),
                  lfabk.data(), rfabk.data(), &marbk, tmrbk.data(), fmrbk.data(), &mfsup, &nfsup,
                  fasup.data(), ifsup.data(), afsup.data(), qfsup.data(), &mesup, &nesup,
                  elsup.data(), ilsup.data(), vlsup.data(), qlsup.data(), hlsup.data(), &imem,
                  &ierro);
    return ierro;
  }

  // The optimal position of ip from its tetrahedron ball.
  std::array<double, 3> optimal(int ip) {
    KernelMesh& k = m();
    std::vector<int> tets = ball(ip), local;
    for (int ie : tets)
      for (int j = 1; j <= 4; ++j)
        if (k.tet(j, ie) == ip) local.push_back(j);
    const int n = static_cast<int>(tets.size());
    std::array<double, 3> x{};
    int ierro = -1;
    kr_optimsmooqua(&nnode, &ndimn, &k.npoin, &k.nelem, k.coord.data(), c.met.data(),
                    k.intmat.data(), c.qelem.data(), c.helem.data(), &ip, &n, tets.data(),
                    local.data(), x.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    return x;
  }
};

// An interior vertex of the lattice moved off its place by 0.2 along x, measures updated.
int displaced_centre(Lattice& l) {
  const int ip = l.vertex_at(2, 2, 2);
  l.m().coord[3 * (ip - 1)] += 0.2;
  l.measure();
  return ip;
}

TEST(Movptoemetvol, MovesADisplacedVertexBackAndImprovesItsBall) {
  Lattice l;
  const int ip = displaced_centre(l);
  const std::vector<int> tets = l.ball(ip);
  const double q0 = l.worst(tets);
  const double x0 = l.m().xyz(ip)[0];
  ASSERT_EQ(l.vol(ip, tets[0]), 0);
  EXPECT_LT(l.worst(tets), 0.99 * q0);
  EXPECT_LT(std::fabs(l.m().xyz(ip)[0] - 2), std::fabs(x0 - 2));
  EXPECT_EQ(l.nesup, static_cast<int>(tets.size()));
  // The stored measures are those of the new position.
  const std::vector<double> stored = l.c.qelem;
  l.measure();
  for (int ie : tets) EXPECT_NEAR(l.c.qelem[ie - 1], stored[ie - 1], 1e-12);
  // The metric interpolated from the background is the unit metric.
  EXPECT_NEAR(l.c.met[6 * (ip - 1)], 1.0, 1e-12);
  EXPECT_NEAR(l.c.met[6 * (ip - 1) + 1], 0.0, 1e-12);
}

TEST(Movptoemetvol, RefusalsLeaveTheMeshAsItWas) {
  struct Case {
    const char* name;
    std::function<int(Lattice&, int&)> setup;  // returns the vertex, sets its tetrahedron
    int code;
  };
  const std::vector<Case> cases = {
      {"boundary vertex",
       [](Lattice& l, int& ie) {
         const int ip = l.vertex_at(0, 2, 2);
         ie = l.ball(ip)[0];
         return ip;
       },
       1},
      {"domain not selected",
       [](Lattice& l, int& ie) {
         const int ip = displaced_centre(l);
         ie = l.ball(ip)[0];
         l.tagvol[0] = 0;
         return ip;
       },
       2},
      {"ball over two domains",
       [](Lattice& l, int& ie) {
         const int ip = displaced_centre(l);
         const std::vector<int> tets = l.ball(ip);
         ie = tets[0];
         l.ndomn = 2;
         l.tagvol = {1, 1};
         l.c.coltet[tets[1] - 1] = 2;
         return ip;
       },
       3},
      {"ball better than qunchk",
       [](Lattice& l, int& ie) {
         const int ip = displaced_centre(l);
         ie = l.ball(ip)[0];
         l.qunchk = l.worst(l.ball(ip)) * (1 + 1e-12);
         return ip;
       },
       4},
      {"no position good enough",
       [](Lattice& l, int& ie) {
         const int ip = displaced_centre(l);
         ie = l.ball(ip)[0];
         l.gqmax = 1.0;
         return ip;
       },
       8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lattice l;
    int ie = 0;
    const int ip = k.setup(l, ie);
    const std::vector<double> coord = l.m().coord, met = l.c.met, qelem = l.c.qelem;
    const int npoin = l.m().npoin;
    EXPECT_EQ(l.vol(ip, ie), k.code);
    EXPECT_TRUE(std::equal(coord.begin(), coord.begin() + 3 * npoin, l.m().coord.begin()));
    EXPECT_TRUE(std::equal(met.begin(), met.begin() + 6 * npoin, l.c.met.begin()));
    EXPECT_EQ(qelem, l.c.qelem);
  }
}

TEST(Movptoemetvol, ABallExactlyAtQunchkIsProcessed) {
  Lattice l;
  const int ip = displaced_centre(l);
  l.qunchk = l.worst(l.ball(ip));
  EXPECT_EQ(l.vol(ip, l.ball(ip)[0]), 0);
}

TEST(Movptoemetvol, FiveRefusedTrialsEndOneSixteenthOfTheWayAndReturnTheLastCode) {
  Lattice l;
  const int ip = displaced_centre(l);
  const std::array<double, 3> opt = l.optimal(ip);
  const double v[3] = {l.m().xyz(ip)[0], l.m().xyz(ip)[1], l.m().xyz(ip)[2]};
  l.gqmax = 1.0;  // below any quality: every trial fails on it
  EXPECT_EQ(l.vol(ip, l.ball(ip)[0]), 8);
  const double* last = &l.m().coord[3 * l.m().npoin];  // the scratch slot npoin + 1
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(l.m().xyz(ip)[c], v[c]);
    EXPECT_NEAR(last[c], v[c] + (opt[c] - v[c]) / 16, 1e-14);
  }
  // An improvement factor that no trial can meet gives the gain code.
  l.gqmax = 1e30;
  l.tolqua = 1e-3;
  EXPECT_EQ(l.vol(ip, l.ball(ip)[0]), 9);
}

TEST(KrOptimsmooqua, WeighsATetrahedronAboveTheCapExactlyAsTheCap) {
  Lattice l;
  const int ip = displaced_centre(l);
  const std::vector<int> tets = l.ball(ip);
  auto with = [&](double q) {
    l.c.qelem[tets[2] - 1] = q;
    return l.optimal(ip);
  };
  const std::array<double, 3> capped = with(1e4);
  EXPECT_EQ(with(5e4), capped);
  EXPECT_EQ(with(1e12), capped);
  EXPECT_NE(with(5e3), capped);
}

TEST(KrOptimsmoolen, AveragesTheUnitPointsOfTheDistinctNeighbours) {
  Lattice l;
  const int ip = displaced_centre(l);
  KernelMesh& k = l.m();
  std::vector<int> tets = l.ball(ip), local;
  std::set<int> neighbours;
  for (int ie : tets)
    for (int j = 1; j <= 4; ++j) {
      if (k.tet(j, ie) == ip) local.push_back(j);
      if (k.tet(j, ie) != ip) neighbours.insert(k.tet(j, ie));
    }
  // Each neighbour once, in the unit metric: the point at distance 1 from it towards ip,
  // weighted by the inverse of the edge's length.
  double want[3] = {0, 0, 0}, wsum = 0;
  const double* p = k.xyz(ip);
  for (int q : neighbours) {
    const double* x = k.xyz(q);
    const double d[3] = {x[0] - p[0], x[1] - p[1], x[2] - p[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int c = 0; c < 3; ++c) want[c] += (p[c] + (1 - 1 / len) * d[c]) / len;
    wsum += 1 / len;
  }
  int n = static_cast<int>(tets.size()), ierro = -1;
  double coop[3];
  kr_optimsmoolen(&nnode, &ndimn, &k.npoin, &k.nelem, k.coord.data(), l.c.met.data(),
                  k.intmat.data(), l.c.qelem.data(), l.c.helem.data(), &l.c.mark, l.c.pmark.data(),
                  &ip, &n, tets.data(), local.data(), coop, &ierro);
  EXPECT_EQ(ierro, 0);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(coop[c], want[c] / wsum, 1e-12);
  // No neighbour at all: no position.
  n = 0;
  kr_optimsmoolen(&nnode, &ndimn, &k.npoin, &k.nelem, k.coord.data(), l.c.met.data(),
                  k.intmat.data(), l.c.qelem.data(), l.c.helem.data(), &l.c.mark, l.c.pmark.data(),
                  &ip, &n, tets.data(), local.data(), coop, &ierro);
  EXPECT_EQ(ierro, 1);
}

TEST(Movptoemetsrf, NoBackgroundFacePrintsTheNormalMessage) {
  Lattice l;
  const int ip = l.vertex_at(2, 2, 4);
  const int ib = l.c.d.lpoib[ip - 1];
  l.c.d.bconi[6 * (ib - 1) + 5] = 0;
  int code = -1;
  const std::string out = capture_stdout([&] { code = l.srf(ip, l.face_with(ip)); });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(out, "  ## invalid surface normal ! \n");
}

TEST(Movptoemetsrf, NoOptimalPositionRefusesAndChangesNothing) {
  Lattice l;
  const int ip = l.vertex_at(2, 2, 4);
  l.c.d.bconi[6 * (l.c.d.lpoib[ip - 1] - 1) + 5] = l.face_with(ip);
  // No face of the ball spans a direction to move in.
  std::fill(l.rface.begin(), l.rface.end(), 0.0);
  const std::vector<double> coord = l.m().coord, met = l.c.met, qface = l.c.qface;
  const int npoin = l.m().npoin;
  EXPECT_NE(l.srf(ip, l.face_with(ip)), 0);
  EXPECT_TRUE(std::equal(coord.begin(), coord.begin() + 3 * npoin, l.m().coord.begin()));
  EXPECT_TRUE(std::equal(met.begin(), met.begin() + 6 * npoin, l.c.met.begin()));
  EXPECT_EQ(qface, l.c.qface);
}

// A surface point of the top face, the background surface of its reference one horizontal
// triangle at height wz whose corner W lies about 0.25 beyond the point along x: every trial
// lands exactly on W, and the ball faces tilt up to it.
struct TiltedTarget {
  Lattice l;
  int ip = 0, ib = 0;
  TiltedTarget(double wx, double wz) {
    ip = l.vertex_at(2, 2, 4);
    ib = l.c.d.lpoib[ip - 1];
    l.npobk = 3;
    l.coobk = {wx, 2, wz, wx + 1, 1, wz, wx + 1, 3, wz};
    l.nfabk = 1;
    l.bfabk = {1, 2, 3, 1};
    l.lfabk = {6};
    l.fsubk = {0, 0, 0, 0};
    l.rfabk = {0, 0, 1};
    l.metbk.assign(18, 0.0);
    l.fmrbk.assign(1, 0);
    l.c.d.bconi[6 * (ib - 1) + 5] = 1;
    l.tolqua = -1;
  }
  // The smallest dot product between the old and new unit normals of the ball faces with the
  // point at (wx, 2, wz), as the kernel computes them.
  double smallest_turn_dot(double wx, double wz) {
    KernelMesh& k = l.m();
    const int p1 = k.npoin + 1;
    double* x = &k.coord[3 * (p1 - 1)];
    x[0] = wx, x[1] = 2, x[2] = wz;
    double least = 2;
    for (int f = 1; f <= k.nface; ++f) {
      int tri[3] = {k.face(1, f), k.face(2, f), k.face(3, f)};
      int* at = std::find(tri, tri + 3, ip);
      if (at == tri + 3) continue;
      double n0[3], n1[3];
      int ierr = 0;
      gnorfaeps(&p1, k.coord.data(), tri, n0, &ierr);
      *at = p1;
      gnorfaeps(&p1, k.coord.data(), tri, n1, &ierr);
      least = std::min(least, n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2]);
    }
    return least;
  }
  int srf_code() { return l.srf(ip, l.face_with(ip)); }
};

TEST(Movptoemetsrf, RefusesAMoveThatTurnsAFaceByExactlySixtyDegrees) {
  // A corner at which the worst face turns by 60 degrees exactly in the kernel's arithmetic:
  // for corners a few units in the last place apart, the height where the turn crosses 60
  // degrees, and the heights next to it.
  TiltedTarget probe(2.25, 4);
  double wx = 2.25, wz = 0;
  bool found = false;
  for (int i = 0; i < 400 && !found; ++i, wx = std::nextafter(wx, 3.0)) {
    double lo = 4.01, hi = 7;
    for (int b = 0; b < 200; ++b) {
      const double mid = (lo + hi) / 2;
      (probe.smallest_turn_dot(wx, mid) > 0.5 ? lo : hi) = mid;
    }
    for (double z = std::nextafter(lo, 0.0); z <= hi && !found; z = std::nextafter(z, 10.0))
      if (probe.smallest_turn_dot(wx, z) == 0.5) wz = z, found = true;
  }
  ASSERT_TRUE(found) << "no corner turns the face by exactly 60 degrees";
  double below = std::nextafter(wz, 0.0);
  while (probe.smallest_turn_dot(wx, below) <= 0.5) below = std::nextafter(below, 0.0);

  TiltedTarget exact(wx, wz);
  EXPECT_EQ(exact.srf_code(), 10);
  EXPECT_EQ(exact.l.m().xyz(exact.ip)[2], 4.0);

  TiltedTarget less(wx, below);
  ASSERT_EQ(less.srf_code(), 0);
  const double* y = less.l.m().xyz(less.ip);
  EXPECT_EQ(y[0], wx);
  EXPECT_EQ(y[2], below);
  EXPECT_EQ(less.l.c.d.bconi[6 * (less.ib - 1) + 5], 1);
}

TEST(KrOptimsmoosrf, DumpsTheBallOnlyWhenAskedAndNeverWaits) {
  Lattice l;
  KernelMesh& k = l.m();
  const int ip = l.vertex_at(2, 2, 3);  // its ball touches the top face
  std::vector<int> tets = l.ball(ip);
  const int n = static_cast<int>(tets.size());
  const std::string dir = temp_dir();
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  auto call = [&] {
    double coop[3] = {0, 0, 0};
    int ierro = -1;
    const std::string out = capture_stdout([&] {
      kr_optimsmoosrf(&nnode, &ndimn, &k.npoin, &k.nelem, &k.nface, k.coord.data(), l.c.met.data(),
                      k.intmat.data(), k.esuel.data(), l.c.coltet.data(), l.c.qelem.data(),
                      k.bface.data(), k.lfasu.data(), &ip, &n, tets.data(), coop, &ierro);
    });
    EXPECT_EQ(ierro, 0);
    EXPECT_NE(out.find(" lfasu "), std::string::npos);
    // The mean of the apexes lies inside the lattice, below the top face.
    EXPECT_LT(coop[2], 4.0);
  };
  dbugf = 0;
  call();
  EXPECT_FALSE(std::filesystem::exists("optim.meshb"));
  dbugf = 2;
  call();
  dbugf = 0;
  EXPECT_TRUE(std::filesystem::exists("optim.meshb"));
  std::filesystem::current_path(here);
}

}  // namespace
}  // namespace dravik::test
