#include "core/kernel/layers/layer_prisms/layer_flags.h"

#include "core/foundation/table.h"

namespace {

// The surface type that never carries a layer, and the setting that marks a surface apart.
constexpr int kNoLayerType = 10;
constexpr int kApart = -1;

}  // namespace

extern "C" {

void kr_setblref(const int* nsurf, const int* bsurf, int* blref) {
  auto bs = dravik::table<4>(bsurf);
  for (int r = 1; r <= *nsurf; ++r) {
    const int type = bs(1, r), setting = bs(3, r);
    blref[r - 1] = type != kNoLayerType && setting >= 1 ? 1 : setting == kApart ? kApart : 0;
  }
}

}  // extern "C"
