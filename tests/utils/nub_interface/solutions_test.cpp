// Solutions of the viewer-format object: caller arrays attached, written and read back, the
// checks of the reader, the conversion of values at arbitrary node positions to the uniform
// nodes (against polynomials evaluated directly), queries and derived arrays, and the writers'
// failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "nub_fixtures.h"
#include "utils/nub_interface/entity_types.h"

namespace {

using dravik::test::capture_stdout;
using namespace dravik::test::nubfix;

// A 2D mesh of `ntri` P2 triangles (vertices and midpoints of a strip).
std::string p2_strip(const std::string& name, int ntri, int dim = 2) {
  std::vector<double> xyz;
  std::vector<int> refs;
  for (int i = 0; i < 6 * ntri; ++i) {
    xyz.insert(xyz.end(), {0.1 * i, 0.01 * i * i, 0.0});
    refs.push_back(1);
  }
  std::vector<int> rows;
  for (int t = 0; t < ntri; ++t) {
    for (int j = 1; j <= 6; ++j) rows.push_back(6 * t + j);
    rows.push_back(t + 1);
  }
  const std::string path = temp_file(name);
  write_mesh(path, dim, xyz, refs, {{ZmfTrianglesP2, 7, rows}});
  return path;
}

struct Fetched {
  const double* sol = nullptr;
  int nbrEnt = 0, typ = 0, ite = 0, deg = 0, nod = 0;
  double tim = 0;
};
Fetched fetch(Object& o, int kind, int index) {
  Fetched f;
  f.sol = nub_GetSolutionsArray(o.obj, kind, index, &f.nbrEnt, &f.typ, &f.ite, &f.tim, &f.deg,
                                &f.nod, &o.st);
  return f;
}

TEST(NubSolutionFile, AttachedP2FieldWritesAndReadsBack) {
  const std::string two = p2_strip("strip2.meshb", 2), one = p2_strip("strip1.meshb", 1);
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, two.c_str(), &o.st), 0);
  std::vector<double> a(18), b(18);
  for (int k = 0; k < 18; ++k) a[k] = k < 6 ? -1.0 : 0.5 * k * k - 3;
  for (int k = 0; k < 18; ++k) b[k] = k < 6 ? -1.0 : std::sin(k);
  ASSERT_EQ(nub_AttachSolution(o.obj, 12, 1, 2, 2, 6, 6, 4, 0.25, a.data(), &o.st), 0) << o.err();
  ASSERT_EQ(o->P2TriSol->Sol, a.data());
  EXPECT_EQ(o->P2TriSol->nubAlloc, 0);
  const std::string sol = temp_file("strip.solb");
  ASSERT_EQ(nub_WriteSolution(o.obj, sol.c_str(), 2, &o.st), 0) << o.err();
  EXPECT_EQ(std::string(o.st.InfoMsg), sol);

  Object back;
  ASSERT_EQ(nub_OpenMesh(back.obj, two.c_str(), &back.st), 0);
  ASSERT_EQ(nub_OpenSolution(back.obj, sol.c_str(), &back.st), 0) << back.err();
  Fetched f = fetch(back, 108, 1);
  ASSERT_NE(f.sol, nullptr);
  EXPECT_EQ(f.nbrEnt, 2);
  EXPECT_EQ(f.deg, 2);
  EXPECT_EQ(f.nod, 6);
  EXPECT_EQ(f.ite, 4);
  EXPECT_EQ(f.tim, 0.25);
  for (int k = 6; k < 18; ++k) EXPECT_EQ(f.sol[k], a[k]) << k;

  // Two fields of one keyword: each comes back as itself.
  ASSERT_EQ(nub_AttachSolution(o.obj, 12, 1, 2, 2, 6, 6, 0, 0.0, b.data(), &o.st), 0);
  const std::string sol2 = temp_file("strip2f.sol");
  ASSERT_EQ(nub_WriteSolution(o.obj, sol2.c_str(), 2, &o.st), 0) << o.err();
  Object back2;
  ASSERT_EQ(nub_OpenMesh(back2.obj, two.c_str(), &back2.st), 0);
  ASSERT_EQ(nub_OpenSolution(back2.obj, sol2.c_str(), &back2.st), 0) << back2.err();
  const Fetched f1 = fetch(back2, 108, 1), f2 = fetch(back2, 108, 2);
  ASSERT_NE(f1.sol, nullptr);
  ASSERT_NE(f2.sol, nullptr);
  for (int k = 6; k < 18; ++k) {
    EXPECT_NEAR(f1.sol[k], b[k], 1e-15) << k;
    EXPECT_NEAR(f2.sol[k], a[k], 1e-15) << k;
  }

  // The same file on a mesh with one P2 triangle fewer, and on a 3D mesh.
  Object fewer;
  ASSERT_EQ(nub_OpenMesh(fewer.obj, one.c_str(), &fewer.st), 0);
  EXPECT_EQ(nub_OpenSolution(fewer.obj, sol.c_str(), &fewer.st), 2);
  EXPECT_EQ(fewer.err(), "Invalid number of solution  2 should be 1 for HosolAtTrianglesP2 \n");
  EXPECT_EQ(fewer->P2TriSol, nullptr);
  Object solid;
  const std::string two3 = p2_strip("strip2_3d.meshb", 2, 3);
  ASSERT_EQ(nub_OpenMesh(solid.obj, two3.c_str(), &solid.st), 0);
  ASSERT_EQ(nub_AttachSolution(solid.obj, 12, 1, 2, 2, 6, 6, 0, 0.0, a.data(), &solid.st), 0);
  const std::string sol3 = temp_file("strip3d.solb");
  ASSERT_EQ(nub_WriteSolution(solid.obj, sol3.c_str(), 2, &solid.st), 0);
  EXPECT_EQ(nub_OpenSolution(back.obj, sol3.c_str(), &back.st), 2);
  EXPECT_EQ(back.err(), "Invalid solution dimension 3 should be 2 \n");
}

