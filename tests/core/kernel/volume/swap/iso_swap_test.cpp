// The Euclidean swaps and their improvement pass on the jittered cube: the pass keeps the mesh
// whole and never worse, leaves frozen elements and prescribed faces alone (the last one too,
// and rings that stop at one), compacts volel with the rest; the ring swap needs room only for
// the configuration it takes; no swap inverts a tetrahedron; undefined criteria end the run.
#include "core/kernel/volume/swap/iso_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/swap/candidate_quality.h"
#include "core/kernel/volume/swap/improvement_pass.h"
#include "core/kernel/volume/swap/swap_detail.h"
#include "host_jump.h"
#include "kernel_rows.h"
#include "swap_cases.h"

namespace dravik::test {
namespace {

using dravik::test::ndimn, dravik::test::nnode;
constexpr int iso_groups = 1;
using Face = std::array<int, 3>;

Face sorted(int a, int b, int c) {
  Face f{a, b, c};
  std::sort(f.begin(), f.end());
  return f;
}

// The pass's own arrays around a mesh.
struct Pass {
  KernelMesh k;
  int melem, mesup, nswat = -1;
  std::vector<int> esup1, lelem, brepf;
  std::vector<double> volel, quael, rheel;
  Pass(const KernelMesh& m, int extra) : k(m), melem(m.nelem + extra) {
    mesup = std::max(2 * melem, 4 * k.nelem);
    k.intmat.resize(4 * static_cast<std::size_t>(melem));
    k.esuel.assign(4 * static_cast<std::size_t>(melem), 0);
    esup1.assign(mesup, 0);
    lelem.assign(melem, 0);
    volel.assign(melem, 0.0);
    quael.assign(melem, 0.0);
    rheel.assign(melem, 0.0);
  }
  std::string run(int icrit, int isswp, int nblel, const std::vector<Face>& prescribed) {
    brepf.clear();
    for (const Face& f : prescribed) brepf.insert(brepf.end(), {f[0], f[1], f[2], 0});
    if (brepf.empty()) brepf.assign(4, 0);
    const int nrepf = static_cast<int>(prescribed.size());
    return capture_stdout([&] {
      code = host_jump([&] {
        isoimprswap(&ndimn, &nnode, &iso_groups, &isswp, &icrit, &melem, &mesup, &k.nelem, &k.npoin,
                    &nrepf, &nblel, k.im(), k.ev(), esup1.data(), lelem.data(), brepf.data(),
                    k.coord.data(), nullptr, volel.data(), quael.data(), rheel.data(), &nswat);
      });
    });
  }
  int code = 0;  // of the last run: 0, or the exit it ended with
  // The measure of every element, recomputed.
  std::vector<double> scores(int icrit, std::vector<double>* vol = nullptr) {
    std::vector<double> v(k.nelem), q(k.nelem);
    const int imimx = icrit == 3 ? 1 : 2;
    if (icrit == 1)
      isoquaelet(&ndimn, &nnode, &iso_groups, &k.npoin, &k.nelem, k.im(), k.coord.data(), nullptr,
                 v.data(), q.data());
    if (icrit == 2)
      isoqccelet(&ndimn, &nnode, &iso_groups, &k.npoin, &k.nelem, k.im(), k.coord.data(), nullptr,
                 v.data(), q.data());
    if (icrit >= 3)
      isoqmmelet(&ndimn, &nnode, &iso_groups, &k.npoin, &k.nelem, &imimx, k.im(), k.coord.data(),
                 nullptr, v.data(), q.data());
    if (vol != nullptr) *vol = v;
    return q;
  }
};

KernelMesh cube_mesh_jittered(unsigned seed = 11) {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  jitter_interior(m, 0.45, seed);
  return m;
}

// Every face of the live tetrahedra with the number of tetrahedra holding it.
std::map<Face, int> face_counts(const KernelMesh& k) {
  std::map<Face, int> n;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    for (const auto& f : kernel::lnofa)
      ++n[sorted(k.tet(f[0], ie), k.tet(f[1], ie), k.tet(f[2], ie))];
  }
  return n;
}

bool on_cube_side(const KernelMesh& k, const Face& f) {
  for (int axis = 0; axis < 3; ++axis)
    for (double side : {0.0, 1.0}) {
      bool all = true;
      for (int p : f) all &= std::fabs(k.xyz(p)[axis] - side) < 1e-12;
      if (all) return true;
    }
  return false;
}

// Interior faces of `before` that an unconstrained pass removed; the last `count` of them.
std::vector<Face> removed_faces(const KernelMesh& before, int icrit, int count) {
  Pass p(before, 3000);
  p.run(icrit, 0, 0, {});
  const auto after = face_counts(p.k);
  std::vector<Face> gone;
  for (const auto& [f, n] : face_counts(before))
    if (n == 2 && after.count(f) == 0) gone.push_back(f);
  if (static_cast<int>(gone.size()) > count) gone.erase(gone.begin(), gone.end() - count);
  return gone;
}

void expect_sound(Pass& p, double v0, const std::vector<Face>& prescribed, bool boundary_may_move) {
  const KernelMesh& k = p.k;
  double vol = 0;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    ASSERT_GT(k.tet(1, ie), 0) << "compacted";
    const double v6 = tet_volume6(k, ie);
    EXPECT_GT(v6, 0.0) << ie;
    EXPECT_NEAR(p.volel[ie - 1], v6, 1e-12) << ie;
    vol += v6 / 6;
    for (int j = 1; j <= 4; ++j) {
      const int n = k.vois(j, ie);
      EXPECT_GE(n, 0);
      if (n <= 0) continue;
      int back = 0;
      for (int l = 1; l <= 4; ++l) back += k.vois(l, n) == ie;
      EXPECT_EQ(back, 1) << ie << " " << n;
    }
  }
  EXPECT_NEAR(vol, v0, 1e-12 * v0);
  // Conforming: a face held once lies on the cube's sides or is prescribed.
  const auto counts = face_counts(k);
  const std::set<Face> kept(prescribed.begin(), prescribed.end());
  for (const auto& [f, n] : counts) {
    EXPECT_LE(n, 2);
    if (n == 1 && !kept.count(f)) {
      EXPECT_TRUE(on_cube_side(k, f));
    }
  }
  for (const Face& f : prescribed)
    EXPECT_EQ(counts.count(f), 1u) << f[0] << " " << f[1] << " " << f[2];
  (void)boundary_may_move;
}

