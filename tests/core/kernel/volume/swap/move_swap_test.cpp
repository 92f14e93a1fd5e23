// Swaps that make a planned move valid, on a three-tetrahedron bipyramid around the edge from
// the moving apex to the other: the target either inverts nothing, is made valid by turning the
// three tetrahedra into two, or stays invalid whatever is swapped. Volumes are recomputed by
// determinant, never read back from the operator.
#include "core/kernel/volume/swap/move_swap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"
#include "swap_cases.h"

namespace dravik::test {
namespace {

// Apex P = 1 above the triangle A B C (3, 4, 5), apex X = 2 below; the edge P-X pierces the
// triangle, and the tetrahedron (P, X, A, B) is the worst of the three around it.
struct Bipyramid {
  SwapMesh s;
  int mpoin;
  std::vector<int> lpoin, fbase, colpoi, elsup, ilsup;
  // Members, not locals of move(): a fatal exit jumps over that frame.
  std::vector<double> vlsup, qlsup, aface, qface;
  int nesup = 0;

  static KernelMesh build() {
    KernelMesh m;
    m.add_point(0, 0, 1);
    m.add_point(0, 0, -1);
    m.add_point(0.3, 0, 0);
    m.add_point(-0.5, 1, 0);
    m.add_point(-0.5, -1.2, 0);
    m.add_tet(1, 2, 3, 4);
    m.add_tet(1, 2, 4, 5);
    m.add_tet(1, 2, 5, 3);
    topo::add_hull_faces(m, [](const double*) { return 1; });
    return m;
  }

  Bipyramid() : s(build(), 10), mpoin(s.k.npoin + 1) {
    s.k.coord.resize(3 * mpoin, 0.0);
    s.met.resize(6 * mpoin, 0.0);
    s.score();
    for (int p = 1; p <= s.k.npoin; ++p) lpoin.push_back(p);
    fbase.assign(s.k.nboun, 0);
    for (int f = 1; f <= s.k.nface; ++f)
      for (int j = 1; j <= 3; ++j) fbase[s.k.lpoib[s.k.face(j, f) - 1] - 1] = f;
    colpoi.assign(mpoin, 0);
    elsup.assign(50, 0);
    ilsup.assign(50, 0);
    vlsup.assign(50, 0.0);
    qlsup.assign(50, 0.0);
    aface.assign(s.k.nface, 1.0);
    qface.assign(s.k.nface, 1.0);
  }

  // swap2mov of point ip towards target; returns ierro.
  int move(int ip, std::array<double, 3> target, int ielem = 1, int icolor = 0, int room = -1) {
    const int ndimn = 3, nnode = 4, mboun = 50, nconi = 6, nconr = 5, nsurf = 1, icrit = 1;
    const int mp = room < 0 ? mpoin : room, mesup = 50;
    int mface = s.k.nface, imem = -1, ierro = -1;
    int bconi[6 * 50] = {}, bsurf[4] = {};
    double bconr[5 * 50] = {}, dispw[8] = {}, grapw[24] = {}, metfd[48] = {}, field[8] = {};
    const double htar2 = 0.0, tolqua = 0.0, gqmax = 0.0;
    swap2mov(&ndimn, &nnode, &s.melem, &mp, &mboun, &mface, &s.k.npoin, &s.k.nelem, &s.k.nface,
             s.k.coord.data(), s.k.im(), s.k.ev(), s.k.bf(), s.k.fs(), s.k.lfasu.data(), &s.k.nboun,
             &nconi, &nconr, bconi, bconr, s.k.lpoib.data(), lpoin.data(), &nsurf, bsurf,
             s.met.data(), dispw, grapw, metfd, field, &ip, &ielem, target.data(), s.velem.data(),
             s.qelem.data(), aface.data(), qface.data(), &icrit, &htar2, &tolqua, &gqmax,
             s.k.base.data(), fbase.data(), s.k.fmark.data(), s.k.tmark.data(), &s.k.mark, &icolor,
             colpoi.data(), s.coltet.data(), &mesup, &nesup, elsup.data(), ilsup.data(),
             vlsup.data(), qlsup.data(), s.leswp.data(), &imem, &ierro);
    return ierro;
  }

  // Six times the volume of tetrahedron ie with point ip put at x.
  double moved_volume(int ie, int ip, const std::array<double, 3>& x) const {
    std::array<std::array<double, 3>, 4> v;
    for (int i = 0; i < 4; ++i) {
      const int q = s.k.tet(i + 1, ie);
      for (int c = 0; c < 3; ++c) v[i][c] = q == ip ? x[c] : s.k.xyz(q)[c];
    }
    double e[3][3];
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) e[i][c] = v[i + 1][c] - v[0][c];
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  }

  // The smallest six-fold volume over the live tetrahedra holding ip once ip stands at x.
  double worst_ball_volume(int ip, const std::array<double, 3>& x) const {
    double w = 1e300;
    for (int ie = 1; ie <= s.k.nelem; ++ie) {
      if (s.k.tet(1, ie) <= 0) continue;
      for (int i = 1; i <= 4; ++i)
        if (s.k.tet(i, ie) == ip) w = std::min(w, moved_volume(ie, ip, x));
    }
    return w;
  }

