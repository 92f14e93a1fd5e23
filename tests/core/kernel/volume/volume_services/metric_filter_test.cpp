// The metric-aware point filter: equivalent metrics of octants checked as ellipsoids that hold
// their points' ellipsoids (sampled boundary points), and the search checked against brute
// force over every stored point, in the unit metric, 100 I and diag(100, 1, 1).
#include "core/kernel/volume/volume_services/metric_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "host_jump.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using Met = std::array<double, 6>;

double quad(const Met& m, const double* d) {
  return m[0] * d[0] * d[0] + m[3] * d[1] * d[1] + m[5] * d[2] * d[2] +
         2 * (m[1] * d[0] * d[1] + m[2] * d[0] * d[2] + m[4] * d[1] * d[2]);
}

// A random rotation (columns) and a metric with eigenvalues lam along it.
std::array<double, 9> rotation(std::mt19937& rng) {
  std::normal_distribution<double> g;
  double q[4] = {g(rng), g(rng), g(rng), g(rng)};
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& v : q) v /= n;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
          2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
          2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
}

// Points on the boundary of the ellipsoid (val, vec): x^T M x = 1.
std::vector<std::array<double, 3>> boundary(const double* val, const double* vec, std::mt19937& rng,
                                            int n) {
  std::normal_distribution<double> g;
  std::vector<std::array<double, 3>> out;
  for (int s = 0; s < n; ++s) {
    double u[3] = {g(rng), g(rng), g(rng)};
    const double r = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    std::array<double, 3> x{};
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) x[a] += vec[3 * k + a] * u[k] / r / std::sqrt(val[k]);
    out.push_back(x);
  }
  return out;
}

TEST(EllipsoidMerge, BothRulesHoldBothEllipsoids) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 200; ++trial) {
    auto va = rotation(rng), vb = rotation(rng);
    double la[3], lb[3];
    for (int k = 0; k < 3; ++k) {
      la[k] = std::pow(10, u(rng));
      lb[k] = std::pow(10, u(rng));
    }
    std::sort(la, la + 3);
    for (int rule : {1, 2}) {
      double eigl[3] = {la[0], la[1], la[2]};
      auto eigvel = va;
      const int diag = 0, iocta = 1, itype = 1;
      if (rule == 1)
        resolve2ell(vb.data(), lb, eigvel.data(), eigl);
      else
        resolve2ell2(vb.data(), lb, eigvel.data(), eigl, &diag, &iocta, &itype);
      Met m;
      getmet3(eigl, eigvel.data(), m.data());
      for (const auto& x : boundary(la, va.data(), rng, 50))
        EXPECT_LE(quad(m, x.data()), 1 + 1e-9) << rule;
      for (const auto& x : boundary(lb, vb.data(), rng, 50))
        EXPECT_LE(quad(m, x.data()), 1 + 1e-9) << rule;
      // The merge keeping the axes keeps them.
      if (rule == 1) {
        EXPECT_EQ(eigvel, va);
      }
    }
  }
}

TEST(EllipsoidMerge, AnEllipsoidInsideLeavesTheOctantBitForBit) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> u(0.5, 2);
  for (int trial = 0; trial < 100; ++trial) {
    auto va = rotation(rng), vb = rotation(rng);
    double la[3] = {u(rng), u(rng), u(rng)};
    std::sort(la, la + 3);
    // Every eigenvalue of the other above the octant's largest: its ellipsoid lies inside.
    double lb[3] = {la[2] * 1.01 * u(rng) * 2 + la[2], 3 * la[2], 4 * la[2]};
    double eigl[3] = {la[0], la[1], la[2]};
    auto eigvel = va;
    const int diag = 0, iocta = 1, itype = 2;
    resolve2ell2(vb.data(), lb, eigvel.data(), eigl, &diag, &iocta, &itype);
    EXPECT_EQ(std::memcmp(eigl, la, sizeof la), 0);
    EXPECT_EQ(std::memcmp(eigvel.data(), va.data(), sizeof(double) * 9), 0);
  }
}

TEST(EllipsoidMerge, SpheresFourAndOneGiveOne) {
  double eigl[3] = {4, 4, 4}, eigvel[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double other[3] = {1, 1, 1}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int diag = 0, iocta = 1, itype = 1;
  resolve2ell2(axes, other, eigvel, eigl, &diag, &iocta, &itype);
  for (double l : eigl) EXPECT_NEAR(l, 1, 1e-12);
  double s[3] = {4, 2, 3};
  const double one = 1;
  resolvesphell(&one, s);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[2], 1);
}

