// The quadrilateral surface writer: rows with a repeated vertex (or a 0 last) are triangles
// without their repeat, the others quadrilaterals, each in row order with its reference; the
// caller's rows are left as they were.
#include "core/io/quad_writers.h"

#include "writer_fixture.h"

namespace {

using writer_test::len_of;
using writer_test::read_mesh;
using writer_test::tmp;

std::vector<int> quads_of(const std::string& path) {
  int ver = 0, dim = 0;
  std::vector<int> q;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return q;
  const int64_t n = ZmfStatKwd(h, ZmfQuadrilaterals);
  if (n > 0 && ZmfGotoKwd(h, ZmfQuadrilaterals))
    for (int64_t i = 0; i < n; ++i) {
      int v[5] = {};
      ZmfGetLin(h, ZmfQuadrilaterals, &v[0], &v[1], &v[2], &v[3], &v[4]);
      q.insert(q.end(), v, v + 5);
    }
  ZmfCloseMesh(h);
  return q;
}

TEST(QuadWriter, RowsSplitIntoQuadrilateralsAndTriangles) {
  const int ndimn = 3, mpoin = 9, mface = 5;
  std::vector<double> coord(3 * mpoin);
  for (int i = 0; i < 3 * mpoin; ++i) coord[i] = 0.25 * i;
  std::vector<int> bface = {5, 8, 8, 9, 1, 2, 3, 4, 4, 6, 7, 4, 2, 3, 6, 0, 7, 7, 8, 9};
  const std::vector<int> rows = bface;
  const std::vector<int> lfasu = {10, 20, 30, 40, 50};
  const std::string name = tmp("quad.meshb");
  const std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(zmfwrtquad(name.c_str(), &ndimn, &mpoin, &mface, coord.data(), bface.data(),
                         lfasu.data(), len_of(name)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + name + " Mesh  ndimn=3, mpoin=9, mface=5 \n");
  EXPECT_EQ(bface, rows);
  const auto back = read_mesh(name);
  ASSERT_TRUE(back.opened);
  EXPECT_EQ(back.xyz, coord);
  EXPECT_EQ(quads_of(name), (std::vector<int>{1, 2, 3, 4, 20}));
  EXPECT_EQ(back.tris,
            (std::vector<int>{5, 8, 9, 10, 4, 6, 7, 30, 2, 3, 6, 40, 7, 8, 9, 50}));
}

TEST(QuadWriter, AFileThatCannotBeCreatedIsReported) {
  const int ndimn = 3, mpoin = 0, mface = 0;
  const std::string name = tmp("no/such/dir/quad.meshb");
  std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(zmfwrtquad(name.c_str(), &ndimn, &mpoin, &mface, nullptr, nullptr, nullptr,
                         len_of(name)),
              DRAVIK_WRITE_NOT_CREATED);
  });
  EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE "), std::string::npos) << out;
}

}  // namespace
