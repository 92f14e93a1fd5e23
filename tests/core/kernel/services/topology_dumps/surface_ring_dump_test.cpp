#include "core/kernel/services/topology_dumps/surface_ring_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/io/writer_frame.h"
#include "tests/core/dumps/dump_readback.h"

namespace {

// A strip of four triangles: t1 (1,2,3), t2 (2,4,3), t3 (3,4,5), t4 (4,6,5); across edge k
// (opposite vertex k) the neighbour, 0 on the border.
struct Strip {
  int npoin = 6, nface = 4, ndimn = 3;
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0};
  std::vector<int> bface = {1, 2, 3, 0, 2, 4, 3, 0, 3, 4, 5, 0, 4, 6, 5, 0};
  std::vector<int> fsufa = {2, 0, 0, 0, 3, 1, 0, 0, 4, 0, 2, 0, 0, 3, 0, 0};
  std::vector<int> lfasu = {1, 2, 3, 4};
};

TEST(SurfaceRingDump, TrianglesBeyondTheRingsLoseTheirFirstVertex) {
  Strip s;
  const int iface = 2;
  struct Row {
    int nlevl;
    std::vector<double> first;  // first vertex of each triangle line
    const char* count;
  };
  // The ring search always takes the starting triangle's edge neighbours, so 0 rings read as 1.
  const std::vector<Row> rows = {
      {0, {1, 2, 3, 0}, ". number of faces printed 3 nlevel = 0 ierro = 0 \n"},
      {1, {1, 2, 3, 0}, ". number of faces printed 3 nlevel = 1 ierro = 0 \n"},
      {2, {1, 2, 3, 4}, ". number of faces printed 4 nlevel = 2 ierro = 0 \n"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.nlevl);
    const std::string path = dravik::test::temp_dir() + "/ring.meshb";
    int rc = -1;
    const std::string out = dravik::test::capture_stdout([&] {
      rc = zmfwrtdebugsurf(path.c_str(), nullptr, &s.ndimn, &s.npoin, &s.nface, s.coord.data(),
                           s.bface.data(), s.fsufa.data(), s.lfasu.data(), &r.nlevl, &iface,
                           static_cast<int>(path.size()));
    });
    ASSERT_EQ(rc, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + path + " Mesh ndimn=3, mpoin=6, melem=0, mface=4\n" + r.count);
    const auto b = dump_test::read_back(path);
    EXPECT_EQ(b.order, (std::vector<int>{ZmfVertices, ZmfTriangles}));
    ASSERT_EQ(b.of(ZmfTriangles).size(), 4u);
    std::vector<double> first;
    for (const auto& t : b.of(ZmfTriangles)) first.push_back(t[0]);
    EXPECT_EQ(first, r.first);
    EXPECT_EQ(b.of(ZmfTriangles)[3], (std::vector<double>{r.first[3], 6, 5, 4}));
  }
}

}  // namespace