  // "" or the first germ or face owner that no longer names a live holder.
  std::string germs() const {
    const KernelMesh& k = s.k;
    auto holds = [&](int ie, int p) {
      if (ie < 1 || ie > k.nelem || k.tet(1, ie) <= 0) return false;
      for (int i = 1; i <= 4; ++i)
        if (k.tet(i, ie) == p) return true;
      return false;
    };
    for (int p = 1; p <= k.npoin; ++p)
      if (!holds(k.base[p - 1], p)) return "base of " + std::to_string(p);
    for (int f = 1; f <= k.nface; ++f) {
      const int t = k.face(4, f);
      bool named = false;
      for (int j = 1; j <= 4 && t >= 1 && t <= k.nelem; ++j) named |= k.vois(j, t) == -f;
      if (!named) return "owner of face " + std::to_string(f);
    }
    for (int p = 1; p <= k.npoin; ++p) {
      const int f = fbase[k.lpoib[p - 1] - 1];
      if (k.face(1, f) != p && k.face(2, f) != p && k.face(3, f) != p)
        return "fbase of " + std::to_string(p);
    }
    return "";
  }
};

TEST(SwapToMove, SwapsTheRingWhenThatMakesTheMoveValid) {
  Bipyramid b;
  const std::array<double, 3> target{0.61, 0.49, 0.82};
  const double before = b.s.volume();
  ASSERT_LT(b.worst_ball_volume(1, target), 0) << "the target must invert a tetrahedron";
  EXPECT_EQ(b.move(1, target), 0);
  EXPECT_EQ(b.s.k.nelem, 5) << "three around P-X become two, appended";
  int live = 0;
  for (int ie = 1; ie <= b.s.k.nelem; ++ie) {
    if (!b.s.live(ie)) continue;
    ++live;
    EXPECT_GT(tet_volume6(b.s.k, ie), 0) << ie;
    EXPECT_EQ(b.s.leswp[ie - 1], ie > 3 ? 1 : 0);
  }
  EXPECT_EQ(live, 2);
  EXPECT_GT(b.worst_ball_volume(1, target), 0);
  EXPECT_NEAR(b.s.volume(), before, 1e-12);
  EXPECT_EQ(b.s.check(), "");
  EXPECT_EQ(b.germs(), "");
  // The point itself stays.
  EXPECT_EQ(b.s.k.xyz(1)[2], 1.0);
}

TEST(SwapToMove, TargetInvertingNothingSwapsNothing) {
  Bipyramid b;
  const std::vector<int> intmat = b.s.k.intmat;
  EXPECT_EQ(b.move(1, {0.0, 0.05, 0.4}), 0);
  EXPECT_EQ(b.s.k.nelem, 3);
  EXPECT_EQ(b.s.k.intmat, intmat);
}

TEST(SwapToMove, TargetBeyondEveryRemedyGivesOneAndKeepsASoundMesh) {
  // Below the triangle: the only swap leaves P one tetrahedron that the target inverts, and
  // its edges at P all lie on the hull.
  Bipyramid b;
  const std::array<double, 3> target{0.6, 0.5, -0.3};
  EXPECT_EQ(b.move(1, target), 1);
  EXPECT_LT(b.worst_ball_volume(1, target), 0);
  EXPECT_EQ(b.s.check(), "");
  EXPECT_EQ(b.germs(), "");
}

TEST(SwapToMove, RefusalsBeforeAnySwap) {
  struct Case {
    const char* name;
    std::array<double, 3> target;
    int ielem, icolor, layer, ierro;
    const char* says;
  };
  const Case cases[] = {
      {"same position", {0, 0, 1}, 1, 0, 0, 1, "INITIAL AND TARGET POINT"},
      {"layer point kept", {0.61, 0.49, 0.82}, 1, 1, 7, 2, ""},
      {"layer colour off", {0.0, 0.05, 0.4}, 1, 0, 7, 0, ""},
      {"element deleted", {0.61, 0.49, 0.82}, 2, 0, 0, 3, ""},
  };
  for (const Case& c : cases) {
    Bipyramid b;
    b.colpoi[0] = c.layer;
    if (c.ielem == 2) b.s.k.tet(1, 2) = 0;
    const std::vector<int> intmat = b.s.k.intmat;
    int ierro = -1;
    const std::string out = capture_stdout([&] { ierro = b.move(1, c.target, c.ielem, c.icolor); });
    EXPECT_EQ(ierro, c.ierro) << c.name;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(b.s.k.intmat, intmat) << c.name;
  }
}

TEST(SwapToMove, NoTrialSlotEndsTheRunAsAFullBuffer) {
  Bipyramid b;
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] { b.move(1, {0.61, 0.49, 0.82}, 1, 0, b.s.k.npoin); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find("SWAP2MOV: INCREASE MPOIN"), std::string::npos);
}

}  // namespace
}  // namespace dravik::test
