#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/run/launch_state.h"
#include "held_call.h"
#include "host_jump.h"
#include "mesh_readback.h"
#include "run_folder.h"
#include "run_sizing.h"
#include "trellio/trellio.h"

namespace {

namespace fs = std::filesystem;
using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

const std::string kNoFile = std::string("dravik -in nofile") + dravik::test::kSanitizedSizing;

// A run folder with an interface object for the launches made there.
class InFolder : public dravik::test::RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    ifp_ = dravik_NewInterface();
    ASSERT_NE(ifp_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(dravik_FreeInterface(ifp_), nullptr);
    RunFolder::TearDown();
  }
  int launch(const char* cmd, std::vector<int> refs = {}) {
    return dravik_launch(cmd, static_cast<int>(refs.size()), refs.empty() ? nullptr : refs.data(),
                         "log.txt", ifp_);
  }
  DravikInterface* ifp_ = nullptr;
};

TEST(LaunchObjects, NullOrUnknownInterfaceIsRefusedSilently) {
  DravikInterface stranger{};
  int codes[5] = {-1, -1, -1, -1, -1};
  int lst[4], pos[4];
  const std::string err = capture_stderr([&] {
    const std::string out = capture_stdout([&] {
      codes[0] = dravik_launch("dravik -in cube", 0, nullptr, "never.txt", nullptr);
      codes[1] = dravik_launch("dravik -in cube", 0, nullptr, "never.txt", &stranger);
      codes[2] = dravik_ball3(&stranger, 1, 4, lst, pos);
      codes[3] = dravik_interface0(nullptr, 0);
      codes[4] = dravik_interface0(&stranger, 0);
    });
    EXPECT_EQ(out, "");
  });
  EXPECT_EQ(err, "");
  for (int c : codes) EXPECT_EQ(c, 0);
  EXPECT_FALSE(fs::exists("never.txt"));
  EXPECT_EQ(dravik_FreeInterface(&stranger), nullptr);
  EXPECT_EQ(dravik_FreeInterface(nullptr), nullptr);
}

TEST(LaunchObjects, NewObjectIsEmptyAndCanBeReleasedUnused) {
  DravikInterface* a = dravik_NewInterface();
  DravikInterface* b = dravik_NewInterface();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->NbrVer, 0);
  EXPECT_EQ(a->Ver, nullptr);
  EXPECT_EQ(codeFromInterface(a), a->code);
  EXPECT_NE(codeFromInterface(a), codeFromInterface(b));
  int lst[4], pos[4];
  EXPECT_EQ(dravik_ball3(a, 1, 4, lst, pos), 0);
  EXPECT_EQ(dravik_interface0(a, 0), 1);
  // Released in creation order: the list stays sound either way.
  EXPECT_EQ(dravik_FreeInterface(a), nullptr);
  EXPECT_EQ(codeFromInterface(a), nullptr);
  EXPECT_NE(codeFromInterface(b), nullptr);
  EXPECT_EQ(dravik_FreeInterface(b), nullptr);
}

TEST(LaunchStatus, OnlyNormalEndsAreSuccesses) {
  const int cases[][2] = {{1, 1}, {3, 1}, {4, 4}, {6, 6}, {2, 2}, {14, 14}, {16, 16}, {99, 99}};
  for (const auto& c : cases) EXPECT_EQ(dravik::detail::launch_status(c[0]), c[1]) << c[0];
}

// A command line naming nothing to adapt cannot run: the usage, then the usage code.
TEST_F(InFolder, WithoutInputTheUsageEndsWithTheUsageCode) {
  EXPECT_EQ(launch("dravik"), DRAVIK_EXIT_USAGE);
  const std::string log = slurp("log.txt");
  EXPECT_NE(log.find("\nusage : dravik -in file [options..]\n"), std::string::npos);
  EXPECT_NE(log.find("\n  Thank you for using dravik \n\n"), std::string::npos);
  EXPECT_EQ(ifp_->NbrVer, 0);
  EXPECT_EQ(ifp_->Ver, nullptr);
}

TEST_F(InFolder, MissingInputIsAFileError) {
  EXPECT_EQ(launch(kNoFile.c_str()), 14);
  const std::string log = slurp("log.txt");
  EXPECT_NE(log.find("\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
                     "                            OR CONTAINS INVALID DATA \n"),
            std::string::npos)
      << log;
  EXPECT_EQ(ifp_->NbrVer, 0);
}

// A mesh as meshio writes it, a section of Edges, Triangles and Tetrahedra per block, is read
// whole on the string road: every surface's triangles and both volumes, in text and in binary.
TEST_F(InFolder, EverySectionOfARepeatedKeywordIsRead) {
  for (const char* name : {"meshio-boxes.mesh", "meshio-boxes.meshb"}) {
    SCOPED_TRACE(name);
    fs::copy_file(dravik::test::data_path(name), name, fs::copy_options::overwrite_existing);
    const std::string cmd = std::string("dravik -in ") + name + " -hmax 0.4 -out o.mesh -imem 1";
    ASSERT_EQ(launch(cmd.c_str()), 1) << slurp("log.txt");
    const DravikInterface& f = *ifp_;
    std::set<int> refs;
    for (int t = 1; t <= f.NbrTri; ++t) refs.insert(f.TriRef[t]);
    EXPECT_EQ(refs.size(), 11u);
    const dravik::test::MeshFile mesh = dravik::test::read_mesh_file("o.mesh");
    ASSERT_TRUE(mesh.ok);
    // The two boxes fill [0, 2] x [0, 1] x [0, 1]: a volume of 2.
    double volume = 0;
    for (const auto& t : mesh.tet) {
      const auto &a = mesh.ver[t[0] - 1], &b = mesh.ver[t[1] - 1], &c = mesh.ver[t[2] - 1],
                 &d = mesh.ver[t[3] - 1];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                   v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]},
                   w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      volume += std::fabs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                          u[2] * (v[0] * w[1] - v[1] * w[0])) /
                6;
    }
    EXPECT_NEAR(volume, 2.0, 1e-9);
  }
}

