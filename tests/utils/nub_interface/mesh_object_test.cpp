// The viewer-format mesh object: life cycle, mesh files read in double and single precision,
// node orderings, queries and the summary, entity access, and the mesh writer, checked against
// the files as an independent reader sees them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "nub_fixtures.h"
#include "utils/nub_interface/entity_types.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::data_path;
using namespace dravik::test::nubfix;

// ---- life cycle and status record ----

TEST(NubObjectLife, ReleaseOnceThenRefuse) {
  NubObject* obj = nullptr;
  ASSERT_EQ(nub_NewInterface(&obj), 0);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->Dim, 0);
  EXPECT_EQ(nub_FreeInterface(&obj), 0);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(nub_FreeInterface(&obj), 2);
  EXPECT_EQ(nub_FreeInterface(nullptr), 2);
}

TEST(NubObjectLife, LongMessagesAreCutAndNullStatusIsSilent) {
  NubIntStatus st{};
  const std::string longer(700, 'x');
  nub_writestatus(&st, "%s", longer.c_str());
  EXPECT_EQ(std::string(st.ErrMsg), longer.substr(0, 511));
  Object o;
  int n = 0;
  EXPECT_EQ(nub_GetNumberOfVertices(o.obj, &n, nullptr), 2);
  EXPECT_EQ(nub_GetNumberOfVertices(nullptr, &n, &o.st), 2);
  EXPECT_EQ(o.err(), "NULL (NubObject) parameter on input\n");
  EXPECT_EQ(nub_GetNumberOfVertices(o.obj, nullptr, &o.st), 2);
  EXPECT_EQ(o.err(), "NULL (nbrEnt)   parameter on input\n");
}

TEST(NubObjectLife, EmptyObjectAnswersZeros) {
  Object o;
  int dim = -1, n = -1;
  double box[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(nub_GetDimension(o.obj, &dim, &o.st), 0);
  EXPECT_EQ(dim, 0);
  for (int typ = 1; typ <= 31; ++typ) {
    if (typ == 5) continue;
    ASSERT_EQ(nub_GetNumberOfEntities(o.obj, typ, &n, &o.st), 0) << typ;
    EXPECT_EQ(n, 0);
  }
  EXPECT_EQ(nub_GetMeshBoundingBox(o.obj, box, &o.st), 0);
  for (double b : box) EXPECT_EQ(b, 0.0);
  const std::string out = capture_stdout([&] { nub_PrintMeshInfo(o.obj, &o.st); });
  EXPECT_EQ(out, "  Dimension 0  \n  x:[0 0] y:[0 0] z:[0 0]\n\n");
}

// ---- the cube fixture ----

TEST(NubMeshFile, CubeCountsBoxAndSummary) {
  Object o;
  const std::string path = data_path("cube.mesh");
  ASSERT_EQ(nub_OpenMesh(o.obj, path.c_str(), &o.st), 0) << o.err();
  EXPECT_EQ(std::string(o.st.InfoMsg), path);
  int dim = 0, nv = 0, ne = 0, nt = 0, ntet = 0;
  nub_GetDimension(o.obj, &dim, &o.st);
  nub_GetNumberOfVertices(o.obj, &nv, &o.st);
  nub_GetNumberOfEdges(o.obj, &ne, &o.st);
  nub_GetNumberOfTriangles(o.obj, &nt, &o.st);
  nub_GetNumberOfTetrahedra(o.obj, &ntet, &o.st);
  EXPECT_EQ(dim, 3);
  EXPECT_EQ(nv, 141);
  EXPECT_EQ(ne, 48);
  EXPECT_EQ(nt, 254);
  EXPECT_EQ(ntet, 390);
  double box[6];
  ASSERT_EQ(nub_GetMeshBoundingBox(o.obj, box, &o.st), 0);
  const double want[6] = {0, 1, 0, 1, 0, 1};
  for (int d = 0; d < 6; ++d) EXPECT_EQ(box[d], want[d]);
  const std::string out = capture_stdout([&] { EXPECT_EQ(nub_PrintMeshInfo(o.obj, &o.st), 0); });
  EXPECT_EQ(out,
            "  Dimension 3  \n"
            "  Number Of Vertices                    141 \n"
            "  Number Of Edges                        48 \n"
            "  Number Of Triangles                   254 \n"
            "  Number Of Tetrahedra                  390 \n"
            "  x:[0 1] y:[0 1] z:[0 1]\n"
            "\n");
}

// Every vertex and element of the object against the file's text.
void expect_same_as_file(NubObject* obj, const std::string& path) {
  NubIntStatus st{};
  const std::vector<double> ver = section(path, "Vertices");
  ASSERT_EQ(static_cast<int>(ver[0]), obj->NbrVer);
  for (int i = 1; i <= obj->NbrVer; ++i) {
    int nval = 0, ref = 0;
    double x[3];
    ASSERT_EQ(nub_VertexData(obj, i, &nval, x, &ref, &st), 0);
    EXPECT_EQ(nval, 3);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(x[d], ver[1 + 4 * (i - 1) + d]) << i;
    EXPECT_EQ(ref, ver[4 * i]);
  }
  const struct {
    const char* kwd;
    int typ, nodes;
  } kinds[] = {{"Edges", 3, 2}, {"Triangles", 4, 3}, {"Tetrahedra", 7, 4}};
  for (const auto& k : kinds) {
    const std::vector<double> rows = section(path, k.kwd);
    int n = 0;
    nub_GetNumberOfEntities(obj, k.typ, &n, &st);
    ASSERT_EQ(n, static_cast<int>(rows[0])) << k.kwd;
    for (int e = 1; e <= n; ++e) {
      int nval = 0, idx[125], ref = 0;
      ASSERT_EQ(nub_GetEntityData(obj, k.typ, e, &nval, idx, &ref, &st), 0);
      ASSERT_EQ(nval, k.nodes);
      for (int j = 0; j < k.nodes; ++j) EXPECT_EQ(idx[j], rows[1 + (e - 1) * (k.nodes + 1) + j]);
      EXPECT_EQ(ref, rows[e * (k.nodes + 1)]);
    }
  }
}

TEST(NubMeshFile, CubeEntitiesAreTheFilesLines) {
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, data_path("cube.mesh").c_str(), &o.st), 0);
  expect_same_as_file(o.obj, data_path("cube.mesh"));
}

