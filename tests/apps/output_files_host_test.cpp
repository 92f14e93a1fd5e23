// What the host writes and where: the straight pair of a curved CAD run holds the straight
// surface alone, the output's names are taken as the files they name (an input is the same file,
// a device or a link to nothing is no file to write, on every road), diagnostic dumps go beside
// the output; and a failed run says why on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"

namespace output_files {

using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
namespace fs = std::filesystem;

class OutputFiles : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    for (const char* f : {"box.brep", "occ-box.step"})
      fs::copy_file(dravik::test::data_path(f), dir_ / f);
    fs::copy_file(dir_ / "cube.sol", dir_ / "field.sol");
    fs::copy_file(dir_ / "cube.sol", dir_ / "cumet.sol");
    fs::create_directory(dir_ / "real");
    std::ofstream(dir_ / "real" / "t.mesh") << "";
    std::ofstream(dir_ / "real" / "t.sol") << "a user's file";
    fs::create_symlink("real/t.mesh", dir_ / "link.mesh");
    fs::create_symlink("nowhere.mesh", dir_ / "dangling.mesh");
    fs::create_symlink("loop2.mesh", dir_ / "loop1.mesh");
    fs::create_symlink("loop1.mesh", dir_ / "loop2.mesh");
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  }
  std::set<std::string> all_files() const {
    std::set<std::string> names = files();
    for (const auto& e : fs::directory_iterator(dir_ / "real"))
      names.insert("real/" + e.path().filename().string());
    return names;
  }
};

// The straight pair of -pk k is the straight surface of the same run without it: every vertex
// on a triangle, one metric a vertex; the nodes are in the curved file alone.
TEST_F(OutputFiles, CurvedNodesStayOutOfTheStraightPair) {
  std::vector<dravik::test::MeshFile> straight;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string out = "s" + std::to_string(k);
    const Result r =
        run("-cad box.brep -hmax 0.5 -imem 1 -pk " + std::to_string(k) + " -out " + out);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto mesh = dravik::test::read_mesh_file((dir_ / (out + ".meshb")).string());
    ASSERT_TRUE(mesh.ok);
    std::set<int> used;
    for (const auto& t : mesh.tri) used.insert(t.begin(), t.end());
    EXPECT_EQ(used.size(), mesh.ver.size());
    EXPECT_EQ(dravik::test::read_metric_file((dir_ / (out + ".solb")).string()).size(),
              mesh.ver.size());
    EXPECT_EQ(fs::exists(dir_ / (out + ".curved.meshb")), k > 1);
    straight.push_back(mesh);
  }
  for (size_t k = 1; k < straight.size(); ++k) {
    EXPECT_EQ(straight[k].ver, straight[0].ver) << k + 1;
    EXPECT_EQ(straight[k].tri, straight[0].tri) << k + 1;
  }
}

