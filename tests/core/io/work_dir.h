// A fresh temporary working directory for tests of routines that read and write fixed file
// names in the working directory: entered on construction, left and removed on destruction.
#pragma once

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "capture.h"

namespace dravik::test {

class WorkDir {
 public:
  WorkDir() : dir_(temp_dir()) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) old_ = cwd;
    entered_ = chdir(dir_.c_str()) == 0;
  }
  ~WorkDir() {
    if (entered_ && !old_.empty() && chdir(old_.c_str()) != 0) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  bool entered() const { return entered_; }
  const std::string& path() const { return dir_; }

 private:
  std::string dir_, old_;
  bool entered_ = false;
};

}  // namespace dravik::test
