// What a layer leaves thin in the free volume and the next layer reaches is judged after that
// layer: the per-layer check passes over the tetrahedra it is told wait, and only those.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/layers/boundary_layer/layer_generator.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

// Three tetrahedra on the unit right corner a = (0,0,0), b = (1,0,0), c = (0,1,0): a sound one,
// then two whose apex stands 5e-5 over (a, b, c), 6V/Lmax^3 below 1e-4.
TEST(ThinLeftovers, TetrahedraThatWaitForTheNextLayerAreNotCounted) {
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, 0.5, 0.5, 0.5, 5e-5};
  const std::vector<int> intmat = {1, 2, 3, 4, 1, 2, 3, 5, 1, 2, 3, 5};
  const struct {
    std::vector<unsigned char> later;
    int left;  // thin tetrahedra the check counts
  } cases[] = {
      {{0, 1, 1}, 0},
      {{0, 1, 0}, 1},
      {{0, 0, 0}, 2},
      {{1, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    int code = -1;
    // The refusal is said where errors go, and not among the progress as well.
    std::string out;
    const std::string err = capture_stderr([&] {
      out = capture_stdout([&] {
        code = host_jump([&] {
          detail::refuse_flat_layer(4, 3, intmat.data(), coord.data(), false, c.later.data());
        });
      });
    });
    EXPECT_EQ(out, "");
    if (c.left == 0) {
      EXPECT_EQ(code, 0) << err;
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR) << err;
    EXPECT_EQ(err.rfind("  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            4  LEFT           " +
                            std::to_string(c.left) + "  TETRAHEDRA WITH SIX TIMES THE VOLUME ",
                        0),
              0u)
        << err;
  }
}

}  // namespace
}  // namespace dravik::test
