// Analytic test functions: hand values, the discontinuities on their boundaries, the default
// rows, the point of a planar CAD face, names, and the two fatal paths of function 0.
#include "ruzarezo/analytic/test_functions.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

double f(int dim, int ifun, double x, double y, double z = 0) {
  double p[3] = {x, y, z};
  return gpk_anafun(dim, ifun, p, nullptr, nullptr);
}

TEST(AnalyticFunctions, HandValues) {
  EXPECT_NEAR(f(2, 1, 1, 1), 2.10001, 1e-14);
  EXPECT_EQ(f(2, 4, 0, 0.3), 0.0);
  EXPECT_EQ(f(2, 4, 1e-300, 0.3), 1.0);
  EXPECT_EQ(f(3, 3, 0, 1, 1), 1.0);
  EXPECT_EQ(f(3, 3, 1e-300, 1, 1), -1.0);
  EXPECT_EQ(f(2, 11, 1, 1), 0.0);
  EXPECT_EQ(f(2, -1, 1, 1), 0.0);
  EXPECT_EQ(f(1, 1, 1, 1), 0.0);
  EXPECT_EQ(f(3, 0, 1, 2, 3), 0.0);
  EXPECT_NEAR(f(2, 3, 1, 0), std::cos(M_PI / 2), 1e-15);
  EXPECT_NEAR(f(2, 10, 0.6, 0.8), -1.0, 1e-15);
  EXPECT_NEAR(f(2, 8, 1, 1.25), std::sin(M_PI), 1e-15);
  EXPECT_NEAR(f(2, 2, 0.1, 0.2), std::exp(-0.01), 1e-15);
  EXPECT_EQ(f(2, 5, 0.5, 1.0), 0.0);  // on the ellipse: not outside
  EXPECT_EQ(f(2, 5, 0.5, 1.01), 1.0);
  EXPECT_NEAR(f(3, 4, 1, 2, 3), (3 - 8) * 2 + (2 + 3), 1e-14);
  EXPECT_NEAR(f(3, 5, 0, 0, 0), 2.0, 1e-15);
  EXPECT_NEAR(f(3, 6, 0.01, 0, 5), 1 + 10 * M_PI / 4, 1e-12);
  EXPECT_NEAR(f(3, 11, 1, 1, 0.25), -1 + 1 + 1, 1e-9);
  // The fourth-coordinate term of function 9 is gone: a polynomial of x and y alone.
  EXPECT_NEAR(f(3, 9, 1, 1, 7), ((128 - 524 + 32) * 1 - 72) + 32 + 51, 1e-12);
  EXPECT_EQ(f(3, 9, 0.3, -0.2, 1), f(3, 9, 0.3, -0.2, -5));
  // 3D function 2 at the edge of its inner band, and just beyond.
  const double p = 0.041887902048;
  EXPECT_EQ(f(3, 2, p, 1, 1), std::sin(125 * p));
  const double q = std::nextafter(p, 1.0);
  EXPECT_EQ(f(3, 2, q, 1, 1), 0.1 * std::sin(25 * q));
  // 3D function 14 on its plane: not below, so 0.
  EXPECT_EQ(f(3, 14, 0.25, 0, 0), 0.0);
  EXPECT_EQ(f(3, 14, 0.2, 0, 0), 1000.0);
  EXPECT_EQ(f(3, 13, 0.5, 1.5, 0), 1.0);
  EXPECT_EQ(f(3, 13, 0.5, 0.5, 0), -1.0);
}

