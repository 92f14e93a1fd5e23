// The dravik program run as a user runs it, in a folder of its own: exit status, messages,
// the files it writes and what they hold.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"
#include "run_sizing.h"
#include "tests/core/io/high_order_reader.h"

namespace {

using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
using dravik::test::host::stop_at_temporary;
using dravik::test::host::TemporaryStop;
namespace fs = std::filesystem;

const std::set<std::string> kInputs = {"cube.mesh", "cube.sol", "sphere.mesh"};

// What a run given no size says on standard error.
const char* const kNoSize =
    "  ## WARNING: DRAVIK: NO SIZE GIVEN: THE METRIC IS THE SIZE OF THE WHOLE MESH, WHICH "
    "COARSENS IT; -met, -sol, -hmax, -hmsh OR -c GIVE A SIZE \n";

// Hexahedra alone give no tetrahedron and no triangle to work on: refused at the door with its
// cause, not left to end on an empty metric. Split into tetrahedra they adapt.
TEST_F(Host, HexahedraAloneAreRefusedUnlessSplit) {
  fs::copy_file(dravik::test::data_path("hexes.mesh"), dir_ / "hexes.mesh");
  const Result alone = run("-in hexes -hmax 0.2 -out hx -imem 1");
  EXPECT_EQ(alone.status, 14) << alone.out;
  EXPECT_NE(alone.err.find("  ## ERROR: DRAVIK: hexes.mesh HOLDS NO TETRAHEDRON AND NO TRIANGLE: "
                           "NOTHING TO ADAPT \n"),
            std::string::npos)
      << alone.err;
  EXPECT_FALSE(fs::exists(dir_ / "hx.mesh"));
  const Result split = run("-in hexes -hmax 0.2 -split-hybrid-domn -out hx -imem 1");
  ASSERT_EQ(split.status, 0) << split.err;
  const auto mesh = dravik::test::read_mesh_file((dir_ / "hx.mesh").string());
  ASSERT_TRUE(mesh.ok);
  const auto met = dravik::test::read_metric_file((dir_ / "hx.sol").string());
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
  EXPECT_GT(fig.min_volume, 0.0);
  EXPECT_NEAR(fig.volume, 8.0, 1e-9);  // the 2 x 2 x 2 block
}

// A mesh file that is there but does not open as one (a negative count) is named as invalid,
// not as missing.
TEST_F(Host, AnInvalidMeshFileIsNotCalledMissing) {
  std::ofstream(dir_ / "neg.mesh") << "MeshVersionFormatted 2\nDimension 3\nVertices\n-5\nEnd\n";
  const Result r = run("-in neg -hmax 0.3 -out o -imem 1");
  EXPECT_EQ(r.status, 14);
  EXPECT_NE(r.err.find("  ## ERROR: DRAVIK: neg.mesh IS NOT A VALID MESH FILE \n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("MESH DATA FILE"), std::string::npos) << r.err;
}

// A file that is no mesh is refused naming its row: a value that is no number (bytes of a binary
// integer in a text file, which read as 6 folded the square) ends 14, a list naming no vertex
// ends 8. The same meshes with sound rows run.
TEST_F(Host, AMeshFileThatIsNoMeshIsRefusedNamingTheRow) {
  const struct {
    const char* mesh;
    int status;
    const char* says;
  } cases[] = {
      {"square-nul.mesh", 14,
       "  ## ERROR: DRAVIK: CANNOT READ VERTICES FROM square-nul.mesh: ROW 5 HOLDS A VALUE THAT IS "
       "NO NUMBER \n"},
      {"cube-corner-out.mesh", 8,
       "  ## ERROR: DRAVIK: Corners ROW 2 NAMES VERTEX 999, NOT IN [1, 141] \n"},
      {"square.mesh", 0, ""},
      {"cube-required.mesh", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mesh);
    fs::copy_file(dravik::test::data_path(c.mesh), dir_ / c.mesh,
                  fs::copy_options::overwrite_existing);
    const Result r = run(std::string("-in ") + c.mesh + " -hmax 0.3 -out o -imem 1 -v 0");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(Host, RunsThatEndEarly) {
  struct Case {
    const char* args;
    int status;
    const char* says;  // on standard output; a fatal banner on standard error
  } cases[] = {
      // Nothing to adapt: the command cannot run, and a script must see it.
      {"", 15, "\nusage : dravik -in file [options..]\n"},
      {"-in nofile", 14,
       "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
       "                            OR CONTAINS INVALID DATA \n"},
      {"-in sphere -met cube", 11, "\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n"},
      {"-v 3", 15, "\nusage : dravik -in file [options..]\n"},
      {"-in cube -met cube -out nodir/x", 14,
       "\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE nodir/x.mesh \n"},
      {"-in cube -met cube -out cube", 15,
       "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK \n"},
      {"-in 'a b'", 14, "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"},
  };
  for (const Case& c : cases) {
    // The bare command stays bare: it must print the usage text.
    const Result r = run(c.args + std::string(*c.args ? dravik::test::kSanitizedSizing : ""));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    const bool banner = std::string(c.says).find("FATAL ERROR") != std::string::npos;
    EXPECT_NE((banner ? r.err : r.out).find(c.says), std::string::npos) << c.args << "\n"
                                                                        << r.out << r.err;
    if (banner) {
      EXPECT_EQ(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_EQ(files(), kInputs) << c.args;
  }
  EXPECT_EQ(slurp(dir_ / "cube.mesh"), slurp(dravik::test::data_path("cube.mesh")));
}

// A word no option takes, a value that does not read whole, and the help and version words
// are answered before any work: nothing runs and nothing is written.
TEST_F(Host, OptionWordsAreCheckedBeforeTheRun) {
  struct Case {
    const char* args;
    int status;
    const char* err;  // the whole of standard error
    const char* out;  // found in standard output (all of it when exact)
    bool exact;
  } cases[] = {
      {"-in cube -mett cube -out o", 15,
       "  ## ERROR: DRAVIK: UNKNOWN OPTION -mett (DID YOU MEAN -met ?) \n", "", true},
      {"-in cube -met cube -hmaxx 0.1 -out o", 15,
       "  ## ERROR: DRAVIK: UNKNOWN OPTION -hmaxx (DID YOU MEAN -hmax ?) \n", "", true},
      {"-in cube -met cube -hmax abc -out o", 15,
       "  ## ERROR: DRAVIK: -hmax TAKES A REAL, NOT abc \n", "", true},
      {"-in cube -met cube -out o -v 2x", 15, "  ## ERROR: DRAVIK: -v TAKES AN INTEGER, NOT 2x \n",
       "", true},
      {"-in cube -met cube -out o -hmax", 15,
       "  ## ERROR: DRAVIK: NO VALUE GIVEN FOR -hmax (A REAL) \n", "", true},
      {"-in cube -zzzzzzzz", 15, "  ## ERROR: DRAVIK: UNKNOWN OPTION -zzzzzzzz \n", "", true},
      {"-in cube -met cube -out o -h", 0, "", "\nusage : dravik -in file [options..]\n", false},
      {"--help -in cube -met cube -out o", 0, "", "\nusage : dravik -in file [options..]\n", false},
      {"-in cube -mett cube --version", 0, "", DRAVIK_VERSION_TEXT "\n", true},
      // One dash for two: the request is taken, not refused without a hint.
      {"-in cube -met cube -out o -help", 0, "", "\nusage : dravik -in file [options..]\n", false},
      {"-version", 0, "", DRAVIK_VERSION_TEXT "\n", true},
      // The banner says the version --version says.
      {"-h", 0, "", "               Version " DRAVIK_VERSION_TEXT " ", false},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, c.err) << c.args;
    if (c.exact) {
      EXPECT_EQ(r.out, c.out) << c.args;
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_EQ(files(), kInputs) << c.args;
  }
}

// Values of the right type outside their option's range, sizes in the wrong order and a layer
// data file that is not there are refused before any work, naming the option and its range.
TEST_F(Host, OptionValuesOutOfRangeAreRefusedBeforeTheRun) {
  const std::string base = "-in cube -met cube -out o -imem 1 ";
  const std::string layers = base + "-bl-surf-ids 1 -bl-max-layer 3 ";
  struct Case {
    std::string args;
    int status;
    const char* err;  // found in standard error
  } cases[] = {
      {base + "-hmax -0.1", 15,
       "  ## ERROR: DRAVIK: -hmax TAKES A FINITE SIZE >= 1e-30, NOT -0.1 \n"},
      {base + "-hmax 1e-300", 15, "-hmax TAKES A FINITE SIZE >= 1e-30, NOT 1e-300 \n"},
      {base + "-hmax inf", 15, "-hmax TAKES A FINITE SIZE >= 1e-30, NOT inf \n"},
      {base + "-hmin -1e-3", 15, "-hmin TAKES 0 (NONE) OR A FINITE SIZE >= 1e-30, NOT -0.001 \n"},
      {base + "-hmin 1 -hmax 0.1", 15, "  ## ERROR: DRAVIK: -hmin 1 IS ABOVE -hmax 0.1 \n"},
      {base + "-c -5", 15, "  ## ERROR: DRAVIK: -c TAKES A COMPLEXITY > 0, NOT -5 \n"},
      {base + "-cmax 0", 15, "-cmax TAKES A COMPLEXITY > 0, NOT 0 \n"},
      {base + "-hgrad 0.5", 15, "-hgrad TAKES A GRADATION >= 1, NOT 0.5 \n"},
      {base + "-p 0", 15, "-p TAKES A NORM EXPONENT >= 1, NOT 0 \n"},
      {base + "-imem -1", 15, "-imem TAKES A MEMORY COEFFICIENT >= 1, NOT -1 \n"},
      {base + "-nproc -2", 15, "-nproc TAKES A THREAD COUNT >= 0, NOT -2 \n"},
      {base + "-gmem -1", 15, "-gmem TAKES A MEMORY SIZE IN GB > 0, NOT -1 \n"},
      {base + "-geotol 0.5", 15, "-geotol TAKES A TOLERANCE IN [0.0001, 0.05], NOT 0.5 \n"},
      {base + "-rmax-fields 2,0.5", 15,
       "-rmax-fields TAKES A RATIO >= 1 FOR EACH FIELD, NOT 0.5 \n"},
      {layers + "-bl-initial-spacing 0 -bl-grow-factor 1.2", 15,
       "-bl-initial-spacing TAKES A FINITE SIZE >= 1e-30, NOT 0 \n"},
      {layers + "-bl-initial-spacing 1e-300 -bl-grow-factor 1.2", 15,
       "-bl-initial-spacing TAKES A FINITE SIZE >= 1e-30, NOT 1e-300 \n"},
      {layers + "-bl-initial-spacing nan -bl-grow-factor 1.2", 15,
       "-bl-initial-spacing TAKES A REAL, NOT nan \n"},
      {layers + "-bl-initial-spacing 0.01 -bl-grow-factor 0.5", 15,
       "-bl-grow-factor TAKES A GROWTH FACTOR IN [1, 10], NOT 0.5 \n"},
      {layers + "-bl-initial-spacing 0.01 -bl-grow-factor 20", 15,
       "-bl-grow-factor TAKES A GROWTH FACTOR IN [1, 10], NOT 20 \n"},
      {base + "-bl-surf-ids 1 -bl-initial-spacing 0.01 -bl-max-layer 0", 15,
       "-bl-max-layer TAKES A LAYER COUNT >= 1, NOT 0 \n"},
      {layers + "-bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-data nosuch.txt", 14,
       "  ## ERROR: DRAVIK: CANNOT OPEN THE -bl-data FILE nosuch.txt \n"},
      // 0 and below ran the straight road; above 2 the curved one wrote a second-order mesh.
      {base + "-pk 0", 15, "  ## ERROR: DRAVIK: -pk TAKES A DEGREE >= 1, NOT 0 \n"},
      {base + "-pk -1", 15, "-pk TAKES A DEGREE >= 1, NOT -1 \n"},
      {base + "-pk 3", 15,
       "  ## ERROR: DRAVIK: -pk 3: CURVED MESHES ARE BUILT OF DEGREE 2 ONLY (-pk 2; -pk 1 FOR "
       "STRAIGHT ONES) \n"},
      {base + "-pk 2147483647", 15, "-pk 2147483647: CURVED MESHES ARE BUILT OF DEGREE 2 ONLY"},
      // No run reads it: it would leave the run serial without a word.
      {base + "-parallel", 15,
       "  ## ERROR: DRAVIK: -parallel IS READ BY NO RUN; THE PROCESS-PARALLEL RUN IS THE LIBRARY "
       "ENTRY dravik_runpara \n"},
      // The record's "none" given as a value: each ran the plain run in silence.
      {base + "-discard-hessian-yplus -1", 15,
       "  ## ERROR: DRAVIK: -discard-hessian-yplus TAKES A DEPTH IN HEIGHTS OF y+ = 1 > 0, NOT -1 "
       "\n"},
      {base + "-geoapp -1", 15, "-geoapp TAKES A COSINE IN (0, 1], NOT -1 \n"},
      {base + "-geodev -1", 15, "-geodev TAKES AN ANGLE IN DEGREES IN (0, 180), NOT -1 \n"},
      {base + "-hnor -1", 15, "-hnor TAKES A FINITE SIZE >= 1e-30, NOT -1 \n"},
      {base + "-nunit -1", 15, "-nunit TAKES AN ITERATION COUNT >= 1, NOT -1 \n"},
      {base + "-steiner -1", 15, "-steiner TAKES A STEINER MODE 0, 1 OR 2, NOT -1 \n"},
      {base + "-ridge-tolerance -1", 15,
       "-ridge-tolerance TAKES A RIDGE ANGLE IN DEGREES IN [0, 180], NOT -1 \n"},
      {base + "-quality-tolqua-smoothing -1", 15,
       "-quality-tolqua-smoothing TAKES A QUALITY TOLERANCE > 0, NOT -1 \n"},
      {base + "-itf-ref -1", 15, "-itf-ref TAKES A SURFACE REFERENCE >= 1, NOT -1 \n"},
      {base + "-nrun -1", 15, "-nrun TAKES A RUN NUMBER >= 1, NOT -1 \n"},
      {base + "-fun -1", 15,
       "-fun TAKES AN ANALYTIC METRIC 1 TO 6 OR AN ANALYTIC FIELD 10 TO 15, NOT -1 \n"},
      {base + "-dirfun -1", 15, "-dirfun TAKES AN ANALYTIC DIRECTION FIELD 1, 2 OR 3, NOT -1 \n"},
      {base + "-error-fields -1", 15,
       "-error-fields TAKES AN ERROR LEVEL > 0 FOR EACH FIELD, NOT -1 \n"},
      {base + "-split-with -1", 15,
       "-split-with TAKES A PARTITIONING METHOD hilbert, natural, bfs, bfs-restart OR tet-ref, "
       "NOT -1 \n"},
      {base + "-v -1", 15, "-v TAKES A VERBOSITY >= 0, NOT -1 \n"},
      // An input's name missing at the end: the run went on without it.
      {base + "-insert", 15, "  ## ERROR: DRAVIK: NO VALUE GIVEN FOR -insert (A NAME) \n"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(files(), kInputs) << c.args;
  }
}

// Values inside the ranges of the words above run: a run of several of them writes its mesh.
TEST_F(Host, OptionValuesInRangeRun) {
  for (const char* args :
       {"-geoapp 0.5 -nunit 2 -steiner 1 -ridge-tolerance 150 -quality-tolqua-smoothing 0.9 "
        "-hnor 0.3 -nrun 2 -v 0",
        "-geodev 30 -geotol 0.05 -geoapp-allsurf-ids -v 0"}) {
    const Result r = run(std::string("-in cube -met cube -out o -imem 1 ") + args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.find("## ERROR"), std::string::npos) << args << "\n" << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "o.mesh")) << args;
    fs::remove(dir_ / "o.mesh");
    fs::remove(dir_ / "o.sol");
  }
}

// An output name that names a folder would write hidden files into it (".mesh", "..mesh"):
// refused before any work, whether the folder exists or not.
TEST_F(Host, AnOutputNameThatNamesAFolderIsRefused) {
  fs::create_directory(dir_ / "sub");
  for (const char* out : {"sub/", "sub", ".", "..", "sub/.", "sub/.mesh", "nodir/"}) {
    const Result r = run(std::string("-in cube -met cube -imem 1 -out ") + out);
    EXPECT_EQ(r.status, 15) << out << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(std::string("  ## ERROR: DRAVIK: THE OUTPUT NAME ") + out +
                         " NAMES A FOLDER: -out TAKES A FILE NAME \n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol", "sphere.mesh", "sub"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "sub")) << out;
  }
  // An empty word is no name, and is said to be empty.
  const Result r = run("-in cube -met cube -imem 1 -out ''");
  EXPECT_EQ(r.status, 15) << r.out << r.err;
  EXPECT_NE(r.err.find("  ## ERROR: DRAVIK: -out TAKES A NAME, NOT AN EMPTY WORD \n"),
            std::string::npos)
      << r.err;
}

// The words of the process-parallel run leave a host run serial: one line says so, and where
// that run is; a run without them says nothing of it.
TEST_F(Host, ParallelWordsOfTheHostSayTheRunIsSerial) {
  const struct {
    const char* args;
    const char* words;  // named in the line, none when null
  } cases[] = {
      {"-npart 4 -mpi", " -npart -mpi"},
      {"-nosplit -pthread -numdom 2 2 -itf-ref 8 -split-with bfs -nogather -restart-gid",
       " -nosplit -nogather -pthread -numdom -split-with -restart-gid -itf-ref"},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -met cube -imem 1 -v 0 -out o ") + c.args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (c.words == nullptr) {
      EXPECT_EQ(r.err.find("THIS RUN IS SERIAL"), std::string::npos) << r.err;
      continue;
    }
    const std::string line = std::string("  ## WARNING: DRAVIK:") + c.words +
                             ": THIS RUN IS SERIAL (ONE PROCESS, NO MESSAGE PASSING IN THIS "
                             "BUILD); THE PROCESS-PARALLEL RUN IS THE LIBRARY ENTRY dravik_runpara "
                             "\n";
    const size_t at = r.err.find(line);
    EXPECT_NE(at, std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << r.err;
  }
}

// A word that names a file the run reads, given a folder or an empty file there, is refused
// with the file code, naming the word and the file, before any work; beside it the same word
// given a file runs.
TEST_F(Host, FileWordsGivenAFolderOrAnEmptyFileAreRefused) {
  for (const char* d : {"d", "d.sol", "d.mesh", "d.step"}) fs::create_directory(dir_ / d);
  for (const char* e : {"e", "e.sol", "e.mesh", "e.step"}) std::ofstream(dir_ / e).flush();
  std::ofstream(dir_ / "sizes.src") << "surface 1 h 0.2\n";
  const std::set<std::string> before = files();
  const struct {
    const char* word;
    const char* ext;
  } words[] = {{"-met", ".sol"},       {"-dir", ".sol"},       {"-sol", ".sol"},
               {"-itp", ".sol"},       {"-back", ".mesh"},     {"-insert", ".mesh"},
               {"-met-from", ".mesh"}, {"-cad", ".step"},      {"-source", ""},
               {"-dist", ""},          {"-periodic-surf", ""}, {"-periodic-line", ""},
               {"-bl-data", ""}};
  for (const auto& w : words)
    for (const auto& [stem, why] :
         {std::pair{"d", "IS A FOLDER, NOT A FILE"}, std::pair{"e", "IS AN EMPTY FILE"}}) {
      const std::string name = std::string(stem) + w.ext;
      const Result r = run(std::string("-in cube -out o -imem 1 -hmax 0.5 ") + w.word + " " + name);
      EXPECT_EQ(r.status, 14) << w.word << " " << name << "\n" << r.out << r.err;
      EXPECT_NE(
          r.err.find("  ## ERROR: DRAVIK: " + std::string(w.word) + " " + name + " " + why + " \n"),
          std::string::npos)
          << r.err;
      EXPECT_EQ(files(), before) << w.word << " " << name;
    }
  const Result r = run("-in cube -out o -imem 1 -hmax 0.5 -v 0 -source sizes.src");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "o.mesh"));
}

// A run given no size adapts to the size of the whole mesh: it says so, and what gives one.
TEST_F(Host, ARunWithoutAnySizeWarnsThatItCoarsens) {
  const struct {
    const char* args;
    bool warns;
  } cases[] = {{"-in cube -out o -imem 1", true},
               {"-in cube -out o -imem 1 -hmax 0.5", false},
               {"-in cube -met cube -out o -imem 1", false}};
  for (const auto& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find(kNoSize) != std::string::npos, c.warns) << c.args << "\n" << r.err;
  }
}

// Every file below dir, with its path relative to dir.
std::set<std::string> all_files(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// Names reach the run whole and open exactly the file named; every word counts; -logfile takes
// the engine's messages; an output format the writers do not write is refused before any work.
TEST_F(Host, NamesAndWordsReachTheRunWhole) {
  fs::create_directories(dir_ / "a.meshes");
  fs::create_directories(dir_ / "sp ace");
  for (const char* f : {"cube.mesh", "cube.sol"}) fs::copy_file(dir_ / f, dir_ / "a.meshes" / f);
  fs::copy_file(dir_ / "cube.mesh", dir_ / "sp ace" / "c u;be$x.mesh");
  fs::copy_file(dir_ / "cube.sol", dir_ / "sp ace" / "c u;be$x.sol");
  // box.mesh with a stale binary box.meshb beside it (another mesh of the cube).
  fs::copy_file(dir_ / "cube.mesh", dir_ / "box.mesh");
  fs::copy_file(dravik::test::data_path("cube-adapted.meshb"), dir_ / "box.meshb");
  const std::set<std::string> before = all_files(dir_);
  std::string many;  // 140 words before the input
  for (int k = 0; k < 70; ++k) many += "-v 1 ";
  struct Case {
    std::string args;
    int status;
    std::string err;                // the first line of standard error
    std::string out;                // found in standard output
    std::set<std::string> written;  // the files the run adds
  } cases[] = {
      {"-in a.meshes/cube.mesh -met a.meshes/cube.sol -out a.meshes/o",
       0,
       "",
       "  a.meshes/cube.mesh opened\n",
       {"a.meshes/o.mesh", "a.meshes/o.sol"}},
      {"-in a.meshes/cube -met a.meshes/cube",
       0,
       "",
       "  a.meshes/cube.mesh opened\n",
       {"a.meshes/cube.o.mesh", "a.meshes/cube.o.sol"}},
      // Without a metric the run warns that it coarsens.
      {"-in box.mesh -out named", 0, kNoSize, "  box.mesh opened\n", {"named.mesh", "named.sol"}},
      // The bare name says on standard error which of the two files it read.
      {"-in box -out bare",
       0,
       "  ## INFO: DRAVIK: -in box READS box.meshb (box.mesh IS THERE TOO) \n",
       "  box.meshb opened\n",
       {"bare.meshb", "bare.solb"}},
      {"-in cube.meshb", 14, "  ## ERROR: MESH DATA FILE cube.meshb NOT FOUND ! \n", "", {}},
      {"-in 'sp ace/c u;be$x.mesh' -met 'sp ace/c u;be$x' -out 'sp ace/o \"ut'",
       0,
       "",
       "  sp ace/c u;be$x.mesh opened\n",
       {"sp ace/o \"ut.mesh", "sp ace/o \"ut.sol"}},
      {many + "-in cube -met cube -out many",
       0,
       "",
       "  cube.mesh opened\n",
       {"many.mesh", "many.sol"}},
      {"-in cube -met cube -out x.vtk",
       15,
       "  ## ERROR: DRAVIK: -out WRITES .mesh OR .meshb FILES, NOT x.vtk \n",
       "",
       {}},
      {"-in cube -met cube -out x.solb",
       15,
       "  ## ERROR: DRAVIK: -out WRITES .mesh OR .meshb FILES, NOT x.solb \n",
       "",
       {}},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args + " -imem 1");
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(first_line(r.err), c.err) << c.args;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
    std::set<std::string> expected = before;
    expected.insert(c.written.begin(), c.written.end());
    EXPECT_EQ(all_files(dir_), expected) << c.args;
    // Each mesh written is a cube of volume 1 with its metric beside it.
    for (const std::string& f : c.written) {
      const bool binary = f.ends_with(".meshb");
      if (!binary && !f.ends_with(".mesh")) continue;
      const auto mesh = dravik::test::read_mesh_file((dir_ / f).string());
      ASSERT_TRUE(mesh.ok) << f;
      const std::string sol = f.substr(0, f.rfind('.')) + (binary ? ".solb" : ".sol");
      const auto met = dravik::test::read_metric_file((dir_ / sol).string());
      ASSERT_EQ(met.size(), mesh.ver.size()) << sol;
      EXPECT_NEAR(dravik::test::mesh_figures(mesh, met, 0.7, 1.4).volume, 1.0, 1e-9) << f;
    }
    for (const std::string& f : c.written) fs::remove(dir_ / f);
  }
}

// -logfile: the engine's messages go to the file; the host's own summary stays on its stdout.
TEST_F(Host, TheLogFileTakesTheEnginesMessages) {
  const Result r = run("-in cube -met cube -out lg -imem 1 -logfile 'run log'");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string log = slurp(dir_ / "run log");
  EXPECT_EQ(log.rfind("**************************************************\n", 0), 0u) << log;
  EXPECT_NE(log.find("\n  Thank you for using dravik \n"), std::string::npos) << log;
  EXPECT_EQ(r.out.rfind("  dravik: exit code 0 (normal end); files written: lg.sol, lg.mesh; ", 0),
            0u)
      << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_EQ(r.err, "");
}

// A log that is one of the run's files would replace it: the run is refused before anything is
// opened, on the host's own streams, whether the name is the file's or another way to it (a
// link, another path, a hard link); a log beside them runs.
TEST_F(Host, ALogOverTheRunsOwnFilesIsRefused) {
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("cube.sol", dir_ / "link.log");
  fs::create_hard_link(dir_ / "cube.mesh", dir_ / "hard.log");
  const std::string cube = slurp(dir_ / "cube.mesh"), sol = slurp(dir_ / "cube.sol");
  const std::set<std::string> before = files();
  const struct {
    const char* args;
    const char* err;  // the whole of standard error
  } cases[] = {
      {"-logfile cube.mesh",
       "  ## ERROR: DRAVIK: THE LOG FILE cube.mesh WOULD REPLACE cube.mesh, THE FILE -in READS: "
       "NAME THE LOG ANOTHER FILE \n"},
      {"-logfile sub/../cube.sol",
       "  ## ERROR: DRAVIK: THE LOG FILE sub/../cube.sol WOULD REPLACE cube.sol, THE FILE -met "
       "READS: NAME THE LOG ANOTHER FILE \n"},
      {"-logfile link.log",
       "  ## ERROR: DRAVIK: THE LOG FILE link.log WOULD REPLACE cube.sol, THE FILE -met READS: "
       "NAME THE LOG ANOTHER FILE \n"},
      {"-logfile hard.log",
       "  ## ERROR: DRAVIK: THE LOG FILE hard.log WOULD REPLACE cube.mesh, THE FILE -in READS: "
       "NAME THE LOG ANOTHER FILE \n"},
      {"-logfile o.sol",
       "  ## ERROR: DRAVIK: THE LOG FILE o.sol WOULD REPLACE o.sol, A FILE THIS RUN WRITES BESIDE "
       "ITS OUTPUT o.mesh: NAME THE LOG ANOTHER FILE \n"},
      {"-logfile ./o.mesh",
       "  ## ERROR: DRAVIK: THE LOG FILE ./o.mesh WOULD REPLACE ./o.mesh, A FILE THIS RUN WRITES "
       "BESIDE ITS OUTPUT o.mesh: NAME THE LOG ANOTHER FILE \n"},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -met cube -out o.mesh -imem 1 ") + c.args);
    EXPECT_EQ(r.status, 15) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(files(), before) << c.args;
    EXPECT_EQ(slurp(dir_ / "cube.mesh"), cube) << c.args;
    EXPECT_EQ(slurp(dir_ / "cube.sol"), sol) << c.args;
  }
  const Result r = run("-in cube -met cube -out o.mesh -imem 1 -v 0 -logfile o.log");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "o.mesh"));
  EXPECT_TRUE(fs::exists(dir_ / "o.log"));
}