TEST(NubSolutionFile, FieldsOfOneKeywordKeepFileOrder) {
  const std::string mesh = temp_file("two_vertices.meshb");
  write_mesh(mesh, 3, {0, 0, 0, 1, 1, 1}, {1, 2}, {});
  const std::string sol = temp_file("three_fields.sol");
  const int64_t h = ZmfOpenMesh(sol.c_str(), ZmfWrite, 2, 3);
  int types[3] = {1, 2, 3};
  ZmfSetKwd(h, ZmfSolAtVertices, 2, 3, types);
  double lines[2][10];
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 10; ++k) lines[i][k] = 100 * (i + 1) + k;
  ZmfSetLin(h, ZmfSolAtVertices, lines[0]);
  ZmfSetLin(h, ZmfSolAtVertices, lines[1]);
  ZmfCloseMesh(h);
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, mesh.c_str(), &o.st), 0);
  ASSERT_EQ(nub_OpenSolution(o.obj, sol.c_str(), &o.st), 0) << o.err();
  const int width[3] = {1, 3, 6}, offset[3] = {0, 1, 4};
  for (int j = 0; j < 3; ++j) {
    const Fetched f = fetch(o, 99, j + 1);
    ASSERT_NE(f.sol, nullptr);
    EXPECT_EQ(f.typ, j + 1);
    for (int e = 1; e <= 2; ++e)
      for (int c = 0; c < width[j]; ++c)
        EXPECT_EQ(f.sol[e * width[j] + c], lines[e - 1][offset[j] + c]);
    int ne = 0, siz = 0, it = 0, deg = 0, nod = 0;
    double t = 0;
    ASSERT_EQ(nub_GetSolutionsInfo(o.obj, 99, j + 1, &ne, &siz, &it, &t, &deg, &nod, &o.st), 0);
    EXPECT_EQ(siz, width[j]);
  }
  EXPECT_EQ(fetch(o, 99, 4).sol, nullptr);
  EXPECT_EQ(o.err(), "Invalid request to get a solution\n");
}