TEST(ImprovementPass, KeepsTheMeshAndNeverWorsens) {
  const KernelMesh m = cube_mesh_jittered();
  double v0 = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) v0 += tet_volume6(m, ie) / 6;
  for (int icrit = 1; icrit <= 4; ++icrit) {
    SCOPED_TRACE(icrit);
    const std::vector<Face> prescribed = removed_faces(m, icrit, 3);
    ASSERT_FALSE(prescribed.empty());
    Pass p(m, 3000);
    const std::vector<double> q0 = p.scores(icrit);
    const double worst0 = *std::max_element(q0.begin(), q0.end());
    const int nblel = 25;
    const std::string out = p.run(icrit, 0, nblel, prescribed);
    EXPECT_NE(out.find(" exiting isoimprswap:"), std::string::npos) << out;
    EXPECT_NE(out.find(" in avoiswprpf: nrepf,nrest= "), std::string::npos);
    EXPECT_GT(p.nswat, 0);
    expect_sound(p, v0, prescribed, false);
    std::vector<double> vol;
    const std::vector<double> q1 = p.scores(icrit, &vol);
    EXPECT_LE(*std::max_element(q1.begin(), q1.end()), worst0);
    for (int ie = 1; ie <= p.k.nelem; ++ie) EXPECT_NEAR(p.quael[ie - 1], q1[ie - 1], 1e-12) << ie;
    for (int ie = 1; ie <= nblel; ++ie)
      for (int j = 1; j <= 4; ++j) EXPECT_EQ(p.k.tet(j, ie), m.tet(j, ie));
  }
}

