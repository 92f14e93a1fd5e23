// The end of a run that selected a mode whose routine this build does not have yet: one error
// line naming the routine, then the usage exit (code 15). The option check says the same lines
// before any work, so a run that cannot get there stops at once.
#pragma once

#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"

namespace dravik::detail {

// The line naming the routine that caller would need.
inline void say_missing(const char* caller, const char* routine) {
  const std::string line =
      std::string("  ## ERROR: ") + caller + ": " + routine + " IS NOT AVAILABLE IN THIS BUILD ";
  ffmt::List record;
  record << line;
  record.write();
}

[[noreturn]] inline void missing_routine(const char* caller, const char* routine) {
  // Nothing owning may live across the exit jump, which skips destructors.
  say_missing(caller, routine);
  raise_exit(DRAVIK_EXIT_USAGE);
}

// The lines of the retired volume adaptation, which no build carries any more.
inline void say_retired_volume_adaptation() {
  for (const char* text : {"  ## INFO: OLD VOLUME ADAPTATION ", "  NO MORE MAINTAINED "}) {
    ffmt::List record;
    record << text;
    record.write();
  }
}

}  // namespace dravik::detail
