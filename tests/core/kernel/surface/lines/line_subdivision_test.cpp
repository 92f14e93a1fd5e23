// Metric subdivision of lines: lengths against quadrature, the cut of bare curves (counts,
// spacing, reuse of old points, ends, closed curves, full lists) and of mesh lines (points on
// the spline, their records, the status returned).
#include "core/kernel/surface/lines/line_subdivision.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/surface/lines/splines.h"
#include "lines_test_support.h"

namespace {

using namespace dravik::test::lines;

// Points, parameters and metrics of a bare curve with room for new points.
struct Curve {
  int mpoin, npoin = 0;
  std::vector<double> coord, param, met;
  explicit Curve(int cap) : mpoin(cap), coord(3 * cap), param(cap), met(6 * cap) {}
  int add(const P3& x, double h) {
    ++npoin;
    std::copy(x.begin(), x.end(), coord.begin() + 3 * (npoin - 1));
    param[npoin - 1] = npoin;
    const auto m = iso(h);
    std::copy(m.begin(), m.end(), met.begin() + 6 * (npoin - 1));
    return npoin;
  }
  P3 x(int ip) const { return {coord[3 * ip - 3], coord[3 * ip - 2], coord[3 * ip - 1]}; }
};

TEST(Lenseg, MatchesQuadratureOfTheGeometricSize) {
  // Sizes h1 at A and h2 at B, the size varying geometrically: length = integral of |AB| / h(t).
  struct Case {
    double h1, h2;
  };
  for (const Case c : {Case{0.1, 0.1}, Case{0.1, 0.4}, Case{0.3, 0.05}}) {
    Curve cv(4);
    const int a = cv.add({0, 0, 0}, c.h1), b = cv.add({0.3, 0.4, 0}, c.h2);
    const int line[3] = {a, a, b}, n = 3, nd = 3, iclos = 0;
    double len = 0;
    kr_lenseg(&nd, &cv.npoin, cv.coord.data(), cv.met.data(), &n, line, &iclos, &len);
    double q = 0;
    const int steps = 20000;
    for (int k = 0; k < steps; ++k) {
      const double t = (k + 0.5) / steps;
      q += 0.5 / (c.h1 * std::pow(c.h2 / c.h1, t)) / steps;
    }
    EXPECT_NEAR(len, q, 1e-7 * q);
  }
  const int one = 1, nd = 3, iclos = 0, line[1] = {1};
  double len = 5;
  const double x[3] = {0, 0, 0}, m[6] = {1, 0, 0, 1, 0, 1};
  kr_lenseg(&nd, &one, x, m, &one, line, &iclos, &len);
  EXPECT_EQ(len, 0.0);
}

struct Cut {
  int ierro = 0, nlina = 0, nnewp = 0, created = 0;
  std::vector<int> linea;
  std::string out;
};

Cut cut(Curve& cv, const std::vector<int>& line, int iclos, double lenlin, int mlinp,
        int nnewp = 0) {
  Cut c;
  c.nnewp = nnewp;
  const int nd = 3, ref = 0, nlinp = static_cast<int>(line.size()), n0 = cv.npoin;
  std::vector<int> linea(mlinp + 1, -1), lposp(mlinp + 1, -1);
  c.out = dravik::test::capture_stdout([&] {
    kr_sublineloc(&nd, &cv.mpoin, &cv.npoin, cv.coord.data(), cv.param.data(), cv.met.data(),
                  &c.nnewp, &nlinp, line.data(), &iclos, &lenlin, &ref, &mlinp, &c.nlina,
                  linea.data(), lposp.data(), &c.ierro);
  });
  c.created = cv.npoin - n0;
  c.linea.assign(linea.begin(), linea.begin() + std::min(std::max(c.nlina, 0), mlinp + 1));
  return c;
}

TEST(Sublineloc, CutsAtEqualMetricLength) {
  // Seven points over 0.52 along x, metric 100 I: metric length 5.2, 5 segments of 1.04.
  Curve cv(64);
  std::vector<int> line;
  for (int k = 0; k < 7; ++k) line.push_back(cv.add({0.52 * k / 6, 0.0, 0.0}, 0.1));
  const Cut c = cut(cv, line, 0, 5.2, 32);
  EXPECT_EQ(c.ierro, 0);
  ASSERT_EQ(c.nlina, 6);
  EXPECT_EQ(c.created, 4);
  EXPECT_EQ(c.linea.front(), line.front());
  EXPECT_EQ(c.linea.back(), line.back());
  for (int k = 1; k < c.nlina; ++k)
    EXPECT_NEAR(10 * dist(cv.x(c.linea[k]), cv.x(c.linea[k - 1])), 1.04, 1.04e-3) << k;
  // Parameters interpolated along the old points' parameters (1..7 over x).
  for (int k = 1; k < c.nlina - 1; ++k)
    EXPECT_NEAR(cv.param[c.linea[k] - 1], 1 + 6 * cv.x(c.linea[k])[0] / 0.52, 1e-9);
}

TEST(Sublineloc, EdgeCases) {
  struct Case {
    const char* name;
    double real, lenlin;  // metric length of the polyline, length handed in
    int npts, iclos, mlinp;
    int nlina, created, ierro;
    bool warns;
  };
  const Case cases[] = {
      // Old points at every unit of a length 3: all kept, none created.
      {"unit points", 3.0, 3.0, 4, 0, 16, 4, 0, 0, false},
      {"short", 0.4, 0.4, 3, 0, 16, 2, 0, 0, false},
      // Closed curve of length 2: the warning, four new points at 0.4.
      {"closed", 2.0, 2.0, 6, 1, 16, 6, 4, 0, true},
      // A length handed in above the real one: the cut within 0.71 of the end is dropped.
      {"near end", 2.0, 2.6, 3, 0, 16, 3, 1, 0, false},
      // The same with a list that holds only the first point and the cut: the closing point
      // does not fit.
      {"full at the end", 2.0, 2.6, 3, 0, 2, 2, 1, 1, false},
  };
  for (const Case& k : cases) {
    Curve cv(64);
    std::vector<int> line;
    const int segs = k.npts - 1;
    for (int j = 0; j < k.npts; ++j) {
      if (k.iclos == 1) {
        // A square of side real/4 metric (size 0.1), first point repeated; one more point on
        // the last side, 0.3 before the end, so that the last cut does not fall on the closing
        // segment (where a cut within 0.71 of the end is dropped).
        const double s = 0.1 * k.real / 4;
        const P3 corners[5] = {P3{0, 0, 0}, P3{s, 0, 0}, P3{s, s, 0}, P3{0, s, 0},
                               P3{0, 0.6 * s, 0}};
        line.push_back(j == segs ? line.front() : cv.add(corners[j], 0.1));
      } else {
        line.push_back(cv.add({0.1 * k.real * j / segs, 0, 0}, 0.1));
      }
    }
    const Cut c = cut(cv, line, k.iclos, k.lenlin, k.mlinp);
    EXPECT_EQ(c.ierro, k.ierro) << k.name;
    EXPECT_EQ(c.nlina, k.nlina) << k.name;
    EXPECT_EQ(c.created, k.created) << k.name;
    EXPECT_EQ(c.out.find("  ## WARNING: ADDING POINTS TO CLOSED SURFACE ") != std::string::npos,
              k.warns)
        << k.name;
    if (k.ierro != 0) continue;
    EXPECT_EQ(c.linea.front(), line.front()) << k.name;
    EXPECT_EQ(c.linea.back(), line.back()) << k.name;
    if (std::string(k.name) == "unit points") {
      EXPECT_EQ(c.linea, line);
    }
    if (k.iclos == 1)
      for (int j = 1; j < c.nlina; ++j) {
        const P3 a = cv.x(c.linea[j - 1]), b = cv.x(c.linea[j]);
        // Each new segment measures 0.4 along the square (a corner may cut it short).
        EXPECT_LE(10 * dist(a, b), 0.4 + 1e-9) << j;
      }
  }
}

}  // namespace

