#include "core/kernel/layers/layer_prisms/height_optimisation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace {

// Base points 1..4 on z = 0, upper points 5..8 above them (blprv), leaning a little.
struct Column {
  std::vector<double> coord = {0, 0, 0,   1, 0, 0,   0, 1, 0,   1, 1, 0,
                               0.1, 0, 1, 1, 0.2, 0.8, 0, 1.1, 1.3, 0.9, 1, 1.1};
  std::vector<int> blprv = {0, 0, 0, 0, 1, 2, 3, 4};
  std::vector<int> colpoi = {1, 1, 1, 1, 2, 2, 2, 2};
  std::array<double, 3> up = {0, 0, 1};

  // Six times the signed volume of (a, b, c, d) with the upper ones moved to fraction s of
  // their edge: the oracle the polynomials are checked against.
  double moved_volume(const std::array<int, 4>& t, const double* s) const {
    double x[4][3];
    for (int k = 0; k < 4; ++k) {
      const int p = t[k];
      for (int d = 0; d < 3; ++d) {
        x[k][d] = coord[3 * (p - 1) + d];
        if (colpoi[p - 1] == 2) {
          const double c = coord[3 * (blprv[p - 1] - 1) + d];
          x[k][d] = c + s[k] * (x[k][d] - c);
        }
      }
    }
    double a[3], b[3], c[3];
    for (int d = 0; d < 3; ++d) a[d] = x[1][d] - x[0][d], b[d] = x[2][d] - x[0][d], c[d] = x[3][d] - x[0][d];
    return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
           (a[0] * b[1] - a[1] * b[0]) * c[2];
  }
};

double eval(const double* p, int n, double t) {
  double v = 0;
  for (int k = n - 1; k >= 0; --k) v = v * t + p[k];
  return v;
}

TEST(VolumePolynomials, CubicAndQuadraticMatchTheMovedTetrahedronWithItsOrientation) {
  Column c;
  const int ndimn = 3, npoin = 8;
  struct Case {
    std::array<int, 4> tet;
    int npoly;
  };
  // Tetrahedra given with the base vertex (or vertices) anywhere, both orientations.
  const Case cases[] = {{{5, 6, 1, 7}, 4}, {{6, 5, 1, 7}, 4}, {{5, 2, 1, 7}, 3}, {{7, 1, 6, 2}, 3}};
  for (const Case& k : cases) {
    for (int istra : {0, 1}) {
      int intmatl[4];
      double poly[4] = {}, cfac[3] = {};
      if (k.npoly == 4)
        volparatyp3(&istra, &ndimn, &npoin, c.coord.data(), c.blprv.data(), c.colpoi.data(),
                    k.tet.data(), c.up.data(), intmatl, poly, cfac);
      else
        volparatyp2(&istra, &ndimn, &npoin, c.coord.data(), c.blprv.data(), c.colpoi.data(),
                    k.tet.data(), c.up.data(), intmatl, poly, cfac);
      const int nbase = k.npoly == 4 ? 1 : 2;
      for (int j = 0; j < nbase; ++j) EXPECT_EQ(c.colpoi[intmatl[j] - 1], 1);
      // At t = 1 with unit scales: the tetrahedron as given, orientation included.
      if (istra == 0) {
        const double one[4] = {1, 1, 1, 1};
        EXPECT_NEAR(eval(poly, k.npoly, 1.0), c.moved_volume(k.tet, one), 1e-12);
      }
      for (double t : {0.0, 0.3, 0.7, 1.5}) {
        std::array<int, 4> l = {intmatl[0], intmatl[1], intmatl[2], intmatl[3]};
        double s[4] = {0, 0, 0, 0};
        for (int j = nbase; j < 4; ++j) s[j] = t * cfac[j - nbase];
        EXPECT_NEAR(eval(poly, k.npoly, t), c.moved_volume(l, s), 1e-12)
            << k.tet[0] << " istra " << istra << " t " << t;
      }
      // With istra 1 the fraction measures height: t |e| along the base normal.
      if (istra == 1)
        for (int j = nbase; j < 4; ++j) {
          const int u = intmatl[j], b = c.blprv[u - 1];
          double e[3], len = 0;
          for (int d = 0; d < 3; ++d) e[d] = c.coord[3 * (u - 1) + d] - c.coord[3 * (b - 1) + d];
          for (double v : e) len += v * v;
          EXPECT_NEAR(cfac[j - nbase] * e[2], std::sqrt(len), 1e-12);
        }
    }
  }
}

