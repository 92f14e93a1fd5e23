// Partition mesh files read back through the mesh-file library, and the faces between parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "fixture.h"
#include "host_jump.h"
#include "in_folder.h"
#include "pintaro/pintaro.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using pintaro_test::Mesh;

// Face i of a tetrahedron, local vertices from 0, as the files store it.
constexpr int kFace[4][3] = {{3, 2, 1}, {2, 3, 0}, {1, 0, 3}, {0, 1, 2}};

struct ReadBack {
  int dim = 0;
  std::vector<std::array<int, 5>> tets;
  std::vector<std::array<int, 4>> tris;
  int nver = 0;
};

ReadBack read_mesh(const std::string& name) {
  ReadBack r;
  int ver = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &r.dim);
  EXPECT_NE(h, 0) << name;
  if (!h) return r;
  r.nver = static_cast<int>(ZmfStatKwd(h, ZmfVertices));
  const int64_t nt = ZmfStatKwd(h, ZmfTetrahedra);
  if (nt > 0 && ZmfGotoKwd(h, ZmfTetrahedra))
    for (int64_t i = 0; i < nt; i++) {
      std::array<int, 5> t{};
      ZmfGetLin(h, ZmfTetrahedra, &t[0], &t[1], &t[2], &t[3], &t[4]);
      r.tets.push_back(t);
    }
  const int64_t nf = ZmfStatKwd(h, ZmfTriangles);
  if (nf > 0 && ZmfGotoKwd(h, ZmfTriangles))
    for (int64_t i = 0; i < nf; i++) {
      std::array<int, 4> t{};
      ZmfGetLin(h, ZmfTriangles, &t[0], &t[1], &t[2], &t[3]);
      r.tris.push_back(t);
    }
  ZmfCloseMesh(h);
  return r;
}

std::vector<int> two_halves(const Mesh& m) {
  std::vector<int> part(m.nelt + 1, 0);
  for (int e = 1; e <= m.nelt; e++) part[e] = e <= m.nelt / 2 ? 1 : 2;
  return part;
}

TEST(PintaroMeshFiles, LevelEntersTheNameAndBoundaryFacesCarryTheirTetrahedronsPart) {
  const std::string dir = dravik::test::temp_dir();
  dravik::test::InFolder in(dir);
  Mesh m = pintaro_test::lattice(2, 2, 1);
  const std::vector<int> part = two_halves(m);
  struct {
    int lvl;
    const char* file;
  } cases[] = {{1, "partitions.1.meshb"}, {0, "partitions.meshb"}, {-1, "partitions.meshb"}};
  for (const auto& c : cases) {
    std::filesystem::remove(c.file);
    capture_stdout([&] {
      Pnt_WriteMeshPartitions("partitions", 1, c.lvl, 0, 3, 4, m.nver, m.crd.data(), m.nelt,
                              m.elt.data(), m.voi.data(), part.data());
    });
    ASSERT_TRUE(std::filesystem::exists(c.file)) << c.lvl;
    const ReadBack r = read_mesh(c.file);
    EXPECT_EQ(r.nver, m.nver);
    ASSERT_EQ(static_cast<int>(r.tets.size()), m.nelt);
    for (int e = 1; e <= m.nelt; e++) EXPECT_EQ(r.tets[e - 1][4], part[e]) << e;
    // Brute force: every face without neighbour, with its tetrahedron's part.
    std::vector<std::array<int, 4>> expect;
    for (int e = 1; e <= m.nelt; e++)
      for (int i = 0; i < 4; i++)
        if (m.v(e)[i] <= 0)
          expect.push_back(
              {m.e(e)[kFace[i][0]], m.e(e)[kFace[i][1]], m.e(e)[kFace[i][2]], part[e]});
    EXPECT_EQ(r.tris, expect);
  }
}

TEST(PintaroMeshFiles, PlaneTrianglesAreWrittenWithTwoCoordinatesAndNoTetrahedra) {
  const std::string dir = dravik::test::temp_dir();
  dravik::test::InFolder in(dir);
  Mesh m;
  m.dim = 2, m.nnod = 3;
  for (int i = 0; i < 4; i++) m.add_vertex(i % 2, i / 2, 0);
  m.add_element(1, 2, 4, 0);
  m.add_element(1, 4, 3, 0);
  const std::vector<int> part{0, 1, 2};
  capture_stdout([&] {
    Pnt_WriteMeshPartitions("plane", 0, 0, 0, 2, 3, m.nver, m.crd.data(), m.nelt, m.elt.data(),
                            m.voi.data(), part.data());
  });
  const ReadBack r = read_mesh("plane.meshb");
  EXPECT_EQ(r.dim, 2);
  EXPECT_TRUE(r.tets.empty());
  EXPECT_EQ(r.tris, (std::vector<std::array<int, 4>>{{1, 2, 4, 1}, {1, 4, 3, 2}}));
}

