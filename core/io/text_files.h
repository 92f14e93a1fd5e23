// What the readers of the small steering text files share: read-only opening, whole lines of
// any length, values taken from the front of a line, names built from a mesh name, and the
// guard of the exported routines.
#pragma once

#include <cstdio>
#include <string>

#include "core/foundation/exit.h"

namespace dravik::detail {

// A text file opened for reading only (a read-only file is as good as any), closed on every
// way out.
class TextIn {
 public:
  explicit TextIn(const std::string& name) : f_(std::fopen(name.c_str(), "r")) {}
  ~TextIn() {
    if (f_) std::fclose(f_);
  }
  TextIn(const TextIn&) = delete;
  TextIn& operator=(const TextIn&) = delete;
  bool is_open() const { return f_ != nullptr; }
  // The next line without its line end, whatever its length; false at the end of the file.
  bool line(std::string& out);

 private:
  FILE* f_;
};

// Values read one after another from the front of a line, blanks between them. A value that
// does not parse is not consumed and ends the reading of the line.
class Fields {
 public:
  explicit Fields(const std::string& line) : p_(line.c_str()) {}
  bool integer(int& v);
  // A finite real.
  bool real(double& v);

 private:
  const char* p_;
};

// The first len characters of name (stopped at a NUL) cut at the first ".mesh"; false when the
// name is longer than a file name may be.
bool mesh_base(const char* name, int len, std::string& base);

}  // namespace dravik::detail
