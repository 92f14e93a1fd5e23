// Interpolation errors: zero for the exact interpolant of a cubic on a curved P2 mesh, the L2
// error of one straight triangle against a quadrature written out here, a planar CAD face; the
// writers read back through the viewer-format object; failed outputs and refused orders.
#include "ruzarezo/interpolation_error/interpolation_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/element_kernel/element_maps.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_mesh.h"
#include "ruzarezo/element_kernel/quadrature.h"
#include "trellio/trellio.h"
#include "utils/nub_interface/nub_interface.h"

namespace {

struct TempDir {
  TempDir() {
    char d[] = "/tmp/dravik-interp-XXXXXX";
    path = mkdtemp(d);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string path;
};

// The P2 mesh of the nx x ny grid of the unit square, inner non-vertex nodes moved a little.
struct P2Square {
  int nbrVer, nbrTri, nbrNod, per = 6;
  std::vector<double> geo = std::vector<double>(18), crd;
  std::vector<int> tri;
  P2Square(int nx, int ny) {
    nbrVer = (nx + 1) * (ny + 1), nbrTri = 2 * nx * ny;
    std::vector<double> c(3, 0.0);
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) c.insert(c.end(), {double(i) / nx, double(j) / ny, 0.0});
    std::vector<int> t(3, 0);
    auto v = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        t.insert(t.end(),
                 {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i, j + 1)});
    gpk_CreatePkGeometry(2, 2, geo.data());
    std::vector<double> tot(3 * (nbrVer + 3 * nbrTri * 6 + 1));
    std::vector<int> idx((nbrTri + 1) * 6);
    gpk_WritePkMesh2D(nbrVer, c.data(), nbrTri, t.data(), 2, 6, geo.data(), tot.data(), idx.data(),
                      &nbrNod);
    crd.assign(tot.begin() + 3, tot.begin() + 3 * (nbrNod + 1));
    tri.assign(idx.begin() + 6, idx.end());
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-0.01, 0.01);
    for (int n = nbrVer; n < nbrNod; ++n) {
      double* p = &crd[3 * n];
      if (p[0] > 1e-9 && p[0] < 1 - 1e-9 && p[1] > 1e-9 && p[1] < 1 - 1e-9)
        p[0] += u(rng), p[1] += u(rng);
    }
  }
  // Test function ifun at the degree-k solution nodes of every triangle.
  std::vector<double> values(int ifun, int k, std::vector<double>& geoSol) {
    const int ns = gpk_NbrNodePk(2, k);
    geoSol.resize(3 * ns);
    gpk_CreatePkGeometry(2, k, geoSol.data());
    std::vector<double> sol(nbrTri * ns), packed(18), val(3);
    std::vector<poly3d> map = {AllocPol(2, 2), AllocPol(2, 2)};
    for (int t = 0; t < nbrTri; ++t) {
      for (int q = 0; q < 6; ++q)
        for (int c = 0; c < 3; ++c) packed[3 * q + c] = crd[3 * (tri[6 * t + q] - 1) + c];
      gpk_MapRef2Pk(2, 2, geo.data(), packed.data(), map.data());
      for (int q = 0; q < ns; ++q) {
        double ref[2] = {geoSol[3 * q + 1], geoSol[3 * q + 2]};
        double x[2] = {EvalPolHorner(2, 2, map[0], ref), EvalPolHorner(2, 2, map[1], ref)};
        sol[t * ns + q] = gpk_anafun(2, ifun, x, val.data(), nullptr);
      }
    }
    FreePol(2, 2, map[0]), FreePol(2, 2, map[1]);
    return sol;
  }
};