TEST(NubMeshFile, WrittenMeshReadsBackIdentical) {
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, data_path("cube.mesh").c_str(), &o.st), 0);
  for (const char* name : {"cube_rt.mesh", "cube_rt.meshb"}) {
    SCOPED_TRACE(name);
    const std::string path = temp_file(name);
    ASSERT_EQ(nub_WriteMesh(o.obj, path.c_str(), &o.st), 0) << o.err();
    EXPECT_EQ(std::string(o.st.InfoMsg), path);
    Object back;
    ASSERT_EQ(nub_OpenMesh(back.obj, path.c_str(), &back.st), 0) << back.err();
    expect_same_as_file(back.obj, data_path("cube.mesh"));
  }
  // The text form keeps at least 15 significant digits.
  Object odd;
  const std::string src = temp_file("odd.meshb");
  write_mesh(src, 3, {0.123456789012345678, 1.0 / 3.0, 2.0 / 7.0}, {4}, {});
  ASSERT_EQ(nub_OpenMesh(odd.obj, src.c_str(), &odd.st), 0);
  const std::string txt = temp_file("odd.mesh");
  ASSERT_EQ(nub_WriteMesh(odd.obj, txt.c_str(), &odd.st), 0);
  const std::vector<double> v = section(txt, "Vertices");
  ASSERT_EQ(v.size(), 5u);
  for (int d = 0; d < 3; ++d)
    EXPECT_NEAR(v[1 + d], odd->Crd[1][d], 1e-15 * std::fabs(odd->Crd[1][d]));
}