// With boundary rings allowed, a ring that stops at a prescribed face is still left alone:
// re-triangulating one side of it would leave the other side non-conforming.
TEST(ImprovementPass, OpenRingsStoppingAtACutAreRefused) {
  const KernelMesh m = cube_mesh_jittered();
  double v0 = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) v0 += tet_volume6(m, ie) / 6;
  const std::vector<Face> prescribed = removed_faces(m, 1, 12);
  Pass p(m, 3000);
  p.run(1, 1, 0, prescribed);
  expect_sound(p, v0, prescribed, true);
}

TEST(ImprovementPass, NothingMarkedAndUndefinedCriterion) {
  const KernelMesh m = cube_mesh_jittered();
  Pass p(m, 1000);
  const std::string out = p.run(1, 0, m.nelem, {});
  EXPECT_NE(out.find(" possible elements marked for swapping= "), std::string::npos);
  EXPECT_EQ(out.find(" exiting isoimprswap:"), std::string::npos);
  EXPECT_EQ(p.nswat, -1);
  Pass q(m, 1000);
  const std::string msg = q.run(5, 0, 0, {});
  EXPECT_EQ(q.code, 15);
  EXPECT_NE(msg.find(" error in isoimprswp: icrit= "), std::string::npos) << msg;
}

// Compaction carries volel and renumbers the neighbours.
TEST(IsoSwap, CompactionCarriesEverything) {
  KernelMesh m = cube_mesh_jittered();
  SwapMesh s(m, 10);
  const int nold = s.k.nelem;
  std::vector<int> lelem(nold), lele1(nold);
  std::vector<double> velem(nold);
  std::vector<double> volel(s.velem);
  for (int ie = 1; ie <= nold; ++ie) {
    s.qelem[ie - 1] = ie;
    volel[ie - 1] = 10.0 * ie;
    s.leswp[ie - 1] = ie % 3;
  }
  // Delete a tetrahedron with no neighbour links left to it.
  const int gone = 7;
  for (int j = 1; j <= 4; ++j) {
    const int n = s.k.vois(j, gone);
    if (n > 0)
      for (int l = 1; l <= 4; ++l)
        if (s.k.vois(l, n) == gone) s.k.vois(l, n) = 0;
    s.k.tet(j, gone) = s.k.vois(j, gone) = 0;
  }
  const KernelMesh before = s.k;
  swap::compact_elements(nnode, s.k.nelem, 1, s.k.im(), s.k.ev(), s.leswp.data(), lelem.data(),
                         lele1.data(), s.qelem.data(), velem.data(), volel.data());
  ASSERT_EQ(s.k.nelem, nold - 1);
  for (int ie = 1; ie <= s.k.nelem; ++ie) {
    const int old = ie < gone ? ie : ie + 1;
    EXPECT_EQ(s.qelem[ie - 1], old);
    EXPECT_EQ(volel[ie - 1], 10.0 * old);
    EXPECT_EQ(velem[ie - 1], old);
    EXPECT_EQ(s.leswp[ie - 1], old % 3);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(s.k.tet(j, ie), before.tet(j, old));
      const int n = before.vois(j, old);
      EXPECT_EQ(s.k.vois(j, ie), n <= 0 ? n : n < gone ? n : n - 1);
    }
  }
}