TEST(PintaroMeshFiles, ANameThatDoesNotFitIsRefusedWithTheFileCode) {
  const std::string dir = dravik::test::temp_dir();
  dravik::test::InFolder in(dir);
  Mesh m = pintaro_test::lattice(1, 1, 1);
  const std::vector<int> part(m.nelt + 1, 1);
  const std::string name(510, 'p');  // fits alone, not with ".1.meshb"
  int code = 0;
  capture_stderr([&] {
    code = dravik::test::host_jump([&] {
      Pnt_WriteMeshPartitions(name.c_str(), 0, 1, 0, 3, 4, m.nver, m.crd.data(), m.nelt,
                              m.elt.data(), m.voi.data(), part.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_IO);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(PintaroMeshFiles, AFileThatCannotBeOpenedEndsWithTheFileCode) {
  Mesh m = pintaro_test::lattice(1, 1, 1);
  const std::vector<int> part(m.nelt + 1, 1);
  int code = 0;
  const std::string err = capture_stderr([&] {
    code = dravik::test::host_jump([&] {
      Geo_WriteMeshFromArray("/nonexistent-folder/x", 1, 0, 3, m.nver, m.crd.data(), nullptr,
                             m.nelt, m.elt.data(), part.data(), 0, nullptr, nullptr, 0, nullptr,
                             nullptr, 0, nullptr);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_IO);
  EXPECT_NE(err.find("  ## ERROR: Cannot open mesh file /nonexistent-folder/x.meshb ! "),
            std::string::npos);
}

TEST(PintaroMeshFiles, TheEntryWritesTheFirstCutOnlyWithALevel) {
  const std::string dir = dravik::test::temp_dir();
  dravik::test::InFolder in(dir);
  Mesh m = pintaro_test::lattice(2, 2, 2);
  for (const int lvl : {0, 1}) {
    std::vector<int> col(m.nelt + 1, 0);
    capture_stdout([&] {
      Pnt_SetPartitionsFromRenumbering(6, lvl, 1, 2, 3, 4, m.nver, m.crd.data(), m.nelt,
                                       m.elt.data(), m.voi.data(), col.data(), m.nelt, nullptr);
    });
    EXPECT_EQ(std::filesystem::exists("partitions_Brut.meshb"), lvl == 1) << lvl;
    EXPECT_FALSE(std::filesystem::exists("partitions.meshb"));  // only above verbosity 7
  }
  const ReadBack r = read_mesh("partitions_Brut.meshb");
  EXPECT_EQ(static_cast<int>(r.tets.size()), m.nelt);
}

TEST(PintaroInterfaceFaces, EachFaceBetweenPartsOnceSmallestVertexFirstSameOrientation) {
  Mesh m = pintaro_test::lattice(3, 2, 2);
  std::vector<int> ref(m.nelt + 1);
  for (int e = 1; e <= m.nelt; e++) ref[e] = 1 + (e * 7) % 3;
  int nf = 0, nv = 0, *fac = nullptr, *fref = nullptr, *vref = nullptr;
  double* crd = nullptr;
  const std::string out = capture_stdout([&] {
    Pnt_SetInterfacesFacesMesh(m.nver, m.crd.data(), m.nelt, m.elt.data(), m.voi.data(), ref.data(),
                               &nf, &fac, &fref, &nv, &crd, &vref);
  });
  // Brute force over the neighbour pairs.
  std::vector<std::array<int, 3>> expect;
  std::vector<int> used;
  for (int e = 1; e <= m.nelt; e++)
    for (int i = 0; i < 4; i++) {
      const int f = m.v(e)[i];
      if (f > e && ref[f] != ref[e]) {
        expect.push_back({m.e(e)[kFace[i][0]], m.e(e)[kFace[i][1]], m.e(e)[kFace[i][2]]});
        for (int k = 0; k < 3; k++) used.push_back(m.e(e)[kFace[i][k]]);
      }
    }
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  ASSERT_EQ(nf, static_cast<int>(expect.size()));
  ASSERT_EQ(nv, static_cast<int>(used.size()));
  EXPECT_NE(out.find("  Count " + std::to_string(nv) + " interface vertices and " +
                     std::to_string(nf) + " interface faces"),
            std::string::npos);
  int rotated = 0;
  for (int f = 1; f <= nf; f++) {
    const int* t = fac + 4 * f;
    EXPECT_LT(t[0], t[1]);
    EXPECT_LT(t[0], t[2]);
    const std::array<int, 3> back{vref[t[0]], vref[t[1]], vref[t[2]]};
    const std::array<int, 3>& e = expect[f - 1];
    // A rotation of the original face, never a reflection.
    const bool same = back == e || back == std::array<int, 3>{e[1], e[2], e[0]} ||
                      back == std::array<int, 3>{e[2], e[0], e[1]};
    EXPECT_TRUE(same) << f;
    rotated += back != e;
    for (int k = 0; k < 3; k++)
      for (int d = 0; d < 3; d++) EXPECT_EQ(crd[3 * t[k] + d], m.crd[3 * back[k] + d]);
  }
  EXPECT_GT(rotated, 0);  // the fixture exercises the rotation
  free(fac), free(fref), free(crd), free(vref);
}

TEST(PintaroInterfaceFaces, OneReferenceGivesNoFaceAndACountLineOfZeros) {
  Mesh m = pintaro_test::lattice(2, 1, 1);
  std::vector<int> ref(m.nelt + 1, 4);
  int nf = -1, nv = -1, *fac = nullptr, *fref = nullptr, *vref = nullptr;
  double* crd = nullptr;
  const std::string out = capture_stdout([&] {
    Pnt_SetInterfacesFacesMesh(m.nver, m.crd.data(), m.nelt, m.elt.data(), m.voi.data(), ref.data(),
                               &nf, &fac, &fref, &nv, &crd, &vref);
  });
  EXPECT_EQ(nf, 0);
  EXPECT_EQ(nv, 0);
  EXPECT_NE(out.find("  Count 0 interface vertices and 0 interface faces"), std::string::npos);
  free(fac), free(fref), free(crd), free(vref);
}

}  // namespace
