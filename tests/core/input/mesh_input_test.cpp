#include "core/input/mesh_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/input/final_output.h"
#include "core/input/mesh_input_steps.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/hash_ridges.h"
#include "input_fixture.h"
#include "mesh_fixtures.h"
#include "parse_helper.h"
#include "tests/core/mesh/mesh_input_fixture.h"

namespace {

using namespace dravik::test;

double volume6(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

double record_volume(const DravikMesh& m) {
  double vol = 0;
  for (int e = 0; e < m.nelem; ++e) {
    const int* t = m.intmat[e];
    vol += volume6(m.coord[t[0] - 1], m.coord[t[1] - 1], m.coord[t[2] - 1], m.coord[t[3] - 1]);
  }
  return vol / 6;
}

double file_volume(const KernelMesh& k) {
  double vol = 0;
  for (int e = 1; e <= k.nelem; ++e) vol += std::fabs(tet_volume6(k, e));
  return vol / 6;
}

// Boundary rows by kind: corners (0, -2), line vertices (1), surface vertices (2).
std::array<int, 3> kinds(const DravikMesh& m) {
  std::array<int, 3> n{0, 0, 0};
  for (int b = 0; b < m.nboun; ++b) {
    const int k = m.bconi[b][3];
    n[k <= 0 ? 0 : k == 1 ? 1 : 2] += k == -1 ? 0 : 1;
  }
  return n;
}

// Every tetrahedron positive and canonical: smallest vertex first, largest last.
void expect_positive_canonical(const DravikMesh& m) {
  for (int e = 0; e < m.nelem; ++e) {
    const int* t = m.intmat[e];
    EXPECT_EQ(t[0], *std::min_element(t, t + 4)) << e;
    EXPECT_EQ(t[3], *std::max_element(t, t + 4)) << e;
    EXPECT_GT(volume6(m.coord[t[0] - 1], m.coord[t[1] - 1], m.coord[t[2] - 1], m.coord[t[3] - 1]),
              0)
        << e;
  }
}

// ---- file input of cube.mesh -------------------------------------------------------------

class CubeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_dir();
    copy_data("cube.mesh", dir_);
    r_ = parse({"-in", dir_ + "/cube"});
    r_->p.Verbose = 1;
    code_ = run_captured([&] { dravik_ReadMesh(&r_->p, &run_.msh, 0, nullptr); }, &out_, &err_);
  }
  std::string dir_, out_, err_;
  int code_ = -1;
  std::unique_ptr<Record> r_;
  InputRun run_;
};

TEST_F(CubeFile, NamesCountsAndClassification) {
  ASSERT_EQ(code_, 0) << err_;
  EXPECT_EQ(std::string(r_->p.InpNam), dir_ + "/cube.mesh");
  EXPECT_EQ(std::string(r_->p.OutNam), dir_ + "/cube.o.mesh");
  for (const char* line : {"  Points          :        141\n", "  Boundary points :        129\n",
                           "  Tetrahedra      :        390\n", "  Triangles       :        254\n",
                           "  Edges           :         48\n", "  Surface ids     :          6\n",
                           "  Line    ids     :         12\n"})
    EXPECT_NE(out_.find(line), std::string::npos) << line;
  const DravikMesh& m = run_.msh;
  EXPECT_EQ(m.npoin, 141);
  EXPECT_EQ(m.nboun, 129);
  EXPECT_EQ(m.nelem, 390);
  EXPECT_EQ(m.nface, 254);
  EXPECT_EQ(kinds(m), (std::array<int, 3>{8, 36, 85}));
  expect_positive_canonical(m);
  // Renumbering maps are inverse permutations; triangles have references 1..6 in lfasu.
  std::set<int> seen(m.lpoin, m.lpoin + m.npoin);
  EXPECT_EQ(seen.size(), 141u);
  for (int f = 0; f < m.nface; ++f) EXPECT_TRUE(m.lfasu[f] >= 1 && m.lfasu[f] <= 6);
}

