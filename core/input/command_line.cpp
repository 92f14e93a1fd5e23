#include "core/input/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The next word from p on, unquoted in place: "..." and '...' hold blanks and the other quote;
// an unclosed quote runs to the end. Null when only blanks remain. p moves past the word.
char* next_word(char*& p) {
  while (*p == ' ') ++p;
  if (*p == '\0') return nullptr;
  char* word = p;
  char* out = p;
  char quote = '\0';
  for (; *p != '\0'; ++p) {
    if (quote != '\0') {
      if (*p == quote)
        quote = '\0';
      else
        *out++ = *p;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (*p == ' ') {
      break;
    } else {
      *out++ = *p;
    }
  }
  if (*p != '\0') ++p;
  *out = '\0';
  return word;
}

}  // namespace

namespace dravik::detail {

int split_words(char* buf, int margc, char** argv) {
  if (buf == nullptr || argv == nullptr) return 0;
  int n = 0;
  char* p = buf;
  while (n < margc) {
    char* w = next_word(p);
    if (w == nullptr) break;
    argv[n++] = w;
  }
  return n;
}

std::vector<char*> split_words(char* buf) {
  std::vector<char*> words;
  if (buf == nullptr) return words;
  char* p = buf;
  while (char* w = next_word(p)) words.push_back(w);
  return words;
}

}  // namespace dravik::detail

extern "C" long dravik_unclosedQuote(const char* commandLine) {
  if (commandLine == nullptr) return -1;
  long open = -1;
  char quote = '\0';
  for (long i = 0; commandLine[i] != '\0'; ++i) {
    const char c = commandLine[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
      open = i;
    }
  }
  return quote != '\0' ? open : -1;
}

namespace dravik::detail {

bool quotes_closed(const char* commandLine) {
  const long at = dravik_unclosedQuote(commandLine);
  if (at < 0) return true;
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: THE QUOTE %c AT CHARACTER %ld OF THE WORDS IS NOT CLOSED: "
               "CLOSE IT, OR THE WORD WOULD RUN TO THE END \n",
               commandLine[at], at + 1);
  return false;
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
