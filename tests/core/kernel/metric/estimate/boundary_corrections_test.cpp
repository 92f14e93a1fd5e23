// Boundary corrections: the front of averages from the interior outwards, its aligned form,
// the gradient recovery and the gradient front with its failures.
#include "core/kernel/metric/estimate/boundary_corrections.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "estimate_fixture.h"
#include "host_jump.h"

namespace {

using dravik::ffmt::List;
using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::RecoveryMesh;

using Hess = std::array<double, 6>;

struct Front {
  std::vector<double> grads, d2dep, d0dep, d2dea;
  std::string out;
};

// hessrbdry on the given tetrahedra, edges and boundary flags (coordinates are not read).
Front correct(int imap, int npoin, std::vector<int> intmat, std::vector<int> inpoed,
              std::vector<int> lpoib, std::vector<double> grads, std::vector<double> d2dep) {
  Front f{std::move(grads), std::move(d2dep), std::vector<double>(npoin),
          std::vector<double>(npoin), ""};
  const int ndimn = 3, nelem = static_cast<int>(intmat.size() / 4),
            nedge = static_cast<int>(inpoed.size() / 2), nface = 0;
  f.out = capture_stdout([&] {
    hessrbdry(&imap, &ndimn, &nelem, &npoin, &nedge, &nface, intmat.data(), inpoed.data(), nullptr,
              nullptr, nullptr, lpoib.data(), f.grads.data(), f.d2dep.data(), f.d0dep.data(),
              f.d2dea.data());
  });
  return f;
}

std::vector<double> packed(std::initializer_list<Hess> hs) {
  std::vector<double> v;
  for (const Hess& h : hs) v.insert(v.end(), h.begin(), h.end());
  return v;
}

Hess at(const std::vector<double>& d2dep, int ip) {
  Hess h;
  std::copy(&d2dep[6 * (ip - 1)], &d2dep[6 * ip], h.begin());
  return h;
}

void expect_hess(const Hess& got, const Hess& want, const char* what) {
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(got[s], want[s], 1e-12) << what << " component " << s;
}

const Hess kA = {1, 0.5, 0, 2, 0, 3}, kB = {3, -0.5, 1, 0, 0, 1}, kJunk = {9, 9, 9, 9, 9, 9};

TEST(HessianFront, WithoutEdgesNothingChanges) {
  const auto d2dep = packed({kA, kB, kJunk, kJunk});
  const Front f = correct(0, 4, {1, 2, 3, 4}, {}, {0, 0, 1, 2}, std::vector<double>(12), d2dep);
  EXPECT_EQ(f.out,
            "  ## WARNING: HESSRECOVERY: NO EDGE => NO HESSIAN \n"
            "              BOUNDARY CORRECTION \n");
  EXPECT_EQ(f.d2dep, d2dep);
}

TEST(HessianFront, NoInteriorVertexNoSeed) {
  const auto d2dep = packed({kA, kB, kJunk, kJunk});
  const Front f =
      correct(0, 4, {1, 2, 3, 4}, {1, 2, 2, 3, 3, 4}, {1, 2, 3, 4}, std::vector<double>(12), d2dep);
  EXPECT_NE(f.out.find((List() << "    Number of boundary points " << 0).str()), std::string::npos);
  EXPECT_EQ(f.d2dep, d2dep);
}

TEST(HessianFront, PendingVerticesTakeTheMeanOfTheirDoneNeighboursPassByPass) {
  // 1, 2 interior; 3 next to both, 4 only next to 3; a dead slot with stale vertex numbers.
  const int stale = 1 << 29;
  const Front f = correct(0, 4, {1, 2, 3, 4, 0, stale, stale, stale}, {1, 3, 2, 3, 3, 4},
                          {0, 0, 1, 2}, std::vector<double>(12), packed({kA, kB, kJunk, kJunk}));
  Hess mean;
  for (int s = 0; s < 6; ++s) mean[s] = 0.5 * (kA[s] + kB[s]);
  expect_hess(at(f.d2dep, 1), kA, "interior 1");
  expect_hess(at(f.d2dep, 2), kB, "interior 2");
  expect_hess(at(f.d2dep, 3), mean, "first front");
  expect_hess(at(f.d2dep, 4), mean, "second front");
  EXPECT_NE(f.out.find((List() << "    Number of boundary points " << 2).str()), std::string::npos);
  EXPECT_NE(f.out.find((List() << " " << 1 << " nodes left").str() + "\n" +
                       (List() << " " << 0 << " nodes left").str()),
            std::string::npos);
}

TEST(HessianFront, AlignedContributionsFollowTheGradient) {
  // Done vertex 1 with gradient along x, pending 3 with gradient along y: the Hessian's size
  // along x turns to y. A null gradient at vertex 4 takes the Hessian unchanged.
  const Hess diag = {4, 0, 0, 1, 0, 1}, turned = {1, 0, 0, 4, 0, 1};
  const std::vector<double> grads = {2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0};
  const Front f = correct(1, 4, {1, 2, 3, 4}, {1, 3, 1, 4}, {0, 0, 1, 2}, grads,
                          packed({diag, diag, kJunk, kJunk}));
  expect_hess(at(f.d2dep, 3), turned, "aligned");
  expect_hess(at(f.d2dep, 4), diag, "null gradient");
  const Front plain = correct(0, 4, {1, 2, 3, 4}, {1, 3, 1, 4}, {0, 0, 1, 2}, grads,
                              packed({diag, diag, kJunk, kJunk}));
  expect_hess(at(plain.d2dep, 3), diag, "not aligned");
}

TEST(HessianFront, CubeBoundaryReceivesTheInteriorHessian) {
  RecoveryMesh r;
  r.m = dravik::test::make_cube(4);
  r.finish();
  const int np = r.m.npoin;
  // The front rebuilds the boundary vertices of the tetrahedra that touch the interior; the
  // other boundary vertices keep their Hessians and feed the front like interior ones.
  std::vector<bool> seed(np, false);
  for (int ie = 1; ie <= r.m.nelem; ++ie) {
    bool inner = false;
    for (int k = 1; k <= 4; ++k) inner = inner || r.interior(r.m.tet(k, ie));
    for (int k = 1; k <= 4; ++k)
      if (inner && !r.interior(r.m.tet(k, ie))) seed[r.m.tet(k, ie) - 1] = true;
  }
  std::vector<double> d2dep;
  for (int ip = 1; ip <= np; ++ip) {
    const Hess& h = seed[ip - 1] ? kJunk : kA;
    d2dep.insert(d2dep.end(), h.begin(), h.end());
  }
  const Front f =
      correct(0, np, r.m.intmat, std::vector<int>(r.inpoed.begin(), r.inpoed.begin() + 2 * r.nedge),
              r.lpoib, std::vector<double>(3 * np), d2dep);
  for (int ip = 1; ip <= np; ++ip) expect_hess(at(f.d2dep, ip), kA, "cube");
  // The earlier variant seeds every vertex of the boundary triangles.
  for (int ip = 1; ip <= np; ++ip)
    if (!r.interior(ip)) std::copy(kJunk.begin(), kJunk.end(), &d2dep[6 * (ip - 1)]);
  std::vector<double> d0dep(np), d2dea(np);
  const int nelem = r.m.nelem;
  capture_stdout([&] {
    hessbrdy(&np, &nelem, &r.nedge, &r.m.nface, r.m.im(), r.inpoed.data(), r.m.bf(), d2dep.data(),
             d0dep.data(), d2dea.data());
  });
  for (int ip = 1; ip <= np; ++ip) expect_hess(at(d2dep, ip), kA, "hessbrdy");
}

// The Green formula leaves one-sided Hessians at every boundary vertex; after the correction a
// linear field has round-off Hessians everywhere, also at the boundary vertices whose
// tetrahedra hold no interior vertex (cube corners and edges, thin parts).
TEST(HessianFront, LinearFieldHasRoundOffHessiansEverywhereAfterTheGreenFormula) {
  for (const char* mesh : {"cube.mesh", "part.mesh"}) {
    RecoveryMesh r = dravik::test::load_recovery_mesh(mesh);
    const int np = r.m.npoin, imet = KRO_HESS_GREEN, igrad = 1, imap = 0;
    const auto u = r.sample([](const double* p) { return 2.0 * p[0] + 3.0 * p[1] - p[2]; });
    std::vector<double> grads(3 * np), d2dep(6 * np), d0dep(np), d2dea(np);
    capture_stdout([&] {
      hessrcvy(&imet, &igrad, &r.ndimn, &r.m.nelem, &np, &r.nedge, &r.m.nface, r.m.im(),
               r.inpoed.data(), r.m.bf(), r.m.coord.data(), u.data(), r.lpoib.data(), grads.data(),
               d2dep.data(), d0dep.data(), d2dea.data());
      hessrbdry(&imap, &r.ndimn, &r.m.nelem, &np, &r.nedge, &r.m.nface, r.m.im(), r.inpoed.data(),
                r.m.bf(), r.m.coord.data(), u.data(), r.lpoib.data(), grads.data(), d2dep.data(),
                d0dep.data(), d2dea.data());
    });
    // Round-off of a Hessian: 1e-13 times the field's magnitude (at most 7 here) over the
    // square of the vertex's shortest edge, brute force.
    std::vector<double> h2(np, 1e300);
    for (int ie = 1; ie <= r.m.nelem; ++ie)
      for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b) {
          const int va = r.m.tet(a, ie), vb = r.m.tet(b, ie);
          const double *p = r.m.xyz(va), *q = r.m.xyz(vb);
          const double l2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                            (p[2] - q[2]) * (p[2] - q[2]);
          h2[va - 1] = std::min(h2[va - 1], l2);
          h2[vb - 1] = std::min(h2[vb - 1], l2);
        }
    int above = 0;
    for (int v = 1; v <= np; ++v) {
      const Hess h = at(d2dep, v);
      double most = 0.0;
      for (double x : h) most = std::max(most, std::fabs(x));
      if (most > 1e-13 * 7.0 / h2[v - 1]) ++above;
    }
    EXPECT_EQ(above, 0) << mesh;
  }
}

