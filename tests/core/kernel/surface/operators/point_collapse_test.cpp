// Removal of surface points by collapse on the unit cube: every removal keeps a valid mesh of
// volume 1 and takes two faces away; corners, line points, constrained points and points next
// to a protected domain or a fixed surface stay; a front that cannot take the new faces stops
// the removal with imem = 1 and no write past it; a broken edge hash after a removal ends the
// run with the topology code, writing nothing by default.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/face_swaps.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "host_jump.h"
#include "point_removal_call.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

struct Removal {
  SurfaceStage s;
  std::vector<int> conpo, lprem, mrger;
  int merror = 1100, nprem = 0;
  explicit Removal(double h = 0.25) : s(mesh_file("cube.mesh"), 200, h) {
    conpo.assign(s.c.mpoin, 0);
    mrger.assign(merror + 1, 0);
    // Every boundary vertex in the list, with a face of it as base.
    KernelMesh& k = s.m();
    for (int f = 1; f <= k.nface; ++f)
      for (int j = 1; j <= 3; ++j) s.base[k.face(j, f) - 1] = f;
    for (int ip = 1; ip <= k.npoin; ++ip)
      if (s.c.d.lpoib[ip - 1] > 0) lprem.push_back(ip);
    nprem = static_cast<int>(lprem.size());
  }
  KernelMesh& k() { return s.m(); }
  int live_faces() {
    int n = 0;
    for (int f = 1; f <= k().nface; ++f) n += k().face(1, f) > 0;
    return n;
  }
  // Whether ip is still a vertex of a live face.
  bool on_surface(int ip) {
    for (int f = 1; f <= k().nface; ++f)
      if (k().face(1, f) > 0)
        for (int j = 1; j <= 3; ++j)
          if (k().face(j, f) == ip) return true;
    return false;
  }
  // optsrfgapploc over lefro(nefr0+1:nefro) with the stage's cavity-operator record.
  int swaps(int nefr0, int& nefro, std::vector<int>& lefro, int ityp = 0) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500, iblmet = 0, iback = 1,
              nfsta = 1;
    const double targeo = s.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
    int nswp = -1;
    capture_stdout([&] {
      optsrfgapploc(
          s.c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &niopt, s.c.iiopt.data(),
          s.c.diopt.data(), &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin, &s.c.melem, &s.c.mface,
          &s.c.mboun, &k().npoin, &k().nelem, &nfsta, &k().nface, &s.c.d.nboun, k().coord.data(),
          k().intmat.data(), k().esuel.data(), k().bface.data(), k().lfasu.data(), k().fsufa.data(),
          s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(), s.base.data(), s.c.lpoin.data(),
          s.c.pmark.data(), s.c.tmark.data(), s.c.fmark.data(), &s.c.mark, s.c.met.data(),
          s.c.velem.data(), s.c.qelem.data(), s.c.helem.data(), s.c.aface.data(), s.c.qface.data(),
          &s.c.nsurf, s.fxsurf.data(), &s.ndomn, s.tagvol.data(), &ityp, &s.htar2, &targeo, &iblmet,
          s.c.colpoi.data(), s.c.coltet.data(), &nefr0, &nefro, lefro.data(), &nswp, &iback,
          &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(), s.coorb.data(), s.bfacb.data(),
          s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(),
          s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(),
          s.emarb.data(), s.fbasb.data(), &s.nnodh, &s.nnoeh, s.inpohb.data(), s.bhacb.data(),
          s.memspa.data(), &s.imem);
    });
    return nswp;
  }
  void run() {
    dravik::test::remove_surface_points(s, conpo, nprem, lprem.data(), merror, mrger.data());
  }
};

