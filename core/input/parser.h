/* The command-line parser: a list of option words into the option record. Warnings are
 * collected in the record's buffer and printed on request (dravik_errorParser). */
#pragma once

#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Parses argv[icur .. argc-1] into Opt, which the caller has initialised; a null word ends the
   vector. A list value that cannot be read whole is refused with a buffered error. */
void dravik_Parser0(int icur, int argc, char** argv, DravikParser* Opt);
/* Initialises Opt, parses argv[1 ..], derives the output name; without an input mesh and a CAD
   model prints the usage (usage, or the built-in text when null) and ends the run with code 15.
   Words dravik_checkOptions refuses end the run with code 15 before the parse, Opt left holding
   nothing (freeing it again is harmless). */
void dravik_Parser(int argc, char** argv, DravikParser* Opt, void (*usage)(void));
/* Initialises par and parses the blank-separated words of cmdLine, quotes as the launch reads
   them. Words dravik_checkOptions refuses end the run with code 15 before the parse, par left
   holding nothing (freeing it again is harmless). */
void dravik_ParseString(DravikParser* par, const char* cmdLine);
/* Checks argv[icur .. argc-1] against the parser's option table before any work: the first word
   no option takes (with the nearest option name when one is close), or the first value that does
   not read whole as its type or lies outside its option's range (an input word without its
   name too), or an -out name in a format the writers do not write (".vtk", ".sol", ...), or a
   -logfile that is one of the run's files, is reported in one line on stderr. 0, or
   DRAVIK_EXIT_USAGE then. */
int dravik_checkOptions(int icur, int argc, char** argv);
/* 1 when a word of argv[icur .. argc-1] is -h, -help or --help, 2 when it is -version or
   --version (the first of them counts), else 0. */
int dravik_helpRequest(int icur, int argc, char** argv);
/* Prints the buffered warnings and the count of those that did not fit. */
void dravik_errorParser(DravikParser* par);

#ifdef __cplusplus
}

// The library's own C routines, left out of the installed header.
extern "C" {
/* 1 when str can be an option value (not null, not starting with '-'), else 0. */
int isParameter(const char* str);
/* Appends a formatted warning to par's buffer, or counts it in ErrSkip when full. */
void dravik_pprintf(DravikParser* par, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
}

namespace dravik::detail {
// Stores at most capacity option words of the parser's table into words, in table order, and
// returns how many the table holds.
int parser_words(const char** words, int capacity);
// The option word of the first list of par that counts values and holds none (a record filled
// by hand); nullptr when every list holds what it counts.
const char* list_without_values(const DravikParser& par);
// dravik_Parser without the check of its words: for word lists the library builds itself (a
// piece's command line) and for parsers that add words of their own to the table's.
void parse_command(int argc, char** argv, DravikParser* Opt, void (*usage)(void));
// The names argv[icur .. argc-1] give to files, as the parse takes them (each name option's
// first; -met-from only without -met, -dist only without -cad), and the output name the parse
// completes, into names (a record as dravik_IniParser leaves it), with -reeb: no other field is
// set, nothing is opened or written.
void parse_file_names(int icur, int argc, char** argv, DravikParser* names);
// Without an output name, the input's name (extension cut) and ".o", as dravik_Parser gives it.
void complete_output_name(DravikParser* par);
// log_refusal for the run of the words argv[icur .. argc-1], before anything is opened: log, or
// the one -logfile names. Its code, or 0.
int log_file_refusal(int icur, int argc, char** argv, const char* log);
}  // namespace dravik::detail
#endif