TEST(NubMeshFile, VerticesAndTetrahedraWriteTheirKeywordsOnly) {
  const std::string src = temp_file("one_tet.meshb");
  write_mesh(src, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4},
             {{ZmfTetrahedra, 5, {1, 2, 3, 4, 9}}});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, src.c_str(), &o.st), 0);
  const std::string out = temp_file("one_tet.mesh");
  ASSERT_EQ(nub_WriteMesh(o.obj, out.c_str(), &o.st), 0);
  EXPECT_EQ(keywords(out),
            (std::vector<std::string>{"MeshVersionFormatted", "Dimension", "Vertices", "Tetrahedra",
                                      "TetrahedraP1Ordering", "End"}));
  const std::vector<double> ord = section(out, "TetrahedraP1Ordering");
  EXPECT_EQ(ord, (std::vector<double>{4, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(section(out, "Tetrahedra"), (std::vector<double>{1, 1, 2, 3, 4, 9}));
}

TEST(NubMeshFile, NamesTriedAndRefused) {
  const std::string base = temp_file("both");
  write_mesh(base + ".meshb", 3, {0, 0, 0}, {1}, {});
  write_mesh(base + ".mesh", 3, {0, 0, 0, 1, 1, 1}, {1, 2}, {});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, base.c_str(), &o.st), 0);
  EXPECT_EQ(std::string(o.st.InfoMsg), base + ".meshb");
  EXPECT_EQ(o->NbrVer, 1);
  // A missing file named with its extension: that name only, the object unchanged.
  EXPECT_EQ(nub_OpenMesh(o.obj, "x.mesh", &o.st), 2);
  EXPECT_EQ(o.err(), "Cannot open mesh file x.mesh\n");
  EXPECT_EQ(nub_OpenMesh(o.obj, temp_file("none").c_str(), &o.st), 2);
  EXPECT_EQ(o.err(), "Cannot open mesh file " + temp_file("none") + ".[mesh[b]]\n");
  EXPECT_EQ(o->NbrVer, 1);
  ASSERT_NE(o->Crd, nullptr);
  EXPECT_EQ(o->Crd[1][0], 0.0);
}

TEST(NubMeshFile, LongNamesOpenUpToTheFileLibraryLimit) {
  // A bare name of 1010 characters, in folders of at most 200: its ".meshb" name is the
  // longest the file library opens.
  std::string dir = temp_file("long");
  ::mkdir(dir.c_str(), 0700);
  while (1010 - dir.size() > 201) {
    dir += "/" + std::string(200, 'd');
    ::mkdir(dir.c_str(), 0700);
  }
  const std::string base = dir + "/" + std::string(1010 - dir.size() - 1, 'm');
  ASSERT_EQ(base.size(), 1010u);
  write_mesh(base + ".meshb", 3, {0, 0, 0, 2, 3, 4}, {1, 2}, {});
  ASSERT_TRUE(exists(base + ".meshb"));
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, base.c_str(), &o.st), 0) << o.err();
  EXPECT_EQ(o->NbrVer, 2);
  EXPECT_EQ(std::string(o.st.InfoMsg), (base + ".meshb").substr(0, 511));
  // Far longer names are refused with the message, cut to the record's size.
  const std::string huge(3000, 'h');
  EXPECT_EQ(nub_OpenMesh(o.obj, huge.c_str(), &o.st), 2);
  EXPECT_EQ(o.err(), ("Cannot open mesh file " + huge).substr(0, 511));
  EXPECT_EQ(nub_OpenSolution(o.obj, huge.c_str(), &o.st), 2);
  EXPECT_EQ(o.err(), ("Cannot open solution file " + huge).substr(0, 511));
  EXPECT_EQ(o->NbrVer, 2);
  // The solution reader builds its names the same way.
  const int64_t h = ZmfOpenMesh((base + ".solb").c_str(), ZmfWrite, 2, 3);
  int typ = 1;
  ZmfSetKwd(h, ZmfSolAtVertices, 2, 1, &typ);
  double v[2] = {5, 6};
  ZmfSetLin(h, ZmfSolAtVertices, &v[0]);
  ZmfSetLin(h, ZmfSolAtVertices, &v[1]);
  ZmfCloseMesh(h);
  ASSERT_EQ(nub_OpenSolution(o.obj, (base + ".meshb").c_str(), &o.st), 0) << o.err();
  EXPECT_EQ(std::string(o.st.InfoMsg), (base + ".solb").substr(0, 511));
  int ne = 0, st = 0, it = 0, deg = 0, nod = 0;
  double t = 0;
  const double* sol = nub_GetSolutionsArray(o.obj, 99, 1, &ne, &st, &it, &t, &deg, &nod, &o.st);
  ASSERT_NE(sol, nullptr);
  EXPECT_EQ(sol[2], 6.0);
}

TEST(NubMeshFile, TwoDimensionalFileHasZeroZ) {
  const std::string src = temp_file("flat.mesh");
  write_mesh(src, 2, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 2, 3}, {{ZmfTriangles, 4, {1, 2, 3, 5}}});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, src.c_str(), &o.st), 0);
  EXPECT_EQ(o->Dim, 2);
  int nval = 0, ref = 0;
  double x[3] = {9, 9, 9};
  ASSERT_EQ(nub_VertexData(o.obj, 3, &nval, x, &ref, &o.st), 0);
  EXPECT_EQ(nval, 3);
  EXPECT_EQ(x[1], 1.0);
  EXPECT_EQ(x[2], 0.0);
  // Written back, a vertex line holds two coordinates and the reference.
  const std::string out = temp_file("flat_out.mesh");
  ASSERT_EQ(nub_WriteMesh(o.obj, out.c_str(), &o.st), 0);
  EXPECT_EQ(section(out, "Vertices"), (std::vector<double>{3, 0, 0, 1, 1, 0, 2, 0, 1, 3}));
}