TEST(ReadMesh, TheOtherTestMeshes) {
  struct Case {
    const char* name;
    int npoin, nface, nelem, iodim;
  };
  // square.mesh in a file of dimension 2.
  const std::string dir2 = temp_dir();
  {
    KernelMesh k;
    ASSERT_EQ(read_mesh(data_path("square.mesh"), k), "");
    const int64_t h = ZmfOpenMesh((dir2 + "/flat.meshb").c_str(), ZmfWrite, 2, 2);
    ASSERT_NE(h, 0);
    ZmfSetKwd(h, ZmfVertices, k.npoin);
    for (int i = 1; i <= k.npoin; ++i) ZmfSetLin(h, ZmfVertices, k.xyz(i)[0], k.xyz(i)[1], 0);
    ZmfSetKwd(h, ZmfTriangles, k.nface);
    for (int f = 1; f <= k.nface; ++f)
      ZmfSetLin(h, ZmfTriangles, k.face(1, f), k.face(2, f), k.face(3, f), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
  }
  for (const Case& c : {Case{"part", 850, 1354, 2969, 3}, Case{"sphere", 258, 380, 898, 3},
                        Case{"square", 145, 248, 0, 3}, Case{"flat", 145, 248, 0, 2}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = c.iodim == 2 ? dir2 : temp_dir();
    if (c.iodim == 3) copy_data(std::string(c.name) + ".mesh", dir);
    InputRun run;
    InputRun::set(run.par.InpNam, dir + "/" + c.name);
    std::string err;
    ASSERT_EQ(run_captured([&] { dravik_ReadMesh(&run.par, &run.msh, 0, nullptr); }, nullptr, &err),
              0)
        << err;
    const DravikMesh& m = run.msh;
    EXPECT_EQ(m.npoin, c.npoin);
    EXPECT_EQ(m.nface, c.nface);
    EXPECT_EQ(m.nelem, c.nelem);
    EXPECT_EQ(m.iodim, c.iodim);
    expect_positive_canonical(m);
    if (c.iodim == 2) {
      EXPECT_NE(err.find("  ## WARNING: 2D MESHES PARTIALLY SUPPORTED !\n"), std::string::npos);
      for (int v = 0; v < m.npoin; ++v) EXPECT_EQ(m.coord[v][2], 0.0);
    }
  }
}

TEST(SwitchTetIdx, KeepsOrientationWithSmallestFirstLargestLast) {
  const int cases[3][2][4] = {{{10, 20, 40, 30}, {10, 30, 20, 40}},
                              {{40, 30, 20, 10}, {10, 20, 30, 40}},
                              {{20, 10, 30, 40}, {10, 30, 20, 40}}};
  for (const auto& c : cases) {
    int idx[4] = {c[0][0], c[0][1], c[0][2], c[0][3]}, got[4];
    switchTetIdx(idx, got);
    EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(c[1], c[1] + 4));
  }
}

TEST_F(CubeFile, FinalOutputReadsBackAsTheInput) {
  ASSERT_EQ(code_, 0) << err_;
  std::string out;
  ASSERT_EQ(run_captured([&] { dravik_iopost(r_->p.OutNam, nullptr, &run_.msh); }, &out), 0);
  const std::string mesh = dir_ + "/cube.o.mesh", sol = dir_ + "/cube.o.sol";
  // The metric first, then the mesh.
  const size_t at_sol = out.find("Output " + sol), at_mesh = out.find("Output " + mesh);
  ASSERT_NE(at_sol, std::string::npos) << out;
  ASSERT_NE(at_mesh, std::string::npos) << out;
  EXPECT_LT(at_sol, at_mesh) << out;

  KernelMesh in, back;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), in), "");
  ASSERT_EQ(read_mesh(mesh, back), "");
  ASSERT_EQ(back.npoin, 141);
  std::set<std::array<double, 3>> a, b;
  for (int i = 0; i < 141; ++i) {
    a.insert({in.coord[3 * i], in.coord[3 * i + 1], in.coord[3 * i + 2]});
    b.insert({back.coord[3 * i], back.coord[3 * i + 1], back.coord[3 * i + 2]});
  }
  EXPECT_EQ(a, b);
  EXPECT_EQ(back.nelem, 390);
  EXPECT_NEAR(file_volume(back), file_volume(in), 1e-12);
  EXPECT_EQ(back.nface, 254);
  for (int f = 0; f < back.nface; ++f) EXPECT_TRUE(back.lfasu[f] >= 1 && back.lfasu[f] <= 6);
  const auto edges = int_lines(mesh, ZmfEdges, 3);
  EXPECT_EQ(edges.size(), 48u);
  std::set<int> refs;
  for (const auto& e : edges) refs.insert(e[2]);
  EXPECT_EQ(refs, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(int_lines(mesh, ZmfCorners, 1).size(), 8u);
  const SolLines met = read_solution(sol);
  ASSERT_TRUE(met.ok);
  EXPECT_EQ(met.lines.size(), 141u);
}

// ---- array input -------------------------------------------------------------------------

// cube.mesh as arrays, in the file's numbering.
struct CubeArrays {
  std::vector<double> crd;
  std::vector<int> crdref, tri, triref, tet, tetref, efr;
  int nbv = 0, nbf = 0, nbt = 0, nbe = 0;
  CubeArrays() {
    KernelMesh k;
    EXPECT_EQ(read_mesh(data_path("cube.mesh"), k), "");
    nbv = k.npoin, nbt = k.nelem, nbf = k.nface;
    crd = k.coord;
    crdref.assign(nbv, 0);
    tet = k.intmat;
    tetref.assign(nbt, 1);
    for (int f = 1; f <= nbf; ++f) {
      tri.insert(tri.end(), {k.face(1, f), k.face(2, f), k.face(3, f), 0});
      triref.push_back(k.lfasu[f - 1]);
    }
    for (const auto& e : int_lines(data_path("cube.mesh"), ZmfEdges, 3))
      efr.insert(efr.end(), e.begin(), e.end());
    nbe = static_cast<int>(efr.size() / 3);
  }
  int call(InputRun& run, std::string* out = nullptr, std::string* err = nullptr) {
    return run_captured(
        [&] {
          dravik_MeshFromArray(&run.par, &run.msh, 0, nullptr, 3, nbv, nbf, nbt, nbe, 0, 0,
                               reinterpret_cast<const kro_double3*>(crd.data()), crdref.data(),
                               reinterpret_cast<const kro_int4*>(tri.data()), triref.data(),
                               reinterpret_cast<const kro_int4*>(tet.data()), tetref.data(),
                               reinterpret_cast<const kro_int3*>(efr.data()), nullptr, nullptr);
        },
        out, err);
  }
};