namespace {

using namespace dravik::test::lines;

struct SublineResult {
  int ierro = 0, nlina = 0, nnewp = 0;
  std::vector<int> linea;
  std::string out;
};

SublineResult subline(MeshLine& m, double lenlin, int ierro_in) {
  SublineResult r;
  r.ierro = ierro_in;
  const int nd = 3, nnode = 4, nconi = MeshLine::kNconi, nconr = MeshLine::kNconr, nface = 0;
  const int nlinp = static_cast<int>(m.linep.size()), iclos = 0, ref = 5, mlinp = 64, ispli = 1;
  const int npoli = nlinp, zero = 0, nref = 1, lref[1] = {3};
  int iback = 0;
  std::vector<int> linea(mlinp), lposp(mlinp);
  r.out = dravik::test::capture_stdout([&] {
    kr_subline(&nd, &nnode, &nconi, &nconr, &m.mpoin, &m.mboun, &m.npoin, &m.nboun, &nface,
               m.coord.data(), m.base.data(), m.lgerm.data(), m.lpoib.data(), m.bconi.data(),
               m.bconr.data(), m.met.data(), m.metsrf.data(), m.metlin.data(), m.colpoi.data(),
               m.gerbk.data(), m.pmark.data(), &r.nnewp, &nlinp, m.linep.data(), &iclos, &lenlin,
               &ref, &mlinp, &r.nlina, linea.data(), lposp.data(), &ispli, &kNp, &npoli,
               m.splin.data(), &iback, &zero, &zero, &zero, &zero, &zero, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, &zero, &zero, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, &nref, lref, &r.ierro);
  });
  r.linea.assign(linea.begin(), linea.begin() + std::max(0, r.nlina));
  return r;
}

std::vector<P3> quarter_circle(int n) {
  std::vector<P3> p;
  for (int k = 0; k < n; ++k) {
    const double a = 0.5 * M_PI * k / (n - 1);
    p.push_back({std::cos(a), std::sin(a), 0});
  }
  return p;
}

TEST(Subline, NewPointsOnTheSplineWithTheirRecords) {
  MeshLine m(quarter_circle(9), 64, 0.1);
  const int nlinp = 9, nd = 3, iclos = 0;
  double lenlin = 0;
  kr_lenseg(&nd, &m.npoin, m.coord.data(), m.metlin.data(), &nlinp, m.linep.data(), &iclos,
            &lenlin);
  const int n0 = m.npoin;
  const SublineResult r = subline(m, lenlin, 0);
  EXPECT_EQ(r.ierro, 0);
  const int segs = static_cast<int>(lenlin + 0.5);
  ASSERT_EQ(r.nlina, segs + 1);
  EXPECT_EQ(r.linea.front(), 1);
  EXPECT_EQ(r.linea.back(), 9);
  EXPECT_EQ(m.npoin - n0, segs - 1);
  double tprev = -1;
  for (int k = 1; k < r.nlina - 1; ++k) {
    const int p = r.linea[k], nb = m.lpoib[p - 1];
    ASSERT_GT(p, n0);
    const P3 x = m.x(p);
    // On the circle up to the error of a natural spline (largest on the end pieces), spaced
    // by the chord walk.
    EXPECT_NEAR(std::hypot(x[0], x[1]), 1.0, 2.5e-3) << k;
    EXPECT_NEAR(10 * dist(x, m.x(r.linea[k - 1])), lenlin / segs, 0.02) << k;
    EXPECT_EQ(nb, n0 + k);
    EXPECT_EQ(m.bconi[6 * (nb - 1)], p);
    EXPECT_EQ(m.bconi[6 * (nb - 1) + 3], 1);
    EXPECT_EQ(m.bconi[6 * (nb - 1) + 4], 5);
    EXPECT_EQ(m.base[p - 1], 0);
    EXPECT_EQ(m.lgerm[p - 1], 0);
    // The spline parameter grows along the line and is the arc position of the point.
    const double t = m.bconr[5 * (nb - 1) + 1];
    EXPECT_GT(t, tprev);
    tprev = t;
    EXPECT_NEAR(t, std::atan2(x[1], x[0]), 3e-3) << k;
    EXPECT_NEAR(m.bconr[5 * (nb - 1) + 4], 1.0, 1e-15);
  }
}

TEST(Subline, StatusIsClearedAndCapacityFailsWithOne) {
  struct Case {
    const char* name;
    double lenlin;
    int room, ierro_in, ierro, created;
  };
  const Case cases[] = {
      // No point created: the status handed in is not returned.
      {"no point", 0.4, 8, 7, 0, 0},
      {"points", 4.0, 8, 7, 0, 3},
      {"no room", 4.0, 2, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<P3> pts;
    for (int k = 0; k < 4; ++k) pts.push_back({0.1 * c.lenlin * k / 3, 0, 0});
    MeshLine m(pts, c.room, 0.1);
    const SublineResult r = subline(m, c.lenlin, c.ierro_in);
    EXPECT_EQ(r.ierro, c.ierro) << c.name;
    EXPECT_EQ(m.npoin - 4, c.created) << c.name;
    if (c.ierro == 1) {
      EXPECT_NE(r.out.find("  ## ERROR: KR_SUBLINE: INCREASE MPOIN "), std::string::npos);
    }
  }
}

}  // namespace