TEST(InterpolationError, ExactInterpolantOfACubicOnACurvedMesh) {
  P2Square m(3, 3);
  std::vector<double> geoSol;
  std::vector<double> sol = m.values(9, 3, geoSol);
  std::vector<int> all(m.nbrTri, 1);
  for (double p : {1.0, 2.0, 4.0}) {
    double vol = -1, e1 = -1, v1 = -1;
    double err = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      err = gpk_InterpErrorLp(2, 9, p, 2, m.nbrVer, m.nbrTri, 6, m.geo.data(), m.tri.data(),
                              m.crd.data(), 3, 10, geoSol.data(), sol.data(), 5, &vol, 0, nullptr,
                              &e1, &v1, nullptr);
    });
    EXPECT_NEAR(err, 0, 1e-10) << p;
    EXPECT_NEAR(vol, 1, 1e-12);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(out.rfind("  maxErr ", 0), 0u) << out;
  }
  // Every element flagged: the flagged share is all of it (linear interpolants now err).
  double vol, e1, v1, err = 0;
  dravik::test::capture_stdout([&] {
    err = gpk_InterpErrorLp(2, 9, 2, 2, m.nbrVer, m.nbrTri, 6, m.geo.data(), m.tri.data(),
                            m.crd.data(), 3, 10, geoSol.data(), sol.data(), 5, &vol, 1, all.data(),
                            &e1, &v1, nullptr);
  });
  EXPECT_GT(err, 1e-3);
  EXPECT_NEAR(e1, err, 1e-14);
  EXPECT_NEAR(v1, vol, 1e-14);
}

// One straight triangle, P1 solution of function 1: the L2 error by a rule written out here.
TEST(InterpolationError, SingleTriangleL2) {
  double geo[9];
  gpk_CreatePkGeometry(2, 1, geo);
  double crd[9] = {0.1, 0.2, 0, 1.3, 0.4, 0, 0.5, 1.1, 0};
  int tri[3] = {1, 2, 3};
  double val[3], sol[3];
  for (int v = 0; v < 3; ++v) sol[v] = gpk_anafun(2, 1, &crd[3 * v], val, nullptr);
  double vol, e1, v1, err = 0;
  dravik::test::capture_stdout([&] {
    err = gpk_InterpErrorLp(2, 1, 2, 1, 3, 1, 3, geo, tri, crd, 1, 3, geo, sol, 5, &vol, 0, nullptr,
                            &e1, &v1, nullptr);
  });
  int n;
  double xy[50], w[25];
  ini_tria_prod(5, &n, xy, w);
  const double area =
      ((crd[3] - crd[0]) * (crd[7] - crd[1]) - (crd[4] - crd[1]) * (crd[6] - crd[0])) / 2;
  double sum = 0;
  for (int g = 0; g < n; ++g) {
    const double l1 = xy[2 * g], l2 = xy[2 * g + 1], l0 = 1 - l1 - l2;
    double x[2];
    for (int c = 0; c < 2; ++c) x[c] = l0 * crd[c] + l1 * crd[3 + c] + l2 * crd[6 + c];
    const double d = gpk_anafun(2, 1, x, val, nullptr) - (l0 * sol[0] + l1 * sol[1] + l2 * sol[2]);
    sum += 2 * area * w[g] * d * d;
  }
  EXPECT_NEAR(err, std::sqrt(sum), 1e-13);
  EXPECT_GT(err, 1e-3);
  EXPECT_NEAR(vol, area, 1e-15);
}

