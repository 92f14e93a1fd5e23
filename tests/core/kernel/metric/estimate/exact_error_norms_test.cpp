// Exact-error norms on the unit sphere: quadrature rules, Legendre and Bessel functions, the
// cavity solutions, and the convergence of the plane-wave interpolation error.
#include "core/kernel/metric/estimate/exact_error_norms.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/fortran_format.h"
#include "mesh_fixtures.h"

namespace {

using dravik::ffmt::List;
using dravik::test::capture_stdout;
using dravik::test::KernelMesh;

// ---- A triangulated unit sphere -------------------------------------------------------------

// The icosahedron refined `level` times, midpoints pushed onto the sphere; outward triangles.
KernelMesh icosphere(int level) {
  KernelMesh s;
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  const double v[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  auto add = [&](double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    return s.add_point(x / l, y / l, z / l);
  };
  for (const auto& p : v) add(p[0], p[1], p[2]);
  std::vector<std::array<int, 3>> tri = {
      {1, 12, 6},  {1, 6, 2},  {1, 2, 8},  {1, 8, 11}, {1, 11, 12}, {2, 6, 10}, {6, 12, 5},
      {12, 11, 3}, {11, 8, 7}, {8, 2, 9},  {4, 10, 5}, {4, 5, 3},   {4, 3, 7},  {4, 7, 9},
      {4, 9, 10},  {5, 10, 6}, {3, 5, 12}, {7, 3, 11}, {9, 7, 8},   {10, 9, 2}};
  for (int l = 0; l < level; ++l) {
    std::map<std::pair<int, int>, int> mid;
    auto middle = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      const double *pa = s.xyz(a), *pb = s.xyz(b);
      const int m = add(pa[0] + pb[0], pa[1] + pb[1], pa[2] + pb[2]);
      mid[key] = m;
      return m;
    };
    std::vector<std::array<int, 3>> next;
    for (const auto& f : tri) {
      const int a = middle(f[0], f[1]), b = middle(f[1], f[2]), c = middle(f[2], f[0]);
      next.push_back({f[0], a, c});
      next.push_back({f[1], b, a});
      next.push_back({f[2], c, b});
      next.push_back({a, b, c});
    }
    tri.swap(next);
  }
  for (const auto& f : tri) s.add_face(f[0], f[1], f[2], 1);
  return s;
}

// The boundary records the measuring routines read: every vertex a boundary point, its
// normal in bconr(3:5).
struct Wall {
  KernelMesh s;
  std::vector<int> lpoib, bconi;
  std::vector<double> bconr;
  int nboun = 0;
  static constexpr int nconi = 6, nconr = 5;
  explicit Wall(KernelMesh mesh) : s(std::move(mesh)) {
    nboun = dravik::test::number_boundary_vertices(s, lpoib);
    bconi.assign(nconi * nboun, 0);
    bconr.assign(nconr * nboun, 0.0);
    for (int ip = 1; ip <= s.npoin; ++ip)
      for (int c = 0; c < 3; ++c) bconr[nconr * (lpoib[ip - 1] - 1) + 2 + c] = s.xyz(ip)[c];
  }
};

struct Measured {
  std::vector<double> aface;
  std::array<double, 4> err{};
  std::string out;
};

enum class Case { cavity, plane };

Measured measure(Case which, Wall& w, const std::vector<double>& unkno) {
  Measured m;
  m.aface.assign(w.s.nface, -1.0);
  const int ndimn = 3, nnode = 4, nconi = Wall::nconi, nconr = Wall::nconr;
  m.out = capture_stdout([&] {
    auto f = which == Case::cavity ? kr_cavexact : kr_plaexact;
    f(&ndimn, &nnode, &nconi, &nconr, &w.s.npoin, &w.nboun, &w.s.nface, w.s.coord.data(),
      w.lpoib.data(), w.bconi.data(), w.bconr.data(), unkno.data(), w.s.bf(), w.s.lfasu.data(),
      m.aface.data(), m.err.data());
  });
  return m;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- Quadrature, Legendre, Bessel -----------------------------------------------------------

TEST(TriangleRules, WeightsSumToOneAndHighRulesIntegrateExactly) {
  for (int n : {3, 7, 13}) {
    const int m = 13;
    double pts[39], w[13];
    kr_gausstri(&n, &m, pts, w);
    double sum = 0.0, quartic = 0.0;
    for (int g = 0; g < n; ++g) {
      sum += w[g];
      EXPECT_NEAR(pts[3 * g] + pts[3 * g + 1] + pts[3 * g + 2], 1.0, 1e-15);
      quartic += w[g] * std::pow(pts[3 * g], 2) * std::pow(pts[3 * g + 1], 2);
    }
    EXPECT_NEAR(sum, 1.0, 1e-10) << n;
    // The mean of l1^2 l2^2 over a triangle is 2! 2! 2! / 6! = 1/90.
    if (n > 3) {
      EXPECT_NEAR(quartic, 1.0 / 90.0, 1e-12) << n;
    }
  }
  const int five = 5, m = 13;
  double pts[39] = {}, w[13] = {};
  kr_gausstri(&five, &m, pts, w);
  EXPECT_EQ(w[0], 0.0);
  EXPECT_EQ(pts[0], 0.0);
}

TEST(Legendre, LowOrdersAndRecurrence) {
  const double x = 0.3;
  const int n0 = 0, n1 = 1, n2 = 2, n5 = 5;
  EXPECT_EQ(pl(&x, &n0), 1.0);
  EXPECT_EQ(pl(&x, &n1), x);
  EXPECT_NEAR(pl(&x, &n2), (3 * x * x - 1) / 2, 1e-15);
  EXPECT_NEAR(pl(&x, &n5), (63 * std::pow(x, 5) - 70 * std::pow(x, 3) + 15 * x) / 8, 1e-15);
}

TEST(Bessel, HalfOrdersAgainstClosedForms) {
  for (double x : {0.3, 2.0, 7.853981633974483, 13.603495231756634, 60.0}) {
    const double alpha = 0.5, f = std::sqrt(2.0 * x / M_PI);
    const int nb = 30;
    double j[30], y[30];
    int nj = 0, ny = 0;
    rjbesl(&x, &alpha, &nb, j, &nj);
    rybesl(&x, &alpha, &nb, y, &ny);
    ASSERT_EQ(nj, nb);
    ASSERT_EQ(ny, nb);
    const double s = std::sin(x), c = std::cos(x);
    EXPECT_NEAR(j[0], f * s / x, 1e-14);
    EXPECT_NEAR(j[1], f * (s / (x * x) - c / x), 1e-14);
    EXPECT_NEAR(j[2], f * ((3 / (x * x) - 1) * s / x - 3 * c / (x * x)), 1e-13);
    EXPECT_NEAR(y[0], -f * c / x, 1e-14);
    EXPECT_NEAR(y[1], f * (-c / (x * x) - s / x), 1e-13);
    for (int k = 0; k < nb; ++k) {
      const double want = f * std::sph_bessel(k, x);
      EXPECT_NEAR(j[k], want, 1e-13 * std::max(1.0, std::fabs(want)) + 1e-300) << x << " " << k;
    }
  }
}

TEST(Bessel, IntegerOrdersOverTheRange) {
  for (double x : {1e-3, 1.0, 25.0, 400.0, 9999.0}) {
    const double alpha = 0.0;
    const int nb = 40;
    double j[40];
    int n = 0;
    rjbesl(&x, &alpha, &nb, j, &n);
    ASSERT_EQ(n, nb);
    // Relative to the envelope sqrt(2 / (pi x)) of the oscillating orders.
    const double scale = std::min(1.0, std::sqrt(2.0 / (M_PI * x)));
    for (int k = 0; k < nb; ++k) {
      const double want = std::cyl_bessel_j(static_cast<double>(k), x);
      EXPECT_NEAR(j[k], want, 1e-11 * scale) << x << " " << k;
    }
  }
}

TEST(Bessel, ArgumentsOutOfRangeAndOverflow) {
  const int nb = 5, none = 0;
  const double half = 0.5, one = 1.0, x = 2.0, neg = -1.0, big = 2e4, zero = 0.0;
  double b[5] = {7, 7, 7, 7, 7};
  int n = 0;
  for (const auto& [xv, a] : {std::pair{neg, half}, std::pair{big, half}, std::pair{x, one}}) {
    rjbesl(&xv, &a, &nb, b, &n);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(b[0], 0.0);
  }
  rjbesl(&x, &half, &none, b, &n);
  EXPECT_EQ(n, -1);
  rybesl(&zero, &half, &nb, b, &n);
  EXPECT_EQ(n, -1);
  // J at 0: 1 for order 0, else 0.
  const double a0 = 0.0;
  rjbesl(&zero, &a0, &nb, b, &n);
  EXPECT_EQ(n, nb);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(b[4], 0.0);
  // Y grows without bound at small x: the recurrence stops before overflowing.
  const int many = 200;
  std::vector<double> y(many);
  const double tiny = 1e-3;
  rybesl(&tiny, &half, &many, y.data(), &n);
  EXPECT_GT(n, 10);
  EXPECT_LT(n, many);
  for (int k = 0; k < n; ++k) EXPECT_TRUE(std::isfinite(y[k]));
}

TEST(Bessel, WrappersReturnTheHighestOrder) {
  const int l = 3;
  const double alpha = 0.5, x = 7.853981633974483;
  const double j = besselj(&l, &alpha, &x);
  const _Complex double h = besselh(&l, &alpha, &x);
  const double f = std::sqrt(2 * x / M_PI);
  EXPECT_NEAR(j, f * std::sph_bessel(3, x), 1e-14);
  EXPECT_EQ(__real__ h, j);
  EXPECT_NEAR(__imag__ h, f * std::sph_neumann(3, x), 1e-13);
}

// ---- The cavity solutions -------------------------------------------------------------------

TEST(CavitySolutions, PressurisedWallDisplacement) {
  const double kp = 9.42477796076937, mu = 2.0, ks = 16.324194278107946;
  const _Complex double u = kr_uexact(&kp, &mu, &ks);
  EXPECT_NEAR(__real__ u, 0.00066006, 1e-8);
  EXPECT_NEAR(__imag__ u, 0.01785857, 1e-8);
}

TEST(CavitySolutions, PlaneWaveOnTheAxisIsAxial) {
  const double kp = 7.853981633974483, ks = 13.603495231756634;
  for (double z : {1.0, -1.0}) {
    const double p[3] = {0, 0, z};
    double u[6];
    anal_cavity(p, &ks, &kp, u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(u[k], 0.0);
    EXPECT_GT(std::hypot(u[4], u[5]), 1e-3);
  }
}

TEST(CavitySolutions, PlaneWaveIsSymmetricAboutTheAxis) {
  const double kp = 7.853981633974483, ks = 13.603495231756634, th = 1.1;
  double u0[6], u1[6];
  const double phi = 0.9;
  const double p0[3] = {std::sin(th), 0, std::cos(th)};
  const double p1[3] = {std::sin(th) * std::cos(phi), std::sin(th) * std::sin(phi), std::cos(th)};
  anal_cavity(p0, &ks, &kp, u0);
  anal_cavity(p1, &ks, &kp, u1);
  EXPECT_EQ(u0[2], 0.0);
  EXPECT_EQ(u0[3], 0.0);
  for (int part = 0; part < 2; ++part) {
    EXPECT_NEAR(u1[part], std::cos(phi) * u0[part], 1e-14);
    EXPECT_NEAR(u1[2 + part], std::sin(phi) * u0[part], 1e-14);
    EXPECT_NEAR(u1[4 + part], u0[4 + part], 1e-14);
  }
}

// ---- The measuring routines -----------------------------------------------------------------

TEST(ExactErrors, ZeroSolutionOnTheCavityGivesTheDisplacementTimesTheArea) {
  Wall w(icosphere(2));
  // A deleted face slot adds neither error nor area.
  w.s.bface.insert(w.s.bface.end(), {0, 5, 6, 0});
  w.s.lfasu.push_back(1);
  ++w.s.nface;
  const Measured m = measure(Case::cavity, w, std::vector<double>(6 * w.s.npoin, 0.0));
  double domain = 0.0;
  for (int f = 0; f < w.s.nface - 1; ++f) domain += m.aface[f];
  EXPECT_EQ(m.aface.back(), 0.0);
  EXPECT_NEAR(domain, 4 * M_PI, 0.3);  // the faceted sphere is a little smaller
  const double kp = 3 * 3.14159265358979, mu = 2.0, ks = kp * std::sqrt(3.0);
  const _Complex double u = kr_uexact(&kp, &mu, &ks);
  const double u2 = __real__ u * __real__ u + __imag__ u * __imag__ u;
  EXPECT_NEAR(m.err[0] + m.err[1] + m.err[2], u2 * domain, 1e-12 * u2 * domain);
  EXPECT_NE(m.out.find("  --- exact error on presurized cavity \n"), std::string::npos);
  EXPECT_NE(m.out.find((List() << " domain size " << domain).str()), std::string::npos);
  using namespace dravik::ffmt;
  EXPECT_NE(m.out.find("  Error-final " + I(w.s.npoin, 10) + F(std::sqrt(m.err[0]), 12, 8) +
                       F(std::sqrt(m.err[1]), 12, 8) + F(std::sqrt(m.err[2]), 12, 8) + "\n"),
            std::string::npos);
}

TEST(ExactErrors, PlaneWaveInterpolationErrorFallsAtSecondOrder) {
  std::array<double, 4> prev{};
  for (int level = 2; level <= 4; ++level) {
    Wall w(icosphere(level));
    const Measured m = measure(Case::plane, w, {});
    EXPECT_EQ(count(m.out, "  ## 1000 faces dones \n"), w.s.nface / 1000);
    if (level == 4) {
      // Edge lengths halve: the L2 norm of the interpolation error falls fourfold.
      for (int k = 0; k < 4; ++k) {
        const double ratio = std::sqrt(prev[k] / m.err[k]);
        EXPECT_GT(ratio, 3.4) << k;
        EXPECT_LT(ratio, 4.6) << k;
      }
    }
    prev = m.err;
  }
}

}  // namespace