TEST(NubMeshFile, CornersTakeTheirVertexReference) {
  const std::string src = temp_file("corners.meshb");
  write_mesh(src, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {11, 12, 13}, {{ZmfCorners, 1, {2, 3, 7}}});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, src.c_str(), &o.st), 0);
  ASSERT_EQ(o->NbrCrn, 3);
  EXPECT_EQ(o->CrnRef[1], 12);
  EXPECT_EQ(o->CrnRef[2], 13);
  EXPECT_EQ(o->CrnRef[3], 0);  // vertex 7 is not in the file
}

// Lattice point of node i of a degree-2 element, from the library's own table, mapped onto
// the element's vertex coordinates.
std::vector<double> lattice_point(const int* row, int w, const std::vector<double>& xyz) {
  std::vector<double> p(3, 0.0);
  for (int j = 0; j < w; ++j)
    for (int d = 0; d < 3; ++d) p[d] += row[j] * xyz[3 * j + d] / 2.0;
  return p;
}

TEST(NubMeshFile, PermutedOrderingsArriveInTheLibraryOrder) {
  // Corners of a triangle and of a tetrahedron, then their edge midpoints; the file lists the
  // midpoints in a shuffled order and says so in its ordering keyword.
  const std::vector<double> tet = {0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 7};
  struct Case {
    int typ, elt, ord, w, nverts;
    std::vector<int> file_order;  // library node at file position j
  };
  const Case cases[] = {
      {12, ZmfTrianglesP2, ZmfTrianglesP2Ordering, 3, 3, {0, 1, 2, 5, 3, 4}},
      {14, ZmfTetrahedraP2, ZmfTetrahedraP2Ordering, 4, 4, {0, 1, 2, 3, 9, 6, 4, 8, 5, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    const int n = nub_Typ2Siz(c.typ, nullptr);
    Object o0;
    const int* lib = nub_Typ2Ordering(c.typ, &o0.st);
    // Vertex i of the file is the library node i at its lattice point.
    std::vector<double> xyz;
    std::vector<int> refs;
    for (int i = 0; i < n; ++i) {
      const std::vector<double> p = lattice_point(lib + i * c.w, c.w, tet);
      xyz.insert(xyz.end(), p.begin(), p.end());
      refs.push_back(i + 1);
    }
    std::vector<int> row, order;
    for (int j = 0; j < n; ++j) {
      row.push_back(c.file_order[j] + 1);
      for (int d = 0; d < c.w; ++d) order.push_back(lib[c.file_order[j] * c.w + d]);
    }
    row.push_back(3);
    const std::string src = temp_file("p2_" + std::to_string(c.typ) + ".meshb");
    write_mesh(src, 3, xyz, refs, {{c.elt, n + 1, row}, {c.ord, c.w, order}});
    Object o;
    ASSERT_EQ(nub_OpenMesh(o.obj, src.c_str(), &o.st), 0) << o.err();
    int nval = 0, idx[125], ref = 0;
    ASSERT_EQ(nub_GetEntityData(o.obj, c.typ, 1, &nval, idx, &ref, &o.st), 0);
    ASSERT_EQ(nval, n);
    // Node i after the vertices is the midpoint of the library's edge i, by coordinates.
    for (int i = 0; i < n; ++i) {
      const std::vector<double> want = lattice_point(lib + i * c.w, c.w, tet);
      for (int d = 0; d < 3; ++d) EXPECT_EQ(o->Crd[idx[i]][d], want[d]) << i;
    }
    EXPECT_EQ(ref, 3);
  }
}

TEST(NubMeshFile, ShortOrderingKeywordLeavesFileOrder) {
  const std::string src = temp_file("short_order.meshb");
  write_mesh(src, 3, std::vector<double>(18, 0.0), {1, 2, 3, 4, 5, 6},
             {{ZmfTrianglesP2, 7, {1, 2, 3, 6, 4, 5, 8}},
              {ZmfTrianglesP2Ordering, 3, {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 0, 1, 1, 1, 0}}});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, src.c_str(), &o.st), 0);
  EXPECT_EQ(std::vector<int>(o->P2Tri + 6, o->P2Tri + 12), (std::vector<int>{1, 2, 3, 6, 4, 5}));
}

