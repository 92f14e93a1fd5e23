// The Lp metric of one field: targets and norms, the user hook on the Hessians, the vertex
// weights, the boundary-layer corrections of the Hessians.
#include "core/kernel/metric/estimate/lp_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "field_case.h"
#include "tests/core/io/work_dir.h"

using dravik::test::capture_stdout;
using dravik::test::count_before;
using dravik::test::FieldCase;
using dravik::test::WorkDir;

namespace {

double smooth(const double* p) { return std::exp(2.0 * p[0]) + std::sin(3.0 * p[1]) * p[2]; }

int& iopt(FieldCase& c, int k) { return c.iopt[k - 1]; }
double& dopt(FieldCase& c, int k) { return c.dopt[k - 1]; }

// The exact Hessian of the quadratic test field x^2 - y^2 + 2 z^2 (number 14).
void use_exact_quadratic(FieldCase& c) {
  iopt(c, DRAVIK_IOPT_ANALYTIC_FUNCTION) = 14;
  iopt(c, DRAVIK_IOPT_EXACT_HESSIAN) = 1;
}

bool has(const std::string& out, const std::string& what) {
  return out.find(what) != std::string::npos;
}

}  // namespace

TEST(SurfaceHessianScaling, NormalSecondDerivativeGrowsByTheFactor) {
  struct Case {
    const char* name;
    double factor, n[3], h[6], want[6];
  };
  const Case cases[] = {
      {"unit normal z", 16, {0, 0, 1}, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 0, 17}},
      {"normal not of unit length", 16, {0, 0, 1.01}, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 0, 1}},
      // n = (0.6, 0.8, 0): n.H.n = 1 grows to 2, the tangent (-0.8, 0.6, 0) keeps 1.
      {"tilted normal", 1, {0.6, 0.8, 0}, {1, 0, 0, 1, 0, 1}, {1.36, 0.48, 0, 1.64, 0, 1}},
  };
  for (const Case& c : cases) {
    double h[6];
    std::copy(c.h, c.h + 6, h);
    const int idiag = 0;
    kr_scalesrfhessian(&idiag, &c.factor, c.n, h);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(h[k], c.want[k], 1e-12) << c.name << " slot " << k;
  }
}

namespace {

// Vertices 1-4 on the wall and 5 in the layer are listed; 6 and 7 outside feed the wall
// triangles 1 = (1,2,3) and 2 = (2,3,8); 8 is outside the list, 9 a wall vertex no edge
// reaches.
struct LayerCase {
  int npoin = 9, nface = 2, nedge = 7, npcor = 6, mark = 3;
  std::vector<int> bface{1, 2, 3, 0, 2, 3, 8, 0};
  std::vector<int> inpoed{6, 5, 7, 2, 3, 4, 1, 4, 5, 1, 6, 8, 4, 5};
  std::vector<int> lpcor{1, 2, 3, 4, 5, 9};
  std::vector<double> dispw{0, 0, 0, 0, 0.1, 1, 1, 1, 0};
  std::vector<int> facwp{1, 1, 1, 1, 1, 1, 2, 2, 0};
  std::vector<int> pmark = std::vector<int>(9, 0);
  std::vector<double> d2dep = std::vector<double>(54, 0.0), d0dep = std::vector<double>(9),
                      d2dea = std::vector<double>(9);
  LayerCase() {
    for (int v = 1; v <= npoin; ++v) set(v, 50.0 + v);  // listed ones are to be rebuilt
    set(6, 6.0);
    set(7, 12.0);
    set(8, 100.0);
  }
  void set(int v, double s) {
    for (int k = 0; k < 6; ++k) d2dep[6 * (v - 1) + k] = (k == 0 || k == 3 || k == 5) ? s : 0.0;
  }
  double h11(int v) const { return d2dep[6 * (v - 1)]; }
  std::string run() {
    return capture_stdout([&] {
      hessblcor(nullptr, &npoin, nullptr, &nedge, &nface, nullptr, nullptr, inpoed.data(),
                bface.data(), nullptr, &npcor, lpcor.data(), d2dep.data(), d0dep.data(),
                d2dea.data(), dispw.data(), facwp.data(), &mark, pmark.data());
    });
  }
};

}  // namespace

