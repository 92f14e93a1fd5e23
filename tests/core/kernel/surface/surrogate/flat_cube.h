// The boundary of cube.mesh with its lines, on its flat surrogate: the net's nodes are the
// triangles' own points.
#pragma once

#include <gtest/gtest.h>

#include "capture.h"
#include "surrogate_fixture.h"

namespace dravik::test {

inline SurrogateBoundary flat_cube() {
  SurrogateBoundary s = SurrogateBoundary::from_file("cube.mesh", true);
  capture_stdout([&] { s.cadp1(); });
  EXPECT_EQ(s.ierro, 0);
  return s;
}

}  // namespace dravik::test