TEST(InterpolationError, OutputsAndRefusals) {
  TempDir dir;
  P2Square m(2, 1);
  std::vector<double> geoSol;
  std::vector<double> sol = m.values(3, 2, geoSol);
  double vol, e1, v1;
  const std::string name = dir.path + "/err";
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                gpk_InterpErrorLp(2, 3, 2, 2, m.nbrVer, m.nbrTri, 6, m.geo.data(), m.tri.data(),
                                  m.crd.data(), 2, 6, geoSol.data(), sol.data(), 3, &vol, 0,
                                  nullptr, &e1, &v1, name.c_str());
              }),
              0);
  });
  NubObject* obj = nullptr;
  NubIntStatus st;
  nub_NewInterface(&obj);
  ASSERT_EQ(nub_OpenMesh(obj, (name + ".meshb").c_str(), &st), 0);
  EXPECT_EQ(obj->NbrVer, m.nbrVer);
  EXPECT_EQ(obj->NbrTri, m.nbrTri);
  nub_FreeInterface(&obj);
  int64_t h = ZmfOpenMesh((name + ".solb").c_str(), ZmfRead, nullptr, nullptr);
  ASSERT_GT(h, 0);
  EXPECT_EQ(ZmfStatKwd(h, ZmfSolAtTriangles, nullptr, nullptr, nullptr), m.nbrTri);
  ZmfCloseMesh(h);
  // A folder that does not exist: the run ends with the file code, naming the file.
  const std::string bad = dir.path + "/none/err";
  std::string out = dravik::test::capture_stderr([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                gpk_InterpErrorLp(2, 3, 2, 2, m.nbrVer, m.nbrTri, 6, m.geo.data(), m.tri.data(),
                                  m.crd.data(), 2, 6, geoSol.data(), sol.data(), 3, &vol, 0,
                                  nullptr, &e1, &v1, bad.c_str());
              }),
              DRAVIK_EXIT_IO);
  });
  EXPECT_NE(out.find("  ## ERROR: unable to write " + bad + ".meshb\n"), std::string::npos) << out;
  // A tenth-order rule does not exist, in either dimension.
  for (int dim = 2; dim <= 3; ++dim) {
    out = dravik::test::capture_stdout([&] {
      EXPECT_EQ(dravik::catch_exit([&] {
                  gpk_InterpErrorLp(dim, 3, 2, 2, m.nbrVer, m.nbrTri, 6, m.geo.data(), m.tri.data(),
                                    m.crd.data(), 2, 6, geoSol.data(), sol.data(), 10, &vol, 0,
                                    nullptr, &e1, &v1, nullptr);
                }),
                DRAVIK_EXIT_ERROR);
    });
    EXPECT_NE(out.find("WRONG ORDER 10, MUST BE IN [1-9]"), std::string::npos);
  }
  // No element: nothing positive, element 0 named.
  out = dravik::test::capture_stdout([&] {
    gpk_InterpErrorLp(2, 3, 2, 2, m.nbrVer, 0, 6, m.geo.data(), m.tri.data(), m.crd.data(), 2, 6,
                      geoSol.data(), sol.data(), 3, &vol, 0, nullptr, &e1, &v1, nullptr);
  });
  EXPECT_EQ(out, "  maxErr 0 at element 0 Flg 0\n");
}

TEST(InterpolationError, SquareMeshAndKickNodes) {
  TempDir dir;
  const std::string sq = dir.path + "/square.meshb";
  ASSERT_EQ(SquareMesh2D(3, 2, 0, 2, 0, 1, sq.c_str()), 1);
  NubObject* obj = nullptr;
  NubIntStatus st;
  nub_NewInterface(&obj);
  ASSERT_EQ(nub_OpenMesh(obj, sq.c_str(), &st), 0);
  ASSERT_EQ(obj->NbrVer, 6);
  ASSERT_EQ(obj->NbrTri, 4);
  const int want[4][3] = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5}};
  for (int t = 1; t <= 4; ++t)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(obj->Tri[3 * t + i], want[t - 1][i]);
  int nv, ref;
  double x[3];
  nub_VertexData(obj, 6, &nv, x, &ref, &st);
  EXPECT_EQ(x[0], 2);
  EXPECT_EQ(x[1], 1);
  nub_FreeInterface(&obj);
  // One quadratic triangle, its vertices numbered 7, 3, 5 among nine points.
  const std::string p2 = dir.path + "/p2.mesh", p1 = dir.path + "/p1.mesh";
  int64_t h = ZmfOpenMesh(p2.c_str(), ZmfWrite, 2, 2);
  ASSERT_GT(h, 0);
  ZmfSetKwd(h, ZmfVertices, 9);
  for (int v = 1; v <= 9; ++v) ZmfSetLin(h, ZmfVertices, 0.1 * v, 0.2 * v, 0);
  ZmfSetKwd(h, ZmfTrianglesP2, 1);
  ZmfSetLin(h, ZmfTrianglesP2, 7, 3, 5, 1, 2, 4, 0);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  gpk_KickNodes(p2.c_str(), p1.c_str());
  nub_NewInterface(&obj);
  ASSERT_EQ(nub_OpenMesh(obj, p1.c_str(), &st), 0);
  ASSERT_EQ(obj->NbrVer, 3);
  ASSERT_EQ(obj->NbrTri, 1);
  EXPECT_EQ(obj->Tri[3], 1);
  EXPECT_EQ(obj->Tri[4], 2);
  EXPECT_EQ(obj->Tri[5], 3);
  nub_VertexData(obj, 2, &nv, x, &ref, &st);
  EXPECT_NEAR(x[0], 0.3, 1e-15);
  nub_FreeInterface(&obj);
  const std::string missing = dir.path + "/missing.mesh";
  const std::string out = dravik::test::capture_stderr([&] {
    EXPECT_EQ(dravik::catch_exit([&] { gpk_KickNodes(missing.c_str(), p1.c_str()); }),
              DRAVIK_EXIT_IO);
  });
  EXPECT_EQ(out, "  ## ERROR: gpk_KickNodes: unable to open " + missing + "\n");
}