// ---- entity access ----

TEST(NubEntityAccess, EdgeCases) {
  const std::string src = temp_file("access.meshb");
  write_mesh(src, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}, {1, 2, 3, 4, 5},
             {{ZmfEdgesP4, 6, {1, 5, 2, 3, 4, 8}}, {ZmfTriangles, 4, {1, 2, 3, 1, 2, 3, 4, 2}}});
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, src.c_str(), &o.st), 0);
  struct Case {
    int typ, iEnt, result, nval;
    const char* msg;
  };
  const Case cases[] = {
      {25, 1, 0, 5, ""},
      {0, 1, 0, -1, ""},
      {1, 1, 2, -1, "Vertex type is not allowed for generic function Nub_GetEntityData \n"},
      {2, 1, 2, -1, "Corner type is not allowed for generic function Nub_GetEntityData \n"},
      {5, 1, 2, -1, "nub_GetEntityData is undefined for Typ 5 !\n"},
      {39, 1, 2, -1, "nub_GetEntityData is undefined for Typ 39 !\n"},
      {4, 2, 0, 3, ""},
      {4, 3, 2, -1, "Index-out-of-bound for triangle 3, must be in [1 2]\n"},
      {4, 0, 2, -1, "Index-out-of-bound for triangle 0, must be in [1 2]\n"},
      {12, 1, 2, -1, "Index-out-of-bound for P2-triangle 1, must be in [1 0]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ * 100 + c.iEnt);
    std::snprintf(o.st.ErrMsg, sizeof o.st.ErrMsg, "%s", "");
    int nval = -1, idx[125], ref = -7;
    idx[0] = -9;
    EXPECT_EQ(nub_GetEntityData(o.obj, c.typ, c.iEnt, &nval, idx, &ref, &o.st), c.result);
    EXPECT_EQ(nval, c.nval);
    EXPECT_EQ(o.err(), c.msg);
    if (c.result != 0 || c.nval < 0) {
      EXPECT_EQ(ref, -7);
      EXPECT_EQ(idx[0], -9);
    }
  }
  int nval = 0, idx[125], ref = 0;
  ASSERT_EQ(nub_GetEntityData(o.obj, 25, 1, &nval, idx, &ref, &o.st), 0);
  EXPECT_EQ(std::vector<int>(idx, idx + 5), (std::vector<int>{1, 5, 2, 3, 4}));
  EXPECT_EQ(ref, 8);
  // A list stops at its first bad vertex, keeping what it copied.
  int list[3] = {2, 0, 5}, refs[3] = {-1, -1, -1};
  double val[9];
  EXPECT_EQ(nub_VertexDataList(o.obj, 3, list, &nval, val, refs, &o.st), 2);
  EXPECT_EQ(nval, 3);
  EXPECT_EQ(val[0], 1.0);
  EXPECT_EQ(refs[0], 2);
  EXPECT_EQ(refs[1], -1);
  EXPECT_EQ(o.err(), "Index-out-of-bound for vertex 0, must be in [1 5]\n");
  int n = -1;
  EXPECT_EQ(nub_GetNumberOfEntities(o.obj, 5, &n, &o.st), 2);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(o.err(), "nub_GetNumberOfEntities is undefined for Typ 5 !\n");
}

// ---- single precision ----

TEST(NubSinglePrecision, NormalsOnlyAtVersionOne) {
  for (int ver : {1, 2}) {
    SCOPED_TRACE(ver);
    const std::string src = temp_file("normals" + std::to_string(ver) + ".meshb");
    const int64_t h = ZmfOpenMesh(src.c_str(), ZmfWrite, ver, 3);
    ZmfSetKwd(h, ZmfVertices, 2);
    ZmfSetLin(h, ZmfVertices, 0.0, 0.0, 0.0, 1);
    ZmfSetLin(h, ZmfVertices, 1.0, 2.0, 3.0, 2);
    ZmfSetKwd(h, ZmfNormals, 1);
    ZmfSetLin(h, ZmfNormals, 0.0, 0.0, 1.0);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    Object o;
    ASSERT_EQ(nub_OpenMeshV1(o.obj, src.c_str(), &o.st), 0) << o.err();
    EXPECT_EQ(o->Crd, nullptr);
    ASSERT_NE(o->Crd_f, nullptr);
    EXPECT_EQ(o->Crd_f[2][2], 3.0f);
    EXPECT_EQ(o->NbrNor, ver == 1 ? 1 : 0);
    EXPECT_EQ(o->Nor_f != nullptr, ver == 1);
    if (ver == 1) {
      EXPECT_EQ(o->Nor_f[1][2], 1.0f);
    }
    double box[6];
    ASSERT_EQ(nub_GetMeshBoundingBox(o.obj, box, &o.st), 0);
    EXPECT_EQ(box[5], 3.0);
  }
}

