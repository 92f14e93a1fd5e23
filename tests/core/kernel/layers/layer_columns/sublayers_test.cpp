#include "core/kernel/layers/layer_columns/sublayers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_columns/layer_smoothing.h"
#include "core/kernel/layers/layer_prisms/prism_lookup.h"
#include "cube_walls.h"
#include "host_jump.h"

namespace {

using dravik::test::chkvoi2_of;
using dravik::test::count_of;
using dravik::test::CubeWalls;
using dravik::test::face_matching;
using dravik::test::LayerWalls;
using dravik::test::numbers_on;

// The cube layer built with tops at blfac * 0.01, with room for the sub-layers.
struct SubLayers : CubeWalls {
  std::vector<double> sizlay;
  int nlay = 0;
  explicit SubLayers(std::vector<double> sizes, double factor = 1.0) : sizlay(std::move(sizes)) {
    blfac.assign(blfac.size(), factor);
    dravik::test::capture_stdout([&] { build(); });
    nlay = static_cast<int>(sizlay.size());
    mpoin = 4 * npoin, melem = 4 * nelem, mface = 2 * nface, mboun = 2 * nboun;
    coord.resize(3 * mpoin, 0.0);
    for (auto* v : {&lpoin, &base, &pmark, &colpoi, &blprv, &blnxt, &lpoib}) v->resize(mpoin, 0);
    for (auto* v : {&intmat, &esuel}) v->resize(4 * melem, 0);
    for (auto* v : {&coltet, &tmark}) v->resize(melem, 0);
    for (auto* v : {&velem, &qelem}) v->resize(melem, 0.0);
    for (auto* v : {&bface, &fsufa}) v->resize(4 * mface, 0);
    for (auto* v : {&lfasu, &fmark, &colfac}) v->resize(mface, 0);
    for (auto* v : {&aface, &qface}) v->resize(mface, 0.0);
    bconi.resize(nconi * mboun, 0), bconr.resize(nconr * mboun, 0.0);
  }
  void call() {
    creasublay(&ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &medge, &npoin,
               &nboun, &nface, &nelem, &nedge, &npoi0, &nele0, &nfac0, &nboun, coord.data(),
               bconi.data(), bconr.data(), intmat.data(), esuel.data(), bface.data(), fsufa.data(),
               esufa.data(), lfasu.data(), inpoed.data(), ledge.data(), vedge.data(), &nsurf,
               blref.data(), blsrf.data(), lpoib.data(), lpoin.data(), base.data(), fbase.data(),
               &mark, pmark.data(), tmark.data(), fmark.data(), velem.data(), qelem.data(),
               aface.data(), qface.data(), colpoi.data(), coltet.data(), &nlay, sizlay.data(),
               &mldat, &nlcob, &nplay, &nlnor, bldat.data(), blprv.data(), blnxt.data(),
               blnor.data(), blsiz.data(), blfac.data(), blcob.data(), rface.data(), &mpris, &npris,
               blpris.data(), ledg1.data(), &irefnew, &mesup, esup1.data(), esup2.data());
  }
  double sq(int a, int b) const {
    double s = 0;
    for (int d = 0; d < 3; ++d) s += (xyz(a)[d] - xyz(b)[d]) * (xyz(a)[d] - xyz(b)[d]);
    return s;
  }
  std::string run(int* code) {
    return dravik::test::capture_stdout([&] { *code = dravik::test::host_jump([&] { call(); }); });
  }
};

const std::vector<double> kFive = {0.001, 0.0025, 0.005, 0.0075, 0.01};

// Every column from its wall point up: levels 1, 2, ... in order, each point at its level's
// height along the normal (the top at the column's height).
std::string columns_climb(const LayerWalls& c, const std::vector<double>& sizlay) {
  for (int i = 1; i <= c.nplay; ++i) {
    const int ip = c.bldat[4 * (i - 1)], inor = c.bldat[4 * (i - 1) + 3];
    int level = 1;
    for (int q = c.blnxt[ip - 1]; q != 0; q = c.blnxt[q - 1]) {
      if (c.blprv[q - 1] != (level == 1 ? ip : c.blprv[q - 1])) return "broken link";
      const int col = c.colpoi[q - 1];
      if (col <= level) return "level not climbing at " + std::to_string(q);
      const double top = c.blfac[inor - 1] * c.blsiz[inor - 1];
      const double h = c.blnxt[q - 1] == 0 ? top : sizlay[col - 1];
      for (int d = 0; d < 3; ++d)
        if (std::fabs(c.xyz(q)[d] - c.xyz(ip)[d] - h * c.blnor[3 * (inor - 1) + d]) > 1e-15)
          return "point off its height " + std::to_string(q);
      level = col;
    }
  }
  return "";
}

TEST(SubLayers, ClosedCubeLayerIsSplitIntoFivePrismLevels) {
  SubLayers c(kFive);
  const int nface = c.nface;
  int code = -1;
  const std::string out = c.run(&code);
  ASSERT_EQ(code, 0) << out;
  for (const char* level : {"     4 th Layer ", "     3 th Layer ", "     2 th Layer "})
    EXPECT_NE(out.find(std::string(level) +
                       "         129 vertices          762 tetrahedra          0 faces  "),
              std::string::npos)
        << level << out;
  EXPECT_EQ(numbers_on(out, "  Prisms     "), std::vector<long>{762});
  EXPECT_EQ(numbers_on(out, "  Pyramids   "), std::vector<long>{0});
  EXPECT_EQ(numbers_on(out, "  Tetrahedra "), std::vector<long>{0});
  EXPECT_EQ(count_of(out, "REMAINING FACES"), 0);
  EXPECT_EQ(c.npoin, 657);
  EXPECT_EQ(c.nelem, 3438);
  EXPECT_EQ(c.nface, nface);
  for (int t = c.nele0 + 1; t <= c.nelem; ++t) EXPECT_GT(c.volume6(t), 0.0) << t;
  EXPECT_EQ(chkvoi2_of(c, c.nele0 + 1, c.nelem), "");
  EXPECT_EQ(face_matching(c, c.nele0 + 1, c.nelem), "");
  EXPECT_EQ(columns_climb(c, kFive), "");
  for (int i = 1; i <= c.nplay; ++i) {
    int ip = c.bldat[4 * (i - 1)];
    for (int level = 1; level <= 5; ++level, ip = c.blnxt[ip - 1]) {
      ASSERT_GT(ip, 0) << i;
      EXPECT_EQ(c.colpoi[ip - 1], level);
    }
    EXPECT_EQ(ip, 0);
  }
  // Every prism of the stack holds three tetrahedra of one colour, in column order.
  for (int t = c.nele0 + 1; t <= c.nelem; ++t) {
    int ntet = 0, ltet[3];
    subtet(&c.nnode, &c.nelem, &t, c.intmat.data(), c.esuel.data(), c.coltet.data(), &ntet, ltet);
    EXPECT_EQ(ntet, 3) << t;
  }
}

// Half the columns (those of points with an even number) stand at 0.006: their tops take
// level 3, and the prisms between the two kinds end in pyramids and tetrahedra.
TEST(SubLayers, MixedHeightsGivePyramidsAndTetrahedraFullyLinked) {
  SubLayers c(kFive);
  for (int i = 1; i <= c.nplay; ++i) {
    const int ip = c.bldat[4 * (i - 1)], inor = c.bldat[4 * (i - 1) + 3];
    if (ip % 2 != 0) continue;
    c.blsiz[inor - 1] = 0.006;
    const int top = c.blnxt[ip - 1];
    for (int d = 0; d < 3; ++d)
      c.coord[3 * (top - 1) + d] = c.xyz(ip)[d] + 0.006 * c.blnor[3 * (inor - 1) + d];
  }
  const int nele1 = c.nelem, nface = c.nface;
  int code = -1;
  const std::string out = c.run(&code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_GT(numbers_on(out, "  Pyramids   ").at(0), 0);
  EXPECT_GT(numbers_on(out, "  Tetrahedra ").at(0), 0);
  for (int t = nele1 + 1; t <= c.nelem; ++t)
    for (int j = 1; j <= 4; ++j) EXPECT_NE(c.nb(j, t), 0) << t;
  for (int f = nface + 1; f <= c.nface; ++f)
    for (int j = 1; j <= 3; ++j) EXPECT_GE(c.link(j, f), 1) << f;
  for (int t = c.nele0 + 1; t <= c.nelem; ++t) EXPECT_GT(c.volume6(t), 0.0) << t;
  EXPECT_EQ(chkvoi2_of(c, c.nele0 + 1, c.nelem), "");
  EXPECT_EQ(face_matching(c, c.nele0 + 1, c.nelem), "");
  EXPECT_EQ(columns_climb(c, kFive), "");
}

TEST(SubLayers, LowColumnsKeepTheirOneLayer) {
  // At most sizlay(1), and between sizlay(1) and sizlay(2): both de-activated.
  for (const double h : {0.001, 0.002}) {
    SubLayers c(kFive);
    for (double& s : c.blsiz) s = h;
    const int npoin = c.npoin, nelem = c.nelem;
    int code = -1;
    const std::string out = c.run(&code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(numbers_on(out, "  Minimal layer "), std::vector<long>{1}) << h;
    EXPECT_EQ(numbers_on(out, "  Number of desactivated points "), std::vector<long>{c.nplay});
    EXPECT_EQ(c.npoin, npoin);
    EXPECT_EQ(c.nelem, nelem);
    EXPECT_EQ(count_of(out, " vertices "), 0);
  }
}

// Tops at half the normal height: the columns are classified by where their tops stand, so
// only level 2 is inserted below them.
TEST(SubLayers, ColumnsAreClassifiedByTheHeightOfTheirTops) {
  SubLayers c(kFive, 0.5);
  int code = -1;
  const std::string out = c.run(&code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(count_of(out, " vertices "), 1) << out;
  EXPECT_NE(out.find("     2 th Layer          129 vertices "), std::string::npos) << out;
  EXPECT_EQ(c.npoin, 270 + 129);
  EXPECT_EQ(columns_climb(c, kFive), "");
  EXPECT_EQ(chkvoi2_of(c, c.nele0 + 1, c.nelem), "");
}

TEST(SubLayers, RefusalsEndTheRunWithTheirCode) {
  struct Case {
    const char* what;
    std::vector<double> sizlay;
    void (*spoil)(SubLayers&);
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"101 levels", std::vector<double>(101, 0.01), [](SubLayers&) {}, 2,
       "  ## ERROR: CREASUBLAY: INCREASE MLAY "},
      {"no room for the points", kFive, [](SubLayers& c) { c.mpoin = c.npoin + 10; }, 2,
       "  ## ERROR: CREASUBLAY: INCREASE MPOIN "},
      {"no room for the tetrahedra", kFive, [](SubLayers& c) { c.melem = c.nelem + 10; }, 2,
       "  ## ERROR: CREASUBLAY: INCREASE MELEM "},
      {"tops below their level", kFive,
       [](SubLayers& c) {
         for (int i = 1; i <= c.nplay; ++i) {
           const int ip = c.bldat[4 * (i - 1)], top = c.blnxt[ip - 1];
           for (int d = 0; d < 3; ++d)
             c.coord[3 * (top - 1) + d] = c.xyz(ip)[d] + 0.004 * c.blnor[3 * (i - 1) + d];
         }
       },
       4, "  ## ERROR: CREASUBLAY: WRONG SIZES ALONG NORMALS "},
      {"no prism", kFive, [](SubLayers& c) { c.npris = 0; }, 4,
       "  ## ERROR: SPLITTET: CANNOT INITIALIZE HASH TAB "},
  };
  for (const Case& k : cases) {
    SubLayers c(k.sizlay);
    k.spoil(c);
    const int npoin = c.npoin;
    int code = 0;
    const std::string out = c.run(&code);
    EXPECT_EQ(code, k.code) << k.what << out;
    EXPECT_NE(out.find(k.message), std::string::npos) << k.what << out;
    if (k.sizlay.size() > 100) {
      EXPECT_EQ(out.find("Sub-layer creation"), std::string::npos);
    }
    if (k.code == 2) {
      EXPECT_EQ(c.npoin, npoin) << k.what;
    }
  }
}

TEST(SubLayers, CutRefusesAGroupThatIsNoPrism) {
  SubLayers c(kFive);
  struct Case {
    int ntet;
    std::array<int, 3> ltet;
  };
  const int e = c.nele0 + 1;
  for (const Case& k : {Case{2, {e, e + 1, 0}}, Case{3, {e, 0, e + 2}}}) {
    const std::vector<int> intmat = c.intmat;
    int nenew = -1, nfnew = -1, nie = 0, nneg = -1, ierro = -1, ilay = 4, code = 0;
    dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        splittet(&c.ndimn, &c.nnode, &c.npoin, &c.npris, &c.mface, &c.nface, &c.melem, &c.nelem,
                 c.coord.data(), c.lpoib.data(), &k.ntet, k.ltet.data(), c.bface.data(),
                 c.fsufa.data(), c.lfasu.data(), c.aface.data(), c.qface.data(), c.intmat.data(),
                 c.esuel.data(), c.velem.data(), c.qelem.data(), &c.mark, c.fmark.data(),
                 c.tmark.data(), &c.nsurf, c.blref.data(), &c.irefnew, &ilay, c.colpoi.data(),
                 c.coltet.data(), c.blprv.data(), c.blnxt.data(), &nenew, &nfnew, &nie, &nneg,
                 &ierro);
      });
    });
    EXPECT_EQ(code, 8) << k.ntet;
    EXPECT_EQ(c.intmat, intmat);
  }
}