TEST(GradientRecovery, LinearFieldIsExactAndWeightsAreReciprocal) {
  RecoveryMesh r = dravik::test::load_recovery_mesh("part.mesh");
  const auto u = r.sample([](const double* p) { return 2.0 * p[0] + 3.0 * p[1] - p[2]; });
  const int np = r.m.npoin;
  std::vector<double> grads(3 * np), d0dep(np);
  const std::string out = capture_stdout([&] {
    gradrcvy(&r.ndimn, &r.m.nelem, &np, &r.m.nface, r.m.im(), r.m.bf(), r.m.coord.data(), u.data(),
             grads.data(), d0dep.data());
  });
  EXPECT_EQ(out, "  Gradient recovery \n  Recovering Gradiants\n");
  const double a[3] = {2, 3, -1};
  for (int ip = 1; ip <= np; ++ip)
    for (int j = 0; j < 3; ++j) ASSERT_NEAR(grads[3 * (ip - 1) + j], a[j], 1e-10);
  // d0dep: the reciprocal of the sum of |D| around the vertex.
  std::vector<double> sum(np, 0.0);
  for (int ie = 1; ie <= r.m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k)
      sum[r.m.tet(k, ie) - 1] += std::fabs(dravik::test::tet_volume6(r.m, ie));
  for (int ip = 1; ip <= np; ++ip) ASSERT_NEAR(d0dep[ip - 1] * sum[ip - 1], 1.0, 1e-12);
}