// A filter over a box with the equivalent metrics, every point with one metric.
struct MetricFilter {
  int ndimn = 3, npoci = 11, npocr = 6, mocta, nocta = 0;
  std::vector<int> locta, anisoct, pmark, anisopt, stack;
  std::vector<double> rocta, ocmet, coord, met, eigva, eigve;
  int mark = 0, ianiso, iskip = 1, istrat;
  MetricFilter(int cap, std::array<double, 6> bb, int ianiso_, int istrat_)
      : mocta(cap),
        locta(11 * cap),
        anisoct(9 * cap),
        pmark(cap),
        stack(cap),
        rocta(6 * cap),
        ocmet(18 * cap),
        ianiso(ianiso_),
        istrat(istrat_) {
    int ierro = 0;
    emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb.data(),
                   &ierro);
  }
  int npoin() const { return static_cast<int>(anisopt.size()); }
  int add(const double* p, const Met& m, int flag = 1) {
    coord.insert(coord.end(), p, p + 3);
    met.insert(met.end(), m.begin(), m.end());
    double val[3], vec[9];
    eigen3(m.data(), val, vec);
    eigva.insert(eigva.end(), val, val + 3);
    eigve.insert(eigve.end(), vec, vec + 9);
    anisopt.push_back(flag);
    return npoin();
  }
  int insert(int ip) {
    int ierro = -1, info = -1, np = npoin();
    inspoifileqmet(&ndimn, &npoci, &npocr, &mocta, &nocta, &np, &ip, coord.data(), eigva.data(),
                   eigve.data(), locta.data(), rocta.data(), ocmet.data(), anisopt.data(),
                   anisoct.data(), &istrat, &ianiso, &iskip, &ierro, &info);
    return ierro;
  }
  std::string all_metrics(int* ierro, int mstac = -1) {
    int np = npoin(), ms = mstac < 0 ? mocta : mstac;
    return capture_stdout([&] {
      equivmetsoct(&npoci, &npocr, &nocta, &np, coord.data(), eigva.data(), eigve.data(),
                   locta.data(), rocta.data(), ocmet.data(), anisopt.data(), anisoct.data(),
                   pmark.data(), &mark, &ms, stack.data(), &ianiso, &iskip, ierro);
    });
  }
  int local(const double* c, const Met& m, int ia) {
    int ikeep = -1, istat[2], ierro = -1, np = npoin();
    keeppolocmet(&npoci, &npocr, &mocta, &nocta, &np, coord.data(), met.data(), pmark.data(), &mark,
                 c, m.data(), nullptr, locta.data(), rocta.data(), ocmet.data(), anisopt.data(),
                 anisoct.data(), &ia, &iskip, &ikeep, istat, &ierro);
    EXPECT_EQ(ierro, 0);
    return ikeep;
  }
  int global(const double* c, const Met& m, double d2max) {
    int ikeep = 1, istat[2], ierro = -1, np = npoin();
    keeppoglomet(&npoci, &npocr, &mocta, &nocta, &np, coord.data(), met.data(), &d2max, c, m.data(),
                 nullptr, nullptr, locta.data(), rocta.data(), &ikeep, istat, &ierro);
    EXPECT_EQ(ierro, 0);
    return ikeep;
  }
  int leaf(const double* p) const {
    return ioctapoi(&npoci, &npocr, &nocta, p, locta.data(), rocta.data());
  }
  int count(int j) const { return locta[11 * (j - 1) + 10]; }
  const double* om(int j) const { return &ocmet[18 * (j - 1)]; }
};

const Met kUnit = {1, 0, 0, 1, 0, 1};

// A root leaf holding two points with metrics ma and mb.
MetricFilter two_points(const Met& ma, const Met& mb) {
  MetricFilter f(10, {0, 1, 0, 1, 0, 1}, 2, 1);
  const double a[3] = {0.2, 0.2, 0.2}, b[3] = {0.3, 0.3, 0.3};
  f.add(a, ma);
  f.add(b, mb);
  f.insert(1);
  f.insert(2);
  return f;
}

