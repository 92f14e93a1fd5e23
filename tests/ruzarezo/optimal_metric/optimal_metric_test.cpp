// The optimal metric of a degree-k solution, its scaling to a complexity and its variant on a
// CAD face, against closed forms: fields that need no refinement are isotropic and uniform, so
// the complexity alone fixes them.
#include "ruzarezo/optimal_metric/optimal_metric.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace {

// The n x n grid of [0, a] x [0, a], two triangles per cell; 1-based with a record 0.
struct Grid {
  Grid(int n, double a) {
    crd.assign(3, 0.0);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) crd.insert(crd.end(), {a * i / n, a * j / n, 0.0});
    tri.assign(3, 0);
    auto v = [n](int i, int j) { return 1 + i + j * (n + 1); };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        tri.insert(tri.end(),
                   {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i, j + 1)});
    nv = (n + 1) * (n + 1);
    nt = 2 * n * n;
  }
  std::vector<double> crd;
  std::vector<int> tri;
  int nv, nt;
};

TEST(OptimalMetric, BoundsOfASurfaceMetric) {
  const struct {
    double met[3], hmax, maxAni;
    int res;
    double want[3];
  } cases[] = {
      {{1, 0, 1}, 10, 1e6, 0, {1, 0, 1}},
      {{1, 0, 1e-4}, 1000, 10, 3, {1, 0, 1e-2}},       // lengths 1 and 100: cut to 10
      {{1e-4, 0, 1e-4}, 10, 1e6, 2, {1e-2, 0, 1e-2}},  // lengths 100: cut to hmax
      {{1, 0, 1e-6}, 100, 1e6, 2, {1, 0, 1e-4}},
  };
  for (const auto& c : cases) {
    double m[3] = {c.met[0], c.met[1], c.met[2]};
    EXPECT_EQ(gpk_boundMetric(2, m, c.hmax, c.maxAni), c.res);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i], c.want[i], 1e-12 * (1 + c.want[i]));
  }
  double bad[3] = {1, 0, -1};
  std::string out = dravik::test::capture_stderr([&] {
    EXPECT_EQ(dravik::catch_exit([&] { gpk_boundMetric(2, bad, 10, 1e6); }), DRAVIK_EXIT_METRIC);
  });
  EXPECT_EQ(out, "  ## ERROR: gpk_boundMetric: non positive eigenvalue -1\n");
  // The anisotropy bound in 3D keeps the eigenvectors: a rotated diag(1, 1e-6, 1) comes back
  // with its second length cut to 100.
  double m3[6] = {0.5 * (1 + 1e-6), 0.5 * (1 - 1e-6), 0, 0.5 * (1 + 1e-6), 0, 1};
  gpk_boundMetAnis(3, 100, m3);
  const double want3[6] = {0.5 * (1 + 1e-4), 0.5 * (1 - 1e-4), 0, 0.5 * (1 + 1e-4), 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m3[i], want3[i], 1e-12);
}

TEST(OptimalMetric, NormalisationScalesToTheComplexity) {
  Grid g(2, 1.0);
  double geo[9];
  gpk_CreatePkGeometry(2, 1, geo);
  std::vector<double> met(3 * g.nv);
  for (int v = 0; v < g.nv; ++v) met[3 * v] = met[3 * v + 2] = 4.0;  // complexity 4
  std::string out = dravik::test::capture_stdout([&] {
    gpk_NormalizePkMet(2, 1, geo, g.nv, &g.crd[3], &g.crd[3 * g.nv], 10.0, 2.0, g.nt, &g.tri[3],
                       &g.tri[3 * g.nt], 1, &met[0], &met[3 * (g.nv - 1)]);
  });
  EXPECT_EQ(out, "  Complexity before normalization 4 \n  Complexity 10 \n");
  for (int v = 0; v < g.nv; ++v) {
    EXPECT_NEAR(met[3 * v], 10.0, 1e-12);
    EXPECT_EQ(met[3 * v + 1], 0.0);
  }
  // A field of no complexity cannot be scaled.
  std::vector<double> zero(3 * g.nv, 0.0);
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                gpk_NormalizePkMet(2, 1, geo, g.nv, &g.crd[3], &g.crd[3 * g.nv], 10.0, 2.0, g.nt,
                                   &g.tri[3], &g.tri[3 * g.nt], 1, &zero[0], &zero[3 * (g.nv - 1)]);
              }),
              DRAVIK_EXIT_METRIC);
  });
}

