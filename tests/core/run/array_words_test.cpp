// The words that name a file, on the roads that take their mesh as arrays: the run on a record
// filled from arrays (dravik_runarray after dravik_MeshFromArray), a handle's run
// (kroi_adapmesh), metric (kroi_setmeshmetric) and smoothing (kroi_smoothvolumemesh). Each word
// acts there as it does on the file road (dravik_run) or is refused with the usage code, naming
// it: none is taken and dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/handles/handles.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/run_entries.h"
#include "mesh_readback.h"
#include "road_runs.h"
#include "run_folder.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::MeshFile;

// The code of the file road on the same words; the run on arrays also leaves as many vertices
// as the file road writes, and says the same first error line.
constexpr int kFileRoad = -1;

struct Row {
  const char* words;
  int array_run, handle_run, handle_metric;
  int handle_smoothing = 15;
  // The vertices the run on arrays may leave beyond or short of the file road's: a metric
  // interpolated from a mesh runs a vertex apart on the cube, the roads' inputs alike.
  int slack = 0;
};

// kroi_setmeshmetric reads -met and nothing else; a file it cannot read in full gives 1. The
// smoothing reads no file.
const Row kRows[] = {
    {"-met cube.sol -hmin 0.25", kFileRoad, 15, 0},
    {"-met nosuch.sol", kFileRoad, 15, 1},
    {"-sol field.sol -p 2 -c 100", kFileRoad, 15, 15},
    {"-sol nosuch.sol -p 2 -c 100", kFileRoad, 15, 15},
    {"-itp field.sol -hmax 0.5", 15, 15, 15},
    {"-insert points.mesh -hmax 0.5", kFileRoad, 15, 15},
    {"-insert nosuch.mesh -hmax 0.5", kFileRoad, 15, 15},
    {"-dir cube.sol -hmax 0.5", kFileRoad, 15, 15},
    {"-dir nosuch.sol -hmax 0.5", kFileRoad, 15, 15},
    {"-back cube -hmin 0.15", kFileRoad, 15, 15, 15, 1},
    {"-back nosuch", kFileRoad, 15, 15},
    {"-met-from cube -hmin 0.15", kFileRoad, 15, 15, 15, 1},
    {"-met-from nosuch", kFileRoad, 15, 15},
    {"-source sizes.src -hmax 0.5", kFileRoad, 15, 15},
    {"-source nosuch.src -hmax 0.5", kFileRoad, 15, 15},
    {"-cad nosuch.step -hmax 0.5", kFileRoad, 15, 15},
    {"-dist nosuch -hmax 0.5", kFileRoad, 15, 15},
    {"-periodic-surf nosuch -hmax 0.5", kFileRoad, 15, 15},
    {"-periodic-line nosuch -hmax 0.5", kFileRoad, 15, 15},
    {"-bl-data nosuch -hmax 0.5", kFileRoad, kFileRoad, 15},
    // Read by the layer kit alone: refused, where it opens, as on the file road.
    {"-bl-data layers.txt -hmax 0.5", kFileRoad, kFileRoad, 15},
    {"-ucad nosuch.so -hmax 0.5", kFileRoad, kFileRoad, 14, 14},
    // Modes whose product is files beside the output (on the file road the Reeb graph is missing).
    {"-reeb -hmax 0.5", 15, 15, 15},
    {"-pkgeom -hmax 0.5", 15, 15, 15},
    // Neither run entry redirects the streams: their host does.
    {"-logfile run.log -hmax 0.5", kFileRoad, 15, 15},
    // The one writes a file at the parse, the other its generator's meshes beside the output:
    // neither adapts.
    {"-wucad", kFileRoad, 15, 15},
    {"-gen3d -hmax 0.5", 15, 15, 15},
    // A misspelt word is refused on every road, the file road's parse (dravik_Parser) too, as
    // the host refuses it: never ignored.
    {"-sool field.sol -p 2 -c 100", kFileRoad, 15, 15},
    {"-hmx 0.2", kFileRoad, 15, 15},
};

using End = dravik::test::RoadEnd;
using dravik::test::first_error;

const char* const kSizing = " -imem 1 -v 0";

End file_road(const std::string& words) {
  return dravik::test::file_road_run("-in cube -out road.mesh" + std::string(kSizing) + " " +
                                     words);
}

End array_run(const MeshFile& in, const std::string& words) {
  return dravik::test::array_road_run(in, words + kSizing);
}

enum class HandleCall { kAdaptation, kMetric, kSmoothing };

