// Coarsening of the unit cube's surface by collapse (remsrfpoin0): removals keep a valid mesh of
// volume 1, take two faces each and leave corners and line points; the front comes back as the
// faces the collapses made; a point listed twice goes once, a point whose base face is gone or
// that touches a protected domain stays; an empty list only reports.
#include "core/kernel/surface/operators/surface_point_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

// The ring positions a removal tries, 1-based.
std::vector<int> tried(int npsup) {
  std::vector<int> v;
  for (int i = 1; i <= npsup; i += dravik::detail::collapse_ring_stride(npsup)) v.push_back(i);
  return v;
}

TEST(RemSrfPoin0, RingNeighboursTriedWithTheirStride) {
  const struct {
    int npsup;
    std::vector<int> positions;
  } cases[] = {
      {1, {1}},
      {6, {1, 3, 5}},
      {20, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {21, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}},
      {35, {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34}},
      {100, {1, 11, 21, 31, 41, 51, 61, 71, 81, 91}},
  };
  for (const auto& c : cases) EXPECT_EQ(tried(c.npsup), c.positions) << c.npsup;
}

struct Coarsening {
  SurfaceStage s;
  std::vector<int> lprem, mrger = std::vector<int>(1100, 0), lefro;
  int nefro = 0, nfree = 0, icomp = -1;
  explicit Coarsening(double h) : s(mesh_file("cube.mesh"), 200, h) {
    KernelMesh& k = s.m();
    for (int f = 1; f <= k.nface; ++f)
      for (int j = 1; j <= 3; ++j) s.base[k.face(j, f) - 1] = f;
    for (int ip = 1; ip <= k.npoin; ++ip)
      if (s.c.d.lpoib[ip - 1] > 0) lprem.push_back(ip);
    lefro.assign(s.c.mface, 0);
    // The coarsening record of the global pass.
    const int niopt = 500, one = 1, ngwstp = 50;
    const double nogeo = -1.0;
    int* io = s.c.iiopt.data();
    double* ro = s.c.diopt.data();
    inssetopt(&niopt, io, ro);
    inssetiblsrf(&niopt, io, ro, &one);
    insseticol(&niopt, io, ro, &one);
    inssetiblkfa(&niopt, io, ro, &one);
    inssetgeoapp(&niopt, io, ro, &nogeo);
    inssetisrfonly(&niopt, io, ro, &one);
    inssetngwstp(&niopt, io, ro, &ngwstp);
  }
  KernelMesh& k() { return s.m(); }
  bool on_surface(int ip) {
    for (int f = 1; f <= k().nface; ++f)
      if (k().face(1, f) > 0)
        for (int j = 1; j <= 3; ++j)
          if (k().face(j, f) == ip) return true;
    return false;
  }
  int live_faces() {
    int n = 0;
    for (int f = 1; f <= k().nface; ++f) n += k().face(1, f) > 0;
    return n;
  }
  std::string run() {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500, iblmet = 0, merror = 1100;
    const int nprem = static_cast<int>(lprem.size());
    std::vector<int> lfree(1, 0);
    return capture_stdout([&] {
      remsrfpoin0(
          s.c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &niopt, s.c.iiopt.data(),
          s.c.diopt.data(), &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin, &s.c.melem, &s.c.mface,
          &s.c.mboun, &k().npoin, &k().nelem, &k().nface, &s.c.d.nboun, k().coord.data(),
          k().intmat.data(), k().esuel.data(), k().bface.data(), k().lfasu.data(), k().fsufa.data(),
          s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(), s.base.data(), s.c.lpoin.data(),
          s.c.pmark.data(), s.c.tmark.data(), s.c.fmark.data(), &s.c.mark, s.c.met.data(),
          s.c.velem.data(), s.c.qelem.data(), s.c.helem.data(), s.c.aface.data(), s.c.qface.data(),
          &s.c.nsurf, s.fxsurf.data(), &s.ndomn, s.tagvol.data(), &s.icrit, &s.htar2, &nprem,
          lprem.data(), &iblmet, s.c.colpoi.data(), s.c.coltet.data(), &nefro, lefro.data(), &nfree,
          lfree.data(), &s.nrem, &s.nop, &s.nrej, &merror, mrger.data(), s.gerbk.data(), &s.npoib,
          &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
          s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(), s.lpobb.data(),
          s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(),
          s.fbasb.data(), &s.nnodh, &s.nnoeh, s.inpohb.data(), s.bhacb.data(), s.memspa.data(),
          &icomp, &s.imem);
    });
  }
  // A surface point of the cube with its base face.
  int surface_point(int nth = 0) {
    for (int ip : lprem)
      if (s.con(4, ip) == 2 && nth-- == 0) return ip;
    return 0;
  }
};

