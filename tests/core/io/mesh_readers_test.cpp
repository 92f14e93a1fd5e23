// The kernel-callable readers of tetrahedral and surface mesh files.
#include "core/io/mesh_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "capture.h"
#include "tests/trellio/fixture.h"
#include "trellio/trellio.h"

using namespace trellio_test;
using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

namespace {

int len_of(const std::string& s) { return static_cast<int>(s.size()); }

// A small tetrahedral mesh: 5 vertices, 2 tetrahedra, 3 triangles.
std::string small_mesh(const std::string& name, int ver, int dim = 3, bool tets = true,
                       int bad_index = 0) {
  const std::string path = tmp(name);
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, dim);
  EXPECT_NE(h, 0);
  auto I = [&](int64_t v) { return v; };
  ZmfSetKwd(h, ZmfVertices, 5);
  for (int i = 0; i < 5; ++i) {
    const double x = 0.1 * (i + 1), y = 0.2 * i, z = 1.0 / 3.0;
    if (dim == 2)
      ver == 4 ? ZmfSetLin(h, ZmfVertices, x, y, I(i)) : ZmfSetLin(h, ZmfVertices, x, y, i);
    else
      ver == 4 ? ZmfSetLin(h, ZmfVertices, x, y, z, I(i)) : ZmfSetLin(h, ZmfVertices, x, y, z, i);
  }
  if (tets) {
    const int t[2][5] = {{1, 2, 3, 4, 0}, {2, 3, 4, 5 + bad_index, 0}};
    ZmfSetKwd(h, ZmfTetrahedra, 2);
    for (auto& e : t)
      ver == 4 ? ZmfSetLin(h, ZmfTetrahedra, I(e[0]), I(e[1]), I(e[2]), I(e[3]), I(e[4]))
               : ZmfSetLin(h, ZmfTetrahedra, e[0], e[1], e[2], e[3], e[4]);
  }
  const int f[3][4] = {{1, 2, 3, 11}, {1, 3, 4, 12}, {2, 4, 5, 13}};
  ZmfSetKwd(h, ZmfTriangles, 3);
  for (auto& e : f)
    ver == 4 ? ZmfSetLin(h, ZmfTriangles, I(e[0]), I(e[1]), I(e[2]), I(e[3]))
             : ZmfSetLin(h, ZmfTriangles, e[0], e[1], e[2], e[3]);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  return path;
}

TEST(TrellioMeshReaders, SizesOfARealMesh) {
  const std::string name = dravik::test::data_path("cube.mesh");
  int nv = 0, ne = 0, nf = 0, ok = 0;
  xmple_zmfmeshsize(name.c_str(), &nv, &ne, &nf, &ok, len_of(name));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(nv, 141);
  EXPECT_EQ(ne, 390);
  EXPECT_EQ(nf, 254);
}

TEST(TrellioMeshReaders, ReadsEveryVersionIntoKernelArrays) {
  for (int ver = 1; ver <= 4; ++ver) {
    SCOPED_TRACE(ver);
    const std::string name = small_mesh("k" + std::to_string(ver) + ".meshb", ver);
    int mpoin = 5, melem = 2, mface = 3, ndimn = 3, ok = 0;
    std::vector<double> coord(15);
    std::vector<int> intmat(8), bface(12, -5), lfasu(3);
    xmple_zmfreadmesh(name.c_str(), &ndimn, &mpoin, &melem, &mface, coord.data(), intmat.data(),
                      bface.data(), lfasu.data(), &ok, len_of(name));
    ASSERT_EQ(ok, 1);
    // A version-1 file gives its single-precision values.
    const double x5 = ver == 1 ? static_cast<float>(0.5) : 0.5;
    const double z = ver == 1 ? static_cast<double>(static_cast<float>(1.0 / 3.0)) : 1.0 / 3.0;
    EXPECT_EQ(coord[12], x5);
    EXPECT_EQ(coord[14], z);
    EXPECT_EQ(intmat, (std::vector<int>{1, 2, 3, 4, 2, 3, 4, 5}));
    EXPECT_EQ(bface, (std::vector<int>{1, 2, 3, -5, 1, 3, 4, -5, 2, 4, 5, -5}));
    EXPECT_EQ(lfasu, (std::vector<int>{11, 12, 13}));
  }
}

