#include "core/kernel/layers/layer_columns/crossing_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "cube_walls.h"
#include "host_jump.h"

namespace {

using dravik::test::numbers_on;

// Two layered walls meeting at a concave right angle along y: wall 1 is z = 0 (x in [0, 1]),
// wall 2 is x = 0 (z in [0, 1]); the fold points lie on both. Columns of height 0.3 stand
// straight up from wall 1 and straight out from wall 2; those of the fold, of height 1, lean
// along `fold` (unit) over wall 1, so that they cross the prisms standing there.
struct Fold {
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, n2dim = 6;
  int npoin = 0, nface = 0, nelem = 0, nboun = 0, nedge = 0, nsurf = 2, irefnew = 10000;
  int mpoin = 0, mboun = 1, mface = 0, melem = 1, medge = 1, mark = 1, nlay = 1;
  int mldat = 4, nlcob = 3, nplay = 0, nlnor = 0, mesup = 0;
  int nfoci = 25, nfocr = 6, moctf = 2000, mcloo = 500, mclof = 500;
  std::vector<double> coord, blnor, blsiz, blfac, sizlay{1.0}, velem{0}, qelem{0}, aface, qface;
  std::vector<double> bconr{0}, rfabx, roctf;
  std::vector<int> bface, lfasu, blref{1, 1}, bldat, blprv, blnxt, blcob, pmark, tmark{0}, fmark;
  std::vector<int> intmat{0, 0, 0, 0}, esuel{0, 0, 0, 0}, coltet{0}, colpoi, esup1, esup2;
  std::vector<int> bconi{0}, fsufa, lpoib, lpoin, base, fbase{0}, lface, loctf, lcloo, lclof;
  std::vector<int> lclf1;

  static int a(int i, int j) { return 1 + i + 3 * j; }                     // wall 1, x = i / 2
  static int b(int k, int j) { return k == 0 ? a(0, j) : 9 + k + 2 * j; }  // wall 2, z = k / 2

  explicit Fold(std::array<double, 3> fold, bool flat = false) {
    const int nwall = flat ? 9 : 15;
    npoin = 2 * nwall, nplay = nlnor = nwall, mpoin = npoin + nlnor;
    coord.assign(3 * mpoin, 0.0);
    for (int j = 0; j <= 2; ++j) {
      for (int i = 0; i <= 2; ++i) set(a(i, j), {0.5 * i, 1.0 * j, 0.0});
      if (!flat)
        for (int k = 1; k <= 2; ++k) set(b(k, j), {0.0, 1.0 * j, 0.5 * k});
    }
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        quad(a(i, j), a(i + 1, j), a(i + 1, j + 1), a(i, j + 1), 1);
        if (!flat) quad(b(i, j), b(i, j + 1), b(i + 1, j + 1), b(i + 1, j), 2);
      }
    blprv.assign(mpoin, 0), blnxt.assign(mpoin, 0), colpoi.assign(mpoin, 0);
    for (int ip = 1; ip <= nwall; ++ip) {
      const double* x = &coord[3 * (ip - 1)];
      const bool on_fold = x[0] < 1e-12 && x[2] < 1e-12 && !flat;
      std::array<double, 3> n = on_fold ? fold : std::array<double, 3>{0, 0, 1};
      if (x[2] > 1e-12) n = {1, 0, 0};
      const double h = on_fold ? 1.0 : 0.3;
      bldat.insert(bldat.end(), {ip, 0, 1, ip});
      blnor.insert(blnor.end(), n.begin(), n.end());
      blsiz.push_back(h), blfac.push_back(1.0);
      blcob.insert(blcob.end(), {0, 0, 0});
      const int top = nwall + ip;
      set(top, {x[0] + h * n[0], x[1] + h * n[1], x[2] + h * n[2]});
      blnxt[ip - 1] = top, blprv[ip - 1] = -ip, blprv[top - 1] = ip;
    }
    mface = nface;
    fsufa.assign(4 * mface, 0), fmark.assign(mface, 0), lface.assign(mface, 0);
    aface.assign(mface, 0.0), qface.assign(mface, 0.0), rfabx.assign(6 * mface, 0.0);
    pmark.assign(mpoin, 0), lpoib.assign(mpoin, 0), lpoin.assign(mpoin, 0), base.assign(mpoin, 0);
    esup2.assign(npoin + 1, 1);
    for (int ip = 1; ip <= npoin; ++ip) {
      esup2[ip] = esup2[ip - 1];
      for (int f = 1; f <= nface; ++f)
        for (int k = 0; k < 3; ++k)
          if (bface[4 * (f - 1) + k] == ip) esup1.push_back(f), ++esup2[ip];
    }
    mesup = static_cast<int>(esup1.size());
    loctf.assign(nfoci * moctf, 0), roctf.assign(nfocr * moctf, 0.0);
    lcloo.assign(mcloo, 0), lclof.assign(mclof, 0), lclf1.assign(mclof, 0);
  }
  void set(int ip, std::array<double, 3> x) {
    for (int d = 0; d < 3; ++d) coord[3 * (ip - 1) + d] = x[d];
  }
  void quad(int p, int q, int r, int s, int ref) {
    bface.insert(bface.end(), {p, q, r, 0, p, r, s, 0});
    lfasu.insert(lfasu.end(), {ref, ref});
    nface += 2;
  }
  const double* xyz(int ip) const { return &coord[3 * (ip - 1)]; }