// A run that fails says so in the host's last line, with nothing written.
TEST_F(Host, AFailedRunEndsWithItsCodeAndMeaning) {
  const Result r = run("-in nofile -imem 1");
  ASSERT_EQ(r.status, 14);
  const std::string tail =
      "\n  dravik: exit code 14 (an input file is missing or invalid, or an "
      "output cannot be written); files written: none; 0 vertices, 0 "
      "tetrahedra; wall time ";
  EXPECT_NE(r.out.find(tail), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with(" s\n")) << r.out;
}

// The file size limit stands for a full disk. A shell that ignores SIGXFSZ passes that on; by
// default the signal would end the program: the host meets both as a failed write.
TEST_F(Host, AFullDiskIsAWriteFailureThatLeavesNoOutput) {
  for (const char* xfsz : {"trap '' XFSZ && ", ""}) {
    SCOPED_TRACE(xfsz);
    // At most 100 KiB a file: room for the logs (about 20 KiB), not for the metric file of the
    // adapted cube (about 200 KiB).
    const std::string cmd = "cd '" + dir_.string() + "' && " + xfsz + "ulimit -f 100 && '" +
                            DRAVIK_HOST "' -in cube -met cube -out cube.o -imem 1 > '" +
                            (logs_ / "out").string() + "' 2> '" + (logs_ / "err").string() + "'";
    const int s = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(s)) << s;
    EXPECT_EQ(WEXITSTATUS(s), 14);
    const std::string out = slurp(logs_ / "out"), err = slurp(logs_ / "err");
    EXPECT_NE(err.find("\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE cube.o.sol \n"),
              std::string::npos)
        << err;
    EXPECT_EQ(out.find("MANDATORY INPUT"), std::string::npos) << out;
    EXPECT_NE(err.find("  ## ERROR: CANNOT WRITE FILE cube.o.sol \n"), std::string::npos) << err;
    EXPECT_EQ(files(), kInputs);
  }
}

// Runs the host in dir under a file size limit of `limit` bytes (none for RLIM_INFINITY),
// SIGXFSZ ignored; its status.
int run_with_file_limit(const fs::path& dir, const fs::path& logs, rlim_t limit,
                        const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit small = {limit, limit};
    signal(SIGXFSZ, SIG_IGN);
    if (chdir(dir.c_str()) != 0) _exit(100);
    if (limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(100);
    if (!freopen((logs / "out").c_str(), "w", stdout) ||
        !freopen((logs / "err").c_str(), "w", stderr))
      _exit(101);
    std::vector<char*> argv = {const_cast<char*>(DRAVIK_HOST)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DRAVIK_HOST, argv.data());
    _exit(102);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// The mesh and the metric of a run replace those of an earlier run together: when the second
// of them cannot be written, the first does not replace its earlier file either.
TEST_F(Host, AFailedWriteLeavesTheEarlierOutputsAsTheyWere) {
  const std::vector<std::string> args = {"-in", "cube", "-met", "cube", "-out", "o", "-imem", "1"};
  // The sizes of the files the run writes, from a run without a limit.
  ASSERT_EQ(run_with_file_limit(dir_, logs_, RLIM_INFINITY, args), 0) << slurp(logs_ / "out");
  const auto sol = fs::file_size(dir_ / "o.sol"), mesh = fs::file_size(dir_ / "o.mesh");
  // The metric is written first, so a limit between the two sizes fails the mesh only.
  ASSERT_GT(mesh, sol + 4096);
  const std::string earlier_mesh = "an earlier run's mesh\n", earlier_sol = "its metric\n";
  std::ofstream(dir_ / "o.mesh", std::ios::trunc) << earlier_mesh;
  std::ofstream(dir_ / "o.sol", std::ios::trunc) << earlier_sol;
  const std::set<std::string> before = files();
  EXPECT_EQ(run_with_file_limit(dir_, logs_, (sol + mesh) / 2, args), 14);
  const std::string out = slurp(logs_ / "out");
  EXPECT_NE(
      slurp(logs_ / "err").find("\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE o.mesh \n"),
      std::string::npos)
      << slurp(logs_ / "err");
  EXPECT_NE(out.find("files written: none;"), std::string::npos) << out;
  EXPECT_EQ(files(), before);
  EXPECT_EQ(slurp(dir_ / "o.mesh"), earlier_mesh);
  EXPECT_EQ(slurp(dir_ / "o.sol"), earlier_sol);
}

// The signals whose default ends the process that the host's child is given at their default,
// as run from a terminal.
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU};

// Starts dravik in dir writing cube.o.mesh and its metric, and stops it (SIGSTOP) while it writes
// its nth output (1 the metric, 2 the mesh): the process stopped midway and the temporary file it
// was writing, or pid -1 when the run ended before (it is waited for then).
struct Stopped {
  pid_t pid = -1;
  std::string temporary;
};
Stopped stop_while_writing(const fs::path& dir, int nth) {
  Stopped s;
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0) return s;
  if (inotify_add_watch(watch, dir.c_str(), IN_CREATE) < 0) {
    close(watch);
    return s;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // As run from a terminal, whatever this test process inherited; no core file.
    for (int sig : kEndingSignals) signal(sig, SIG_DFL);
    signal(SIGRTMIN + 1, SIG_DFL);
    const rlimit no_core = {0, 0};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(99);
    if (chdir(dir.c_str()) != 0) _exit(100);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(101);
    execl(DRAVIK_HOST, DRAVIK_HOST, "-in", "cube", "-met", "cube", "-out", "cube.o.mesh", "-imem",
          "1", static_cast<char*>(nullptr));
    _exit(102);
  }
  const TemporaryStop stop = stop_at_temporary(watch, dir, pid, nth);
  close(watch);
  if (stop.ended) return s;
  if (stop.midway.empty()) {
    int st = 0;
    kill(pid, SIGKILL);
    kill(pid, SIGCONT);
    waitpid(pid, &st, 0);
    return s;
  }
  s.temporary = stop.midway;
  s.pid = pid;
  return s;
}

// The host stopped while it writes an output, then ended by a signal whose default ends the
// process, leaves no temporary file, and the outputs of an earlier run as they were: the metric
// written before the mesh does not replace its earlier file.
TEST_F(Host, ASignalDuringTheOutputLeavesNoOutput) {
  struct Case {
    int sig;
    int nth;  // stopped when the nth output (1 the metric, 2 the mesh) is being written
  } cases[] = {{SIGTERM, 1}, {SIGINT, 1},  {SIGTERM, 2},     {SIGINT, 2},
               {SIGHUP, 2},  {SIGQUIT, 2}, {SIGALRM, 2},     {SIGUSR1, 1},
               {SIGUSR2, 2}, {SIGXCPU, 2}, {SIGRTMIN + 1, 2}};
  const std::string earlier_mesh = "an earlier run's mesh\n", earlier_sol = "its metric\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + " during output " + std::to_string(c.nth));
    bool stopped_midway = false;
    // The stop must come while the output is being written; a run already past it is tried
    // again.
    for (int attempt = 0; attempt < 5 && !stopped_midway; ++attempt) {
      for (const auto& f : fs::directory_iterator(dir_))
        if (kInputs.count(f.path().filename()) == 0) fs::remove(f.path());
      std::ofstream(dir_ / "cube.o.mesh") << earlier_mesh;
      std::ofstream(dir_ / "cube.o.sol") << earlier_sol;
      const std::set<std::string> before = files();
      const Stopped stopped = stop_while_writing(dir_, c.nth);
      if (stopped.pid < 0) continue;
      stopped_midway = true;
      int st = 0;
      kill(stopped.pid, c.sig);
      kill(stopped.pid, SIGCONT);
      waitpid(stopped.pid, &st, 0);
      EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == c.sig) << st;
      EXPECT_EQ(files(), before);
      EXPECT_EQ(slurp(dir_ / "cube.o.mesh"), earlier_mesh);
      EXPECT_EQ(slurp(dir_ / "cube.o.sol"), earlier_sol);
    }
    EXPECT_TRUE(stopped_midway) << "the run never was stopped in the middle of a write";
  }
}

