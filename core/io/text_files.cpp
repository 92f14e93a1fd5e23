#include "core/io/text_files.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/io/writer_frame.h"

namespace dravik::detail {

bool TextIn::line(std::string& out) {
  out.clear();
  if (!f_) return false;
  int c = std::fgetc(f_);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(f_)) out += static_cast<char>(c);
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return true;
}

bool Fields::integer(int& v) {
  char* end;
  errno = 0;
  const long x = std::strtol(p_, &end, 10);
  if (end == p_ || errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
  v = static_cast<int>(x);
  p_ = end;
  return true;
}

bool Fields::real(double& v) {
  char* end;
  const double x = std::strtod(p_, &end);
  if (end == p_ || !std::isfinite(x)) return false;
  v = x;
  p_ = end;
  return true;
}

bool mesh_base(const char* name, int len, std::string& base) {
  base.clear();
  if (!name) return len <= 0;
  WriterName n(name, len);
  n.cut_at(".mesh");
  base = n.c_str();
  return n.fits();
}

}  // namespace dravik::detail
