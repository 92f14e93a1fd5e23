// Internal to the volume passes: the report of the failures counted per error code.
#pragma once

#include "core/kernel/base/common/list_line.h"

namespace dravik::detail {

// The title, then one "    error " line for each code of errors(1:merror) that was counted.
inline void print_error_table(const char* title, int merror, const int* errors) {
  say(title).write();
  for (int j = 1; j <= merror; ++j)
    if (errors[j - 1] > 0) (say("    error ") << j << ": " << errors[j - 1]).write();
}

}  // namespace dravik::detail
