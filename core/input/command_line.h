// Splitting a command string into an argument vector.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Copies commandLine and cuts the copy at blanks into at most margc words stored in argv;
   returns the number of words. "..." and '...' quote blanks into a word and are removed. The
   words point into the copy, which stays allocated. */
int dravik_cmdLine2Arguments(const char* commandLine, int margc, char** argv);
/* The offset in commandLine of a quote that no quote after it closes (the word it opens would
   run to the end), or -1 when every quote is closed (or commandLine is null). */
long dravik_unclosedQuote(const char* commandLine);

#ifdef __cplusplus
}

#include <vector>

namespace dravik::detail {
// Cuts buf in place at blanks (runs of blanks are one separator; a tab belongs to a word) and
// stores at most margc words into argv; returns their count. Within "..." or '...' a blank
// belongs to the word; the quotes are removed (an empty pair is an empty word).
int split_words(char* buf, int margc, char** argv);
// The same, every word of buf.
std::vector<char*> split_words(char* buf);
// False, after a line on standard error naming it, when a quote of commandLine is not closed.
bool quotes_closed(const char* commandLine);
}  // namespace dravik::detail
#endif