TEST(NubSolutionFile, HeadersThatDoNotDescribeTheShapeAreRefused) {
  const std::string mesh = p2_strip("strip_hdr.meshb", 2);
  struct Case {
    int deg, nod;
    const char* msg;
  };
  const Case cases[] = {
      {2, 7, "Invalid header of HosolAtTrianglesP2: 7 nodes at degree 2, the shape has 6 there \n"},
      {3, 6,
       "Invalid header of HosolAtTrianglesP2: 6 nodes at degree 3, the shape has 10 there \n"},
      {11, 78, "Invalid header of HosolAtTrianglesP2: degree 11 outside [0 10] \n"},
      {-1, 1, "Invalid header of HosolAtTrianglesP2: degree -1 outside [0 10] \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deg * 100 + c.nod);
    const std::string sol = temp_file("bad_header.solb");
    const int64_t h = ZmfOpenMesh(sol.c_str(), ZmfWrite, 2, 2);
    int typ = 1;
    ASSERT_EQ(ZmfSetKwd(h, ZmfHOSolAtTrianglesP2, 2, 1, &typ, c.deg, c.nod), 1);
    std::vector<double> line(c.nod, 1.0);
    ZmfSetLin(h, ZmfHOSolAtTrianglesP2, line.data());
    ZmfSetLin(h, ZmfHOSolAtTrianglesP2, line.data());
    ZmfSetKwd(h, ZmfHOSolAtTrianglesP2NodesPositions, c.nod);
    for (int k = 0; k < c.nod; ++k)
      ZmfSetLin(h, ZmfHOSolAtTrianglesP2NodesPositions, 1.0 - 0.01 * k, 0.01 * k, 0.0);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    Object o;
    ASSERT_EQ(nub_OpenMesh(o.obj, mesh.c_str(), &o.st), 0);
    EXPECT_EQ(nub_OpenSolution(o.obj, sol.c_str(), &o.st), 2);
    EXPECT_EQ(o.err(), c.msg);
    EXPECT_EQ(o->P2TriSol, nullptr);
  }
}

TEST(NubSolutionFile, AttachRefusals) {
  const std::string src = temp_file("attach.meshb");
  write_mesh(src, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 2, 3},
             {{ZmfEdges, 3, {1, 2, 1}}, {ZmfTrianglesP2, 7, {1, 2, 3, 1, 2, 3, 4}}});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, src.c_str(), &o.st), 0);
  std::vector<double> v(64, 0.0);
  struct Case {
    int typ, soltyp, nbrsol, nod, siz, result;
    const char* msg;
  };
  const Case cases[] = {
      {12, 1, 1, 6, 7, 2, " Invalid solutions size (width) \n"},
      {12, 1, 2, 6, 6, 2, " Invalid solutions size (height) \n"},
      {3, 1, 1, 1, 1, 2, "solution creation not implemented \n"},
      {1, 2, 3, 1, 3, 0, ""},
      {1, 2, 3, 1, 2, 2, " Invalid solutions size (width) \n"},
      {7, 1, 5, 1, 99, 0, ""},  // no tetrahedra: nothing attached, whatever the sizes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    std::snprintf(o.st.ErrMsg, sizeof o.st.ErrMsg, "%s", "");
    EXPECT_EQ(nub_AttachSolution(o.obj, c.typ, c.soltyp, c.nbrsol, 0, c.nod, c.siz, 0, 0.0,
                                 v.data(), &o.st),
              c.result);
    EXPECT_EQ(o.err(), c.msg);
  }
  EXPECT_EQ(o->P2TriSol, nullptr);
  EXPECT_EQ(o->EdgSol, nullptr);
  EXPECT_EQ(o->TetSol, nullptr);
  ASSERT_NE(o->CrdSol, nullptr);
  EXPECT_EQ(o->CrdSol->nxt, nullptr);
}

// ---- conversion to the uniform nodes ----

// Writes a file holding only the node positions of keyword `code` (w reals per node).
int64_t positions_file(const std::string& name, int code, int w, const std::vector<double>& pos) {
  const std::string path = temp_file(name);
  const int n = static_cast<int>(pos.size()) / w;
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ZmfSetKwd(h, code, n);
  ZmfSetBlock(h, code, 1, n, 0, nullptr, nullptr, ZmfDoubleVec, w, &pos[0],
              &pos[static_cast<size_t>(n - 1) * w]);
  ZmfCloseMesh(h);
  int ver = 0, dim = 0;
  return ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
}

// A scalar field of one entity whose node k holds f(positions k).
struct Field {
  std::vector<double> values;
  nub_solution sol{};
  Field(int nod, int deg, const std::vector<double>& pos, int w,
        const std::function<double(const double*)>& f) {
    values.assign(2 * static_cast<size_t>(nod), -7.0);
    for (int k = 0; k < nod; ++k) values[nod + k] = f(&pos[static_cast<size_t>(k) * w]);
    sol.nubAlloc = 0;
    sol.Dim = 3;
    sol.NbrSol = 1;
    sol.SolTyp = 1;
    sol.Sol = values.data();
    sol.Deg = deg;
    sol.NbrNod = nod;
  }
};