// Rows that must run beside rows that must be refused: an output is refused when it is an input
// file, not when its name only begins like one; a device, a pipe, a folder, an option word or a
// link to no file is no file to write.
TEST_F(OutputFiles, OutputNamesAreTheFilesTheyName) {
  const struct {
    const char* args;
    int status;
    const char* says;  // on standard error
    std::vector<std::string> writes;
  } cases[] = {
      {"-in cube -sol field -p 2 -c 300 -hmax 0.5 -out field.meshb",
       0,
       "",
       {"field.meshb", "field.solb"}},
      {"-in cube -met cumet -out cumet.meshb", 0, "", {"cumet.meshb", "cumet.solb"}},
      {"-in cube -hmax 0.5 -out cube.mesh.meshb", 0, "", {"cube.mesh.meshb", "cube.mesh.solb"}},
      // A link is written through; the metric goes beside the name given.
      {"-in cube -hmax 0.5 -out link.mesh", 0, "", {"real/t.mesh", "link.sol"}},
      {"-in cube -sol field -p 2 -c 300 -hmax 0.5 -out field",
       15,
       "OUTPUT FILE field.sol WOULD OVERWRITE THE INPUT FILE field.sol",
       {}},
      {"-in cube -hmax 0.5 -out cube.mesh",
       15,
       "OUTPUT FILE cube.mesh WOULD OVERWRITE THE INPUT FILE cube.mesh",
       {}},
      {"-in cube -hmax 0.5 -out /dev/null", 15, "THE OUTPUT NAME /dev/null IS NO PLAIN FILE", {}},
      {"-in cube -hmax 0.5 -out pipe", 15, "THE OUTPUT NAME pipe IS NO PLAIN FILE", {}},
      {"-in cube -hmax 0.5 -out real/", 15, "NAMES A FOLDER", {}},
      {"-in cube -hmax 0.5 -out -hmax", 15, "-out TAKES A FILE NAME, NOT THE OPTION -hmax", {}},
      // Standard output sent to a file is still a stream: nothing beside its name in /dev.
      {"-in cube -hmax 0.5 -out /dev/stdout",
       15,
       "THE OUTPUT NAME /dev/stdout IS NO PLAIN FILE",
       {}},
      {"-in cube -hmax 0.5 -out dangling.mesh", 14, "IT IS A LINK THAT LEADS TO NO FILE", {}},
      {"-in cube -hmax 0.5 -out loop1.mesh", 14, "IT IS A LINK THAT LEADS TO NO FILE", {}},
      // The CAD road: the same door.
      {"-cad box.brep -hmax 0.5 -out link.mesh", 0, "", {"real/t.mesh", "link.sol"}},
      {"-cad box.brep -hmax 0.5 -out dangling.mesh", 14, "IT IS A LINK THAT LEADS TO NO FILE", {}},
      {"-cad box.brep -hmax 0.5 -out /dev/null", 15, "IS NO PLAIN FILE", {}},
      {"-cad box.brep -hmax 0.5 -out pipe", 15, "IS NO PLAIN FILE", {}},
      {"-cad box.brep -hmax 0.5 -out /dev/stdout", 15, "IS NO PLAIN FILE", {}},
  };
  const std::set<std::string> before = all_files();
  const std::string input = slurp(dir_ / "cube.mesh");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The default reservation costs the sanitizer build half a minute a run.
    const Result r = run(std::string(c.args) + " -imem 1");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    std::set<std::string> expected = before;
    expected.insert(c.writes.begin(), c.writes.end());
    EXPECT_EQ(all_files(), expected);
    for (const std::string& w : c.writes)
      if (w != "real/t.mesh") fs::remove(dir_ / w);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.mesh"));
    EXPECT_EQ(slurp(dir_ / "real" / "t.sol"), "a user's file");
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.mesh"));
    EXPECT_EQ(slurp(dir_ / "cube.mesh"), input);
  }
  EXPECT_FALSE(fs::exists("/dev/null.mesh"));
  EXPECT_FALSE(fs::exists("/dev/null.meshb"));
  EXPECT_FALSE(fs::exists("/dev/stdout.mesh"));
  EXPECT_FALSE(fs::exists("/dev/stdout.sol"));
}

// A bare solution name resolves to a file the run reads, never to one it writes: the rerun of a
// run whose metric took the field's name reads the field again, and says which file on
// standard error; with both files the user's, it names the one read.
TEST_F(OutputFiles, BareSolutionNamesNeverReadTheRunsOwnOutput) {
  const std::string again = "-in cube -sol field -p 2 -c 300 -hmax 0.5 -imem 1 -out field.meshb";
  Result r = run(again);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(fs::exists(dir_ / "field.solb"));
  r = run(again);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("-sol field READS field.sol: field.solb IS A FILE THIS RUN WRITES"),
            std::string::npos)
      << r.err;
  // Both files the user's: the reader's first, named.
  fs::rename(dir_ / "field.solb", dir_ / "two.solb");
  fs::copy_file(dir_ / "field.sol", dir_ / "two.sol");
  r = run("-in cube -sol two -p 2 -c 300 -hmax 0.5 -imem 1 -out other.meshb");
  EXPECT_NE(r.err.find("-sol two READS two.solb (two.sol IS THERE TOO)"), std::string::npos)
      << r.err;
}