// A solution of degree at most k needs no refinement: every vertex takes the isotropic
// fall-back, so the field is uniform and the complexity C over the area A fixes it, C/A * I.
// The vanishing solution takes the same road instead of dividing by zero.
TEST(OptimalMetric, SolutionsWithoutErrorGiveTheUniformField) {
  Grid g(3, 2.0);
  const struct {
    const char* name;
    int k;
    double (*f)(double, double);
  } cases[] = {
      {"zero", 2, [](double, double) { return 0.0; }},
      {"quadratic", 2, [](double x, double y) { return x * x - 3 * x * y + 2 * y; }},
      {"cubic", 3, [](double x, double y) { return x * x * y + 5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int ns = gpk_NbrNodePk(2, c.k);
    std::vector<double> geoSol(3 * ns), geo(9), sol;
    gpk_CreatePkGeometry(2, c.k, geoSol.data());
    gpk_CreatePkGeometry(2, 1, geo.data());
    for (int e = 1; e <= g.nt; ++e)
      for (int i = 0; i < ns; ++i) {
        double x = 0, y = 0;
        for (int j = 0; j < 3; ++j) {
          x += geoSol[3 * i + j] * g.crd[3 * g.tri[3 * e + j]];
          y += geoSol[3 * i + j] * g.crd[3 * g.tri[3 * e + j] + 1];
        }
        sol.push_back(c.f(x, y));
      }
    std::vector<double> met(3 * (g.nv + 1), -1.0);
    std::string out = dravik::test::capture_stdout([&] {
      gpk_ComputePkMet(2, 1, c.k, g.nv, g.crd.data(), g.nt, g.tri.data(), geo.data(), sol.data(),
                       geoSol.data(), met.data(), 2.0, 400.0, 100.0, 1e6, 0, nullptr);
    });
    EXPECT_NE(out.find("  Proportion of isotropic metrics: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Complexity                   400 \n"), std::string::npos) << out;
    for (int v = 1; v <= g.nv; ++v) {
      EXPECT_NEAR(met[3 * v], 100.0, 1e-9) << v;
      EXPECT_NEAR(met[3 * v + 1], 0.0, 1e-12) << v;
      EXPECT_NEAR(met[3 * v + 2], 100.0, 1e-9) << v;
    }
  }
}

// The vertex differentials are dumped into "debug.txt" only when the verbosity asks for it.
TEST(OptimalMetric, DifferentialDumpOnlyWhenAsked) {
  Grid g(2, 1.0);
  std::vector<double> geo(9), sol;
  gpk_CreatePkGeometry(2, 1, geo.data());
  for (int e = 1; e <= g.nt; ++e)
    for (int j = 0; j < 3; ++j)
      sol.push_back(g.crd[3 * g.tri[3 * e + j]] * g.crd[3 * g.tri[3 * e + j]]);
  std::vector<double> met(3 * (g.nv + 1));
  char dir[] = "/tmp/kro-pkdump-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char back[4096];
  ASSERT_NE(getcwd(back, sizeof back), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  for (int imprim : {0, 3}) {
    dravik::test::capture_stdout([&] {
      dravik::detail::compute_pk_metric(2, 1, 1, g.nv, g.crd.data(), g.nt, g.tri.data(), geo.data(),
                                        sol.data(), geo.data(), met.data(), 2.0, 10.0, 100.0, 1e6,
                                        0, nullptr, imprim);
    });
    FILE* f = std::fopen("debug.txt", "r");
    EXPECT_EQ(f != nullptr, imprim >= 3);
    if (f != nullptr) {
      char line[64] = {0};
      EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
      EXPECT_STREQ(line, "  polDifs\n");
      std::fclose(f);
    }
  }
  std::remove("debug.txt");
  ASSERT_EQ(chdir(back), 0);
  rmdir(dir);
}

// The Hessian of x^2 + 9 y^2 is anisotropic with ratio 9 at every vertex (k = 1): lengths in
// ratio 3, the field at the requested complexity.
TEST(OptimalMetric, QuadraticSolutionGivesItsHessian) {
  Grid g(4, 1.0);
  std::vector<double> geo(9), sol;
  gpk_CreatePkGeometry(2, 1, geo.data());
  for (int e = 1; e <= g.nt; ++e)
    for (int j = 0; j < 3; ++j) {
      const double* p = &g.crd[3 * g.tri[3 * e + j]];
      sol.push_back(p[0] * p[0] + 9 * p[1] * p[1]);
    }
  std::vector<double> met(3 * (g.nv + 1));
  dravik::test::capture_stdout([&] {
    gpk_ComputePkMet(2, 1, 1, g.nv, g.crd.data(), g.nt, g.tri.data(), geo.data(), sol.data(),
                     geo.data(), met.data(), 2.0, 100.0, 100.0, 1e6, 0, nullptr);
  });
  // An interior vertex, (0.5, 0.5): a diagonal metric with m22 = 9 m11.
  const int v = 1 + 2 + 2 * 5;
  EXPECT_NEAR(met[3 * v + 1], 0.0, 1e-9 * met[3 * v]);
  EXPECT_NEAR(met[3 * v + 2] / met[3 * v], 9.0, 1e-9);
  std::string out = dravik::test::capture_stderr([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                gpk_ComputePkMet(4, 1, 1, g.nv, g.crd.data(), g.nt, g.tri.data(), geo.data(),
                                 sol.data(), geo.data(), met.data(), 2.0, 100.0, 100.0, 1e6, 0,
                                 nullptr);
              }),
              DRAVIK_EXIT_USAGE);
    EXPECT_EQ(dravik::catch_exit([&] {
                gpk_ComputePkMet(2, 1, 1, g.nv, g.crd.data(), g.nt, g.tri.data(), geo.data(),
                                 sol.data(), geo.data(), met.data(), 2.0, 100.0, 100.0, 1e6, 2,
                                 nullptr);
              }),
              DRAVIK_EXIT_USAGE);
  });
  EXPECT_EQ(out,
            "  ## ERROR: gpk_ComputePkMet: invalid dimension\n"
            "  ## ERROR: gpk_ComputePkMet: invalid shock fitting mod\n");
}

