// The cube under h = 0.1 set up for the volume pass.
#pragma once

#include "core/kernel/base/options/option_slots.h"
#include "remesh_fixture.h"

namespace dravik::test::volume_pass {

// The cube under h = 0.1 with the pass as a run sets it: volume on, no frontal
// generation, points created.
struct Cube : RemeshCube {
  explicit Cube(int points = 3000) : RemeshCube(points, 100) {
    iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] = 1;
    iopt[DRAVIK_IOPT_CARTESIAN - 1] = 0;
    iopt[DRAVIK_IOPT_EMPTY_MESH - 1] = 0;
  }
};

}  // namespace dravik::test::volume_pass
