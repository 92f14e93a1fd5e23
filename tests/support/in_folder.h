// The working folder changed for the lifetime of a scope, for code that writes fixed-name files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace dravik::test {

struct InFolder {
  std::string was;
  explicit InFolder(const std::string& dir) {
    char buf[4096];
    was = getcwd(buf, sizeof buf) != nullptr ? buf : ".";
    if (chdir(dir.c_str()) != 0) was.clear();
  }
  ~InFolder() {
    if (!was.empty() && chdir(was.c_str()) != 0) std::abort();
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

}  // namespace dravik::test
