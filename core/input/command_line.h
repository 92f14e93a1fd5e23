// Splitting a command string into an argument vector.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Copies commandLine and cuts the copy at blanks into at most margc words stored in argv;
   returns the number of words. The words point into the copy, which stays allocated. */
int dravik_cmdLine2Arguments(const char* commandLine, int margc, char** argv);

#ifdef __cplusplus
}

namespace dravik::detail {
// Cuts buf in place at blanks (runs of blanks are one separator; a tab belongs to a word) and
// stores at most margc words into argv; returns their count.
int split_words(char* buf, int margc, char** argv);
}  // namespace dravik::detail
#endif