TEST(EquivalentMetrics, OnePointLeafEqualsItsPointMetric) {
  std::mt19937 rng(3);
  for (int ianiso : {1, 2}) {
    MetricFilter f(10, {0, 1, 0, 1, 0, 1}, ianiso, 1);
    auto r = rotation(rng);
    const double lam[3] = {2, 30, 400};
    Met m;
    getmet3(lam, r.data(), m.data());
    const double p[3] = {0.3, 0.4, 0.5};
    f.add(p, m);
    ASSERT_EQ(f.insert(1), 0);
    int ierro = 0;
    f.all_metrics(&ierro);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(f.om(1)[k], m[k], 1e-12 * 400) << k;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.om(1)[6 + k], lam[k], 1e-12 * 400);
  }
}

TEST(EquivalentMetrics, SkippedLineReadsTheShareOfIsotropicOctants) {
  struct Row {
    int ianiso, npoints, mstac;
    const char* line;
  };
  for (const Row& row : {Row{0, 30, -1, "(  100.00%)"}, Row{2, 30, -1, "(    0.00%)"},
                         Row{2, 0, -1, "Skipped 0 octants (    0.00%)"},
                         Row{0, 30, 1, "Skipped 0 octants (    0.00%)"}}) {
    MetricFilter f(200, {0, 1, 0, 1, 0, 1}, row.ianiso, 1);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < row.npoints; ++i) {
      const double p[3] = {u(rng), u(rng), u(rng)};
      f.insert(f.add(p, kUnit));
    }
    int ierro = 0;
    const std::string out = f.all_metrics(&ierro, row.mstac);
    EXPECT_NE(out.find(row.line), std::string::npos) << out;
    EXPECT_EQ(ierro, row.mstac == 1 ? 1 : 0);
    if (row.mstac == 1) {
      EXPECT_NE(out.find("INCREASE MSTACK TO MATCH NOCTA"), std::string::npos);
    }
  }
}