// On a plane the heights vanish: the metric before the Lp normalisation is I / hmax^2, after it
// I / hmax^2 * hmax^(4 / ((k+1) p + 2)). A vertex of no triangle takes the same isotropic size.
TEST(OptimalMetric, PlanarFaceVertexIsIsotropic) {
  char dir[] = "/tmp/kro-surfmet-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/box.brep";
  ASSERT_EQ(dravik::detail::cad_write_test_model(path.c_str(), "box 0 0 0 1 2 3"), CAD_SUCCESS);
  ego context = nullptr, model = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  ASSERT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_SUCCESS);
  int nbody = 0, n = 0;
  ego *bodies = nullptr, *faces = nullptr;
  EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  EG_getBodyTopos(bodies[0], nullptr, CAD_FACE, &n, &faces);
  ego face = faces[0];
  EG_free(faces);
  double uv[12] = {0.2, 0.3, 0, 0.8, 0.3, 0, 0.8, 0.9, 0, 0.2, 0.9, 0};
  int tri[6] = {1, 2, 3, 1, 3, 4};
  const double hmax = 10, p = 2;
  for (int k = 1; k <= 2; ++k) {
    for (int nball : {2, 0}) {
      int ball[2] = {1, 2};
      double met[3] = {-1, -1, -1};
      gpk_GetLocalPkAdapMetSurf(face, 0, 4, uv, uv + 9, 2, tri, tri + 3, nball, ball, k, met, p,
                                hmax, 1e6);
      const double want = std::pow(hmax, 4.0 / ((k + 1) * p + 2)) / (hmax * hmax);
      EXPECT_NEAR(met[0], want, 1e-12) << k << " " << nball;
      EXPECT_NEAR(met[1], 0.0, 1e-12);
      EXPECT_NEAR(met[2], want, 1e-12);
    }
  }
  // No face to evaluate: a failed operator, not undefined points.
  int ball[2] = {1, 2};
  double met[3];
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                gpk_GetLocalPkAdapMetSurf(nullptr, 0, 4, uv, uv + 9, 2, tri, tri + 3, 2, ball, 1,
                                          met, p, hmax, 1e6);
              }),
              DRAVIK_EXIT_ERROR);
  });
  EG_close(context);
  unlink(path.c_str());
  rmdir(dir);
}

// On a sphere of radius R the height over the tangent plane is (x^2 + y^2) / (2R) to fourth
// order: at k = 1 the metric before the Lp normalisation is I / (2R), after it (2R)^(-2/3) I
// for p = 2 (f = det^(-1/6)).
TEST(OptimalMetric, SphereVertexFollowsItsCurvature) {
  char dir[] = "/tmp/kro-surfsph-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/s.brep";
  const double R = 2.0;
  ASSERT_EQ(dravik::detail::cad_write_test_model(path.c_str(), "sphere 0 0 0 2"), CAD_SUCCESS);
  ego context = nullptr, model = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  ASSERT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_SUCCESS);
  int nbody = 0, n = 0;
  ego *bodies = nullptr, *faces = nullptr;
  EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  EG_getBodyTopos(bodies[0], nullptr, CAD_FACE, &n, &faces);
  ego face = faces[0];
  EG_free(faces);
  double r[4];
  EG_getTopology(face, nullptr, nullptr, nullptr, r, nullptr, nullptr, nullptr);
  // A vertex at the middle of the parameter box and a ring of six small triangles around it.
  const double u0 = 0.5 * (r[0] + r[1]), v0 = 0.5 * (r[2] + r[3]), d = 0.01;
  std::vector<double> uv = {u0, v0, 0};
  for (int j = 0; j < 6; ++j)
    uv.insert(uv.end(), {u0 + d * std::cos(j * M_PI / 3), v0 + d * std::sin(j * M_PI / 3), 0});
  std::vector<int> tri;
  for (int j = 0; j < 6; ++j) tri.insert(tri.end(), {1, 2 + j, 2 + (j + 1) % 6});
  int ball[6] = {1, 2, 3, 4, 5, 6};
  double met[3];
  gpk_GetLocalPkAdapMetSurf(face, 0, 7, &uv[0], &uv[18], 6, &tri[0], &tri[15], 6, ball, 1, met, 2.0,
                            100.0, 1e6);
  const double want = std::pow(2 * R, -2.0 / 3);
  EXPECT_NEAR(met[0], want, 1e-3 * want);
  EXPECT_NEAR(met[1], 0.0, 1e-3 * want);
  EXPECT_NEAR(met[2], want, 1e-3 * want);
  EG_close(context);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
