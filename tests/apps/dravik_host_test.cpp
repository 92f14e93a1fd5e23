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
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "mesh_readback.h"
#include "run_sizing.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  int status = -1;
  std::string out, err;
};

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = dravik::test::temp_dir();
    logs_ = dravik::test::temp_dir();
    for (const char* f : {"cube.mesh", "cube.sol", "sphere.mesh"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(logs_);
  }
  Result run(const std::string& args) const {
    const std::string cmd = "cd '" + dir_.string() + "' && '" DRAVIK_HOST "' " + args + " > '" +
                            (logs_ / "out").string() + "' 2> '" + (logs_ / "err").string() + "'";
    Result r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = slurp(logs_ / "out");
    r.err = slurp(logs_ / "err");
    return r;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  fs::path dir_, logs_;
};

const std::set<std::string> kInputs = {"cube.mesh", "cube.sol", "sphere.mesh"};

TEST_F(Host, RunsThatEndEarly) {
  struct Case {
    const char* args;
    int status;
    const char* says;  // on standard output
  } cases[] = {
      {"", 0, "\nusage : dravik -in file [options..]\n"},
      {"-in nofile", 14,
       "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
       "                            OR CONTAINS INVALID DATA \n"},
      {"-in sphere -met cube", 11, "\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n"},
      {"-in cube -met nofile", 11, "\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n"},
      {"-in cube -met cube -out nodir/x", 14,
       "\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE nodir/x.mesh \n"},
      {"-in cube -met cube -out cube", 15,
       "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP \n"},
      {"-in 'a b'", 14, "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"},
  };
  for (const Case& c : cases) {
    // The bare command stays bare: it must print the usage text.
    const Result r = run(c.args + std::string(*c.args ? dravik::test::kSanitizedSizing : ""));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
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
      {"--help -in cube -met cube -out o", 0, "", "\nusage : dravik -in file [options..]\n",
       false},
      {"-in cube -mett cube --version", 0, "", DRAVIK_VERSION_TEXT "\n", true},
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
      {"-in box.mesh -out named", 0, "", "  box.mesh opened\n", {"named.mesh", "named.sol"}},
      {"-in box -out bare", 0, "", "  box.meshb opened\n", {"bare.meshb", "bare.solb"}},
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
    EXPECT_NE(out.find("\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE cube.o.sol \n"),
              std::string::npos)
        << out;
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
  EXPECT_NE(out.find("\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE o.mesh \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("files written: none;"), std::string::npos) << out;
  EXPECT_EQ(files(), before);
  EXPECT_EQ(slurp(dir_ / "o.mesh"), earlier_mesh);
  EXPECT_EQ(slurp(dir_ / "o.sol"), earlier_sol);
}

// The host stopped while it writes an output, then ended by a signal, leaves no temporary
// file, and the outputs of an earlier run as they were: the metric written before the mesh
// does not replace its earlier file.
TEST_F(Host, ASignalDuringTheOutputLeavesNoOutput) {
  struct Case {
    int sig;
    int nth;  // stopped when the nth output (1 the metric, 2 the mesh) is being written
  } cases[] = {{SIGTERM, 1}, {SIGINT, 1}, {SIGTERM, 2}, {SIGINT, 2}, {SIGHUP, 2}, {SIGQUIT, 2}};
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
      const int watch = inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
      const pid_t pid = fork();
      if (pid == 0) {
        // As run from a terminal, whatever this test process inherited; no core file.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
        const rlimit no_core = {0, 0};
        if (setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(99);
        if (chdir(dir_.c_str()) != 0) _exit(100);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(101);
        execl(DRAVIK_HOST, DRAVIK_HOST, "-in", "cube", "-met", "cube", "-out", "cube.o.mesh",
              "-imem", "1", static_cast<char*>(nullptr));
        _exit(102);
      }
      std::vector<char> events(4096);
      bool seen = false, ended = false;
      int st = 0, created = 0;
      while (!seen && !ended) {
        pollfd p = {watch, POLLIN, 0};
        if (poll(&p, 1, 100) == 0) {
          ended = waitpid(pid, &st, WNOHANG) == pid;
          continue;
        }
        const ssize_t n = read(watch, events.data(), events.size());
        if (n <= 0) break;
        for (ssize_t at = 0; at < n && !seen;) {
          const auto* e = reinterpret_cast<const inotify_event*>(events.data() + at);
          const std::string name = e->len ? e->name : "";
          if (name.size() > 4 && name[0] == '.' && name.ends_with(".tmp") && ++created == c.nth) {
            kill(pid, SIGSTOP);
            seen = true;
            stopped_midway = fs::exists(dir_ / name);
          }
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
      }
      close(watch);
      if (ended) continue;
      kill(pid, c.sig);
      kill(pid, SIGCONT);
      waitpid(pid, &st, 0);
      if (!stopped_midway) continue;
      EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == c.sig) << st;
      EXPECT_EQ(files(), before);
      EXPECT_EQ(slurp(dir_ / "cube.o.mesh"), earlier_mesh);
      EXPECT_EQ(slurp(dir_ / "cube.o.sol"), earlier_sol);
    }
    EXPECT_TRUE(stopped_midway) << "the run never was stopped in the middle of a write";
  }
}

bool on_cube_face(const std::array<double, 3>& p, int axis, double side) {
  return std::fabs(p[axis] - side) <= 1e-9;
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

}  // namespace
