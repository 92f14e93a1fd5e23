#include "core/foundation/list_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace dravik::ffmt {

namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '/'; }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool ListReader::title(std::string* text) {
  // A title is cut at 80 characters; the rest of its line is read and dropped unstored.
  std::string head;
  int c = std::getc(in_);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(in_))
    if (head.size() < 80) head.push_back(static_cast<char>(c));
  ++line_no_;
  if (!head.empty() && head.back() == '\r') head.pop_back();
  if (text != nullptr) *text = std::move(head);
  need_line_ = true;
  return true;
}

void ListReader::begin() {
  need_line_ = true;
  slashed_ = false;
  repeat_left_ = 0;
}

bool ListReader::fill() {
  line_.clear();
  pos_ = 0;
  int c = std::getc(in_);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(in_)) {
    if (line_.size() >= max_line_) return false;
    line_.push_back(static_cast<char>(c));
  }
  ++line_no_;
  need_line_ = false;
  return true;
}

ListReader::Token ListReader::next(std::string& tok) {
  if (slashed_) return Token::null;
  if (repeat_left_ > 0) {
    --repeat_left_;
    tok = repeat_;
    return tok.empty() ? Token::null : Token::value;
  }
  for (;;) {
    if (need_line_ && !fill()) return Token::fail;
    while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
    if (pos_ < line_.size()) break;
    need_line_ = true;
  }
  const char c = line_[pos_];
  if (c == '/') {
    slashed_ = true;
    return Token::null;
  }
  if (c == ',') {
    ++pos_;
    return Token::null;
  }
  const size_t start = pos_;
  while (pos_ < line_.size() && !separator(line_[pos_])) ++pos_;
  tok.assign(line_, start, pos_ - start);
  while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
  if (pos_ < line_.size() && line_[pos_] == ',') ++pos_;
  const size_t star = tok.find('*');
  if (star == std::string::npos) return Token::value;
  // r*v: the value r times; r* alone: r null values.
  char* end = nullptr;
  errno = 0;
  const long r = std::strtol(tok.c_str(), &end, 10);
  if (star == 0 || end != tok.c_str() + star || errno != 0 || r < 1 || r > INT_MAX)
    return Token::fail;
  repeat_ = tok.substr(star + 1);
  repeat_left_ = r - 1;
  tok = repeat_;
  return tok.empty() ? Token::null : Token::value;
}

bool ListReader::get(int& v) {
  std::string tok;
  const Token t = next(tok);
  if (t != Token::value) return t == Token::null;
  char* end = nullptr;
  errno = 0;
  const long x = std::strtol(tok.c_str(), &end, 10);
  if (end == tok.c_str() || *end != '\0' || errno != 0 || x < INT_MIN || x > INT_MAX) return false;
  v = static_cast<int>(x);
  return true;
}

bool ListReader::get(double& v) {
  std::string tok;
  const Token t = next(tok);
  if (t != Token::value) return t == Token::null;
  for (char& ch : tok)
    if (ch == 'd' || ch == 'D') ch = 'e';
  // strtod would take hexadecimal forms and words such as "nan": a real here is decimal.
  for (char ch : tok)
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' || ch == 'e' ||
          ch == 'E'))
      return false;
  char* end = nullptr;
  const double x = std::strtod(tok.c_str(), &end);
  if (end == tok.c_str() || *end != '\0' || !std::isfinite(x)) return false;
  v = x;
  return true;
}

}  // namespace dravik::ffmt
