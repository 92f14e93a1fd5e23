// Inputs that ended a run wrongly: a background that does not hold the input, a log that is one
// of the run's files through a link, the metric written through a link planted beside the
// output, files that are no files, element rows naming vertices the mesh does not have, hybrid
// elements without their faces, rows of another dimension than the file says, and fields near
// the ends of the double range.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"

namespace input_files {

using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
namespace fs = std::filesystem;

// cube.mesh with the text `more` put before its End.
void write_cube_with(const fs::path& to, const std::string& more) {
  std::string cube = slurp(dravik::test::data_path("cube.mesh"));
  const size_t end = cube.rfind(" End");
  ASSERT_NE(end, std::string::npos);
  std::ofstream(to) << cube.substr(0, end) << more << " End\n";
}

// The background is the geometry the boundary is projected on: one that holds another domain
// (the unit cube for the ball of radius 1) is refused before any work, saying how much of the
// boundary lies off it. A background of the same domain runs.
TEST_F(Host, ABackgroundThatDoesNotHoldTheInputIsRefusedBeforeAnyWork) {
  for (const char* f : {"cube-adapted.meshb", "cube-adapted.sol"})
    fs::copy_file(dravik::test::data_path(f), dir_ / f);
  const struct {
    const char* input;
    int status;
    std::vector<std::string> says;
  } cases[] = {
      {"sphere",
       14,
       {"  ## ERROR: DRAVIK: THE BACKGROUND MESH cube-adapted.meshb DOES NOT HOLD THE BOUNDARY OF "
        "THE INPUT: ITS SURFACE IS THE GEOMETRY THE BOUNDARY IS PROJECTED ON \n",
        " SURFACE VERTICES LIE OFF ITS SURFACE, UP TO 1 AWAY (VERTEX "}},
      {"cube", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Result r =
        run(std::string("-in ") + c.input + " -back cube-adapted.meshb -out o -imem 1", 120);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string& line : c.says) EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(dir_ / "o.mesh"), c.status == 0);
    fs::remove(dir_ / "o.mesh");
    fs::remove(dir_ / "o.sol");
  }
}

// A log is judged by the file it leads to, there or still to be written: a link to the metric
// an earlier run left, a dangling link to a file this run writes (from another folder, through
// a chain of links) is refused before anything is opened; a link to a file of no run takes the
// log.
TEST_F(Host, ALogThroughALinkIsTheFileTheLinkLeadsTo) {
  ASSERT_EQ(run("-in cube -hmax 0.5 -imem 1 -v 0 -out o.mesh").status, 0);
  const std::string metric = slurp(dir_ / "o.sol");
  fs::create_directory(dir_ / "sub");
  fs::create_directory(dir_ / "logs");
  fs::create_symlink("o.sol", dir_ / "olink.log");
  fs::create_symlink("n.sol", dir_ / "dangling.log");
  fs::create_symlink("../n.mesh", dir_ / "sub" / "up.log");
  fs::create_symlink("dangling.log", dir_ / "chain.log");
  fs::create_symlink("logs/run.log", dir_ / "elsewhere.log");
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"-out o.mesh -logfile olink.log", 15, "THE LOG FILE olink.log WOULD REPLACE "},
      {"-out n.mesh -logfile dangling.log", 15, "THE LOG FILE dangling.log WOULD REPLACE "},
      {"-out n.mesh -logfile sub/up.log", 15, "THE LOG FILE sub/up.log WOULD REPLACE "},
      {"-out n.mesh -logfile chain.log", 15, "THE LOG FILE chain.log WOULD REPLACE "},
      {"-out n.mesh -logfile elsewhere.log", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(std::string("-in cube -hmax 0.5 -imem 1 ") + c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find("A FILE THIS RUN WRITES BESIDE ITS OUTPUT"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(dir_ / "n.mesh"));
      EXPECT_FALSE(fs::exists(dir_ / "n.sol"));
    }
    EXPECT_EQ(slurp(dir_ / "o.sol"), metric);
  }
  EXPECT_NE(slurp(dir_ / "logs" / "run.log").find("Thank you for using dravik"), std::string::npos);
}

