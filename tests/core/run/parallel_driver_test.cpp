// The checks of the process-parallel run at its gathers: a piece that does not hold what its
// writer wrote is not this run's, and a gathered mesh with a tetrahedron of no positive volume
// is no result.
#include "core/run/parallel_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "capture.h"
#include "host_jump.h"
#include "tests/core/io/work_dir.h"
#include "trellio/trellio.h"

// A namespace of its own: the test programs are built as unity sources.
namespace parallel_driver_test {
namespace {

// The unit tetrahedron and, when inverted, a second one beside it with two vertices swapped.
void write_two_tetrahedra(const std::string& name, bool inverted) {
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  ZmfSetKwd(h, ZmfVertices, 5);
  const double x[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (const auto& p : x) ZmfSetLin(h, ZmfVertices, p[0], p[1], p[2], 0);
  ZmfSetKwd(h, ZmfTetrahedra, 2);
  ZmfSetLin(h, ZmfTetrahedra, 1, 2, 3, 4, 1);
  // (2, 3, 4, 5) has the volume 2/6 in this order, (2, 4, 3, 5) the volume -2/6.
  if (inverted)
    ZmfSetLin(h, ZmfTetrahedra, 2, 4, 3, 5, 1);
  else
    ZmfSetLin(h, ZmfTetrahedra, 2, 3, 4, 5, 1);
  ZmfCloseMesh(h);
}

TEST(ParallelDriver, GatheredMeshWithAnInvertedTetrahedronIsCounted) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  write_two_tetrahedra("good.meshb", false);
  write_two_tetrahedra("bad.meshb", true);
  EXPECT_EQ(dravik::detail::unusable_tetrahedra("good.meshb"), 0);
  EXPECT_EQ(dravik::detail::unusable_tetrahedra("bad.meshb"), 1);
  EXPECT_EQ(dravik::detail::unusable_tetrahedra("missing.meshb"), -1);
  const std::string cube = dravik::test::data_path("cube.mesh");
  EXPECT_EQ(dravik::detail::unusable_tetrahedra(cube), 0);
}

TEST(ParallelDriver, APieceNotHoldingWhatItsWriterWroteEndsTheRun) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  write_two_tetrahedra("p.1.meshb", false);
  write_two_tetrahedra("p.2.meshb", false);
  const int list[2] = {1, 2};
  const struct {
    std::map<int, int> written;
    int code;
  } cases[] = {
      {{{1, 2}, {2, 2}}, 0},
      {{{1, 2}, {2, 3}}, DRAVIK_EXIT_INTERNAL},  // another run's piece under the name
      {{{1, 2}}, DRAVIK_EXIT_INTERNAL},          // a piece no writer of this run wrote
  };
  for (const auto& c : cases) {
    int code = -1;
    const std::string err = dravik::test::capture_stderr([&] {
      code = dravik::test::host_jump(
          [&] { dravik::detail::check_pieces_are_ours("p", 2, list, c.written); });
    });
    EXPECT_EQ(code, c.code) << err;
    if (c.code != 0) {
      EXPECT_NE(err.find("PIECE p.2 HOLDS 2 TETRAHEDRA"), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace parallel_driver_test