TEST(MeshFromArray, GivesTheRecordOfTheFileAndLeavesTheArrays) {
  CubeArrays a;
  const CubeArrays copy = a;
  InputRun run;
  ASSERT_EQ(a.call(run), 0);
  const DravikMesh& m = run.msh;
  EXPECT_EQ(m.npoin, 141);
  EXPECT_EQ(m.nboun, 129);
  EXPECT_EQ(m.nelem, 390);
  EXPECT_EQ(m.nface, 254);
  EXPECT_EQ(m.nsurf, 6);
  EXPECT_EQ(m.nline, 12);
  EXPECT_EQ(kinds(m), (std::array<int, 3>{8, 36, 85}));
  expect_positive_canonical(m);
  KernelMesh k;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), k), "");
  EXPECT_NEAR(record_volume(m), file_volume(k), 1e-12);
  EXPECT_EQ(a.crd, copy.crd);
  EXPECT_EQ(a.tri, copy.tri);
  EXPECT_EQ(a.triref, copy.triref);
  EXPECT_EQ(a.tet, copy.tet);
  EXPECT_EQ(a.efr, copy.efr);
}

TEST(MeshFromArray, DuplicateAndInvalidTriangles) {
  CubeArrays a;
  // The first triangle again in another vertex order, and a degenerate one.
  a.tri.insert(a.tri.end(), {a.tri[0], a.tri[2], a.tri[1], 0, 1, 2, 2, 0});
  a.triref.insert(a.triref.end(), {a.triref[0], 1});
  a.nbf += 2;
  InputRun run;
  std::string out, err;
  ASSERT_EQ(a.call(run, &out, &err), 0) << err;
  EXPECT_EQ(run.msh.nface, 254);
  EXPECT_EQ(count_of(out, "REMOVING DUPLICATED FACE"), 1) << out;
  EXPECT_NE(err.find("TRIANGLE 256 = [1 2 2 ] IS INVALID \n"), std::string::npos) << err;
  EXPECT_NE(err.find("  ## 2 TRIANGLE(S) DISCARDED \n"), std::string::npos) << err;
}

TEST(MeshFromArray, TwelveZeroReferencesListTenAndEndWithCode7) {
  CubeArrays a;
  for (int t = 0; t < 12; ++t) a.triref[t] = 0;
  InputRun run;
  std::string err;
  EXPECT_EQ(a.call(run, nullptr, &err), 7);
  EXPECT_EQ(count_of(err, "  FACE "), 10) << err;
  EXPECT_NE(err.find("  --- NO MORE ERRORS PRINTED \n"), std::string::npos) << err;
}

// A list that names no vertex of the mesh (0, or past the last) is no mesh: the run ends with
// code 8 naming the list and its row, on the arrays as on the file road; lists in range run.
TEST(MeshFromArray, ListsNamingNoVertexEndWithCode8NamingTheRow) {
  const struct {
    std::vector<int> req, cor;
    int edge_end;  // the first end of the tenth edge, 0 to keep it
    int code;
    const char* says;
  } cases[] = {
      {{5}, {9}, 0, 0, ""},
      {{0, 5}, {9}, 0, 8, "RequiredVertices ROW 1 NAMES VERTEX 0, NOT IN [1, 141]"},
      {{5}, {9, 142}, 0, 8, "Corners ROW 2 NAMES VERTEX 142, NOT IN [1, 141]"},
      {{5}, {-3}, 0, 8, "Corners ROW 1 NAMES VERTEX -3, NOT IN [1, 141]"},
      {{5}, {9}, 999, 8, "Edges ROW 10 NAMES VERTEX 999, NOT IN [1, 141]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    CubeArrays a;
    if (c.edge_end != 0) a.efr[3 * 9] = c.edge_end;
    InputRun run;
    std::string out, err;
    const int code = run_captured(
        [&] {
          dravik_MeshFromArray(&run.par, &run.msh, 0, nullptr, 3, a.nbv, a.nbf, a.nbt, a.nbe,
                               static_cast<int>(c.cor.size()), static_cast<int>(c.req.size()),
                               reinterpret_cast<const kro_double3*>(a.crd.data()), a.crdref.data(),
                               reinterpret_cast<const kro_int4*>(a.tri.data()), a.triref.data(),
                               reinterpret_cast<const kro_int4*>(a.tet.data()), a.tetref.data(),
                               reinterpret_cast<const kro_int3*>(a.efr.data()), c.cor.data(),
                               c.req.data());
        },
        &out, &err);
    EXPECT_EQ(code, c.code) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    if (c.code != 0) continue;
    EXPECT_NE(out.find("           1 Points required  \n"), std::string::npos) << out;
    const DravikMesh& m = run.msh;
    const int v5 = m.lpoin[4];
    EXPECT_EQ(m.bconi[m.lpoib[v5 - 1] - 1][3], -2);  // vertex 5 is a corner of the cube
  }
}

// A list that its count says holds rows is there, or the call is refused naming it: a missing
// list was taken as no rows (the cube's tetrahedra without their references dropped, the mesh
// adapted as a surface; a plane mesh without triangle references left empty). Null lists of no
// rows stay allowed.
TEST(MeshFromArray, ListsACountAsksForAreThereOrRefusedByName) {
  struct Case {
    int dim;
    const char* missing;  // the argument given as null; null for none
    int nbc, nbr;         // corners and required vertices asked for (their lists are null)
    int code;
  };
  const Case cases[] = {
      {3, "crd", 0, 0, 15},     {3, "crdref", 0, 0, 15}, {3, "tri", 0, 0, 15},
      {3, "tri_ref", 0, 0, 15}, {3, "tet", 0, 0, 15},    {3, "tet_ref", 0, 0, 15},
      {3, "efr", 0, 0, 15},     {3, nullptr, 1, 0, 15},  {3, nullptr, 0, 1, 15},
      {2, "tri_ref", 0, 0, 15}, {3, nullptr, 0, 0, 0},   {2, nullptr, 0, 0, 0},
  };
  // The unit square as two triangles.
  const std::vector<double> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<int> square_ref(4, 0), square_tri = {1, 2, 3, 0, 1, 3, 4, 0},
                                           square_tri_ref = {1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dim) + "D, " + (c.missing != nullptr ? c.missing : "none"));
    CubeArrays a;
    const bool plane = c.dim == 2;
    const auto gone = [&](const char* name, const void* p) {
      return c.missing != nullptr && std::string(c.missing) == name ? nullptr : p;
    };
    InputRun run;
    std::string err;
    const int code = run_captured(
        [&] {
          dravik_MeshFromArray(
              &run.par, &run.msh, 0, nullptr, c.dim, plane ? 4 : a.nbv, plane ? 2 : a.nbf,
              plane ? 0 : a.nbt, plane ? 0 : a.nbe, c.nbc, c.nbr,
              static_cast<const kro_double3*>(gone("crd", plane ? square.data() : a.crd.data())),
              static_cast<const int*>(gone("crdref", plane ? square_ref.data() : a.crdref.data())),
              static_cast<const kro_int4*>(gone("tri", plane ? square_tri.data() : a.tri.data())),
              static_cast<const int*>(
                  gone("tri_ref", plane ? square_tri_ref.data() : a.triref.data())),
              static_cast<const kro_int4*>(gone("tet", plane ? nullptr : a.tet.data())),
              static_cast<const int*>(gone("tet_ref", plane ? nullptr : a.tetref.data())),
              static_cast<const kro_int3*>(gone("efr", plane ? nullptr : a.efr.data())), nullptr,
              nullptr);
        },
        nullptr, &err);
    EXPECT_EQ(code, c.code) << err;
    if (c.code != 0) {
      const std::string name = c.missing != nullptr ? c.missing : c.nbc > 0 ? "cor" : "req";
      EXPECT_NE(err.find("dravik_MeshFromArray: " + name + " IS NULL"), std::string::npos) << err;
      continue;
    }
    EXPECT_EQ(run.msh.npoin, plane ? 4 : 141);
    EXPECT_EQ(run.msh.nelem, plane ? 0 : 390);
    EXPECT_EQ(run.msh.nface, plane ? 2 : 254);
  }
}