// A host killed while it writes (SIGKILL: no handler runs) leaves its temporary files; the next
// run that writes the same outputs removes them, and only them: not a temporary of a live
// process, not one of another output, not a name of another pattern.
TEST_F(Host, TheNextRunRemovesTheTemporariesAKilledRunLeft) {
  bool stopped_midway = false;
  for (int attempt = 0; attempt < 5 && !stopped_midway; ++attempt) {
    for (const auto& f : fs::directory_iterator(dir_))
      if (kInputs.count(f.path().filename()) == 0) fs::remove(f.path());
    const Stopped killed = stop_while_writing(dir_, 2);
    if (killed.pid < 0) continue;
    stopped_midway = true;
    int st = 0;
    kill(killed.pid, SIGKILL);
    waitpid(killed.pid, &st, 0);
    ASSERT_TRUE(fs::exists(dir_ / killed.temporary)) << "nothing was left to remove";
    // Beside it, files the next run must leave alone; the dead process's number is free now.
    const std::string dead = std::to_string(killed.pid), live = std::to_string(getpid());
    const std::set<std::string> others = {
        ".cube.o.mesh." + live + ".7.tmp", ".other.mesh." + dead + ".1.tmp",
        ".cube.o.mesh." + dead + ".1.tmp.keep", ".cube.o.mesh." + dead + ".tmp",
        "cube.o.mesh." + dead + ".1.tmp"};
    for (const std::string& f : others) std::ofstream(dir_ / f) << "someone's\n";
    const Result again = run("-in cube -met cube -out cube.o.mesh -imem 1");
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    std::set<std::string> expected = kInputs;
    expected.insert({"cube.o.mesh", "cube.o.sol"});
    expected.insert(others.begin(), others.end());
    EXPECT_EQ(files(), expected);
  }
  EXPECT_TRUE(stopped_midway) << "the run never was stopped in the middle of a write";
}

bool on_cube_face(const std::array<double, 3>& p, int axis, double side) {
  return std::fabs(p[axis] - side) <= 1e-9;
}

// The preprocessing mode releases its options before it ends; its run still closes with the
// summary of what it wrote.
TEST_F(Host, PreprocessingRunClosesWithItsSummary) {
  const Result r = run("-in cube -met cube -prepro -out pre -imem 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::set<std::string> expected = kInputs;
  expected.insert({"pre.back.mesh", "pre.back.sol", "pre.mesh", "pre.sol"});
  EXPECT_EQ(files(), expected);
  EXPECT_NE(r.out.find("  dravik: exit code 0 (normal end); files written: pre.back.mesh, "
                       "pre.back.sol, pre.sol, pre.mesh; 141 vertices, 390 tetrahedra; "),
            std::string::npos)
      << r.out;
}

TEST_F(Host, AdaptsTheCubeToItsMetric) {
  const Result r = run("-in cube -met cube -out cube.o -imem 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("**************************************************\n", 0), 0u);
  EXPECT_NE(r.out.find("\n dravik_parallel version  15th July 2013 \n"), std::string::npos);
  // The engine's closing line, then the one line of the host that sums the run up.
  const std::string closing = "\n  Thank you for using dravik \n\n";
  const size_t at = r.out.rfind(closing);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string end_line = r.out.substr(at + closing.size());
  std::set<std::string> expected = kInputs;
  expected.insert({"cube.o.mesh", "cube.o.sol"});
  EXPECT_EQ(files(), expected);

  const auto mesh = dravik::test::read_mesh_file((dir_ / "cube.o.mesh").string());
  ASSERT_TRUE(mesh.ok);
  const std::regex summary(
      "  dravik: exit code 0 \\(normal end\\); files written: cube.o.sol, cube.o.mesh; "
      "([0-9]+) vertices, ([0-9]+) tetrahedra; wall time [0-9]+\\.[0-9]{2} s\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(end_line, m, summary)) << end_line;
  EXPECT_EQ(std::stoul(m[1]), mesh.ver.size());
  EXPECT_EQ(std::stoul(m[2]), mesh.tet.size());
  const auto met = dravik::test::read_metric_file((dir_ / "cube.o.sol").string());
  ASSERT_EQ(met.size(), mesh.ver.size());
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
  EXPECT_GT(fig.min_volume, 0.0);
  EXPECT_NEAR(fig.volume, 1.0, 1e-9);
  // cube.sol changes by three orders of magnitude between neighbouring vertices (m11 from 11 to
  // 62500). Split candidates closer than 0.71 to a ridge or to an existing vertex are refused,
  // so long edges stay beside the ridges and in the fine band: 88 % (constant anisotropic
  // metrics give 97 %). Guard what is reached.
  EXPECT_GE(fig.unit_share, 0.87) << "mean length " << fig.mean_length;
  // Each boundary triangle lies in one face of the cube.
  for (const auto& t : mesh.tri) {
    bool in_a_face = false;
    for (int axis = 0; axis < 3; ++axis)
      for (double side : {0.0, 1.0}) {
        bool all = true;
        for (int v : t) all = all && on_cube_face(mesh.ver[v - 1], axis, side);
        in_a_face = in_a_face || all;
      }
    EXPECT_TRUE(in_a_face) << t[0] << " " << t[1] << " " << t[2];
  }
}

// A sub-domain run: the surface of reference 3 is the interface, its metric frozen to the
// current elements before the passes and taken back from the background after them.
TEST_F(Host, InterfaceReferenceFreezesAndRestoresItsMetric) {
  const Result r = run("-in cube -met cube -out cube.o -imem 1 -itf-ref 3");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(r.out, m, std::regex("Interface metric:\\s+([0-9]+)\\s+points modified")))
      << r.out;
  EXPECT_GT(std::stoi(m[1]), 0);
  ASSERT_TRUE(
      std::regex_search(r.out, m, std::regex("Interface metric:\\s+([0-9]+)\\s+points restored")))
      << r.out;
  EXPECT_GT(std::stoi(m[1]), 0);
  const auto mesh = dravik::test::read_mesh_file((dir_ / "cube.o.mesh").string());
  const auto met = dravik::test::read_metric_file((dir_ / "cube.o.sol").string());
  ASSERT_TRUE(mesh.ok && met.size() == mesh.ver.size());
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
  EXPECT_TRUE(fig.min_volume > 0.0 && std::abs(fig.volume - 1.0) < 1e-9) << fig.volume;
}

// The line road alone on the cube in the metric 100 I (size 0.1): the run ends normally with a
// valid mesh whose cube edges carry their points at every tenth.
TEST_F(Host, RemeshesTheLinesOnlyOnTheLineRoad) {
  {
    std::ofstream sol(dir_ / "cube100.sol");
    sol << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n141\n1 3\n";
    for (int k = 0; k < 141; ++k) sol << "100 0 100 0 0 100\n";
    sol << "End\n";
  }
  const Result r = run("-in cube -met cube100 -out cube.o -snew -line-only" +
                       std::string(dravik::test::kSanitizedSizing));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("  Line Mesh Adaptation "), std::string::npos);
  // The line pass's diagnostic files belong to verbosity 2 and up.
  std::set<std::string> expected = kInputs;
  expected.insert({"cube100.sol", "cube.o.mesh", "cube.o.sol"});
  EXPECT_EQ(files(), expected);
  const auto mesh = dravik::test::read_mesh_file((dir_ / "cube.o.mesh").string());
  ASSERT_TRUE(mesh.ok);
  const auto met = dravik::test::read_metric_file((dir_ / "cube.o.sol").string());
  ASSERT_EQ(met.size(), mesh.ver.size());
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
  EXPECT_GT(fig.min_volume, 0.0);
  EXPECT_NEAR(fig.volume, 1.0, 1e-9);
  // The boundary vertices on each of the twelve cube edges: at 0, 0.1, ..., 1.
  std::map<std::array<int, 3>, std::set<long>> edges;
  for (const auto& t : mesh.tri)
    for (int v : t) {
      const auto& p = mesh.ver[v - 1];
      for (int free = 0; free < 3; ++free) {
        const int a = (free + 1) % 3, b = (free + 2) % 3;
        for (double sa : {0.0, 1.0})
          for (double sb : {0.0, 1.0})
            if (on_cube_face(p, a, sa) && on_cube_face(p, b, sb))
              edges[{free, static_cast<int>(sa), static_cast<int>(sb)}].insert(
                  std::lround(p[free] * 1e9));
      }
    }
  ASSERT_EQ(edges.size(), 12u);
  std::set<long> tenths;
  for (int k = 0; k <= 10; ++k) tenths.insert(k * 100000000L);
  for (const auto& [key, at] : edges) EXPECT_EQ(at, tenths) << key[0] << key[1] << key[2];
}

// The surface edges of a mesh read back, each once, with the reference of a face holding it.
std::map<std::pair<int, int>, int> surface_edges(const dravik::test::MeshFile& m) {
  std::map<std::pair<int, int>, int> edges;
  for (size_t t = 0; t < m.tri.size(); ++t)
    for (int j = 0; j < 3; ++j) {
      const int a = m.tri[t][j], b = m.tri[t][(j + 1) % 3];
      edges.emplace(std::minmax(a, b), m.triref[t]);
    }
  return edges;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The global surface road on part.mesh at size 0.1: the rims of the hole (radius 0.3 about
// x = 1, y = 0.5; lines closed on a corner) keep points on the circle all round, no boundary
// edge stretches across the hole's mouth, and the volume stays the block's less the hole's.
TEST_F(Host, GlobalSurfaceRoadKeepsTheClosedRimsOfAHole) {
  fs::copy_file(dravik::test::data_path("part.mesh"), dir_ / "part.mesh");
  for (const std::string road : {"-snew", "-snew -line-only"}) {
    const Result r = run("-in part -hmax 0.1 " + road + " -imem 3 -out o");
    ASSERT_EQ(r.status, 0) << road << r.err;
    const auto m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(m.ok) << road;
    for (const double z : {0.0, 1.0}) {
      std::set<double> at;
      for (const auto& t : m.tri)
        for (int v : t) {
          const auto& p = m.ver[v - 1];
          if (std::abs(p[2] - z) < 1e-9 && std::abs(std::hypot(p[0] - 1, p[1] - 0.5) - 0.3) < 0.01)
            at.insert(std::atan2(p[1] - 0.5, p[0] - 1));
        }
      ASSERT_GE(at.size(), 16u) << road << " z " << z;
      double widest = 2 * M_PI - (*at.rbegin() - *at.begin());
      for (auto a = at.begin(), b = std::next(a); b != at.end(); ++a, ++b)
        widest = std::max(widest, *b - *a);
      EXPECT_LT(2 * 0.3 * std::sin(widest / 2), 0.16) << road << " rim z " << z;
    }
    if (road == "-snew") {
      // Beside the default road on the same input: the longest boundary edge within 1.1 times
      // the default road's, and no edge between two faces of different references (a ridge)
      // above 1.6 sizes.
      const Result d = run("-in part -hmax 0.1 -imem 3 -out d");
      ASSERT_EQ(d.status, 0) << d.err;
      const auto dm = dravik::test::read_mesh_file((dir_ / "d.mesh").string());
      ASSERT_TRUE(dm.ok);
      double longest = 0, longest_default = 0, longest_ridge = 0;
      for (const auto& [e, ref] : surface_edges(dm))
        longest_default =
            std::max(longest_default, distance(dm.ver[e.first - 1], dm.ver[e.second - 1]));
      std::map<std::pair<int, int>, std::set<int>> refs;
      for (size_t t = 0; t < m.tri.size(); ++t)
        for (int j = 0; j < 3; ++j)
          refs[std::minmax(m.tri[t][j], m.tri[t][(j + 1) % 3])].insert(m.triref[t]);
      for (const auto& [e, ref] : refs) {
        const double l = distance(m.ver[e.first - 1], m.ver[e.second - 1]);
        longest = std::max(longest, l);
        if (ref.size() > 1) longest_ridge = std::max(longest_ridge, l);
      }
      EXPECT_LE(longest, 1.1 * longest_default) << road;
      EXPECT_GT(longest_ridge, 0.0);
      EXPECT_LE(longest_ridge, 1.6 * 0.1) << road;
    }
    const auto fig = dravik::test::mesh_figures(m, {}, 0.71, 1.41);
    EXPECT_GT(fig.min_volume, 0.0);
    // 2 - 0.09 pi, and the input's inscribed polygons: 1.7253.
    EXPECT_NEAR(fig.volume, 1.7244, 0.002) << road;
  }
}

// The global surface road on part.mesh at size 0.05, where a new point lands beside an old
// point of the coarse input: the old point must give way to it, not stay as a stand-in for a
// refused neighbour, or the sliver between the two blocks the insertions around it and leaves
// long edges there. Every boundary edge stays within half and twice the size. One unit of room:
// the deleted faces fill the face table, and the road packs them out and goes on, with the
// hole's walls within -geotol 0.005 or at the default's finer walls (which ended with code 5 when
// the shortage the packing relieved still counted).
TEST_F(Host, GlobalSurfaceRoadKeepsNoOldPointBesideANewOne) {
  fs::copy_file(dravik::test::data_path("part.mesh"), dir_ / "part.mesh");
  const double h = 0.05;
  for (const std::string geotol : {" -geotol 0.005", ""}) {
    const Result r = run("-in part -hmax 0.05 -snew -imem 1" + geotol + " -out o");
    ASSERT_EQ(r.status, 0) << geotol << "\n" << r.err;
    const auto m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(m.ok);
    double longest = 0, shortest = 1e30;
    for (const auto& [e, ref] : surface_edges(m)) {
      const double l = distance(m.ver[e.first - 1], m.ver[e.second - 1]) / h;
      longest = std::max(longest, l);
      shortest = std::min(shortest, l);
    }
    EXPECT_LT(longest, 2.0) << geotol;
    EXPECT_GT(shortest, 0.5) << geotol;
    const auto fig = dravik::test::mesh_figures(m, {}, 0.71, 1.41);
    EXPECT_GT(fig.min_volume, 0.0) << geotol;
    EXPECT_NEAR(fig.volume, 1.7244, 0.01) << geotol;
  }
}

// A thin plate (0.5 x 0.5 x 0.02) at size 0.05 on the global surface road: the new points the
// thin volume cannot take leave the old points under them in place, so the wide faces stay
// near the size instead of opening holes of two or three sizes.
TEST_F(Host, GlobalSurfaceRoadFillsTheFacesOfAThinPlate) {
  fs::copy_file(dravik::test::data_path("slab.mesh"), dir_ / "slab.mesh");
  const Result r = run("-in slab -hmax 0.05 -snew -imem 3 -out o");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
  ASSERT_TRUE(m.ok);
  int wide = 0, unit = 0;
  double longest = 0;
  for (const auto& [e, ref] : surface_edges(m)) {
    const auto &a = m.ver[e.first - 1], &b = m.ver[e.second - 1];
    // The faces z = 0 and z = 0.02.
    if (std::abs(a[2] - b[2]) > 1e-12 || (std::abs(a[2]) > 1e-12 && std::abs(a[2] - 0.02) > 1e-12))
      continue;
    const double l = distance(a, b) / 0.05;
    ++wide;
    unit += l >= 0.71 && l <= 1.41;
    longest = std::max(longest, l);
  }
  ASSERT_GT(wide, 300);
  EXPECT_GT(unit, 0.85 * wide) << unit << " of " << wide;
  EXPECT_LT(longest, 2.1);
  const auto fig = dravik::test::mesh_figures(m, {}, 0.71, 1.41);
  EXPECT_GT(fig.min_volume, 0.0);
  EXPECT_NEAR(fig.volume, 0.005, 1e-12);
}

// Without a growth factor the layers grow at the default 1.2: the run gives the same files as
// one that names it, not layers of alternating sign.
TEST_F(Host, LayersWithoutAGrowthFactorGrowAtTheDefault) {
  const std::string layers =
      "-in cube -hmax 0.1 -bl-surf-ids 5 -bl-sym-ids 1-4 -bl-initial-spacing 0.005 "
      "-bl-max-layer 4 -imem 1 ";
  const Result given = run(layers + "-bl-grow-factor 1.2 -out given");
  ASSERT_EQ(given.status, 0) << given.err;
  const Result unset = run(layers + "-out unset");
  ASSERT_EQ(unset.status, 0) << unset.out.substr(unset.out.size() > 2000 ? unset.out.size() - 2000
                                                                         : 0);
  EXPECT_EQ(slurp(dir_ / "unset.mesh"), slurp(dir_ / "given.mesh"));
  EXPECT_EQ(slurp(dir_ / "unset.sol"), slurp(dir_ / "given.sol"));
}

// Three layers grown from the cube's floor (surface 5, z = 0), its four sides symmetry planes:
// the written mesh is valid, keeps the cube's volume, and stands prism columns of three
// tetrahedra on every floor triangle, at heights 0.01, 0.022, 0.0364 (first height 0.01, growth
// 1.2), one domain per layer.
TEST_F(Host, GrowsBoundaryLayersFromTheNamedWall) {
  const Result r =
      run("-in cube -out layered -hmax 0.1 -bl-surf-ids 5 -bl-sym-ids 1-4 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 3 -imem 1");
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0) << r.err;
  // The operators' tracing of each point, edge and tetrahedron waits for verbosity 3, the
  // layers' progress for 2: the log is the one of the run without layers and a few lines a layer.
  for (const char* trace : {"check tet ", "bfabo 4 for ifabo", "kr_swapbllay : this edge is",
                            "Test ip3: ierro", "tofix: insmetgen", "TOFIX: insblcavity"})
    EXPECT_EQ(r.out.find(trace), std::string::npos) << trace;
  const Result plain = run("-in cube -out plain -hmax 0.1 -imem 1");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto lines = [](const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
  };
  EXPECT_LE(lines(r.out), lines(plain.out) + 40) << lines(plain.out);
  fs::remove(dir_ / "plain.mesh");
  fs::remove(dir_ / "plain.sol");
  std::set<std::string> expected = kInputs;
  // The layered mesh before the volume is remeshed is named after the output.
  expected.insert({"layered.mesh", "layered.sol", "layered.bl.mesh"});
  EXPECT_EQ(files(), expected);
  const auto mesh = dravik::test::read_mesh_file((dir_ / "layered.mesh").string());
  ASSERT_TRUE(mesh.ok);

  const auto met = dravik::test::read_metric_file((dir_ / "layered.sol").string());
  ASSERT_EQ(met.size(), mesh.ver.size());
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
  const double smallest = fig.min_volume, total = fig.volume;
  EXPECT_GT(smallest, 0.0);
  EXPECT_NEAR(total, 1.0, 1e-9);

  // The heights above each floor vertex, measured on the vertical through it.
  const double tol = 1e-9;
  size_t floor_vertices = 0;
  double first = 1e30, ratio_lo = 1e30, ratio_hi = 0.0;
  for (const auto& p : mesh.ver) {
    if (std::fabs(p[2]) > tol) continue;
    ++floor_vertices;
    std::vector<double> above;
    for (const auto& q : mesh.ver)
      if (std::fabs(q[0] - p[0]) < tol && std::fabs(q[1] - p[1]) < tol && q[2] > tol)
        above.push_back(q[2]);
    std::sort(above.begin(), above.end());
    ASSERT_GE(above.size(), 3u) << p[0] << " " << p[1];
    first = std::min(first, above[0]);
    EXPECT_NEAR(above[0], 0.01, tol) << p[0] << " " << p[1];
    for (int k = 1; k < 3; ++k) {
      const double ratio = (above[k] - above[k - 1]) / (k == 1 ? above[0] : above[1] - above[0]);
      ratio_lo = std::min(ratio_lo, ratio);
      ratio_hi = std::max(ratio_hi, ratio);
    }
  }
  ASSERT_GT(floor_vertices, 0u);
  EXPECT_NEAR(ratio_lo, 1.2, 1e-6);
  EXPECT_NEAR(ratio_hi, 1.2, 1e-6);

  // Layer k (domain 12 + k, above the cube's domain 1, faces 1-6 and lines 1-12) is three
  // tetrahedra per floor triangle, between heights k-1 and k.
  const double heights[4] = {0.0, 0.01, 0.022, 0.0364};
  size_t floor_triangles = 0;
  for (const auto& t : mesh.tri) {
    bool floor = true;
    for (int v : t) floor = floor && std::fabs(mesh.ver[v - 1][2]) <= tol;
    floor_triangles += floor;
  }
  size_t in_layer[4] = {};
  for (size_t e = 0; e < mesh.tet.size(); ++e) {
    const int k = mesh.tetref[e] == 1 ? 0 : mesh.tetref[e] - 12;
    ASSERT_TRUE(k >= 0 && k <= 3) << "tetrahedron " << e + 1 << " reference " << mesh.tetref[e];
    if (k < 1) continue;
    ++in_layer[k];
    for (int v : mesh.tet[e]) {
      const double z = mesh.ver[v - 1][2];
      EXPECT_TRUE(std::fabs(z - heights[k - 1]) <= tol || std::fabs(z - heights[k]) <= tol)
          << "layer " << k << " tetrahedron " << e + 1 << " z " << z;
    }
  }
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(in_layer[k], 3 * floor_triangles) << "layer " << k;
  std::printf(
      "layers: first height %.17g, growth ratio %.17g..%.17g, min volume %.6g, volume %.17g\n",
      first, ratio_lo, ratio_hi, smallest, total);
}

// The largest resident size (kB) of one host run in the test's folder, from its own usage, and
// its exit status; -1 when it could not be run.
long peak_kb_of_run(const fs::path& dir, const std::vector<std::string>& words, int* code) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !freopen("/dev/null", "w", stdout) ||
        !freopen("/dev/null", "w", stderr))
      _exit(127);
    std::vector<char*> argv{const_cast<char*>(DRAVIK_HOST)};
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(DRAVIK_HOST, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status)) return -1;
  *code = WEXITSTATUS(status);
  return ru.ru_maxrss;
}