TEST(EquivalentMetrics, UpdateByOnePointAboveOrBelowTheOctant) {
  MetricFilter f = two_points({4, 0, 0, 9, 0, 16}, {5, 1, 0, 6, 0, 10});
  int ierro = 0;
  f.all_metrics(&ierro);
  const std::vector<double> before(f.ocmet.begin(), f.ocmet.begin() + 18);
  const int npoci = 11, npocr = 6, one = 1, two = 2, eight = 8, np = 3;
  int info = -1;
  // A third point whose smallest eigenvalue is at least the octant's largest: nothing moves.
  const double c[3] = {0.4, 0.4, 0.4};
  f.add(c, {f.om(1)[8] * 2, 0, 0, f.om(1)[8] * 3, 0, f.om(1)[8] * 4});
  f.locta[0 + 2] = 3;
  f.locta[10] = 3;
  equivmet_aniso(&npoci, &npocr, &f.nocta, &np, f.eigva.data(), f.eigve.data(), f.locta.data(),
                 f.rocta.data(), f.ocmet.data(), f.anisopt.data(), f.anisoct.data(), &one, &eight,
                 &one, &two, &f.ianiso, &f.iskip, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(std::vector<double>(f.ocmet.begin(), f.ocmet.begin() + 18), before);
  // One below the octant's smallest: recomputed in full, as the whole-tree pass gives it.
  const double low = f.om(1)[6] / 2;
  f.eigva[6] = low;
  equivmet_aniso(&npoci, &npocr, &f.nocta, &np, f.eigva.data(), f.eigve.data(), f.locta.data(),
                 f.rocta.data(), f.ocmet.data(), f.anisopt.data(), f.anisoct.data(), &one, &eight,
                 &one, &two, &f.ianiso, &f.iskip, &info);
  EXPECT_EQ(info, 1);
  const std::vector<double> updated(f.ocmet.begin(), f.ocmet.begin() + 18);
  f.all_metrics(&ierro);
  EXPECT_EQ(std::vector<double>(f.ocmet.begin(), f.ocmet.begin() + 18), updated);
  EXPECT_LE(f.om(1)[6], low * (1 + 1e-12));
}

TEST(EquivalentMetrics, LeafUpdateWithAnUnknownMergeRuleEndsTheRun) {
  MetricFilter f = two_points({1, 0, 0, 100, 0, 100}, {10, 0, 0, 10, 0, 10});
  const int npoci = 11, npocr = 6, one = 1, two = 2, eight = 8, bad = 3;
  int info = -1;
  // Between the two: merged, not skipped and not recomputed.
  const double c[3] = {0.4, 0.4, 0.4};
  f.add(c, {5, 0, 0, 50, 0, 50});
  f.locta[2] = 3;
  f.locta[10] = 3;
  const int np3 = 3;
  const int code = host_jump([&] {
    equivmet_aniso(&npoci, &npocr, &f.nocta, &np3, f.eigva.data(), f.eigve.data(), f.locta.data(),
                   f.rocta.data(), f.ocmet.data(), f.anisopt.data(), f.anisoct.data(), &one, &eight,
                   &one, &two, &bad, &f.iskip, &info);
  });
  EXPECT_EQ(code, 15);
}

TEST(EquivalentMetrics, PointsWithHugeEigenvaluesStillChooseOne) {
  MetricFilter f = two_points({1e30, 0, 0, 2e30, 0, 3e30}, {1e30, 0, 0, 2e30, 0, 3e30});
  int ierro = 0;
  f.all_metrics(&ierro);
  EXPECT_NEAR(f.om(1)[0], 1e30, 1e18);
  EXPECT_NEAR(f.om(1)[5], 3e30, 1e18);
  EXPECT_NEAR(f.om(1)[6], 1e30, 1e18);
}

TEST(MetricFilterInsertion, NinthPointSplitsAtTheMediansOrTheCentre) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> u(0, 1);
  for (int istrat : {1, 2}) {
    MetricFilter f(100, {0, 1, 0, 1, 0, 1}, 2, istrat);
    std::vector<double> xs[3];
    for (int i = 0; i < 9; ++i) {
      const double p[3] = {u(rng), u(rng), u(rng)};
      if (i < 8)
        for (int a = 0; a < 3; ++a) xs[a].push_back(p[a]);
      ASSERT_EQ(f.insert(f.add(p, kUnit)), 0);
    }
    ASSERT_EQ(f.nocta, 9);
    const int c1 = f.locta[0];
    for (int a = 0; a < 3; ++a) {
      std::sort(xs[a].begin(), xs[a].end());
      const double want = istrat == 1 ? 0.5 : (xs[a][3] + xs[a][4]) / 2;
      EXPECT_EQ(f.rocta[6 * (c1 - 1) + 2 * a + 1], want) << istrat << a;
    }
    // Every point went to the child its coordinates name, on a split value to the upper side.
    for (int ip = 1; ip <= 9; ++ip) {
      const int j = f.leaf(&f.coord[3 * (ip - 1)]);
      const int* l = &f.locta[11 * (j - 1)];
      EXPECT_NE(std::find(l, l + f.count(j), ip), l + f.count(j));
    }
  }
}

TEST(MetricFilterInsertion, NewChildrenOfASplitCarryTheirMetricsAndFlags) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0, 1);
  for (int istrat : {1, 2})
    for (int ianiso : {0, 1, 2}) {
      MetricFilter f(4000, {0, 1, 0, 1, 0, 1}, ianiso, istrat);
      for (int i = 0; i < 300; ++i) {
        const double p[3] = {u(rng), u(rng), u(rng)};
        auto r = rotation(rng);
        const double lam[3] = {1 + u(rng), 5 + u(rng), 20 + u(rng)};
        Met m;
        getmet3(lam, r.data(), m.data());
        ASSERT_EQ(f.insert(f.add(p, m, i % 3 == 0)), 0);
      }
      const std::vector<double> kept = f.ocmet;
      const std::vector<int> flags = f.anisoct;
      int ierro = 0;
      f.all_metrics(&ierro);
      for (int j = 1; j <= f.nocta; ++j) {
        EXPECT_EQ(flags[9 * (j - 1) + 8], f.anisoct[9 * (j - 1) + 8]) << j;
        if (f.count(j) <= 0) continue;
        // A leaf's metric is its own points', computed in full whenever it changes.
        const int rows = ianiso == 0 ? 1 : 9;
        for (int k = 0; k < rows; ++k) {
          const int r = ianiso == 0 ? 6 : k;
          EXPECT_EQ(kept[18 * (j - 1) + r], f.ocmet[18 * (j - 1) + r]) << j << " " << r;
        }
      }
    }
}