// The dimension and the counts are the caller's arguments: one that cannot be (a negative count,
// no vertex, a dimension other than 2 or 3, tetrahedra over plane coordinates) is a call to mend,
// refused with code 15 naming it, where a negative nbv said "NO VERTEX" with a file's code and
// dimension 2 ran the tetrahedra as a volume. A row naming a vertex the arrays do not have is no
// element: code 8 naming the row, where the row was dropped and the mesh read.
TEST(MeshFromArray, ArgumentsAndRowsThatMakeNoMeshAreRefusedByName) {
  const struct {
    int dim, nbv, nbf, nbt, nbe;  // -1000: the cube's own count
    bool extra_tet, bad_tri;      // a 391st tetrahedron [1 2 3 142]; triangle 7 naming vertex 0
    int code;
    const char* says;
  } cases[] = {
      {3, -5, -1000, -1000, -1000, false, false, 15, "dravik_MeshFromArray: nbv = -5 IS NO COUNT"},
      {3, 0, -1000, -1000, -1000, false, false, 15, "nbv = 0: THE MESH HAS NO VERTEX"},
      {3, -1000, -1, -1000, -1000, false, false, 15, "nbf = -1 IS NO COUNT"},
      {3, -1000, -1000, -2, -1000, false, false, 15, "nbt = -2 IS NO COUNT"},
      {3, -1000, -1000, -1000, -3, false, false, 15, "nbe = -3 IS NO COUNT"},
      {4, -1000, -1000, -1000, -1000, false, false, 15, "dim = 4: A MESH HAS DIMENSION 2 OR 3"},
      {2, -1000, -1000, -1000, -1000, false, false, 15, "dim = 2 WITH nbt = 390 TETRAHEDRA"},
      {3, -1000, -1000, -1000, -1000, true, false, 8,
       "TETRAHEDRON 391 = [1 2 3 142 ] HAS OUT OF BOUND VERTICES"},
      {3, -1000, -1000, -1000, -1000, false, true, 8,
       "TRIANGLE 7 = [0 4 57 ] HAS OUT OF BOUND VERTICES"},
      {3, -1000, -1000, -1000, -1000, false, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    CubeArrays a;
    if (c.extra_tet) {
      a.tet.insert(a.tet.end(), {1, 2, 3, 142});
      a.tetref.push_back(1);
      ++a.nbt;
    }
    if (c.bad_tri) a.tri[4 * 6] = 0;
    const auto given = [](int count, int own) { return count == -1000 ? own : count; };
    InputRun run;
    std::string err;
    const int code = run_captured(
        [&] {
          dravik_MeshFromArray(&run.par, &run.msh, 0, nullptr, c.dim, given(c.nbv, a.nbv),
                               given(c.nbf, a.nbf), given(c.nbt, a.nbt), given(c.nbe, a.nbe), 0, 0,
                               reinterpret_cast<const kro_double3*>(a.crd.data()), a.crdref.data(),
                               reinterpret_cast<const kro_int4*>(a.tri.data()), a.triref.data(),
                               reinterpret_cast<const kro_int4*>(a.tet.data()), a.tetref.data(),
                               reinterpret_cast<const kro_int3*>(a.efr.data()), nullptr, nullptr);
        },
        nullptr, &err);
    EXPECT_EQ(code, c.code) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

TEST(MeshFromArray, WritesNoDumpByDefault) {
  const std::string dir = temp_dir();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  CubeArrays a;
  InputRun quiet, verbose;
  verbose.par.Verbose = 3;
  const int c1 = a.call(quiet);
  const bool after_default = exists(dir + "/subdom.meshb");
  const int c2 = a.call(verbose);
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(c1, 0);
  EXPECT_EQ(c2, 0);
  EXPECT_FALSE(after_default);
  EXPECT_TRUE(exists(dir + "/subdom.meshb"));
}

// Line edges of the input with ends that name no vertex, or a record whose edge hash refuses
// them.
TEST(LineEdgeInput, SkipsUnmappedEndsAndStopsWhenTheHashRefuses) {
  InputRun run(10, 10, 10, 10);
  DravikMesh& m = run.msh;
  m.npoin = 4;
  for (int i = 1; i <= 4; ++i) m.lpoin[i - 1] = i;
  m.lpoin[2] = 0;  // vertex 3 maps to no vertex
  int size = 8, nobj = 8;
  gloinihashefr(&m.imsh, &size, &nobj);
  dravik::detail::LineEdgeInput edges(&m);
  std::string out;
  ASSERT_EQ(run_captured(
                [&] {
                  edges.take(1, 3, 5, 1);
                  edges.take(1, 2, 6, 2);
                  edges.take(2, 1, 6, 3);  // the same edge again: counted once at its ends
                },
                &out),
            0);
  EXPECT_EQ(out, "  ON a un serieux probleme ici \n");
  EXPECT_EQ(m.nboun, 2);
  EXPECT_EQ(m.bconi[0][1], 1);
  EXPECT_EQ(m.bconi[0][3], 1);
  EXPECT_EQ(edges.largest_reference(), 6);

  m.hshefr = dravik_freeHash3Table(m.hshefr);
  EXPECT_EQ(run_captured([&] { edges.take(2, 4, 7, 4); }, &out), 5);
  EXPECT_EQ(out, " ***** GROS PROBLEME 2 4 7 \n");
}

// ---- failures ----------------------------------------------------------------------------

// A copy of cube.mesh with some of its keywords changed.
std::string variant(const std::string& dir, const std::string& name,
                    const std::function<void(FileMesh&)>& change) {
  KernelMesh k;
  EXPECT_EQ(read_mesh(data_path("cube.mesh"), k), "");
  FileMesh f;
  for (int i = 1; i <= k.npoin; ++i) f.add_vertex(k.xyz(i)[0], k.xyz(i)[1], k.xyz(i)[2]);
  for (int e = 1; e <= k.nelem; ++e)
    f.add(ZmfTetrahedra, {k.tet(1, e), k.tet(2, e), k.tet(3, e), k.tet(4, e), 1});
  for (int t = 1; t <= k.nface; ++t)
    f.add(ZmfTriangles, {k.face(1, t), k.face(2, t), k.face(3, t), k.lfasu[t - 1]});
  for (const auto& e : int_lines(data_path("cube.mesh"), ZmfEdges, 3)) f.add(ZmfEdges, e);
  change(f);
  return f.write(dir, name);
}

int read_file(InputRun& run, const std::string& stem, std::string* out = nullptr,
              std::string* err = nullptr) {
  InputRun::set(run.par.InpNam, stem);
  return run_captured([&] { dravik_ReadMesh(&run.par, &run.msh, 0, nullptr); }, out, err);
}

TEST(ReadMeshFailures, EndWithTheirCodes) {
  const std::string dir = temp_dir();
  {
    InputRun run;
    std::string err;
    EXPECT_EQ(read_file(run, dir + "/none", nullptr, &err), 14);
    EXPECT_NE(err.find("  ## ERROR: MESH DATA FILE " + dir + "/none.mesh[b] NOT FOUND ! \n"),
              std::string::npos)
        << err;
  }
  {
    copy_data("cube.mesh", dir);
    InputRun run(100);
    std::string err;
    EXPECT_EQ(read_file(run, dir + "/cube", nullptr, &err), 5);
    EXPECT_NE(err.find("NOT ENOUGH MEMORY TO READ MESH"), std::string::npos) << err;
  }
  {
    variant(dir, "partial.meshb", [](FileMesh& f) { f.rows[ZmfTriangles].resize(200); });
    InputRun run;
    std::string err;
    EXPECT_EQ(read_file(run, dir + "/partial", nullptr, &err), 8);
    EXPECT_NE(err.find("BOUNDARY FACES ARE MISSING"), std::string::npos) << err;
  }
  {
    copy_data("sphere.mesh", dir);
    InputRun run;
    InputRun::set(run.par.MetNam, data_path("cube.sol"));
    std::string err;
    EXPECT_EQ(read_file(run, dir + "/sphere", nullptr, &err), 11);
    EXPECT_NE(err.find("  ## ERROR: INVALID INPUT METRIC FILE " + data_path("cube.sol")),
              std::string::npos)
        << err;
  }
}

// The file road refuses the lists the arrays refuse: a row naming no vertex (or, for Ridges and
// RequiredEdges, no entry of Edges) ends the run with code 8 naming the keyword and the row;
// lists in range are read.
TEST(ReadMeshFailures, ListsNamingNoVertexOrEdgeEndWithCode8NamingTheRow) {
  const std::string dir = temp_dir();
  const int nedge = static_cast<int>(int_lines(data_path("cube.mesh"), ZmfEdges, 3).size());
  const std::string edges = std::to_string(nedge);
  const struct {
    std::map<int, std::vector<std::vector<int>>> lists;
    int code;
    std::string says;
  } cases[] = {
      {{{ZmfCorners, {{5}}}, {ZmfRequiredVertices, {{9}}}, {ZmfRidges, {{1}, {nedge}}}}, 0, ""},
      {{{ZmfCorners, {{5}, {999}}}}, 8, "Corners ROW 2 NAMES VERTEX 999, NOT IN [1, 141]"},
      {{{ZmfCorners, {{0}}}}, 8, "Corners ROW 1 NAMES VERTEX 0, NOT IN [1, 141]"},
      {{{ZmfRequiredVertices, {{9}, {5}, {999}}}},
       8,
       "RequiredVertices ROW 3 NAMES VERTEX 999, NOT IN [1, 141]"},
      {{{ZmfRidges, {{nedge + 1}}}},
       8,
       "Ridges ROW 1 NAMES EDGE " + std::to_string(nedge + 1) + ", NOT IN [1, " + edges + "]"},
      {{{ZmfRequiredEdges, {{0}}}},
       8,
       "RequiredEdges ROW 1 NAMES EDGE 0, NOT IN [1, " + edges + "]"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string name = "lists" + std::to_string(++k);
    variant(dir, name + ".mesh", [&](FileMesh& f) {
      for (const auto& [kwd, rows] : c.lists) f.rows[kwd] = rows;
    });
    InputRun run;
    std::string err;
    EXPECT_EQ(read_file(run, dir + "/" + name, nullptr, &err), c.code) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // An edge of the file naming vertex 999.
  variant(dir, "edge.mesh", [](FileMesh& f) { f.rows[ZmfEdges][3][1] = 999; });
  InputRun run;
  std::string err;
  EXPECT_EQ(read_file(run, dir + "/edge", nullptr, &err), 8) << err;
  EXPECT_NE(err.find("Edges ROW 4 NAMES VERTEX 999, NOT IN [1, 141]"), std::string::npos) << err;
}

TEST(ReadMesh, MetricFromAnotherMesh) {
  const std::string dir = temp_dir();
  copy_data("cube.mesh", dir);
  InputRun run;
  InputRun::set(run.par.MetFromNam, data_path("cube"));
  std::string err;
  ASSERT_EQ(read_file(run, dir + "/cube", nullptr, &err), 0) << err;
  // A file that cannot be read leaves the run without the metric it asked for.
  InputRun missing;
  InputRun::set(missing.par.MetFromNam, dir + "/nothing");
  EXPECT_EQ(read_file(missing, dir + "/cube", nullptr, &err), 14);
  EXPECT_NE(err.find("  ## ERROR: CANNOT INTERPOLATE THE METRIC OF " + dir + "/nothing \n"),
            std::string::npos)
      << err;
}

TEST(ReadMesh, FacesRebuiltFromTetrahedraAreCheckedAgainstCapacity) {
  const std::string dir = temp_dir();
  variant(dir, "notri.meshb", [](FileMesh& f) { f.rows.erase(ZmfTriangles); });
  {
    InputRun run;
    std::string out;
    ASSERT_EQ(read_file(run, dir + "/notri", &out), 0);
    EXPECT_NE(out.find("   254 FACES CREATED  \n"), std::string::npos) << out;
    EXPECT_EQ(run.msh.nface, 254);
  }
  InputRun small(3000, 12000, 100);
  std::string err;
  EXPECT_EQ(read_file(small, dir + "/notri", nullptr, &err), 5);
  EXPECT_NE(err.find("NOT ENOUGH MEMORY TO READ MESH"), std::string::npos) << err;
}

TEST(ReadMesh, ByteFlowCountBeyondItsLinesKeepsNoBytes) {
  const std::string dir = temp_dir();
  // A byte flow added by hand: three lines (the count, then two words holding "abcdef").
  for (int count : {6, 4000}) {
    const std::string path = dir + "/flow" + std::to_string(count) + ".mesh";
    variant(dir, "flow" + std::to_string(count) + ".mesh", [](FileMesh&) {});
    // Text form: the ByteFlow keyword holds its count, then the words.
    std::string text;
    {
      std::ifstream in(path);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t end = text.rfind("End");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "ByteFlow\n3\n" + std::to_string(count) + "\n1684234849\n26213\n\n");
    std::ofstream(path) << text;
    InputRun run;
    std::string out, err;
    ASSERT_EQ(read_file(run, dir + "/flow" + std::to_string(count), &out, &err), 0) << err;
    if (count == 6) {
      EXPECT_EQ(run.msh.cadnbytes, 6);
      ASSERT_NE(run.msh.cadstream, nullptr);
      EXPECT_EQ(std::string(run.msh.cadstream, 6), "abcdef");
    } else {
      EXPECT_EQ(run.msh.cadnbytes, 0);
      EXPECT_EQ(run.msh.cadstream, nullptr);
      EXPECT_NE(err.find("NO CAD BYTES KEPT"), std::string::npos) << err;
    }
  }
}

TEST(ReadMesh, CadModelWithoutInputMeshEndsWithCode15) {
  InputRun run;
  InputRun::set(run.par.CadNam, "model.egads");
  std::string err;
  EXPECT_EQ(run_captured([&] { dravik_ReadMesh(&run.par, &run.msh, 0, nullptr); }, nullptr, &err),
            15);
  EXPECT_NE(err.find("cad_meshmodel"), std::string::npos) << err;
}

// ---- the door: metrics and tetrahedra no pass can use --------------------------------------

// cube.sol with the rows of some vertices (file numbering) replaced; returns its path.
std::string metric_variant(const std::string& dir, const std::string& name,
                           const std::vector<std::pair<int, std::string>>& rows) {
  std::ifstream in(data_path("cube.sol"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const auto at = std::find(lines.begin(), lines.end(), "1 3");
  EXPECT_NE(at, lines.end());
  const size_t first = static_cast<size_t>(at - lines.begin()) + 1;
  for (const auto& [v, row] : rows) lines[first + v - 1] = row;
  const std::string path = dir + "/" + name;
  std::ofstream out(path);
  for (const auto& l : lines) out << l << "\n";
  return path;
}

// Every road into a run refuses the same metrics with code 11, naming the first bad vertex in
// the caller's numbering (the record is renumbered, so its own order would name another).
TEST(DoorMetric, FileAndArrayInputsRefuseMetricsThatAreNotPositiveDefinite) {
  struct Case {
    const char* what;
    const char* row;  // file order 11 21 22 31 32 33
    bool refused;
  };
  // 45 degrees in the xy plane: eigenvalues 1e8, 1, 1 (a size ratio of 1e4) is a metric.
  const Case cases[] = {
      {"zero", "0 0 0 0 0 0", true},
      {"singular in xy", "1 1 1 0 0 1", true},
      {"negative eigenvalue", "1 0 -1 0 0 1", true},
      {"huge off-diagonal entry", "100 5.66e10 100 0 0 100", true},
      {"not a number", "100 0 100 0 nan 100", true},
      {"anisotropic and turned", "50000000.5 49999999.5 50000000.5 0 0 1", false},
  };
  const std::string dir = temp_dir();
  copy_data("cube.mesh", dir);
  CubeArrays a;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sol = metric_variant(dir, "bad.sol", {{40, c.row}, {7, c.row}});
    for (const bool arrays : {false, true}) {
      InputRun run;
      InputRun::set(run.par.MetNam, sol);
      std::string err;
      const int code =
          arrays ? a.call(run, nullptr, &err) : read_file(run, dir + "/cube", nullptr, &err);
      if (!c.refused) {
        EXPECT_EQ(code, 0) << err;
        continue;
      }
      EXPECT_EQ(code, 11) << err;
      // A non-finite entry is the reader's to refuse, with its own message.
      if (std::string(c.what) == "not a number") continue;
      EXPECT_NE(err.find("  ## ERROR: DRAVIK: METRIC OF VERTEX 7 IS NOT FINITE AND POSITIVE "
                         "DEFINITE \n"),
                std::string::npos)
          << err;
      EXPECT_NE(err.find("  2 VERTICES HAVE AN INVALID METRIC \n"), std::string::npos) << err;
    }
  }
}

// Signed volumes (six times) of the tetrahedra of a file mesh, in file order.
std::vector<double> file_volumes(const FileMesh& f) {
  std::vector<double> v;
  for (const auto& t : f.rows.at(ZmfTetrahedra))
    v.push_back(volume6(&f.xyz[3 * (t[0] - 1)], &f.xyz[3 * (t[1] - 1)], &f.xyz[3 * (t[2] - 1)],
                        &f.xyz[3 * (t[3] - 1)]));
  return v;
}

// Inverted tetrahedra are turned when the input asks for it and refused otherwise; flat ones
// are always refused. The first one named is checked against the volumes computed here.
TEST(DoorTetrahedra, InvertedOrFlatInputIsTurnedOrRefused) {
  struct Case {
    const char* what;
    std::function<void(FileMesh&)> change;
    bool flat;
  };
  auto swap_first_two = [](std::vector<int>& t) { std::swap(t[0], t[1]); };
  const Case cases[] = {
      {"all inverted",
       [&](FileMesh& f) {
         for (auto& t : f.rows[ZmfTetrahedra]) swap_first_two(t);
       },
       false},
      {"two inverted",
       [&](FileMesh& f) {
         swap_first_two(f.rows[ZmfTetrahedra][299]);
         swap_first_two(f.rows[ZmfTetrahedra][10]);
       },
       false},
      {"all flat",
       [](FileMesh& f) {
         for (int i = 0; i < f.nv(); ++i) f.xyz[3 * i + 2] = 0.5;
       },
       true},
      {"one flattened by a moved vertex",
       [](FileMesh& f) {
         // Vertex 4 of tetrahedron 20 onto the plane of the other three.
         auto& t = f.rows[ZmfTetrahedra][19];
         double* p = &f.xyz[3 * (t[3] - 1)];
         const double* a = &f.xyz[3 * (t[0] - 1)];
         const double* b = &f.xyz[3 * (t[1] - 1)];
         const double* c = &f.xyz[3 * (t[2] - 1)];
         for (int k = 0; k < 3; ++k) p[k] = (a[k] + b[k] + c[k]) / 3.0;
       },
       true},
  };
  const std::string dir = temp_dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileMesh kept;
    variant(dir, "door.meshb", [&](FileMesh& f) {
      c.change(f);
      kept = f;
    });
    // The oracle: the first tetrahedron in file order whose volume is not clearly positive.
    const std::vector<double> vol = file_volumes(kept);
    int first = 0, bad = 0;
    for (size_t e = 0; e < vol.size(); ++e) {
      const auto& t = kept.rows[ZmfTetrahedra][e];
      double lmax = 0;
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
          const double* p = &kept.xyz[3 * (t[i] - 1)];
          const double* q = &kept.xyz[3 * (t[j] - 1)];
          lmax = std::max(lmax, std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]));
        }
      const bool is_bad = c.flat ? std::fabs(vol[e]) <= 1e-9 * lmax * lmax * lmax : vol[e] < 0;
      if (is_bad && bad++ == 0) first = static_cast<int>(e) + 1;
    }
    ASSERT_GT(bad, 0);
    for (const int orient : {0, 1}) {
      InputRun run;
      run.par.OriVol = orient;
      std::string err;
      const int code = read_file(run, dir + "/door", nullptr, &err);
      if (orient == 1 && !c.flat) {
        ASSERT_EQ(code, 0) << err;
        // Turned, not reordered: only the volumes are checked.
        const DravikMesh& m = run.msh;
        int positive = 0;
        for (int e = 0; e < m.nelem; ++e) {
          const int* t = m.intmat[e];
          positive += volume6(m.coord[t[0] - 1], m.coord[t[1] - 1], m.coord[t[2] - 1],
                              m.coord[t[3] - 1]) > 0;
        }
        EXPECT_EQ(positive, 390);
        continue;
      }
      EXPECT_EQ(code, 8) << err;
      const std::string line = "  ## ERROR: DRAVIK: TETRAHEDRON " + std::to_string(first) +
                               (c.flat ? " IS FLAT \n" : " HAS A NEGATIVE VOLUME \n");
      EXPECT_NE(err.find(line), std::string::npos) << err;
      if (!c.flat) {
        EXPECT_NE(err.find("  " + std::to_string(bad) + "/390 TETRAHEDRA INVERTED"),
                  std::string::npos)
            << err;
      }
    }
  }
}

// Coordinates that are not finite, and elements that count their vertices from 0 (arrays of a
// language that does), are named as such on both roads, not taken for flat tetrahedra.
TEST(DoorInput, NonFiniteCoordinatesAndVerticesFromZeroAreNamedOnBothRoads) {
  struct Case {
    const char* what;
    std::function<void(std::vector<double>&, std::vector<int>&)> change;
    int code;
    std::vector<std::string> lines;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"NaN coordinate",
       [&](std::vector<double>& xyz, std::vector<int>&) { xyz[3 * 5 + 1] = nan; },
       14,
       {"  ## ERROR: DRAVIK: VERTEX 6 HAS INVALID COORDINATES", " NAN ", "ARE NOT ALL FINITE \n"}},
      {"infinite coordinate",
       [&](std::vector<double>& xyz, std::vector<int>&) {
         xyz[3 * 140] = std::numeric_limits<double>::infinity();
       },
       14,
       {"  ## ERROR: DRAVIK: VERTEX 141 HAS INVALID COORDINATES", "ARE NOT ALL FINITE \n"}},
      {"vertices from 0",
       [](std::vector<double>&, std::vector<int>& tet) {
         for (int& v : tet) --v;
       },
       8,
       {"  ## ERROR: DRAVIK: THE TETRAHEDRA NUMBER THEIR VERTICES FROM 0 TO 140: VERTICES ARE "
        "NUMBERED FROM 1 TO 141 \n"}},
  };
  const std::string dir = temp_dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    variant(dir, "door.meshb", [&](FileMesh& f) {
      std::vector<int> tet;
      for (const auto& t : f.rows[ZmfTetrahedra]) tet.insert(tet.end(), t.begin(), t.begin() + 4);
      c.change(f.xyz, tet);
      for (size_t e = 0; e < f.rows[ZmfTetrahedra].size(); ++e)
        std::copy(tet.begin() + 4 * e, tet.begin() + 4 * e + 4, f.rows[ZmfTetrahedra][e].begin());
    });
    CubeArrays a;
    c.change(a.crd, a.tet);
    for (const bool arrays : {false, true}) {
      SCOPED_TRACE(arrays ? "arrays" : "file");
      InputRun run;
      std::string err;
      const int code =
          arrays ? a.call(run, nullptr, &err) : read_file(run, dir + "/door", nullptr, &err);
      EXPECT_EQ(code, c.code) << err;
      std::string upper = err;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      for (const std::string& l : c.lines) EXPECT_NE(upper.find(l), std::string::npos) << err;
      EXPECT_EQ(err.find("IS FLAT"), std::string::npos) << err;
    }
  }
}

}  // namespace