void write_cube_surface(const fs::path& to);
void write_square_front(const fs::path& mesh, int n, bool open, double size);

// Without -imem the reserve holds millions of points: the layer road, the volume generator on the
// cube and the front mesher must touch only the part they use, as a run without layers does, not
// the whole reserve (gigabytes).
TEST_F(Host, LayersAndGenerationTouchOnlyTheMemoryTheyUse) {
#ifdef DRAVIK_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer maps the shadow of every page of the reserve";
#endif
  write_cube_surface(dir_ / "surf.mesh");
  write_square_front(dir_ / "front.mesh", 10, false, 0.03);
  const struct {
    std::vector<std::string> words;
    int code;  // -gen3d writes its box meshes and no adapted mesh
  } cases[] = {
      {{"-in", "cube", "-out", "l", "-hmax", "0.1", "-bl-surf-ids", "5", "-bl-sym-ids", "1-4",
        "-bl-initial-spacing", "0.01", "-bl-grow-factor", "1.2", "-bl-max-layer", "4"},
       0},
      {{"-in", "surf", "-gen3d", "-out", "g"}, 4},
      {{"-in", "front", "-met", "front", "-gen2d", "-out", "f"}, 0},
  };
  for (const auto& c : cases) {
    int code = -1;
    const long kb = peak_kb_of_run(dir_, c.words, &code);
    EXPECT_EQ(code, c.code) << c.words[1];
    EXPECT_GT(kb, 0) << c.words[1];
    EXPECT_LT(kb, 300L * 1024) << c.words[1] << ": " << kb << " kB";
  }
}

// A layer that does not fit ends with the operator code and names the layer, not the input; a
// wall beside a surface that is neither wall nor symmetry plane points to -bl-sym-ids.
TEST_F(Host, ALayerThatCannotBePlacedIsNamed) {
  const struct {
    const char* args;
    const char* line;  // found once in standard error, not in standard output
    bool sides;
  } cases[] = {
      // Heights 0.4 then 0.8 from every face of a unit cube: no room.
      {"-hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.4 -bl-grow-factor 2 -bl-max-layer 5",
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            1  DOES NOT FIT: ", false},
      // The floor alone, its four sides neither walls nor symmetry planes: its columns grow
      // along the sides, and the third layer (0.4, 0.4 and 0.4 high) has no room under the
      // ceiling. The reason is the room, not the sides.
      {"-hmax 0.1 -bl-surf-ids 5 -bl-initial-spacing 0.4 -bl-grow-factor 2 -bl-max-layer 5",
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER            3  DOES NOT FIT: ", false},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -out o -imem 1 ") + c.args);
    EXPECT_EQ(r.status, 4) << c.args << "\n"
                           << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_NE(r.err.find(c.line), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find(c.line), r.err.rfind(c.line)) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out.find(c.line), std::string::npos) << c.args;
    EXPECT_EQ((r.out + r.err).find("INCONSISTANT TOPOLOGY"), std::string::npos) << c.args;
    EXPECT_EQ((r.out + r.err).find("NAME THE PLANES BESIDE THE WALLS WITH -bl-sym-ids") !=
                  std::string::npos,
              c.sides)
        << c.args;
    EXPECT_EQ(files(), kInputs) << c.args;
  }
}

// Where the floor's layers can end on the side walls without symmetry planes, they still do:
// both written meshes keep the cube's volume and hold no sliver (six times the volume against the
// longest edge cubed stays far above the door's flat share; 0.71 for the regular tetrahedron).
// At the default verbosity the layers add a line each and none of their tracing.
TEST_F(Host, LayersEndingOnPlainSideWallsStaySound) {
  // At 0.15 and 0.2 a collapse on the interface took a layer tetrahedron with a second interface
  // face, which the interface update could not follow, and layer points a hair off the side
  // walls made slivers with the walls' faces.
  for (const char* hmax : {"0.1", "0.12", "0.15", "0.2"}) {
    const Result r = run(std::string("-in cube -out o -imem 1 -hmax ") + hmax +
                         " -bl-surf-ids 5 -bl-initial-spacing 0.01 -bl-grow-factor 1.2 "
                         "-bl-max-layer 3");
    ASSERT_EQ(r.status, 0) << hmax << "\n"
                           << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    for (const char* trace : {"TOFIX", "hash table issue", "### nelon, nesho"})
      EXPECT_EQ(r.out.find(trace), std::string::npos) << hmax << ": " << trace;
    size_t layer_lines = 0;
    for (size_t at = r.out.find("\n  -- boundary layer "); at != std::string::npos;
         at = r.out.find("\n  -- boundary layer ", at + 1))
      ++layer_lines;
    EXPECT_EQ(layer_lines, 3u) << hmax;
    for (const char* name : {"o.bl.mesh", "o.mesh"}) {
      const auto mesh = dravik::test::read_mesh_file((dir_ / name).string());
      ASSERT_TRUE(mesh.ok) << name;
      const auto [volume, thinnest] = dravik::test::host::soundness(mesh);
      EXPECT_NEAR(volume, 1.0, 1e-12) << hmax << " " << name;
      EXPECT_GT(thinnest, 1e-3) << hmax << " " << name;
    }
  }
}

// Layer requests the run cannot honour end at the door with the usage code and say why: no
// wall named, no first height, no stage to grow them in, or a wall or symmetry id no triangle
// carries. The help's
// names of the layer switches are words the host takes.
TEST_F(Host, UnusableLayerRequestsAreRefused) {
  const std::string no_wall =
      "  ## ERROR: DRAVIK: BOUNDARY LAYER OPTIONS GIVEN WITHOUT ANY WALL SURFACE: NAME THE WALLS "
      "WITH -bl-surf-ids \n";
  struct Case {
    const char* args;
    std::string err;
  } cases[] = {
      {"-bl", no_wall},
      {"-bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer 3", no_wall},
      {"-bl-max-layer 3 -bl-no-optbllay -bl-no-swapbllay", no_wall},
      {"-bl-sym-ids 1-4 -bl-initial-spacing 0.01", no_wall},
      {"-bl -bl-surf-ids 5 -bl-max-layer 3",
       "  ## ERROR: DRAVIK: BOUNDARY LAYERS NEED THEIR FIRST HEIGHT: GIVE -bl-initial-spacing \n"},
      // A wall alone is a layer request too.
      {"-bl-surf-ids 5",
       "  ## ERROR: DRAVIK: BOUNDARY LAYERS NEED THEIR FIRST HEIGHT: GIVE -bl-initial-spacing \n"},
      {"-novol -nosurf -bl-surf-ids 5 -bl-initial-spacing 0.01 -bl-max-layer 3",
       "  ## ERROR: DRAVIK: BOUNDARY LAYERS GROW ONLY IN A RUN THAT REMESHES: -novol WITH -nosurf "
       "LEAVES NONE \n"},
      {"-bl-surf-ids 7 -bl-initial-spacing 0.01",
       "  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE 7, WHICH NO BOUNDARY TRIANGLE OF THE MESH "
       "CARRIES \n"},
      {"-bl-surf-ids 5 -bl-sym-ids 1,9 -bl-initial-spacing 0.01 -bl-no-optim",
       "  ## ERROR: DRAVIK: -bl-sym-ids NAMES SURFACE 9, WHICH NO BOUNDARY TRIANGLE OF THE MESH "
       "CARRIES \n"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("-in cube -out o -hmax 0.2 -imem 1 ") + c.args);
    EXPECT_EQ(r.status, 15) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find("INVALID USAGE OF DRAVIK"), std::string::npos) << c.args;
    EXPECT_EQ(files(), kInputs) << c.args;
  }
}

// part.mesh given as its own background: it lists only some of its ridges and none of its
// corners, and the background must find the rest as mesh input does, or its vertices are tied
// to far entities. The run is then the run without a background.
TEST_F(Host, InputAsItsOwnBackgroundAdaptsAsWithout) {
  fs::copy_file(dravik::test::data_path("part.mesh"), dir_ / "part.mesh");
  const std::string common = " -hmax 0.08 -hmin 0.08" + std::string(dravik::test::kSanitizedSizing);
  const Result with = run("-in part -back part.mesh -out with" + common);
  const Result without = run("-in part -out without" + common);
  ASSERT_EQ(with.status, 0) << with.out << with.err;
  ASSERT_EQ(without.status, 0) << without.out << without.err;
  for (const char* zero : {"  Maximal distance corners to corners    0.000000e+00 \n",
                           "  Maximal distance lines   to lines      0.000000e+00 \n"})
    EXPECT_NE(with.out.find(zero), std::string::npos) << with.out;
  for (const char* failure : {"cannot find a valid cavity", "projection failed", "kr_prj"})
    EXPECT_EQ(with.out.find(failure), std::string::npos) << failure;
  std::array<dravik::test::MeshFigures, 2> fig;
  std::array<size_t, 2> nver{}, ntet{};
  for (int k = 0; k < 2; ++k) {
    const std::string name = k == 0 ? "with" : "without";
    const auto mesh = dravik::test::read_mesh_file((dir_ / (name + ".mesh")).string());
    ASSERT_TRUE(mesh.ok) << name;
    const auto met = dravik::test::read_metric_file((dir_ / (name + ".sol")).string());
    fig[k] = dravik::test::mesh_figures(mesh, met, 0.71, 1.41);
    nver[k] = mesh.ver.size();
    ntet[k] = mesh.tet.size();
  }
  EXPECT_EQ(nver[0], nver[1]);
  EXPECT_EQ(ntet[0], ntet[1]);
  EXPECT_EQ(fig[0].edges, fig[1].edges);
  EXPECT_NEAR(fig[0].unit_share, fig[1].unit_share, 1e-9);
  EXPECT_NEAR(fig[0].worst_quality, fig[1].worst_quality, 1e-6);
  EXPECT_NEAR(fig[0].volume, fig[1].volume, 1e-9);
}

// -back names a mesh and its metric, with or without the mesh's extension: cube.mesh sizes the
// surface and the volume as -met cube does. A background whose metric cannot be read is an input
// error naming it, unless the run has a size of its own and the background is its geometry.
TEST_F(Host, TheBackgroundMeshGivesItsMetric) {
  const std::string sizing = dravik::test::kSanitizedSizing;
  std::map<std::string, std::pair<size_t, double>> got;
  for (const char* args : {"-met cube", "-back cube.mesh", "-back cube"}) {
    const Result r = run("-in cube -out o " + std::string(args) + sizing);
    ASSERT_EQ(r.status, 0) << args << r.out << r.err;
    EXPECT_EQ(r.err.find("NO SIZE GIVEN"), std::string::npos) << args;
    const auto mesh = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(mesh.ok) << args;
    const auto met = dravik::test::read_metric_file((dir_ / "o.sol").string());
    ASSERT_EQ(met.size(), mesh.ver.size()) << args;
    got[args] = {mesh.ver.size(), dravik::test::mesh_figures(mesh, met, 0.71, 1.41).unit_share};
  }
  for (const char* args : {"-back cube.mesh", "-back cube"}) {
    EXPECT_NEAR(static_cast<double>(got[args].first), static_cast<double>(got["-met cube"].first),
                0.1 * static_cast<double>(got["-met cube"].first))
        << args;
    EXPECT_GT(got[args].second, got["-met cube"].second - 0.05) << args;
  }

  // A size per vertex sizes the volume as a tensor does: as -hmax with the same size.
  fs::copy_file(dir_ / "cube.mesh", dir_ / "iso.mesh");
  {
    const size_t nver = dravik::test::read_mesh_file((dir_ / "cube.mesh").string()).ver.size();
    std::ofstream sol(dir_ / "iso.sol");
    sol << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << nver << "\n1 1\n";
    for (size_t k = 0; k < nver; ++k) sol << "0.2\n";
    sol << "End\n";
  }
  std::array<size_t, 2> nver{};
  for (int k = 0; k < 2; ++k) {
    const Result r = run(
        std::string(k == 0 ? "-in cube -out o -back iso" : "-in cube -out o -hmax 0.2") + sizing);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    nver[k] = dravik::test::read_mesh_file((dir_ / "o.mesh").string()).ver.size();
  }
  EXPECT_NEAR(static_cast<double>(nver[0]), static_cast<double>(nver[1]),
              0.1 * static_cast<double>(nver[1]));

  fs::copy_file(dir_ / "cube.mesh", dir_ / "bad.mesh");
  std::ofstream(dir_ / "bad.sol") << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n2\n1 1\n"
                                     "0.1\n0.1\nEnd\n";
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"-back sphere.mesh",
       "  ## ERROR: DRAVIK: NO METRIC OF THE BACKGROUND MESH sphere.mesh COULD BE READ FROM "
       "sphere.sol[b] \n"},
      {"-back bad -hmax 0.3", "  ## ERROR: CANNOT INTERPOLATE THE METRIC OF bad \n"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "o.mesh");
    const Result r = run("-in cube -out o " + std::string(c.args) + sizing);
    EXPECT_EQ(r.status, 14) << c.args << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.args;
  }
}

