#include "core/foundation/exit.h"

namespace dravik {

namespace detail {
int& entry_depth() {
  static thread_local int depth = 0;
  return depth;
}
bool& on_worker() {
  static thread_local bool worker = false;
  return worker;
}
}  // namespace detail

void raise_exit(int code) {
  if (detail::entry_depth() > 0 || detail::on_worker()) throw FatalExit{code};
  longjmp(ex_buf__, code);
}

}  // namespace dravik

extern "C" {
void dravik_f77throw(void) { dravik::raise_exit(DRAVIK_EXIT_BUFFER); }
void dravik_normalexit(void) { dravik::raise_exit(DRAVIK_EXIT_NORMAL); }
void dravik_errorexit(void) { dravik::raise_exit(DRAVIK_EXIT_ERROR); }
void dravik_memoryexit(void) { dravik::raise_exit(DRAVIK_EXIT_MEMORY); }
void dravik_invalidtopo(void) { dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY); }
void dravik_invalidtopoexit(void) { dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY); }
void dravik_invalidmetric(void) { dravik::raise_exit(DRAVIK_EXIT_METRIC); }
void dravik_ioerror(void) { dravik::raise_exit(DRAVIK_EXIT_IO); }
void dravik_invalidusage(void) { dravik::raise_exit(DRAVIK_EXIT_USAGE); }
}
