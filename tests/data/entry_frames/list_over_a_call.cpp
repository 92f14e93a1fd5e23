// An exported routine that keeps a list alive across a call that may end the run two calls
// further down: the entry-frame check must name the list.
#include <vector>

#include "core/foundation/exit.h"

namespace {

void give_up(int code) { dravik::raise_exit(code); }

void walk(int n) {
  if (n < 0) give_up(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

extern "C" void held_over_a_call(int n) {
  std::vector<int> list(16);
  walk(n);
}