// The boundary of cube.mesh alone (its triangles and edges, no tetrahedra): a closed surface.
void write_cube_surface(const fs::path& to) {
  const std::string cube = slurp(dravik::test::data_path("cube.mesh"));
  const size_t tets = cube.find(" Tetrahedra");
  ASSERT_NE(tets, std::string::npos);
  std::ofstream(to) << cube.substr(0, tets) << " End\n";
}

// A planar front in z = 0: the unit square with n points a side, its lines joined end to end
// (the last one left out when open); with a size, the isotropic metric file of that size.
void write_square_front(const fs::path& mesh, int n, bool open, double size = 0) {
  std::ofstream f(mesh);
  const int np = 4 * n;
  f.precision(17);
  f << "MeshVersionFormatted 2\nDimension\n3\nVertices\n" << np << "\n";
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      const double xy[4][2] = {{t, 0}, {1, t}, {1 - t, 1}, {0, 1 - t}};
      f << xy[side][0] << " " << xy[side][1] << " 0 1\n";
    }
  const int ne = open ? np - 1 : np;
  f << "Edges\n" << ne << "\n";
  for (int e = 1; e <= ne; ++e) f << e << " " << e % np + 1 << " 1\n";
  f << "End\n";
  if (size <= 0) return;
  std::ofstream sol(fs::path(mesh).replace_extension(".sol"));
  sol << "MeshVersionFormatted 2\nDimension\n3\nSolAtVertices\n" << np << "\n1 1\n";
  for (int p = 0; p < np; ++p) sol << size << "\n";
  sol << "End\n";
}

double tet_volume(const dravik::test::MeshFile& m, const std::array<int, 4>& t) {
  const auto &a = m.ver[t[0] - 1], &b = m.ver[t[1] - 1], &c = m.ver[t[2] - 1], &d = m.ver[t[3] - 1];
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
               v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]},
               w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
          u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}

// The counts of the host's end line.
std::pair<long, long> end_line_counts(const std::string& out) {
  static const std::regex counts("; ([0-9]+) vertices, ([0-9]+) tetrahedra; wall time");
  std::smatch m;
  if (!std::regex_search(out, m, counts)) return {-1, -1};
  return {std::stol(m[1]), std::stol(m[2])};
}

// -gen3d embeds the surface points in a box mesh with no boundary recovery: it writes the
// generator's meshes beside the output, nothing under the output name, and says it produced no
// adapted mesh. The end line counts what the last mesh written holds, not the rows of the run.
TEST_F(Host, VolumeGenerationWritesItsBoxMeshesAndNoAdaptedMesh) {
  write_cube_surface(dir_ / "surf.mesh");
  const Result r = run("-in surf -gen3d -out o -imem 1");
  EXPECT_EQ(r.status, 4) << r.out << r.err;
  EXPECT_NE(r.err.find("NO ADAPTED MESH IS PRODUCED"), std::string::npos) << r.err;
  std::set<std::string> expected = kInputs;
  expected.insert({"surf.mesh", "o.box-std.mesh", "o.box-std.sol", "o.box-swap.mesh"});
  EXPECT_EQ(files(), expected);

  // The box of the cube's bounding box, three times as wide: 27, filled by positive
  // tetrahedra on valid vertices, bounded by its twelve triangles.
  const auto box = dravik::test::read_mesh_file((dir_ / "o.box-std.mesh").string());
  ASSERT_TRUE(box.ok);
  double volume = 0, smallest = 1;
  for (const auto& t : box.tet) {
    const double v = tet_volume(box, t);
    volume += v;
    smallest = std::min(smallest, v);
  }
  EXPECT_GT(smallest, 0.0);
  EXPECT_NEAR(volume, 27.0, 1e-9);
  EXPECT_EQ(box.tri.size(), 12u);
  EXPECT_EQ(dravik::test::read_metric_file((dir_ / "o.box-std.sol").string()).size(),
            box.ver.size());
  // The same tetrahedra with the cube's 254 surface triangles.
  const auto swap = dravik::test::read_mesh_file((dir_ / "o.box-swap.mesh").string());
  ASSERT_TRUE(swap.ok);
  EXPECT_EQ(swap.tet.size(), box.tet.size());
  EXPECT_EQ(swap.tri.size(), 254u);
  EXPECT_EQ(end_line_counts(r.out), (std::pair<long, long>(static_cast<long>(swap.ver.size()),
                                                           static_cast<long>(swap.tet.size()))));
  // The help says what the mode does.
  const Result help = run("-h");
  EXPECT_NE(help.out.find(" -gen3d "), std::string::npos) << help.out;
}

// The Reeb mode reads its graph from the working folder: without the file the run ends with
// the file code, naming it, before any work. With a dome field on the square and a graph whose
// fifth arc runs from a vertex near radius 0.3 to the top (arcs 8 and 7 absent, each skipped
// with a line), the graph on the surface, the bands of the arc and the level lines are written
// beside the output, named after it, and the run ends normally without an adapted mesh.
TEST_F(Host, ReebModeReadsItsGraphAndWritesBesideTheOutput) {
  fs::copy_file(dravik::test::data_path("square.mesh"), dir_ / "square.mesh");
  fs::create_directory(dir_ / "sub");
  std::set<std::string> expected = kInputs;
  expected.insert({"square.mesh", "sub"});
  const Result missing = run("-in square -reeb -imem 1 -out sub/r.mesh");
  EXPECT_EQ(missing.status, 14) << missing.out << missing.err;
  EXPECT_NE(missing.err.find("  ## ERROR: DRAVIK: REEB GRAPH FILE VeldZMF.reeb.small NOT FOUND ! "
                             "-reeb READS IT FROM THE WORKING FOLDER \n"),
            std::string::npos)
      << missing.err;
  EXPECT_EQ(files(), expected);
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
  // The field of the run, f = -r^2 about the middle, and the graph in the file's numbering
  // (-nosort keeps it).
  fs::copy_file(dravik::test::data_path("square-dome.sol"), dir_ / "dome.sol");
  fs::copy_file(dravik::test::data_path("reeb-graphs/dome/VeldZMF.reeb.small"),
                dir_ / "VeldZMF.reeb.small");
  expected.insert({"dome.sol", "VeldZMF.reeb.small"});
  const struct {
    const char* out;     // -out, none when null
    const char* prefix;  // of the files written
  } cases[] = {{nullptr, "square.o."}, {"sub/r.mesh", "sub/r."}};
  for (const auto& c : cases) {
    const Result r = run(std::string("-in square -sol dome -p 2 -c 100 -nosort -reeb -imem 1") +
                         (c.out ? std::string(" -out ") + c.out : ""));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string p = c.prefix;
    std::set<std::string> written = {p + "reeb-graph.meshb", p + "reeb.5.meshb",
                                     p + "reeb.mesh.0.meshb", p + "iso.meshb"};
    for (const std::string& f : written) {
      EXPECT_TRUE(fs::exists(dir_ / f)) << f;
      EXPECT_NE(r.out.find(" " + f), std::string::npos) << f << "\n" << r.out;
      if (f.find('/') == std::string::npos) expected.insert(f);
    }
    EXPECT_EQ(files(), expected) << p;
    std::size_t skipped = 0;
    for (auto at = r.out.find("NO REEB EDGE"); at != std::string::npos;
         at = r.out.find("NO REEB EDGE", at + 1))
      ++skipped;
    EXPECT_EQ(skipped, 3u) << r.out;
    const auto graph = dravik::test::read_mesh_file((dir_ / (p + "reeb-graph.meshb")).string());
    ASSERT_TRUE(graph.ok);
    EXPECT_EQ(graph.ver.size(), 145u);
    EXPECT_EQ(graph.tri.size(), 248u);
    const auto bands = dravik::test::read_mesh_file((dir_ / (p + "reeb.mesh.0.meshb")).string());
    ASSERT_TRUE(bands.ok);
    EXPECT_FALSE(bands.tri.empty());
  }
}

// The cubic surrogate mode writes the surrogate of the boundary beside the output, named after
// it and in its format (the cubic mesh, its quadratic reduction and the control net), and ends
// normally without an adapted mesh; files of the names it used to write in the working folder
// are left as they are. On the sphere the side nodes of the quadratic mesh lie on the sphere,
// where the chords' middles do not.
TEST_F(Host, CubicSurrogateModeWritesBesideTheOutput) {
  fs::create_directory(dir_ / "sub");
  const char* const kWritten[] = {"meshp3", "meshp2", "meshp3c"};
  for (const char* f : kWritten) std::ofstream(dir_ / (std::string(f) + ".meshb")) << "mine";
  std::set<std::string> expected = files();
  const struct {
    const char* out;     // -out, none when null
    const char* prefix;  // of the files written
    const char* ext;     // the output's format: the input's when -out has none
  } cases[] = {{nullptr, "sphere.o.", ".mesh"}, {"sub/s.meshb", "sub/s.", ".meshb"}};
  for (const auto& c : cases) {
    const Result r = run(std::string("-in sphere -pkgeom -imem 1") +
                         (c.out ? std::string(" -out ") + c.out : ""));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string p = c.prefix, x = c.ext;
    EXPECT_NE(r.out.find("files written: " + p + kWritten[0] + x + ", " + p + kWritten[1] + x +
                         ", " + p + kWritten[2] + x + ";"),
              std::string::npos)
        << r.out;
    for (const char* f : kWritten)
      if (p.find('/') == std::string::npos) expected.insert(p + f + x);
    EXPECT_EQ(files(), expected) << p;
    for (const char* f : kWritten) EXPECT_EQ(slurp(dir_ / (std::string(f) + ".meshb")), "mine");

    const std::string quadratic = (dir_ / (p + "meshp2" + x)).string();
    const auto mesh = dravik::test::read_mesh_file(quadratic);
    const auto tri = high_order_test::lines_of<7>(quadratic, ZmfTrianglesP2);
    ASSERT_TRUE(mesh.ok);
    ASSERT_FALSE(tri.empty());
    // Distance to the unit sphere of each side's node, and of its chord's middle.
    double node = 0, chord = 0;
    for (const auto& t : tri)
      for (int k = 0; k < 3; ++k) {
        const auto& a = mesh.ver[t[k] - 1];
        const auto& b = mesh.ver[t[(k + 1) % 3] - 1];
        const auto& m = mesh.ver[t[3 + k] - 1];
        node += std::fabs(std::hypot(m[0], m[1], m[2]) - 1);
        chord += std::fabs(std::hypot(a[0] + b[0], a[1] + b[1], a[2] + b[2]) / 2 - 1);
      }
    EXPECT_LT(node, 0.2 * chord) << p;
  }
}

// The volume modes work on the tetrahedra of a volume mesh: given a surface alone they are
// refused before any work, with nothing written.
TEST_F(Host, VolumeModesOnASurfaceAreRefused) {
  write_cube_surface(dir_ / "surf.mesh");
  std::set<std::string> expected = kInputs;
  expected.insert("surf.mesh");
  for (const char* mode : {"-empty", "-cart3d", "-cart3d-only", "-frontal"}) {
    const Result r = run("-in surf -out o -imem 1 " + std::string(mode));
    EXPECT_EQ(r.status, 15) << mode << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(std::string("  ## ERROR: DRAVIK: ") + mode +
                         " WORKS ON THE TETRAHEDRA OF A VOLUME MESH: THE INPUT HAS NONE \n"),
              std::string::npos)
        << mode << "\n"
        << r.err;
    EXPECT_EQ(files(), expected) << mode;
  }
}

// -empty creates no volume point: the surface is adapted and the interior keeps about the
// points it had (the surface pass may leave a few behind). The surface stage's own
// collapse-only pass must not switch the user's mode off.
TEST_F(Host, EmptyModeCreatesNoVolumePoint) {
  const auto interior = [](const dravik::test::MeshFile& m) {
    std::vector<char> on_surface(m.ver.size(), 0);
    for (const auto& t : m.tri)
      for (int v : t) on_surface[static_cast<size_t>(v - 1)] = 1;
    return std::count(on_surface.begin(), on_surface.end(), 0);
  };
  std::map<std::string, long> inside;
  for (const char* mode : {"", "-empty"}) {
    const Result r = run(std::string("-in cube -met cube -out o -imem 1 ") + mode);
    ASSERT_EQ(r.status, 0) << mode << r.out << r.err;
    const auto out = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(out.ok);
    double volume = 0;
    for (const auto& t : out.tet) {
      const double v = tet_volume(out, t);
      EXPECT_GT(v, 0.0) << mode;
      volume += v;
    }
    EXPECT_NEAR(volume, 1.0, 1e-9) << mode;
    inside[mode] = interior(out);
  }
  // The input holds 12 interior points; the adapted volume several hundred.
  EXPECT_GT(inside[""], 300);
  EXPECT_LT(inside["-empty"], 30);
}

