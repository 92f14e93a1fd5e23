// The hybrid part of a mesh: reading it aside, the interface with the tetrahedra, the merged
// output.
#include "core/mesh/hybrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/io/hybrid_merge_writer.h"
#include "host_jump.h"
#include "tests/core/io/work_dir.h"
#include "tests/core/mesh/mesh_input_fixture.h"
#include "trellio/trellio.h"
#include "utils/tuple_hash.h"

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::WorkDir;

namespace {

using dravik::test::FileMesh;
using dravik::test::OpenMesh;
using dravik::test::prism_layer;
using Row = std::vector<int>;  // vertices, then the reference

// A file read back: every keyword of interest as rows of integers (vertices, reference).
struct ReadBack {
  std::vector<std::array<double, 3>> ver;
  std::vector<Row> tri, qua, tet, pri;
};

std::vector<Row> read_kwd(int64_t h, int kwd, int width) {
  const int n = static_cast<int>(ZmfStatKwd(h, kwd));
  std::vector<int> v(static_cast<size_t>(n) * width);
  if (n > 0) {
    EXPECT_EQ(ZmfGetBlock(h, kwd, 1, n, 0, nullptr, nullptr, ZmfIntVec, width, &v[0],
                          &v[static_cast<size_t>(n - 1) * width]),
              1);
  }
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) rows.emplace_back(v.begin() + i * width, v.begin() + (i + 1) * width);
  return rows;
}

ReadBack read_file(const std::string& path) {
  ReadBack r;
  int ver = 0, dim = 0;
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  EXPECT_NE(h, 0) << path;
  if (!h) return r;
  const int nv = static_cast<int>(ZmfStatKwd(h, ZmfVertices));
  ZmfGotoKwd(h, ZmfVertices);
  for (int i = 0; i < nv; ++i) {
    std::array<double, 3> x{};
    int ref = 0;
    ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &ref);
    r.ver.push_back(x);
  }
  r.tri = read_kwd(h, ZmfTriangles, 4);
  r.qua = read_kwd(h, ZmfQuadrilaterals, 5);
  r.tet = read_kwd(h, ZmfTetrahedra, 5);
  r.pri = read_kwd(h, ZmfPrisms, 7);
  ZmfCloseMesh(h);
  return r;
}

std::multiset<Row> as_set(const std::vector<Row>& rows) { return {rows.begin(), rows.end()}; }

// The records as the mesh input leaves them before the hybrid part is read: vertices
// renumbered (lpoin(file vertex) = lp[file vertex - 1], identity when lp is empty), boundary
// triangles with their reference in the fourth column.
struct Input : dravik::test::Records {
  Input(const FileMesh& f, int mface, std::vector<int> lp = {})
      : Records(f.nv(), mface, static_cast<int>(rows_of(f, ZmfTetrahedra).size()) + 1) {
    msh.pmark = alloc<int>(msh.mpoin);
    msh.lfasu = alloc<int>(mface);
    if (lp.empty())
      for (int i = 1; i <= f.nv(); ++i) lp.push_back(i);
    for (int i = 0; i < f.nv(); ++i) {
      msh.lpoin[i] = lp[i];
      std::copy(&f.xyz[3 * i], &f.xyz[3 * i + 3], msh.coord[lp[i] - 1]);
      msh.colpoi[lp[i] - 1] = 7;  // the input vertex reference, replaced in a hybrid run
    }
    for (const Row& t : rows_of(f, ZmfTriangles)) {
      int* r = msh.bface[msh.nface++];
      for (int k = 0; k < 3; ++k) r[k] = lp[t[k] - 1];
      r[3] = t[3];
    }
  }
  static std::vector<Row> rows_of(const FileMesh& f, int kwd) {
    auto it = f.rows.find(kwd);
    return it == f.rows.end() ? std::vector<Row>{} : it->second;
  }
  void hybrid_domains(std::vector<int> ids) {
    par.NbrHybridDomn = static_cast<int>(ids.size());
    par.HybridDomnId = alloc<int>(par.NbrHybridDomn);
    std::copy(ids.begin(), ids.end(), par.HybridDomnId);
  }
  // Reads the hybrid part of path; the hash is the caller's.
  UtiHybridHashTable* read(const std::string& path) {
    OpenMesh file(path);
    EXPECT_NE(file.h, 0);
    return dravik_ReadHybrid(file.h, &par, &msh, 0, nullptr);
  }
};

