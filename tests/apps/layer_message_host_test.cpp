// What a run whose boundary layer does not fit prints at the default verbosity: a line per layer
// placed and none of the per-column tracing; its one-line reason where errors go.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "host_fixture.h"

namespace layer_message_host {

using dravik::test::host::Host;
using dravik::test::host::Result;
namespace fs = std::filesystem;

// The lines after the surface stage's closing line up to the run's closing line (and the empty
// line that comes before it), those that do not report a placed layer.
struct AfterSurface {
  bool surface_done = false;
  bool closing_found = false;
  int layers = 0;
  int others = 0;
  std::string first_other;
};

AfterSurface lines_after_surface(const std::string& out) {
  AfterSurface a;
  const size_t end = out.find("\n\n  Thank you for using dravik ");
  a.closing_found = end != std::string::npos;
  std::istringstream in(out.substr(0, a.closing_found ? end + 1 : out.size()));
  std::string line;
  while (std::getline(in, line)) {
    if (!a.surface_done) {
      a.surface_done = line.find("surface remeshing cpu time") != std::string::npos;
      continue;
    }
    if (line.rfind("  -- boundary layer ", 0) == 0) {
      ++a.layers;
      continue;
    }
    if (a.others++ == 0) a.first_other = line;
  }
  return a;
}

TEST_F(Host, ALayerThatDoesNotFitSaysSoInOneLine) {
  const struct {
    const char* args;
    const char* reason;
  } cases[] = {
      // No column of the first layer has room: before, a row per column came first.
      {"-hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.4 -bl-grow-factor 2 -bl-max-layer 5",
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            1  DOES NOT FIT: "},
      // A few layers fit on the six walls before the columns squeeze each other where they meet.
      {"-hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer 10",
       " DOES NOT FIT WHERE WALLS MEET (THEIR CORNERS AND EDGES):"},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -out o -imem 1 ") + c.args);
    const std::string tail = r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    ASSERT_EQ(r.status, 4) << c.args << "\n" << tail;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find(c.reason), r.err.rfind(c.reason)) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out.find(c.reason), std::string::npos) << c.args << "\n" << tail;
    const AfterSurface a = lines_after_surface(r.out);
    ASSERT_TRUE(a.surface_done) << c.args;
    EXPECT_TRUE(a.closing_found) << c.args;
    EXPECT_EQ(a.others, 0) << c.args << ": " << a.layers << " layer lines, then '" << a.first_other
                           << "'";
    EXPECT_EQ(r.out.find("internal reval normal"), std::string::npos) << c.args;
  }
}

// A sound run whose columns stop short of another boundary says so in its one warning, and
// reports no lost record at the compaction: the row reserved for a point that finds no room is
// given back (eight of them were printed as "CMPMSH4: END-POINT/REQUIRED DELETED").
TEST_F(Host, ColumnsThatStopShortLeaveNoEmptyBoundaryRow) {
  fs::copy_file(dravik::test::data_path("two-boxes-walls.mesh"), dir_ / "two-boxes-walls.mesh");
  const Result r =
      run("-in two-boxes-walls -hmsh -bl-surf-ids 1 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 "
          "-bl-max-layer 3 -out o -imem 1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("## WARNING: KR_BLPRISM: 8 COLUMN STEPS STOP SHORT OF ANOTHER BOUNDARY"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("CMPMSH"), std::string::npos);
  EXPECT_EQ(r.out.find("TOPLOGY MAY HAVE CAHGED"), std::string::npos);
}

}  // namespace layer_message_host