TEST(BoundaryLayerHessian, RebuiltFromOutsideAlongTheWallAndIntoTheLayer) {
  LayerCase c;
  const std::string out = c.run();
  EXPECT_EQ(c.mark, 4);
  EXPECT_DOUBLE_EQ(c.h11(1), 6.0);  // from 6 through triangle 1
  EXPECT_DOUBLE_EQ(c.h11(2), 9.0);  // from 6 and 7
  EXPECT_DOUBLE_EQ(c.h11(3), 9.0);
  EXPECT_DOUBLE_EQ(c.h11(4), 7.5);    // along the wall from 1 and 3
  EXPECT_DOUBLE_EQ(c.h11(5), 8.0);    // the mean of its wall triangle
  EXPECT_DOUBLE_EQ(c.h11(9), 0.0);    // unreachable: nullified, and the passes end
  EXPECT_DOUBLE_EQ(c.h11(8), 100.0);  // outside the list: untouched although on triangle 2
  EXPECT_DOUBLE_EQ(c.h11(6), 6.0);
  EXPECT_DOUBLE_EQ(c.d2dep[6 * 3 + 1], 0.0);
  EXPECT_TRUE(has(out, "  BL Hessian volume correction \n")) << out;
  EXPECT_EQ(count_before(out, " hessian nullified  "), 6) << out;
  EXPECT_EQ(count_before(out, " hessian corected on surface "), 3) << out;
  EXPECT_EQ(count_before(out, " remaining on surface "), 2) << out;
  EXPECT_EQ(count_before(out, " ... remaining on surface "), 1) << out;
}

TEST(BoundaryLayerHessian, EmptyListPrintsTheHeaderOnly) {
  LayerCase c;
  c.npcor = 0;
  const std::string out = c.run();
  EXPECT_EQ(out, "  BL Hessian volume correction \n");
  EXPECT_EQ(c.mark, 4);
  EXPECT_DOUBLE_EQ(c.h11(1), 51.0);
}

TEST(LpDriver, ReachesTheComplexityOfTheTarget) {
  FieldCase c(5);
  std::vector<double> f = c.sample(smooth);
  const std::string out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 3000.0, 1e6); });
  EXPECT_NEAR(c.density(c.unggp), 3000.0, 3000.0 * 1e-9);
  // The vertex weights are quarters of the tetrahedra around each vertex.
  EXPECT_NEAR(std::accumulate(c.d0dep.begin(), c.d0dep.end(), 0.0), c.volume(), 1e-12);
  EXPECT_TRUE(has(out, "     LP norm    \t2.0 \n")) << out;
  EXPECT_TRUE(has(out, "  Computing solution metric total cpu\n")) << out;
  for (int v : c.base) EXPECT_EQ(v, 0);
}

// Recovered Hessians of a constant or linear field are round-off: the metric is the bound one,
// 1/hmax^2 I, at every vertex, whichever the recovery (the Green formula through its boundary
// correction), also on a mesh far from the origin.
TEST(LpDriver, ConstantOrLinearFieldGivesTheBoundMetric) {
  auto linear = [](const double* p) { return 2.0 * p[0] + 3.0 * p[1] - p[2]; };
  struct Case {
    const char* mesh;
    int ihess;
    std::function<double(const double*)> f;
    double shift;
  };
  const Case cases[] = {
      {"part.mesh", KRO_HESS_L2, [](const double*) { return 0.5; }, 0.0},
      {"part.mesh", KRO_HESS_L2, linear, 0.0},
      {"part.mesh", KRO_HESS_GREEN, linear, 0.0},
      {"part.mesh", KRO_HESS_LSQ, linear, 0.0},
      {"cube.mesh", KRO_HESS_GREEN, [](const double*) { return -3e4; }, 0.0},
      {"cube.mesh", KRO_HESS_GREEN, linear, 0.0},
      {"cube.mesh", KRO_HESS_L2,
       [](const double* p) { return 2.0 * (p[0] - 1e4) + 3.0 * p[1] - p[2]; }, 1e4},
  };
  for (const Case& k : cases) {
    FieldCase c(k.mesh);
    for (int v = 1; v <= c.m.npoin; ++v) c.m.coord[3 * (v - 1)] += k.shift;
    std::vector<double> f = c.sample(k.f);
    const std::string out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 20000.0, 1.0, 1, k.ihess); });
    const std::string what = std::string(k.mesh) + " method " + std::to_string(k.ihess);
    EXPECT_TRUE(has(out, "     Constant or linear field detected \n")) << what << out;
    const double want[6] = {1, 0, 0, 1, 0, 1};
    for (int v = 0; v < c.m.npoin; ++v)
      for (int s = 0; s < 6; ++s) ASSERT_EQ(c.unggp[6 * v + s], want[s]) << what << " vertex " << v;
  }
}