// Options that the mesh leaves nothing to act on end the run with code 15 before any work,
// naming what is wrong, instead of handing the input back (or an empty mesh) as adapted: ids
// that no element carries, -nosurf on a surface, a geometric approximation without its
// tolerance, the verification modules. Points and lines alone are no mesh to adapt (14), and
// -empty without a size is warned like any run without one.
TEST_F(Host, OptionsWithNothingToActOnAreRefused) {
  write_cube_surface(dir_ / "surf.mesh");
  write_square_front(dir_ / "front.mesh", 5, false);
  fs::copy_file(dravik::test::data_path("two-boxes.mesh"), dir_ / "boxes.mesh");
  const std::set<std::string> inputs = files();
  const std::string e = "  ## ERROR: DRAVIK: ";
  struct Case {
    std::string args;
    int status;
    std::string err;  // found in standard error
  } cases[] = {
      {"-in cube -adap-domn-ids 2", 15,
       e + "-adap-domn-ids NAMES DOMAIN 2, WHICH NO TETRAHEDRON OF THE MESH CARRIES \n"},
      {"-in cube -adap-domn-ids 1,3", 15,
       e + "-adap-domn-ids NAMES DOMAIN 3, WHICH NO TETRAHEDRON OF THE MESH CARRIES \n"},
      {"-in cube -adap-surf-ids 99", 15,
       e + "-adap-surf-ids NAMES SURFACE 99, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-in cube -adap-surf-ids 0,7", 15,
       e + "-adap-surf-ids NAMES SURFACE 0, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-in cube -keep-domn-ids 1,2", 15,
       e + "-keep-domn-ids NAMES DOMAIN 2, WHICH NO TETRAHEDRON OF THE MESH CARRIES \n"},
      {"-in cube -blend-domn-ids 2", 15,
       e + "-blend-domn-ids NAMES DOMAIN 2, WHICH NO TETRAHEDRON OF THE MESH CARRIES \n"},
      {"-in boxes -hybrid-domn-ids 1 -keep-domn-ids 1", 15,
       e + "-keep-domn-ids NAMES DOMAIN 1, A DOMAIN -hybrid-domn-ids KEEPS AS IT IS: THE RUN "
           "TOUCHES NONE OF ITS TETRAHEDRA \n"},
      {"-in cube -keep-surf-ids 99", 15,
       e + "-keep-surf-ids NAMES SURFACE 99, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-in cube -keep-line-ids 99", 15,
       e + "-keep-line-ids NAMES LINE 99, WHICH NO RIDGE OR LINE EDGE OF THE MESH CARRIES \n"},
      {"-in cube -geoapp-surf-ids 99 -geotol 0.05", 15,
       e + "-geoapp-surf-ids NAMES SURFACE 99, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-in cube -recover-surf-ids 99", 15,
       e + "-recover-surf-ids NAMES SURFACE 99, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-in surf -nosurf", 15,
       e + "-nosurf ON A MESH WITHOUT TETRAHEDRA LEAVES NOTHING TO ADAPT \n"},
      {"-in cube -geoapp-surf-ids 2 -no-geoapp-surf", 15,
       e + "-geoapp-surf-ids NAMES SURFACES TO SIZE BY THEIR CURVATURE, AND -no-geoapp-surf SIZES "
           "NONE \n"},
      {"-in cube -geodev 10 -no-geoapp-surf", 15,
       e + "-geodev BOUNDS THE ANGLE OF THE CURVATURE SIZES OF THE WALLS, AND -no-geoapp-surf "
           "SIZES NONE BY THEIR CURVATURE \n"},
      {"-in cube -err-sphere", 15,
       e + "-err-sphere SELECTS A VERIFICATION MODULE THAT THIS PROGRAM DOES NOT RUN \n"},
      {"-in cube -err-sphere-diff", 15,
       e + "-err-sphere-diff SELECTS A VERIFICATION MODULE THAT THIS PROGRAM DOES NOT RUN \n"},
      {"-in cube -err-cube", 15,
       e + "-err-cube SELECTS A VERIFICATION MODULE THAT THIS PROGRAM DOES NOT RUN \n"},
      {"-in front", 14, e + "front.mesh HOLDS NO TETRAHEDRON AND NO TRIANGLE: NOTHING TO ADAPT \n"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args + " -hmax 0.3 -out o -imem 1");
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(files(), inputs) << c.args;
  }
  // The ids the cube carries are taken; the approximation runs within its default tolerance.
  for (const char* args :
       {"-adap-domn-ids 1 -adap-surf-ids 1-6", "-geoapp-surf-ids 2 -geotol 0.05",
        "-geoapp-surf-ids 2", "-geoapp-allsurf-ids", "-geodev 10",
        "-keep-surf-ids 1 -keep-line-ids 1 -recover-surf-ids 2 -blend-domn-ids 1",
        "-keep-domn-ids 1"}) {
    const Result r = run(std::string("-in cube -hmax 0.3 -out o -imem 1 ") + args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.out << r.err;
  }
  const Result empty = run("-in sphere -empty -out o -imem 1");
  EXPECT_NE(empty.err.find(kNoSize), std::string::npos) << empty.err;
}

// A solution whose one field is a symmetric matrix gives the Hessians themselves, at the
// boundary too: those of exp(-|x - c|^2 / 0.02) about the centre of the cube crowd the vertices
// where the bump curves, and leave the corners, where the field is 1e-5 of its peak, as coarse
// as the cube allows. At -c 2000 that is some 600 vertices (the sizes the metric asks for near
// the corners go beyond the cube), not the box-sized mesh of a constant field.
TEST_F(Host, GivenHessiansAreTheEstimatesInput) {
  const auto cube = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  ASSERT_TRUE(cube.ok);
  const double s = 0.02;
  std::ofstream sol(dir_ / "bump.sol");
  sol.precision(17);
  sol << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << cube.ver.size() << "\n1 3\n";
  for (const auto& p : cube.ver) {
    const double d[3] = {p[0] - 0.5, p[1] - 0.5, p[2] - 0.5};
    const double f = std::exp(-(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / s);
    auto h = [&](int i, int j) { return f * (4 * d[i] * d[j] / (s * s) - (i == j ? 2 / s : 0)); };
    sol << h(0, 0) << " " << h(1, 0) << " " << h(1, 1) << " " << h(2, 0) << " " << h(2, 1) << " "
        << h(2, 2) << "\n";
  }
  sol << "End\n";
  sol.close();
  const Result r =
      run("-in cube -sol bump -p 2 -c 2000 -out o" + std::string(dravik::test::kSanitizedSizing));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Constant or linear field detected"), std::string::npos);
  const auto out = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
  ASSERT_TRUE(out.ok);
  EXPECT_GT(out.ver.size(), 400u);
  EXPECT_LT(out.ver.size(), 6000u);
  // Vertices per unit volume in the ball of radius 0.15 about the centre against the eight
  // corner cubes of side 0.2: about 150 to 1, where boundary Hessians averaged from inside
  // would give 5 to 1.
  long inner = 0, outer = 0;
  for (const auto& p : out.ver) {
    const double d[3] = {p[0] - 0.5, p[1] - 0.5, p[2] - 0.5};
    inner += d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 0.15 * 0.15;
    outer += std::fabs(d[0]) > 0.3 && std::fabs(d[1]) > 0.3 && std::fabs(d[2]) > 0.3;
  }
  const double inner_volume = 4 * 3.14159265358979 / 3 * 0.15 * 0.15 * 0.15, outer_volume = 0.064;
  ASSERT_GT(outer, 0);
  EXPECT_GT(inner / inner_volume, 30 * (outer / outer_volume)) << inner << " " << outer;
}

// -gen2d: the plane inside the front is meshed and then adapted to the front's metric like any
// surface of triangles: the unit square with the size 0.03 fills with edges of about unit length
// in the metric that was given (about 1/0.03^2 * 2/sqrt(3) vertices, not the front's 40), flat,
// inside the front, without overlap. A front that does not close is a topology fault, and a
// front the box mesher has no room for is a memory fault.
TEST_F(Host, FrontMeshingAdaptsThePlaneAndSaysWhatIsWrong) {
  write_square_front(dir_ / "front.mesh", 10, false, 0.03);
  const Result sized = run("-in front -met front -gen2d -out sized -imem 1");
  ASSERT_EQ(sized.status, 0) << sized.out << sized.err;
  EXPECT_EQ(sized.out.find("INVALID INTERPOLTED NORMAL"), std::string::npos) << sized.out;
  const auto mesh = dravik::test::read_mesh_file((dir_ / "sized.mesh").string());
  ASSERT_TRUE(mesh.ok);
  const double expected_vertices = 2.0 / std::sqrt(3.0) / (0.03 * 0.03);
  EXPECT_GT(static_cast<double>(mesh.ver.size()), 0.7 * expected_vertices);
  EXPECT_LT(static_cast<double>(mesh.ver.size()), 1.5 * expected_vertices);
  for (const auto& x : mesh.ver) {
    EXPECT_EQ(x[2], 0.0);
    EXPECT_TRUE(std::fabs(x[0] - 0.5) <= 0.5 + 1e-12 && std::fabs(x[1] - 0.5) <= 0.5 + 1e-12)
        << x[0] << " " << x[1];
  }
  // Turned one way and summing to the square: no triangle folded over another.
  double area = 0;
  std::set<std::pair<int, int>> edges;
  for (const auto& t : mesh.tri) {
    const auto &a = mesh.ver[t[0] - 1], &b = mesh.ver[t[1] - 1], &c = mesh.ver[t[2] - 1];
    const double s = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    EXPECT_GT(s, 0.0);
    area += s;
    for (int j = 0; j < 3; ++j)
      edges.insert(std::minmax(t[static_cast<size_t>(j)], t[static_cast<size_t>((j + 1) % 3)]));
  }
  EXPECT_NEAR(area, 1.0, 1e-9);
  // The metric written is the one given, 1 / 0.03^2 on the diagonal; the edge lengths in it,
  // with the ends' mean metric, lie within [1/sqrt(2), sqrt(2)] for nine edges in ten.
  const auto met = dravik::test::read_metric_file((dir_ / "sized.sol").string());
  ASSERT_EQ(met.size(), mesh.ver.size());
  for (const auto& m : met) {
    EXPECT_NEAR(m[0], 1.0 / (0.03 * 0.03), 1e-6);
    EXPECT_NEAR(m[2], 1.0 / (0.03 * 0.03), 1e-6);
    EXPECT_NEAR(m[5], 1.0 / (0.03 * 0.03), 1e-6);
  }
  int unit = 0;
  for (const auto& [p, q] : edges) {
    const auto &a = mesh.ver[static_cast<size_t>(p - 1)], &b = mesh.ver[static_cast<size_t>(q - 1)];
    const auto &mp = met[static_cast<size_t>(p - 1)], &mq = met[static_cast<size_t>(q - 1)];
    const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double m[6];
    for (int k = 0; k < 6; ++k)
      m[k] = 0.5 * (mp[static_cast<size_t>(k)] + mq[static_cast<size_t>(k)]);
    // xx xy yy xz yz zz
    const double l2 = m[0] * e[0] * e[0] + m[2] * e[1] * e[1] + m[5] * e[2] * e[2] +
                      2 * (m[1] * e[0] * e[1] + m[3] * e[0] * e[2] + m[4] * e[1] * e[2]);
    unit += std::sqrt(l2) >= 1 / std::sqrt(2.0) && std::sqrt(l2) <= std::sqrt(2.0);
  }
  EXPECT_GT(unit, 0.9 * static_cast<double>(edges.size())) << unit << " of " << edges.size();

  // Without a size the plane is adapted to the size of the whole mesh, and the run says so.
  const Result unsized = run("-in front -gen2d -out unsized -imem 1");
  EXPECT_EQ(unsized.status, 0) << unsized.out << unsized.err;
  EXPECT_NE(unsized.err.find("  ## WARNING: DRAVIK: NO SIZE GIVEN: "), std::string::npos)
      << unsized.err;

  write_square_front(dir_ / "open.mesh", 10, true);
  const Result open = run("-in open -gen2d -out open.o -imem 1");
  EXPECT_EQ(open.status, 8) << open.out << open.err;
  EXPECT_NE(open.out.find("  ## ERROR: MSHGENFR: THE FRONT IS NOT CLOSED AT POINT "),
            std::string::npos)
      << open.out;
  EXPECT_EQ(open.out.find("INVALID METRIC"), std::string::npos) << open.out;

  write_square_front(dir_ / "big.mesh", 5000, false);
  const Result big = run("-in big -gen2d -out big.o -imem 1");
  EXPECT_EQ(big.status, 5) << big.out << big.err;
  EXPECT_NE(big.out.find("  ## ERROR: KR_MSHBOXFR: INCREASE MBOUN "), std::string::npos) << big.out;
  for (const char* f : {"open.o.mesh", "big.o.mesh"}) EXPECT_FALSE(fs::exists(dir_ / f)) << f;
}

// At verbosity 0 the banner, the command line, the progress of the input, the kernel and the
// writers are not printed: every line is blank, a warning or an error, a line of the final
// length and quality reports, the closing line or the host's end line.
TEST_F(Host, VerbosityZeroKeepsToTheResult) {
  const char* chatter[] = {"**************************************************\n",
                           "  Command line: ",
                           " dravik_parallel version ",
                           " kro_updateadapsurf : ",
                           "number of bytes read in mesh file",
                           "-- Method for geometrical projection",
                           "interface surface(s)"};
  for (const int v : {0, 1}) {
    const Result r = run("-in cube -met cube -imem 1 -out o -v " + std::to_string(v));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line : chatter)
      EXPECT_EQ(r.out.find(line) != std::string::npos, v == 1) << v << ": " << line;
    EXPECT_NE(r.out.find("FINAL QUALITY"), std::string::npos) << v;
    EXPECT_NE(r.out.find("  dravik: exit code 0 (normal end); files written: o.sol, o.mesh; "),
              std::string::npos)
        << v;
    if (v != 0) continue;
    const char* result_lines[] = {"## WARNING",
                                  "## ERROR",
                                  " -------------------------------------- ",
                                  "FINAL LENGTH",
                                  "FINAL QUALITY",
                                  "  -- ",
                                  " < L < ",
                                  " < Q < ",
                                  "R-length",
                                  "E-length",
                                  "Maximum ",
                                  "Minimum ",
                                  "Average ",
                                  "  Thank you for using dravik ",
                                  "  dravik: exit code 0 (normal end)"};
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      const bool result =
          std::any_of(std::begin(result_lines), std::end(result_lines),
                      [&](const char* t) { return line.find(t) != std::string::npos; });
      EXPECT_TRUE(result) << "progress at -v 0: " << line;
    }
  }
}

// A missing input file ends the run with 14, whatever option names it, before any work, with one
// message; an input in another format is named as such, with the way to convert it.
TEST_F(Host, AMissingInputFileEndsWithOneMessageAndCode14) {
  fs::copy_file(dir_ / "cube.mesh", dir_ / "box.msh");
  struct Case {
    const char* args;
    const char* err;  // the whole of standard error
  } cases[] = {
      {"-in box.msh",
       "  ## ERROR: DRAVIK: box.msh IS NOT A .mesh OR .meshb FILE, THE FORMATS DRAVIK READS \n"
       "  CONVERT IT FIRST: IN GMSH, File > Export AS \"Mesh - INRIA Medit (*.mesh)\" \n"},
      {"-in nofile", "  ## ERROR: MESH DATA FILE nofile.mesh[b] NOT FOUND ! \n"},
      {"-in cube -met nofile", "  ## ERROR: DRAVIK: METRIC FILE nofile.sol[b] NOT FOUND ! \n"},
      {"-in cube -met nofile.sol", "  ## ERROR: DRAVIK: METRIC FILE nofile.sol NOT FOUND ! \n"},
      {"-in cube -hmax 0.3 -dir nofile",
       "  ## ERROR: DRAVIK: DIRECTION FILE nofile.sol[b] NOT FOUND ! \n"},
      {"-in cube -hmax 0.3 -cad nofile.step",
       "  ## ERROR: DRAVIK: CAD MODEL FILE nofile.step NOT FOUND ! \n"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string(c.args) + " -imem 1 -out o");
    EXPECT_EQ(r.status, 14) << c.args << "\n" << r.out << r.err;
    // The cause, then how the run ended, both where errors go.
    EXPECT_EQ(r.err, std::string(c.err) +
                         "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
                         "                            OR CONTAINS INVALID DATA \n")
        << c.args;
    EXPECT_EQ(r.out.find("FATAL ERROR"), std::string::npos) << c.args << "\n" << r.out;
    // Refused before the room for the mesh is reserved.
    EXPECT_EQ(r.out.find("Maximal memory"), std::string::npos) << c.args;
  }
  // The solution and background readers say so themselves, with the same code; a metric file
  // that is there but does not hold a metric is an invalid metric.
  for (const char* other :
       {"-in cube -sol nofile -p 2 -c 100", "-in cube -hmax 0.3 -back nofile"}) {
    const Result r = run(std::string(other) + " -imem 1 -out o");
    EXPECT_EQ(r.status, 14) << other << "\n" << r.out << r.err;
  }
  fs::copy_file(dir_ / "cube.mesh", dir_ / "short.sol");
  const Result invalid = run("-in cube -met short.sol -imem 1 -out o");
  EXPECT_EQ(invalid.status, 11) << invalid.out << invalid.err;
}

// A tetrahedron of four coplanar vertices is flat, and the first message says so; an inverted
// one (turned, not flat) keeps its own words.
TEST_F(Host, AFlatTetrahedronIsCalledFlat) {
  const auto mesh = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  ASSERT_TRUE(mesh.ok);
  // The first four vertices of cube.mesh lie in the plane x = 0.
  for (int v = 0; v < 4; ++v) ASSERT_EQ(mesh.ver[v][0], 0.0);
  std::string text = slurp(dir_ / "cube.mesh");
  const size_t at = text.find("Tetrahedra");
  ASSERT_NE(at, std::string::npos);
  size_t line = text.find('\n', text.find('\n', at) + 1) + 1;  // the first tetrahedron
  const size_t end = text.find('\n', line);
  std::istringstream first(text.substr(line, end - line));
  int a, b, c, d, ref;
  first >> a >> b >> c >> d >> ref;
  text.replace(line, end - line, "1 2 3 4 " + std::to_string(ref));
  std::ofstream(dir_ / "flat.mesh") << text;
  const Result r = run("-in flat -met cube -imem 1 -out o");
  EXPECT_EQ(r.status, 8) << r.out << r.err;
  EXPECT_EQ(first_line(r.err), "  ## ERROR: DRAVIK: TETRAHEDRON 1 IS FLAT \n") << r.err;
  EXPECT_EQ(r.err.find("NEGATIVE VOLUME"), std::string::npos) << r.err;
}

// A mesh numbered from 0 and a vertex of NaN coordinates are named as such, not as flat
// tetrahedra, and nothing is written.
TEST_F(Host, VerticesFromZeroAndNonFiniteCoordinatesAreNamed) {
  for (const char* f : {"cube6-from-zero.mesh", "cube6-nan.meshb"})
    fs::copy_file(dravik::test::data_path(f), dir_ / f);
  const std::set<std::string> inputs = files();
  const struct {
    const char* in;
    int status;
    std::string first, second;
  } cases[] = {
      {"cube6-from-zero", 8,
       "  ## ERROR: DRAVIK: THE TETRAHEDRA NUMBER THEIR VERTICES FROM 0 TO 7: VERTICES ARE "
       "NUMBERED FROM 1 TO 8 \n",
       ""},
      {"cube6-nan", 14,
       "  ## ERROR: DRAVIK: VERTEX 3 HAS INVALID COORDINATES IN cube6-nan.meshb \n",
       "  COORDINATES 0 nan 0 ARE NOT ALL FINITE \n"},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in ") + c.in + " -hmax 0.4 -imem 1 -out o");
    EXPECT_EQ(r.status, c.status) << c.in << r.out << r.err;
    EXPECT_EQ(first_line(r.err), c.first) << r.err;
    EXPECT_NE(r.err.find(c.second), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("FLAT"), std::string::npos) << r.err;
    EXPECT_EQ(files(), inputs) << c.in;
  }
}

