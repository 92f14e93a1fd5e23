// Size statistics of metric fields (the height target and its fatal exit on a field without a
// size), the small-height report, per-element diagnostics, the full-matrix quality, and the
// edge orderings with their sorts.
#include "core/kernel/services/report/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/report/edge_order.h"
#include "host_jump.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

const double kS3 = std::sqrt(3.0);
// The regular tetrahedron of unit edges, positive.
const std::vector<double> kRegular = {0,   0,       0, 1,   0,       0,
                                      0.5, kS3 / 2, 0, 0.5, kS3 / 6, std::sqrt(2.0 / 3)};

// A packed metric with sizes h (ascending eigenvalues along a rotated frame).
std::vector<double> metric_of_sizes(double h1, double h2, double h3) {
  double val[3] = {1 / (h3 * h3), 1 / (h2 * h2), 1 / (h1 * h1)};
  const double c = std::cos(0.4), s = std::sin(0.4);
  double vec[9] = {c, s, 0, -s * 0.6, c * 0.6, 0.8, s * 0.8, -c * 0.8, 0.6};
  std::vector<double> m(6);
  getmet3(val, vec, m.data());
  return m;
}

struct Field {
  int npoin;
  std::vector<double> met;
  std::vector<int> lpoin, lpoib;
  explicit Field(int n, const std::vector<double>& m = {1, 0, 0, 1, 0, 1}) : npoin(n) {
    for (int i = 0; i < n; ++i) met.insert(met.end(), m.begin(), m.end());
    lpoin.resize(n);
    std::iota(lpoin.begin(), lpoin.end(), 1);
    lpoib.assign(n, 1);
  }
  void set(int ip, const std::vector<double>& m) {
    std::copy(m.begin(), m.end(), &met[6 * (ip - 1)]);
  }
};

struct Stat2 {
  double hmin = -1, htar = -1, hmsf = -1, htsf = -1;
  int code = 0;
  std::string out;
};

Stat2 statmetric2_of(Field& f) {
  Stat2 r;
  const int ndimn = 3, nnmet = 6;
  r.out = capture_stdout([&] {
    r.code = host_jump([&] {
      statmetric2(&ndimn, &nnmet, &f.npoin, f.lpoin.data(), f.lpoib.data(), f.met.data(), &r.hmin,
                  &r.htar, &r.hmsf, &r.htsf);
    });
  });
  return r;
}

TEST(StatMetric, HeightTargetIsAFifthOfTheSmallestRegularHeight) {
  Field id(5);
  const Stat2 r = statmetric2_of(id);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.hmin, 1.0);
  EXPECT_EQ(r.hmsf, 1.0);
  EXPECT_EQ(r.htar, 0.16329931618554525);
  EXPECT_EQ(r.htsf, r.htar);
  EXPECT_EQ(r.out, "");

  // Only the smallest size counts.
  Field aniso(4, metric_of_sizes(1, 2, 3));
  const Stat2 a = statmetric2_of(aniso);
  EXPECT_NEAR(a.hmin, 1.0, 1e-12);
  EXPECT_NEAR(a.htar, 0.16329931618554525, 1e-12);

  // One fine interior vertex: the boundary keeps its own size, the target follows the fine one.
  Field mixed(4);
  mixed.set(3, metric_of_sizes(0.1, 0.1, 0.1));
  mixed.lpoib[2] = 0;
  const Stat2 m = statmetric2_of(mixed);
  EXPECT_NEAR(m.hmin, 0.1, 1e-12);
  EXPECT_NEAR(m.hmsf, 1.0, 1e-12);
  EXPECT_NEAR(m.htar, 0.016329931618554525, 1e-12);
  EXPECT_EQ(m.htsf, m.htar);
}