// A 4-4 ring swap needs room for its 4 new tetrahedra, not for all 8 candidates; without room
// for those it swaps nothing (and the run goes on).
TEST(IsoSwap, RingSwapRoom) {
  // Four tall tetrahedra around the edge (1, 2): the ring swap shortens them.
  KernelMesh f;
  f.add_point(0, 0, -2);
  f.add_point(0, 0, 2);
  for (int k = 0; k < 4; ++k) f.add_point(std::cos(k * M_PI / 2), std::sin(k * M_PI / 2), 0);
  for (int k = 0; k < 4; ++k) f.add_tet(1, 2, 3 + k, 3 + (k + 1) % 4);
  topo::add_hull_faces(f, [](const double*) { return 1; });
  for (int extra : {3, 4}) {
    SwapMesh s(f, extra);
    std::vector<double> q(4), v(4);
    const int four = 4;
    isoquaelet(&ndimn, &nnode, &iso_groups, &s.k.npoin, &four, s.k.im(), s.k.coord.data(), nullptr,
               s.velem.data(), s.qelem.data());
    int iswap = -1, nerng = 0;
    const int ielem = 1, kedel = 0, itest = 0, isswp = 0, icrit = 1;
    isoswap3def(&ndimn, &nnode, &iso_groups, &s.melem, &s.k.nelem, &s.k.npoin, &ielem, &kedel,
                &itest, &isswp, &icrit, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(),
                nullptr, s.velem.data(), s.qelem.data(), &iswap, &nerng);
    EXPECT_EQ(iswap > 0, extra == 4) << extra;
    EXPECT_EQ(s.k.nelem, extra == 4 ? 8 : 4);
  }
}

TEST(IsoSwap, FaceSwapNeverInvertsAndNeedsRoom) {
  KernelMesh m = inverting_pair();
  SwapMesh s(m, 5);
  s.qelem[0] = s.qelem[1] = -0.04;
  const int ielem = 1, kfael = 0, itest = 0, icrit = 4;
  int iswap = -1;
  isoswap3d23(&ndimn, &nnode, &iso_groups, &s.melem, &s.k.nelem, &s.k.npoin, &ielem, &kfael, &itest,
              &icrit, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(), nullptr, s.velem.data(),
              s.qelem.data(), &iswap);
  EXPECT_EQ(iswap, 0);
  EXPECT_EQ(s.k.nelem, 2);
  // A pair that swaps gladly (two flat halves of a bipyramid), but no slot left.
  KernelMesh b;
  b.add_point(0, 0, 0);
  b.add_point(1, 0, 0);
  b.add_point(0.5, std::sqrt(3.0) / 2, 0);
  b.add_point(0.5, std::sqrt(3.0) / 6, 0.05);
  b.add_point(0.5, std::sqrt(3.0) / 6, -0.05);
  b.intmat = {1, 2, 3, 4, 2, 1, 3, 5};
  b.nelem = 2;
  b.esuel = {0, 0, 0, 2, 0, 0, 0, 1};
  for (int extra : {0, 1}) {
    SwapMesh t(b, extra);
    const int two = 2, aspect = 1;  // 40.3 before, 24.3 after
    isoquaelet(&ndimn, &nnode, &iso_groups, &t.k.npoin, &two, t.k.im(), t.k.coord.data(), nullptr,
               t.velem.data(), t.qelem.data());
    isoswap3d23(&ndimn, &nnode, &iso_groups, &t.melem, &t.k.nelem, &t.k.npoin, &ielem, &kfael,
                &itest, &aspect, t.k.im(), t.k.ev(), t.leswp.data(), t.k.coord.data(), nullptr,
                t.velem.data(), t.qelem.data(), &iswap);
    EXPECT_EQ(iswap > 0, extra == 1);
    EXPECT_EQ(t.k.nelem, 2 + extra);
  }
}

TEST(IsoSwap, FlatnessOfTheBoundary) {
  // A flat square (diagonal 1-2, other corners 3, 4) and the same folded along the diagonal.
  for (double lift : {0.0, 0.5}) {
    const std::vector<double> c = {0, 0, 0, 1, 1, 0, 1, 0, lift, 0, 1, lift};
    const int p1 = 1, p2 = 2, p3 = 3, p4 = 4, npoin = 4;
    const double tosca = 0.9;
    int ierro = -1;
    chknormsuswi(&ndimn, &npoin, &p1, &p2, &p3, &p4, c.data(), &tosca, &ierro);
    EXPECT_EQ(ierro, lift == 0.0 ? 0 : 1);
  }
}

}  // namespace
}  // namespace dravik::test
