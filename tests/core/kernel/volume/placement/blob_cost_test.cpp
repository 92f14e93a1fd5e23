// The blob cost on a regular tetrahedron (hand values), its penalty and sign conventions, its
// gradient against central differences, and the fatal end on power 0.
#include <gtest/gtest.h>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/volume/placement/placement.h"
#include "placement_fixture.h"

namespace {

using namespace dravik::test;
using namespace dravik::test::place;

// A blob over a mesh given by its flat arrays.
struct Blob {
  std::vector<double> coord, met;
  std::vector<int> intmat, leopt, opmat, lpopt;
  std::vector<double> weigh, xopt, metop, volop, qualop, gopt;
  int npoin = 0, nelem = 0, neopt = 0, npopt = 0;
  void size() {
    volop.assign(neopt, -7.0);
    qualop.assign(neopt, -7.0);
    gopt.assign(3 * npopt, -7.0);
  }
  double cost(int power, bool grad, int* ierro) {
    double fopt = -7.0;
    if (grad)
      opt_quaelfdif(&npoin, &nelem, coord.data(), intmat.data(), met.data(), &neopt, leopt.data(),
                    &npopt, lpopt.data(), opmat.data(), weigh.data(), xopt.data(), metop.data(),
                    volop.data(), qualop.data(), &fopt, gopt.data(), &power, ierro);
    else
      opt_quaelfunc(&npoin, &nelem, coord.data(), intmat.data(), met.data(), &neopt, leopt.data(),
                    &npopt, lpopt.data(), opmat.data(), weigh.data(), xopt.data(), metop.data(),
                    volop.data(), qualop.data(), &fopt, &power, ierro);
    return fopt;
  }
};

// The regular tetrahedron with its fourth vertex free (or all fixed), metric I, weight 1.
Blob regular_blob(bool inverted, bool all_fixed) {
  Blob b;
  b.coord = regular_tet();
  b.npoin = 4;
  b.nelem = 1;
  b.intmat = inverted ? std::vector<int>{2, 1, 3, 4} : std::vector<int>{1, 2, 3, 4};
  for (int i = 0; i < 4; ++i)
    for (double v : identity_metric()) b.met.push_back(v);
  b.neopt = 1;
  b.leopt = {1};
  b.npopt = 1;
  b.lpopt = {4};
  b.opmat = {-1, -1, -1, all_fixed ? 0 : 1};
  b.weigh = {1.0};
  b.xopt = {b.coord[9], b.coord[10], b.coord[11]};
  const auto m = identity_metric();
  b.metop.assign(m.begin(), m.end());
  b.size();
  return b;
}

TEST(BlobCost, RegularTetrahedronHandValues) {
  const double r = kRegularQuality;
  struct Case {
    const char* name;
    bool inverted, fixed;
    int power;
    double fopt, qualop;
    int ierro_after;  // of the gradient routine, from 0
  } cases[] = {
      {"p 1", false, false, 1, r, r, 0},
      {"p 2", false, false, 2, 432.0, r, 0},
      {"p 3", false, false, 3, r * r * r, r, 0},
      {"inverted p 1", true, false, 1, 1000.0 * r, -r, 17},
      {"inverted p 2", true, false, 2, 1000.0 * r * r, -r, 17},
      {"p -1", false, false, -1, -1.0 / r, r, 0},
      {"p -2", false, false, -2, -1.0 / (r * r), r, 0},
      {"inverted p -1", true, false, -1, 1000.0 / r, -r, 17},
      {"all fixed p 2", false, true, 2, 432.0, r, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool grad : {false, true}) {
      Blob b = regular_blob(c.inverted, c.fixed);
      int ierro = 0;
      const double f = b.cost(c.power, grad, &ierro);
      EXPECT_NEAR(f, c.fopt, 1e-12 * std::fabs(c.fopt));
      EXPECT_NEAR(b.qualop[0], c.qualop, 1e-12 * r);
      EXPECT_NEAR(std::fabs(b.volop[0]), 1.0 / std::sqrt(2.0), 1e-15);
      EXPECT_EQ(ierro, grad ? c.ierro_after : 0);
      if (grad && c.fixed) {
        for (double g : b.gopt) EXPECT_EQ(g, 0.0);
      }
      // The regular tetrahedron is a stationary point of its own quality.
      if (grad && !c.inverted) {
        for (double g : b.gopt) EXPECT_NEAR(g, 0.0, 1e-9 * std::fabs(c.fopt));
      }
    }
  }
}

// Two neighbouring interior vertices of a jittered lattice move; their joint ball is the blob.
Blob lattice_blob(unsigned seed, const std::array<double, 6>& metric) {
  KernelMesh m = jittered_cube(3, 0.15, seed);
  Blob b;
  b.coord = m.coord;
  b.intmat = m.intmat;
  b.npoin = m.npoin;
  b.nelem = m.nelem;
  for (int i = 0; i < m.npoin; ++i)
    for (double v : metric) b.met.push_back(v);
  std::vector<int> free;
  for (int ip = 1; ip <= m.npoin && free.size() < 2; ++ip)
    if (interior(m, ip, 0, 1)) free.push_back(ip);
  b.npopt = 2;
  b.lpopt = free;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> wd(0.5, 2.0);
  for (int ie = 1; ie <= m.nelem; ++ie) {
    int slots[4] = {-1, -1, -1, -1};
    bool in = false;
    for (int j = 1; j <= 4; ++j)
      for (int k = 0; k < 2; ++k)
        if (m.tet(j, ie) == free[k]) {
          slots[j - 1] = k + 1;
          in = true;
        }
    if (!in) continue;
    b.leopt.push_back(ie);
    b.opmat.insert(b.opmat.end(), slots, slots + 4);
    b.weigh.push_back(wd(rng));
  }
  b.neopt = static_cast<int>(b.leopt.size());
  for (int k : free) {
    for (int d = 0; d < 3; ++d) b.xopt.push_back(m.xyz(k)[d]);
    b.metop.insert(b.metop.end(), metric.begin(), metric.end());
  }
  b.size();
  return b;
}

TEST(BlobCost, GradientMatchesCentralDifferences) {
  // A constant anisotropic metric: A^T A + I/2 for a fixed A.
  const std::array<double, 6> metric = {2.5, 0.3, -0.2, 1.4, 0.1, 0.9};
  for (unsigned seed : {1u, 2u, 3u}) {
    for (int power : {1, 2, 6, -1, -2}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " power " + std::to_string(power));
      Blob b = lattice_blob(seed, metric);
      ASSERT_GT(b.neopt, 20);
      int ierro = 0;
      b.cost(power, true, &ierro);
      ASSERT_EQ(ierro, 0);
      const std::vector<double> g = b.gopt;
      double gmax = 0;
      for (double e : g) gmax = std::max(gmax, std::fabs(e));
      const double h = 1e-6;
      for (size_t i = 0; i < b.xopt.size(); ++i) {
        Blob p = b, q = b;
        p.xopt[i] += h;
        q.xopt[i] -= h;
        int e1 = 0, e2 = 0;
        const double fd = (p.cost(power, false, &e1) - q.cost(power, false, &e2)) / (2 * h);
        EXPECT_NEAR(g[i], fd, 1e-6 * gmax) << "component " << i;
      }
    }
  }
}

TEST(BlobCost, PowerZeroEndsTheRunUntouched) {
  for (bool grad : {false, true}) {
    Blob b = regular_blob(false, false);
    int ierro = 0, code = 0;
    double fopt = -7.0;
    const std::string out =
        capture_stdout([&] { code = dravik::catch_exit([&] { fopt = b.cost(0, grad, &ierro); }); });
    EXPECT_EQ(code, 15);
    EXPECT_EQ(out, "POWER = 0 IN opt_quaelfdif\n");
    EXPECT_EQ(fopt, -7.0);
    EXPECT_EQ(b.volop[0], -7.0);
    EXPECT_EQ(b.qualop[0], -7.0);
    EXPECT_EQ(b.gopt[0], -7.0);
  }
}

}  // namespace
