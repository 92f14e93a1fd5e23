// Error lines of the metric tool's runs: once, on standard error, where a caller looks for why
// a run ended, after the progress printed before them (a terminal shows both streams: a line on
// each would be read twice).
#pragma once

#include <string>

namespace dravik::detail {

// One error line (ending in a line break) on standard error.
void say_error(const std::string& line);
// say_error of a printf format.
void say_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace dravik::detail
