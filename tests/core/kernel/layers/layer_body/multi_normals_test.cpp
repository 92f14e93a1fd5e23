// The earlier ridge and corner routines: height factors at ridges, one more normal at a point,
// face groups around a point, edge vectors and volume angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "host_jump.h"

namespace {

// Two faces on the edge (1, 2) along y: A = (1, 2, 3) in z = 0 with the volume above, and
// B = (2, 1, 4) whose off-edge vertex 4 and inward normal are given.
struct Hinge {
  std::vector<double> coord{0, 0, 0, 0, 1, 0, 1, 0.5, 0};
  std::vector<int> faces{1, 2, 3, 0, 2, 1, 4, 0};
  std::vector<int> links{0, 0, 2, 0, 0, 0, 1, 0};
  std::vector<double> rface{0, 0, 1};
  Hinge(double ax, double az, double nx, double nz) {
    coord.insert(coord.end(), {ax, 0.5, az});
    rface.insert(rface.end(), {nx, 0, nz});
  }
  double angle(int ifa, int ie, int* ierro) {
    int ndimn = 3, nnode = 4, npoin = 4, nface = 2;
    return angedge(&ndimn, &nnode, &npoin, &nface, coord.data(), faces.data(), links.data(),
                   rface.data(), &ifa, &ie, ierro);
  }
};

TEST(VolumeAngle, ConvexConcaveAndBentEdges) {
  const double c30 = std::cos(M_PI / 6), s30 = 0.5;
  struct Case {
    const char* what;
    Hinge h;
    double want;
  };
  const std::vector<Case> cases = {
      {"convex 90 degrees", Hinge(0, -1, -1, 0), 270},
      {"concave 90 degrees", Hinge(0, 1, 1, 0), 90},
      {"30-degree convex bend", Hinge(-c30, -s30, -s30, c30), 210},
      {"flat", Hinge(-1, 0, 0, 1), 180},
  };
  for (Case k : cases) {
    int ierro = 0;
    EXPECT_NEAR(k.h.angle(1, 3, &ierro), k.want, 1e-9) << k.what;
    EXPECT_NEAR(k.h.angle(2, 3, &ierro), k.want, 1e-9) << k.what << " from the other face";
    EXPECT_EQ(ierro, 0);
  }
  Hinge h(0, -1, -1, 0);
  int ierro = 0;
  EXPECT_EQ(h.angle(1, 1, &ierro), 180);  // no neighbour across edge 1
  EXPECT_EQ(ierro, 1);
}

TEST(EdgeVector, PointsAwayFromTheGivenEnd) {
  std::vector<double> coord{0, 0, 0, 3, 4, 0};
  int ndimn = 3, npoin = 2, ip = 2, iv1 = 1, iv2 = 2, iednor[2], ierro = -1;
  double d[3];
  edgvec(&ndimn, &npoin, coord.data(), &ip, &iv1, &iv2, iednor, d, &ierro);
  EXPECT_EQ(iednor[0], 2);
  EXPECT_EQ(iednor[1], 1);
  EXPECT_NEAR(d[0], -0.6, 1e-15);
  EXPECT_NEAR(d[1], -0.8, 1e-15);
  EXPECT_EQ(ierro, 0);
  iv1 = 2;
  edgvec(&ndimn, &npoin, coord.data(), &ip, &iv1, &iv2, iednor, d, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 0.0);
}

// A ridge of two faces meeting at 90 degrees (convex), both ends layer points with one normal.
struct Ridge {
  Hinge h{0, -1, -1, 0};
  int ndimn = 3, nnode = 4, npoin = 4, nfabo = 2, nedge = 1, mark = 0, mldat = 9, nplay = 2,
      nlnor = 2;
  std::vector<int> lfabo{1, 1}, pmark = std::vector<int>(4, 0), fmark{0, 0}, inpoed{1, 2}, ledge{4},
                                bldat = std::vector<int>(18, 0), bllnk{1, 2, 0, 0},
                                esufa{0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<double> blnor, blsiz{0.1, 0.1}, blfac{1, 1};
  explicit Ridge(const std::vector<double>& nor, Hinge hinge = Hinge(0, -1, -1, 0))
      : h(hinge), blnor(nor) {
    for (int p = 1; p <= 2; ++p) {
      bldat[9 * (p - 1)] = p;
      bldat[9 * (p - 1) + 1] = 1;
      bldat[9 * (p - 1) + 2] = 1;
      bldat[9 * (p - 1) + 3] = p;
    }
  }
  std::string run() {
    return dravik::test::capture_stdout([&] {
      kr_cornorsiz(&ndimn, &nnode, &npoin, &nfabo, &nedge, h.coord.data(), h.faces.data(),
                   h.links.data(), esufa.data(), h.rface.data(), lfabo.data(), &mark, pmark.data(),
                   fmark.data(), inpoed.data(), ledge.data(), &mldat, &nplay, &nlnor, bldat.data(),
                   bllnk.data(), blnor.data(), blsiz.data(), blfac.data());
    });
  }
};

TEST(CornerHeights, BisectorOfARightAngleIsCappedAt141) {
  const double r = 1 / std::sqrt(2.0);
  Ridge c({-r, 0, r, -r, 0, r});
  c.run();
  EXPECT_NEAR(c.blfac[0], 1.41, 1e-12);
  EXPECT_NEAR(c.blfac[1], 1.41, 1e-12);
  // Leaning 30 degrees from the top face: (1/cos 30 + 1/cos 60) / 2 below the cap.
  const double s = 0.5, k = std::cos(M_PI / 6);
  Ridge d({-s, 0, k, -s, 0, k});
  d.run();
  EXPECT_NEAR(d.blfac[0], 1.41, 1e-12);
  // A 30-degree bend, the normal on its bisector: 1 / cos 15 degrees, below the cap.
  const double c15 = std::cos(M_PI / 12), s15 = std::sin(M_PI / 12);
  Ridge e({-s15, 0, c15, -s15, 0, c15}, Hinge(-k, -s, -s, k));
  e.run();
  EXPECT_NEAR(e.blfac[0], 1 / c15, 1e-12);
  EXPECT_NEAR(e.blfac[1], 1 / c15, 1e-12);
}

TEST(CornerHeights, ANormalSeeingNoFaceKeepsAFactorOfOne) {
  const double r = 1 / std::sqrt(2.0);
  Ridge c({r, 0, -r, r, 0, -r});
  const std::string out = c.run();
  EXPECT_NE(out.find("  ## ERROR: SIZCOR: A SIZE CORRECTION FAILED (1)"), std::string::npos);
  EXPECT_EQ(c.blfac[0], 1.0);
  EXPECT_EQ(c.blfac[1], 1.0);
}

// A flat fan of six faces around vertex 1; spokes 1 and 4 are opening ridges.
struct Fan {
  int ndimn = 3, nnode = 4, npoin = 7, nface = 6, nedge = 6, mark = 0, ip = 1, iopen = 0, ifa01 = 2,
      ifa02 = 0, mlist = 10, nlist = 0, chkco = 0;
  std::vector<double> coord{0, 0, 0}, rface;
  std::vector<int> faces, links, esufa, ledge{4, 0, 0, 4, 0, 0}, lface{0, 0, 0, 0, 0, 0},
      fmark{0, 0, 0, 0, 0, 0}, list = std::vector<int>(10, 0);
  Fan() {
    for (int k = 0; k < 6; ++k) {
      coord.insert(coord.end(), {std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), 0});
      const int a = 2 + k, b = 2 + (k + 1) % 6;
      faces.insert(faces.end(), {1, a, b, 0});
      links.insert(links.end(), {0, 1 + (k + 1) % 6, 1 + (k + 5) % 6, 0});
      esufa.insert(esufa.end(), {0, 1 + (k + 1) % 6, 1 + k, 0});
      rface.insert(rface.end(), {0, 0, 1});
    }
  }
  std::vector<int> group() {
    blgroup0(&ndimn, &nnode, &npoin, &nface, &nedge, coord.data(), faces.data(), links.data(),
             esufa.data(), ledge.data(), rface.data(), lface.data(), &mark, fmark.data(), &ip,
             &iopen, &ifa01, &ifa02, &mlist, &nlist, list.data(), &chkco);
    std::vector<int> g(list.begin(), list.begin() + nlist);
    std::sort(g.begin(), g.end());
    return g;
  }
};

TEST(FaceGroups, OpeningRidgesCutTheFan) {
  Fan f;
  EXPECT_EQ(f.group(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f.chkco, 0);
  Fan g;
  g.ifa01 = 5;
  EXPECT_EQ(g.group(), (std::vector<int>{4, 5, 6}));
  // With iopen, a face leaning more than about 45.6 degrees stops the group.
  Fan h;
  h.iopen = 1;
  h.rface[3 * 2] = std::sin(0.8);
  h.rface[3 * 2 + 2] = std::cos(0.8);
  EXPECT_EQ(h.group(), (std::vector<int>{1, 2}));
  EXPECT_EQ(h.chkco, 1);
}

// blgroup1 on the hinge from face A: the volume angle decides whether B joins.
std::vector<int> hinge_group(Hinge h, int iopen, int* chkco) {
  int ndimn = 3, nnode = 4, npoin = 4, nface = 2, nedge = 0, mark = 0, ip = 1, ifa01 = 1, ifa02 = 0,
      mlist = 4, nlist = 0;
  std::vector<int> lface{0, 0}, fmark{0, 0}, list(4, 0);
  *chkco = 0;
  blgroup1(&ndimn, &nnode, &npoin, &nface, &nedge, h.coord.data(), h.faces.data(), h.links.data(),
           h.rface.data(), lface.data(), &mark, fmark.data(), &ip, &iopen, &ifa01, &ifa02, &mlist,
           &nlist, list.data(), chkco);
  list.resize(nlist);
  return list;
}

TEST(FaceGroups, VolumeAnglesCutOrWaiveTheGroup) {
  const double c30 = std::cos(M_PI / 6);
  const double c50 = std::cos(50 * M_PI / 180), s50 = std::sin(50 * M_PI / 180);
  struct Case {
    const char* what;
    Hinge h;
    int iopen;
    std::vector<int> want;
    int chkco;
  };
  const std::vector<Case> cases = {
      {"convex 90 degrees (270) cuts", Hinge(0, -1, -1, 0), 0, {1}, 0},
      {"concave 90 degrees (90) joins, lean test waived", Hinge(0, 1, 1, 0), 1, {1, 2}, 0},
      {"30-degree bend joins", Hinge(-c30, -0.5, -0.5, c30), 1, {1, 2}, 0},
      {"a 50-degree bend (230) joins without iopen", Hinge(-c50, -s50, -s50, c50), 0, {1, 2}, 0},
      {"a 50-degree bend leans too far with iopen", Hinge(-c50, -s50, -s50, c50), 1, {1}, 1},
  };
  for (const Case& k : cases) {
    int chkco = -1;
    EXPECT_EQ(hinge_group(k.h, k.iopen, &chkco), k.want) << k.what;
    EXPECT_EQ(chkco, k.chkco) << k.what;
  }
}

// A layer point with `have` normals, and two faces whose normals meet at 90 degrees.
struct OneMore {
  int ndimn = 3, nnode = 4, npoin = 1, nface = 2, mldat = 9, nlcob = 6, nplay = 1, mlnor = 10,
      nlnor, nlayer = 2, ilay = 3, ip = 1, ifa0 = 1, nlist = 2, isym = 0, nfsym = 0;
  std::vector<int> bface{0, 0, 0, 0, 0, 0, 0, 0}, bldat = std::vector<int>(9, 0), bllnk{1},
                                                  blcob = std::vector<int>(60, -1), list{1, 2},
                                                  lfsym{0}, ifsym{0}, bfsym{0, 0, 0, 0};
  std::vector<double> coord{0, 0, 0}, rface{1, 0, 0, 0, 0, 1},
      blnor = std::vector<double>(30, 0), blsiz = std::vector<double>(10, 0),
      blfac = std::vector<double>(10, 0), sizlay{0.5, 0.25}, rfsym{0, 0, 0};
  explicit OneMore(int have) : nlnor(have) {
    bldat[0] = 1;
    bldat[2] = have;
    for (int k = 0; k < have; ++k) bldat[3 + k] = k + 1;
  }
  std::string add() {
    return dravik::test::capture_stdout([&] {
      addmnorm0(&ndimn, &nnode, &npoin, &nface, bface.data(), coord.data(), rface.data(), &mldat,
                &nlcob, &nplay, &mlnor, &nlnor, bldat.data(), bllnk.data(), blnor.data(),
                blsiz.data(), blfac.data(), blcob.data(), &nlayer, sizlay.data(), &ilay, &ip, &ifa0,
                &nlist, list.data(), &isym, &nfsym, lfsym.data(), ifsym.data(), bfsym.data(),
                rfsym.data());
    });
  }
};

TEST(MultiNormals, AddsTheBisectorOrWarnsWhenThePointIsFull) {
  OneMore a(1);
  a.add();
  EXPECT_EQ(a.nlnor, 2);
  EXPECT_EQ(a.bldat[2], 2);
  EXPECT_EQ(a.bldat[4], 2);
  const double r = 1 / std::sqrt(2.0);
  EXPECT_NEAR(a.blnor[3], r, 1e-12);
  EXPECT_NEAR(a.blnor[5], r, 1e-12);
  EXPECT_EQ(a.blcob[6 + 5], 1);
  EXPECT_EQ(a.blcob[6], 0);
  EXPECT_EQ(a.blsiz[1], 0.25);  // the last layer's height beyond nlayer
  EXPECT_EQ(a.blfac[1], 1.0);

  OneMore full(5);
  const std::vector<int> before = full.bldat;
  const std::string out = full.add();
  EXPECT_NE(out.find("  ## WARNING: ADDMNORM0: CANNOT ADD MULTI-NORMAL"), std::string::npos);
  EXPECT_EQ(full.nlnor, 5);
  EXPECT_EQ(full.bldat, before);
}

TEST(MultiNormalsDeathTest, FatalEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    std::function<void()> call;
    int code;
  };
  const std::vector<Case> cases = {
      {"not a layer point",
       [] {
         OneMore a(1);
         a.bllnk[0] = 0;
         a.add();
       },
       8},
      {"no room for a normal",
       [] {
         OneMore a(1);
         a.mlnor = 1;
         a.add();
       },
       2},
      {"a group beyond mlist",
       [] {
         Fan f;
         f.mlist = 2;
         f.group();
       },
       2},
      {"an angle group beyond mlist",
       [] {
         Fan f;
         f.mlist = 2;
         blgroup1(&f.ndimn, &f.nnode, &f.npoin, &f.nface, &f.nedge, f.coord.data(), f.faces.data(),
                  f.links.data(), f.rface.data(), f.lface.data(), &f.mark, f.fmark.data(), &f.ip,
                  &f.iopen, &f.ifa01, &f.ifa02, &f.mlist, &f.nlist, f.list.data(), &f.chkco);
       },
       2},
      {"the earlier extrusion",
       [] {
         std::vector<int> i(64, 0);
         std::vector<double> d(64, 0.0);
         int* p = i.data();
         double* q = d.data();
         extrudebl(p, p, p, p, p, p, p, p, p, p, p, p, p, p, q, p, q, p, p, p, p, p, p, p, q, p, p,
                   p, p, p, p, q, p, p, q, p, p, p, p, p, p, p, p, q, q, q, q, p, p, p, p, q, p, p,
                   p, p, p, p, q, p, p, p, q, q, q, p, p, p, p);
       },
       15},
  };
  for (const Case& k : cases)
    EXPECT_EXIT(std::_Exit(dravik::test::host_jump(k.call)), testing::ExitedWithCode(k.code), "")
        << k.what;
}

}  // namespace