TEST(RemSrfPoin0, CoarseningKeepsTheCubeAndRefillsTheFrontWithTheNewFaces) {
  Coarsening r(2.0);
  const int faces = r.live_faces(), nface0 = r.k().nface;
  std::vector<int> fixed_points;
  for (int ip : r.lprem)
    if (r.s.con(4, ip) < 2) fixed_points.push_back(ip);
  r.nefro = 5;  // reset on entry
  r.run();
  EXPECT_EQ(r.icomp, 0);
  EXPECT_EQ(r.s.imem, 0);
  ASSERT_GT(r.s.nop, 10);
  // The operator may also take interior points its cavity swallowed.
  EXPECT_GE(r.s.nrem, r.s.nop);
  EXPECT_EQ(r.s.check(1.0), "");
  for (int ip : fixed_points) EXPECT_TRUE(r.on_surface(ip)) << ip;
  int gone = 0;
  for (int ip : r.lprem) {
    if (r.s.con(4, ip) < 2) continue;
    if (!r.on_surface(ip)) {
      ++gone;
      EXPECT_EQ(r.s.base[ip - 1], 0) << ip;
    }
  }
  EXPECT_EQ(gone, r.s.nop);
  // A closed surface loses two faces with each of its points.
  EXPECT_EQ(r.live_faces(), faces - 2 * gone);
  // Every face the collapses made, in the order made, and nothing else.
  std::vector<int> made(r.k().nface - nface0);
  std::iota(made.begin(), made.end(), nface0 + 1);
  EXPECT_EQ(std::vector<int>(r.lefro.begin(), r.lefro.begin() + r.nefro), made);
  // The base of a vertex still on the surface holds it.
  for (int ip : r.lprem) {
    const int f = r.s.base[ip - 1];
    if (f <= 0 || f <= nface0 || r.k().face(1, f) <= 0) continue;
    EXPECT_TRUE(r.k().face(1, f) == ip || r.k().face(2, f) == ip || r.k().face(3, f) == ip);
  }
}

TEST(RemSrfPoin0, ListedTwiceGoneOnceAndDeadBaseOrProtectedDomainLeft) {
  {
    Coarsening r(2.0);
    const int ip = r.surface_point();
    r.lprem = {ip, ip};
    r.run();
    EXPECT_EQ(r.s.nop, 1);
    EXPECT_EQ(r.s.nrej, 0);
    EXPECT_EQ(r.s.base[ip - 1], 0);
    EXPECT_FALSE(r.on_surface(ip));
    EXPECT_EQ(r.s.check(1.0), "");
  }
  {
    // Base face that does not hold the point (as after an earlier collapse), then a dead one.
    Coarsening r(2.0);
    const int ip = r.surface_point(), q = r.surface_point(1);
    int other = 1;
    while (r.k().face(1, other) == ip || r.k().face(2, other) == ip || r.k().face(3, other) == ip)
      ++other;
    r.s.base[ip - 1] = other;
    const int f = r.s.base[q - 1], v1 = r.k().face(1, f);
    r.k().bface[4 * (f - 1)] = 0;
    r.lprem = {ip, q};
    r.run();
    r.k().bface[4 * (f - 1)] = v1;
    EXPECT_EQ(r.s.base[ip - 1], 0);
    EXPECT_EQ(r.s.base[q - 1], 0);
    EXPECT_EQ(r.s.nop, 0);
    EXPECT_EQ(r.s.nrej, 0);
    EXPECT_TRUE(r.on_surface(ip));
  }
  {
    Coarsening r(2.0);
    const int ip = r.surface_point();
    r.s.ndomn = 2;
    r.s.tagvol = {1, 0};
    for (int e = 1; e <= r.k().nelem; ++e)
      for (int j = 1; j <= 4; ++j)
        if (r.k().tet(j, e) == ip) r.s.c.coltet[e - 1] = 2;
    r.lprem = {ip};
    r.run();
    EXPECT_EQ(r.s.nop, 0);
    EXPECT_EQ(r.s.nrej, 0);
    EXPECT_TRUE(r.on_surface(ip));
  }
}

TEST(RemSrfPoin0, AnEmptyListOnlyReports) {
  Coarsening r(2.0);
  const int faces = r.live_faces();
  r.lprem.clear();
  r.nefro = 9;
  const std::string out = r.run();
  EXPECT_EQ(r.nefro, 0);
  EXPECT_EQ(r.live_faces(), faces);
  EXPECT_EQ(out.rfind(" nrem ,nrej ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

}  // namespace