// Hybrid numbers of the file vertices of prism_layer: the prisms' vertices in order of first
// appearance (1 2 4 5 6 8, then 3 7).
constexpr int kHy[10] = {0, 1, 2, 7, 3, 4, 5, 8, 6, 0};

TEST(Hybrid, TetrahedraOnlyGiveNoHybridPart) {
  WorkDir dir;
  const FileMesh f = prism_layer(false);
  Input r(f, 20);
  r.hybrid_domains({5});  // a domain no tetrahedron belongs to
  EXPECT_EQ(r.read(f.write(".", "tets.mesh")), nullptr);
  EXPECT_EQ(r.msh.nequa + r.msh.netet + r.msh.nepyr + r.msh.nepri + r.msh.nehex, 0);
  const std::string out = capture_stdout([&] { dravik_HybridTopo(&r.par, &r.msh); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(r.msh.nface, 6);
  EXPECT_EQ(r.msh.npohy, 0);
  EXPECT_EQ(r.par.NbrKeepSurf, 0);
  EXPECT_EQ(r.msh.colpoi[0], 7);
}

TEST(Hybrid, DegenerateHexahedraBecomePyramidsAndPrisms) {
  WorkDir dir;
  FileMesh f;
  for (int i = 0; i < 12; ++i) f.add_vertex(i, 0, 0);
  f.rows[ZmfHexahedra] = {{1, 2, 3, 4, 5, 6, 6, 6, 9},    // w7 = w8 = w6: pyramid
                          {1, 2, 3, 4, 5, 6, 7, 7, 9},    // w7 = w8 != w6: prism
                          {1, 2, 3, 4, 5, 6, 7, 8, 9},    // a true hexahedron
                          {1, 2, 3, 4, 5, 6, 7, 99, 9}};  // a vertex outside the file: refused
  f.rows[ZmfPyramids] = {{9, 10, 11, 12, 1, 0}};
  std::vector<int> lp;
  for (int i = 12; i >= 1; --i) lp.push_back(i);  // lpoin(v) = 13 - v
  Input r(f, 4, lp);
  const std::string path = f.write(".", "hex.mesh");
  std::string out;
  int code = 0;
  // Opened outside the jump, which no destructor on its way sees.
  OpenMesh file(path);
  const std::string err = capture_stderr([&] {
    out = capture_stdout(
        [&] { code = host_jump([&] { dravik_ReadHybrid(file.h, &r.par, &r.msh, 0, nullptr); }); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  const DravikMesh& m = r.msh;
  ASSERT_EQ(m.nepyr, 2);
  ASSERT_EQ(m.nepri, 1);
  ASSERT_EQ(m.nehex, 1);
  auto row = [](const int* p, int n) { return Row(p, p + n); };
  EXPECT_EQ(row(m.pyrel[0], 5), (Row{12, 11, 10, 9, 8}));
  EXPECT_EQ(row(m.pyrel[1], 5), (Row{4, 3, 2, 1, 12}));  // the file's pyramid after it
  EXPECT_EQ(row(m.priel[0], 6), (Row{12, 11, 10, 8, 7, 6}));
  EXPECT_EQ(row(m.hexel[0], 8), (Row{12, 11, 10, 9, 8, 7, 6, 5}));
  EXPECT_NE(err.find("  ## ERROR: DRAVIK: HYBRID HEXAHEDRON 4 HAS OUT OF BOUND VERTICES \n"),
            std::string::npos);
  EXPECT_NE(err.find("  ## ERROR: DRAVIK: 1 HYBRID ELEMENTS NAME A VERTEX THE MESH DOES NOT "
                     "HAVE (IT HAS VERTICES 1 TO 12) \n"),
            std::string::npos)
      << err;
  EXPECT_NE(out.find("  hybrid           2 pyramids \n  hybrid           1 prisms \n  hybrid  "
                     "         1 hexahedra \n"),
            std::string::npos);
}

TEST(Hybrid, HybridDomainTetrahedraAreKeptAndMeetTheOthersOnOneFace) {
  WorkDir dir;
  FileMesh f;
  for (auto [x, y, z] :
       {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}})
    f.add_vertex(x, y, z);
  f.rows[ZmfTetrahedra] = {{1, 2, 3, 4, 1}, {2, 3, 4, 5, 2}};
  f.rows[ZmfTriangles] = {{1, 3, 2, 4}, {1, 2, 4, 4}, {1, 4, 3, 4},
                          {2, 5, 4, 6}, {2, 3, 5, 6}, {3, 4, 5, 6}};
  const std::string path = f.write(".", "two.mesh");
  Input r(f, 20);
  r.hybrid_domains({2, 8});
  {
    OpenMesh file(path);
    UtiHybridHashTable* hsh = nullptr;
    EXPECT_EQ(dravik_CountConstrainedTet(file.h, &r.par, &r.msh, &hsh), 1);
    ASSERT_NE(hsh, nullptr);
    const int two = 2, eight = 8, one = 1;
    EXPECT_NE(uti_HybridHashTabFind(hsh, 1, 1, &two), nullptr);
    EXPECT_NE(uti_HybridHashTabFind(hsh, 1, 1, &eight), nullptr);
    EXPECT_EQ(uti_HybridHashTabFind(hsh, 1, 1, &one), nullptr);
    uti_FreeHybridHashTable(hsh);
  }
  const std::string out = capture_stdout([&] { uti_FreeHybridHashTable(r.read(path)); });
  EXPECT_NE(out.find("  1 tets are constrained.\n"), std::string::npos);
  ASSERT_EQ(r.msh.netet, 1);
  EXPECT_EQ(Row(r.msh.tetel[0], r.msh.tetel[0] + 5), (Row{2, 3, 4, 5, 2}));

  capture_stdout([&] { dravik_HybridTopo(&r.par, &r.msh); });
  // The face 2 3 4 lies between the two tetrahedra; the three other faces of the kept one are
  // boundary triangles that move to the hybrid part.
  EXPECT_EQ(r.msh.refhy, 7);
  EXPECT_EQ(r.msh.nfahy, 3);
  ASSERT_EQ(r.msh.nface, 7);
  EXPECT_EQ(Row(r.msh.bface[6], r.msh.bface[6] + 4), (Row{2, 3, 4, 7}));
  for (int t = 3; t < 6; ++t) EXPECT_EQ(r.msh.bface[t][0], 0);
  std::set<int> col(r.msh.colpoi, r.msh.colpoi + 5);
  EXPECT_EQ(col, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(r.msh.colpoi[0], 0);
  EXPECT_EQ(r.msh.colpoi[4], 0);
}

// The input side on prism_layer: the hybrid part read and the interface built.
void prism_input(Input& r) {
  const std::string path = prism_layer().write(".", "layer.mesh");
  capture_stdout([&] {
    EXPECT_EQ(r.read(path), nullptr);  // no hybrid domain: no hash
    dravik_HybridTopo(&r.par, &r.msh);
  });
}

TEST(Hybrid, PrismLayerTopFacesBecomeTheFrozenInterface) {
  WorkDir dir;
  Input r(prism_layer(), 20);
  prism_input(r);
  const DravikMesh& m = r.msh;
  EXPECT_EQ(m.nepri, 2);
  EXPECT_EQ(m.nequa, 4);
  EXPECT_EQ(m.refhy, 4);
  ASSERT_EQ(r.par.NbrKeepSurf, 1);
  EXPECT_EQ(r.par.KeepSurfId[0], 4);
  // Bottom triangles leave the mesh to adapt; the two top faces of the prisms join it.
  ASSERT_EQ(m.nface, 8);
  EXPECT_EQ(m.bface[0][0], 0);
  EXPECT_EQ(m.bface[1][0], 0);
  std::set<Row> added = {Row(m.bface[6], m.bface[6] + 4), Row(m.bface[7], m.bface[7] + 4)};
  EXPECT_EQ(added, (std::set<Row>{{5, 6, 8, 4}, {5, 7, 8, 4}}));
  // Interface numbers on the top vertices only.
  std::set<int> top;
  for (int v = 1; v <= 9; ++v) {
    if (v >= 5 && v <= 8)
      top.insert(m.colpoi[v - 1]);
    else
      EXPECT_EQ(m.colpoi[v - 1], 0) << v;
  }
  EXPECT_EQ(top, (std::set<int>{1, 2, 3, 4}));
  // The hybrid part in hybrid numbers.
  ASSERT_EQ(m.npohy, 8);
  for (int v = 1; v <= 8; ++v) {
    EXPECT_EQ(m.lpohy[kHy[v] - 1], v);
    EXPECT_EQ(m.colhy[kHy[v] - 1], m.colpoi[v - 1]);
    EXPECT_EQ(m.coohy[kHy[v] - 1][2], m.coord[v - 1][2]);
  }
  EXPECT_EQ(Row(m.priel[0], m.priel[0] + 6), (Row{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Row(m.priel[1], m.priel[1] + 6), (Row{1, 3, 7, 4, 6, 8}));
  ASSERT_EQ(m.nfahy, 2);
  std::set<Row> kept = {Row(m.bfahy[0], m.bfahy[0] + 4), Row(m.bfahy[1], m.bfahy[1] + 4)};
  EXPECT_EQ(kept, (std::set<Row>{{1, 3, 2, 1}, {1, 7, 3, 1}}));
  // A default run writes no dump.
  EXPECT_FALSE(std::filesystem::exists("hybrid.meshb"));
}

TEST(Hybrid, HybridPartDumpedOnlyWhenVerbose) {
  WorkDir dir;
  Input r(prism_layer(), 20);
  r.par.Verbose = 3;
  prism_input(r);
  ASSERT_TRUE(std::filesystem::exists("hybrid.meshb"));
  const ReadBack d = read_file("hybrid.meshb");
  EXPECT_EQ(d.ver.size(), 8u);
  EXPECT_EQ(d.pri.size(), 2u);
  EXPECT_EQ(d.qua.size(), 4u);
  std::multiset<int> refs;
  for (const Row& t : d.tri) refs.insert(t[3]);
  EXPECT_EQ(refs, (std::multiset<int>{1, 1, 4, 4}));
}

TEST(Hybrid, InterfaceThatDoesNotFitEndsTheRunWithMemoryCode) {
  WorkDir dir;
  Input r(prism_layer(), 7);  // room for one interface face, two are needed
  const std::string path = prism_layer().write(".", "layer.mesh");
  capture_stdout([&] { uti_FreeHybridHashTable(r.read(path)); });
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { dravik_HybridTopo(&r.par, &r.msh); }); });
  EXPECT_EQ(code, 5);
  EXPECT_NE(out.find("  ## ERROR: NOT ENOUGH SPACE TO STORE HYBRID MESH \n"), std::string::npos);
  EXPECT_EQ(r.msh.nface, 6);
  EXPECT_EQ(r.par.NbrKeepSurf, 0);
}

// The adapted mesh as a run would hand it to the final output: the tetrahedra on vertices 5..9
// renumbered 1..5, their interface numbers carried along, the live triangles with lfasu.
void adapt(Input& r) {
  DravikMesh& m = r.msh;
  std::vector<std::array<double, 3>> xyz;
  std::vector<int> col;
  for (int v = 5; v <= 9; ++v) {
    xyz.push_back({m.coord[v - 1][0], m.coord[v - 1][1], m.coord[v - 1][2]});
    col.push_back(m.colpoi[v - 1]);
  }
  m.npoin = 5;
  for (int i = 0; i < 5; ++i) {
    std::copy(xyz[i].begin(), xyz[i].end(), m.coord[i]);
    m.colpoi[i] = col[i];
  }
  const int tets[2][4] = {{1, 2, 4, 5}, {1, 4, 3, 5}};
  m.nelem = 2;
  for (int e = 0; e < 2; ++e) {
    std::copy(tets[e], tets[e] + 4, m.intmat[e]);
    m.coltet[e] = 1;  // the domain of the file's tetrahedra
  }
  int n = 0;
  for (int t = 0; t < m.nface; ++t) {
    if (m.bface[t][0] < 1) continue;
    for (int k = 0; k < 3; ++k) m.bface[n][k] = m.bface[t][k] - 4;
    m.lfasu[n] = m.bface[t][3];
    m.bface[n++][3] = 0;
  }
  m.nface = n;
}

TEST(Hybrid, MergedOutputPutsTheHybridVerticesFirst) {
  WorkDir dir;
  const FileMesh in = prism_layer();
  Input r(in, 20);
  prism_input(r);
  adapt(r);
  ASSERT_EQ(dravik_HybridWrite("merged.meshb", &r.msh), 1);
  const ReadBack out = read_file("merged.meshb");
  auto xyz = [&](int v) {
    return std::array<double, 3>{in.xyz[3 * v - 3], in.xyz[3 * v - 2], in.xyz[3 * v - 1]};
  };
  ASSERT_EQ(out.ver.size(), 9u);
  for (int v = 1; v <= 8; ++v) EXPECT_EQ(out.ver[kHy[v] - 1], xyz(v)) << v;
  EXPECT_EQ(out.ver[8], xyz(9));
  // Merged numbers of the file vertices: hybrid numbers, then the apex.
  auto hy = [](int v) { return v == 9 ? 9 : kHy[v]; };
  auto mapped = [&](int kwd) {
    std::vector<Row> res;
    for (Row x : in.rows.at(kwd)) {
      for (size_t k = 0; k + 1 < x.size(); ++k) x[k] = hy(x[k]);
      res.push_back(x);
    }
    return as_set(res);
  };
  // The adapted tetrahedra with the reference of their domain (all were written with 0).
  EXPECT_EQ(as_set(out.tet), mapped(ZmfTetrahedra));
  EXPECT_EQ(as_set(out.qua), mapped(ZmfQuadrilaterals));
  EXPECT_EQ(as_set(out.pri), mapped(ZmfPrisms));
  // The boundary: the bottom triangles back from the hybrid part, the sides of the tetrahedra,
  // and no interface triangle.
  EXPECT_EQ(as_set(out.tri), mapped(ZmfTriangles));
}

// The vertex numbers and the domains of the merged mesh come from the interface triangles and the
// record's domain colours, whatever colpoi holds elsewhere: a layer run leaves its layer levels
// (1, 2, ...) there, and the merge took each layer point for the interface vertex of that number.
TEST(Hybrid, MergedOutputMatchesOnlyTheInterfaceVerticesAndKeepsEachDomain) {
  WorkDir dir;
  Input r(prism_layer(), 20);
  prism_input(r);
  adapt(r);
  DravikMesh& m = r.msh;
  m.colpoi[4] = 2;  // the apex, off the interface, at a layer level
  // Two domains of user references 7 and 9 behind colours 1 and 2.
  m.mdomn = 2;
  m.MapRefDom = static_cast<kro_int2*>(std::calloc(2, sizeof(kro_int2)));
  m.MapRefDom[0][0] = 7;
  m.MapRefDom[1][0] = 9;
  m.coltet[1] = 2;
  ASSERT_EQ(dravik_HybridWrite("merged.mesh", &r.msh), 1);
  const ReadBack out = read_file("merged.mesh");
  ASSERT_EQ(out.ver.size(), 9u);
  EXPECT_EQ(out.ver[8], (std::array<double, 3>{0.5, 0.5, 2}));
  std::multiset<int> refs;
  for (const Row& t : out.tet) {
    EXPECT_EQ(t[3], 9) << "the apex is vertex 9";
    refs.insert(t[4]);
  }
  EXPECT_EQ(refs, (std::multiset<int>{7, 9}));
  // The version the mesh writers choose for a mesh of this size.
  std::ifstream text("merged.mesh");
  std::string word;
  int version = 0;
  text >> word >> version;
  EXPECT_EQ(word, "MeshVersionFormatted");
  EXPECT_EQ(version, 2);
}

// An adapted mesh that no longer meets the kept part vertex for vertex, where the kept part has
// its interface vertices, cannot be merged: the run ends with code 8 and writes nothing.
TEST(Hybrid, InterfaceThatNoLongerMatchesEndsTheRunWithTopologyCode) {
  const struct {
    const char* what;
    void (*change)(DravikMesh&);
  } cases[] = {
      {"an interface vertex moved", [](DravikMesh& m) { m.coord[0][2] += 0.01; }},
      {"two vertices on one interface vertex", [](DravikMesh& m) { m.colpoi[1] = m.colpoi[0]; }},
      {"an interface vertex without its number", [](DravikMesh& m) { m.colpoi[0] = 0; }},
      {"an interface triangle lost",
       [](DravikMesh& m) {
         for (int t = 0; t < m.nface; ++t)
           if (m.lfasu[t] == m.refhy) m.lfasu[t] = 3;
       }},
  };
  for (const auto& c : cases) {
    WorkDir dir;
    Input r(prism_layer(), 20);
    prism_input(r);
    adapt(r);
    c.change(r.msh);
    int code = 0;
    const std::string err = capture_stderr([&] {
      capture_stdout(
          [&] { code = host_jump([&] { dravik_HybridWrite("merged.meshb", &r.msh); }); });
    });
    EXPECT_EQ(code, 8) << c.what;
    EXPECT_NE(err.find("  ## ERROR: DRAVIK: HYBRID: THE ADAPTED MESH NO LONGER MEETS THE KEPT "
                       "DOMAINS ON THEIR INTERFACE"),
              std::string::npos)
        << c.what << "\n"
        << err;
    EXPECT_FALSE(std::filesystem::exists("merged.meshb")) << c.what;
  }
}

TEST(Hybrid, UnknownInterfaceVertexEndsTheRunWithTopologyCode) {
  WorkDir dir;
  Input r(prism_layer(), 20);
  prism_input(r);
  adapt(r);
  r.msh.colpoi[2] = 99;
  int code = 0;
  const std::string out = capture_stdout(
      [&] { code = host_jump([&] { dravik_HybridWrite("merged.meshb", &r.msh); }); });
  EXPECT_EQ(code, 8);
  EXPECT_EQ(out, "  ## ERROR: CANNOT FIND CORREPONDING VERTEX 99 \n");
  EXPECT_FALSE(std::filesystem::exists("merged.meshb"));
}

TEST(Hybrid, MergedOutputThatCannotBeCreatedIsReported) {
  WorkDir dir;
  Input r(prism_layer(), 20);
  prism_input(r);
  adapt(r);
  int ok = 1;
  const std::string out =
      capture_stdout([&] { ok = dravik_HybridWrite("no/such/dir/merged.meshb", &r.msh); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(out, " file : no/such/dir/merged.meshb not found, ignored for merge \n");
}

}  // namespace
