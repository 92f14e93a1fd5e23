// Calls into the engine the way a host does: setjmp on ex_buf__ first, so that an exit
// raised outside any entry point jumps back here.
#pragma once

#include <csetjmp>
#include <functional>

#include "core/foundation/exit.h"

namespace dravik::test {

// The code the engine jumped back with, or 0 when fn returned.
inline int host_jump(const std::function<void()>& fn) {
  volatile int code = setjmp(ex_buf__);
  if (code == 0) fn();
  return code;
}

}  // namespace dravik::test