TEST(GradientFront, RebuildsBoundaryGradientsFromTheInterior) {
  RecoveryMesh r;
  r.m = dravik::test::make_cube(3);
  r.finish();
  const int np = r.m.npoin, imet = 1;
  std::vector<double> grads(3 * np), d0dep(np), d2dea(np);
  for (int ip = 1; ip <= np; ++ip)
    for (int j = 0; j < 3; ++j) grads[3 * (ip - 1) + j] = r.interior(ip) ? 1.0 + j : -50.0;
  capture_stdout([&] {
    gradcorr(&imet, &r.ndimn, &r.m.nelem, &np, &r.m.nface, &r.nedge, r.m.im(), r.m.bf(),
             r.inpoed.data(), r.lpoib.data(), r.m.coord.data(), grads.data(), d0dep.data(),
             d2dea.data());
  });
  for (int ip = 1; ip <= np; ++ip)
    for (int j = 0; j < 3; ++j) ASSERT_NEAR(grads[3 * (ip - 1) + j], 1.0 + j, 1e-12) << ip;
}

struct GradExit {
  int imet;
  int code;
  const char* line;
};

class GradientFrontExit : public ::testing::TestWithParam<GradExit> {};

TEST_P(GradientFrontExit, EndsWithACodeInsteadOfTheProcess) {
  const GradExit c = GetParam();
  RecoveryMesh r;
  r.m = dravik::test::make_cube(2);
  r.finish();
  const int np = r.m.npoin;
  // Unit gradients, except a null one at an interior vertex.
  std::vector<double> grads(3 * np, 0.0), d0dep(np), d2dea(np);
  for (int ip = 1; ip <= np; ++ip) grads[3 * (ip - 1)] = r.interior(ip) ? 0.0 : 1.0;
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      gradcorr(&c.imet, &r.ndimn, &r.m.nelem, &np, &r.m.nface, &r.nedge, r.m.im(), r.m.bf(),
               r.inpoed.data(), r.lpoib.data(), r.m.coord.data(), grads.data(), d0dep.data(),
               d2dea.data());
    });
  });
  EXPECT_EQ(code, c.code);
  EXPECT_NE(out.find(c.line), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GradientFrontExit,
    ::testing::Values(GradExit{3, DRAVIK_EXIT_USAGE, "  OR 2 {null distance gradiants}\n"},
                      GradExit{0, DRAVIK_EXIT_USAGE,
                               "  ## ERROR: GRADCORR: INVALID METHOD CHOICE "},
                      GradExit{2, DRAVIK_EXIT_ERROR, "            IN THE VOLUME \n"}));

TEST(AnalyticHessian, ValueOnTheUnitCircle) {
  const double lambda = 1.0, x = 1.0, y = 0.0;
  double v[3];
  ana_hessian(&lambda, &x, &y, v);
  EXPECT_DOUBLE_EQ(v[0], -1.0);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_DOUBLE_EQ(v[2], 1.0);
}

}  // namespace