TEST_F(InFolder, OutputsThatCannotBeWrittenStopBeforeTheRun) {
  struct Case {
    const char* cmd;
    int code;
    const char* says;
  } cases[] = {
      {"dravik -in cube -met cube -out nodir/x -imem 1", 14, "NO FOLDER nodir"},
      {"dravik -in cube -met cube -out cube -imem 1", 15,
       "WOULD OVERWRITE THE INPUT FILE cube.mesh"},
  };
  const std::string before = slurp("cube.mesh");
  for (const Case& c : cases) {
    EXPECT_EQ(launch(c.cmd), c.code) << c.cmd;
    const std::string log = slurp("log.txt");
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    EXPECT_EQ(log.find("interface surface(s)"), std::string::npos) << c.cmd;
    // The input was read before the refusal: a failed launch publishes nothing of it.
    EXPECT_EQ(ifp_->NbrVer, 0) << c.cmd;
    EXPECT_EQ(ifp_->Ver, nullptr) << c.cmd;
  }
  EXPECT_EQ(slurp("cube.mesh"), before);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol", "log.txt"}));
}

// Quoted words name paths with blanks on the string road; the argument-vector road takes the
// words as they are. Both read the same mesh and write where they were told.
TEST_F(InFolder, PathsWithBlanksOnBothRoads) {
  std::filesystem::create_directory("my dir");
  std::filesystem::copy_file("cube.mesh", "my dir/c u'be.mesh");
  std::filesystem::copy_file("cube.sol", "my dir/c u'be.sol");
  EXPECT_EQ(launch("dravik -in \"my dir/c u'be.mesh\" -met \"my dir/c u'be\" -out 'my dir/s 1' "
                   "-imem 1"),
            1)
      << slurp("log.txt");
  const int from_string = ifp_->NbrVer;
  std::vector<std::string> words = {"dravik",         "-in",           "my dir/c u'be.mesh",
                                    "-met",           "my dir/c u'be", "-out",
                                    "my dir/v \"1\"", "-imem",         "1"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  EXPECT_EQ(
      dravik_launchArgv(static_cast<int>(argv.size()), argv.data(), 0, nullptr, "log.txt", ifp_), 1)
      << slurp("log.txt");
  for (const char* f : {"my dir/s 1.mesh", "my dir/v \"1\".mesh"}) {
    const auto mesh = dravik::test::read_mesh_file(f);
    ASSERT_TRUE(mesh.ok) << f;
    EXPECT_EQ(static_cast<int>(mesh.ver.size()), from_string) << f;
  }
  EXPECT_EQ(ifp_->NbrVer, from_string);
}

// -logfile names the log when the caller gives none.
TEST_F(InFolder, TheLogFileOptionTakesTheMessages) {
  int code = -1;
  const std::string out = capture_stdout([&] {
    code = dravik_launch("dravik -in nofile -imem 1 -logfile 'the log'", 0, nullptr, nullptr, ifp_);
  });
  EXPECT_EQ(code, 14);
  EXPECT_EQ(out, "");
  EXPECT_NE(slurp("the log").find("A MANDATORY INPUT FILE IS NOT FOUND"), std::string::npos);
}

// The string road refuses what the host refuses, before the log opens and on the host's own
// stream: a log (the caller's or the one -logfile names) over a file of the run, an unclosed
// quote, a value outside its word's range, an input word without its name; beside each, the
// words that run.
TEST_F(InFolder, WordsTheHostRefusesAreRefusedBeforeTheLogOpens) {
  const std::string cube = slurp("cube.mesh");
  // A log planted as a link to the metric the run will write.
  fs::create_symlink("o.sol", "planted.log");
  const struct {
    const char* cmd;
    const char* log;  // the caller's log
    const char* err;  // the whole of standard error; none: the run ends normally
  } cases[] = {
      {"dravik -in cube -met cube -out o -imem 1", "cube.mesh",
       "  ## ERROR: DRAVIK: THE LOG FILE cube.mesh WOULD REPLACE cube.mesh, THE FILE -in READS: "
       "NAME THE LOG ANOTHER FILE \n"},
      {"dravik -in cube -met cube -out o.mesh -imem 1 -logfile o.sol", nullptr,
       "  ## ERROR: DRAVIK: THE LOG FILE o.sol WOULD REPLACE o.sol, A FILE THIS RUN WRITES BESIDE "
       "ITS OUTPUT o.mesh: NAME THE LOG ANOTHER FILE \n"},
      {"dravik -in cube -met cube -out o.mesh -imem 1", "planted.log",
       "  ## ERROR: DRAVIK: THE LOG FILE planted.log WOULD REPLACE "},
      {"dravik -in cube -met cube -out o.mesh -imem 1 -logfile planted.log", nullptr,
       "  ## ERROR: DRAVIK: THE LOG FILE planted.log WOULD REPLACE "},
      {"dravik -in cube -met cube -out o -imem 1 -logfile 'o.log", nullptr,
       "  ## ERROR: DRAVIK: THE QUOTE ' AT CHARACTER 51 OF THE WORDS IS NOT CLOSED: CLOSE IT, OR "
       "THE WORD WOULD RUN TO THE END \n"},
      {"dravik -in cube -met cube -out o -imem 1 -geoapp -1", "log.txt",
       "  ## ERROR: DRAVIK: -geoapp TAKES A COSINE IN (0, 1], NOT -1 \n"},
      {"dravik -in cube -met cube -out o -imem 1 -insert", "log.txt",
       "  ## ERROR: DRAVIK: NO VALUE GIVEN FOR -insert (A NAME) \n"},
      {"dravik -in cube -met cube -out o -imem 1 -v 0 -geoapp 0.5 -logfile 'o.log'", nullptr,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    int code = -1;
    std::string out;
    const std::string err = capture_stderr([&] {
      out = capture_stdout([&] { code = dravik_launch(c.cmd, 0, nullptr, c.log, ifp_); });
    });
    if (c.err == nullptr) {
      EXPECT_EQ(code, 1) << out << err;
      EXPECT_TRUE(fs::exists("o.mesh"));
      EXPECT_TRUE(fs::exists("o.log"));
      continue;
    }
    EXPECT_EQ(code, 15) << out;
    // A refused word is said where the caller's log would take it, once the log is open.
    const std::string said =
        c.log != nullptr && std::string(c.log) == "log.txt" ? slurp("log.txt") : err;
    EXPECT_NE(said.find(c.err), std::string::npos) << said;
    EXPECT_EQ(slurp("cube.mesh"), cube);
    EXPECT_FALSE(fs::exists("o.mesh"));
    EXPECT_FALSE(fs::exists("o.sol"));
    EXPECT_FALSE(fs::exists("o.log"));
  }
}

// Tetrahedra of the published mesh that hold vertex v.
std::vector<int> holding(const DravikInterface& f, int v) {
  std::vector<int> t;
  for (int e = 1; e <= f.NbrTet; ++e)
    for (int k = 0; k < 4; ++k)
      if (f.Tet[e][k] == v) t.push_back(e);
  return t;
}

TEST_F(InFolder, AdaptedMeshIsPublishedAndQueried) {
  int code = -1;
  const std::string out = capture_stdout([&] {
    code = launch("dravik -in cube -met cube -out cube.o -imem 1", {1, 7});
    std::printf("after the launch\n");
  });
  ASSERT_EQ(code, 1) << slurp("log.txt");
  EXPECT_EQ(out, "after the launch\n");
  const std::string log = slurp("log.txt");
  EXPECT_EQ(log.rfind("***", 0), 0u);  // the banner opens the log
  EXPECT_NE(log.find("\n  interface surface(s) :   1   7 \n"), std::string::npos);
  EXPECT_NE(log.find("\n  Thank you for using dravik \n\n"), std::string::npos);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol", "log.txt", "cube.o.mesh",
                                            "cube.o.sol"}));

  const dravik::test::MeshFile mesh = dravik::test::read_mesh_file("cube.o.mesh");
  ASSERT_TRUE(mesh.ok);
  const DravikInterface& f = *ifp_;
  ASSERT_EQ(f.NbrVer, static_cast<int>(mesh.ver.size()));
  EXPECT_EQ(f.NbrTet, static_cast<int>(mesh.tet.size()));
  EXPECT_GT(f.NbrVer, 141);
  for (int v : {1, f.NbrVer})
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(f.Ver[v][c], mesh.ver[v - 1][c], 1e-12) << v;

  // An interior vertex: on no boundary triangle.
  std::vector<char> on_boundary(f.NbrVer + 1, 0);
  for (int t = 1; t <= f.NbrTri; ++t)
    for (int k = 0; k < 3; ++k) on_boundary[f.Tri[t][k]] = 1;
  int inner = 0;
  for (int v = 1; v <= f.NbrVer && inner == 0; ++v)
    if (!on_boundary[v]) inner = v;
  ASSERT_GT(inner, 0);
  std::vector<int> lst(200), pos(200);
  const int n = dravik_ball3(ifp_, inner, 200, lst.data(), pos.data());
  const std::vector<int> expected = holding(f, inner);
  ASSERT_EQ(n, static_cast<int>(expected.size()));
  for (int j = 0; j < n; ++j) EXPECT_EQ(f.Tet[lst[j]][pos[j] - 1], inner);
  EXPECT_EQ(std::set<int>(lst.begin(), lst.begin() + n),
            std::set<int>(expected.begin(), expected.end()));
  EXPECT_EQ(dravik_ball3(ifp_, inner, 2, lst.data(), pos.data()), -2);
  for (int bad : {0, -3, f.NbrVer + 1})
    EXPECT_EQ(dravik_ball3(ifp_, bad, 200, lst.data(), pos.data()), 0) << bad;

  // The interface zone of the faces of reference above 5 (face 6 of the cube): every
  // tetrahedron that shares a vertex with a tetrahedron touching such a face.
  std::set<int> ring1;
  for (int t = 1; t <= f.NbrTri; ++t)
    if (f.TriRef[t] > 5)
      for (int k = 0; k < 3; ++k) ring1.insert(f.Tri[t][k]);
  ASSERT_FALSE(ring1.empty());
  std::set<int> ring2 = ring1;
  for (int e = 1; e <= f.NbrTet; ++e) {
    bool touches = false;
    for (int k = 0; k < 4; ++k) touches |= ring1.count(f.Tet[e][k]) > 0;
    if (touches)
      for (int k = 0; k < 4; ++k) ring2.insert(f.Tet[e][k]);
  }
  std::vector<int> zone(f.NbrTet + 1, 0);
  for (int e = 1; e <= f.NbrTet; ++e)
    for (int k = 0; k < 4; ++k)
      if (ring2.count(f.Tet[e][k])) zone[e] = 1;
  // dravik_interface works on the record the launch published; TetDom shows its marks.
  DravikMesh* published = &codeFromInterface(ifp_)->msh;
  EXPECT_EQ(dravik_interface(published, 5), 1);
  int marked = 0;
  for (int e = 1; e <= f.NbrTet; ++e) {
    EXPECT_EQ(f.TetDom[e], zone[e]) << e;
    marked += f.TetDom[e];
  }
  EXPECT_GT(marked, 0);
  EXPECT_LT(marked, f.NbrTet);
  EXPECT_EQ(dravik_interface(published, 6), 1);
  for (int e = 1; e <= f.NbrTet; ++e) EXPECT_EQ(f.TetDom[e], 0) << e;
  // No face of reference 0 on the cube: nothing near one.
  EXPECT_EQ(dravik_interface0(ifp_, 0), 1);
  for (int e = 1; e <= f.NbrTet; ++e) EXPECT_EQ(f.TetDom[e], 0) << e;

  // A second launch releases the first run's records and publishes its own state.
  EXPECT_EQ(launch(kNoFile.c_str()), 14);
  EXPECT_EQ(ifp_->NbrVer, 0);
  EXPECT_EQ(dravik_ball3(ifp_, inner, 200, lst.data(), pos.data()), 0);
}