TEST(AnalyticFunctions, DefaultSpaceFunctionAndSymmetries) {
  std::mt19937 g(4);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int t = 0; t < 50; ++t) {
    const double x = u(g), y = u(g), z = u(g);
    EXPECT_NEAR(f(3, 15, x, y, z), std::pow(x + y + z, 3) * std::pow(x - y - 3 * z, 2), 1e-12);
    EXPECT_EQ(f(3, -2, x, y, z), f(3, 15, x, y, z));
    // Functions 7 and 10 are one profile of x^2 + y^2 + z^2 and of x y z.
    const double b = x * x + y * y + z * z, c = std::sqrt(b / 3);
    EXPECT_NEAR(f(3, 7, x, y, z), f(3, 10, b, 1, 1), 1e-9 * (1 + std::fabs(f(3, 7, x, y, z))));
    EXPECT_NEAR(f(3, 7, x, y, z), f(3, 7, c, c, c), 1e-9 * (1 + std::fabs(f(3, 7, c, c, c))));
    // 12 is 8 at a tenth of the frequency in its first bracket.
    const double w12 = f(3, 12, x, y, z),
                 base = f(3, 8, x, y, z) - 10 * (500 * std::cos(10 * x) * std::sin(10 * y) +
                                                 50 * std::cos(10 * y) * std::sin(10 * z) +
                                                 10 * std::cos(10 * z) * std::sin(10 * x));
    EXPECT_NEAR(w12 - base,
                10 * (500 * std::cos(x) * std::sin(y) + 50 * std::cos(y) * std::sin(z) +
                      10 * std::cos(z) * std::sin(x)),
                1e-9);
  }
}

TEST(AnalyticFunctions, Names) {
  char eleven[] = "11", ten[] = "10", blank[] = "", five[] = "5";
  int r = -1;
  std::string out = dravik::test::capture_stdout([&] { r = gpk_name2ifun(2, eleven); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "  ##ERROR : invalid function name\n");
  EXPECT_EQ(gpk_name2ifun(3, eleven), 11);
  EXPECT_EQ(gpk_name2ifun(2, ten), 10);
  EXPECT_EQ(gpk_name2ifun(3, five), 5);
  out = dravik::test::capture_stdout([&] { r = gpk_name2ifun(2, blank); });
  EXPECT_EQ(r, 0);
  out = dravik::test::capture_stdout([&] { r = gpk_name2ifun(4, five); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "  ##ERROR : gpk_name2ifun : invalid dimension\n");
}

// A box read through the CAD layer; its first face is planar.
struct Box {
  Box() {
    char dir[] = "/tmp/dravik-anafun-XXXXXX";
    folder = mkdtemp(dir);
    path = folder + "/box.brep";
    EXPECT_EQ(dravik::detail::cad_write_test_model(path.c_str(), "box 0 0 0 1 2 3"), CAD_SUCCESS);
    EXPECT_EQ(EG_open(&context), CAD_SUCCESS);
    EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_SUCCESS);
    int nbody = 0;
    ego* bodies = nullptr;
    EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
    int n = 0;
    ego* faces = nullptr;
    EG_getBodyTopos(bodies[0], nullptr, CAD_FACE, &n, &faces);
    face = faces[0];
    EG_free(faces);
  }
  ~Box() {
    EG_close(context);
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
  std::string folder, path;
  ego context = nullptr, model = nullptr, face = nullptr;
};

TEST(AnalyticFunctions, PlanarFacePoint) {
  Box box;
  ASSERT_NE(box.face, nullptr);
  double p[4][3];
  const double uv[4][2] = {{0.2, 0.3}, {1.2, 0.3}, {0.2, 1.3}, {1.2, 1.3}};
  for (int k = 0; k < 4; ++k) {
    double x[2] = {uv[k][0], uv[k][1]};
    const double r = gpk_anafun(2, 0, x, p[k], box.face);
    EXPECT_NEAR(r, std::sqrt(p[k][0] * p[k][0] + p[k][1] * p[k][1] + p[k][2] * p[k][2]), 1e-15);
  }
  // A plane: the parameter square maps to a parallelogram, on one of the box's face planes.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[3][c], p[1][c] + p[2][c] - p[0][c], 1e-12);
  int on_plane = 0;
  const double side[3] = {1, 2, 3};
  for (int c = 0; c < 3; ++c) {
    bool all = true;
    for (int k = 0; k < 4; ++k)
      all = all && (std::fabs(p[k][c]) < 1e-12 || std::fabs(p[k][c] - side[c]) < 1e-12);
    on_plane += all;
  }
  EXPECT_EQ(on_plane, 1);
}

TEST(AnalyticFunctions, FaceFunctionFailuresEndTheRun) {
  double x[2] = {0.5, 0.5}, val[3];
  std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] { gpk_anafun(2, 0, x, val, nullptr); }), DRAVIK_EXIT_USAGE);
  });
  EXPECT_EQ(out,
            "  ## ERROR: gpk_anafun: in dimension 2, if ifun=0, then you must provide a surface\n");
  Box box;
  out = dravik::test::capture_stderr([&] {
    // The model is no face: its evaluation fails.
    EXPECT_EQ(dravik::catch_exit([&] { gpk_anafun(2, 0, x, val, box.model); }), DRAVIK_EXIT_ERROR);
  });
  EXPECT_EQ(out, "  ## ERROR: gpk_anafun: cannot open CAD\n");
}

