#include "core/dumps/volume_dumps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::capture_stdout;

// Two tetrahedra on the face (1, 2, 3), with two of their boundary triangles.
struct Pair {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1};
  std::vector<int> intmat = {1, 2, 3, 4, 1, 3, 2, 5};
  std::vector<int> coltet = {3, 8};
  std::vector<int> bface = {1, 2, 4, 1, 1, 3, 5, 2};
  std::vector<int> lfasu = {11, 12};
};

struct ReadBack {
  std::vector<double> xyz;
  std::vector<int> vref, tri, tet;
};

ReadBack read_back(const std::string& name) {
  ReadBack r;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
  EXPECT_NE(h, 0) << name;
  if (h == 0) return r;
  EXPECT_EQ(dim, 3);
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), nt = ZmfStatKwd(h, ZmfTriangles),
                ne = ZmfStatKwd(h, ZmfTetrahedra);
  ZmfGotoKwd(h, ZmfVertices);
  for (int64_t i = 0; i < nv; ++i) {
    double x[3];
    int ref;
    ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &ref);
    r.xyz.insert(r.xyz.end(), x, x + 3);
    r.vref.push_back(ref);
  }
  ZmfGotoKwd(h, ZmfTriangles);
  for (int64_t i = 0; i < nt; ++i) {
    int v[4];
    ZmfGetLin(h, ZmfTriangles, &v[0], &v[1], &v[2], &v[3]);
    r.tri.insert(r.tri.end(), v, v + 4);
  }
  ZmfGotoKwd(h, ZmfTetrahedra);
  for (int64_t i = 0; i < ne; ++i) {
    int v[5];
    ZmfGetLin(h, ZmfTetrahedra, &v[0], &v[1], &v[2], &v[3], &v[4]);
    r.tet.insert(r.tet.end(), v, v + 5);
  }
  ZmfCloseMesh(h);
  return r;
}

TEST(VolumeDumps, ColouredMeshReadsBack) {
  Pair p;
  const std::string name = dravik::test::temp_dir() + "/pair.meshb";
  const int ndimn = 3, np = 5, ne = 2, nf = 2;
  int rc = -1;
  const std::string out = capture_stdout([&] {
    rc = zmfwrtmsh6(name.c_str(), &ndimn, &np, &ne, &nf, p.coord.data(), p.intmat.data(),
                    p.coltet.data(), p.bface.data(), p.lfasu.data(), static_cast<int>(name.size()));
  });
  ASSERT_EQ(rc, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=5, melem=2, mface=2  \n");
  const ReadBack r = read_back(name);
  EXPECT_EQ(r.xyz, p.coord);
  EXPECT_EQ(r.vref, std::vector<int>(5, 0));
  EXPECT_EQ(r.tri, (std::vector<int>{1, 2, 4, 11, 1, 3, 5, 12}));
  EXPECT_EQ(r.tet, (std::vector<int>{1, 2, 3, 4, 3, 1, 3, 2, 5, 8}));
}

TEST(VolumeDumps, UncolouredDumpAndFailedCreation) {
  Pair p;
  const std::string dir = dravik::test::temp_dir();
  const int ndimn = 3, np = 5, ne = 2, nf = 2;
  const std::string name = dir + "/pair2.mesh";
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmsh2(name.c_str(), &ndimn, &np, &ne, &nf, p.coord.data(), p.intmat.data(),
                         p.bface.data(), p.lfasu.data(), static_cast<int>(name.size())),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(read_back(name).tet, (std::vector<int>{1, 2, 3, 4, 0, 1, 3, 2, 5, 0}));

  const std::string bad = dir + "/nodir/pair.meshb";
  int rc = -1;
  const std::string out = capture_stdout([&] {
    rc = zmfwrtmsh6(bad.c_str(), &ndimn, &np, &ne, &nf, p.coord.data(), p.intmat.data(),
                    p.coltet.data(), p.bface.data(), p.lfasu.data(), static_cast<int>(bad.size()));
  });
  EXPECT_EQ(rc, DRAVIK_WRITE_NOT_CREATED);
  EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE "), std::string::npos) << out;
}

}  // namespace
