#include "core/kernel/services/meshdb/list_filters.h"

#include "core/foundation/table.h"

namespace {

// Writes the kept entries of lefro(first:last) from position 1 on; at position `head` (if
// reached) reports the count kept so far. Returns the count kept.
template <class Keep>
int filter(int first, int last, int* lefro, int head, int* kept_in_head, Keep&& keep) {
  auto lf = dravik::vec(lefro, last);
  int k = 0;
  for (int i = first; i <= last; ++i) {
    const int e = lf(i);
    if (keep(e)) lf(++k) = e;
    if (i == head) *kept_in_head = k;
  }
  return k;
}

}  // namespace

extern "C" {

void cmparray(const int* nnode, const int* nelem, int* nefro, const int* intmat, int* lefro) {
  if (*nefro <= 0) return;
  const auto im = dravik::table(intmat, *nnode, *nelem);
  const int n = *nelem;
  *nefro =
      filter(1, *nefro, lefro, 0, nullptr, [&](int e) { return e >= 1 && e <= n && im(1, e) > 0; });
}

void cmparray1(const int* nnode, const int* nelem, int* nefr0, int* nefro, const int* intmat,
               int* lefro) {
  if (*nefro <= 0) return;
  const auto im = dravik::table(intmat, *nnode, *nelem);
  const int n = *nelem;
  *nefro = filter(1, *nefro, lefro, *nefr0, nefr0,
                  [&](int e) { return e >= 1 && e <= n && im(1, e) > 0; });
}

void cmparrayidx(const int* nnode, const int* nelem, const int* nefr0, int* nefro,
                 const int* intmat, int* mark, int* tmark, int* lefro) {
  if (*nefro <= 0) return;
  const auto im = dravik::table(intmat, *nnode, *nelem);
  auto tm = dravik::vec(tmark, *nelem);
  const int n = *nelem, stamp = ++*mark;
  *nefro = filter(*nefr0 > 0 ? *nefr0 + 1 : 1, *nefro, lefro, 0, nullptr, [&](int e) {
    if (e < 1 || e > n || im(1, e) <= 0 || tm(e) == stamp) return false;
    tm(e) = stamp;
    return true;
  });
}

}  // extern "C"