TEST(RemSrfPoin1, EveryRemovalKeepsTheCubeAndTakesTwoFaces) {
  Removal r;
  std::vector<int> kept;
  for (int ip : r.lprem)
    if (r.s.con(4, ip) < 2) kept.push_back(ip);
  const int faces = r.live_faces();
  capture_stdout([&] { r.run(); });
  EXPECT_EQ(r.s.icrit, 1);
  EXPECT_EQ(r.s.imem, 0);
  EXPECT_GT(r.s.nrem, 0);
  EXPECT_EQ(r.s.nop, r.s.nrem);
  EXPECT_EQ(r.live_faces(), faces - 2 * r.s.nrem);
  EXPECT_EQ(r.s.check(1.0), "");
  for (int ip : kept) EXPECT_TRUE(r.on_surface(ip)) << ip;
  // Every face the removals made is in the front, and bases are live faces holding their point.
  EXPECT_GT(r.s.nffro, 0);
  for (int ip : r.lprem) {
    const int f = r.s.base[ip - 1];
    if (f <= 0 || !r.on_surface(ip)) continue;
    ASSERT_GT(r.k().face(1, f), 0) << ip;
    const bool holds = r.k().face(1, f) == ip || r.k().face(2, f) == ip || r.k().face(3, f) == ip;
    EXPECT_TRUE(holds) << ip;
  }
}

TEST(RemSrfPoin1, FailuresCountByCodeOnlyWithinMerror) {
  int failures = -1, above = 0;
  for (int merror : {1100, 40}) {
    Removal r;
    r.merror = merror;
    const std::string out = capture_stdout([&] { r.run(); });
    int counted = 0, beyond = 0;
    for (int c = 0; c < static_cast<int>(r.mrger.size()); ++c)
      (c < merror ? counted : beyond) += r.mrger[c];
    EXPECT_EQ(beyond, 0);
    EXPECT_LE(counted, r.s.nrej);
    // One " ierro " line per failed collapse, whatever its code.
    const int printed = dravik::test::occurrences(out, " ierro ");
    if (failures < 0) {
      failures = printed;
      EXPECT_EQ(counted, printed);
      for (int c = 40; c < merror; ++c) above += r.mrger[c];
    } else {
      EXPECT_EQ(printed, failures);
      EXPECT_EQ(counted, failures - above);
    }
  }
  // The bound mattered: some failures carried codes above 40.
  EXPECT_GT(above, 0);
}

TEST(RemSrfPoin1, ProtectedPointsStayUncounted) {
  Removal r;
  KernelMesh& k = r.k();
  // Three surface points of different faces of the cube: one constrained, one on a fixed surface,
  // one next to a tetrahedron of a protected domain; and a fourth whose base face is deleted.
  std::vector<int> surface;
  for (int ip : r.lprem)
    if (r.s.con(4, ip) == 2) surface.push_back(ip);
  ASSERT_GE(surface.size(), 40u);
  const int constrained = surface[0];
  r.conpo[constrained - 1] = 1;
  int fixed = 0, guarded = 0;
  const int ref0 = k.lfasu[r.s.base[constrained - 1] - 1];
  for (int ip : surface) {
    const int ref = k.lfasu[r.s.base[ip - 1] - 1];
    if (fixed == 0 && ref != ref0) fixed = ip;
  }
  const int fixed_ref = k.lfasu[r.s.base[fixed - 1] - 1];
  r.s.fxsurf[fixed_ref - 1] = 1;
  for (int ip : surface) {
    const int ref = k.lfasu[r.s.base[ip - 1] - 1];
    if (guarded == 0 && ref != ref0 && ref != fixed_ref) guarded = ip;
  }
  ASSERT_GT(guarded, 0);
  r.s.ndomn = 2;
  r.s.tagvol = {1, 0};
  for (int e = 1; e <= k.nelem; ++e)
    for (int j = 1; j <= 4; ++j)
      if (k.tet(j, e) == guarded) r.s.c.coltet[e - 1] = 2;
  r.lprem = {constrained, fixed, guarded};
  r.nprem = 3;
  const int faces = r.live_faces();
  capture_stdout([&] { r.run(); });
  EXPECT_EQ(r.s.nrem, 0);
  EXPECT_EQ(r.s.nrej, 0);
  EXPECT_EQ(r.live_faces(), faces);
  for (int ip : r.lprem) EXPECT_TRUE(r.on_surface(ip));

  // A deleted base face: the base is cleared and the point left.
  const int ip = surface[1];
  const int f = r.s.base[ip - 1];
  const int v1 = k.face(1, f);
  k.bface[4 * (f - 1)] = 0;
  r.lprem = {ip};
  r.nprem = 1;
  capture_stdout([&] { r.run(); });
  k.bface[4 * (f - 1)] = v1;
  EXPECT_EQ(r.s.base[ip - 1], 0);
  EXPECT_EQ(r.s.nrem, 0);
  EXPECT_EQ(r.s.nrej, 0);
}