// Brute force: a stored point within metric length 0.71 (one metric everywhere, so the mean of
// the two end lengths is that length).
bool close_by_brute_force(const MetricFilter& f, const Met& m, const double* c) {
  for (int ip = 1; ip <= f.npoin(); ++ip) {
    const double* p = &f.coord[3 * (ip - 1)];
    const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    if (std::sqrt(quad(m, d)) <= 0.71) return true;
  }
  return false;
}

struct Case {
  const char* name;
  Met m;
  std::array<double, 3> size;  // the box, about one unit length apart per point
};

TEST(MetricFilterSearch, RejectsExactlyWhatBruteForceFindsClose) {
  const int npoints = 10000, nrandom = 300, nnear = 300;
  for (const Case& cs : {Case{"I", kUnit, {21.5, 21.5, 21.5}},
                         Case{"100 I", {100, 0, 0, 100, 0, 100}, {2.15, 2.15, 2.15}},
                         Case{"diag(100,1,1)", {100, 0, 0, 1, 0, 1}, {2.15, 21.5, 21.5}}}) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::array<double, 3>> pts(npoints);
    for (auto& p : pts)
      for (int a = 0; a < 3; ++a) p[a] = u(rng) * cs.size[a];
    // Candidates: at random, and at metric length 0.70 to 0.71 from a stored point.
    std::vector<std::array<double, 3>> cands;
    for (int i = 0; i < nrandom; ++i)
      cands.push_back({u(rng) * cs.size[0], u(rng) * cs.size[1], u(rng) * cs.size[2]});
    std::normal_distribution<double> g;
    std::vector<int> near_of;
    for (int i = 0; i < nnear; ++i) {
      const int ip = static_cast<int>(u(rng) * npoints);
      double d[3] = {g(rng), g(rng), g(rng)};
      const double s = (0.70 + 0.01 * u(rng)) / std::sqrt(quad(cs.m, d));
      cands.push_back({pts[ip][0] + s * d[0], pts[ip][1] + s * d[1], pts[ip][2] + s * d[2]});
      near_of.push_back(ip + 1);
    }
    std::vector<int> expect;
    {
      MetricFilter probe(1, {0, 1, 0, 1, 0, 1}, 0, 1);
      for (const auto& p : pts) probe.add(p.data(), cs.m);
      for (const auto& c : cands) expect.push_back(!close_by_brute_force(probe, cs.m, c.data()));
    }
    const int nkept = static_cast<int>(std::count(expect.begin(), expect.end(), 1));
    ASSERT_GT(nkept, 30) << cs.name;
    ASSERT_LT(nkept, nrandom) << cs.name;
    for (int istrat : {1, 2})
      for (int ianiso : {0, 1, 2}) {
        MetricFilter f(12000, {0, cs.size[0], 0, cs.size[1], 0, cs.size[2]}, ianiso, istrat);
        for (const auto& p : pts) f.add(p.data(), cs.m, 1);
        // Half stored before the whole-tree metrics, half inserted after with updates.
        for (int ip = 1; ip <= npoints / 2; ++ip) ASSERT_EQ(f.insert(ip), 0);
        int ierro = 0;
        f.all_metrics(&ierro);
        for (int ip = npoints / 2 + 1; ip <= npoints; ++ip) ASSERT_EQ(f.insert(ip), 0);
        int other_leaf = 0;
        for (size_t i = 0; i < cands.size(); ++i) {
          EXPECT_EQ(f.local(cands[i].data(), cs.m, ianiso), expect[i])
              << cs.name << " istrat " << istrat << " ianiso " << ianiso << " candidate " << i;
          if (i >= static_cast<size_t>(nrandom))
            other_leaf +=
                f.leaf(cands[i].data()) != f.leaf(&f.coord[3 * (near_of[i - nrandom] - 1)]);
        }
        EXPECT_GT(other_leaf, 20);
        if (ianiso != 0) continue;
        double val[3], vec[9];
        eigen3(cs.m.data(), val, vec);
        for (size_t i = 0; i < cands.size(); ++i)
          EXPECT_EQ(f.global(cands[i].data(), cs.m, 1 / val[0]), expect[i])
              << cs.name << " istrat " << istrat << " global, candidate " << i;
      }
  }
}