// A planar face of a box: the interpolation reproduces it, the error is 0 at any degree.
TEST(InterpolationError, PlanarFace) {
  TempDir dir;
  const std::string path = dir.path + "/box.brep";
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
  double geo[9];
  gpk_CreatePkGeometry(2, 1, geo);
  double uv[12] = {0.2, 0.3, 0, 1.2, 0.3, 0, 1.2, 1.3, 0, 0.2, 1.3, 0};
  int tri[6] = {1, 2, 3, 1, 3, 4};
  for (int k = 1; k <= 3; ++k) {
    std::vector<double> geoSol(3 * gpk_NbrNodePk(2, k));
    gpk_CreatePkGeometry(2, k, geoSol.data());
    double vol = -1, err = -1;
    dravik::test::capture_stdout([&] {
      err = gpk_FaceInterpErrorLp(face, 2, 4, 1, 2, 3, geo, tri, uv, k, gpk_NbrNodePk(2, k),
                                  geoSol.data(), 4, &vol);
    });
    EXPECT_NEAR(err, 0, 1e-12) << k;
    EXPECT_NEAR(vol, 1, 1e-13);
  }
  EG_close(context);
}

TEST(InterpolationError, VisualisationSubmeshAndVertexSolution) {
  double geo[16];
  gpk_CreatePkGeometry(3, 1, geo);
  double crd[12] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2};
  int tet[4] = {1, 2, 3, 4};
  double geo2[40];
  gpk_CreatePkGeometry(3, 2, geo2);
  int nv = 0, nt = 0, idx[32];
  double out[30], sol[10], val[3];
  ASSERT_EQ(gpk_SolVisOnTet(1, 1, 4, geo, tet, crd, 2, 10, geo2, &nv, out, &nt, idx, sol), 1);
  ASSERT_EQ(nv, 10);
  ASSERT_EQ(nt, 8);
  EXPECT_NEAR(out[3 * 9 + 2], 2, 1e-15);  // the top of the lattice, scaled by two
  for (int v = 0; v < nv; ++v) EXPECT_EQ(sol[v], gpk_anafun(3, 1, &out[3 * v], val, nullptr));
  TempDir dir;
  NubObject* obj = nullptr;
  nub_NewInterface(&obj);
  obj->Dim = 3;
  obj->NbrVer = 4;
  obj->Crd = static_cast<double(*)[3]>(calloc(5, sizeof(double[3])));
  obj->CrdRef = static_cast<int*>(calloc(5, sizeof(int)));
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 3; ++c) obj->Crd[v + 1][c] = crd[3 * v + c];
  const std::string name = dir.path + "/f.solb";
  ASSERT_EQ(gpk_WriteP1Sol(1, obj, name.c_str()), 1);
  nub_FreeInterface(&obj);
  int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, nullptr, nullptr);
  ASSERT_GT(h, 0);
  EXPECT_EQ(ZmfStatKwd(h, ZmfSolAtVertices, nullptr, nullptr, nullptr), 4);
  ZmfCloseMesh(h);
}

}  // namespace