TEST(NubSinglePrecision, SubMeshRangesRenumberAndRefuse) {
  // 300 vertices on a line, a triangle (101, 150, 200) among others.
  std::vector<double> xyz;
  std::vector<int> refs;
  for (int i = 1; i <= 300; ++i) {
    xyz.insert(xyz.end(), {static_cast<double>(i), 0, 0});
    refs.push_back(i);
  }
  const std::string src = temp_file("sub.meshb");
  write_mesh(src, 3, xyz, refs,
             {{ZmfTriangles, 4, {1, 2, 3, 1, 101, 150, 200, 2, 201, 202, 203, 3}}});
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(src.c_str(), ZmfRead, &ver, &dim);
  ASSERT_GE(h, 1);
  Object o;
  int vr[2] = {101, 200}, tr[2] = {2, 2};
  ASSERT_EQ(nub_OpenSubMeshV1(o.obj, h, vr, tr, nullptr, &o.st), 0) << o.err();
  EXPECT_EQ(o->NbrVer, 100);
  EXPECT_EQ(o->Crd_f[1][0], 101.0f);
  EXPECT_EQ(o->NbrTri, 1);
  EXPECT_EQ(std::vector<int>(o->Tri + 3, o->Tri + 6), (std::vector<int>{1, 50, 100}));
  EXPECT_EQ(o->TriRef[1], 2);
  EXPECT_EQ(o->Nor_f, nullptr);
  // Refused ranges read nothing and leave the object as it was.
  struct Case {
    int v0, v1, t0, t1;
  };
  const Case bad[] = {
      {101, 100, 2, 2}, {0, 10, 1, 1}, {290, 301, 1, 1}, {1, 10, 3, 2}, {1, 10, 2, 4}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.v0 * 1000 + c.v1);
    int v[2] = {c.v0, c.v1}, t[2] = {c.t0, c.t1};
    EXPECT_EQ(nub_OpenSubMeshV1(o.obj, h, v, t, nullptr, &o.st), 2);
    EXPECT_EQ(o->NbrVer, 100);
    EXPECT_EQ(o->Crd_f[1][0], 101.0f);
  }
  ZmfCloseMesh(h);
}

TEST(NubSinglePrecision, TessellationCarriesItsObjectReference) {
  Object o;
  const double crd[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int tri[3] = {1, 2, 3};
  auto* nor = static_cast<float(*)[3]>(std::malloc(4 * sizeof(float[3])));
  ASSERT_EQ(nub_CreateTessMeshFromArrays(o.obj, 7, crd, nor, 3, tri, 1, &o.st), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(o->CrdRef[i], 7);
  EXPECT_EQ(o->TriRef[1], 7);
  EXPECT_EQ(o->Crd_f[2][0], 1.0f);
  EXPECT_EQ(std::vector<int>(o->Tri + 3, o->Tri + 6), (std::vector<int>{1, 2, 3}));
}

// ---- write failures ----

TEST(NubMeshWriter, FailedWriteIsReportedAndLeavesNoFile) {
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, data_path("cube.mesh").c_str(), &o.st), 0);
  // A name that resolves to a device which accepts no byte.
  const std::string full = temp_file("full.mesh");
  std::filesystem::remove(full);
  ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
  EXPECT_EQ(nub_WriteMesh(o.obj, full.c_str(), &o.st), 2);
  EXPECT_EQ(o.err(), "Cannot write file " + full + "\n");
  // No extension the file library knows: refused at the open.
  EXPECT_EQ(nub_WriteMesh(o.obj, temp_file("plain.txt").c_str(), &o.st), 2);
  EXPECT_EQ(o.err(), "Cannot open mesh file " + temp_file("plain.txt") + "\n");
  EXPECT_FALSE(exists(temp_file("plain.txt")));
}

}  // namespace