// A field curved a little, next to its slope, is no round-off.
TEST(LpDriver, SlightCurvatureIsKept) {
  FieldCase c("part.mesh");
  std::vector<double> f = c.sample([](const double* p) { return 3.0 + p[1] + 1e-4 * p[0] * p[0]; });
  const std::string out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 2000.0, 10.0); });
  EXPECT_FALSE(has(out, "     Constant or linear field detected ")) << out;
  EXPECT_NEAR(c.density(c.unggp), 2000.0, 2000.0 * 1e-6);
  // The x direction is refined and nothing else: h_x^2 / h_y^2 = m_yy / m_xx.
  int refined = 0;
  for (int v = 0; v < c.m.npoin; ++v) refined += c.unggp[6 * v] > 10.0 * c.unggp[6 * v + 3];
  EXPECT_GT(refined, c.m.npoin / 2);
}

TEST(LpDriver, NormAndTargetFallbacks) {
  FieldCase c(4);
  std::vector<double> f = c.sample(smooth);
  // p below 1: L2 instead. No target: complexity 1000.
  std::string out = capture_stdout([&] { c.metlp(f, 0.5, 0.0, 0.0, 1e6); });
  EXPECT_TRUE(has(out, "  ## INFO: GETLPMET: LP NORM CHOICE ")) << out;
  EXPECT_TRUE(has(out, " DOING L2 ")) << out;
  EXPECT_TRUE(has(out, "     LP norm    \t2.0 \n")) << out;
  EXPECT_TRUE(has(out, "  ## INFO: GETLPMET: LP NO COMPLEXITY/ERROR GIVEN \n")) << out;
  EXPECT_TRUE(has(out, "  COMPLEXITY SET TO ")) << out;
  EXPECT_NEAR(c.density(c.unggp), 1000.0, 1000.0 * 1e-9);
  // Both targets: the error wins.
  out = capture_stdout([&] { c.metlp(f, 1.0, 0.01, 5000.0, 1e6); });
  EXPECT_TRUE(has(out, "     Error      \t0.01\n")) << out;
  EXPECT_FALSE(has(out, "     Complexity \t")) << out;
  EXPECT_TRUE(has(out, "     LP norm    \t1.0 \n")) << out;
}

TEST(LpDriver, IsotropicWhenAnisotropyIsOff) {
  FieldCase c(4);
  std::vector<double> f = c.sample(smooth);
  capture_stdout([&] { c.metlp(f, 2.0, 0.0, 2000.0, 1e6, /*aniso=*/0); });
  for (int v = 0; v < c.m.npoin; ++v) {
    const double* m = &c.unggp[6 * v];
    EXPECT_NEAR(m[3], m[0], 1e-9 * m[0]);
    EXPECT_NEAR(m[5], m[0], 1e-9 * m[0]);
    EXPECT_NEAR(m[1], 0.0, 1e-9 * m[0]);
    EXPECT_NEAR(m[4], 0.0, 1e-9 * m[0]);
  }
}