TEST(TrellioMeshReaders, RefusalsLeaveTheArraysAlone) {
  const std::string flat = small_mesh("flat.meshb", 2, 2);
  const std::string good = small_mesh("good.mesh", 2);
  const std::string bad = small_mesh("badidx.meshb", 2, 3, true, 4);
  struct {
    const char* what;
    std::string name;
    int mpoin, melem, mface;
    const char* out;
    const char* err;
  } cases[] = {
      {"two dimensions", flat, 5, 2, 3, "",
       "  ## ERROR: ZMFREADMESH: WRONG DIMENSION NUMBER. IGNORED\n"},
      {"one vertex more than expected", good, 4, 2, 3,
       "  ## ERROR: ZMFREADMESH: WRONG NUMBER OF POINTS 5 4\n", ""},
      {"other tetrahedra", good, 5, 3, 3,
       "  ## ERROR: ZMFREADMESH: WRONG NUMBER OF TETRAHEDRA 2 3\n", ""},
      {"other triangles", good, 5, 2, 2, "  ## ERROR: ZMFREADMESH: WRONG NUMBER OF TRIANGLE 3 2\n",
       ""},
      {"missing file", tmp("none.meshb"), 5, 2, 3, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int mpoin = c.mpoin, melem = c.melem, mface = c.mface, ndimn = 3, ok = 7;
    std::vector<double> coord(15, -1);
    std::vector<int> intmat(12, -1), bface(12, -1), lfasu(3, -1);
    std::string err;
    const std::string out = capture_stdout([&] {
      err = capture_stderr([&] {
        xmple_zmfreadmesh(c.name.c_str(), &ndimn, &mpoin, &melem, &mface, coord.data(),
                          intmat.data(), bface.data(), lfasu.data(), &ok, len_of(c.name));
      });
    });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(coord, std::vector<double>(15, -1));
    EXPECT_EQ(intmat, std::vector<int>(12, -1));
    EXPECT_EQ(lfasu, std::vector<int>(3, -1));
  }
  // A vertex number past the vertices fails the read.
  int mpoin = 5, melem = 2, mface = 3, ndimn = 3, ok = 7;
  std::vector<double> coord(15);
  std::vector<int> intmat(8), bface(12), lfasu(3);
  xmple_zmfreadmesh(bad.c_str(), &ndimn, &mpoin, &melem, &mface, coord.data(), intmat.data(),
                    bface.data(), lfasu.data(), &ok, len_of(bad));
  EXPECT_EQ(ok, 0);

  int nv = -1, ne = -1, nf = -1;
  const std::string err =
      capture_stderr([&] { xmple_zmfmeshsize(flat.c_str(), &nv, &ne, &nf, &ok, len_of(flat)); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err, "  ## ERROR: ZMFREADMESH: WRONG DIMENSION NUMBER. IGNORED, 2\n");
  EXPECT_EQ(nv, -1);
}

// Four vertices, vertex 3 holding `y`, and one tetrahedron.
std::string mesh_with_y(const std::string& name, int ver, double y) {
  const std::string path = tmp(name);
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, 3);
  EXPECT_NE(h, 0);
  ZmfSetKwd(h, ZmfVertices, 4);
  for (int i = 1; i <= 4; ++i) {
    const double yi = i == 3 ? y : 0.5 * i;
    ver == 4 ? ZmfSetLin(h, ZmfVertices, 0.25 * i, yi, 1.0, int64_t(0))
             : ZmfSetLin(h, ZmfVertices, 0.25 * i, yi, 1.0, 0);
  }
  ZmfSetKwd(h, ZmfTetrahedra, 1);
  ver == 4 ? ZmfSetLin(h, ZmfTetrahedra, int64_t(1), int64_t(2), int64_t(3), int64_t(4), int64_t(0))
           : ZmfSetLin(h, ZmfTetrahedra, 1, 2, 3, 4, 0);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  return path;
}

TEST(TrellioMeshReaders, NonFiniteCoordinatesFailTheReadInEveryEncoding) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    const char* ext;
    int ver;
  } files[] = {{".mesh", 1},  {".mesh", 2},  {".meshb", 1},
               {".meshb", 2}, {".meshb", 3}, {".meshb", 4}};
  for (const auto& f : files) {
    for (double y : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.75}) {
      const bool finite = std::isfinite(y);
      SCOPED_TRACE(std::string(f.ext) + " version " + std::to_string(f.ver) + " y " +
                   std::to_string(y));
      const std::string name = mesh_with_y("nonfinite" + std::to_string(f.ver) + f.ext, f.ver, y);
      int mpoin = 4, melem = 1, mface = 0, ndimn = 3, ok = 7;
      std::vector<double> coord(12);
      std::vector<int> intmat(4), bface(4), lfasu(1);
      xmple_zmfreadmesh(name.c_str(), &ndimn, &mpoin, &melem, &mface, coord.data(), intmat.data(),
                        bface.data(), lfasu.data(), &ok, len_of(name));
      EXPECT_EQ(ok, finite ? 1 : 0);
      if (finite) {
        EXPECT_EQ(coord[7], y);
      }
      ok = 7;
      zmfreadbacksurf(name.c_str(), &ndimn, &mpoin, &mface, coord.data(), bface.data(),
                      lfasu.data(), &ok, len_of(name));
      EXPECT_EQ(ok, finite ? 1 : 0);
    }
  }
}

