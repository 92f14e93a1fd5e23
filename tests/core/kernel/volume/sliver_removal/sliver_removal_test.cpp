// Sliver removal on cube.mesh with flattened tetrahedra, and the cut of a boundary sliver off a
// small roofed pyramid: the mesh stays valid (brute-force volumes, the fixture's full database
// check), and the refusals change nothing.
#include "core/kernel/volume/sliver_removal/sliver_removal.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "in_folder.h"
#include "topology_fixture.h"

namespace {

using dravik::test::CavityMesh;
using dravik::test::KernelMesh;
using dravik::test::MeshSnapshot;

using dravik::test::tet_volume6;

// Live tetrahedra: how many are not positive, and their total volume.
std::pair<int, double> brute_volumes(const KernelMesh& k) {
  int bad = 0;
  double sum = 0;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    const double v = tet_volume6(k, ie) / 6;
    bad += !(v > 0);
    sum += v;
  }
  return {bad, sum};
}

KernelMesh cube_file() {
  KernelMesh m;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m));
  return m;
}

// ---- kr_remsliver ----

struct Remover {
  CavityMesh c;
  int ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, niopt = 500, nsurf = 6, nfree = 0;
  std::vector<int> fxsurf = std::vector<int>(6, 0), slver, lefre, lefro, lpfro, ilsup, ifsup;
  std::vector<int> base;
  int idum[4] = {};
  double ddum[4] = {};

  explicit Remover(KernelMesh k) : c(std::move(k), 0) {
    const auto me = static_cast<std::size_t>(c.melem);
    slver.assign(me, 0);
    lefre.assign(me, 0);
    lefro.assign(me, 0);
    ilsup.assign(static_cast<std::size_t>(c.mesup), 0);
    ifsup.assign(static_cast<std::size_t>(c.mfsup), 0);
    lpfro.assign(static_cast<std::size_t>(c.mpoin), 0);
    base.assign(static_cast<std::size_t>(c.mpoin), 0);
    const double angle = 0.98;
    inssetangsliver(&niopt, c.iiopt.data(), c.diopt.data(), &angle);
  }
  KernelMesh& k() { return c.m(); }

  void measures() {
    const int one = 1, icrit = 1;
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &k().npoin, &k().nelem, &one, &k().nelem, k().im(),
            k().coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
            &icrit, &htar2);
  }
  // Flags over all elements; returns the number flagged.
  int flag() {
    int nsl33 = 0, nsl42 = 0, one = 1;
    kr_flagsliver(&niopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &k().npoin, &k().nelem,
                  k().coord.data(), k().im(), slver.data(), &nsl33, &nsl42, &one, &k().nelem);
    return nsl33 + nsl42;
  }
  std::string run() {
    return dravik::test::capture_stdout([&] {
      kr_remsliver(&niopt, c.iiopt.data(), c.diopt.data(), c.izor(), &ndimn, &nnode, &nconi,
                   &c.nconr, &nnmet, &c.melem, &c.mface, &k().npoin, &k().nelem, &k().nface,
                   &c.d.nboun, k().coord.data(), k().im(), k().ev(), k().bf(), k().lfasu.data(),
                   k().fs(), c.d.bconi.data(), c.bconr.data(), &nsurf, fxsurf.data(),
                   c.d.lpoib.data(), base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
                   c.fmark.data(), &c.mark, c.met.data(), c.colpoi.data(), c.coltet.data(),
                   c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                   &nfree, lefre.data(), idum, idum, idum, idum, ddum, ddum, ddum, idum, idum, idum,
                   idum, idum, ddum, idum, idum, idum, &c.mesup, c.elsup.data(), ilsup.data(),
                   &c.mfsup, c.fasup.data(), ifsup.data(), slver.data(), lpfro.data(),
                   lefro.data());
    });
  }
};

// The count before a label on the lines of the output, in order.
std::vector<double> values_before(const std::string& out, const std::string& label) {
  std::vector<double> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(label);
    if (at == std::string::npos) continue;
    v.push_back(std::stod(line.substr(0, at)));
  }
  return v;
}