// A negative triangle reference taken by its size (-ignore-negative-surf) is named as given,
// even -2^31, which has no positive counterpart.
TEST_F(Host, ALargeNegativeReferenceIsNamedAsGiven) {
  std::string text = slurp(dir_ / "cube.mesh");
  const size_t at = text.find("Triangles");
  ASSERT_NE(at, std::string::npos);
  size_t line = text.find('\n', text.find('\n', at) + 1) + 1;
  const size_t end = text.find('\n', line);
  std::istringstream first(text.substr(line, end - line));
  int a, b, c, ref;
  first >> a >> b >> c >> ref;
  text.replace(
      line, end - line,
      std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " -2147483648");
  std::ofstream(dir_ / "neg.mesh") << text;
  const Result r = run("-in neg -met cube -ignore-negative-surf -imem 1 -out o");
  EXPECT_EQ(r.status, 7) << r.out << r.err;
  EXPECT_NE(r.err.find("  ## ERROR: DRAVIK: SURFACE REFERENCE -2147483648 ABOVE THE LARGEST "
                       "ACCEPTED 10000000 \n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("2147483647"), std::string::npos) << r.err;
}

// ---- surface meshes as input ------------------------------------------------------------------

using Tri = std::array<int, 4>;  // three vertices (from 1) and a reference
using Xyz = std::array<double, 3>;

void write_surface(const fs::path& name, const std::vector<Xyz>& ver, const std::vector<Tri>& tri,
                   const std::vector<std::array<int, 2>>& edges = {}) {
  std::ofstream out(name);
  out.precision(17);
  out << "MeshVersionFormatted 2\nDimension\n3\nVertices\n" << ver.size() << "\n";
  for (const Xyz& p : ver) out << p[0] << " " << p[1] << " " << p[2] << " 0\n";
  if (!edges.empty()) {
    out << "Edges\n" << edges.size() << "\n";
    for (const auto& e : edges) out << e[0] << " " << e[1] << " 1\n";
  }
  out << "Triangles\n" << tri.size() << "\n";
  for (const Tri& t : tri) out << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << "\n";
  out << "End\n";
}

// Edges (a < b) of the triangles with the number of triangles holding each, by brute force.
std::map<std::pair<int, int>, int> edge_counts(const std::vector<Tri>& tri) {
  std::map<std::pair<int, int>, int> count;
  for (const Tri& t : tri)
    for (int j = 0; j < 3; ++j) {
      const int a = t[j], b = t[(j + 1) % 3];
      int holders = 0;
      for (const Tri& s : tri) {
        const bool ha = s[0] == a || s[1] == a || s[2] == a;
        const bool hb = s[0] == b || s[1] == b || s[2] == b;
        holders += ha && hb;
      }
      count[{std::min(a, b), std::max(a, b)}] = holders;
    }
  return count;
}

// The oracle: the first bad triangle (from 1) and what is wrong with it, by brute force over
// the definitions, the faults looked for in the order degenerate, repeated, non-manifold, open
// (an edge of one triangle, none of the listed edges).
std::pair<int, std::string> first_bad_triangle(const std::vector<Xyz>& ver,
                                               const std::vector<Tri>& tri,
                                               const std::vector<std::array<int, 2>>& listed = {}) {
  const int n = static_cast<int>(tri.size());
  for (int t = 0; t < n; ++t) {
    const auto& v = tri[t];
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) return {t + 1, " REPEATS A VERTEX \n"};
    const Xyz &p = ver[v[0] - 1], &q = ver[v[1] - 1], &r = ver[v[2] - 1];
    const Xyz u = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const Xyz w = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2],
                 cz = u[0] * w[1] - u[1] * w[0];
    if (std::hypot(cx, cy, cz) < 1e-9) return {t + 1, " IS FLAT \n"};
  }
  auto sorted = [&](int t) {
    std::array<int, 3> s = {tri[t][0], tri[t][1], tri[t][2]};
    std::sort(s.begin(), s.end());
    return s;
  };
  for (int t = 0; t < n; ++t)
    for (int o = 0; o < t; ++o)
      if (sorted(t) == sorted(o)) return {t + 1, " REPEATS TRIANGLE " + std::to_string(o + 1)};
  const auto count = edge_counts(tri);
  for (int t = 0; t < n; ++t)
    for (int j = 0; j < 3; ++j) {
      const int a = tri[t][j], b = tri[t][(j + 1) % 3];
      if (count.at({std::min(a, b), std::max(a, b)}) >= 3)
        return {t + 1, " HAS THREE OR MORE TRIANGLES \n"};
    }
  for (int t = 0; t < n; ++t)
    for (int j = 0; j < 3; ++j) {
      const int a = tri[t][j], b = tri[t][(j + 1) % 3];
      if (count.at({std::min(a, b), std::max(a, b)}) == 1 &&
          std::find(listed.begin(), listed.end(),
                    std::array<int, 2>{std::min(a, b), std::max(a, b)}) == listed.end())
        return {t + 1, " IS OPEN (NO OTHER TRIANGLE, NOT A LISTED EDGE) \n"};
    }
  return {0, ""};
}

// The cube's boundary triangles without its tetrahedra are a closed surface that the host adapts;
// the same triangles corrupted are refused at the door with code 8, naming the first bad one,
// with a short log. An open surface whose border the file lists as edges is adapted with its
// hole; a hole not listed is refused.
TEST_F(Host, ASurfaceMeshIsCheckedAtTheDoor) {
  const auto cube = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  ASSERT_TRUE(cube.ok);
  std::vector<Xyz> ver(cube.ver.begin(), cube.ver.end());
  std::vector<Tri> tri;
  for (size_t t = 0; t < cube.tri.size(); ++t)
    tri.push_back({cube.tri[t][0], cube.tri[t][1], cube.tri[t][2], cube.triref[t]});
  // A vertex inside a face of the cube (one coordinate 0 or 1, the others strictly inside), and
  // a triangle around it.
  int inner = 0, around = -1;
  for (size_t t = 0; t < tri.size() && around < 0; ++t)
    for (int j = 0; j < 3 && around < 0; ++j) {
      const Xyz& p = ver[tri[t][j] - 1];
      int on = 0;
      for (double x : p) on += x == 0.0 || x == 1.0;
      if (on == 1) inner = tri[t][j], around = static_cast<int>(t);
    }
  ASSERT_GT(inner, 0);
  // The vertex of the cube farthest from the first triangle's first vertex.
  const int a = tri[0][0], b = tri[0][1];
  int far = 1;
  for (int v = 1; v <= static_cast<int>(ver.size()); ++v) {
    auto d = [&](int w) {
      return std::hypot(ver[w - 1][0] - ver[a - 1][0], ver[w - 1][1] - ver[a - 1][1],
                        ver[w - 1][2] - ver[a - 1][2]);
    };
    if (d(v) > d(far)) far = v;
  }
  struct Case {
    const char* what;
    std::function<void(std::vector<Xyz>&, std::vector<Tri>&)> change;
  } cases[] = {
      {"one triangle removed", [](auto&, auto& t) { t.erase(t.begin() + 5); }},
      {"one triangle twice", [](auto&, auto& t) { t.insert(t.begin() + 8, t[3]); }},
      {"one triangle twice, turned",
       [](auto&, auto& t) {
         t.insert(t.begin() + 8, Tri{t[3][0], t[3][2], t[3][1], t[3][3]});
       }},
      {"a vertex repeated", [](auto&, auto& t) { t[10][1] = t[10][0]; }},
      {"a triangle flattened",
       [&](auto& v, auto& t) {
         // The inner vertex moved to the middle of the opposite edge of a triangle around it.
         int o[2], k = 0;
         for (int j = 0; j < 3; ++j)
           if (t[around][j] != inner) o[k++] = t[around][j];
         for (int c = 0; c < 3; ++c) v[inner - 1][c] = 0.5 * (v[o[0] - 1][c] + v[o[1] - 1][c]);
       }},
      {"a third triangle on an edge",
       [&](auto&, auto& t) {
         t.insert(t.begin() + 20, Tri{a, b, far, 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Xyz> v = ver;
    std::vector<Tri> t = tri;
    c.change(v, t);
    const auto [bad, why] = first_bad_triangle(v, t);
    ASSERT_GT(bad, 0);
    write_surface(dir_ / "surf.mesh", v, t);
    const Result r = run("-in surf -hmax 0.3 -imem 1 -out o");
    EXPECT_EQ(r.status, 8) << r.out << r.err;
    // The first error names the triangle and its fault.
    const size_t at = r.err.find("  ## ERROR:");
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string error = first_line(r.err.substr(at));
    const std::string named = "  ## ERROR: DRAVIK: TRIANGLE " + std::to_string(bad) + " = [";
    EXPECT_EQ(error.rfind(named, 0), 0u) << r.err;
    EXPECT_NE(error.find(why), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("should stop"), std::string::npos);
    EXPECT_LT(r.out.size() + r.err.size(), 20000u);
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
  }
  // The intact surface is adapted into a closed surface: every edge of two triangles. Without
  // one triangle, and the removed triangle's sides listed as edges, the surface is adapted with
  // its hole: every open edge lies on the removed triangle's border.
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "one triangle removed" : "intact");
    std::vector<Tri> t = tri;
    const Tri removed = t[5];
    std::vector<std::array<int, 2>> border;
    if (open) {
      t.erase(t.begin() + 5);
      for (int j = 0; j < 3; ++j)
        border.push_back({std::min(removed[j], removed[(j + 1) % 3]),
                          std::max(removed[j], removed[(j + 1) % 3])});
    }
    write_surface(dir_ / "surf.mesh", ver, t, border);
    const Result r = run("-in surf -hmax 0.3 -imem 1 -out o");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto out = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(out.ok);
    ASSERT_GT(out.tri.size(), 12u);
    std::vector<Xyz> ov(out.ver.begin(), out.ver.end());
    std::vector<Tri> ot;
    for (const auto& x : out.tri) ot.push_back({x[0], x[1], x[2], 1});
    // Sound triangles (the open edges are looked at below).
    std::vector<std::array<int, 2>> out_open;
    for (const auto& [e, n] : edge_counts(ot))
      if (n == 1) out_open.push_back({e.first, e.second});
    EXPECT_EQ(first_bad_triangle(ov, ot, out_open).first, 0);
    int nopen = 0;
    for (const auto& [e, n] : edge_counts(ot)) {
      ASSERT_LE(n, 2);
      if (n == 2) continue;
      ++nopen;
      // Both ends on one side of the removed triangle.
      bool on_side = false;
      for (int j = 0; j < 3 && open; ++j) {
        const Xyz& p = ver[removed[j] - 1];
        const Xyz& q = ver[removed[(j + 1) % 3] - 1];
        auto on = [&](const Xyz& x) {
          const Xyz u = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
          const Xyz w = {x[0] - p[0], x[1] - p[1], x[2] - p[2]};
          const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2],
                       cz = u[0] * w[1] - u[1] * w[0];
          const double s =
              (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / (u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
          return std::hypot(cx, cy, cz) < 1e-9 && s > -1e-9 && s < 1 + 1e-9;
        };
        on_side = on_side || (on(ov[e.first - 1]) && on(ov[e.second - 1]));
      }
      EXPECT_TRUE(on_side) << e.first << " " << e.second;
    }
    if (open) {
      EXPECT_GE(nopen, 3);
    } else {
      EXPECT_EQ(nopen, 0);
    }
  }
}

// ---- meshing a CAD model without an input mesh ---------------------------------------------

// A triangulated closed surface checked without the engine: every edge in two triangles, run
// once each way (one orientation), V - E + F, the enclosed volume (positive: normals outward).
struct SurfaceFacts {
  std::string faults;
  int euler = 0;
  double volume = 0.0;
};

SurfaceFacts surface_facts(const dravik::test::MeshFile& mesh) {
  SurfaceFacts f;
  std::map<std::pair<int, int>, int> directed;
  for (const auto& t : mesh.tri)
    for (int j = 0; j < 3; ++j) ++directed[{t[j], t[(j + 1) % 3]}];
  std::set<std::pair<int, int>> edges;
  for (const auto& [e, n] : directed) {
    const auto back = directed.find({e.second, e.first});
    if (n != 1 || back == directed.end() || back->second != 1)
      f.faults += "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + "; ";
    edges.insert({std::min(e.first, e.second), std::max(e.first, e.second)});
  }
  f.euler = static_cast<int>(mesh.ver.size()) - static_cast<int>(edges.size()) +
            static_cast<int>(mesh.tri.size());
  for (const auto& t : mesh.tri) {
    const auto& a = mesh.ver[t[0] - 1];
    const auto& b = mesh.ver[t[1] - 1];
    const auto& c = mesh.ver[t[2] - 1];
    f.volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0])) /
                6.0;
  }
  return f;
}

std::array<double, 3> unit_normal(const dravik::test::MeshFile& mesh, const std::array<int, 3>& t) {
  const auto& a = mesh.ver[t[0] - 1];
  const auto& b = mesh.ver[t[1] - 1];
  const auto& c = mesh.ver[t[2] - 1];
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n) x /= l;
  return n;
}

