#include "core/foundation/error_lines.h"

#include <cstdarg>
#include <cstdio>

#include "core/foundation/exit.h"

namespace dravik::detail {

namespace {

std::string formatted(const char* format, va_list args) {
  char line[4096];
  std::vsnprintf(line, sizeof line, format, args);
  return line;
}

}  // namespace

void say_error(const std::string& line) {
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
}

void say_errorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = formatted(format, args);
  va_end(args);
  say_error(line);
}

void refuse_invalid_input(const std::string& line) {
  say_error(line);
  raise_invalid_input();
}

void refuse_invalid_inputf(const char* format, ...) {
  {  // the line's storage goes before the exit leaves this frame
    va_list args;
    va_start(args, format);
    const std::string line = formatted(format, args);
    va_end(args);
    say_error(line);
  }
  raise_invalid_input();
}

}  // namespace dravik::detail
