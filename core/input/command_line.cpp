#include "core/input/command_line.h"

#include <cstdlib>
#include <cstring>

namespace dravik::detail {

int split_words(char* buf, int margc, char** argv) {
  if (buf == nullptr || argv == nullptr) return 0;
  int n = 0;
  char* p = buf;
  while (n < margc) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    argv[n++] = p;
    while (*p != '\0' && *p != ' ') ++p;
    if (*p == '\0') break;
    *p++ = '\0';
  }
  return n;
}

}  // namespace dravik::detail

extern "C" int dravik_cmdLine2Arguments(const char* commandLine, int margc, char** argv) {
  if (commandLine == nullptr || margc <= 0) return 0;
  char* copy = strdup(commandLine);
  if (copy == nullptr) return 0;
  const int n = dravik::detail::split_words(copy, margc, argv);
  if (n == 0) free(copy);  // nothing points into it
  return n;
}