TEST(RemSliver, WithoutSliversOneCountLineThenTheReport) {
  Remover r(cube_file());
  r.measures();
  ASSERT_EQ(r.flag(), 0);
  const std::string out = r.run();
  const auto counts = values_before(out, " sliver elements ");
  ASSERT_EQ(counts.size(), 1u) << out;
  EXPECT_EQ(counts[0], 0);
  // The smallest height follows the label.
  double hmin = 1e15;
  for (int ie = 1; ie <= r.k().nelem; ++ie) hmin = std::min(hmin, r.c.helem[ie - 1]);
  const auto line = out.substr(out.find(" sliver elements ") + 17);
  EXPECT_NEAR(std::stod(line), hmin, 1e-6 * hmin);
  EXPECT_EQ(out.find(" 4-2 swapgen "), std::string::npos);
  EXPECT_EQ(out.find(" re-inserted "), std::string::npos);
  EXPECT_EQ(values_before(out, " 3-3 slivers "), std::vector<double>{0});
  EXPECT_EQ(values_before(out, " 4-2 slivers "), std::vector<double>{0});
  EXPECT_EQ(r.fxsurf, std::vector<int>(6, 1));
  EXPECT_EQ(r.c.check(), "");
}

// The picture of the result has a fixed name: a default run leaves the folder alone, a run with
// the debug flag writes it.
TEST(RemSliver, TheResultIsPicturedOnlyUnderTheDebugFlag) {
  char tmpl[] = "/tmp/remsliverXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/box-std.meshb";
  for (int flag : {0, 1}) {
    Remover r(cube_file());
    r.measures();
    const int saved = dbugf;
    dbugf = flag;
    {
      dravik::test::InFolder here(dir);
      r.run();
    }
    dbugf = saved;
    EXPECT_EQ(access(file.c_str(), F_OK) == 0, flag == 1) << flag;
  }
  unlink(file.c_str());
  rmdir(tmpl);
}

// Interior vertices pulled, one after the other, close to the far face of a tetrahedron of their
// ball (to a fraction of their height above its centroid) wherever the whole ball stays
// positive; returns how many moved.
int flatten_interior(KernelMesh& k, double fraction) {
  std::vector<std::vector<int>> ball(static_cast<std::size_t>(k.npoin) + 1);
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int j = 1; j <= 4; ++j) ball[static_cast<std::size_t>(k.tet(j, ie))].push_back(ie);
  int moved = 0;
  for (int ip = 1; ip <= k.npoin; ++ip) {
    if (k.lpoib[static_cast<std::size_t>(ip - 1)] != 0) continue;
    const auto& b = ball[static_cast<std::size_t>(ip)];
    double* x = &k.coord[3 * static_cast<std::size_t>(ip - 1)];
    const double keep[3] = {x[0], x[1], x[2]};
    bool done = false;
    for (int ie : b) {
      double g[3] = {0, 0, 0};
      for (int j = 1; j <= 4; ++j)
        if (k.tet(j, ie) != ip)
          for (int c = 0; c < 3; ++c) g[c] += k.xyz(k.tet(j, ie))[c] / 3;
      for (int c = 0; c < 3; ++c) x[c] = g[c] + fraction * (keep[c] - g[c]);
      done = std::all_of(b.begin(), b.end(), [&](int e) { return tet_volume6(k, e) > 0; });
      if (done) break;
      std::copy(keep, keep + 3, x);
    }
    moved += done;
  }
  return moved;
}