// The uniform node k of a kind, from its ordering table, as position coordinates.
std::vector<double> uniform_node(int typ, int deg, int k, int w) {
  NubIntStatus st{};
  const int* ord = nub_Typ2Ordering(typ, &st);
  std::vector<double> p(static_cast<size_t>(w));
  const bool edge = typ == 3 || typ == 11 || typ == 18 || typ == 25;
  if (edge) {
    p[0] = double(deg - ord[k]) / deg;
    p[1] = double(ord[k]) / deg;
  } else {
    for (int d = 0; d < w; ++d) p[d] = double(ord[k * w + d]) / deg;
  }
  return p;
}

TEST(NubConversion, PolynomialsAtArbitraryPositionsGiveTheirUniformValues) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  struct Case {
    int typ, deg, code, w;
    double tol;
    std::function<double(const double*)> f;
  };
  const Case cases[] = {
      {12, 2, ZmfHOSolAtTrianglesP2NodesPositions, 3, 1e-12,
       [](const double* x) {
         return 1 + 2 * x[1] - 3 * x[2] + 4 * x[0] * x[1] + 0.5 * x[2] * x[2];
       }},
      {21, 3, ZmfHOSolAtTetrahedraP3NodesPositions, 4, 1e-10,
       [](const double* x) {
         return 2 - x[0] + x[1] * x[2] * x[3] * 9 + x[0] * x[0] * x[3] - 4 * x[2] * x[2] * x[2];
       }},
      {15, 2, ZmfHOSolAtHexahedraQ2NodesPositions, 3, 1e-10,
       [](const double* x) {
         return (1 + x[0] - x[0] * x[0]) * (2 - x[1] + 0.5 * x[1] * x[1]) * (1 + x[2] * x[2]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    const int n = nub_Typ2Siz(c.typ, nullptr);
    std::vector<double> pos;
    for (int k = 0; k < n; ++k) {
      if (c.typ == 12 || c.typ == 21) {
        // Barycentric: jitter the uniform node and renormalise.
        std::vector<double> p = uniform_node(c.typ, c.deg, k, c.w);
        double s = 0;
        for (double& x : p) s += (x = x + 0.08 * u(rng));
        for (double& x : p) pos.push_back(x / s);
      } else {
        std::vector<double> p = uniform_node(c.typ, c.deg, k, c.w);
        for (double x : p) pos.push_back(std::min(1.0, std::max(0.0, x + 0.1 * (u(rng) - 0.5))));
      }
    }
    const int64_t h = positions_file("pos" + std::to_string(c.typ) + ".solb", c.code, c.w, pos);
    ASSERT_GE(h, 1);
    Field field(n, c.deg, pos, c.w, c.f);
    nub_ConvertHOSolutionInNubrelBasis(h, c.code, &field.sol, 1);
    ZmfCloseMesh(h);
    for (int k = 0; k < n; ++k) {
      const std::vector<double> p = uniform_node(c.typ, c.deg, k, c.w);
      EXPECT_NEAR(field.values[n + k], c.f(p.data()), c.tol) << k;
    }
    EXPECT_EQ(field.values[0], -7.0);  // entity 0 is never touched
  }
}

TEST(NubConversion, PermutedSingularAndPyramidPositions) {
  auto f = [](const double* x) { return 1 + 3 * x[0] + 5 * x[1] * x[1] + 7 * x[0] * x[2]; };
  const int code = ZmfHOSolAtTrianglesP2NodesPositions;
  // The uniform nodes listed in another order: the values come back permuted.
  const int perm[6] = {4, 0, 5, 2, 1, 3};
  std::vector<double> pos;
  for (int k : perm) {
    const std::vector<double> p = uniform_node(12, 2, k, 3);
    pos.insert(pos.end(), p.begin(), p.end());
  }
  int64_t h = positions_file("perm.solb", code, 3, pos);
  Field permuted(6, 2, pos, 3, f);
  const std::vector<double> read = permuted.values;
  nub_ConvertHOSolutionInNubrelBasis(h, code, &permuted.sol, 1);
  ZmfCloseMesh(h);
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(permuted.values[6 + perm[j]], read[6 + j], 1e-13);

  // Two equal positions: the message, and the values as read.
  pos[3] = pos[0], pos[4] = pos[1], pos[5] = pos[2];
  h = positions_file("twice.solb", code, 3, pos);
  Field twice(6, 2, pos, 3, f);
  const std::vector<double> before = twice.values;
  const std::string out =
      capture_stdout([&] { nub_ConvertHOSolutionInNubrelBasis(h, code, &twice.sol, 1); });
  ZmfCloseMesh(h);
  EXPECT_EQ(out,
            "HO solution Nodes positions conversion failed as the matrix cannot be inverted. "
            "Display of the nodes in nubrel uniform nodes distribution ");
  EXPECT_EQ(twice.values, before);

  // A P1 pyramid at its uniform nodes, the apex among them: unchanged and finite.
  const int pcode = ZmfHOSolAtPyramidsP1NodesPositions;
  double* ref = GetCrdNodRef(pcode, 1);
  ASSERT_NE(ref, nullptr);
  const std::vector<double> apex_pos(ref, ref + 15);
  std::free(ref);
  EXPECT_EQ(apex_pos[12], 0.0);
  EXPECT_EQ(apex_pos[14], 1.0);
  h = positions_file("pyramid.solb", pcode, 3, apex_pos);
  Field pyr(5, 1, apex_pos, 3, [](const double* x) { return 1 + 2 * x[0] + 3 * x[1] + 4 * x[2]; });
  const std::vector<double> pyr_read = pyr.values;
  nub_ConvertHOSolutionInNubrelBasis(h, pcode, &pyr.sol, 1);
  ZmfCloseMesh(h);
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(std::isfinite(pyr.values[5 + k])) << k;
    EXPECT_NEAR(pyr.values[5 + k], pyr_read[5 + k], 1e-12) << k;
  }
}

TEST(NubConversion, MatrixFieldsConvertEachComponent) {
  // A symmetric-matrix field in 3D on two P2 triangles: six components per node, component c
  // of entity e the quadratic (c + 1) f + c + 10 e, sampled at shifted positions.
  auto f = [](const double* x) { return 2 * x[0] * x[1] - x[2] + 3 * x[1] * x[1]; };
  const double shift[6][3] = {{0.9, 0.05, 0.05}, {0.1, 0.8, 0.1}, {0.05, 0.15, 0.8},
                              {0.45, 0.4, 0.15}, {0.1, 0.4, 0.5}, {0.55, 0.05, 0.4}};
  std::vector<double> pos(&shift[0][0], &shift[0][0] + 18);
  const int code = ZmfHOSolAtTrianglesP2NodesPositions;
  const int64_t h = positions_file("matrix.solb", code, 3, pos);
  std::vector<double> values(3 * 6 * 6, -7.0);
  auto g = [&](int e, int c, const double* x) { return (c + 1) * f(x) + c + 10 * e; };
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 6; ++k)
      for (int c = 0; c < 6; ++c) values[(e * 6 + k) * 6 + c] = g(e, c, shift[k]);
  nub_solution sol{};
  sol.Dim = 3;
  sol.NbrSol = 2;
  sol.SolTyp = 3;
  sol.Sol = values.data();
  sol.Deg = 2;
  sol.NbrNod = 6;
  nub_ConvertHOSolutionInNubrelBasis(h, code, &sol, 1);
  ZmfCloseMesh(h);
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 6; ++k) {
      const std::vector<double> p = uniform_node(12, 2, k, 3);
      for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(values[(e * 6 + k) * 6 + c], g(e, c, p.data()), 1e-12) << e << k << c;
    }
  for (int i = 0; i < 36; ++i) EXPECT_EQ(values[i], -7.0);
}

