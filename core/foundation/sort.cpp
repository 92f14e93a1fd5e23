#include "core/foundation/sort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"

namespace {

// The comparators below follow their documented results, some of which answer -1 for equal
// keys both ways; the index sorts use these strict orders instead, so std::sort never sees an
// inconsistent comparison (NaN included: it goes last) and ties fall to the smaller index.
bool ascending(double x, double y) {
  if (std::isnan(x)) return false;
  if (std::isnan(y)) return true;
  return x < y;
}

bool descending(double x, double y) {
  if (std::isnan(x)) return false;
  if (std::isnan(y)) return true;
  return x > y;
}

// Unit lengths first, then the short ones from the shortest, then the long ones from the
// longest, NaN last.
int len_class(double x) {
  if (x == 1.0) return 0;
  if (x < 1.0) return 1;
  if (x > 1.0) return 2;
  return 3;
}

bool len_order(const sort_bucket& a, const sort_bucket& b) {
  int ca = len_class(a.Fun), cb = len_class(b.Fun);
  if (ca != cb) return ca < cb;
  if (ca == 1 && a.Fun != b.Fun) return a.Fun < b.Fun;
  if (ca == 2 && a.Fun != b.Fun) return a.Fun > b.Fun;
  return a.Num < b.Num;
}

struct SortBuckets : dravik::WorkUse<sort_bucket> {
  static constexpr char name[] = "SORT BUCKETS";
};
struct SortTuples : dravik::WorkUse<ic_tuple> {
  static constexpr char name[] = "RSORT TUPLES";
};

// Fills the n buckets at b with (index, value) from qua and sorts them.
template <class Less>
void sort_buckets(int n, const double* qua, sort_bucket* b, Less less) {
  for (int k = 0; k < n; ++k) b[k] = {k + 1, qua[k]};
  std::sort(b, b + n, less);
}

}  // namespace

extern "C" {

int cmp_idx(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

int cmp_idx_2(const void* a, const void* b) { return cmp_idx(a, b); }

int cmp_idx2(const void* a, const void* b) {
  const int* x = static_cast<const int*>(a);
  const int* y = static_cast<const int*>(b);
  if (x[0] != y[0]) return x[0] < y[0] ? -1 : 1;
  return x[1] > y[1] ? 1 : -1;
}

int cmp_idx_fasu(const void* a, const void* b) {
  const int* x = static_cast<const int*>(a);
  const int* y = static_cast<const int*>(b);
  bool fx = x[3] < 0, fy = y[3] < 0;
  if (fx != fy) return fx ? -1 : 1;
  return cmp_idx(a, b);
}

int cmp_bucket(const void* a, const void* b) {
  return static_cast<const sort_bucket*>(a)->Fun > static_cast<const sort_bucket*>(b)->Fun ? 1 : -1;
}

int cmp_double_inc(const void* a, const void* b) {
  return static_cast<const ic_tuple*>(a)->d > static_cast<const ic_tuple*>(b)->d ? 1 : -1;
}

// Descending: the name says so, and rsort's dir = 1 asks for the reverse order.
int cmp_double_dec(const void* a, const void* b) {
  return static_cast<const ic_tuple*>(a)->d < static_cast<const ic_tuple*>(b)->d ? 1 : -1;
}

int cmp_i2c(const void* a, const void* b) {
  const i2c_tuple* x = static_cast<const i2c_tuple*>(a);
  const i2c_tuple* y = static_cast<const i2c_tuple*>(b);
  if (x->g != y->g) return x->g > y->g ? -1 : 1;
  return x->l > y->l ? 1 : -1;
}

int cmp_len(const void* a, const void* b) {
  const sort_bucket* p = static_cast<const sort_bucket*>(a);
  const sort_bucket* q = static_cast<const sort_bucket*>(b);
  double x = p->Fun, y = q->Fun;
  if (x == y) return p->Num < q->Num ? -1 : 1;
  if (x == 1.0) return -1;
  if (y == 1.0) return 1;
  if (x < 1.0 && y > 1.0) return -1;
  if (x > 1.0 && y < 1.0) return 1;
  if (x < 1.0 && y < 1.0) return x < y ? -1 : 1;
  if (x > 1.0 && y > 1.0) return x > y ? -1 : 1;
  return 1;
}

int cmp_len2(const void* a, const void* b) {
  double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return (x < y) - (x > y);
}

void c_sort_inc(int* nbrEnt, int* order, double* qua, int* ierro) {
  *ierro = 0;
  int n = *nbrEnt;
  if (n <= 0) return;
  dravik::WorkLease<SortBuckets> b(static_cast<size_t>(n), std::nothrow);
  if (!b) {
    *ierro = 1;
    return;
  }
  sort_buckets(n, qua, b.data(), [](const sort_bucket& x, const sort_bucket& y) {
    if (ascending(x.Fun, y.Fun)) return true;
    if (ascending(y.Fun, x.Fun)) return false;
    return x.Num < y.Num;
  });
  for (int k = 0; k < n; ++k) order[k] = b[k].Num;
}

void c_sort_len(int* nbrEnt, int* order, double* qua, int* nlist, int* ierro) {
  *ierro = 0;
  int n = *nbrEnt;
  if (n <= 0) {
    *nlist = 0;
    return;
  }
  dravik::WorkLease<SortBuckets> b(static_cast<size_t>(n), std::nothrow);
  if (!b) {
    *ierro = 1;
    return;
  }
  sort_buckets(n, qua, b.data(), len_order);
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    if (b[k].Fun == 1.0) continue;
    order[kept] = b[k].Num;
    qua[kept] = b[k].Fun;
    ++kept;
  }
  *nlist = kept;
}

void c_sort_int2(int* edge, int* nedge) {
  if (*nedge > 1) qsort(edge, static_cast<size_t>(*nedge), 2 * sizeof(int), cmp_idx_2);
}

void sortlen(double* len, int* n) {
  if (*n > 1) std::sort(len, len + *n, descending);
}

void rsort(int* dir, int* nelem, double* val, int* order) {
  int n = *nelem;
  if (n <= 0) return;
  dravik::WorkLease<SortTuples> lease(static_cast<size_t>(n));
  ic_tuple* t = lease.data();
  for (int k = 0; k < n; ++k) t[k] = {k + 1, val[k]};
  bool down = *dir == 1;
  std::sort(t, t + n, [down](const ic_tuple& x, const ic_tuple& y) {
    auto before = down ? descending : ascending;
    if (before(x.d, y.d)) return true;
    if (before(y.d, x.d)) return false;
    return x.i < y.i;
  });
  for (int k = 0; k < n; ++k) order[k] = t[k].i;
}

void mersort12(int* n, int* gain, double* len, int* order) {
  int m = *n;
  if (m > 12) {
    printf("  ## ERROR: MERSORT12: ARRAY TOO LARGE MUST BE <= 12 \n");
    fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  i2c_tuple t[12];
  for (int k = 0; k < m; ++k) t[k] = {k + 1, gain[k], len[k]};
  auto before = [](const i2c_tuple& x, const i2c_tuple& y) {
    if (x.g != y.g) return x.g > y.g;
    if (ascending(x.l, y.l)) return true;
    if (ascending(y.l, x.l)) return false;
    return x.i < y.i;
  };
  // At most twelve items: a straight insertion is all it takes.
  for (int k = 1; k < m; ++k) {
    i2c_tuple v = t[k];
    int j = k - 1;
    for (; j >= 0 && before(v, t[j]); --j) t[j + 1] = t[j];
    t[j + 1] = v;
  }
  for (int k = 0; k < m; ++k) order[k] = t[k].i;
}

}  // extern "C"