// Everything the call reads lives here, so that a run ended by a fatal exit leaves nothing
// behind.
struct Optimum {
  Column c;
  std::vector<int> colpoi;
  std::vector<int> blprv = {0, 1, 0, 0, 0, 0, 3, 4};
  std::vector<double> poly;
  int intmatl[4] = {1, 2, 7, 8};
  int prism[6] = {1, 2, 3, 5, 6, 7};
  double cfac[3] = {1, 1, 1}, coop[12] = {};
  int npoin = 8, np = 0, nfac = 0, idb = 0, ierro = -1;
  int run(const std::vector<double>& p, double* tmax, double* vmax) {
    poly = p;
    np = static_cast<int>(poly.size());
    nfac = np == 4 ? 3 : 2;
    colpoi = np == 4 ? std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2} : c.colpoi;
    call(tmax, vmax);
    return ierro;
  }
  void call(double* tmax, double* vmax) {
    getoptco(&npoin, c.coord.data(), blprv.data(), colpoi.data(), intmatl, &np, poly.data(),
             &nfac, cfac, prism, coop, tmax, vmax, &idb, &ierro);
  }
};

TEST(HeightOptimum, FractionAtTheMaximumOrTheFallbackOne) {
  struct Case {
    std::vector<double> poly;
    double tmax, vmax;
    int ierro;
  };
  const Case cases[] = {
      {{1, 2, -2}, 0.5, 1.5, 0},            // concave quadratic: its vertex
      {{1, 1, 1}, 1.0, 3.0, 1},             // convex: no maximum
      {{1, 0.75, 0, -1}, 0.5, 1.25, 0},     // cubic maximum at x1
      {{1, -1.5, 2.25, -1}, 1.0, 0.75, 0},  // both critical points positive: the larger V
      {{1, 1.5, -2.25, 1}, 0.5, 1.3125, 0},
      {{1, -0.75, 0, 1}, 1.0, 1.25, 1},     // its only positive critical point is a minimum
      {{1, 0, 0, 1}, 1.0, 2.0, 1},          // double critical point: an inflection
      {{1, 1, 0, 1}, 1.0, 3.0, 1},          // no critical point
      {{1, 2, -2, 1e-13}, 0.5, 1.5, 0},     // flat cubic taken as its quadratic
      {{1, 1, 1, 1e-13}, 1.0, 3.0 + 1e-13, 1},
  };
  for (const Case& k : cases) {
    Optimum o;
    double tmax = -1, vmax = -1;
    const int ierro = o.run(k.poly, &tmax, &vmax);
    EXPECT_EQ(ierro, k.ierro) << k.poly[1];
    EXPECT_NEAR(tmax, k.tmax, 1e-12) << k.poly[1];
    EXPECT_NEAR(vmax, k.vmax, 1e-12) << k.poly[1];
    // A maximum is where V' = 0 and V'' < 0.
    if (ierro == 0) {
      const auto& p = k.poly;
      const double p4 = p.size() == 4 ? p[3] : 0;
      EXPECT_NEAR(p[1] + 2 * p[2] * tmax + 3 * p4 * tmax * tmax, 0.0, 1e-9);
      EXPECT_LT(2 * p[2] + 6 * p4 * tmax, 0.0);
    }
  }
}

// Every row of the configuration table, with a volume that is not positive at the fraction it
// gives: the run ends with the failed-operator code, and the message names that row.
TEST(HeightOptimum, NonPositiveVolumeEndsTheRunNamingTheTableRow) {
  struct Case {
    std::vector<double> poly;
    const char* row;
  };
  const Case cases[] = {
      {{-5, 2, -2}, "CONFIG  1 "},          // concave quadratic
      {{-5, 1, 1}, "CONFIG  2 "},           // other quadratic
      {{-5, 2, -2, 1e-13}, "CONFIG  3 "},   // flat concave cubic
      {{-5, 1, 1, 1e-13}, "CONFIG  4 "},    // other flat cubic
      {{-5, 1, 0, 1}, "CONFIG  41 "},       // no critical point
      {{1, -3, 0, 1}, "CONFIG  5 "},        // only x2 positive
      {{-5, 0.75, 0, -1}, "CONFIG  6 "},    // only x1 positive
      {{0, -1.5, 2.25, -1}, "CONFIG  7 "},  // both positive
      {{-10, 1.5, 2.25, 1}, "CONFIG  8 "},  // none positive
      {{-5, 0, 0, 1}, "CONFIG   9 "},       // double critical point
  };
  for (const Case& k : cases) {
    Optimum o;
    double tmax = 0, vmax = 0;
    o.poly = k.poly;
    o.np = static_cast<int>(k.poly.size());
    o.nfac = o.np == 4 ? 3 : 2;
    o.colpoi = o.np == 4 ? std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2} : o.c.colpoi;
    int code = 0;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { o.call(&tmax, &vmax); }); });
    EXPECT_EQ(code, 4) << k.row;
    EXPECT_NE(out.find(std::string("## ERROR: GETOPTOCO: INVALID ") + k.row), std::string::npos)
        << k.row << ": " << out;
    EXPECT_LE(vmax, 0.0) << k.row;
    // The flat cubic without a maximum is the row that adds the tetrahedron's lines.
    EXPECT_EQ(out.find("  TET = ") != std::string::npos, std::string(k.row) == "CONFIG  4 ")
        << k.row;
  }
}

}  // namespace
