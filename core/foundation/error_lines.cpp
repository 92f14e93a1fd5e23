#include "core/foundation/error_lines.h"

#include <cstdarg>
#include <cstdio>

namespace dravik::detail {

void say_error(const std::string& line) {
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
}

void say_errorf(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  say_error(line);
}

}  // namespace dravik::detail
