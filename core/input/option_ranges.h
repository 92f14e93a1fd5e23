// The values each numeric option accepts, beyond its type: one table that the word check of
// every road (command line, option strings, pykro keys) and the check of a filled option record
// both read.
#pragma once

#include "core/mesh/options.h"

namespace dravik::detail {

// A value refused by its option's range: the message line is on stderr. Returns false then,
// true when the option has no range or v lies in it.
bool option_value_accepted(const char* word, double v);

// The same test without a message: true when the option has no range or v lies in it.
bool option_value_in_range(const char* word, double v);

// The option words and the values a word list sets, as the parse would keep the last of each:
// -hmin above -hmax is refused with a line on stderr. False then.
bool option_sizes_ordered(double hmin, double hmax);

// The check of a filled option record at a run's door (a record parsed from words, or filled by
// hand): no value word the parser noted as refused, no list counted and missing, every value that
// differs from its default lies in its option's range, -hmin is not above -hmax, no surface is both
// a wall and a symmetry plane, a user CAD library named (-ucad) opened, a -bl-data file can be
// read, a log named (-logfile) is none of the run's files. The first fault is reported on stderr;
// its code (DRAVIK_EXIT_USAGE, or DRAVIK_EXIT_IO for a file), or 0.
int option_record_refusal(const DravikParser& par);

// An output name that names a folder (an existing one, or a name ending in '/', ".", "..", or
// one whose last part is nothing but the mesh extension) would write hidden files in it: it is
// refused with a line on stderr. False then.
bool output_name_accepted(const char* name);

// option_record_refusal, and the exit with its code when it refuses.
void refuse_option_record(const DravikParser& par);

// A user CAD library that -ucad named and that did not open (the parser keeps its name): the
// projections a run asks of it would all fail. Code DRAVIK_EXIT_IO with a line on stderr naming
// it, or 0; the second form ends the run with that code.
int user_cad_refusal(const DravikParser& par);
void refuse_unopened_user_cad(const DravikParser& par);

}  // namespace dravik::detail
