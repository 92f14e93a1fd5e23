// List-directed kernel messages. A record of `print *` begins with one blank, and the
// texts the kernel prints already start with it, so `say("  ## ERROR: X ")` writes the
// text exactly as given and list-directed values after it.
#pragma once

#include "core/foundation/fortran_format.h"

namespace dravik::detail {

inline ffmt::List say(const char* text) {
  ffmt::List line;
  line << (text[0] == ' ' ? text + 1 : text);
  return line;
}

}  // namespace dravik::detail
