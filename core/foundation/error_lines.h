// The lines a user reads when a run refuses something or warns: once, on standard error, after
// the progress printed before them, each in one write. A terminal shows both streams: a line
// printed among the progress as well would be read twice.
#pragma once

#include <string>

namespace dravik::detail {

// One error or warning line (ending in a line break) on standard error.
void say_error(const std::string& line);
// say_error of a printf format.
void say_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The refusal of an input file that was opened and holds what the run cannot use: the line that
// says what, then the end with code 14, whose closing line says the file holds invalid data
// (not that one is missing).
[[noreturn]] void refuse_invalid_input(const std::string& line);
[[noreturn]] void refuse_invalid_inputf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

}  // namespace dravik::detail