// The tie-breaking draws start afresh with every run: a second identical launch in the same
// process writes the same bytes as the first.
TEST_F(InFolder, IdenticalLaunchesWriteIdenticalFiles) {
  ASSERT_EQ(launch("dravik -in cube -met cube -out first -imem 1"), 1) << slurp("log.txt");
  ASSERT_EQ(launch("dravik -in cube -met cube -out second -imem 1"), 1) << slurp("log.txt");
  for (const char* ext : {".mesh", ".sol"}) {
    const std::string a = slurp(std::string("first") + ext);
    ASSERT_FALSE(a.empty()) << ext;
    EXPECT_TRUE(a == slurp(std::string("second") + ext)) << ext;
  }
}

// The line and global surface road of "-snew" as a user calls it: a run that ends normally
// (1) with a valid cube, its boundary triangles on the sides of the cube.
TEST_F(InFolder, TheGlobalSurfaceRoadAdaptsTheCube) {
  ASSERT_EQ(launch("dravik -in cube -met cube -imem 1 -out snew -snew"), 1) << slurp("log.txt");
  const std::string log = slurp("log.txt");
  EXPECT_NE(log.find("  Surface Mesh adaptation (NEW) "), std::string::npos);
  EXPECT_EQ(log.find("IS NOT AVAILABLE IN THIS BUILD"), std::string::npos);
  const auto mesh = dravik::test::read_mesh_file("snew.mesh");
  ASSERT_TRUE(mesh.ok);
  const auto fig =
      dravik::test::mesh_figures(mesh, dravik::test::read_metric_file("snew.sol"), 0.71, 1.41);
  EXPECT_GT(fig.min_volume, 0);
  EXPECT_NEAR(fig.volume, 1.0, 1e-12);
  for (const auto& t : mesh.tri) {
    bool side = false;
    for (int d = 0; d < 3 && !side; ++d) {
      bool all = true;
      for (int v : t)
        all = all &&
              std::min(std::fabs(mesh.ver[v - 1][d]), std::fabs(mesh.ver[v - 1][d] - 1)) <= 1e-12;
      side = all;
    }
    EXPECT_TRUE(side);
  }
}