TEST(RemSrfPoin1, AFrontWithoutRoomStopsWithImemAndNoWritePastIt) {
  Removal r;
  KernelMesh& k = r.k();
  int ip = 0;
  for (int p : r.lprem)
    if (r.s.con(4, p) == 2) {
      ip = p;
      break;
    }
  r.lprem = {ip};
  r.nprem = 1;
  // The front full but one slot with a face of another side of the cube, which the removal
  // leaves: compaction frees nothing.
  int other = 1;
  while (k.lfasu[other - 1] == k.lfasu[r.s.base[ip - 1] - 1]) ++other;
  std::vector<int> front(r.s.c.mface + 1, -7);
  for (int i = 0; i < r.s.c.mface - 1; ++i) front[i] = other;
  r.s.lffro = front;
  r.s.nffro = r.s.c.mface - 1;
  capture_stdout([&] { r.run(); });
  EXPECT_EQ(r.s.imem, 1);
  EXPECT_EQ(r.s.nrem, 1);
  EXPECT_EQ(r.s.nffro, r.s.c.mface - 1);
  EXPECT_EQ(r.s.lffro[r.s.c.mface - 1], -7);
  EXPECT_EQ(r.s.lffro[r.s.c.mface], -7);
  EXPECT_EQ(r.s.check(1.0), "");
}

// The cavity operator checks the hash of its own faces, so a removal it accepted passes the
// check after it; the check that follows every removal is driven here on a hash made wrong by
// hand: an edge left untyped between two surfaces.
TEST(RemSrfPoin1, ABrokenEdgeHashAfterARemovalEndsTheRunWritingOnlyWhenAsked) {
  Removal r;
  KernelMesh& k = r.k();
  int f = 0, g = 0;
  for (int face = 1; face <= k.nface && g == 0; ++face)
    if (r.s.con(4, k.face(1, face)) == 2) f = face, g = k.link(1, face);
  ASSERT_GT(g, 0);
  k.lfasu[g - 1] = k.lfasu[g - 1] % r.s.c.nsurf + 1;
  const dravik::detail::StepMesh m{
      .opt = {.izor = r.s.c.izor()},
      .mesh = {.ndimn = 3,
               .nnode = 4,
               .npoin = &k.npoin,
               .nelem = &k.nelem,
               .nface = &k.nface,
               .coord = k.coord.data(),
               .intmat = k.intmat.data()},
      .bnd = {.bface = k.bface.data(), .lfasu = k.lfasu.data(), .fsufa = k.fsufa.data()},
      .metric = {.met = r.s.c.met.data()},
      .meas = {.coltet = r.s.c.coltet.data()}};
  const std::string dir = dravik::test::temp_dir();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  int reported = 0;
  auto report = [](const void* n) { ++*static_cast<int*>(const_cast<void*>(n)); };
  for (int debug : {0, 1}) {
    dbugf = debug;
    int code = 0;
    capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        dravik::detail::check_hash_after(m, k.face(1, f), 0, "surf-remsrf", report, &reported);
      });
    });
    EXPECT_EQ(code, 8);
    EXPECT_EQ(std::filesystem::exists("surf-remsrf.meshb"), debug == 1);
    EXPECT_EQ(std::filesystem::exists("surf-remsrf.solb"), debug == 1);
  }
  dbugf = 0;
  EXPECT_EQ(reported, 2);
  ASSERT_EQ(chdir(here), 0);
  std::filesystem::remove_all(dir);
}