// A handle of the cube, set up: the code of the call on words.
End handle_road(const MeshFile& in, const std::string& words, HandleCall call) {
  kroi_api h = kroi_new();
  End end;
  const std::string options = words + kSizing;
  end.err = capture_stderr([&] {
    capture_stdout([&] {
      EXPECT_EQ(kroi_setmaxsizes(h, 2000, 4000, 10000), 0);
      for (size_t i = 0; i < in.ver.size(); ++i) kroi_addvertex(h, in.ver[i].data(), in.verref[i]);
      for (size_t f = 0; f < in.tri.size(); ++f)
        kroi_addtriangle(h, in.tri[f].data(), in.triref[f]);
      for (const auto& t : in.tet) kroi_addtetrahedron(h, t.data(), 1);
      EXPECT_EQ(kroi_setdatastructure(h), 0);
      end.code = call == HandleCall::kMetric      ? kroi_setmeshmetric(h, options.c_str())
                 : call == HandleCall::kSmoothing ? kroi_smoothvolumemesh(h, options.c_str())
                                                  : kroi_adapmesh(h, options.c_str());
    });
  });
  kroi_free(h);
  return end;
}

// The files the rows name: a field on the cube's vertices, three points inside it, a size.
void write_inputs(const MeshFile& in) {
  std::ofstream sol("field.sol");
  sol << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << in.ver.size() << "\n1 1\n";
  for (const auto& p : in.ver) sol << std::tanh(10 * (p[0] + 0.5 * p[1] - 0.6)) << "\n";
  sol << "End\n";
  std::ofstream pts("points.mesh");
  pts << "MeshVersionFormatted 2\nDimension 3\nVertices\n3\n"
         "0.31 0.42 0.53 0\n0.62 0.27 0.48 0\n0.45 0.66 0.71 0\nEnd\n";
  std::ofstream src("sizes.src");
  src << "surface 1 h 0.2\n";
  std::ofstream("layers.txt") << "numberoflayers 3\n";
}

// The word of a row (its first), which a refusal names.
std::string word_of(const char* words) { return dravik::test::split_words(words)[0]; }

void expect_cell(const char* entry, const Row& r, int expected, const End& got, const End& road,
                 bool same_mesh) {
  SCOPED_TRACE(std::string(entry) + ": " + r.words);
  if (expected != kFileRoad) {
    EXPECT_EQ(got.code, expected) << got.err;
    if (expected == 15) {
      EXPECT_NE(got.err.find(word_of(r.words)), std::string::npos) << got.err;
    }
    return;
  }
  EXPECT_EQ(got.code, road.code) << got.err << "\nfile road: " << road.err;
  if (road.code != 0) {
    EXPECT_EQ(first_error(got.err), first_error(road.err));
  } else if (same_mesh) {
    EXPECT_NEAR(got.nv, road.nv, r.slack);
  }
}

class ArrayWords : public dravik::test::RunFolder {};

TEST_F(ArrayWords, EachWordActsAsOnTheFileRoadOrIsRefused) {
  const MeshFile in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  write_inputs(in);
  for (const Row& r : kRows) {
    // The file road runs only for the rows that compare with it.
    const bool compared = r.array_run == kFileRoad || r.handle_run == kFileRoad ||
                          r.handle_metric == kFileRoad || r.handle_smoothing == kFileRoad;
    const End road = compared ? file_road(r.words) : End{};
    expect_cell("dravik_runarray", r, r.array_run, array_run(in, r.words), road, true);
    expect_cell("kroi_adapmesh", r, r.handle_run, handle_road(in, r.words, HandleCall::kAdaptation),
                road, false);
    expect_cell("kroi_setmeshmetric", r, r.handle_metric,
                handle_road(in, r.words, HandleCall::kMetric), road, false);
    expect_cell("kroi_smoothvolumemesh", r, r.handle_smoothing,
                handle_road(in, r.words, HandleCall::kSmoothing), road, false);
  }
  // No road wrote a file of a fixed name in the working folder.
  for (const char* f : {"meshp2.meshb", "meshp3.meshb", "meshp3c.meshb", "reeb-graph.meshb",
                        "reeb.mesh.0.meshb", "iso.meshb", "dbg-reeb.meshb"})
    EXPECT_FALSE(std::ifstream(f).good()) << f;
}

// A metric named without its extension beside both of its reader's files: every road that reads
// it says on standard error which one it read, as the file road does.
TEST_F(ArrayWords, BareNamesSayTheFileTheyReadOnEveryRoad) {
  const MeshFile in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  std::filesystem::copy_file("cube.sol", "stale.sol");
  // Never opened: the reader takes the .sol first.
  std::ofstream("stale.solb") << "an earlier run's";
  const char* says = "-met stale READS stale.sol (stale.solb IS THERE TOO)";
  const End ends[] = {file_road("-met stale"), array_run(in, "-met stale"),
                      handle_road(in, "-met stale", HandleCall::kMetric)};
  for (const End& e : ends) {
    EXPECT_EQ(e.code, 0) << e.err;
    EXPECT_NE(e.err.find(says), std::string::npos) << e.err;
  }
}

}  // namespace
