// Error lines of the metric tool's runs: on standard output among the progress, where its
// users read them, and on standard error, where a caller looks for why a run ended.
#pragma once

#include <string>

namespace dravik::detail {

// One error line (ending in a line break) on both streams.
void say_error(const std::string& line);
// say_error of a printf format.
void say_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace dravik::detail
