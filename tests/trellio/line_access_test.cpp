#include <gtest/gtest.h>

#include "capture.h"
#include "trellio/trellio.h"

TEST(Smoke, OpensCube) {
  int ver = 0, dim = 0;
  int64_t m = ZmfOpenMesh(dravik::test::data_path("cube.mesh").c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(m, 0);
  EXPECT_EQ(ZmfStatKwd(m, ZmfVertices), 141);
  EXPECT_EQ(ZmfCloseMesh(m), 1);
}