TEST(RemSliver, FlattenedTetrahedraOfTheCubeAreRemovedValidly) {
  Remover r(cube_file());
  // The fixture numbers the boundary vertices: interior ones have lpoib 0.
  r.k().lpoib = r.c.d.lpoib;
  ASSERT_GT(flatten_interior(r.k(), 0.02), 1);
  r.measures();
  const int before = r.flag();
  ASSERT_GT(before, 0);
  const auto [bad0, vol0] = brute_volumes(r.k());
  ASSERT_EQ(bad0, 0);
  ASSERT_NEAR(vol0, 1.0, 1e-12);

  const std::string out = r.run();
  const auto counts = values_before(out, " sliver elements ");
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts[0], before) << out;
  EXPECT_NE(out.find(" 4-2 swapgen "), std::string::npos);
  const auto [bad, vol] = brute_volumes(r.k());
  EXPECT_EQ(bad, 0);
  EXPECT_NEAR(vol, 1.0, 1e-12);
  EXPECT_EQ(r.c.check(), "");
  // The final flags agree with a fresh flagging, and fewer remain than were injected.
  const auto left = values_before(out, " 3-3 slivers ")[0] + values_before(out, " 4-2 slivers ")[0];
  EXPECT_EQ(left, r.flag());
  EXPECT_LT(left, before) << out;
  // Every emptied element on the free list is deleted, and none twice.
  std::set<int> freed(r.lefre.begin(), r.lefre.begin() + r.nfree);
  EXPECT_EQ(static_cast<int>(freed.size()), r.nfree);
  for (int ie : freed) EXPECT_LE(r.k().tet(1, ie), 0) << ie;
  // Each live vertex's base holds it.
  for (int ie = 1; ie <= r.k().nelem; ++ie)
    if (r.k().tet(1, ie) > 0)
      for (int j = 1; j <= 4; ++j) {
        const int p = r.k().tet(j, ie), e = r.base[static_cast<std::size_t>(p - 1)];
        if (e == 0) continue;
        bool holds = false;
        for (int l = 1; l <= 4; ++l) holds |= r.k().tet(l, e) == p;
        EXPECT_TRUE(holds && r.k().tet(1, e) > 0) << p;
      }
}

// ---- swapfrsliver ----

// A pyramid over the apex c below a roof: the sliver (a, b, p, q) whose ridge p-q lies a
// little above its diagonal a-b, and the two tetrahedra (a, b, p, c), (a, b, q, c) under it.
// Faces 1 and 2 are the roof (a, p, q) and (b, q, p); element 1 is the sliver.
struct Roof {
  static constexpr int a = 1, b = 2, p = 3, q = 4, c = 5;
  CavityMesh m;
  int ndimn = 3, nnode = 4, ieslv = 1, nesup = 3, ierro = -1;
  std::vector<int> elsup{1, 2, 3};

