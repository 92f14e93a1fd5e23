#include "core/kernel/services/search/heaps.h"

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"

namespace {

using dravik::detail::say;

// The variants that do not test the capacity would write past the caller's arrays: every
// insertion refuses instead, as adhefa does, and ends the run with the buffer code.
[[noreturn]] void heap_full(const char* who, int mhefa) {
  (say(" error in ") << who << ": please increase mhefa,").write();
  (say(" current: mhefa") << mhefa).write();
  say(" ==> stopped").write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

void insert(const char* who, int mhefa, int& nhefa, int item, double key, int* lhefa,
            double* rhefa) {
  if (nhefa >= mhefa || nhefa < 0) heap_full(who, mhefa);
  auto li = dravik::vec(lhefa, mhefa);
  auto rk = dravik::vec(rhefa, mhefa);
  int p = ++nhefa;
  li(p) = item;
  rk(p) = key;
  while (p != 1) {
    const int q = p / 2;
    if (key > rk(q)) break;
    li(p) = li(q);
    rk(p) = rk(q);
    li(q) = item;
    rk(q) = key;
    p = q;
  }
}

void remove(int& nhefa, int ipore, int* lhefa, double* rhefa) {
  const int k = nhefa;
  if (ipore < 1 || ipore > k) return;
  auto li = dravik::vec(lhefa, k);
  auto rk = dravik::vec(rhefa, k);
  int p = ipore;
  const int item = li(k);
  const double b = rk(k);
  li(p) = item;
  rk(p) = b;
  nhefa = k - 1;
  if (k == 2) return;
  const int n = nhefa;
  while (2 * p <= n) {
    int c = 2 * p;
    if (c + 1 <= n && rk(c + 1) < rk(c)) ++c;
    if (rk(c) > b) break;
    li(p) = li(c);
    rk(p) = rk(c);
    li(c) = item;
    rk(c) = b;
    p = c;
  }
}

}  // namespace

extern "C" {

void adhefa(const int* mhefa, int* nhefa, const int* inewf, const double* dnewf, int* lhefa,
            double* rhefa) {
  insert("adhefa", *mhefa, *nhefa, *inewf, *dnewf, lhefa, rhefa);
}

void adhefat(const int* mhefa, int* nhefa, const int* inewf, const double* dnewf, int* lhefa,
             double* rhefa) {
  insert("adhefat", *mhefa, *nhefa, *inewf, *dnewf, lhefa, rhefa);
}

void rordvadhefa(const int* m, int* n, const int* inew, const double* rnew, int* lvb, double* rvb) {
  insert("rordvadhefa", *m, *n, *inew, *rnew, lvb, rvb);
}

void rehefa(const int* /*mhefa*/, int* nhefa, const int* ipore, int* lhefa, double* rhefa) {
  remove(*nhefa, *ipore, lhefa, rhefa);
}

void rehefat(const int* /*mhefa*/, int* nhefa, const int* ipore, int* lhefa, double* rhefa) {
  remove(*nhefa, *ipore, lhefa, rhefa);
}

void rordvrehefa(const int* /*m*/, int* n, const int* ipore, int* lvb, double* rvb) {
  remove(*n, *ipore, lvb, rvb);
}

void rordv(const int* n, const int* na, const double* rva, int* lva, int* lvb, double* rvb) {
  const int m = *n;
  if (m <= 0) return;
  int nheap = 0;
  for (int i = 1; i <= m; ++i) insert("rordv", m, nheap, i, rva[i - 1], lvb, rvb);
  const int take = *na < m ? *na : m;
  for (int k = 1; k <= take; ++k) {
    lva[k - 1] = lvb[0];
    remove(nheap, 1, lvb, rvb);
  }
}

}  // extern "C"