// The curved road with the global surface method, which it cannot follow, and the retired
// volume adaptation stop before the mesh is sized or read, with the line the run would print on
// reaching them after its surface stage.
TEST_F(InFolder, UnbuiltModesStopBeforeReading) {
  const struct {
    const char* options;
    const char* says;
  } cases[] = {
      {"-pk 2 -snew", "  ## ERROR: -snew AND -pk CANNOT BE USED TOGETHER \n"},
      {"-vold", "  ## INFO: OLD VOLUME ADAPTATION \n  NO MORE MAINTAINED \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string cmd =
        std::string("dravik -in cube -met cube -imem 1 -out never ") + c.options;
    EXPECT_EQ(launch(cmd.c_str()), 15);
    const std::string log = slurp("log.txt");
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    EXPECT_NE(log.find("INVALID USAGE OF DRAVIK"), std::string::npos) << log;
    EXPECT_EQ(log.find("Reading mesh"), std::string::npos) << log;
    EXPECT_EQ(log.find("Maximal memory"), std::string::npos) << log;
    EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol", "log.txt"}));
  }
}

// Layers on a wall of the adapted box beside a kept one merge as on the host: the merge took
// every layer point for an interface vertex (inverted tetrahedra, the box's volume lost), and
// beside a kept box 2 the first layer took its reference 2. Both boxes (two-boxes-walls: box 1
// x < 1 kept as domain 1, box 2 adapted with its wall x = 2 surface 3; two-boxes-x0 the mirror,
// box 2 kept, the wall x = 0 of box 1) keep their unit volume in positive tetrahedra, the kept
// one alone with its reference, the adapted one with the references of the adapted part; a
// wall beside the kept box, which the layers would split it from, is refused before any work.
TEST_F(InFolder, LayersBesideAKeptDomainMergeAsOnTheHost) {
  for (const auto& [mesh, kept] : {std::pair{"two-boxes-walls", 1}, {"two-boxes-x0", 2}}) {
    fs::copy_file(dravik::test::data_path(std::string(mesh) + ".mesh"),
                  std::string(mesh) + ".mesh");
    const std::string run =
        std::string("dravik -in ") + mesh + " -hmax 0.2 -hybrid-domn-ids " + std::to_string(kept) +
        " -bl-initial-spacing 0.01 -bl-max-layer 2 -imem 1 -out o -bl-surf-ids ";
    ASSERT_EQ(launch((run + "3 -bl-sym-ids 4-7").c_str()), 1) << mesh << slurp("log.txt");
    const dravik::test::MeshFile m = dravik::test::read_mesh_file("o.mesh");
    ASSERT_TRUE(m.ok) << mesh;
    double vol[2] = {0.0, 0.0}, smallest = 1.0;
    int misnamed = 0;
    std::set<int> adapted;
    for (size_t e = 0; e < m.tet.size(); ++e) {
      std::array<std::array<double, 3>, 4> p;
      double x = 0.0;
      for (int k = 0; k < 4; ++k) p[k] = m.ver[m.tet[e][k] - 1], x += p[k][0] / 4.0;
      double a[3], b[3], c[3];
      for (int d = 0; d < 3; ++d)
        a[d] = p[1][d] - p[0][d], b[d] = p[2][d] - p[0][d], c[d] = p[3][d] - p[0][d];
      const double v = (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                        a[2] * (b[0] * c[1] - b[1] * c[0])) /
                       6.0;
      const int box = x > 1.0 ? 2 : 1;
      vol[box - 1] += v;
      smallest = std::min(smallest, v);
      misnamed += (m.tetref[e] == kept) != (box == kept);
      if (box != kept) adapted.insert(m.tetref[e]);
    }
    EXPECT_GT(smallest, 0.0) << mesh;
    EXPECT_NEAR(vol[0], 1.0, 1e-9) << mesh;
    EXPECT_NEAR(vol[1], 1.0, 1e-9) << mesh;
    // The adapted box with the references of the adapted part (its layers above both boxes').
    EXPECT_EQ(misnamed, 0) << mesh;
    const dravik::test::MeshFile part = dravik::test::read_mesh_file("o.part.mesh");
    ASSERT_TRUE(part.ok) << mesh;
    EXPECT_EQ(adapted, std::set<int>(part.tetref.begin(), part.tetref.end())) << mesh;
    EXPECT_EQ(adapted.count(3 - kept), 1u) << mesh;

    fs::remove("o.mesh");
    EXPECT_EQ(launch((run + "4").c_str()), 15) << mesh;
    EXPECT_NE(slurp("log.txt").find("-bl-surf-ids NAMES SURFACE 4, WHICH MEETS THE DOMAINS "
                                    "-hybrid-domn-ids KEEPS AS THEY ARE"),
              std::string::npos)
        << mesh << slurp("log.txt");
    EXPECT_FALSE(fs::exists("o.mesh")) << mesh;
  }
}

// A failed run repeats on standard error the line in which it said why; the next run, which
// fails without such a line, does not repeat it.
TEST_F(InFolder, AFailedRunsReasonReachesStandardErrorOnce) {
  const char* reason =
      "  ## ERROR: KR_LPADAP: THE CURVED ROAD (-pk) ADAPTS PLANE TRIANGLES; THE INPUT HAS "
      "TETRAHEDRA: NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT ITS CAD MODEL (-cad) \n";
  int codes[2] = {0, 0};
  std::string out;
  const std::string err = capture_stderr([&] {
    out = capture_stdout([&] {
      codes[0] = dravik_launch("dravik -in cube -met cube -pk 2 -imem 1 -out never", 0, nullptr,
                               nullptr, ifp_);
      codes[1] = dravik_launch("dravik -v 3", 0, nullptr, nullptr, ifp_);
    });
  });
  EXPECT_EQ(codes[0], 15);
  EXPECT_EQ(codes[1], 15);
  EXPECT_NE(out.find(reason), std::string::npos) << out;
  const std::string second = "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP \n";
  const size_t at = err.find(reason), next = err.find(second);
  ASSERT_NE(at, std::string::npos) << err;
  ASSERT_NE(next, std::string::npos) << err;
  EXPECT_LT(at, next) << err;
  EXPECT_EQ(err.rfind(reason), at) << err;
}

// The cube side (axis, 0 or 1) that holds every point, or -1.
int cube_side(const std::vector<std::array<double, 3>>& p) {
  for (int d = 0; d < 3; ++d)
    for (const int side : {0, 1}) {
      bool all = true;
      for (const auto& x : p) all = all && std::fabs(x[d] - side) <= 1e-12;
      if (all) return 2 * d + side;
    }
  return -1;
}

// At verbosity 2 the global surface road also shows its triangle pairs recombined: whole
// quadrilaterals (four distinct corners, both halves of positive area) on the cube's sides, the
// references one a side.
TEST_F(InFolder, TheGlobalSurfaceRoadShowsItsQuadrilateralsAtVerbosity2) {
  ASSERT_EQ(launch("dravik -in cube -met cube -imem 1 -out snew -snew -v 2"), 1);
  int ver = 0, dim = 0;
  // Beside the output, under its name.
  const int64_t h = ZmfOpenMesh("snew.quad.meshb", ZmfRead, &ver, &dim);
  ASSERT_NE(h, 0);
  std::vector<std::array<double, 3>> xyz(ZmfStatKwd(h, ZmfVertices));
  ASSERT_TRUE(ZmfGotoKwd(h, ZmfVertices));
  for (auto& x : xyz) {
    int r = 0;
    ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r);
  }
  std::map<int, std::set<int>> refs_of_side;
  double total = 0;
  // Quadrilaterals, then the triangles left unpaired.
  for (const int nv : {4, 3}) {
    const int kwd = nv == 4 ? ZmfQuadrilaterals : ZmfTriangles;
    const int64_t n = ZmfStatKwd(h, kwd);
    if (nv == 4) {
      ASSERT_GT(n, 0);
    }
    if (n == 0) continue;
    ASSERT_TRUE(ZmfGotoKwd(h, kwd));
    for (int64_t k = 0; k < n; ++k) {
      int q[5] = {};
      if (nv == 4)
        ZmfGetLin(h, kwd, &q[0], &q[1], &q[2], &q[3], &q[4]);
      else
        ZmfGetLin(h, kwd, &q[0], &q[1], &q[2], &q[4]);
      std::vector<std::array<double, 3>> p;
      for (int j = 0; j < nv; ++j) {
        ASSERT_TRUE(q[j] >= 1 && q[j] <= static_cast<int>(xyz.size())) << q[j];
        p.push_back(xyz[q[j] - 1]);
      }
      EXPECT_EQ(std::set<int>(q, q + nv).size(), static_cast<std::size_t>(nv)) << k;
      const int side = cube_side(p);
      ASSERT_GE(side, 0) << k;
      refs_of_side[side].insert(q[4]);
      // Seen along the side's normal axis, the halves across the diagonal 1-3 turn alike.
      const int a = (side / 2 + 1) % 3, b = (side / 2 + 2) % 3;
      const auto area = [&](int i, int j, int l) {
        return 0.5 * ((p[j][a] - p[i][a]) * (p[l][b] - p[i][b]) -
                      (p[l][a] - p[i][a]) * (p[j][b] - p[i][b]));
      };
      const double first = area(0, 1, 2), second = nv == 4 ? area(0, 2, 3) : 0.0;
      if (nv == 4) {
        EXPECT_GT(first * second, 0) << k;
      }
      total += std::fabs(first + second);
    }
  }
  // The pieces tile the whole surface.
  EXPECT_NEAR(total, 6.0, 1e-12);
  ZmfCloseMesh(h);
  for (const auto& [side, refs] : refs_of_side) EXPECT_EQ(refs.size(), 1u) << side;
}