// The local swap pass over the faces the removals left in the front.
struct AfterRemoval : Removal {
  const int niopt = 500;
  AfterRemoval() {
    capture_stdout([&] { run(); });
    inssetopt(&niopt, s.c.iiopt.data(), s.c.diopt.data());
  }
  double bound() { return insgetgeoapp(&niopt, s.c.iiopt.data(), s.c.diopt.data()); }
};

TEST(OptSrfGappLoc, SwapsTheNewFacesAndTheirSuccessorsJoinTheFront) {
  AfterRemoval r;
  ASSERT_GT(r.s.nffro, 0);
  std::vector<int> front(r.s.lffro.begin(), r.s.lffro.begin() + r.s.nffro);
  front.resize(r.s.c.mface);
  int nefro = r.s.nffro;
  const int first = nefro, faces = r.live_faces(), nface = r.k().nface;
  const int nswp = r.swaps(0, nefro, front);
  EXPECT_GT(nswp, 0);
  EXPECT_EQ(r.s.imem, 0);
  EXPECT_EQ(r.live_faces(), faces);
  EXPECT_EQ(r.s.check(1.0), "");
  EXPECT_DOUBLE_EQ(r.bound(), 0.8);
  // Every face the swaps made, in order, and each live one the base of its vertices.
  ASSERT_EQ(nefro - first, r.k().nface - nface);
  for (int i = first; i < nefro; ++i) {
    const int f = front[i];
    EXPECT_EQ(f, nface + 1 + i - first);
    if (r.k().face(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int g = r.s.base[r.k().face(j, f) - 1];
      EXPECT_GT(r.k().face(1, g), 0);
    }
  }
}

TEST(OptSrfGappLoc, AnEmptyRangeSwapsNothing) {
  AfterRemoval r;
  const double off = 0.3;
  inssetgeoapp(&r.niopt, r.s.c.iiopt.data(), r.s.c.diopt.data(), &off);
  std::vector<int> front(r.s.lffro.begin(), r.s.lffro.begin() + r.s.c.mface);
  int nefro = r.s.nffro;
  const std::vector<int> before = front;
  EXPECT_EQ(r.swaps(nefro, nefro, front), 0);
  EXPECT_EQ(nefro, r.s.nffro);
  EXPECT_EQ(front, before);
  EXPECT_DOUBLE_EQ(r.bound(), 0.3);
}

TEST(OptSrfGappLoc, AFrontWithoutRoomStopsWithImemAndNoWritePastIt) {
  // The first face of the removals' front that a swap replaces (the faces before it, taken
  // one at a time, swap nothing and change nothing)...
  int swapped = 0;
  {
    AfterRemoval r;
    std::vector<int> front(r.s.lffro.begin(), r.s.lffro.begin() + r.s.c.mface);
    for (int i = 1; i <= r.s.nffro && swapped == 0; ++i) {
      const int f = front[i - 1];
      int nefro = i;
      if (r.swaps(i - 1, nefro, front) > 0) swapped = f;
    }
  }
  ASSERT_GT(swapped, 0);
  // ... alone in the range of a front that is full of a face no swap touches.
  AfterRemoval r;
  KernelMesh& k = r.k();
  int keep = 1;
  while (k.face(1, keep) <= 0 || k.lfasu[keep - 1] == k.lfasu[swapped - 1]) ++keep;
  std::vector<int> front(r.s.c.mface + 1, keep);
  front[r.s.c.mface - 1] = swapped;
  front[r.s.c.mface] = -7;
  int nefro = r.s.c.mface;
  EXPECT_EQ(r.swaps(nefro - 1, nefro, front), 1);
  EXPECT_EQ(r.s.imem, 1);
  EXPECT_LE(nefro, r.s.c.mface);
  EXPECT_EQ(front[r.s.c.mface], -7);
  EXPECT_EQ(r.s.check(1.0), "");
  EXPECT_DOUBLE_EQ(r.bound(), 0.8);
}

}  // namespace