TEST(MetricFilterSearch, APointJustPastTheRootSplitIsFound) {
  // Metric 100 I: the stored point lies 0.709 from the candidate, across the root's mid-plane,
  // its box 0.708 away.
  for (int ianiso : {0, 2}) {
    MetricFilter f(100, {0, 1, 0, 1, 0, 1}, ianiso, 1);
    const Met m = {100, 0, 0, 100, 0, 100};
    for (int i = 0; i < 8; ++i) {
      const double p[3] = {0.1 + 0.01 * i, 0.8, 0.8};
      f.insert(f.add(p, m));
    }
    const double p[3] = {0.5001, 0.25, 0.25};
    f.insert(f.add(p, m));
    ASSERT_EQ(f.nocta, 9);
    int ierro = 0;
    f.all_metrics(&ierro);
    const double c[3] = {0.5001 - 0.0709, 0.25, 0.25};
    ASSERT_NE(f.leaf(c), f.leaf(p));
    EXPECT_EQ(f.local(c, m, ianiso), 0);
    EXPECT_EQ(f.global(c, m, 0.01), 0);
    // Just past 0.71 it is kept.
    const double far[3] = {0.5001 - 0.0712, 0.25, 0.25};
    EXPECT_EQ(f.local(far, m, ianiso), 1);
    EXPECT_EQ(f.global(far, m, 0.01), 1);
  }
}

TEST(MetricFilterSearch, EmptyRootAcceptsAndSortsOrderByKey) {
  MetricFilter f(10, {0, 1, 0, 1, 0, 1}, 2, 1);
  const double c[3] = {0.5, 0.5, 0.5};
  EXPECT_EQ(f.local(c, kUnit, 2), 1);
  EXPECT_EQ(f.global(c, kUnit, 1), 1);
  // Keys 0.3, 0.1, 0.2: pushed 0.3, 0.2, 0.1, so 0.1 comes off the stack first.
  int idx[3] = {1, 2, 3};
  const double d[8] = {0.3, 0.1, 0.2};
  int n = 3;
  sortupto8rf(idx, d, &n);
  EXPECT_EQ(std::vector<int>(idx, idx + 3), (std::vector<int>{1, 3, 2}));
  n = 1;
  EXPECT_EQ(capture_stdout([&] { sortupto8rf(idx, d, &n); }), "");
  n = 0;
  EXPECT_NE(capture_stdout([&] { sortupto8rf(idx, d, &n); }).find("SORTUPTO8R ERROR  n= "),
            std::string::npos);
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(0, 1);
  for (int m = 2; m <= 8; ++m) {
    double v[8];
    for (double& x : v) x = std::floor(u(rng) * 4);
    std::vector<double> want(v, v + m);
    std::sort(want.rbegin(), want.rend());
    sortupto8r(v, &m);
    EXPECT_EQ(std::vector<double>(v, v + m), want);
  }
}

TEST(MetricFilterSearch, BoxKeyIsZeroInsideAndALowerBoundOutside) {
  std::mt19937 rng(6);
  std::uniform_real_distribution<double> u(0, 1);
  const int npocr = 6, one = 1, idist = 1, nocta = 1;
  for (int trial = 0; trial < 200; ++trial) {
    double bb[6] = {0, 0.1 + u(rng), 0, 0.1 + u(rng), 0, 0.1 + u(rng)};
    auto r = rotation(rng);
    const double lam[3] = {1 + 10 * u(rng), 1 + 50 * u(rng), 1 + 100 * u(rng)};
    Met mo, mc;
    getmet3(lam, r.data(), mo.data());
    auto r2 = rotation(rng);
    getmet3(lam, r2.data(), mc.data());
    std::vector<double> ocmet(18);
    std::copy(mo.begin(), mo.end(), ocmet.begin());
    double val[3], vec[9];
    eigen3(mo.data(), val, vec);
    ocmet[6] = val[0];
    const double inside[3] = {bb[1] * u(rng), bb[3] * u(rng), bb[5] * u(rng)};
    EXPECT_EQ(distprect(&nocta, &npocr, bb, ocmet.data(), &one, inside, mc.data(), &idist), 0);
    const double c[3] = {2 * u(rng) - 0.5, 2 * u(rng) - 0.5, 2 * u(rng) - 0.5};
    const double key = distprect(&nocta, &npocr, bb, ocmet.data(), &one, c, mc.data(), &idist);
    // No point of the box is nearer, by the mean of both lengths.
    for (int s = 0; s < 300; ++s) {
      const double d[3] = {bb[1] * u(rng) - c[0], bb[3] * u(rng) - c[1], bb[5] * u(rng) - c[2]};
      const double l1 = std::sqrt(quad(mo, d)), l2 = std::sqrt(quad(mc, d));
      const double mean = std::fabs(l1 - l2) < 1e-12 * l1 ? l1 : (l1 - l2) / std::log(l1 / l2);
      EXPECT_LE(key, mean * (1 + 1e-9));
    }
  }
}

