#include "core/kernel/surrogate/flat_surrogate.h"

#include "core/kernel/surrogate/surrogate_net.h"

extern "C" void kr_cadp1(int64_t* /*izor*/, DRAVIK_SURROGATE_DIMS, const int* /*mface*/,
                         const int* /*mline*/, DRAVIK_SURROGATE_ARRAYS) {
  dravik::detail::build_surrogate(dravik::detail::NetShape::flat, DRAVIK_SURROGATE_DIMS_NAMES,
                                  DRAVIK_SURROGATE_ARRAYS_NAMES);
}
