// Traces and files of the prism routines: written only with the kernel debug flag.
#pragma once

#include "core/kernel/base/common/kernel_state.h"

namespace dravik::detail {

inline bool prism_tracing() { return dbugf > 0; }

}  // namespace dravik::detail
