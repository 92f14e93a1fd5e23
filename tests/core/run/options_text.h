// Options data read from text: a temporary file holding the text, an options record released
// with the test, and a list the parser made as a vector.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/run/options_data_file.h"

namespace dravik::test::options {

// A file holding text, positioned at its start, removed when closed.
struct TextFile {
  FILE* f;
  explicit TextFile(const std::string& text) : f(tmpfile()) {
    fputs(text.c_str(), f);
    rewind(f);
  }
  ~TextFile() { fclose(f); }
  std::string next_word() {
    char w[4096] = "";
    return fscanf(f, "%4095s", w) == 1 ? w : "";
  }
};

struct Options {
  KroOptions o;
  Options() { kro_iniOptions(&o); }
  ~Options() { kro_freeOptions(&o); }
};

inline std::vector<int> list(const int* lst, int n) {
  return lst ? std::vector<int>(lst, lst + n) : std::vector<int>{};
}

}  // namespace dravik::test::options
