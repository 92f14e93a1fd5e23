#include "core/kernel/volume/cavity/work_sizes.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"

namespace {

using dravik::detail::say;

// Entries of the main driver's fifteen face and edge lists for face capacity m.
int64_t face_list_entries(int64_t m) { return 42 * m + m / 2; }

int checked(int64_t v) {
  if (v > INT_MAX) {
    (say("  ## ERROR: DEFLOCWKSIZE: SIZE BEYOND INTEGER RANGE ") << static_cast<double>(v)).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  return static_cast<int>(v);
}

}  // namespace

extern "C" {

void deflocwksize(int* wksiz, int* mcsrf, int* mcnew, int* mchsh, int* mhash, const int* multsize,
                  int* sizes) {
  const int64_t n = *multsize;
  if (n < 1) {
    (say("  ## ERROR: DEFLOCWKSIZE: INVALID MULTIPLIER ") << *multsize).write();
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  static constexpr int kFactor[16] = {32, 32, 4, 4, 4, 16, 16, 16, 16, 16, 32, 4, 4, 4, 4, 4};
  const int wk = checked(252 * n + 16), cs = checked(320 * n), cn = checked(352 * n);
  int64_t heads = *mhash;
  if (heads <= 0) {
    heads = 1;
    while (heads < 32 * n) heads *= 2;
  }
  const int ch = checked(heads + 288 * n);
  for (int k = 0; k < 16; ++k) sizes[k] = static_cast<int>(kFactor[k] * n);
  *mhash = static_cast<int>(heads);
  *wksiz = wk;
  *mcsrf = cs;
  *mcnew = cn;
  *mchsh = ch;
}

void insmetgenwork(const int* mfacel) {
  const int64_t iendpos = face_list_entries(*mfacel) + 1;
  // Eight bytes an entry, as the figure has always been given.
  (say(" local memory needed for cavity operator ")
   << static_cast<double>(8 * iendpos) / 1048576.0 << " Mb ")
      .write();
  (say(" size of integer array ") << static_cast<int>(iendpos - 1)).write();
}

void insmetgentest(void) {
  const int m = 65536;
  insmetgenwork(&m);
  // Some 11 MB of lists: on the heap, not on the caller's stack.
  const int four_m = 4 * m, half_m = m / 2, edges6 = 6 * 2 * m, edges3 = 3 * 2 * m;
  struct Fill {
    int n, value;
  };
  const Fill fills[15] = {{four_m, 1}, {four_m, -1}, {m, 1},      {m, 1},       {m, 1},
                          {m, 10},     {m, 10},      {four_m, 1}, {four_m, -1}, {m, 1},
                          {m, 1},      {m, 1},       {half_m, 1}, {edges6, 1},  {edges3, 1}};
  std::vector<int> list;
  for (const Fill& f : fills) {
    list.assign(f.n, 0);
    ifilvc(&f.n, list.data(), &f.value);
  }
}

}  // extern "C"
