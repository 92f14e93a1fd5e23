// Files as other tools write them and the messages a user reads: a mesh whose keywords come in
// sections (meshio) is read whole; refusals name the file and the cause; every error and
// warning is printed once, on standard error, and the report stays on standard output.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host_fixture.h"
#include "mesh_readback.h"

namespace input_messages {

using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
namespace fs = std::filesystem;

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

double volume_of(const dravik::test::MeshFile& m) {
  double volume = 0;
  for (const auto& t : m.tet) {
    const auto &a = m.ver[t[0] - 1], &b = m.ver[t[1] - 1], &c = m.ver[t[2] - 1],
               &d = m.ver[t[3] - 1];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                 v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]},
                 w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    volume += (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
               u[2] * (v[0] * w[1] - v[1] * w[0])) /
              6;
  }
  return volume;
}

// meshio writes one section per block of the Gmsh model: every surface's triangles and both
// volumes are adapted, in text and in binary; the two boxes keep their volume and their eleven
// surfaces.
TEST_F(Host, AMeshioFileIsAdaptedWhole) {
  for (const char* name : {"meshio-boxes.mesh", "meshio-boxes.meshb"}) {
    SCOPED_TRACE(name);
    fs::copy_file(dravik::test::data_path(name), dir_ / name);
    const Result r = run(std::string("-in ") + name + " -hmax 0.4 -out o.mesh -imem 1");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const dravik::test::MeshFile m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(std::set<int>(m.triref.begin(), m.triref.end()).size(), 11u);
    EXPECT_EQ(std::set<int>(m.tetref.begin(), m.tetref.end()), (std::set<int>{1, 2}));
    EXPECT_NEAR(volume_of(m), 2.0, 1e-9);
  }
}

// Sections of one keyword that cannot be one keyword refuse the file, naming the keyword: a
// second byte flow would be read as lines of the first.
TEST_F(Host, RepeatedSectionsThatCannotBeJoinedAreNamed) {
  std::string text = slurp(dir_ / "cube.mesh");
  const size_t end = text.rfind("End");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "ByteFlow\n2\n4\n1684234849\nByteFlow\n2\n4\n1684234849\n");
  std::ofstream(dir_ / "flows.mesh") << text;
  const Result r = run("-in flows -hmax 0.4 -out o -imem 1");
  EXPECT_EQ(r.status, 14) << r.out << r.err;
  // Once: the sizing before the read says nothing of its own.
  EXPECT_EQ(
      count_of(r.err, "flows.mesh IS NOT A VALID MESH FILE: ITS KEYWORD ByteFlow IS REPEATED"), 1u)
      << r.err;
}