  static KernelMesh build() {
    KernelMesh k;
    k.add_point(1, 0, 0);
    k.add_point(-1, 0, 0);
    k.add_point(0, 1, 0.05);
    k.add_point(0, -1, 0.05);
    k.add_point(0, 0, -1);
    k.add_tet(a, b, p, q);
    k.add_tet(a, b, p, c);
    k.add_tet(a, b, q, c);
    const int faces[6][3] = {{a, p, q}, {b, q, p}, {a, p, c}, {b, p, c}, {a, q, c}, {b, q, c}};
    double mid[3] = {0, 0, 0};
    for (int ip = 1; ip <= 5; ++ip)
      for (int d = 0; d < 3; ++d) mid[d] += k.xyz(ip)[d] / 5;
    for (const auto& f : faces) {
      // Outward: the polyhedron is convex, so away from its centroid.
      const double* x0 = k.xyz(f[0]);
      const double* x1 = k.xyz(f[1]);
      const double* x2 = k.xyz(f[2]);
      const double u[3] = {x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
      const double v[3] = {x2[0] - x0[0], x2[1] - x0[1], x2[2] - x0[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      const double out =
          n[0] * (x0[0] - mid[0]) + n[1] * (x0[1] - mid[1]) + n[2] * (x0[2] - mid[2]);
      if (out > 0)
        k.add_face(f[0], f[1], f[2], 1);
      else
        k.add_face(f[0], f[2], f[1], 1);
    }
    return k;
  }
  Roof() : m(build(), 0) {}

  int call(int ipoi1, int ipoi2, int iface, int iface2) {
    KernelMesh& k = m.m();
    return dravik::test::host_jump([&] {
      swapfrsliver(m.izor(), &ndimn, &nnode, &k.nelem, &k.nface, &k.npoin, &ipoi1, &ipoi2, &iface,
                   &iface2, k.coord.data(), k.im(), k.ev(), k.bf(), k.fs(), k.lfasu.data(), &ieslv,
                   &nesup, elsup.data(), m.met.data(), m.aface.data(), m.qface.data(), &ierro);
    });
  }
};

TEST(SwapFrSliver, CutsTheSliverOffTheSurface) {
  Roof r;
  ASSERT_EQ(r.m.check(), "");
  std::string out;
  int code = -1;
  out = dravik::test::capture_stdout([&] { code = r.call(Roof::p, Roof::q, 1, 2); });
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(r.ierro, 0) << out;
  KernelMesh& k = r.m.m();
  EXPECT_EQ(k.tet(1, 1), 0);
  // The two faces are now the sliver's lower faces.
  std::set<std::array<int, 3>> roof;
  for (int f = 1; f <= 2; ++f) {
    std::array<int, 3> t = {k.face(1, f), k.face(2, f), k.face(3, f)};
    std::sort(t.begin(), t.end());
    roof.insert(t);
  }
  const std::set<std::array<int, 3>> lower = {{Roof::a, Roof::b, Roof::p},
                                              {Roof::a, Roof::b, Roof::q}};
  EXPECT_EQ(roof, lower);
  const auto [bad, vol] = brute_volumes(k);
  EXPECT_EQ(bad, 0);
  EXPECT_NEAR(vol, 2.0 / 3, 1e-12);  // two thirds: base (a, b, c) of area 1, heights 1
  const auto edges = r.m.hash_edges();
  bool ab = false, pq = false;
  for (const auto& e : edges) {
    ab |= e[0] == Roof::a && e[1] == Roof::b;
    pq |= e[0] == Roof::p && e[1] == Roof::q;
  }
  EXPECT_TRUE(ab);
  EXPECT_FALSE(pq);
  // The full database (owners, links, hash, measures), with the sliver gone.
  EXPECT_EQ(r.m.check(), "");
}

TEST(SwapFrSliver, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    int ipoi1, ipoi2, iface, iface2, ierro;
    bool diagonal_in_hash;
  };
  const Case cases[] = {
      {"other diagonal already an edge", Roof::p, Roof::q, 1, 2, 4, true},
      {"edge not in the face", Roof::a, Roof::c, 1, 2, 1, false},
  };
  for (const Case& t : cases) {
    Roof r;
    if (t.diagonal_in_hash) {
      int edge[4] = {Roof::a, Roof::b, 0, 0}, e = 0;
      glovaddhashefr(r.m.izor(), edge, &e);
      ASSERT_EQ(e, 0);
    }
    const MeshSnapshot before(r.m);
    int code = -1;
    const std::string out =
        dravik::test::capture_stdout([&] { code = r.call(t.ipoi1, t.ipoi2, t.iface, t.iface2); });
    EXPECT_EQ(code, 0) << t.what;
    EXPECT_EQ(r.ierro, t.ierro) << t.what << out;
    EXPECT_TRUE(MeshSnapshot(r.m) == before) << t.what;
  }
}

// What the swap cannot repair ends the run with the topology code, after its report.
TEST(SwapFrSliver, BrokenCasesEndTheRunWithTheTopologyCode) {
  enum Break { kWrongSecondFace, kEdgeNotInHash, kStrangeFace };
  struct Case {
    Break what;
    const char* message;
  };
  const Case cases[] = {
      {kWrongSecondFace, "  ## ERROR: SWAPFRQ: WRONG FACE FOUND IFACE2 "},
      {kEdgeNotInHash, "  ## ERROR: SWAPFRSLIVER: CANNOT REMOVE EGE"},
      {kStrangeFace, "  ## ERROR: SWAPFRSLIVER: CANNOT ASSIGN "},
  };
  for (const Case& t : cases) {
    Roof r;
    int iface2 = 2;
    if (t.what == kWrongSecondFace) iface2 = 3;
    if (t.what == kEdgeNotInHash) {
      int lo = Roof::p, hi = Roof::q, old[4], e = 0;
      gloremhashefr(r.m.izor(), &lo, &hi, old, &e);
      ASSERT_EQ(e, 0);
    }
    if (t.what == kStrangeFace) {
      // Element 2 claims the sliver across its face opposite p, which the sliver does not hold.
      KernelMesh& k = r.m.m();
      for (int j = 1; j <= 4; ++j)
        if (k.tet(j, 2) == Roof::p) k.vois(j, 2) = 1;
    }
    int code = -1;
    const std::string out =
        dravik::test::capture_stdout([&] { code = r.call(Roof::p, Roof::q, 1, iface2); });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY) << t.message;
    EXPECT_NE(out.find(t.message), std::string::npos) << out;
  }
}

}  // namespace