  std::string local(int* ninter) {
    return dravik::test::capture_stdout([&] { call_local(ninter); });
  }
  std::string global() {
    return dravik::test::capture_stdout([&] { call_global(); });
  }
  void call_local(int* ninter) {
    blfachk(&ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &medge, &npoin, &nboun,
            &nface, &nelem, &nedge, &npoin, &nelem, &nface, &nboun, coord.data(), bconi.data(),
            bconr.data(), intmat.data(), esuel.data(), bface.data(), fsufa.data(), lfasu.data(),
            &nsurf, blref.data(), &irefnew, lpoib.data(), lpoin.data(), base.data(), fbase.data(),
            &mark, pmark.data(), tmark.data(), fmark.data(), velem.data(), qelem.data(),
            aface.data(), qface.data(), colpoi.data(), coltet.data(), &nlay, sizlay.data(), &mldat,
            &nlcob, &nplay, &nlnor, bldat.data(), blprv.data(), blnxt.data(), blnor.data(),
            blsiz.data(), blfac.data(), blcob.data(), &mesup, esup1.data(), esup2.data(), ninter);
  }
  void call_global() {
    bloctchk(&ndimn, &n2dim, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &medge, &npoin,
             &nboun, &nface, &nelem, &nedge, &npoin, &nelem, &nface, &nboun, coord.data(),
             bconi.data(), bconr.data(), intmat.data(), esuel.data(), bface.data(), fsufa.data(),
             lfasu.data(), &nsurf, blref.data(), &irefnew, lpoib.data(), lpoin.data(), base.data(),
             fbase.data(), &mark, pmark.data(), tmark.data(), fmark.data(), velem.data(),
             qelem.data(), aface.data(), qface.data(), colpoi.data(), coltet.data(), &nlay,
             sizlay.data(), &mldat, &nlcob, &nplay, &nlnor, bldat.data(), blprv.data(),
             blnxt.data(), blnor.data(), blsiz.data(), blfac.data(), blcob.data(), rfabx.data(),
             lface.data(), &nfoci, &moctf, &mclof, &mcloo, &nfocr, loctf.data(), lcloo.data(),
             lclof.data(), lclf1.data(), roctf.data());
  }
  // Every top on its wall point's normal at height blsiz.
  void expect_tops_on_normals() const {
    for (int ip = 1; ip <= nplay; ++ip)
      for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(xyz(blnxt[ip - 1])[d], xyz(ip)[d] + blsiz[ip - 1] * blnor[3 * (ip - 1) + d],
                    1e-12)
            << ip;
  }
};

std::array<double, 3> unit(double x, double y, double z) {
  const double l = std::sqrt(x * x + y * y + z * z);
  return {x / l, y / l, z / l};
}