class CadHost : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    for (const char* f : {"box.brep", "cylinder.brep", "sphere.brep"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
  std::set<std::string> with_inputs(std::set<std::string> out) const {
    out.insert(kInputs.begin(), kInputs.end());
    out.insert({"box.brep", "cylinder.brep", "sphere.brep"});
    return out;
  }
};

// The unit box: a closed surface of six references on the box's planes, normals outward, the
// eight corners; the same bytes whatever the number of face threads. The output name is the
// model's name cut before its first CAD extension.
TEST_F(CadHost, MeshesTheBoxIntoAClosedSurface) {
  const Result r = run("-cad box.brep -hmax 0.2 -imem 1 -nproc 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("dravik: exit code 0 (normal end)"), std::string::npos) << r.out;
  EXPECT_EQ(files(), with_inputs({"box.meshb", "box.solb"}));
  const auto mesh = dravik::test::read_mesh_file((dir_ / "box.meshb").string());
  ASSERT_TRUE(mesh.ok);
  const SurfaceFacts f = surface_facts(mesh);
  EXPECT_EQ(f.faults, "");
  EXPECT_EQ(f.euler, 2);
  EXPECT_NEAR(f.volume, 1.0, 1e-12);
  EXPECT_EQ(std::set<int>(mesh.triref.begin(), mesh.triref.end()),
            (std::set<int>{1, 2, 3, 4, 5, 6}));
  // Each reference on one plane of the box, every triangle facing out of it.
  std::map<int, std::set<std::pair<int, double>>> planes;
  for (size_t k = 0; k < mesh.tri.size(); ++k) {
    const auto& t = mesh.tri[k];
    bool placed = false;
    for (int axis = 0; axis < 3 && !placed; ++axis)
      for (double side : {0.0, 1.0}) {
        bool all = true;
        for (int v : t) all = all && std::fabs(mesh.ver[v - 1][axis] - side) <= 1e-10;
        if (!all) continue;
        placed = true;
        planes[mesh.triref[k]].insert({axis, side});
        EXPECT_NEAR(unit_normal(mesh, t)[axis], side == 0.0 ? -1.0 : 1.0, 1e-9) << k;
        break;
      }
    EXPECT_TRUE(placed) << "triangle " << k + 1;
  }
  for (const auto& [ref, on] : planes) EXPECT_EQ(on.size(), 1u) << "reference " << ref;
  int corners = 0;
  for (const auto& p : mesh.ver) {
    bool corner = true;
    for (double x : p) corner = corner && (x == 0.0 || x == 1.0);
    corners += corner ? 1 : 0;
  }
  EXPECT_EQ(corners, 8);
  const auto met = dravik::test::read_metric_file((dir_ / "box.solb").string());
  EXPECT_EQ(met.size(), mesh.ver.size());

  fs::copy_file(dir_ / "box.brep", dir_ / "a.iges.brep");
  const Result r8 = run("-cad a.iges.brep -hmax 0.2 -imem 1 -nproc 8");
  ASSERT_EQ(r8.status, 0) << r8.out << r8.err;
  EXPECT_EQ(slurp(dir_ / "a.meshb"), slurp(dir_ / "box.meshb"));
  EXPECT_EQ(slurp(dir_ / "a.solb"), slurp(dir_ / "box.solb"));
}

// A seam and two circles: the surface closes across the seam, every vertex lies on the
// cylinder, and the enclosed volume is that of the inscribed polyhedron.
TEST_F(CadHost, MeshesTheCylinderAcrossItsSeam) {
  const Result r = run("-cad cylinder.brep -hmax 0.2 -imem 1 -out cyl");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(files(), with_inputs({"cyl.meshb", "cyl.solb"}));
  const auto mesh = dravik::test::read_mesh_file((dir_ / "cyl.meshb").string());
  ASSERT_TRUE(mesh.ok);
  const SurfaceFacts f = surface_facts(mesh);
  EXPECT_EQ(f.faults, "");
  EXPECT_EQ(f.euler, 2);
  const double exact = M_PI * 0.25;
  EXPECT_LT(f.volume, exact);
  EXPECT_GT(f.volume, 0.95 * exact);
  for (const auto& p : mesh.ver) {
    const double rho = std::hypot(p[0], p[1]);
    const bool on_cap =
        (std::fabs(p[2]) <= 1e-10 || std::fabs(p[2] - 1.0) <= 1e-10) && rho <= 0.5 + 1e-10;
    EXPECT_TRUE(on_cap || std::fabs(rho - 0.5) <= 1e-8) << p[0] << " " << p[1] << " " << p[2];
  }
}

// The poles are degenerate edges: reported, left without vertices; the surface still closes.
// At sizes 0.6 and 0.8 a pole's fan held a triangle and its twin turned the other way, and the
// run ended 4 with the surface "NOT MANIFOLD".
TEST_F(CadHost, MeshesTheSphereAroundItsPoles) {
  for (const char* hmax : {"0.3", "0.6", "0.8"}) {
    SCOPED_TRACE(hmax);
    const Result r = run(std::string("-cad sphere.brep -imem 1 -out sph -hmax ") + hmax);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  2 INVALID/DEGENERATED EDGES FOUND \n"), std::string::npos) << r.out;
    const auto mesh = dravik::test::read_mesh_file((dir_ / "sph.meshb").string());
    ASSERT_TRUE(mesh.ok);
    const SurfaceFacts f = surface_facts(mesh);
    EXPECT_EQ(f.faults, "");
    EXPECT_EQ(f.euler, 2);
    EXPECT_GT(f.volume, 0.0);
    for (const auto& p : mesh.ver)
      EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0, 1e-8);
  }
}

// One listed face: its four edges and nodes, one reference in the output; the derived geometric
// tolerance of a 5-degree deviation (one of 60 degrees stays at the default tolerance, which is
// tighter). Ids outside the model select nothing, silently.
TEST_F(CadHost, MeshesOnlyTheListedFaces) {
  const Result r = run("-cad box.brep -hmax 0.25 -imem 1 -adap-surf-ids 3 -geodev 5 -out one");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("            4 Nodes selected for meshing \n"
                       "            4 Edges selected for meshing \n"
                       "            1 Faces selected for meshing \n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("geoTol 0.000951325 geoDev  5 deg 1"), std::string::npos) << r.out;
  const auto mesh = dravik::test::read_mesh_file((dir_ / "one.meshb").string());
  ASSERT_TRUE(mesh.ok);
  ASSERT_FALSE(mesh.tri.empty());
  EXPECT_EQ(std::set<int>(mesh.triref.begin(), mesh.triref.end()), std::set<int>{3});
  // An open face: its boundary edges once, every other edge twice.
  std::map<std::pair<int, int>, int> uses;
  for (const auto& t : mesh.tri)
    for (int j = 0; j < 3; ++j)
      ++uses[{std::min(t[j], t[(j + 1) % 3]), std::max(t[j], t[(j + 1) % 3])}];
  int once = 0;
  for (const auto& [e, n] : uses) {
    EXPECT_TRUE(n == 1 || n == 2);
    once += n == 1 ? 1 : 0;
  }
  EXPECT_GE(once, 4);

  const Result none = run("-cad box.brep -hmax 0.25 -imem 1 -adap-surf-ids 0,7 -out none");
  ASSERT_EQ(none.status, 0) << none.out << none.err;
  EXPECT_NE(none.out.find("            0 Nodes selected for meshing \n"
                          "            0 Edges selected for meshing \n"
                          "            0 Faces selected for meshing \n"),
            std::string::npos)
      << none.out;
  EXPECT_EQ(none.out.find("ERROR"), std::string::npos) << none.out;
}

// Load and report only; degrees the mesher cannot give end as usage errors, before any file.
TEST_F(CadHost, LoadsOnlyOrRefusesTheDegree) {
  const Result egads = run("-cad box.brep -egads -imem 1");
  ASSERT_EQ(egads.status, 0) << egads.out << egads.err;
  EXPECT_NE(egads.out.find(" body 1 \t type = 3 nbr edges 12 nface 6 \n"), std::string::npos)
      << egads.out;
  EXPECT_EQ(files(), with_inputs({}));
  const Result five = run("-cad box.brep -pk 5 -imem 1");
  EXPECT_EQ(five.status, 15) << five.out << five.err;
  EXPECT_NE(five.out.find("degree 5 not supported !\n"), std::string::npos) << five.out;
  EXPECT_EQ(files(), with_inputs({}));
}

// A BRep file cut short (its reader would loop for ever) ends the run with the file code,
// naming the file and what is wrong in it, before any output: it was opened, so nothing says it
// cannot be.
TEST_F(CadHost, ACutModelFileEndsWithTheFileCode) {
  const std::string whole = slurp(dir_ / "box.brep");
  std::ofstream(dir_ / "cut.brep", std::ios::binary) << whole.substr(0, 4 * whole.size() / 10);
  const Result r = run("-cad cut.brep -hmax 0.5 -imem 1");
  EXPECT_EQ(r.status, 14) << r.out << r.err;
  const std::string why = "  ## ERROR: CAD_MESHMODEL: cut.brep: ITS BREP TEXT IS NOT WHOLE ";
  EXPECT_EQ(r.err.rfind(why, 0), 0u) << r.err;
  EXPECT_EQ(r.err.rfind(why), 0u) << r.err;
  EXPECT_EQ(r.out.find(why), std::string::npos) << r.out;
  EXPECT_EQ((r.out + r.err).find("CANNOT OPEN FILE"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(files(), with_inputs({"cut.brep"}));
}

// Sizes the room cannot hold end with the memory code, saying what the edges need (12 unit
// edges cut every 1e-4: 9999 inner vertices each, with the 8 corners), and write nothing.
TEST_F(CadHost, ASizeTheRoomCannotHoldEndsWithTheMemoryCode) {
  const Result r = run("-cad box.brep -hmax 1e-4 -imem 1 -out room");
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_NE(r.out.find("  NEEDED 119996 (THE VERTICES OF THE CAD EDGES ALONE)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(files(), with_inputs({}));
}

// A curved surface read back: vertices, triangles of degree k with their nodes, segments with
// theirs.
struct CurvedSurfaceFile {
  std::vector<std::array<double, 3>> ver;
  std::vector<std::vector<int>> tri, seg;
};

template <std::size_t NT, std::size_t NS>
CurvedSurfaceFile read_curved_surface(const fs::path& path, int ktri, int kseg) {
  CurvedSurfaceFile f;
  f.ver = dravik::test::read_mesh_file(path.string()).ver;
  for (const auto& t : high_order_test::lines_of<NT>(path.string(), ktri))
    f.tri.emplace_back(t.begin(), t.end());
  for (const auto& e : high_order_test::lines_of<NS>(path.string(), kseg))
    f.seg.emplace_back(e.begin(), e.end());
  return f;
}

// The box curved at degree 3 (faces used both ways round): every triangle edge carries two
// nodes shared with the triangle across it (in its own direction), the CAD edges carry theirs
// as segments, and the file holds nothing else: vertices + 2 per edge + 1 per triangle. Every
// node lies on the box.
TEST_F(CadHost, CurvesTheFacesOnTheModel) {
  const int k = 3, inner = k - 1;
  const Result r = run("-cad box.brep -hmax 0.5 -pk 3 -out s3 -imem 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* written : {"s3.meshb", "s3.solb", "s3.curved.meshb"})
    EXPECT_EQ(files().count(written), 1u) << written;
  const CurvedSurfaceFile f =
      read_curved_surface<11, 5>(dir_ / "s3.curved.meshb", ZmfTrianglesP3, ZmfEdgesP3);
  ASSERT_FALSE(f.tri.empty());
  // Edge (a, b) -> its nodes from a to b, as the first triangle gave them.
  std::map<std::pair<int, int>, std::vector<int>> edge_nodes;
  std::set<int> vertices, used;
  int mismatches = 0;
  for (const auto& t : f.tri) {
    for (int j = 0; j < 3; ++j) vertices.insert(t[j]);
    for (int j = 3; j < 10; ++j) used.insert(t[j]);
    for (int s = 0; s < 3; ++s) {
      const int a = t[s], b = t[(s + 1) % 3];
      std::vector<int> nodes(t.begin() + 3 + inner * s, t.begin() + 3 + inner * (s + 1));
      if (a > b) std::reverse(nodes.begin(), nodes.end());
      const auto [it, fresh] = edge_nodes.insert({{std::min(a, b), std::max(a, b)}, nodes});
      mismatches += !fresh && it->second != nodes ? 1 : 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(used.size(), inner * edge_nodes.size() + f.tri.size());
  EXPECT_EQ(f.ver.size(), vertices.size() + used.size());
  for (int v : vertices) EXPECT_EQ(used.count(v), 0u);
  // The segments are triangle edges, with the nodes the triangles have there.
  ASSERT_FALSE(f.seg.empty());
  for (const auto& e : f.seg) {
    std::vector<int> nodes(e.begin() + 2, e.begin() + 2 + inner);
    if (e[0] > e[1]) std::reverse(nodes.begin(), nodes.end());
    const auto it = edge_nodes.find({std::min(e[0], e[1]), std::max(e[0], e[1])});
    ASSERT_NE(it, edge_nodes.end());
    EXPECT_EQ(it->second, nodes);
  }
  // Distance to the surface of the unit box: to its nearest plane, for a point inside it.
  double worst = 0;
  for (const auto& p : f.ver) {
    double d = 1e30;
    for (double x : p) d = std::min({d, std::fabs(x), std::fabs(x - 1.0)});
    for (double x : p) d = std::max({d, -x, x - 1.0});
    worst = std::max(worst, d);
  }
  EXPECT_LT(worst, 1e-12);
}

}  // namespace

namespace {

// A curved mesh file as text: vertices, P2 triangles (vertices then nodes of edges (1,2),
// (2,3), (3,1)) and P2 edges (ends then node), each with its reference.
struct CurvedFile {
  std::vector<std::array<double, 3>> ver;
  std::vector<std::array<int, 7>> tri;
  std::vector<std::array<int, 4>> edg;
};

CurvedFile read_curved(const fs::path& path) {
  CurvedFile m;
  std::ifstream in(path);
  std::string word;
  int dim = 3;
  while (in >> word) {
    int n = 0;
    if (word == "Dimension") {
      in >> dim;
    } else if (word == "Vertices") {
      in >> n;
      m.ver.resize(n);
      for (auto& v : m.ver) {
        int ref = 0;
        v[2] = 0;
        for (int c = 0; c < dim; ++c) in >> v[c];
        in >> ref;
      }
    } else if (word == "TrianglesP2") {
      in >> n;
      m.tri.resize(n);
      for (auto& t : m.tri)
        for (int& k : t) in >> k;
    } else if (word == "EdgesP2") {
      in >> n;
      m.edg.resize(n);
      for (auto& e : m.edg)
        for (int& k : e) in >> k;
    }
  }
  return m;
}

// The point of the quadratic curve a -> b through its node m at t in [0, 1], and its tangent.
std::array<double, 4> on_curve(const std::array<double, 3>& a, const std::array<double, 3>& m,
                               const std::array<double, 3>& b, double t) {
  std::array<double, 4> r{};
  for (int c = 0; c < 2; ++c) {
    const double la = (1 - t) * (1 - 2 * t), lm = 4 * t * (1 - t), lb = t * (2 * t - 1);
    const double da = 4 * t - 3, dm = 4 - 8 * t, db = 4 * t - 1;
    r[c] = la * a[c] + lm * m[c] + lb * b[c];
    r[2 + c] = da * a[c] + dm * m[c] + db * b[c];
  }
  return r;
}

// The Bezier coefficients of the Jacobian of a P2 triangle (a quadratic): its values at the
// vertices, and 2 J(mid) - (J(a) + J(b)) / 2 on the edges. All positive: the triangle is valid.
std::array<double, 6> jacobian_coefficients(const CurvedFile& f, const std::array<int, 7>& t) {
  auto x = [&](int k) { return f.ver[t[k] - 1]; };
  // Lagrange basis in (u, v), w = 1 - u - v, nodes 0,1,2 vertices and 3,4,5 on (0,1),(1,2),(2,0).
  auto jac = [&](double u, double v) {
    const double w = 1 - u - v;
    const double du[6] = {4 * u - 1, 0, -(4 * w - 1), 4 * v, -4 * v, 4 * (w - u)};
    const double dv[6] = {0, 4 * v - 1, -(4 * w - 1), 4 * u, 4 * (w - v), -4 * u};
    double xu = 0, yu = 0, xv = 0, yv = 0;
    // Node order of the file: vertex 1 (u), vertex 2 (v), vertex 3 (w), nodes (1,2), (2,3), (3,1).
    for (int k = 0; k < 6; ++k) {
      xu += du[k] * x(k)[0], yu += du[k] * x(k)[1];
      xv += dv[k] * x(k)[0], yv += dv[k] * x(k)[1];
    }
    return xu * yv - xv * yu;
  };
  const double j0 = jac(1, 0), j1 = jac(0, 1), j2 = jac(0, 0);
  return {j0,
          j1,
          j2,
          2 * jac(0.5, 0.5) - (j0 + j1) / 2,
          2 * jac(0, 0.5) - (j1 + j2) / 2,
          2 * jac(0.5, 0) - (j2 + j0) / 2};
}

// The curved road on the square in the metrics I / h^2: valid P2 triangles covering the square,
// no loose point, curved line edges on the four sides with their references, a metric per point
// and most curved edges
// of unit length; "-snew" has no curved form and is refused. At size 0.3 a face of the
// square.mesh is ideal in the metric, and the curved road's collapse once took its quality, a
// rounding below 1, for one never computed: the run ended with the topology code.
TEST_F(Host, TheCurvedRoadWritesAValidP2MeshOfTheSquare) {
  fs::copy_file(dravik::test::data_path("square.mesh"), dir_ / "square.mesh");
  for (const double h : {0.05, 0.3}) {
    SCOPED_TRACE(h);
    {
      std::ofstream sol(dir_ / "square.sol");
      sol << "MeshVersionFormatted 2\nDimension\n3\nSolAtVertices\n145\n1 1\n";
      for (int p = 0; p < 145; ++p) sol << h << "\n";
      sol << "End\n";
    }
    const Result r = run("-in square -met square -pk 2 -out sq.o -imem 1");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const CurvedFile m = read_curved(dir_ / "sq.o.mesh");
    // Half the equilateral triangles of side h that tile the square, at least.
    ASSERT_GT(m.tri.size(), 0.5 / (h * h * std::sqrt(3.0) / 4));
    std::vector<int> used(m.ver.size() + 1, 0);
    double area = 0;
    const double gauss[3] = {0.5 - std::sqrt(0.15), 0.5, 0.5 + std::sqrt(0.15)};
    const double weight[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    int edges = 0, unit = 0;
    std::set<std::pair<int, int>> seen;
    for (const auto& t : m.tri) {
      for (int k = 0; k < 6; ++k) used[t[k]] = 1;
      for (double c : jacobian_coefficients(m, t)) EXPECT_GT(c, 0.0);
      // Green's formula along the three curved sides, exact for cubic integrands.
      const int side[3][3] = {{0, 3, 1}, {1, 4, 2}, {2, 5, 0}};
      for (const auto& s : side) {
        const auto &a = m.ver[t[s[0]] - 1], &n = m.ver[t[s[1]] - 1], &b = m.ver[t[s[2]] - 1];
        double len = 0;
        for (int q = 0; q < 3; ++q) {
          const auto p = on_curve(a, n, b, gauss[q]);
          area += weight[q] * 0.5 * (p[0] * p[3] - p[1] * p[2]);
          len += weight[q] * std::hypot(p[2], p[3]) / h;
        }
        if (seen.insert({std::min(t[s[0]], t[s[2]]), std::max(t[s[0]], t[s[2]])}).second) {
          ++edges;
          unit += len > 0.71 && len < 1.41;
        }
      }
    }
    EXPECT_NEAR(area, 1.0, 1e-12);
    EXPECT_EQ(std::count(used.begin() + 1, used.end(), 0), 0);
    EXPECT_GE(unit, 0.7 * edges) << unit << " of " << edges;
    // The line edges cover the four sides once, their ends and nodes on them (to 1e-12), each
    // with its side's reference (y = 0, x = 1, y = 1, x = 0: 1 to 4 in square.mesh).
    double perimeter = 0;
    for (const auto& e : m.edg) {
      const auto &a = m.ver[e[0] - 1], &b = m.ver[e[1] - 1], &n = m.ver[e[2] - 1];
      int side = 0;
      for (int c = 0; c < 2; ++c)
        for (double s : {0.0, 1.0})
          if (std::abs(a[c] - s) < 1e-12 && std::abs(b[c] - s) < 1e-12 &&
              std::abs(n[c] - s) < 1e-12)
            side = c == 1 ? (s == 0 ? 1 : 3) : (s == 0 ? 4 : 2);
      EXPECT_NE(side, 0) << e[0] << " " << e[1];
      EXPECT_EQ(e[3], side) << e[0] << " " << e[1];
      perimeter += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    EXPECT_NEAR(perimeter, 4.0, 1e-12);
    const auto met = dravik::test::read_metric_file((dir_ / "sq.o.sol").string());
    EXPECT_EQ(met.size(), m.ver.size());
  }

  const Result snew = run("-in square -met square -pk 2 -snew -out sn.o -imem 1");
  EXPECT_EQ(snew.status, 15);
  EXPECT_NE(snew.err.find("-snew AND -pk CANNOT BE USED TOGETHER"), std::string::npos) << snew.err;
  EXPECT_FALSE(fs::exists(dir_ / "sn.o.mesh"));
}

// The steep front on the square by the curved road, at a small complexity: its closing report
// rates the worst curved face and counts the unit curved edges about as the straight road's
// does. A swap judged on the old edge's node for the new diagonal left slivers across the
// front, their long edges never split (worst 311, a third of the edges off unit).
TEST_F(Host, TheCurvedRoadMeshesASteepFrontAsTheStraightRoadDoes) {
  fs::copy_file(dravik::test::data_path("square.mesh"), dir_ / "square.mesh");
  fs::copy_file(dravik::test::data_path("square-steep-front.sol"), dir_ / "front.sol");
  const Result r = run("-in square -sol front.sol -p 2 -c 200 -pk 2 -out f.o -imem 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string block = r.out.substr(r.out.rfind("-- Surface element quality"));
  const double worst = std::stod(block.substr(block.find("Maximum") + 7));
  EXPECT_LT(worst, 10.0);
  const std::string lengths = r.out.substr(r.out.rfind("P2-Riemannian Edges length"));
  const std::string unit = lengths.substr(lengths.find("0.71 < L < 1.41") + 15);
  std::istringstream in(unit);
  double count = 0, share = 0;
  in >> count >> share;
  EXPECT_GT(share, 85.0) << unit.substr(0, 40);
}

// The curved road says when its mesh does not follow its metric: the crescent hole, fine along
// its arcs, is coarsened quietly at -hmax 0.15; with every vertex required nothing can go, most
// curved edges stay under half their size, and the run says so on stderr (still 0: the mesh
// is what was asked for).
TEST_F(Host, TheCurvedRoadSaysWhenItsEdgesStayFarFromTheirMetric) {
  std::ifstream in(dravik::test::data_path("crescent-hole.mesh"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(dir_ / "crescent.mesh") << text;
  const size_t nv =
      dravik::test::read_mesh_file(dravik::test::data_path("crescent-hole.mesh")).ver.size();
  ASSERT_GT(nv, 500u);
  std::string required = "RequiredVertices\n" + std::to_string(nv) + "\n";
  for (size_t i = 1; i <= nv; ++i) required += std::to_string(i) + "\n";
  ASSERT_NE(text.rfind("End"), std::string::npos);
  text.insert(text.rfind("End"), required);
  std::ofstream(dir_ / "pinned.mesh") << text;
  for (const auto& [mesh, warned] : {std::pair{"crescent", false}, std::pair{"pinned", true}}) {
    SCOPED_TRACE(mesh);
    const Result r = run(std::string("-in ") + mesh + " -hmax 0.15 -pk 2 -out o -imem 1");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto at = r.err.find("CURVED EDGES ARE SHORTER THAN 0.5 IN THEIR METRIC");
    EXPECT_EQ(at != std::string::npos, warned) << r.err;
    EXPECT_EQ(
        r.err.find("THE CURVED ROAD (-pk) DID NOT REACH THE SIZES ASKED") != std::string::npos,
        warned)
        << r.err;
  }
}

}  // namespace
