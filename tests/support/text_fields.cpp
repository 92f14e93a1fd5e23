#include "text_fields.h"

#include <cstddef>
#include <utility>

namespace dravik::test {

namespace {

bool blank(char c) { return c == ' '; }

// Matches the pattern at the start of text; `end` is where the match stops in text.
bool match_prefix(std::string_view text, std::string_view pattern,
                  std::vector<std::string>* fields, std::size_t* end) {
  std::size_t t = 0, p = 0;
  while (p < pattern.size()) {
    const char c = pattern[p];
    if (c == '~') {
      if (t >= text.size() || !blank(text[t])) return false;
      while (t < text.size() && blank(text[t])) ++t;
      ++p;
      continue;
    }
    if (c == '{') {
      const std::size_t close = pattern.find('}', p);
      if (close == std::string_view::npos) return false;
      std::size_t width = 0;
      for (std::size_t i = p + 1; i < close; ++i) width = 10 * width + (pattern[i] - '0');
      if (width == 0 || text.size() - t < width) return false;
      const std::string_view field = text.substr(t, width);
      const std::size_t first = field.find_first_not_of(' ');
      if (first == std::string_view::npos) return false;
      if (field.find(' ', first) != std::string_view::npos) return false;
      if (fields != nullptr) fields->emplace_back(field.substr(first));
      t += width;
      p = close + 1;
      continue;
    }
    if (t >= text.size() || text[t] != c) return false;
    ++t;
    ++p;
  }
  *end = t;
  return true;
}

}  // namespace

bool match_fields(std::string_view text, std::string_view pattern,
                  std::vector<std::string>* fields) {
  std::vector<std::string> got;
  std::size_t end = 0;
  if (!match_prefix(text, pattern, &got, &end) || end != text.size()) return false;
  if (fields != nullptr) *fields = std::move(got);
  return true;
}

bool find_fields(std::string_view text, std::string_view pattern,
                 std::vector<std::string>* fields) {
  std::vector<std::string> got;
  for (std::size_t start = 0; start <= text.size(); ++start) {
    got.clear();
    std::size_t end = 0;
    if (!match_prefix(text.substr(start), pattern, &got, &end)) continue;
    if (fields != nullptr) *fields = std::move(got);
    return true;
  }
  return false;
}

int count_lines(std::string_view text, std::string_view pattern) {
  int n = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    n += match_fields(text.substr(start, stop - start), pattern);
    start = stop + 1;
  }
  return n;
}

}  // namespace dravik::test