TEST(StatMetric, FieldWithoutSizeEndsTheRunWithTheMetricCode) {
  Field zero(3, {0, 0, 0, 0, 0, 0});
  const Stat2 r = statmetric2_of(zero);
  EXPECT_EQ(r.code, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(r.out.rfind("  ## ERROR: MIN SIZE IS NULL IN METRIC FIELD \n  1/Size**2 ", 0), 0u)
      << r.out;
  // A valid field with no boundary vertex has no boundary size.
  Field inner(3);
  inner.lpoib.assign(3, 0);
  const Stat2 i = statmetric2_of(inner);
  EXPECT_EQ(i.code, DRAVIK_EXIT_METRIC);
  EXPECT_EQ(i.hmin, 1.0);
}

TEST(StatMetric, EarlierVariantReadsMappedVerticesOnly) {
  Field f(3);
  f.set(2, metric_of_sizes(0.01, 1, 1));
  f.lpoin[1] = 1;  // vertex 2 is not in use
  const int ndimn = 3, nnmet = 6;
  double hmin = 0, htar = 0;
  EXPECT_EQ(host_jump([&] {
              statmetric(&ndimn, &nnmet, &f.npoin, f.lpoin.data(), f.met.data(), &hmin, &htar);
            }),
            0);
  EXPECT_EQ(hmin, 1.0);
  EXPECT_EQ(htar, 0.816496580927726);
  Field zero(2, {0, 0, 0, 0, 0, 0});
  std::string out;
  int code = 0;
  out = capture_stdout([&] {
    code = host_jump([&] {
      statmetric(&ndimn, &nnmet, &zero.npoin, zero.lpoin.data(), zero.met.data(), &hmin, &htar);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
  EXPECT_NE(out.find("MIN SIZE IS NULL"), std::string::npos);
}

// Four regular tetrahedra sharing nothing: slot 1 has its four vertices on the boundary, slot 2
// one, slot 3 none, slot 4 is dead.
struct HeightMesh {
  std::vector<int> intmat = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -13, 14, 15, 16};
  std::vector<int> lpoib = std::vector<int>(16, 0);
  std::vector<double> helem = {2.0 / 3, 0.5, 2.0, 1e-9};
  std::vector<int> iopt = std::vector<int>(200, 0);
  HeightMesh() {
    for (int ip : {1, 2, 3, 4, 5}) lpoib[ip - 1] = ip;
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = 1;
  }
  std::string run(double htar, int nelem = 4) {
    const int nopt = 200, ndimn = 3, nnode = 4, nnmet = 6, npoin = 16, one = 1, idiag = 0;
    return capture_stdout([&] {
      statmesh(&nopt, iopt.data(), &ndimn, &nnode, &nnmet, &npoin, &nelem, &one, &nelem,
               intmat.data(), nullptr, nullptr, lpoib.data(), nullptr, nullptr, helem.data(), &htar,
               &idiag);
    });
  }
};

TEST(StatMesh, ReportsSmallHeightsByPlace) {
  HeightMesh m;
  EXPECT_EQ(m.run(1.0),
            " \n"
            "  Number of Cons. tetrahedra            1\n"
            "  Tetrahedra heigt target       1.0000000000000000     \n"
            "  Minimum tetrahedra heigth    0.70710678118654757     \n"
            "  Tet            2  =[            5           6           7           8 ]\n"
            "  Number of tets having small heights            2\n"
            "             1  are constrained \n"
            "             1  attached to boundary\n"
            "             0  in volume \n"
            "  \n");
  // Nothing reaches the target: the counts say so.
  const std::string none = m.run(0.5);
  EXPECT_NE(none.find("having small heights            0\n"), std::string::npos) << none;
}

TEST(StatMesh, ShortReportWithoutElementsAndSilenceWhenQuiet) {
  HeightMesh m;
  m.helem.assign(4, 1e30);
  EXPECT_EQ(m.run(0.5),
            " \n"
            "  Number of Cons. tetrahedra            1\n"
            "  Tetrahedra heigt target      0.50000000000000000     \n"
            "  \n");
  m.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 0;
  EXPECT_EQ(m.run(0.5), "");
  m.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 1;
  EXPECT_EQ(m.run(0.5, 0), "");
}

TEST(StatElem, RegularTetrahedronMeasures) {
  std::vector<double> id;
  for (int k = 0; k < 4; ++k) id.insert(id.end(), {1, 0, 0, 1, 0, 1});
  const int ndimn = 3, nnmet = 6, npoin = 4, is[4] = {1, 2, 3, 4};
  double ledge[18], lnorm[12], height[12], qangl[6], qface[4], edgle[6];
  int ierro = -1;
  statelem(&ndimn, &nnmet, &npoin, kRegular.data(), id.data(), is, ledge, lnorm, height, qangl,
           qface, edgle, &ierro);
  EXPECT_EQ(ierro, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(edgle[i], 1.0, 1e-14);
    EXPECT_NEAR(qangl[i], -1.0 / 3, 1e-14);
  }
  for (double q : qface) EXPECT_NEAR(q, 2 * kS3, 1e-12);

  const std::string out = capture_stdout(
      [&] { eleminfo(&ndimn, &nnmet, &npoin, kRegular.data(), id.data(), is, &ierro); });
  EXPECT_EQ(ierro, 0);
  std::vector<std::string> l;
  for (size_t b = 0, e; (e = out.find('\n', b)) != std::string::npos; b = e + 1)
    l.push_back(out.substr(b, e - b));
  ASSERT_EQ(l.size(), 16u) << out;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(l[i].rfind(" h = ", 0), 0u);
    EXPECT_NEAR(std::stod(l[i].substr(5)), std::sqrt(2.0 / 3), 1e-14);
  }
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(l[4 + 2 * i].rfind(" len   ", 0), 0u);
    EXPECT_NEAR(std::stod(l[4 + 2 * i].substr(7)), 1.0, 1e-14);
    ASSERT_EQ(l[5 + 2 * i].rfind(" angle ", 0), 0u);
    EXPECT_NEAR(std::stod(l[5 + 2 * i].substr(7)), std::acos(1.0 / 3) * 180 / M_PI, 1e-10);
  }
}

TEST(GetElmQua, RegularScoresOneInItsOwnMatrixField) {
  const int npoin = 4, is[4] = {1, 2, 3, 4};
  std::vector<double> d2(36, 0);
  for (int k = 0; k < 4; ++k) d2[9 * k] = d2[9 * k + 4] = d2[9 * k + 8] = 1;
  EXPECT_NEAR(getelmqua(&npoin, is, kRegular.data(), d2.data()), 1.0, 1e-14);
  // Scaling the element and the matrices together changes nothing.
  std::vector<double> big = kRegular;
  for (double& x : big) x *= 10;
  for (double& x : d2) x /= 100;
  EXPECT_NEAR(getelmqua(&npoin, is, big.data(), d2.data()), 1.0, 1e-13);
  // A singular matrix: reported, scored as unusable.
  std::fill(d2.begin(), d2.end(), 0.0);
  double q = 0;
  const std::string out =
      capture_stdout([&] { q = getelmqua(&npoin, is, kRegular.data(), d2.data()); });
  EXPECT_EQ(q, 1e9);
  EXPECT_EQ(out.rfind("  ## ERROR: GETTETGEOINFO: INVALID METRIC \nMet = [", 0), 0u) << out;
}

TEST(GetElmQua, FullMatrixHelpers) {
  // Columns of a non-symmetric matrix: applymet must read them by columns.
  const double m[9] = {2, 0, 1, 0, 3, 0, 4, 0, 5};
  double x[3] = {1, 1, 1};
  applymet(m, x);
  EXPECT_EQ(x[0], 6);
  EXPECT_EQ(x[1], 3);
  EXPECT_EQ(x[2], 6);
  EXPECT_EQ(getdet33(m), 2 * 15 - 4 * 3);
  double ledge[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 1, 0, -1, 0, 1, 0, -1, 1};
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double vmet, hmet[6], smet[4];
  getetgeoinfo(ledge, nullptr, id, &vmet, hmet, smet);
  EXPECT_EQ(vmet, 1);
  const double h[6] = {1, 1, 1, 2, 2, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(hmet[i], h[i]);
  // Squared doubled areas: the slanted face (edges 4, 5) has area sqrt(3)/2.
  EXPECT_NEAR(smet[0], 3, 1e-15);
  for (int f = 1; f < 4; ++f) EXPECT_EQ(smet[f], 1);
}

// Edge orderings and their sorts.

TEST(EdgeSort, OrdersBothWaysAndMovesTheCompanion) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int n : {0, 1, 2, 5, 21, 22, 23, 100, 3000}) {
    for (int dir : {0, 1, -1}) {
      std::vector<double> d(n);
      for (double& v : d) v = std::round(u(rng) * 4) / 4;  // many ties
      const std::vector<double> orig = d;
      std::vector<int> idx(n);
      std::iota(idx.begin(), idx.end(), 1);
      edgsort(&dir, &n, d.data(), idx.data());
      std::vector<double> want = orig;
      if (dir == 0)
        std::sort(want.rbegin(), want.rend());
      else
        std::sort(want.begin(), want.end());
      EXPECT_EQ(d, want) << "n=" << n << " dir=" << dir;
      for (int k = 0; k < n; ++k) ASSERT_EQ(orig[idx[k] - 1], d[k]);
      std::vector<int> seen = idx;
      std::sort(seen.begin(), seen.end());
      for (int k = 0; k < n; ++k) ASSERT_EQ(seen[k], k + 1);

      std::vector<int> di(n);
      for (int k = 0; k < n; ++k) di[k] = static_cast<int>(orig[k] * 4);
      std::vector<int> wi = di;
      isort(&dir, &n, di.data());
      if (dir == 0)
        std::sort(wi.rbegin(), wi.rend());
      else
        std::sort(wi.begin(), wi.end());
      EXPECT_EQ(di, wi) << "n=" << n << " dir=" << dir;
    }
  }
  // Sorted and reversed input, the classic bad cases of a quicksort.
  for (int dir : {0, 1}) {
    int n = 5000;
    std::vector<double> d(n);
    std::iota(d.begin(), d.end(), 0.0);
    edgsort(&dir, &n, d.data(), std::vector<int>(n).data());
    EXPECT_TRUE(dir == 0 ? std::is_sorted(d.rbegin(), d.rend())
                         : std::is_sorted(d.begin(), d.end()));
  }
  double a = 3, b = 1, c = 2;
  sortr3(&a, &b, &c);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
}

TEST(EdgeOrder, TetrahedronAndTriangleEdgesByLength) {
  // Edges from vertex 1 of lengths 1, 2, 3; the others sqrt(5), sqrt(10), sqrt(13).
  const std::vector<double> crd = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
  std::vector<double> id;
  for (int k = 0; k < 4; ++k) id.insert(id.end(), {1, 0, 0, 1, 0, 1});
  const int ndimn = 3, npoin = 4, law = 1, is[4] = {1, 2, 3, 4};
  double len[6];
  int lnoed[12];
  clasedg(&ndimn, &npoin, crd.data(), id.data(), is, len, lnoed, &law);
  const double want[6] = {std::sqrt(13.0), std::sqrt(10.0), 3, std::sqrt(5.0), 2, 1};
  const int pairs[12] = {3, 4, 2, 4, 1, 4, 2, 3, 1, 3, 1, 2};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(len[k], want[k], 1e-14);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(lnoed[k], pairs[k]);

  // The triangle 1 2 3: (2,3) sqrt 5, (3,1) 2, (1,2) 1.
  double l3[3];
  int p3[6], idx[3];
  clasedgf(&ndimn, &npoin, crd.data(), is, l3, p3);
  const double sq[3] = {1, 4, 5};
  const int fp[6] = {1, 2, 3, 1, 2, 3};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(l3[k], sq[k]);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p3[k], fp[k]);
  clasedgfr(&ndimn, &npoin, crd.data(), id.data(), is, l3, p3, idx, &law);
  const double lr[3] = {std::sqrt(5.0), 2, 1};
  const int pr[6] = {2, 3, 1, 3, 1, 2}, ir[3] = {1, 2, 3};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(l3[k], lr[k], 1e-14);
    EXPECT_EQ(idx[k], ir[k]);
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p3[k], pr[k]);
  // In a planar layout (two rows per vertex) the missing coordinate reads 0.
  const std::vector<double> flat = {0, 0, 3, 0, 0, 1};
  const int two = 2, tri[3] = {1, 2, 3};
  clasedgfr(&two, &npoin, flat.data(), id.data(), tri, l3, p3, idx, &law);
  EXPECT_NEAR(l3[0], std::sqrt(10.0), 1e-14);
  EXPECT_EQ(idx[0], 1);
  EXPECT_EQ(idx[2], 2);
}

}  // namespace
