// Output files appear whole or not at all: a full disk, a writer that gives up or a signal in
// the middle of a write leaves nothing under the requested name, nor a temporary file.
#include "trellio/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "trellio/trellio.h"

using namespace trellio_test;
namespace fs = std::filesystem;

namespace {

// A new empty folder for one case.
std::string folder(const std::string& name) {
  const std::string d = tmp(name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> s;
  for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename());
  return s;
}

// Writes `n` corners, line by line or in one block; the results of the calls, and-ed.
bool write_corners(int64_t h, int n, bool block) {
  bool ok = ZmfSetKwd(h, ZmfCorners, n) == 1;
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i + 1;
  if (block)
    return ok &&
           ZmfSetBlock(h, ZmfCorners, 1, n, 0, nullptr, nullptr, ZmfInt, &v[0], &v[n - 1]) == 1;
  for (int i = 0; i < n && ok; ++i) ok = ZmfSetLin(h, ZmfCorners, v[i]) == 1;
  return ok;
}

// Runs `child` in a forked process; its exit status, or 128 + the signal that ended it.
template <class Child>
int in_child(Child child) {
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

const char* const kLeaves[] = {"out.meshb", "out.mesh", "out.solb", "out.sol"};

TEST(OutputFile, AFileSizeLimitLeavesNothingUnderTheName) {
  for (const char* leaf : kLeaves) {
    for (bool earlier : {false, true}) {
      for (bool block : {false, true}) {
        SCOPED_TRACE(std::string(leaf) + (earlier ? " over an earlier file" : "") +
                     (block ? " by block" : " by lines"));
        const std::string dir = folder("limit"), path = dir + "/" + leaf;
        if (earlier) write_text(path, "earlier");
        const int status = in_child([&] {
          struct rlimit small = {8192, 8192};
          signal(SIGXFSZ, SIG_IGN);
          if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
          int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
          if (h == 0) return 3;
          write_corners(h, 30000, block);
          return ZmfCloseMesh(h) == 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "the close must report the failure";
        if (earlier) {
          EXPECT_EQ(names_in(dir), std::set<std::string>{leaf});
          const auto b = read_file(path);
          EXPECT_EQ(std::string(b.begin(), b.end()), "earlier");
        } else {
          EXPECT_EQ(names_in(dir), std::set<std::string>{});
        }
      }
    }
  }
}

// A host's handler: drop the pending files, then end as the signal would have.
void drop_and_reraise(int sig) {
  ZmfDropPendingFiles();
  signal(sig, SIG_DFL);
  raise(sig);
}

TEST(OutputFile, ASignalInTheMiddleOfAWriteLeavesNothing) {
  for (int sig : {SIGTERM, SIGINT}) {
    for (const char* leaf : {"out.meshb", "out.mesh"}) {
      SCOPED_TRACE(std::string(leaf) + " " + strsignal(sig));
      const std::string dir = folder("signal"), path = dir + "/" + leaf;
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      const pid_t pid = fork();
      if (pid == 0) {
        signal(sig, drop_and_reraise);
        // Two files under way, the first finished meanwhile: only it stays.
        const std::string done = dir + "/done.meshb";
        int64_t h0 = ZmfOpenMesh(done.c_str(), ZmfWrite, 2, 3);
        int64_t h1 = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
        int64_t h2 = ZmfOpenMesh((path + ".solb").c_str(), ZmfWrite, 2, 3);
        bool ok = h0 && h1 && h2 && write_corners(h0, 10, false) && ZmfCloseMesh(h0) == 1 &&
                  write_corners(h1, 50000, true) && write_corners(h2, 50000, false);
        // Stopped midway: the lines are out, the files not closed.
        const char c = ok ? 1 : 0;
        if (write(ready[1], &c, 1) != 1) _exit(4);
        for (;;) pause();
      }
      close(ready[1]);
      char c = 0;
      ASSERT_EQ(read(ready[0], &c, 1), 1);
      close(ready[0]);
      EXPECT_EQ(c, 1);
      // Midway, the data sits in temporary files beside the finished one.
      const std::set<std::string> midway = names_in(dir);
      EXPECT_EQ(midway.size(), 3u);
      EXPECT_EQ(midway.count(leaf), 0u);
      EXPECT_EQ(midway.count("done.meshb"), 1u);
      kill(pid, sig);
      int st = 0;
      waitpid(pid, &st, 0);
      EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig);
      EXPECT_EQ(names_in(dir), std::set<std::string>{"done.meshb"});
    }
  }
}

TEST(OutputFile, AWriterThatGivesUpLeavesTheEarlierFile) {
  for (const char* leaf : kLeaves) {
    SCOPED_TRACE(leaf);
    const std::string dir = folder("abort"), path = dir + "/" + leaf;
    write_text(path, "earlier");
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(write_corners(h, 100, false));
    EXPECT_EQ(ZmfAbortMesh(h), 1);
    EXPECT_EQ(names_in(dir), std::set<std::string>{leaf});
    const auto b = read_file(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), "earlier");
  }
}

TEST(OutputFile, AFinishedFileKeepsTheModeAndTheLinkOfTheOneItReplaces) {
  const std::string dir = folder("replace"), target = dir + "/target.meshb";
  const std::string link = dir + "/link.meshb";
  write_text(target, "earlier");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(symlink("target.meshb", link.c_str()), 0);
  int64_t h = ZmfOpenMesh(link.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  ASSERT_TRUE(write_corners(h, 5, false));
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"link.meshb", "target.meshb"}));
  struct stat l, t;
  ASSERT_EQ(lstat(link.c_str(), &l), 0);
  EXPECT_TRUE(S_ISLNK(l.st_mode));
  ASSERT_EQ(stat(target.c_str(), &t), 0);
  EXPECT_EQ(t.st_mode & 07777, 0640u);
  int ver = 0, dim = 0;
  h = ZmfOpenMesh(target.c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfStatKwd(h, ZmfCorners), 5);
  ZmfCloseMesh(h);
}