// -pkgeom ends the run once the cubic surrogate of the boundary is written beside the output,
// named after it and in its format (a text mesh, as the input); on the cube, flat between its ridge
// lines, the control net lies on the faces and fans three triangles a face.
TEST_F(InFolder, CubicSurrogateModeWritesItsMeshesAndEndsWell) {
  EXPECT_EQ(launch("dravik -in cube -met cube -imem 1 -out never -pkgeom"), 1);
  const std::string log = slurp("log.txt");
  EXPECT_EQ(log.find("IS NOT AVAILABLE"), std::string::npos) << log;
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol", "log.txt", "never.meshp2.mesh",
                                            "never.meshp3.mesh", "never.meshp3c.mesh"}));
  const auto net = dravik::test::read_mesh_file("never.meshp3c.mesh");
  ASSERT_TRUE(net.ok);
  EXPECT_EQ(net.tri.size(), 3u * 254);
  EXPECT_TRUE(net.tet.empty());
  for (const auto& t : net.tri) {
    // The three corners on one face plane of the unit cube.
    bool flat = false;
    for (int d = 0; d < 3 && !flat; ++d)
      for (const double side : {0.0, 1.0}) {
        bool all = true;
        for (int v : t) all = all && std::fabs(net.ver[v - 1][d] - side) <= 1e-12;
        flat = flat || all;
      }
    EXPECT_TRUE(flat) << t[0] << " " << t[1] << " " << t[2];
  }
}

