// Layer words the host's run cannot act on are refused before any work, naming the word and why,
// rather than ending 0 with the mesh they would not change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_fixture.h"

namespace layer_word_host {

namespace fs = std::filesystem;
using dravik::test::host::Host;
using dravik::test::host::Result;

// -bl-hybrid with a wall: the prisms are the layer kit's; the host's layers are tetrahedra and
// the mesh came out byte for byte as without the word. -bl-hessian-correction without a wall:
// the correction scales the Hessians at the walls' vertices and found none.
TEST_F(Host, LayerWordsThatWouldChangeNothingAreRefused) {
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-bl-surf-ids 5 -bl-initial-spacing 0.01 -bl-max-layer 2 -bl-hybrid",
       "  ## ERROR: DRAVIK: -bl-hybrid GIVES LAYERS OF PRISMS ONLY IN THE LAYER-KIT RUN "
       "(dravik_runbloom): THE LAYERS OF THIS RUN ARE TETRAHEDRA \n"},
      {"-bl-hessian-correction",
       "  ## ERROR: DRAVIK: -bl-hessian-correction CORRECTS THE HESSIANS AT THE WALLS: NAME THEM "
       "WITH -bl-surf-ids \n"},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "o.mesh");
    const Result r = run(std::string("-in cube -out o -imem 1 -hmax 0.2 ") + c.args);
    EXPECT_EQ(r.status, 15) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.args;
  }
}

// Layers of fixed height beyond the layers grown, or beyond the most a run grows, were taken as
// all of them without a word (2000000000 beside 5 layers): refused naming the option and its
// range.
TEST_F(Host, AFixedLayerCountBeyondTheLayersIsRefused) {
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-bl-max-layer 5 -bl-fixed-layer 2000000000",
       "  ## ERROR: DRAVIK: -bl-fixed-layer TAKES A LAYER COUNT FROM 0 TO 5 (THE LAYERS "
       "-bl-max-layer ASKS), NOT 2000000000 \n"},
      {"-bl-max-layer 5 -bl-fixed-layer 6",
       "  ## ERROR: DRAVIK: -bl-fixed-layer TAKES A LAYER COUNT FROM 0 TO 5 (THE LAYERS "
       "-bl-max-layer ASKS), NOT 6 \n"},
      {"-bl-fixed-layer 101",
       "  ## ERROR: DRAVIK: -bl-fixed-layer TAKES A LAYER COUNT FROM 0 TO 100 (THE MOST LAYERS A "
       "RUN GROWS), NOT 101 \n"},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -out o -imem 1 -hmax 0.2 -bl-surf-ids 5 "
                                     "-bl-initial-spacing 0.01 ") +
                         c.args);
    EXPECT_EQ(r.status, 15) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.args;
  }
}

}  // namespace layer_word_host
