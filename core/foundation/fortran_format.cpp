#include "core/foundation/fortran_format.h"

#include <cmath>
#include <cstring>

namespace dravik::ffmt {
namespace {

std::string stars(int w) { return std::string(w > 0 ? w : 0, '*'); }

std::string fit(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(w - s.size(), ' ') + s;
}

}  // namespace

std::string I(long long v, int w) {
  char buf[32];
  snprintf(buf, sizeof buf, "%lld", v);
  return fit(buf, w);
}

std::string F(double v, int w, int d) {
  if (!std::isfinite(v)) return fit(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
  char buf[512];
  // Fw.0 still writes the decimal point.
  snprintf(buf, sizeof buf, d == 0 ? "%#.*f" : "%.*f", d, v);
  std::string s = buf;
  if (static_cast<int>(s.size()) > w) {
    // Fortran drops the optional leading zero before giving up.
    if (s.rfind("0.", 0) == 0)
      s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
      s.erase(1, 1);
  }
  return fit(s, w);
}

std::string E(double v, int w, int d) {
  if (!std::isfinite(v)) return fit(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
  // 0.ddddE+xx: the digits of the C form d.ddde+xx, one decade up.
  int ex = 0;
  std::string digits(d > 0 ? d : 0, '0');
  if (v != 0.0 && d > 0) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(v));
    char* e = strchr(buf, 'e');
    ex = atoi(e + 1) + 1;
    digits.clear();
    for (char* c = buf; c < e; ++c)
      if (*c != '.') digits += *c;
  }
  std::string s = (v < 0 ? "-0." : "0.") + digits;
  char exb[16];
  if (std::abs(ex) <= 99)
    snprintf(exb, sizeof exb, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
  else
    snprintf(exb, sizeof exb, "%c%03d", ex < 0 ? '-' : '+', std::abs(ex));
  s += exb;
  if (static_cast<int>(s.size()) > w && s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (static_cast<int>(s.size()) > w && s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return fit(s, w);
}

std::string D1P(double v, int w, int d) {
  if (!std::isfinite(v)) return fit(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
  if (d < 0) d = 0;
  char buf[64];
  snprintf(buf, sizeof buf, "%.*e", d, v);
  char* e = strchr(buf, 'e');
  const int ex = v != 0.0 ? atoi(e + 1) : 0;
  *e = '\0';
  std::string s = buf;
  char exb[16];
  if (std::abs(ex) <= 99)
    snprintf(exb, sizeof exb, "D%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
  else
    snprintf(exb, sizeof exb, "%c%03d", ex < 0 ? '-' : '+', std::abs(ex));
  return fit(s + exb, w);
}

std::string A(const std::string& s, int w) {
  if (w < 0) return s;
  if (static_cast<int>(s.size()) >= w) return s.substr(0, w);
  return std::string(w - s.size(), ' ') + s;
}

std::string X(int n) { return std::string(n > 0 ? n : 0, ' '); }

std::string list_real(double v, int digits) {
  // G-editing with `digits` significant digits: fixed form for 0.1 <= |v| < 10^digits,
  // else a scaled exponent form; the exponent field is left blank in fixed form.
  const int efield = digits > 9 ? 5 : 4;
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  double a = std::fabs(v);
  char buf[64];
  if (a == 0.0 || (a >= 0.1 && a < std::pow(10.0, digits))) {
    int k = a == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(a))) + 1;
    if (a != 0.0 && k > digits) k = digits;
    int dec = digits - (k > 0 ? k : 0);
    snprintf(buf, sizeof buf, "%.*f", dec, v);
    return std::string(buf) + std::string(efield, ' ');
  }
  snprintf(buf, sizeof buf, "%.*E", digits - 1, v);
  return buf;
}

List& List::operator<<(const char* s) {
  // The kernel's texts carry their own leading blanks: a record that opens with one
  // takes it as the record's blank, so quoted messages come out exactly as written.
  if (line_ == " " && s[0] == ' ') {
    line_ = s;
    last_was_text_ = true;
    return *this;
  }
  if (!last_was_text_) line_ += ' ';
  line_ += s;
  last_was_text_ = true;
  return *this;
}

void List::number(const std::string& s) {
  if (line_ != " ") line_ += ' ';
  line_ += s;
  last_was_text_ = false;
}

// 4-byte integers take 12 columns, 8-byte ones 21, separator blank included.
List& List::operator<<(int v) {
  number(I(v, 11));
  return *this;
}
List& List::operator<<(long v) {
  number(I(v, 20));
  return *this;
}
List& List::operator<<(long long v) {
  number(I(v, 20));
  return *this;
}

List& List::operator<<(float v) {
  number(fit(list_real(v, 9), 16));
  return *this;
}

List& List::operator<<(double v) {
  number(fit(list_real(v, 17), 25));
  return *this;
}

void List::write(FILE* out) const {
  // A line where errors go comes after the progress printed before it.
  if (out == stderr) fflush(stdout);
  // One call: a line written in pieces takes in what another thread prints between them.
  fprintf(out, "%s\n", line_.c_str());
}

}  // namespace dravik::ffmt
