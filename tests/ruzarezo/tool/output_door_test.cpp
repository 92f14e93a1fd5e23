// The door of the files the tool writes, as the host's: names that are no file to write (an
// option word, a stream of the process) are refused before any work with their reason where
// errors go, a name that only looks like an input runs; and the exponent of the error mode is
// checked there as the other values are.
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "tool_run.h"

namespace {

using namespace ruzarezo_test;

class OutputDoor : public ToolRun {
 protected:
  void SetUp() override {
    ToolRun::SetUp();
    write_square_2d(at("sq.meshb"));
    ASSERT_EQ(run("-in sq.meshb -solwrite -fun 1 -pk 2").status, 0);
    fs::create_directory(dir_ / "sub");
    fs::create_symlink("nowhere.solb", dir_ / "dangling.solb");
    fs::create_symlink("loop2.solb", dir_ / "loop1.solb");
    fs::create_symlink("loop1.solb", dir_ / "loop2.solb");
    ASSERT_EQ(::mkfifo(at("pipe.solb").c_str(), 0644), 0);
  }
  // Every file of the folder and of sub, hidden ones too.
  std::set<std::string> all_files() const {
    std::set<std::string> names = files();
    for (const auto& e : fs::directory_iterator(dir_ / "sub"))
      names.insert("sub/" + e.path().filename().string());
    return names;
  }
};

TEST_F(OutputDoor, NamesThatAreNoFileToWriteAreRefusedAndLookAlikesRun) {
  const std::string metric = "-in sq.meshb -sol sq.o.solb -pk 2 -c 5000 ";
  const struct {
    std::string args;
    int status;
    const char* says;  // on standard error
    const char* writes;
  } cases[] = {
      // The name of the input with an extension after it is no input.
      {metric + "-out sq.meshb", 0, "", "sq.meshb.solb"},
      {metric + "-out sub/", 15, "THE OUTPUT NAME sub/ NAMES A FOLDER", nullptr},
      {metric + "-out .", 15, "THE OUTPUT NAME . NAMES A FOLDER", nullptr},
      {metric + "-out ''", 15, "THE OUTPUT NAME IS EMPTY: -out TAKES A FILE NAME", nullptr},
      {metric + "-out /dev/null", 15, "THE OUTPUT NAME /dev/null IS NO PLAIN FILE", nullptr},
      {metric + "-out pipe.solb", 15, "THE OUTPUT NAME pipe.solb IS NO PLAIN FILE", nullptr},
      {metric + "-out dangling.solb", 14, "dangling.solb: IT IS A LINK THAT LEADS TO NO FILE",
       nullptr},
      {metric + "-out loop1.solb", 14, "loop1.solb: IT IS A LINK THAT LEADS TO NO FILE", nullptr},
      {metric + "-out sq.o.solb", 15, "OUTPUT FILE sq.o.solb WOULD OVERWRITE THE INPUT FILE",
       nullptr},
      // An option word is no name: the run would write under its default name.
      {metric + "-out -c 5000", 15, "-out TAKES A FILE NAME, NOT -c", nullptr},
      {metric + "-out -hmax 2", 15, "-out TAKES A FILE NAME, NOT -hmax", nullptr},
      {metric + "-out", 15, "NO VALUE GIVEN FOR -out", nullptr},
      // Standard output sent to a file is still a stream: no file beside its name.
      {metric + "-out /dev/stdout", 15, "THE OUTPUT NAME /dev/stdout IS NO PLAIN FILE", nullptr},
  };
  const std::set<std::string> before = all_files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    std::set<std::string> expected = before;
    if (c.writes != nullptr) expected.insert(c.writes);
    EXPECT_EQ(all_files(), expected);
    if (c.writes != nullptr) fs::remove(dir_ / c.writes);
  }
  EXPECT_FALSE(fs::exists("/dev/null.solb"));
  EXPECT_FALSE(fs::exists("/dev/null.sol"));
  EXPECT_FALSE(fs::exists("/dev/stdout.solb"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.solb"));
}

// Whole exponents from 1 to 100 run and give a finite error; others end at the door (2^31 ran
// without end, 1e5 gave inf, 0, -2 and nan gave 1).
TEST_F(OutputDoor, ErrorExponentIsCheckedAtTheDoor) {
  for (const char* p : {"0", "-2", "nan", "2.5", "101", "1e5", "1e300", "2147483647", "x"}) {
    SCOPED_TRACE(p);
    const Result r = run(std::string("-in sq.meshb -fun 1 -out e -errlp ") + p);
    EXPECT_EQ(r.status, DRAVIK_EXIT_USAGE) << r.out;
    const std::string says = std::string(
                                 "  ## ERROR: RUZAREZO: -errlp TAKES A WHOLE NORM EXPONENT "
                                 "IN [1, 100], NOT ") +
                             p + " \n";
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "e"));
  }
  for (const char* p : {"1", "2", "100"}) {
    SCOPED_TRACE(p);
    const Result r = run(std::string("-in sq.meshb -fun 1 -out e -errlp ") + p);
    ASSERT_EQ(r.status, 0) << r.out;
    const size_t at = r.out.find("  Global error ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double err = std::strtod(r.out.c_str() + at + 15, nullptr);
    EXPECT_TRUE(std::isfinite(err) && err > 0) << r.out.substr(at, 40);
  }
}

// A refused run says why where errors go, not on standard output alone.
TEST_F(OutputDoor, RefusalsSayWhyOnStandardError) {
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"-in sq.meshb -fun -1", 1, "  ## ERROR: RUZAREZO: NO SOLUTION FILE PROVIDED OR ANALYTICAL"},
      {"-in sq.meshb -fun 99", 15, "  ## ERROR: RUZAREZO: UNKNOWN ANALYTICAL FUNCTION 99 \n"},
      {"-in sq.meshb -fun 1 -lp 0", 15, "  ## ERROR: RUZAREZO: -lp TAKES A NORM EXPONENT"},
      {"-errlp 2 -fun 1", 1, "  ## ERROR: RUZAREZO: MISSING INPUT NAME \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
