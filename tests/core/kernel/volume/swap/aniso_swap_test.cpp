// The metric edge and face swaps on the jittered cube under cube.sol's metric: tests that
// change nothing, applied swaps that lower the worst quality and keep the mesh sound, the
// element capacity, the criteria whose measures must still be computed, and the fatal ends.
#include "core/kernel/volume/swap/aniso_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "host_jump.h"
#include "kernel_rows.h"
#include "swap_cases.h"

namespace dravik::test {
namespace {

using dravik::test::ndimn, dravik::test::nnode;
constexpr int nungg = 6;

SwapMesh metric_cube(int extra = 4000) {
  SwapMesh s = jittered_cube(extra);
  s.met = read_sol_metric(data_path("cube.sol"));
  s.score();
  return s;
}

struct Call {
  int iswap = -1, nerng = -1, imem = -1;
  double qbest = -1;
  int npos[3] = {0, 0, 0};
};

Call edge_swap(SwapMesh& s, int ie, int itest, int icrit, int melem = -1, double hloc2 = 0.0) {
  Call c;
  const int kedel = 0, isswp = 0, m = melem < 0 ? s.melem : melem;
  aisoswap3def(&ndimn, &nnode, &nungg, &m, &s.k.nelem, &s.k.npoin, &ie, &kedel, &itest, &isswp,
               &icrit, &hloc2, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(), s.met.data(),
               s.velem.data(), s.qelem.data(), s.helem.data(), &c.iswap, &c.qbest, &c.nerng,
               &c.imem);
  return c;
}

Call face_swap(SwapMesh& s, int ie, int itest, int icrit, int melem = -1) {
  Call c;
  const int kfael = 0, m = melem < 0 ? s.melem : melem;
  const double hloc2 = 0.0;
  aisoswap3d23(&ndimn, &nnode, &nungg, &m, &s.k.nelem, &s.k.npoin, &ie, &kfael, &itest, &icrit,
               &hloc2, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(), s.met.data(),
               s.velem.data(), s.qelem.data(), s.helem.data(), c.npos, &c.iswap, &c.qbest, &c.imem);
  return c;
}

struct Arrays {
  int nelem;
  std::vector<int> intmat, esuel, leswp;
  std::vector<double> velem, qelem, helem;
  explicit Arrays(const SwapMesh& s)
      : nelem(s.k.nelem),
        intmat(s.k.intmat),
        esuel(s.k.esuel),
        leswp(s.leswp),
        velem(s.velem),
        qelem(s.qelem),
        helem(s.helem) {}
  bool operator==(const Arrays& o) const {
    return nelem == o.nelem && intmat == o.intmat && esuel == o.esuel && leswp == o.leswp &&
           velem == o.velem && qelem == o.qelem && helem == o.helem;
  }
};

TEST(AnisoSwap, TestModeChangesNothing) {
  SwapMesh s = metric_cube();
  const Arrays before(s);
  int found = 0;
  for (int ie : s.worst_first()) {
    found += edge_swap(s, ie, 1, 1).iswap > 0;
    found += face_swap(s, ie, 1, 1).iswap > 0;
    if (found > 20) break;
  }
  EXPECT_GT(found, 0);
  EXPECT_TRUE(Arrays(s) == before);
}

// Applied swaps lower the worst quality of what they replace, and the new elements carry
// their own measures.
TEST(AnisoSwap, AppliedSwapsImprove) {
  SwapMesh s = metric_cube();
  const double v0 = s.volume();
  int edges = 0, faces = 0;
  for (int ie : s.worst_first()) {
    if (!s.live(ie)) continue;
    const double q0 = s.qelem[ie - 1];
    const int nele0 = s.k.nelem;
    // Faces first on every other tetrahedron, so that both kinds get their turn.
    const bool face_first = (edges + faces) % 2 == 0;
    if (face_first) {
      const Call f = face_swap(s, ie, 0, 1);
      if (f.iswap > 0) {
        ++faces;
        EXPECT_EQ(s.k.nelem, nele0 + 1);
        double worst = 0;
        for (int n : f.npos) worst = std::max(worst, s.qelem[n - 1]);
        EXPECT_LT(worst, q0);
        EXPECT_EQ(worst, f.qbest);
        for (int n : f.npos) reown_faces(s.k, n, n);
        continue;
      }
    }
    const Call e = edge_swap(s, ie, 0, 1);
    if (e.iswap > 0) {
      ++edges;
      double worst = 0;
      for (int n = nele0 + 1; n <= s.k.nelem; ++n) worst = std::max(worst, s.qelem[n - 1]);
      EXPECT_LT(worst, q0);
      EXPECT_EQ(worst, e.qbest);
      EXPECT_EQ(s.k.tet(1, ie), 0);
      reown_faces(s.k, nele0 + 1, s.k.nelem);
    }
    if (edges + faces >= 60) break;
  }
  EXPECT_GT(edges, 0);
  EXPECT_GT(faces, 0);
  EXPECT_EQ(s.check(), "");
  EXPECT_NEAR(s.volume(), v0, 1e-12 * v0);
  EXPECT_EQ(s.measures_current(), "");
}

// A closed ring of `size` around an interior edge: its record.
struct RingOf {
  int ielem = 0, ipoi1 = 0, ipoi2 = 0, nerng = 0, nside = 0, nface = 0, iopen = 0;
  std::vector<int> lerng = std::vector<int>(101), bside = std::vector<int>(202),
                   bface = std::vector<int>(1010);
};

// The first closed ring of `size` from a tetrahedron after `after`.
RingOf find_ring(SwapMesh& s, int size, int after = 0) {
  RingOf r;
  for (int ie = after + 1; ie <= s.k.nelem; ++ie)
    for (const auto& row : kernel::lnoed_oriented) {
      if (!s.live(ie)) continue;
      r.ipoi1 = s.k.tet(row[0], ie);
      r.ipoi2 = s.k.tet(row[1], ie);
      int p3 = s.k.tet(row[2], ie), p4 = s.k.tet(row[3], ie);
      const int merng = 101, mside = 101, mface = 202;
      int ienf1 = 0, ienf2 = 0, ierro = 0;
      isoswapring(&nnode, &s.k.nelem, &s.k.npoin, &ie, &r.ipoi1, &r.ipoi2, &p3, &p4, s.k.im(),
                  s.k.ev(), s.leswp.data(), &merng, &mside, &mface, &r.nerng, &r.nside, &r.nface,
                  r.lerng.data(), r.bside.data(), r.bface.data(), &ienf1, &ienf2, &r.iopen, &ierro);
      if (ierro == 0 && r.iopen == 0 && r.nerng == size) {
        r.ielem = ie;
        return r;
      }
    }
  r.ielem = 0;
  return r;
}

int ring_swap(SwapMesh& s, RingOf& r, int icrit, int melem, int itest, int* imem) {
  const double htar2 = -1.0;
  const int iprt = 0, merng = 101, mside = 101, mface = 202;
  int iswap = 0;
  double qbest = 0;
  aisoswap3dge(&ndimn, &nnode, &nungg, &icrit, &htar2, &melem, &s.k.nelem, &s.k.npoin, &r.ipoi1,
               &r.ipoi2, &r.iopen, &iprt, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(),
               s.met.data(), s.velem.data(), s.qelem.data(), s.helem.data(), &merng, &mside, &mface,
               &r.nerng, &r.nside, &r.nface, r.lerng.data(), r.bside.data(), r.bface.data(), &itest,
               &iswap, &qbest, imem);
  return iswap;
}

TEST(AnisoSwap, NoRoomChangesNothing) {
  SwapMesh s = metric_cube();
  RingOf r = find_ring(s, 6);
  ASSERT_GT(r.ielem, 0);
  const Arrays before(s);
  int imem = 0;
  EXPECT_EQ(ring_swap(s, r, 1, s.k.nelem + 20, 0, &imem), 0);
  EXPECT_EQ(imem, 1);
  EXPECT_TRUE(Arrays(s) == before);
  const Call f = face_swap(s, s.worst_first()[0], 0, 1, s.k.nelem);
  EXPECT_EQ(f.imem, 1);
  EXPECT_EQ(f.iswap, 0);
  EXPECT_TRUE(Arrays(s) == before);
}

// Criteria 0, 3 and 4 score no height (and 0 no quality): the new elements still get theirs.
TEST(AnisoSwap, VolumeAndShapeCriteriaStoreComputedMeasures) {
  for (int icrit : {0, 3, 4}) {
    SCOPED_TRACE(icrit);
    SwapMesh s = metric_cube();
    int swapped = 0;
    for (RingOf r = find_ring(s, 4); r.ielem > 0 && swapped < 5; r = find_ring(s, 4, r.ielem)) {
      // The ring's values in the measure the criterion reads: any configuration passes.
      if (icrit > 0)
        for (int i = 0; i < r.nerng; ++i) s.qelem[r.lerng[i] - 1] = 2.0;
      const int nele0 = s.k.nelem;
      int imem = 0;
      if (ring_swap(s, r, icrit, s.melem, 0, &imem) != 1) continue;
      ++swapped;
      SwapMesh fresh = s;
      fresh.score();
      for (int e = nele0 + 1; e <= s.k.nelem; ++e) {
        EXPECT_GT(s.velem[e - 1], 0.0);
        EXPECT_NEAR(s.helem[e - 1], fresh.helem[e - 1], 1e-12 * fresh.helem[e - 1]);
        if (icrit == 0) {
          EXPECT_NEAR(s.qelem[e - 1], fresh.qelem[e - 1], 1e-9 * fresh.qelem[e - 1]);
        }
        EXPECT_EQ(s.leswp[e - 1], 1);
      }
      reown_faces(s.k, nele0 + 1, s.k.nelem);
    }
    EXPECT_GT(swapped, 0);
    EXPECT_EQ(s.check(), "");
  }
}

// A 2-3 swap whose first new tetrahedron would be inverted: under the largest-dihedral
// criterion with a negative old worst value the inverted one would score 2 x that value and
// pass. No swap.
TEST(AnisoSwap, NeverInvertsATetrahedron) {
  KernelMesh m = inverting_pair();
  SwapMesh s(m, 10);
  s.qelem[0] = s.qelem[1] = -0.04;
  for (int icrit : {3, 4}) {
    const Call f = face_swap(s, 1, 0, icrit);
    EXPECT_EQ(f.iswap, 0);
    EXPECT_EQ(s.k.nelem, 2);
  }
}

TEST(AnisoSwap, AppendingVariantsListFreedSlots) {
  SwapMesh s = metric_cube();
  std::vector<int> lefre(s.melem, 0);
  int nefre = 0;
  bool edge_done = false, face_done = false;
  for (int ie : s.worst_first()) {
    if (!s.live(ie) || (edge_done && face_done)) continue;
    const int nele0 = s.k.nelem, kedel = 0, itest = 0, isswp = 0, icrit = 1;
    const double hloc2 = 0.0;
    Call c;
    if (!edge_done) {
      aisoswap3defnew(&ndimn, &nnode, &nungg, &s.melem, &s.k.nelem, &s.k.npoin, &ie, &kedel, &itest,
                      &isswp, &icrit, &hloc2, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(),
                      s.met.data(), s.velem.data(), s.qelem.data(), s.helem.data(), &c.iswap,
                      &c.qbest, &c.nerng, &nefre, lefre.data(), &c.imem);
      if (c.iswap > 0) {
        edge_done = true;
        EXPECT_EQ(nefre, c.nerng);
        for (int k = 0; k < nefre; ++k) EXPECT_EQ(s.k.tet(1, lefre[k]), 0);
        reown_faces(s.k, nele0 + 1, s.k.nelem);
        continue;
      }
    }
    if (!face_done) {
      const int before = nefre;
      aisoswap3d23new(&ndimn, &nnode, &nungg, &s.melem, &s.k.nelem, &s.k.npoin, &ie, &kedel, &itest,
                      &icrit, &hloc2, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(),
                      s.met.data(), s.velem.data(), s.qelem.data(), s.helem.data(), c.npos,
                      &c.iswap, &c.qbest, &nefre, lefre.data(), &c.imem);
      if (c.iswap > 0) {
        face_done = true;
        EXPECT_EQ(s.k.nelem, nele0 + 3);
        EXPECT_EQ(nefre, before + 2);
        EXPECT_EQ(lefre[before], ie);
        EXPECT_EQ(s.k.tet(1, ie), 0);
        EXPECT_EQ(c.npos[0], nele0 + 2);
        reown_faces(s.k, nele0 + 1, s.k.nelem);
      }
    }
  }
  EXPECT_TRUE(edge_done);
  EXPECT_TRUE(face_done);
  // Freed slots are blank or marked free; the rest is sound once they are out of the way.
  for (int k = 0; k < nefre; ++k)
    for (int j = 1; j <= 4; ++j) s.k.tet(j, lefre[k]) = 0;
  EXPECT_EQ(s.check(), "");
}

TEST(AnisoSwap, UndefinedCriteriaEndTheRun) {
  SwapMesh s = metric_cube();
  RingOf r = find_ring(s, 3);
  ASSERT_GT(r.ielem, 0);
  struct Case {
    int icrit;
    const char* text;
  };
  for (const Case& c : {Case{5, " error in isoswap3dge: icrit= "},
                        Case{2, "  ## ERROR: QUALTET: QUALITY CRITERIA UNDEFINED "},
                        Case{-2, "  ## ERROR: WRONG ICMAX IN SWAP "}}) {
    RingOf copy = r;
    int code = 0, imem = 0;
    const std::string out = capture_stdout(
        [&] { code = host_jump([&] { ring_swap(s, copy, c.icrit, s.melem, 0, &imem); }); });
    EXPECT_EQ(code, 15) << c.icrit;
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
  }
  int code = 0;
  // Found before the jump, whose skipped destructors would leak the list.
  const int worst = s.worst_first()[0];
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { face_swap(s, worst, 0, 7); }); });
  EXPECT_EQ(code, 15);
  EXPECT_NE(out.find(" error in isoswap3d23: icrit= "), std::string::npos) << out;
}

}  // namespace
}  // namespace dravik::test
