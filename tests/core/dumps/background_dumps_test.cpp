// The background surface and metric that a preprocessing run leaves for later runs.
#include "core/dumps/background_dumps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/io/writer_fixture.h"

namespace background_dumps_test {

using namespace writer_test;
using dravik::test::capture_stdout;

namespace {

TEST(BackgroundDumps, SurfaceInBoundaryNumbers) {
  SmallMesh s;
  // Face 6 deleted; edge (2, 5) ends at a vertex without boundary row.
  s.bface[4 * 5] = 0;
  Record r({{1, 2, 9}, {2, 5, 4}});
  for (int b = 0; b < s.nboun; ++b)
    for (int k = 0; k < 3; ++k) s.bconr[5 * b + 2 + k] = 0.1 * (b + 1) + k;
  const std::string name = tmp("bak.meshb");
  int result = -1;
  const std::string out = capture_stdout([&] {
    result = zmfwrtbaksurf(r.izor(), name.c_str(), &s.ndimn, &s.nboun, &s.mface, s.bconi.data(),
                           s.bconr.data(), s.lpoib.data(), s.coord.data(), s.bface.data(),
                           s.bfaref.data(), len_of(name));
  });
  ASSERT_EQ(result, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, mpoin=5\n");
  const MeshBack m = read_mesh(name);
  ASSERT_TRUE(m.opened);
  const int verts[5] = {1, 2, 3, 4, 6};
  ASSERT_EQ(m.xyz.size(), 15u);
  for (int b = 0; b < 5; ++b)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.xyz[3 * b + k], s.coord[3 * (verts[b] - 1) + k]);
  EXPECT_EQ(m.vref, (std::vector<int>{0, 0, 0, 7, 5}));
  EXPECT_EQ(m.tris,
            (std::vector<int>{1, 3, 4, 11, 1, 4, 2, 11, 1, 2, 3, 12, 5, 4, 3, 13, 5, 3, 2, 13}));
  EXPECT_EQ(m.edges, (std::vector<int>{1, 2, 9}));
  EXPECT_EQ(m.corners, (std::vector<int>{1}));

  int ver = 0, dim = 0;
  const int64_t h2 = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(h2, 0);
  EXPECT_EQ(ZmfStatKwd(h2, ZmfNormals), 5);
  ASSERT_EQ(ZmfStatKwd(h2, ZmfNormalAtVertices), 5);
  ZmfGotoKwd(h2, ZmfNormals);
  for (int b = 0; b < 5; ++b) {
    double n[3];
    ZmfGetLin(h2, ZmfNormals, &n[0], &n[1], &n[2]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(n[k], 0.1 * (b + 1) + k);
  }
  ZmfGotoKwd(h2, ZmfNormalAtVertices);
  for (int b = 1; b <= 5; ++b) {
    int p[2];
    ZmfGetLin(h2, ZmfNormalAtVertices, &p[0], &p[1]);
    EXPECT_EQ(p[0], b);
    EXPECT_EQ(p[1], b);
  }
  ZmfCloseMesh(h2);
}

TEST(BackgroundDumps, MetricAtTheBoundaryRowsInFileOrder) {
  SmallMesh s;
  std::vector<double> met(6 * 6);
  for (int v = 0; v < 6; ++v)
    for (int k = 0; k < 6; ++k) met[6 * v + k] = 10 * (v + 1) + k;
  const std::string name = tmp("bak.solb");
  int result = -1;
  const std::string out = capture_stdout([&] {
    result = zmfwrtbakmet(name.c_str(), &s.ndimn, &s.mpoin, &s.nboun, s.bconi.data(), met.data(),
                          len_of(name));
  });
  ASSERT_EQ(result, DRAVIK_WRITE_OK);
  EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, netot=1, mpoin=5\n");
  const SolBack b = read_sol(name);
  ASSERT_EQ(b.lines, 5);
  EXPECT_EQ(b.ver, 2);
  EXPECT_EQ(b.kinds, (std::vector<int>{ZmfSymMat}));
  const int verts[5] = {1, 2, 3, 4, 6};
  for (int r = 0; r < 5; ++r) {
    const double base = 10.0 * verts[r];
    const std::vector<double> file = {base, base + 1, base + 3, base + 2, base + 4, base + 5};
    EXPECT_EQ(std::vector<double>(b.values.begin() + 6 * r, b.values.begin() + 6 * r + 6), file);
  }
}

TEST(BackgroundDumps, FailuresAreReported) {
  SmallMesh s;
  std::vector<double> met(36, 1.0);
  expect_failures_reported("bak.meshb", [&](const char* n, int len) {
    return zmfwrtbaksurf(nullptr, n, &s.ndimn, &s.nboun, &s.mface, s.bconi.data(), s.bconr.data(),
                         s.lpoib.data(), s.coord.data(), s.bface.data(), s.bfaref.data(), len);
  });
  expect_failures_reported("bak.solb", [&](const char* n, int len) {
    return zmfwrtbakmet(n, &s.ndimn, &s.mpoin, &s.nboun, s.bconi.data(), met.data(), len);
  });
}

}  // namespace
}  // namespace background_dumps_test