TEST(TrellioMeshReaders, NamesAreTakenByLengthWithinTheBuffer) {
  const std::string name = small_mesh("named.meshb", 2);
  const std::string padded = name + "garbage";
  int nv = 0, ne = 0, nf = 0, ok = 0;
  xmple_zmfmeshsize(padded.c_str(), &nv, &ne, &nf, &ok, len_of(name));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(nv, 5);
  const std::string longer(600, 'a');
  xmple_zmfmeshsize(longer.c_str(), &nv, &ne, &nf, &ok, len_of(longer));
  EXPECT_EQ(ok, 0);
  xmple_zmfmeshsize(name.c_str(), &nv, &ne, &nf, &ok, -3);
  EXPECT_EQ(ok, 0);
}

TEST(TrellioMeshReaders, SurfaceFilesWithoutTetrahedra) {
  const std::string name = small_mesh("surf.meshb", 2, 3, false);
  int mpoin = 5, melem = 0, mface = 3, ndimn = 3, ok = 0;
  std::vector<double> coord(15);
  std::vector<int> intmat(4, -9), bface(12, 0), lfasu(3);
  xmple_zmfreadmesh(name.c_str(), &ndimn, &mpoin, &melem, &mface, coord.data(), intmat.data(),
                    bface.data(), lfasu.data(), &ok, len_of(name));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(intmat, std::vector<int>(4, -9));

  ok = 0;
  std::fill(lfasu.begin(), lfasu.end(), 0);
  zmfreadbacksurf(name.c_str(), &ndimn, &mpoin, &mface, coord.data(), bface.data(), lfasu.data(),
                  &ok, len_of(name));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(lfasu, (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(bface[10], 5);

  mface = 4;
  const std::string out = capture_stdout([&] {
    zmfreadbacksurf(name.c_str(), &ndimn, &mpoin, &mface, coord.data(), bface.data(), lfasu.data(),
                    &ok, len_of(name));
  });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(out, "  ## ERROR: ZMFREADBACKSURF: WRONG NUMBER OF TRIANGLE 3 4\n");
}

}  // namespace