TEST(MetricFilterTools, StatisticsOfASingleLeaf) {
  for (int npoints : {0, 5}) {
    MetricFilter f(100, {0, 1, 0, 1, 0, 1}, 2, 1);
    for (int i = 0; i < npoints; ++i) {
      const double p[3] = {0.1 * i, 0.2, 0.3};
      f.insert(f.add(p, kUnit));
    }
    int mxdep = -1, mndep = -1, nleaf = -1;
    double avdep = -1, avpts = -1, avdpa = -1;
    octstats(&f.npoci, &f.nocta, f.locta.data(), &mxdep, &avdep, &mndep, &nleaf, &avpts, &avdpa);
    EXPECT_EQ(nleaf, 1);
    EXPECT_EQ(mxdep, 1);
    EXPECT_EQ(mndep, 1);
    EXPECT_EQ(avdep, 1);
    EXPECT_EQ(avpts, npoints);
    EXPECT_EQ(avdpa, npoints > 0 ? 1 : 0);
  }
}

TEST(MetricFilterTools, PathUpdateChecksItsLeafAndEndsTheRunBeyond) {
  MetricFilter f(100, {0, 1, 0, 1, 0, 1}, 2, 1);
  const double p[3] = {0.2, 0.3, 0.4};
  f.add(p, kUnit);
  const int ip = 1, istrad = 5, np = 1;
  int ierro = 0;
  std::string out = capture_stdout([&] {
    updatefiltermet(&f.npoci, &f.npocr, &f.nocta, &np, f.coord.data(), nullptr, nullptr,
                    f.locta.data(), f.rocta.data(), f.ocmet.data(), &ip, &istrad, &ierro);
  });
  EXPECT_EQ(ierro, 2);
  EXPECT_NE(out.find("   OCTANT SHOULD HAVE CONTAINED POINT"), std::string::npos);
  f.insert(1);
  const int code = host_jump([&] {
    updatefiltermet(&f.npoci, &f.npocr, &f.nocta, &np, f.coord.data(), nullptr, nullptr,
                    f.locta.data(), f.rocta.data(), f.ocmet.data(), &ip, &istrad, &ierro);
  });
  EXPECT_EQ(code, 4);
}

TEST(MetricFilterTools, RotationKeepsMetricLengths) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  const int npoin = 20;
  std::vector<double> coord, met;
  for (int i = 0; i < npoin; ++i) {
    for (int a = 0; a < 3; ++a) coord.push_back(u(rng));
    auto r = rotation(rng);
    const double lam[3] = {1 + u(rng), 4 + u(rng), 9 + u(rng)};
    Met m;
    getmet3(lam, r.data(), m.data());
    met.insert(met.end(), m.begin(), m.end());
  }
  auto c0 = coord;
  auto m0 = met;
  const double zero = 0;
  rotate_mesh(&npoin, coord.data(), met.data(), &zero);
  EXPECT_EQ(coord, c0);
  for (size_t k = 0; k < met.size(); ++k) EXPECT_NEAR(met[k], m0[k], 1e-12);
  const double theta = 0.7;
  rotate_mesh(&npoin, coord.data(), met.data(), &theta);
  for (int i = 1; i < npoin; ++i) {
    double d0[3], d1[3];
    for (int a = 0; a < 3; ++a) {
      d0[a] = c0[3 * i + a] - c0[a];
      d1[a] = coord[3 * i + a] - coord[a];
    }
    Met a0, a1;
    std::copy(m0.begin(), m0.begin() + 6, a0.begin());
    std::copy(met.begin(), met.begin() + 6, a1.begin());
    EXPECT_NEAR(quad(a0, d0), quad(a1, d1), 1e-10);
    EXPECT_EQ(coord[3 * i + 2], c0[3 * i + 2]);
  }
}

}  // namespace