// Every name given without an extension says on standard error which file it read where both
// of its reader's files are there: a mesh an earlier run left beside the input is named, so the
// metric's refusal that follows is understood. Where one file is there, nothing is said.
TEST_F(OutputFiles, BareNamesSayWhichFileTheyRead) {
  fs::copy_file(dir_ / "cube.mesh", dir_ / "stale.mesh");
  fs::copy_file(dir_ / "cube.sol", dir_ / "stale.sol");
  fs::copy_file(dir_ / "cube.mesh", dir_ / "bk.mesh");
  ASSERT_EQ(run("-in stale -hmax 0.5 -imem 1 -v 0 -out stale.meshb").status, 0);
  fs::copy_file(dir_ / "stale.meshb", dir_ / "bk.meshb");
  fs::copy_file(dir_ / "stale.solb", dir_ / "bk.solb");
  const struct {
    const char* args;
    int status;
    std::vector<std::string> says;  // on standard error, in this order
  } cases[] = {
      {"-in stale -met stale -out o",
       11,
       {"-in stale READS stale.meshb (stale.mesh IS THERE TOO)",
        "-met stale READS stale.sol (stale.solb IS THERE TOO)",
        "INVALID INPUT METRIC FILE stale.sol"}},
      {"-in cube -back bk -hmax 0.5 -out o", 0, {"-back bk READS bk.meshb (bk.mesh IS THERE TOO)"}},
      {"-in cube -met cube -out o", 0, {}},
      {"-in stale.mesh -met stale.sol -out o", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(std::string(c.args) + " -imem 1");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    size_t at = 0;
    for (const std::string& line : c.says) {
      at = r.err.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << "\n" << r.err;
      if (at == std::string::npos) break;
    }
    if (c.says.empty()) {
      EXPECT_EQ(r.err.find(" READS "), std::string::npos) << r.err;
    }
  }
}

// A folder the run may not write into is said to be so, not to be missing. Run as root here, so
// the folder is made read-only by a read-only bind mount in a mount namespace of its own.
TEST_F(OutputFiles, ReadOnlyFolderIsNoMissingFolder) {
  fs::create_directory(dir_ / "ro");
  const std::string cmd = "cd '" + dir_.string() +
                          "' && unshare -m sh -c 'mount --bind ro ro && mount -o remount,bind,ro "
                          "ro && ! touch ro/probe' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0 || fs::exists(dir_ / "ro" / "probe"))
    GTEST_SKIP() << "no read-only mount here";
  const std::string host = "cd '" + dir_.string() +
                           "' && unshare -m sh -c \"mount --bind ro ro && mount -o "
                           "remount,bind,ro ro && exec '" DRAVIK_HOST
                           "' -in cube -hmax 0.5 -imem 1 -out ro/o\" > '" +
                           (logs_ / "out").string() + "' 2> '" + (logs_ / "err").string() + "'";
  const int s = std::system(host.c_str());
  const std::string err = slurp(logs_ / "err");
  EXPECT_EQ(WIFEXITED(s) ? WEXITSTATUS(s) : -1, 14) << err;
  EXPECT_NE(err.find("CANNOT WRITE ro/o.mesh: THE FOLDER ro IS ON A READ-ONLY FILE SYSTEM"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("NO FOLDER"), std::string::npos) << err;
}

// Dumps of the kernel go beside the output under its name: an input named as a dump is never
// replaced, nothing lands in the working folder, and a file beside the output that the run did
// not make is kept.
TEST_F(OutputFiles, KernelDumpsGoBesideTheOutputAndReplaceNoFile) {
  fs::copy_file(dir_ / "cube.mesh", dir_ / "surf.mesh");
  fs::copy_file(dir_ / "cube.sol", dir_ / "met.sol");
  fs::create_directory(dir_ / "d");
  std::ofstream(dir_ / "d" / "o2.met.solb") << "a user's file";
  const std::set<std::string> before = files();
  const std::string input = slurp(dir_ / "surf.mesh");
  const struct {
    const char* args;
    const char* stem;
  } cases[] = {{"-in surf -met met -imem 1 -v 3 -out d/o3", "o3."},
               {"-in surf -met met -imem 1 -v 2 -out d/o2", "o2."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(files(), before);
    EXPECT_EQ(slurp(dir_ / "surf.mesh"), input);
    int dumps = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "d")) {
      const std::string leaf = e.path().filename();
      if (leaf.rfind(c.stem, 0) == 0) ++dumps;
      EXPECT_TRUE(leaf.rfind("o2.", 0) == 0 || leaf.rfind("o3.", 0) == 0) << leaf;
    }
    EXPECT_GT(dumps, 10);
  }
  EXPECT_EQ(slurp(dir_ / "d" / "o2.met.solb"), "a user's file");
  EXPECT_TRUE(dravik::test::read_mesh_file((dir_ / "d" / "o3.surf.meshb").string()).ok);
  // The note that the user's file was kept is a warning: on standard error, once.
  const Result again = run("-in surf -met met -imem 1 -v 2 -out d/o2");
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  const std::string kept =
      "  ## WARNING: d/o2.met.solb IS THERE AND THIS RUN DID NOT MAKE IT: THE DUMP IS NOT WRITTEN \n";
  EXPECT_NE(again.err.find(kept), std::string::npos) << again.err;
  EXPECT_EQ(again.err.find(kept), again.err.rfind(kept)) << again.err;
  EXPECT_EQ(again.out.find(kept), std::string::npos) << again.out;
}

// The edge dump of a -v 2 CAD run goes beside the output under its name, and a file there
// that the run did not make is kept.
TEST_F(OutputFiles, DumpsGoBesideTheOutputAndReplaceNoFile) {
  std::ofstream(dir_ / "body-edge.meshb") << "a user's file";
  Result r = run("-cad box.brep -hmax 0.5 -imem 1 -v 2 -out vv");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(slurp(dir_ / "body-edge.meshb"), "a user's file");
  EXPECT_TRUE(dravik::test::read_mesh_file((dir_ / "vv.body-edge.meshb").string()).ok);
  std::ofstream(dir_ / "ww.body-edge.meshb") << "not the run's";
  r = run("-cad box.brep -hmax 0.5 -imem 1 -v 2 -out ww");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(slurp(dir_ / "ww.body-edge.meshb"), "not the run's");
  // A warning: where errors go, once.
  const std::string kept = "ww.body-edge.meshb IS THERE: THE EDGE DUMP IS NOT WRITTEN";
  EXPECT_NE(r.err.find(kept), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(kept), r.err.rfind(kept)) << r.err;
  EXPECT_EQ(r.out.find(kept), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "ww.body-edge.solb"));
}

// A failed run says why on standard error, in the line that gives the cause, and does not call
// a model that is there but refused a missing file; a run that ends well prints no status of the
// CAD reader.
TEST_F(OutputFiles, FailedRunsSayTheirCauseWhereErrorsGo) {
  std::string step = slurp(dir_ / "occ-box.step");
  const size_t at = step.find("#245 = VECTOR('',#246");
  ASSERT_NE(at, std::string::npos);
  step.replace(at, 13, "#245 = VEC7OR");
  std::ofstream(dir_ / "cut.step", std::ios::binary) << step;
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"-cad cut.step -hmax 0.5 -imem 1 -out c", 14,
       "  ## ERROR: CAD_MESHMODEL: cut.step: THE STEP READER"},
      {"-cad box.brep -pk 5 -imem 1 -out c", 15, "  ## ERROR: CAD_MESHMODEL: -pk 5: "},
      {"-in cube -hmax 0.5 -vold -imem 1 -out c", 15, "  ## ERROR: DRAVIK: -vold: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("NOT FOUND"), std::string::npos) << r.err;
  }
  const Result ok = run("-cad box.brep -hmax 0.5 -imem 1 -out c");
  ASSERT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out.find(" status "), std::string::npos) << ok.out;
}

}  // namespace output_files