// Vertex coordinates of each triangle of a mesh file, sorted: the surface whatever its numbering.
std::vector<std::array<std::array<double, 3>, 3>> triangles_by_place(const std::string& name) {
  const auto mesh = dravik::test::read_mesh_file(name);
  std::vector<std::array<std::array<double, 3>, 3>> tris;
  if (!mesh.ok) return tris;
  for (const auto& t : mesh.tri) {
    std::array<std::array<double, 3>, 3> p = {mesh.ver[t[0] - 1], mesh.ver[t[1] - 1],
                                              mesh.ver[t[2] - 1]};
    std::sort(p.begin(), p.end());
    tris.push_back(p);
  }
  std::sort(tris.begin(), tris.end());
  return tris;
}

// The square at size 0.01 fills the boundary-face slots of one memory unit with the faces its
// insertions leave dead: the cavity operator refuses an insertion, the pass compacts the mesh and
// the insertion goes through. The room did not change the result (the same triangles as with two
// units), so the run ends well, with no error line for the refusal it answered. At size 0.0065 the
// square needs more boundary points than one unit holds: that run is cut short and ends with the
// memory code.
TEST_F(InFolder, OperatorsShortOfRoomEndWithTheMemoryCode) {
  fs::copy_file(dravik::test::data_path("square.mesh"), "square.mesh");
  EXPECT_EQ(launch("dravik -in square -hmax 0.01 -imem 1 -out tight"), 1);
  std::string log = slurp("log.txt");
  EXPECT_EQ(log.find("  ## ERROR: "), std::string::npos) << log;
  EXPECT_EQ(log.find("OUT OF ROOM"), std::string::npos) << log;
  EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;

  EXPECT_EQ(launch("dravik -in square -hmax 0.01 -imem 2 -out roomy"), 1);
  log = slurp("log.txt");
  EXPECT_EQ(log.find("INCREASE M"), std::string::npos) << log;
  EXPECT_EQ(log.find("OUT OF ROOM"), std::string::npos) << log;
  EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
  const auto tight = triangles_by_place("tight.mesh");
  EXPECT_GT(tight.size(), 248u);
  EXPECT_TRUE(tight == triangles_by_place("roomy.mesh"));

  EXPECT_EQ(launch("dravik -in square -hmax 0.0065 -imem 1 -out short"), 5);
  log = slurp("log.txt");
  EXPECT_NE(log.find("\n  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY EXCEPTION \n"
                     "  USE -imem OR -gmem OPTION TO INCREASE INITIAL MEMORY \n"),
            std::string::npos)
      << log;
}

}  // namespace