// The test polynomial takes 0, -1, 2, -3, ... at the reference nodes: checked at the lattice
// points (the nodes of degree 1 are the vertices, of degree 2 the vertices then the edge middles
// in a fixed order, so the values are checked as a set of point and value pairs).
TEST(AnalyticFunctions, TestPolynomialAtItsNodes) {
  poly3d pol = nullptr;
  std::string out = dravik::test::capture_stdout([&] { pol = gpk_pkfun(2, 1); });
  EXPECT_EQ(out, "\n  Order of interpolation 1 Nbr. Nodes/Elt. 3 \n");
  ASSERT_NE(pol, nullptr);
  // -x + 2y
  const double pts[3][2] = {{0, 0}, {1, 0}, {0, 1}}, want[3] = {0, -1, 2};
  for (int i = 0; i < 3; ++i) {
    double x[2] = {pts[i][0], pts[i][1]};
    EXPECT_NEAR(EvalPolHorner(2, 1, pol, x), want[i], 1e-13);
  }
  FreePol(2, 1, pol);
  // Degree 2 in 3D: the ten values are 0, -1, 2, ..., -9, each taken at one lattice point.
  dravik::test::capture_stdout([&] { pol = gpk_pkfun(3, 2); });
  ASSERT_NE(pol, nullptr);
  std::vector<double> got;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; i + j <= 2; ++j)
      for (int k = 0; i + j + k <= 2; ++k) {
        double x[3] = {i / 2.0, j / 2.0, k / 2.0};
        got.push_back(std::round(EvalPolHorner(3, 2, pol, x) * 1e9) / 1e9);
      }
  FreePol(3, 2, pol);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<double>{-9, -7, -5, -3, -1, 0, 2, 4, 6, 8}));
  out = dravik::test::capture_stdout([&] { EXPECT_EQ(gpk_pkfun(2, -1), nullptr); });
  EXPECT_EQ(out,
            "\n  Order of interpolation -1 Nbr. Nodes/Elt. 0 \n  invalid solution degree -1 ! \n");
}

// Body and face counted from 0; a missing file, body or face: nonzero and both handles null.
TEST(AnalyticFunctions, OpenCadFace) {
  char tmpl[] = "/tmp/kro-opencad-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/two.brep";
  ASSERT_EQ(dravik::detail::cad_write_test_model(path.c_str(), "box 0 0 0 1 2 3; sphere 0 0 0 2"),
            CAD_SUCCESS);
  ego context = nullptr, face = nullptr;
  ASSERT_EQ(openCAD(path.c_str(), 1, 0, &context, &face), 0);
  ASSERT_NE(face, nullptr);
  // A point of the sphere's face lies at distance 2 from its centre.
  double uv[2] = {0.3, 0.4}, p[3];
  EXPECT_NEAR(gpk_anafun(2, 0, uv, p, face), 2.0, 1e-12);
  closeCAD(&context, &face);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(face, nullptr);
  ASSERT_EQ(openCAD(path.c_str(), 0, 5, &context, &face), 0);  // the box's sixth face
  closeCAD(&context, &face);
  const struct {
    const char* file;
    int body, face;
  } bad[] = {{"missing.brep", 0, 0}, {nullptr, 0, 0},      {path.c_str(), 2, 0},
             {path.c_str(), -1, 0},  {path.c_str(), 0, 6}, {path.c_str(), 1, 1}};
  for (const auto& b : bad) {
    ego c = reinterpret_cast<ego>(&context), f = reinterpret_cast<ego>(&face);
    EXPECT_NE(openCAD(b.file, b.body, b.face, &c, &f), 0) << b.body << " " << b.face;
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(f, nullptr);
  }
  std::remove(path.c_str());
  rmdir(tmpl);
}

}  // namespace
