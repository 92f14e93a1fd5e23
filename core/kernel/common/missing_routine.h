// The end of a run that selected a mode whose routine this build does not have yet: one error
// line naming the routine, then the usage exit (code 15).
#pragma once

#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"

namespace dravik::detail {

[[noreturn]] inline void missing_routine(const char* caller, const char* routine) {
  {
    // Nothing owning may live across the exit jump, which skips destructors.
    const std::string line =
        std::string("  ## ERROR: ") + caller + ": " + routine + " IS NOT AVAILABLE IN THIS BUILD ";
    ffmt::List record;
    record << line;
    record.write();
  }
  raise_exit(DRAVIK_EXIT_USAGE);
}

}  // namespace dravik::detail