// The fold's middle column leaves (0, 1, 0) along n and first meets the side x = 1/2 of the
// prisms on wall 1, at 1 / (2 n_x) along it: it is shortened to 0.8 of that, 0.4 / n_x. The
// column of wall 1 at x = 1/2 meets the strip of fold columns, the plane z = x n_z / n_x, at
// height n_z / (2 n_x): 0.4 n_z / n_x.
TEST(LayerCrossings, ColumnsCrossingAtAConcaveFoldAreShortenedOnce) {
  const auto n = unit(1, 0.1, 0.15);
  const int middle = Fold::a(0, 1), side = Fold::a(1, 1);
  for (const bool octree : {false, true}) {
    Fold w(n);
    const std::vector<double> before = w.blsiz;
    const std::vector<double> far_coord(w.coord.begin() + 3 * (Fold::a(2, 1) - 1),
                                        w.coord.begin() + 3 * Fold::a(2, 1));
    int ninter = 0;
    const std::string out = octree ? w.global() : w.local(&ninter);
    if (octree) ninter = static_cast<int>(numbers_on(out, " ninter ").at(0));
    EXPECT_GT(ninter, 0) << out;
    for (int ip = 1; ip <= w.nplay; ++ip) EXPECT_LE(w.blsiz[ip - 1], before[ip - 1]) << ip;
    EXPECT_NEAR(w.blsiz[middle - 1], 0.4 / n[0], 1e-12) << octree;
    if (!octree) {
      EXPECT_NEAR(w.blsiz[side - 1], 0.4 * n[2] / n[0], 1e-12);
    }
    w.expect_tops_on_normals();
    // Wall points and the columns that cross nothing are exactly as they were.
    EXPECT_EQ(std::vector<double>(w.coord.begin() + 3 * (Fold::a(2, 1) - 1),
                                  w.coord.begin() + 3 * Fold::a(2, 1)),
              far_coord);
    EXPECT_EQ(w.blsiz[Fold::b(2, 1) - 1], 0.3) << octree << out;
    const std::vector<double> shortened = w.blsiz;
    const std::string again = octree ? w.global() : w.local(&ninter);
    if (octree) ninter = static_cast<int>(numbers_on(again, " ninter ").at(0));
    EXPECT_EQ(ninter, 0) << again;
    if (octree) {
      EXPECT_EQ(numbers_on(again, " ninter ").at(1), 0);
    }
    EXPECT_EQ(w.blsiz, shortened);
  }
}

TEST(LayerCrossings, FlatWallShortensNothing) {
  Fold w(unit(0, 0, 1), true);
  const std::vector<double> coord = w.coord;
  const std::string out = w.global();
  EXPECT_NE(out.find(" minimal size    "), std::string::npos) << out;
  EXPECT_NE(out.find("1.0000000000000000E+30"), std::string::npos) << out;
  EXPECT_EQ(numbers_on(out, " point ").back(), 0) << out;
  EXPECT_EQ(w.coord, coord);  // no round trip through the unit box
  int ninter = -1;
  const std::string local = w.local(&ninter);
  EXPECT_EQ(ninter, 0);
  EXPECT_EQ(w.coord, coord);
}

TEST(LayerCrossings, NoLayerPointsReportsTheEmptyMinimum) {
  Fold w(unit(0, 0, 1), true);
  w.nplay = 0;
  int ninter = -1;
  const std::string out = w.local(&ninter);
  EXPECT_EQ(ninter, 0);
  EXPECT_NE(out.find("  minimal size    "), std::string::npos);
  EXPECT_EQ(numbers_on(out, " point ").back(), 0) << out;
}

TEST(LayerCrossings, TooLittleRoomOrABrokenBallEndsTheRun) {
  struct Case {
    bool octree;
    void (*spoil)(Fold&);
    int code;
    const char* message;
  };
  const Case cases[] = {
      {false, [](Fold& w) { w.mpoin -= 1; }, 2, "  ## ERROR: BLFACHK: BLFACHK: INCREASE MPOIN "},
      {true, [](Fold& w) { w.mpoin -= 1; }, 2, "  ## ERROR: BLOCTCHK: INCREASE MPOIN "},
      {false, [](Fold& w) { w.esup1[0] = w.nface; }, 8, "  ## ERROR: ESUP1,ESUP1 NOT COORECT "},
      {true, [](Fold& w) { w.mclof = 1; }, 2, "  ## WARNING: MYTRANSFAOC_PO FAILS "},
  };
  for (const Case& k : cases) {
    Fold w(unit(1, 0.1, 0.15));
    k.spoil(w);
    const std::vector<double> coord = w.coord;
    int code = 0, ninter = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] { k.octree ? w.call_global() : w.call_local(&ninter); });
    });
    EXPECT_EQ(code, k.code) << k.message;
    EXPECT_NE(out.find(k.message), std::string::npos) << out;
    EXPECT_EQ(w.coord, coord);
  }
}

}  // namespace