// The metric goes beside the name given: a link planted there is replaced by the metric, not
// written through (the file it named keeps what it held), and a link to nothing is replaced as
// well; on the CAD road the same.
TEST_F(Host, TheMetricBesideTheOutputReplacesALinkAtItsName) {
  fs::copy_file(dravik::test::data_path("box.brep"), dir_ / "box.brep");
  std::ofstream(dir_ / "target.txt") << "a user's file";
  const struct {
    const char* input;
    const char* out;
    const char* link;  // where the link planted at the metric's name leads
  } cases[] = {
      {"-in cube", "x.mesh", "target.txt"},
      {"-in cube", "y.mesh", "nowhere.sol"},
      {"-cad box.brep", "z.mesh", "target.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const fs::path metric = dir_ / (fs::path(c.out).stem().string() + ".sol");
    fs::create_symlink(c.link, metric);
    const Result r = run(std::string(c.input) + " -hmax 0.5 -imem 1 -out " + c.out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(fs::is_symlink(metric));
    EXPECT_EQ(dravik::test::read_metric_file(metric.string()).size(),
              dravik::test::read_mesh_file((dir_ / c.out).string()).ver.size());
    EXPECT_EQ(slurp(dir_ / "target.txt"), "a user's file");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere.sol"));
  }
}

// A pipe with no writer, or a device that never ends, under any word that reads a file (under
// the name given or a name its reader tries) is refused with code 14 naming the word, before it
// is opened: opening the pipe would wait for ever, reading the device too.
TEST_F(Host, FilesThatAreNoFilesAreRefusedBeforeTheyAreOpened) {
  for (const char* pipe : {"fifo.mesh", "fifo.sol", "fifo.so", "fifo.txt"})
    ASSERT_EQ(::mkfifo((dir_ / pipe).c_str(), 0644), 0);
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"-in fifo.mesh -hmax 0.5", "-in fifo.mesh IS NO PLAIN FILE"},
      {"-in fifo -hmax 0.5", "-in fifo: fifo.mesh IS NO PLAIN FILE"},
      {"-in cube -met fifo.sol", "-met fifo.sol IS NO PLAIN FILE"},
      {"-in cube -met /dev/zero", "-met /dev/zero IS NO PLAIN FILE"},
      {"-in cube -sol fifo.sol -p 2 -c 100", "-sol fifo.sol IS NO PLAIN FILE"},
      {"-in cube -hmax 0.5 -back fifo.mesh", "-back fifo.mesh IS NO PLAIN FILE"},
      {"-in cube -hmax 0.5 -source /dev/zero", "-source /dev/zero IS NO PLAIN FILE"},
      {"-in cube -hmax 0.5 -periodic-surf /dev/urandom", "-periodic-surf /dev/urandom IS NO PLAIN"},
      {"-in cube -hmax 0.5 -bl-data fifo.txt", "-bl-data fifo.txt IS NO PLAIN FILE"},
      {"-in cube -hmax 0.5 -ucad ./fifo.so", "CANNOT OPEN THE USER CAD LIBRARY ./fifo.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(std::string(c.args) + " -imem 1 -out o", 60);
    EXPECT_EQ(r.status, 14) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
  }
}

// A row of any element section that names a vertex the mesh does not have is no element: the
// run ends with code 8 naming the row, in a second section of a keyword too, where it was
// dropped and the run ended 0.
TEST_F(Host, ElementRowsNamingAMissingVertexEndTheRunWith8) {
  const struct {
    const char* section;
    const char* words;
    const char* says;
  } cases[] = {
      {" Tetrahedra\n 1\n 1 2 3 142 0\n", "",
       "  ## ERROR: DRAVIK: TETRAHEDRON 391 = [1 2 3 142 ] HAS OUT OF BOUND VERTICES \n"},
      {" Triangles\n 1\n 1 2 142 1\n", "",
       "  ## ERROR: DRAVIK: TRIANGLE 255 = [1 2 142 ] HAS OUT OF BOUND VERTICES \n"},
      {" Edges\n 1\n 1 142 1\n", "", "Edges ROW 49 NAMES VERTEX 142, NOT IN [1, 141]"},
      {" Hexahedra\n 1\n 2 6 8 4 1 5 7 142 0\n", "",
       "  ## ERROR: DRAVIK: HYBRID HEXAHEDRON 1 HAS OUT OF BOUND VERTICES \n"},
      {" Hexahedra\n 1\n 2 6 8 4 1 5 7 142 0\n", " -split-hybrid-domn",
       "[1 5 7 142 ]\tHAS OUT OF BOUND VERTICES \n"},
      {" Quadrilaterals\n 1\n 1 2 4 142 1\n", " -split-hybrid-domn",
       "  ## ERROR: DRAVIK: QUAD 1 = [1 2 4 142] HAS OUT OF BOUND VERTICES \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    write_cube_with(dir_ / "bad.mesh", c.section);
    const Result r = run(std::string("-in bad -hmax 0.3 -imem 1 -out o") + c.words);
    EXPECT_EQ(r.status, 8) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
  }
}

// A hexahedron whose faces are neither quadrilaterals of the file nor faces of another element
// (here laid over the cube's tetrahedra) leaves a hybrid part that is not closed: code 8, on
// standard error, naming the element, where the run ended 0 with both over the same cube.
TEST_F(Host, AHexahedronWithoutItsQuadrilateralsEndsTheRunWith8) {
  write_cube_with(dir_ / "hex.mesh", " Hexahedra\n 1\n 2 6 8 4 1 5 7 3 0\n");
  const Result r = run("-in hex -hmax 0.3 -imem 1 -out o");
  EXPECT_EQ(r.status, 8) << r.out << r.err;
  EXPECT_NE(r.err.find("  ## ERROR: DRAVIK: HYBRID: MISSING 6 QUADRILATERALS FACE IN THE MESH \n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("  ## ERROR: DRAVIK: HYBRID: HEXAHEDRON 1: ITS FACE ["), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("MISSING"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
}

// Rows of another dimension than the file's Dimension would be read shifted: the run is refused
// naming the keyword and the row, for text and binary files; a Dimension that is neither 2 nor 3
// is named.
TEST_F(Host, RowsOfAnotherDimensionThanTheFileSaysAreRefused) {
  std::string cube = slurp(dir_ / "cube.mesh");
  const size_t at = cube.find("Dimension");
  ASSERT_NE(at, std::string::npos);
  const size_t digit = cube.find('3', at);
  for (const char d : {'2', '4'}) {
    std::string text = cube;
    text[digit] = d;
    std::ofstream(dir_ / (std::string("dim") + d + ".mesh")) << text;
  }
  // The binary cube, its Dimension word (after the code, the version, the keyword and the
  // position of the next one) set to 2.
  fs::copy_file(dravik::test::data_path("cube-adapted.meshb"), dir_ / "flat.meshb");
  {
    std::fstream f(dir_ / "flat.meshb", std::ios::in | std::ios::out | std::ios::binary);
    int32_t head[5] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_EQ(head[0], 1);
    ASSERT_EQ(head[1], 2);  // 4-byte positions
    ASSERT_EQ(head[2], 3);  // Dimension
    ASSERT_EQ(head[4], 3);
    const int32_t two = 2;
    f.seekp(4 * sizeof(int32_t));
    f.write(reinterpret_cast<const char*>(&two), sizeof two);
  }
  const struct {
    const char* input;
    const char* says;
  } cases[] = {
      {"dim2.mesh", "dim2.mesh SAYS Dimension 2, BUT ITS Vertices ROW 1 IS A ROW OF DIMENSION 3"},
      {"flat.meshb", "flat.meshb SAYS Dimension 2, BUT ITS Vertices ROW 1 IS A ROW OF DIMENSION 3"},
      {"dim4.mesh", "dim4.mesh IS NOT A VALID MESH FILE: ITS Dimension IS 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Result r = run(std::string("-in ") + c.input + " -hmax 0.5 -imem 1 -out o");
    EXPECT_EQ(r.status, 14) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A field near the largest double, or near the smallest, gives the mesh of the same field in
// unit range: the scale is a power of two, so the meshes are the same file. Its Hessians in its
// own unit overflowed, and the run ended 15 on eigenvalues it could not compute.
TEST_F(Host, AFieldNearTheEndsOfTheDoubleRangeGivesTheMeshOfItsUnitRange) {
  const auto cube = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  ASSERT_TRUE(cube.ok);
  std::string meshes[3];
  const int exponents[3] = {0, 1020, -1000};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(exponents[k]);
    {
      std::ofstream out(dir_ / "f.sol");
      out.precision(17);
      out << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << cube.ver.size() << "\n1 1\n";
      for (const auto& x : cube.ver)
        out << std::ldexp(4.4 * std::tanh(20 * (x[0] - 0.5)), exponents[k]) << "\n";
      out << "End\n";
    }
    const Result r = run("-in cube -sol f -p 2 -c 500 -imem 1 -out o");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    meshes[k] = slurp(dir_ / "o.mesh");
  }
  EXPECT_EQ(meshes[1], meshes[0]);
  EXPECT_EQ(meshes[2], meshes[0]);
}

}  // namespace input_files
