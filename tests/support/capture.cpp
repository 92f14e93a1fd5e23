#include "capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dravik::test {

std::string capture_fd(int fd, const std::function<void()>& fn) {
  fflush(stdout);
  fflush(stderr);
  char path[] = "/tmp/dravik_capXXXXXX";
  int tmp = mkstemp(path);
  if (tmp < 0) return "<capture failed>";
  int saved = dup(fd);
  dup2(tmp, fd);
  close(tmp);
  fn();
  fflush(stdout);
  fflush(stderr);
  dup2(saved, fd);
  close(saved);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  unlink(path);
  return ss.str();
}

std::string data_path(const std::string& name) {
  const char* d = getenv("DRAVIK_TEST_DATA");
  std::string dir = d ? d : DRAVIK_TEST_DATA_DIR;
  return dir + "/" + name;
}

std::string temp_dir() {
  char path[] = "/tmp/dravik_testXXXXXX";
  char* p = mkdtemp(path);
  return p ? std::string(p) : std::string("/tmp");
}

}  // namespace dravik::test