// The five-level cube layer with what the smoothing reads: balls of faces, room for the column
// references past the normals.
struct Smoothing : SubLayers {
  int mlnor = 0;
  std::vector<int> ball1, ball2;
  Smoothing() : SubLayers(kFive) {
    int code = -1;
    const std::string out = run(&code);
    EXPECT_EQ(code, 0) << out;
    mlnor = 2 * nlnor;
    blnor.resize(3 * mlnor, 0.0), blsiz.resize(mlnor, 0.0), blcob.resize(nlcob * mlnor, 0);
    ledg1.assign(nplay, 0), ledg3.assign(nfac0, 0);
    ball2.assign(npoin + 1, 1);
    for (int ip = 1; ip <= npoin; ++ip) {
      ball2[ip] = ball2[ip - 1];
      for (int f = 1; f <= nface; ++f)
        for (int k = 1; k <= 3; ++k)
          if (face(k, f) == ip) ball1.push_back(f), ++ball2[ip];
    }
    mesup = static_cast<int>(ball1.size());
    // Unit face normals towards the layer.
    for (int f = 1; f <= nface; ++f) {
      const double *a = xyz(face(1, f)), *b = xyz(face(2, f)), *x = xyz(face(3, f));
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int d = 0; d < 3; ++d) rface[3 * (f - 1) + d] = -n[d] / l;
    }
  }
  std::string smooth(int* ierro, int* code) {
    return dravik::test::capture_stdout([&] {
      *code = dravik::test::host_jump([&] {
        smoblnorma(&ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &medge, &npoin,
                   &nboun, &nface, &nelem, &nedge, &npoi0, &nele0, &nfac0, &nboun, coord.data(),
                   bconi.data(), bconr.data(), intmat.data(), esuel.data(), bface.data(),
                   fsufa.data(), esufa.data(), lfasu.data(), inpoed.data(), ledge.data(),
                   vedge.data(), &nsurf, blref.data(), blsrf.data(), lpoib.data(), lpoin.data(),
                   base.data(), fbase.data(), &mark, pmark.data(), tmark.data(), fmark.data(),
                   velem.data(), qelem.data(), aface.data(), qface.data(), colpoi.data(),
                   coltet.data(), &nlay, sizlay.data(), &mldat, &nlcob, &nplay, &mlnor, &nlnor,
                   bldat.data(), blprv.data(), blnxt.data(), blnor.data(), blsiz.data(),
                   blfac.data(), blcob.data(), rface.data(), &mpris, &npris, blpris.data(),
                   ledg1.data(), ledg3.data(), &irefnew, &mesup, ball1.data(), ball2.data(), ierro);
      });
    });
  }
};