TEST(NubConversion, ShapeFunctionsAreOneAtTheirOwnNodeOnly) {
  struct Case {
    int typ, deg, code, w;
  };
  const Case cases[] = {{11, 2, ZmfHOSolAtEdgesP2NodesPositions, 2},
                        {19, 3, ZmfHOSolAtTrianglesP3NodesPositions, 3},
                        {20, 3, ZmfHOSolAtQuadrilateralsQ3NodesPositions, 2},
                        {31, 4, ZmfHOSolAtPrismsP4NodesPositions, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    const int n = nub_Typ2Siz(c.typ, nullptr);
    double* R = GetCrdNodRef(c.code, c.deg);
    ASSERT_NE(R, nullptr);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        EXPECT_NEAR(nub_UniformShapeFunctionEvaluation(c.code, c.deg, j, R + i * c.w),
                    i == j ? 1.0 : 0.0, 1e-12)
            << i << " " << j;
    std::free(R);
  }
}

// ---- queries and derived arrays ----

TEST(NubSolutionQueries, DerivedArraysAndRefusals) {
  Object o;
  o->Dim = 2;
  const double vec[6] = {0, 0, 0, 0, 3, 4};  // entity 2 of one node: (3, 4)
  double* norm = nub_GetSolutionsNormArray(o.obj, const_cast<double*>(vec), 2, 1);
  EXPECT_EQ(norm[2], 5.0);
  EXPECT_EQ(norm[1], 0.0);
  std::free(norm);
  o->Dim = 3;
  const double sym[12] = {0, 0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 4};
  double* det = nub_GetSolutionsDetArray(o.obj, const_cast<double*>(sym), 1, 1, 3);
  EXPECT_EQ(det[1], 24.0);
  std::free(det);
  // A full 3x3 matrix, against its determinant by cofactors.
  const double full[18] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, -1, 3, 4, 5, 0, 1};
  det = nub_GetSolutionsDetArray(o.obj, const_cast<double*>(full), 1, 1, 4);
  EXPECT_DOUBLE_EQ(det[1], 2 * (3 * 1 - 4 * 0) - 1 * (-1 * 1 - 4 * 5) + 0);
  std::free(det);
  const double ent[8] = {0, 0, 10, 11, 20, 21, 30, 31};
  int list[2] = {3, 1};
  double* sub = nub_GetEntitySubArraySolution(const_cast<double*>(ent), 2, 2, list);
  EXPECT_EQ(std::vector<double>(sub + 2, sub + 6), (std::vector<double>{30, 31, 10, 11}));
  std::free(sub);

  // One vertex solution: index 2, 0 and -1 are refused; quadrilaterals only by the info.
  o->NbrVer = 1;
  o->Dim = 2;
  double one[2] = {0, 5};
  ASSERT_EQ(nub_AttachSolution(o.obj, 1, 1, 1, 0, 1, 1, 0, 0.0, one, &o.st), 0);
  for (int i : {2, 0, -1}) {
    std::snprintf(o.st.ErrMsg, sizeof o.st.ErrMsg, "%s", "");
    EXPECT_EQ(fetch(o, 99, i).sol, nullptr);
    EXPECT_EQ(o.err(), "Invalid request to get a solution\n");
  }
  EXPECT_EQ(fetch(o, 99, 1).sol, one);
  EXPECT_EQ(fetch(o, 102, 1).sol, nullptr);
  EXPECT_EQ(o.err(), "Invalid request to get a solution\n");
  int ne, siz = 9, it, deg, nod;
  double t;
  EXPECT_EQ(nub_GetSolutionsInfo(o.obj, 102, 1, &ne, &siz, &it, &t, &deg, &nod, &o.st), 2);
  EXPECT_EQ(o.err(), " nub_GetSolutionInfo is undefined for Typ 102 !\n");
  EXPECT_EQ(siz, 0);
  EXPECT_EQ(fetch(o, 100, 1).sol, nullptr);
  EXPECT_EQ(o.err(), " nub_GetSolutionArray is undefined for Typ 100 !\n");
  o->NbrVer = 0;
}