TEST(LpDriver, BoundaryCorrectionCanBeSkipped) {
  FieldCase c(3);
  iopt(c, DRAVIK_IOPT_BOUNDARY_HESSIAN) = 0;
  std::vector<double> f = c.sample(smooth);
  const std::string out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 500.0, 1e6); });
  EXPECT_TRUE(has(out, "  ## INFO: HESSIAN BOUNDARY CORRECTION SKIPPED \n")) << out;
}

TEST(LpDriver, UserHookChangesTheHessiansWhenTheLibraryIsThere) {
  WorkDir dir;
  ASSERT_TRUE(dir.entered());
  FieldCase c(2);
  use_exact_quadratic(c);
  std::vector<double> f =
      c.sample([](const double* p) { return p[0] * p[0] - p[1] * p[1] + 2 * p[2] * p[2]; });
  std::string out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 500.0, 1e6); });
  EXPECT_FALSE(has(out, "hackhess LOADED")) << out;
  for (int v = 0; v < c.m.npoin; ++v) EXPECT_DOUBLE_EQ(c.d2dep[6 * v], 2.0);

  std::filesystem::copy_file(HOOK_FIXTURE, "adap.so");
  out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 500.0, 1e6); });
  EXPECT_TRUE(has(out, "  % LIB adap.so OPENED \n  % hackhess LOADED \n\n")) << out;
  // The fixture adds the vertex count to every first component.
  for (int v = 0; v < c.m.npoin; ++v) {
    EXPECT_DOUBLE_EQ(c.d2dep[6 * v], 2.0 + c.m.npoin);
    EXPECT_DOUBLE_EQ(c.d2dep[6 * v + 5], 4.0);
  }
}

TEST(LpDriver, SurfaceMeshWeighsVerticesByThirdsOfTriangles) {
  WorkDir dir;
  FieldCase c(3);
  use_exact_quadratic(c);
  c.m.nelem = 0;
  std::vector<double> f = c.sample([](const double* p) { return p[0] * p[0]; });
  const std::string out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 300.0, 1e6); });
  EXPECT_TRUE(has(out, "   Build LP surface metric  \n")) << out;
  EXPECT_NEAR(std::accumulate(c.d0dep.begin(), c.d0dep.end(), 0.0), 6.0, 1e-12);
  for (int v = 1; v <= c.m.npoin; ++v) {
    if (c.lpoib[v - 1] == 0) continue;
    const double* m = &c.unggp[6 * (v - 1)];
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(std::isfinite(m[k]));
    EXPECT_GT(m[0], 0.0);
    EXPECT_GT(m[3], 0.0);
    EXPECT_GT(m[5], 0.0);
  }
}

TEST(LpDriver, NormalCorrectionOfBoundaryLayerSurfaces) {
  WorkDir dir;
  FieldCase c(2);
  use_exact_quadratic(c);
  dopt(c, DRAVIK_DOPT_BL_HESSIAN_CORRECTION) = 4.0;
  c.bsurf[4 * (6 - 1) + 2] = 1;  // the top z = 1 is a boundary-layer surface
  int ntop = 0;
  for (int v = 1; v <= c.m.npoin; ++v) {
    const int b = c.lpoib[v - 1];
    if (b == 0 || c.m.xyz(v)[2] != 1.0) continue;
    c.bconi[6 * (b - 1) + 3] = 2;
    c.bconr[5 * (b - 1) + 4] = 1.0;
    ++ntop;
  }
  std::vector<double> f(c.m.npoin, 0.0);
  const int mark0 = c.m.mark;
  const std::string out = capture_stdout([&] { c.metlp(f, 2.0, 0.0, 500.0, 1e6); });
  EXPECT_TRUE(has(out, "  BL-Hessian normal surface correction ")) << out;
  EXPECT_EQ(count_before(out, "  vertices corrected "), ntop) << out;
  EXPECT_EQ(c.m.mark, mark0 + 2);
  for (int v = 1; v <= c.m.npoin; ++v)
    EXPECT_DOUBLE_EQ(c.d2dep[6 * (v - 1) + 5], c.m.xyz(v)[2] == 1.0 ? 68.0 : 4.0) << v;
}