namespace {

// The file behind descriptor fd.
std::pair<dev_t, ino_t> file_behind(int fd) {
  struct stat st = {};
  fstat(fd, &st);
  return {st.st_dev, st.st_ino};
}

// Two threads launch at once, the second while the first holds the streams: the second waits
// its turn, each log holds its own run, and after both the host's streams are the host's.
TEST_F(InFolder, TwoLaunchesAtOnceKeepTheirLogsAndGiveTheHostItsStreams) {
  DravikInterface* other = dravik_NewInterface();
  int first = -1, second = -1;
  bool waited = false;
  const auto out_before = file_behind(1);
  std::pair<dev_t, ino_t> err_during{}, err_after{};
  const std::string err = capture_stderr([&] {
    err_during = file_behind(2);
    dravik::test::HeldRuns held;
    std::thread a([&] {
      first = dravik_launch("dravik -in cube -hmax 0.3 -out first -imem 1", 0, nullptr, "first.log",
                            ifp_);
    });
    std::atomic<pid_t> tid{0};
    std::optional<std::thread> b;
    if (held.arrived()) {
      b.emplace([&] {
        tid = dravik::test::thread_number();
        second = dravik_launch("dravik -in cube -hmax 0.3 -out second -imem 1", 0, nullptr,
                               "second.log", other);
      });
      while (tid == 0) std::this_thread::yield();
      waited = dravik::test::waits_in(tid, SYS_futex, 5);
    }
    held.let_go();
    a.join();
    if (b) b->join();
    err_after = file_behind(2);
    std::fprintf(stderr, "THE HOST'S OWN LINE\n");
  });
  dravik_FreeInterface(other);
  EXPECT_TRUE(waited) << "the second launch did not wait for the first";
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(file_behind(1), out_before);
  EXPECT_EQ(err_after, err_during);
  EXPECT_NE(err.find("THE HOST'S OWN LINE"), std::string::npos) << err;
  const std::string a_log = slurp("first.log"), b_log = slurp("second.log");
  EXPECT_NE(a_log.find("-out  first"), std::string::npos) << a_log;
  EXPECT_NE(b_log.find("-out  second"), std::string::npos) << b_log;
  EXPECT_EQ(a_log.find("second"), std::string::npos) << a_log;
  EXPECT_EQ(b_log.find("first"), std::string::npos) << b_log;
  for (const std::string* log : {&a_log, &b_log})
    EXPECT_EQ(log->find("THE HOST'S OWN LINE"), std::string::npos);
}

// A child forked while another thread's launch holds the streams writes to the host's streams,
// not into that launch's log, and launches a run of its own. A child that waited would be ended
// by its alarm.
TEST_F(InFolder, AChildForkedDuringALaunchHasTheHostsStreamsAndTheEngine) {
  int held_code = -1, status = -1;
  std::string out;
  const std::string err = capture_stderr([&] {
    out = capture_stdout([&] {
      dravik::test::HeldRuns held;
      std::thread a([&] {
        held_code = dravik_launch("dravik -in cube -hmax 0.3 -out held -imem 1", 0, nullptr,
                                  "held.log", ifp_);
      });
      if (held.arrived()) {
        const pid_t child = fork();
        if (child == 0) {
          held.forget();
          alarm(60);
          std::printf("THE CHILD'S OUTPUT\n");
          std::fflush(stdout);
          std::fprintf(stderr, "THE CHILD'S ERROR\n");
          DravikInterface* own = dravik_NewInterface();
          const int code = dravik_launch("dravik -in cube -hmax 0.3 -out child -imem 1", 0, nullptr,
                                         "child.log", own);
          _exit(code == 1 ? 0 : 1);
        }
        waitpid(child, &status, 0);
      }
      held.let_go();
      a.join();
    });
  });
  ASSERT_NE(status, -1) << "the launch never came to its hold";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "the child waited until its alarm" : "the child's launch failed");
  EXPECT_EQ(held_code, 1);
  EXPECT_NE(out.find("THE CHILD'S OUTPUT"), std::string::npos) << out;
  EXPECT_NE(err.find("THE CHILD'S ERROR"), std::string::npos) << err;
  const std::string log = slurp("held.log");
  EXPECT_EQ(log.find("THE CHILD'S"), std::string::npos) << log;
  EXPECT_NE(slurp("child.log").find("-out  child"), std::string::npos);
}