// How a failed run ended is an error: on standard error, once, after its cause; standard output
// keeps the report and the closing line.
TEST_F(Host, TheFatalBannerGoesWhereErrorsGo) {
  const struct {
    const char* args;
    int status;
    const char* cause;
    const char* banner;
  } cases[] = {
      {"-in nofile -imem 1", 14, "  ## ERROR: MESH DATA FILE nofile.mesh[b] NOT FOUND ! \n",
       "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
       "                            OR CONTAINS INVALID DATA \n"},
      {"-in cube -sol cube -p 2 -out o -imem 1", 15,
       "  RUN dravik with -p -c or -p -err options provided -p 2 ",
       "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(count_of(r.err, c.banner), 1u) << r.err;
    EXPECT_EQ(r.out.find("FATAL ERROR"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  Thank you for using dravik \n"), std::string::npos) << r.out;
    const size_t cause = r.err.find(c.cause);
    EXPECT_NE(cause, std::string::npos) << r.err;
    EXPECT_LT(cause, r.err.find(c.banner)) << r.err;
    EXPECT_EQ(r.out.find(c.cause), std::string::npos) << r.out;
  }
}

// Refusals name what they refuse: a coordinate no pass can take is out of range, not a flat
// element; an output folder that takes no file, the mesh; a solution of another mesh, its file.
TEST_F(Host, RefusalsNameTheFileAndTheRange) {
  std::string text = slurp(dir_ / "cube.mesh");
  {
    // The first vertex line after "Vertices" and its count.
    const size_t at = text.find('\n', text.find('\n', text.find("Vertices")) + 1) + 1;
    const size_t eol = text.find('\n', at);
    text.replace(at, eol - at, "1e200 0 1 1");
    std::ofstream(dir_ / "far.mesh") << text;
  }
  fs::copy_file(dravik::test::data_path("cube-adapted.sol"), dir_ / "other.sol");
  const struct {
    const char* args;
    int status;
    const char* says;
    const char* never;
  } cases[] = {
      {"-in far -hmax 0.4 -out o -imem 1", 14,
       "  COORDINATES 1e+200 0 1 ARE OUT OF RANGE: EACH MUST LIE IN [-1e+50, 1e+50] \n", "FLAT"},
      // Both outputs would go in a folder that takes no file: the line names the mesh asked for.
      {"-in cube -met cube -out /proc/x.mesh -imem 1", 14,
       "  ## ERROR: DRAVIK: CANNOT WRITE /proc/x.mesh: THE FOLDER /proc TAKES NO NEW FILE",
       "x.sol"},
      {"-in cube -sol other -p 2 -c 1000 -out o -imem 1", 14,
       "  ## ERROR: WRONG NUMBER OF SOLUTIONS AT VERTICES IN other.sol, PROVIDED 2434 MESH NBR. OF "
       "VERTICES 141 \n",
       "MEHS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(count_of(r.err, c.says), 1u) << r.err;
    EXPECT_EQ(r.err.find(c.never), std::string::npos) << r.err;
  }
}

// A vertex that no element uses is dropped, wherever it lies: far outside the domain it
// stretched the box that orders the vertices, and the mesh came out another.
TEST_F(Host, AnUnusedVertexFarAwayLeavesTheMeshAsItIs) {
  std::string text = slurp(dir_ / "cube.mesh");
  const size_t count = text.find('\n', text.find("Vertices")) + 1;
  const size_t eol = text.find('\n', count);
  const int n = std::stoi(text.substr(count, eol - count));
  const size_t edges = text.find(" Edges");
  ASSERT_NE(edges, std::string::npos);
  text.insert(edges, "5 5 5 0\n");
  text.replace(count, eol - count, std::to_string(n + 1));
  std::ofstream(dir_ / "far.mesh") << text;
  for (const char* name : {"cube", "far"}) {
    const Result r = run(std::string("-in ") + name + " -hmax 0.3 -out " + name + ".o -imem 1");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  const std::string alone = slurp(dir_ / "cube.o.mesh");
  EXPECT_FALSE(alone.empty());
  EXPECT_EQ(slurp(dir_ / "far.o.mesh"), alone);
}

// The metric tool: -h prints its usage and ends well, as dravik -h does; a refusal is said once,
// on standard error.
TEST_F(Host, TheMetricToolsHelpAndRefusals) {
  const auto tool = [&](const std::string& args) {
    const std::string cmd = "cd '" + dir_.string() + "' && '" RUZAREZO_HOST "' " + args + " > '" +
                            (logs_ / "out").string() + "' 2> '" + (logs_ / "err").string() + "'";
    Result r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = slurp(logs_ / "out");
    r.err = slurp(logs_ / "err");
    return r;
  };
  const Result help = tool("-h");
  EXPECT_EQ(help.status, 0) << help.out << help.err;
  EXPECT_NE(help.out.find("\nusage : ruzarezo -in file [options..]\n"), std::string::npos)
      << help.out;
  EXPECT_EQ(help.err, "");
  const Result refused = tool("-in cube -out -lp");
  EXPECT_EQ(refused.status, 15) << refused.out << refused.err;
  const std::string line = "  ## ERROR: RUZAREZO: -out TAKES A FILE NAME, NOT -lp \n";
  EXPECT_EQ(count_of(refused.err, line), 1u) << refused.err;
  EXPECT_EQ(refused.out.find("## ERROR"), std::string::npos) << refused.out;
}

// The box's STEP text with one entity's type misspelt, as bad.step in dir: its reader refuses
// it.
void write_bad_step(const fs::path& dir) {
  std::string step = slurp(dravik::test::data_path("occ-box.step"));
  const std::string vector = "#245 = VECTOR('',#246";
  ASSERT_NE(step.find(vector), std::string::npos);
  step.replace(step.find(vector), vector.size(), "#245 = VEC7OR('',#246");
  std::ofstream(dir / "bad.step") << step;
}

// A line that says why a run was refused, or that warns, reaches a terminal once: on standard
// error, where errors go, and not among the progress on standard output as well.
TEST_F(Host, RefusalAndWarningLinesAreSaidOnceWhereErrorsGo) {
  write_bad_step(dir_);
  for (const char* f : {"occ-pipe.brep", "box.brep"})
    fs::copy_file(dravik::test::data_path(f), dir_ / f);
  const struct {
    const char* args;
    int status;
    const char* line;
  } cases[] = {
      // A model its reader refuses.
      {"-cad bad.step -hmax 0.5 -imem 1 -out b", 14,
       "  ## ERROR: CAD_MESHMODEL: bad.step: THE STEP READER REPORTS FAILURES "},
      // A face left over from building a solid: left out with a warning, refused when named.
      {"-cad occ-pipe.brep -hmax 0.5 -imem 1 -out p.mesh", 0,
       "  ## WARNING: CAD_MESHMODEL: occ-pipe.brep: FACES THAT BELONG TO NO SOLID END ON ITS "
       "FACES "},
      {"-cad occ-pipe.brep -hmax 0.5 -imem 1 -adap-surf-ids 1-4 -out q.mesh", 14,
       "  ## ERROR: CAD_MESHMODEL: occ-pipe.brep: FACES END ON OTHER FACES WITHOUT SHARING "},
      {"-cad box.brep -pk 5 -imem 1 -out k", 15,
       "  ## ERROR: CAD_MESHMODEL: -pk 5: CURVED SURFACES ARE OF DEGREE 2 TO 4 \n"},
      // A boundary layer with no room to grow.
      {"-in cube -out o -imem 1 -hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.4 "
       "-bl-grow-factor 2 -bl-max-layer 5",
       4, "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            1  DOES NOT FIT: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args, 60);
    EXPECT_EQ(r.status, c.status) << r.out.substr(0, 3000) << r.err;
    EXPECT_EQ(count_of(r.err, c.line), 1u) << r.err;
    EXPECT_EQ(r.out.find(c.line), std::string::npos) << r.out.substr(0, 3000);
  }
}

// A file that is there and was read, but holds what the run cannot use, is refused by what is
// wrong in it: the closing line calls no file missing, and nothing says the file cannot be
// opened. A file that is not there keeps the closing line of a missing file.
TEST_F(Host, AFileThatWasReadIsNotCalledMissing) {
  write_bad_step(dir_);
  std::string text = slurp(dir_ / "cube.mesh");
  {
    // A word in the first vertex line.
    const size_t at = text.find('\n', text.find('\n', text.find("Vertices")) + 1) + 1;
    text.replace(at, text.find('\n', at) - at, "0 x 1 1");
    std::ofstream(dir_ / "word.mesh") << text;
  }
  fs::copy_file(dravik::test::data_path("cube-adapted.sol"), dir_ / "other.sol");
  const std::string invalid = "\n  ## FATAL ERROR: DRAVIK: AN INPUT FILE CONTAINS INVALID DATA \n";
  const std::string missing =
      "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
      "                            OR CONTAINS INVALID DATA \n";
  const struct {
    const char* args;
    const char* line;
    bool there;
  } cases[] = {
      {"-cad bad.step -hmax 0.5 -imem 1 -out b",
       "  ## ERROR: CAD_MESHMODEL: bad.step: THE STEP READER REPORTS FAILURES ", true},
      {"-in sphere -cad bad.step -hmax 0.3 -imem 1 -out b",
       "  ## ERROR: DRAVIK: THE CAD MODEL bad.step CANNOT BE USED: ", true},
      {"-in word -out o -imem 1",
       "  ## ERROR: DRAVIK: CANNOT READ VERTICES FROM word.mesh: ROW 1 HOLDS A VALUE THAT IS NO "
       "NUMBER \n",
       true},
      {"-in cube -sol other -p 2 -c 1000 -out o -imem 1",
       "  ## ERROR: WRONG NUMBER OF SOLUTIONS AT VERTICES IN other.sol, PROVIDED 2434 MESH NBR. OF "
       "VERTICES 141 \n",
       true},
      {"-in nofile -imem 1", "  ## ERROR: MESH DATA FILE nofile.mesh[b] NOT FOUND ! \n", false},
      {"-cad nofile.step -hmax 0.5 -imem 1",
       "  ## ERROR: DRAVIK: CAD MODEL FILE nofile.step NOT FOUND ! \n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args, 60);
    EXPECT_EQ(r.status, 14) << r.out << r.err;
    const std::string& closing = c.there ? invalid : missing;
    // The line that says why, then the closing line, which ends what is said there.
    const size_t why = r.err.find(c.line);
    EXPECT_NE(why, std::string::npos) << r.err;
    ASSERT_GE(r.err.size(), closing.size()) << r.err;
    EXPECT_EQ(r.err.compare(r.err.size() - closing.size(), closing.size(), closing), 0) << r.err;
    EXPECT_LT(why, r.err.size() - closing.size()) << r.err;
    EXPECT_EQ(count_of(r.err, "## FATAL ERROR"), 1u) << r.err;
    if (c.there) {
      EXPECT_EQ(r.err.find("NOT FOUND"), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find("CANNOT OPEN FILE"), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find("CANNOT OPEN FILE"), std::string::npos) << r.err;
    }
  }
}

}  // namespace input_messages
