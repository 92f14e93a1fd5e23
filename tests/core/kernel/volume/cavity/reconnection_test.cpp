// The local-numbering look-ups of the reconnection (the rest of it runs in the operator's
// end-to-end tests).
#include "core/kernel/volume/cavity/reconnection.h"

#include <gtest/gtest.h>

#include <string>

#include "capture.h"

namespace dravik::test {
namespace {

TEST(Getvoyedg, EdgeOppositeEachVertexInEitherDirection) {
  const int face[3] = {7, 8, 9};
  const int cases[][3] = {{8, 9, 1}, {9, 8, 1}, {9, 7, 2}, {7, 9, 2}, {7, 8, 3}, {8, 7, 3}};
  for (const auto& c : cases) EXPECT_EQ(getvoyedg(face, c), c[2]) << c[0] << " " << c[1];
  const int missing[2] = {7, 5};
  int k = -1;
  const std::string out = capture_stdout([&] { k = getvoyedg(face, missing); });
  EXPECT_EQ(k, 0);
  EXPECT_NE(out.find("  ## ERROR: GETVOYEDG FACE "), std::string::npos);
  EXPECT_NE(out.find("  DOES NOT CONTAIN EDGE "), std::string::npos);
}

TEST(Getvoyfac, FirstVertexOffTheTriangle) {
  const int tet[4] = {4, 5, 6, 7};
  const int cases[][4] = {{5, 6, 7, 1}, {7, 4, 6, 2}, {4, 5, 7, 3}, {6, 5, 4, 4}, {1, 2, 3, 1}};
  for (const auto& c : cases) EXPECT_EQ(getvoyfac(tet, c), c[3]);
  const int flat[4] = {4, 5, 6, 5};
  const int face[3] = {4, 5, 6};
  int k = -1;
  const std::string out = capture_stdout([&] { k = getvoyfac(flat, face); });
  EXPECT_EQ(k, 0);
  EXPECT_NE(out.find("  ## ERROR: GETVOYFAC TET "), std::string::npos);
}

TEST(Getvoyele, SlotNamingTheTetrahedron) {
  const int esuel[4] = {3, -2, 9, 3};
  const int three = 3, nine = 9, absent = 4;
  EXPECT_EQ(getvoyele(esuel, &three), 1);
  EXPECT_EQ(getvoyele(esuel, &nine), 3);
  int k = -1;
  const std::string out = capture_stdout([&] { k = getvoyele(esuel, &absent); });
  EXPECT_EQ(k, 0);
  EXPECT_NE(out.find("  DOES NOT CONTAIN ELEM "), std::string::npos);
}

}  // namespace
}  // namespace dravik::test
