// Fortran-style edit descriptors and list-directed records, for the kernel's printed
// reports. Every formatted line of that kind goes through here, not through ad hoc printf.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace dravik::ffmt {

// Iw: right-aligned in w columns; asterisks when the value does not fit.
std::string I(long long v, int w);
// Fw.d: fixed point, asterisks on overflow (a leading zero is dropped to fit, as Fortran does).
std::string F(double v, int w, int d);
// Ew.d: 0.ddddE+xx form, asterisks on overflow.
std::string E(double v, int w, int d);
// 1PDw.d: d.dddD+xx form (one digit before the point), asterisks on overflow; beyond two
// exponent digits the letter gives way to the sign, as Fortran writes it.
std::string D1P(double v, int w, int d);
// Aw / A: text right-aligned (truncated on the left... Fortran keeps the leftmost w characters).
std::string A(const std::string& s, int w = -1);
// nX: n blanks.
std::string X(int n);

// List-directed output, as `print *, ...` writes it: a record begins with one blank,
// integers take 12 columns (8-byte: 21), 4-byte reals and doubles a G-like form, texts
// are written as they are.
class List {
 public:
  List() : line_(" ") {}
  List& operator<<(const char* s);
  List& operator<<(const std::string& s) { return *this << s.c_str(); }
  List& operator<<(int v);
  List& operator<<(long v);
  List& operator<<(long long v);
  List& operator<<(float v);
  List& operator<<(double v);
  const std::string& str() const { return line_; }
  // Writes the record and a line break to `out`, in one call (on standard error, after what
  // standard output holds).
  void write(FILE* out = stdout) const;

 private:
  void number(const std::string& s);
  std::string line_;
  bool last_was_text_ = true;
};

// Formats a real as list-directed output does (without the separating blank).
std::string list_real(double v, int digits);

}  // namespace dravik::ffmt
