// A folder of its own for each test, the program run in it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "ruzarezo/tool/command_line.h"
#include "tool_fixture.h"

namespace ruzarezo_test {

class ToolRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = dravik::test::temp_dir();
    logs_ = dravik::test::temp_dir();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(logs_);
  }
  // Every run is bounded: one that does not end is killed and fails its test with status -1.
  Result run(const std::string& args) const {
    const std::string cmd = "cd '" + dir_.string() + "' && timeout -k 5 " +
                            std::to_string(kRunSeconds) + " '" RUZAREZO_PROGRAM "' " + args +
                            " > '" + (logs_ / "out").string() + "' 2> '" +
                            (logs_ / "err").string() + "'";
    Result r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = slurp(logs_ / "out");
    r.err = slurp(logs_ / "err");
    // timeout's own statuses for a program it had to end.
    if (r.status == 124 || r.status == 137) {
      r.status = -1;
      r.err += "\n(the run did not end within " + std::to_string(kRunSeconds) + " s)\n";
    }
    return r;
  }
  static constexpr int kRunSeconds = 120;
  // The driver called in this process in the test's folder (each program run costs the loading
  // of the library): the code the run ended with, else what the driver returned, and what it
  // printed on each stream.
  Result call(std::vector<std::string> words,
              const std::function<int(RuZarezoParser*)>& driver) const {
    words.insert(words.begin(), "ruzarezo");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    const fs::path back = fs::current_path();
    fs::current_path(dir_);
    Result r;
    RuZarezoParser par;
    r.err = dravik::test::capture_stderr([&] {
      r.out = dravik::test::capture_stdout([&] {
        int res = 0;
        // The parser ends a run whose values are out of range, as the driver may.
        int code = dravik::catch_exit(
            [&] { gpk_parser(static_cast<int>(argv.size()), argv.data(), &par); });
        if (code == 0) code = dravik::catch_exit([&] { res = driver(&par); });
        r.status = code != 0 ? code : res;
      });
    });
    gpk_freeparser(&par);
    fs::current_path(back);
    return r;
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  void copy_data(const std::string& name) const {
    fs::copy_file(dravik::test::data_path(name), dir_ / name);
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  fs::path dir_, logs_;
};

}  // namespace ruzarezo_test
