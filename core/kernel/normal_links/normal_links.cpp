#include "core/kernel/normal_links/normal_links.h"

#include "core/foundation/fortran_format.h"

namespace {

// Follows link `entry` (4 back, 5 next) from ino to the end of the chain.
void walk(int nlcob, const int* blcob, int ino, int entry, const char* error, int* end) {
  if (ino < 1) {
    (dravik::ffmt::List() << error << ino).write();
    return;
  }
  int n = ino;
  for (int next; (next = blcob[nlcob * (n - 1) + entry - 1]) > 0;) n = next;
  *end = n;
}

}  // namespace

extern "C" {

void normalhead(const int* nlcob, const int* /*nlnor*/, const int* blcob, const int* ino,
                int* head) {
  walk(*nlcob, blcob, *ino, 4, "  ## ERROR: NORMALHEAD: INVALID NORMAL ", head);
}

void normaltail(const int* nlcob, const int* /*nlnor*/, const int* blcob, const int* ino,
                int* tail) {
  walk(*nlcob, blcob, *ino, 5, "  ## ERROR: NORMALTAIL: INVALID NORMAL ", tail);
}

void normalvertex(const int* nlcob, const int* nlnor, const int* blcob, const int* ino, int* ido,
                  int* iup) {
  int head = 0;
  normalhead(nlcob, nlnor, blcob, ino, &head);
  *ido = blcob[*nlcob * (*ino - 1) + 5];
  *iup = head > 0 ? blcob[*nlcob * (head - 1) + 2] : 0;
}

}  // extern "C"
