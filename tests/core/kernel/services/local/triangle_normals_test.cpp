#include "core/kernel/services/local/triangle_normals.h"

#include <gtest/gtest.h>

namespace {

TEST(TriangleNormals, UnitNormalAreaAndDegenerateFlag) {
  int ndimn = 3, nnode = 4, npoin = 4, ierro = -1;
  const double crd[12] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 4, 0, 0};
  const double eps = 1e-15;
  int tri[3] = {1, 2, 3};
  double nrm[3], air = 0;
  getnrm2(&ndimn, &nnode, &npoin, crd, tri, nrm, &air, &eps, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_DOUBLE_EQ(air, 2.0);
  EXPECT_DOUBLE_EQ(nrm[2], 1.0);
  int line[3] = {1, 2, 4};
  getnrm(&ndimn, &nnode, &npoin, crd, line, nrm, &eps, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nrm[2], 0.0);
  // Below the threshold the raw cross product stays.
  const double big = 10.0;
  getnrm2(&ndimn, &nnode, &npoin, crd, tri, nrm, &air, &big, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_DOUBLE_EQ(nrm[2], 4.0);
  EXPECT_DOUBLE_EQ(air, 2.0);
}

}  // namespace
