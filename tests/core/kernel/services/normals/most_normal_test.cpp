// The direction that sees a set of face normals best, and the mirroring of normal lists.
#include "core/kernel/services/normals/most_normal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"

namespace {

using V = std::array<double, 3>;

struct Result {
  V d{9, 9, 9};
  int ifaer = -5, ierro = -5;
};

Result most(const std::vector<V>& p, int ipoin = 7) {
  Result r;
  const int ndimn = 3, nnode = 4, n = static_cast<int>(p.size());
  const double coop[3] = {0, 0, 0};
  mostnormal(&ndimn, &nnode, &ipoin, coop, &n, p.empty() ? nullptr : p[0].data(), r.d.data(),
             &r.ifaer, &r.ierro);
  return r;
}

V unit(V a) {
  const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / l, a[1] / l, a[2] / l};
}
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V tilted(double tilt_deg, double azimuth_deg) {
  const double t = tilt_deg * M_PI / 180, a = azimuth_deg * M_PI / 180;
  return {std::sin(t) * std::cos(a), std::sin(t) * std::sin(a), std::cos(t)};
}

void expect_near(const V& a, const V& b, double tol, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " " << i;
}

TEST(MostNormal, TableOfSmallCases) {
  {
    const Result r = most({{0, 0, 1.5}});  // a single normal comes back as it is
    EXPECT_EQ(r.ierro, 0);
    EXPECT_EQ(r.d, (V{0, 0, 1.5}));
  }
  {
    const std::vector<V> close{tilted(2, 0), tilted(2, 120), tilted(3, 240)};
    const Result r = most(close);
    EXPECT_EQ(r.ierro, 0);
    expect_near(
        r.d,
        unit({close[0][0] + close[1][0] + close[2][0], close[0][1] + close[1][1] + close[2][1],
              close[0][2] + close[1][2] + close[2][2]}),
        1e-15, "mean");
  }
  {
    const Result r = most({{1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(r.ierro, 0);
    expect_near(r.d, unit({1, 1, 0}), 1e-12, "bisector");
  }
  {
    // Spread evenly at 60 degrees from z: no pair's cap holds the third normal.
    const Result r = most({tilted(60, 0), tilted(60, 120), tilted(60, 240)});
    EXPECT_EQ(r.ierro, 0);
    expect_near(r.d, {0, 0, 1}, 1e-12, "equidistant");
  }
  {
    // The six axes fit in no hemisphere; they sum to zero, so no reference is trusted.
    const Result r = most({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
    EXPECT_EQ(r.ierro, 1);
    EXPECT_EQ(r.ifaer, 6);
    EXPECT_EQ(r.d, (V{0, 0, 0}));
  }
}

TEST(MostNormal, RefusesListsItCannotHold) {
  for (const int n : {0, 801, 1024}) {
    std::vector<V> p(std::max(n, 1), V{0, 0, 1});
    Result r;
    const int ndimn = 3, nnode = 4, ipoin = 1;
    mostnormal(&ndimn, &nnode, &ipoin, p[0].data(), &n, p[0].data(), r.d.data(), &r.ifaer,
               &r.ierro);
    EXPECT_EQ(r.ierro, 3) << n;
    EXPECT_EQ(r.ifaer, -5) << n;
    EXPECT_EQ(r.d, (V{0, 0, 0})) << n;
  }
  std::vector<V> p(800, V{0, 0, 1});
  p[0] = tilted(10, 0);
  EXPECT_EQ(most(p).ierro, 0);
}

TEST(MostNormal, NoSampledDirectionDoesBetter) {
  std::mt19937 rng(2024);
  std::normal_distribution<double> g;
  std::uniform_real_distribution<double> u(0, 1);
  auto random_unit = [&] { return unit({g(rng), g(rng), g(rng)}); };
  std::vector<V> samples(100000);
  for (V& s : samples) s = random_unit();
  int sets = 0;
  while (sets < 12) {
    // 3 to 12 normals within 75 degrees of a random axis.
    const V axis = random_unit();
    const int n = 3 + static_cast<int>(u(rng) * 10);
    std::vector<V> p;
    while (static_cast<int>(p.size()) < n) {
      const V c = random_unit();
      if (dot(c, axis) > std::cos(75 * M_PI / 180)) p.push_back(c);
    }
    V mean{0, 0, 0};
    for (const V& q : p)
      for (int i = 0; i < 3; ++i) mean[i] += q[i];
    mean = unit(mean);
    double spread = 0;
    for (const V& q : p) spread = std::max(spread, std::acos(std::min(1.0, dot(q, mean))));
    if (spread <= 0.1) continue;
    ++sets;
    auto worst = [&](const V& d) {
      double w = 2;
      for (const V& q : p) w = std::min(w, dot(d, q));
      return w;
    };
    const Result r = most(p);
    EXPECT_EQ(r.ierro, 0) << sets;
    EXPECT_NEAR(dot(r.d, r.d), 1, 1e-12);
    double best = -2;
    for (const V& s : samples) best = std::max(best, worst(s));
    EXPECT_GE(worst(r.d), best - 1e-6) << sets;
  }
}

TEST(MostNormal, ReportsEachNormalForPointZero) {
  const std::vector<V> p{{1, 0, 0}, {0, 1, 0}};
  Result r;
  const std::string out = dravik::test::capture_stdout([&] { r = most(p, 0); });
  using dravik::ffmt::F;
  const double c = std::sqrt(0.5), v = dot(unit({1, 1, 0}), p[1]);
  const std::string second = "  ## POINT          0 VISIBILITY " + F(v, 12, 8) + "   PT-NRM. " +
                             F(r.d[0], 12, 8) + F(r.d[1], 12, 8) + F(0, 12, 8) + "   FA-NRM. " +
                             F(0, 12, 8) + F(1, 12, 8) + F(0, 12, 8) + "\n";
  EXPECT_EQ(F(r.d[0], 12, 8), F(c, 12, 8));
  EXPECT_EQ(out.substr(out.find('\n') + 1), second);
  EXPECT_EQ(dravik::test::capture_stdout([&] { most(p, 3); }), "");
}

struct Mirror {
  std::vector<double> coord{0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0};
  std::vector<int> bface{1, 2, 3, 0};
  std::vector<double> rface{0, 0, 1};
};

TEST(MostNormal, MirrorsInASymmetryPlane) {
  Mirror s;
  const int nnode = 4, npoin = 4, nface = 1, ifsym = 1, mnor = 6;
  int nnor = 3;
  std::vector<double> rnorm{1, 0, 0, 0, 0, 1, 0, 0.6, 0.8, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  addsymnor(&nnode, &npoin, &nface, s.bface.data(), s.coord.data(), s.rface.data(), &ifsym, &mnor,
            &nnor, rnorm.data());
  EXPECT_EQ(nnor, 6);
  const std::vector<double> want{1, 0, 0, 0, 0, 1, 0, 0.6, 0.8, 1, 0, 0, 0, 0, -1, 0, 0.6, -0.8};
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(rnorm[i], want[i], 1e-15) << i;
  // First two vertices of the triangle on one point: each mirror is -(r.n) r.
  const int same[3] = {4, 1, 2};
  nnor = 1;
  std::vector<double> one{0.6, 0, 0.8, 9, 9, 9};
  const int two = 2;
  addsymnor0(&nnode, &npoin, s.coord.data(), same, s.rface.data(), &two, &nnor, one.data());
  EXPECT_EQ(one, (std::vector<double>{0.6, 0, 0.8, 0, 0, -0.8}));
}

TEST(MostNormal, AFullMirrorListEndsTheRun) {
  Mirror s;
  const int nnode = 4, npoin = 4, mnor = 3;
  int nnor = 2;
  std::vector<double> rnorm{0, 0, 1, 1, 0, 0, 9, 9, 9};
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit([&] {
      addsymnor0(&nnode, &npoin, s.coord.data(), s.bface.data(), s.rface.data(), &mnor, &nnor,
                 rnorm.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_EQ(out, (dravik::ffmt::List() << "  ## ERROR: ADDSYMNOR0: INCREASE MNOR " << 3).str() +
                     "\n  RECOMPILATION NEEDED \n");
  EXPECT_EQ(rnorm, (std::vector<double>{0, 0, 1, 1, 0, 0, 0, 0, -1}));  // the mirror that fit
  const int nface = 1, ifsym = 1;
  nnor = 2;
  const std::string out2 = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit([&] {
      addsymnor(&nnode, &npoin, &nface, s.bface.data(), s.coord.data(), s.rface.data(), &ifsym,
                &mnor, &nnor, rnorm.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_EQ(out2.rfind("  ## ERROR: OPTNORM: INCREASE MNOR ", 0), 0u);
}

}  // namespace
