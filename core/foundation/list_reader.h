// List-directed input, as `read(unit, *)` takes it: values separated by blanks, commas or line
// ends, a record running on over lines until its values are read (what is left on its last
// line is dropped), `n*v` repeats, `n*` and an empty comma field as null values, and a slash
// that ends the record early. A null value leaves its variable as it was. Lines are read with a
// bound, so a damaged file cannot make the reader hold more than that.
#pragma once

#include <cstdio>
#include <string>

namespace dravik::ffmt {

class ListReader {
 public:
  // Lines longer than max_line characters are unreadable (titles excepted: they are cut).
  explicit ListReader(FILE* in, size_t max_line = size_t{1} << 23) : in_(in), max_line_(max_line) {}

  // Reads one line as a title: its first 80 characters. False at the end of the file.
  bool title(std::string* text = nullptr);
  // Starts a record on the next line.
  void begin();
  // The next value of the record; false at the end of the file, on a line over the bound or on
  // a value that is not a number of the kind asked for.
  bool get(int& v);
  bool get(double& v);
  // The number of the last line taken (1-based).
  long line_number() const { return line_no_; }

 private:
  enum class Token { value, null, fail };
  Token next(std::string& tok);
  bool fill();
  FILE* in_;
  size_t max_line_;
  std::string line_, repeat_;
  size_t pos_ = 0;
  long line_no_ = 0, repeat_left_ = 0;
  bool need_line_ = true, slashed_ = false;
};

}  // namespace dravik::ffmt
