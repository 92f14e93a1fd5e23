// List-directed kernel messages: `say("  ## ERROR: X ")` writes the text exactly as
// given (a record opening with a blank takes it as the record's blank) and
// list-directed values after it.
#pragma once

#include "core/foundation/fortran_format.h"

namespace dravik::detail {

inline ffmt::List say(const char* text) {
  ffmt::List line;
  line << text;
  return line;
}

}  // namespace dravik::detail