TEST(CommandHelpers, ReparseDropsProgramNamesAndSizeOptions) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"dravik -in a -out b -v 3", "-v 3 "},
      {"-c", ""},
      {"", ""},
      {"dravikpara  -hgrad 1.5 -nosurf\t-x -met m -p", "-nosurf\t-x "},
      {"dravik2 -keep-surf-ids 3", "dravik2 -keep-surf-ids 3 "},
  };
  for (const auto& c : cases) {
    char* got = dravik_reparsecmdline(c.in);
    ASSERT_NE(got, nullptr) << c.in;
    EXPECT_STREQ(got, c.out) << c.in;
    std::free(got);
  }
}

TEST(CommandHelpers, ComparatorSortsFromLargest) {
  std::vector<int> v = {3, -2147483647 - 1, 7, 0, 2147483647, -5};
  std::qsort(v.data(), v.size(), sizeof(int), cmp_mint);
  EXPECT_EQ(v, (std::vector<int>{2147483647, 7, 3, 0, -5, -2147483647 - 1}));
}

TEST(CommandHelpers, SizeOptionsOfAVector) {
  std::vector<std::string> words = {"dravik", "-in", "x",  "-hmax", "0.5",    "-hmin", "0.01",
                                    "-p",     "4",   "-c", "2000",  "-hgrad", "1.3"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  double v[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(dravik_gavrinoptions(static_cast<int>(argv.size()), argv.data(), &v[0], &v[1], &v[2],
                                 &v[3], &v[4]),
            1);
  EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{0.5, 0.01, 4, 2000, 1.3}));
  // Without an input mesh: the usage text and the usage code to the host's jump point.
  char* alone[] = {words[0].data()};
  int code = 0;
  capture_stdout([&] {
    code = dravik::test::host_jump(
        [&] { dravik_gavrinoptions(1, alone, &v[0], &v[1], &v[2], &v[3], &v[4]); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
}

}  // namespace

namespace {

// The disc a pipe was swept from, kept by the modeller as a free face on the pipe's start cap:
// the string road meshed it with the pipe, open along 31 triangle edges, and ended 0. It leaves
// the disc out with the warning and gives the pipe closed; named, the disc is refused with the
// file code and nothing is written.
TEST_F(InFolder, AFreeFaceOnASolidIsLeftOutAndNamedIsRefused) {
  fs::copy_file(dravik::test::data_path("occ-pipe.brep"), "occ-pipe.brep");
  int code = -1;
  capture_stdout([&] { code = launch("dravik -cad occ-pipe.brep -hmax 0.3 -imem 1 -out o.mesh"); });
  std::string log = slurp("log.txt");
  ASSERT_EQ(code, 1) << log;  // the string road's success
  EXPECT_NE(log.find("  ## WARNING: CAD_MESHMODEL: occ-pipe.brep: FACES THAT BELONG TO NO SOLID "
                     "END ON ITS FACES WITHOUT SHARING THEIR EDGES AND ARE LEFT OUT OF THE "
                     "SURFACE, WHICH THE SOLIDS CLOSE: FACE 4 (BODY 2)"),
            std::string::npos)
      << log;
  const auto mesh = dravik::test::read_mesh_file("o.mesh");
  ASSERT_TRUE(mesh.ok);
  std::map<std::pair<int, int>, int> sides;
  for (const auto& t : mesh.tri)
    for (int j = 0; j < 3; ++j) ++sides[std::minmax(t[j], t[(j + 1) % 3])];
  EXPECT_GT(mesh.tri.size(), 100u);
  EXPECT_TRUE(std::all_of(sides.begin(), sides.end(), [](const auto& s) { return s.second == 2; }));
  capture_stdout([&] {
    code = launch("dravik -cad occ-pipe.brep -hmax 0.3 -imem 1 -adap-surf-ids 1-4 -out n.mesh");
  });
  log = slurp("log.txt");
  EXPECT_EQ(code, 14) << log;
  EXPECT_NE(log.find("FACE 4 (BODY 2) ALONG ITS EDGE 4, WHICH LIES ON FACES 1 2 (FACES LEFT OVER "
                     "FROM BUILDING A SOLID? MESH THE OTHERS ALONE WITH -adap-surf-ids 1-3)"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists("n.mesh"));
}

}  // namespace