// Straight columns (the top along the wall normal) bend nowhere: every vertex slides along its
// column to H (2^(h / H) - 1), level 3 (h = H / 2) to H (sqrt 2 - 1).
TEST(ColumnSmoothing, StraightColumnsSlideTheirVerticesAlongThemselves) {
  Smoothing c;
  std::vector<std::array<double, 3>> normal(c.nplay + 1);
  for (int i = 1; i <= c.nplay; ++i)
    for (int d = 0; d < 3; ++d) normal[i][d] = c.blnor[3 * (i - 1) + d];
  int ierro = -1, code = -1;
  const std::string out = c.smooth(&ierro, &code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("  Number of optimization layer  "), std::string::npos) << out;
  EXPECT_EQ(numbers_on(out, "  Number of optimization layer  "), std::vector<long>{3});
  EXPECT_EQ(count_of(out, "  Optimization Layer "), 4);
  EXPECT_EQ(count_of(out, "NEG ELEM"), 0);
  const double hh = 0.01;
  for (int i = 1; i <= c.nplay; ++i) {
    const int ip = c.bldat[4 * (i - 1)];
    int q = c.blnxt[ip - 1];
    for (int level = 2; level <= 4; ++level, q = c.blnxt[q - 1]) {
      const double h = hh * (std::pow(2.0, kFive[level - 1] / hh) - 1);
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(c.xyz(q)[d], c.xyz(ip)[d] + h * normal[i][d], 1e-12) << i << " " << level;
    }
    if (c.sides_at(ip) == 1) {
      const int level3 = c.blnxt[c.blnxt[ip - 1] - 1];
      EXPECT_NEAR(std::sqrt(c.sq(ip, level3)), hh * (std::sqrt(2.0) - 1), 1e-14);
    }
  }
  for (int t = c.nele0 + 1; t <= c.nelem; ++t) EXPECT_GT(c.volume6(t), 0.0) << t;
  EXPECT_EQ(chkvoi2_of(c, c.nele0 + 1, c.nelem), "");
}

TEST(ColumnSmoothing, TooSmallNormalTableChangesNothing) {
  Smoothing c;
  c.mlnor = c.nlnor + c.nplay - 1;
  const std::vector<double> coord = c.coord, blnor = c.blnor;
  int ierro = -1, code = -1;
  const std::string out = c.smooth(&ierro, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## ERROR: SMOBLNORMA: INCREASE mlnor "), std::string::npos) << out;
  EXPECT_EQ(c.coord, coord);
  EXPECT_EQ(c.blnor, blnor);
}

TEST(ColumnSmoothing, ColumnLongerThanItsListEndsTheRun) {
  // The top of the first column leads back to its wall point: an endless column.
  Smoothing c;
  const int ip = c.bldat[0];
  int top = ip;
  while (c.blnxt[top - 1] != 0) top = c.blnxt[top - 1];
  c.blnxt[top - 1] = ip;
  int ierro = -1, code = -1;
  c.smooth(&ierro, &code);
  EXPECT_EQ(code, 2);
}

}  // namespace