std::string text_of(const std::string& path) {
  const auto b = read_file(path);
  return std::string(b.begin(), b.end());
}

// The files of a set replace their earlier files together or not at all: a set dropped
// after a failed write, or one whose second rename fails, leaves every earlier file as it was
// (or no file where there was none), and no temporary or spare name behind.
TEST(OutputFile, TheFilesOfASetReplaceTheEarlierOnesTogether) {
  enum Ending { complete, second_fails, second_name_taken };
  struct Case {
    Ending ending;
    bool earlier;
  } cases[] = {{complete, true},      {complete, false},         {second_fails, true},
               {second_fails, false}, {second_name_taken, true}, {second_name_taken, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ending) + (c.earlier ? " over earlier files" : ""));
    const std::string dir = folder("set"), sol = dir + "/o.solb", mesh = dir + "/o.meshb";
    if (c.earlier) {
      write_text(sol, "earlier sol");
      write_text(mesh, "earlier mesh");
    }
    const std::set<std::string> before = names_in(dir);
    ZmfForgetWritten();
    bool committed = false;
    {
      dravik::detail::OutputSet set;
      int64_t h = ZmfOpenMesh(sol.c_str(), ZmfWrite, 2, 3);
      ASSERT_NE(h, 0);
      ASSERT_TRUE(write_corners(h, 7, false));
      ASSERT_EQ(ZmfCloseMesh(h), 1);
      // Complete, yet under its temporary name until the set is.
      EXPECT_EQ(names_in(dir).size(), before.size() + 1);
      if (c.earlier) {
        EXPECT_EQ(text_of(sol), "earlier sol");
      }
      h = ZmfOpenMesh(mesh.c_str(), ZmfWrite, 2, 3);
      ASSERT_NE(h, 0);
      ASSERT_TRUE(write_corners(h, 9, true));
      if (c.ending == second_fails) {
        ASSERT_EQ(ZmfAbortMesh(h), 1);
      } else {
        ASSERT_EQ(ZmfCloseMesh(h), 1);
        // A name that a rename cannot take: the first file is already in place then.
        if (c.ending == second_name_taken) {
          fs::remove(mesh);
          fs::create_directories(mesh + "/held");
        }
        committed = set.commit();
        if (c.ending == second_name_taken) {
          EXPECT_STREQ(set.failed(), mesh.c_str());
          fs::remove_all(mesh);
          if (c.earlier) write_text(mesh, "earlier mesh");
        }
      }
    }
    EXPECT_EQ(committed, c.ending == complete);
    const std::set<std::string> both = {"o.solb", "o.meshb"}, none;
    EXPECT_EQ(names_in(dir), c.ending == complete || c.earlier ? both : none);
    if (c.ending == complete) {
      for (const auto& [path, n] : {std::pair{sol, 7}, std::pair{mesh, 9}}) {
        int ver = 0, dim = 0;
        const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
        ASSERT_NE(h, 0) << path;
        EXPECT_EQ(ZmfStatKwd(h, ZmfCorners), n) << path;
        ZmfCloseMesh(h);
      }
      ASSERT_EQ(ZmfWrittenCount(), 2);
      EXPECT_STREQ(ZmfWrittenName(0), sol.c_str());
      EXPECT_STREQ(ZmfWrittenName(1), mesh.c_str());
    } else {
      EXPECT_EQ(ZmfWrittenCount(), 0);
      if (c.earlier) {
        EXPECT_EQ(text_of(sol), "earlier sol");
      }
    }
  }
}

// A signal that ends the process while a set holds complete files removes them as it removes
// a file being written.
TEST(OutputFile, ASignalRemovesTheCompleteFilesOfASet) {
  const std::string dir = folder("set-signal"), sol = dir + "/o.solb";
  write_text(sol, "earlier sol");
  const int status = in_child([&] {
    signal(SIGTERM, drop_and_reraise);
    dravik::detail::OutputSet set;
    const int64_t h = ZmfOpenMesh(sol.c_str(), ZmfWrite, 2, 3);
    if (h == 0 || !write_corners(h, 7, false) || ZmfCloseMesh(h) != 1) return 1;
    raise(SIGTERM);
    return 2;
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"o.solb"});
  EXPECT_EQ(text_of(sol), "earlier sol");
}

}  // namespace
