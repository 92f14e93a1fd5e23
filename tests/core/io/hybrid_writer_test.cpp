// The hybrid mesh writer of the boundary-layer kit: every element kind with its colour (volume
// colours written one lower), pyramids in the file's node order, empty kinds left out.
#include "core/io/mesh_writers.h"

#include "writer_fixture.h"

namespace {

using writer_test::len_of;
using writer_test::tmp;

// Rows of keyword kwd as written: nv nodes then the reference.
std::vector<int> rows_of(const std::string& path, int kwd, int nv, int64_t* count) {
  int ver = 0, dim = 0;
  std::vector<int> out;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return out;
  *count = ZmfStatKwd(h, kwd);
  if (*count > 0 && ZmfGotoKwd(h, kwd))
    for (int64_t i = 0; i < *count; ++i) {
      int v[9] = {};
      if (nv == 4) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4]);
      if (nv == 5) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
      if (nv == 6) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
      if (nv == 3) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3]);
      out.insert(out.end(), v, v + nv + 1);
    }
  ZmfCloseMesh(h);
  return out;
}

TEST(HybridWriter, WritesEveryKindWithItsColour) {
  const int ndimn = 3, np = 9, ne = 1, npyr = 1, npri = 1, nhex = 0, nf = 1, nq = 1;
  std::vector<double> coord(3 * np);
  for (int i = 0; i < 3 * np; ++i) coord[i] = 0.5 * i;
  const std::vector<int> colpoi = {1, 1, 1, 0, 0, 0, 0, 0, 2};
  const std::vector<int> tet = {1, 2, 3, 4}, coltet = {3};
  const std::vector<int> pyr = {1, 2, 3, 4, 5}, colpyr = {4};
  const std::vector<int> pri = {1, 2, 3, 6, 7, 8}, colpri = {6};
  const std::vector<int> bface = {1, 3, 2, 0}, lfasu = {5};
  const std::vector<int> quael = {1, 2, 7, 6}, colqua = {8};
  const std::string name = tmp("hybrid.meshb");
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(zmfwrtmshgeobloom(nullptr, name.c_str(), &ndimn, &np, &ne, &npyr, &npri, &nhex, &nf,
                                &nq, coord.data(), colpoi.data(), tet.data(), coltet.data(),
                                pyr.data(), colpyr.data(), pri.data(), colpri.data(), nullptr,
                                nullptr, bface.data(), lfasu.data(), quael.data(), colqua.data(),
                                len_of(name)),
              DRAVIK_WRITE_OK);
  });
  int64_t n = 0;
  EXPECT_EQ(rows_of(name, ZmfTetrahedra, 4, &n), (std::vector<int>{1, 2, 3, 4, 2}));
  EXPECT_EQ(rows_of(name, ZmfPyramids, 5, &n), (std::vector<int>{1, 4, 5, 2, 3, 3}));
  EXPECT_EQ(rows_of(name, ZmfPrisms, 6, &n), (std::vector<int>{1, 2, 3, 6, 7, 8, 5}));
  EXPECT_EQ(rows_of(name, ZmfTriangles, 3, &n), (std::vector<int>{1, 3, 2, 5}));
  EXPECT_EQ(rows_of(name, ZmfQuadrilaterals, 4, &n), (std::vector<int>{1, 2, 7, 6, 8}));
  n = -1;
  rows_of(name, ZmfHexahedra, 4, &n);
  EXPECT_EQ(n, 0);
}

}  // namespace
