#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/cad_model/model.h"

namespace dravik::detail {

namespace {

bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '#' || c == '.' ||
         c == '+' || c == '-';
}

bool starts_number(std::string_view w) {
  const size_t k = w[0] == '+' || w[0] == '-' ? 1 : 0;
  return k < w.size() && std::isdigit(static_cast<unsigned char>(w[k])) != 0;
}

}  // namespace

bool cad_step_numbers_finite(std::string_view text, std::string& why) {
  const size_t n = text.size();
  size_t line = 1;
  std::string_view entity;  // the instance the current statement defines
  bool statement_start = true;
  for (size_t i = 0; i < n;) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // A string (a quote written twice stands for one inside it) or a binary.
      size_t j = i + 1;
      for (; j < n; ++j) {
        if (text[j] == '\n') ++line;
        if (text[j] != c) continue;
        if (c == '\'' && j + 1 < n && text[j + 1] == '\'') {
          ++j;
          continue;
        }
        break;
      }
      i = j + 1;
      statement_start = false;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      const size_t end = close == std::string_view::npos ? n : close + 2;
      line += static_cast<size_t>(std::count(text.begin() + i, text.begin() + end, '\n'));
      i = end;
      continue;
    }
    if (!word_char(c)) {
      if (c == '\n') ++line;
      if (c == ';') statement_start = true;
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < n && word_char(text[j])) ++j;
    const std::string_view w = text.substr(i, j - i);
    if (statement_start && w[0] == '#') entity = w;
    statement_start = false;
    i = j;
    if (!starts_number(w)) continue;
    // A real no double can hold reads as infinite, which the transfer then loops over.
    if (std::isfinite(std::strtod(std::string(w).c_str(), nullptr))) continue;
    why = "THE NUMBER " + std::string(w.substr(0, 64)) + " ON LINE " + std::to_string(line) +
          (entity.empty() ? std::string() : " (" + std::string(entity) + ")") +
          " LIES BEYOND THE RANGE OF A DOUBLE";
    return false;
  }
  return true;
}

bool cad_step_file_numbers_finite(const char* name, std::string& why) {
  std::ifstream in(name, std::ios::binary);
  // The reader says what keeps it from the file.
  if (!in) return true;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return cad_step_numbers_finite(text, why);
}

}  // namespace dravik::detail