// ---- solution writers ----

TEST(NubSolutionWriter, ModesAndFailures) {
  EXPECT_EQ(nub_WriteSolution(nullptr, "x.sol", -3, nullptr), 2);
  NubIntStatus st{};
  EXPECT_EQ(nub_WriteSolution(nullptr, "x.sol", -3, &st), 2);
  EXPECT_EQ(std::string(st.ErrMsg), "Wrong SolDeg     parameter on input\n");

  const std::string mesh = temp_file("writer.meshb");
  write_mesh(mesh, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 2, 3}, {{ZmfTriangles, 4, {1, 2, 3, 1}}});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, mesh.c_str(), &o.st), 0);
  // Two scalar vertex fields of degree 0 share one keyword.
  double s1[4] = {0, 1, 2, 3}, s2[4] = {0, 10, 20, 30};
  ASSERT_EQ(nub_AttachSolution(o.obj, 1, 1, 3, 0, 1, 1, 0, 0.0, s2, &o.st), 0);
  ASSERT_EQ(nub_AttachSolution(o.obj, 1, 1, 3, 0, 1, 1, 0, 0.0, s1, &o.st), 0);
  const std::string vsol = temp_file("vertices.sol");
  ASSERT_EQ(nub_WriteSolution(o.obj, vsol.c_str(), -2, &o.st), 0) << o.err();
  EXPECT_EQ(keywords(vsol), (std::vector<std::string>{"MeshVersionFormatted", "Dimension",
                                                      "SolAtVertices", "End"}));
  EXPECT_EQ(section(vsol, "SolAtVertices"), (std::vector<double>{3, 2, 1, 1, 1, 10, 2, 20, 3, 30}));
  // Degree 1 only: no degree-1 solution, nothing but the header.
  const std::string empty = temp_file("deg1.sol");
  ASSERT_EQ(nub_WriteSolution(o.obj, empty.c_str(), 1, &o.st), 0);
  EXPECT_EQ(keywords(empty),
            (std::vector<std::string>{"MeshVersionFormatted", "Dimension", "End"}));

  // Mode -1 with a refused degree-0 keyword: the call fails and no file is left.
  double t1[2] = {0, 1}, t2[4] = {0, 0, 1, 2};
  ASSERT_EQ(nub_AttachSolution(o.obj, 4, 1, 1, 0, 1, 1, 0, 0.0, t1, &o.st), 0);
  ASSERT_EQ(nub_AttachSolution(o.obj, 4, 1, 1, 0, 2, 2, 0, 0.0, t2, &o.st), 0);
  const std::string dir = temp_file("refused");
  ::mkdir(dir.c_str(), 0700);
  const std::string all = dir + "/all.solb";
  EXPECT_EQ(nub_WriteSolution(o.obj, all.c_str(), -1, &o.st), 2);
  EXPECT_EQ(o.err(),
            "ERROR : Different number of nodes for solutions of same degree at the same element\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // From a caller array: two fields (scalar, vector) in 3D, lines of four reals.
  const double lines[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  int types[2] = {1, 2};
  const std::string arr = temp_file("array.sol");
  ASSERT_EQ(nub_WriteSolutionFromArray(arr.c_str(), 3, 2, types, ZmfSolAtVertices, 3, 1, 1, 1,
                                       const_cast<double*>(lines), &o.st),
            0);
  EXPECT_EQ(section(arr, "SolAtVertices"),
            (std::vector<double>{3, 2, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(
      nub_WriteSolutionFromArray(temp_file("array.txt").c_str(), 3, 2, types, ZmfSolAtVertices, 3,
                                 1, 1, 1, const_cast<double*>(lines), &o.st),
      2);
  EXPECT_EQ(o.err(), "Cannot open mesh file " + temp_file("array.txt") + "\n");
  // A mesh keyword would write integers read from the reals: refused, and no file is left.
  for (int kwd : {101, static_cast<int>(ZmfEdges), 0, ZmfMaxKwd + 1}) {
    const std::string mesh_kwd = dir + "/kwd.sol";
    EXPECT_EQ(nub_WriteSolutionFromArray(mesh_kwd.c_str(), 3, 2, types, kwd, 3, 1, 1, 1,
                                         const_cast<double*>(lines), &o.st),
              2)
        << kwd;
    EXPECT_EQ(o.err(), "Keyword " + std::to_string(kwd) + " is not a solution keyword\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << kwd;
  }
  // Every solution keyword of the table is taken.
  for (int kwd : {static_cast<int>(ZmfSolAtVertices), static_cast<int>(ZmfSolAtTetrahedra), 104}) {
    EXPECT_EQ(nub_WriteSolutionFromArray(arr.c_str(), 3, 2, types, kwd, 3, 1, 1, 1,
                                         const_cast<double*>(lines), &o.st),
              0)
        << kwd;
  }
}

}  // namespace
