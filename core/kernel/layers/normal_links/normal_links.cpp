#include "core/kernel/layers/normal_links/normal_links.h"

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

void islinked(const int* nlcob, const int* /*nlnor*/, const int* blcob, const int* hed,
              const int* ino, int* ok) {
  *ok = 0;
  for (int n = *hed; n > 0; n = blcob[*nlcob * (n - 1) + 4]) {
    if (n == *ino) {
      *ok = 1;
      return;
    }
  }
}

void mergenormal(const int* /*npoin*/, const int* /*blnxt*/, const int* /*blprv*/, const int* nlcob,
                 const int* nlnor, int* blcob, const int* lprio, const int* ino1, const int* ino2) {
  const int ld = *nlcob;
  auto cob = [&](int row, int ino) -> int& { return blcob[ld * (ino - 1) + row - 1]; };
  int head1 = 0, head2 = 0, ok = 0;
  normalhead(nlcob, nlnor, blcob, ino1, &head1);
  if (head1 > 0) islinked(nlcob, nlnor, blcob, &head1, ino2, &ok);
  if (ok == 1) return;
  normalhead(nlcob, nlnor, blcob, ino2, &head2);
  if (head1 < 1 || head2 < 1) return;
  const int kind1 = cob(1, head1), kind2 = cob(1, head2);
  const bool first1 = kind1 > kind2 || (kind1 == kind2 && lprio[head1 - 1] > lprio[head2 - 1]);
  const int* lead = first1 ? ino1 : ino2;
  const int other = first1 ? head2 : head1;
  int tail = 0;
  normaltail(nlcob, nlnor, blcob, lead, &tail);
  if (tail < 1) tail = *lead;
  cob(5, tail) = other;
  cob(4, other) = tail;
}

void normalverlst(const int* nlcob, const int* nlnor, const int* blcob, const int* ino,
                  const int* mp, int* np, int* lp, int* ierro) {
  *ierro = 0;
  *np = 0;
  int head = 0;
  normalhead(nlcob, nlnor, blcob, ino, &head);
  for (int n = head; n > 0; n = blcob[*nlcob * (n - 1) + 4]) {
    if (*np >= *mp - 1) {
      // The list holds mp - 1 vertices: a chain of mp normals or more does not fit.
      *np = *mp;
      (dravik::ffmt::List() << "  ## ERROR: NORMALVERLST: INCREASE MP " << *mp).write();
      *ierro = 1;
      return;
    }
    lp[(*np)++] = blcob[*nlcob * (n - 1) + 5];
  }
}

void normallink(const int* nlcob, const int* nlnor, const int* blcob, const int* ino) {
  int head = 0;
  normalhead(nlcob, nlnor, blcob, ino, &head);
  if (head < 1) head = *ino;
  (dravik::ffmt::List() << " link : ").write();
  for (int n = head; n > 0; n = blcob[*nlcob * (n - 1) + 4])
    (dravik::ffmt::List() << n << "(" << blcob[*nlcob * (n - 1) + 2] << ")").write();
}

}  // extern "C"
