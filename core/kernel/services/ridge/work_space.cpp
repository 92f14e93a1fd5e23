#include "core/kernel/services/ridge/work_space.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"

namespace {

constexpr int kFloors[4] = {100000, 50000, 600000, 250000};

using Counters = dravik::Table<int, 2>;

// Ten times n, truncated; beyond the 4-byte range it saturates instead of wrapping.
int tenfold(int n) {
  const double t = std::trunc(10.0 * static_cast<double>(n));
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

int clamp_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

extern "C" {

void inimemspace(const int* nbou0, const int* npoi0, const int* nele0, const int* nfac0,
                 int* memspa) {
  const Counters m{memspa};
  const int n[4] = {*nbou0, *npoi0, *nele0, *nfac0};
  for (int k = 1; k <= 4; ++k) {
    m(1, k) = 0;
    m(2, k) = std::max(tenfold(n[k - 1]), kFloors[k - 1]);
  }
}

void uptmemspace(const int* nbou0, const int* npoi0, const int* nele0, const int* nfac0,
                 int* memspa) {
  const Counters m{memspa};
  const int n[4] = {*nbou0, *npoi0, *nele0, *nfac0};
  for (int k = 1; k <= 4; ++k) m(2, k) = std::max(m(2, k), tenfold(n[k - 1]));
}

void addmemspace(const int* nstat, const int* stat, int* memspa) {
  const Counters m{memspa};
  int s[4] = {0, 0, 0, 0};
  for (int i = 0; i < std::min(*nstat, 4); ++i) s[i] = stat[i];
  // Counts are charged as given (negative ones lower them), but never wrap.
  m(1, 1) = clamp_int(int64_t{m(1, 1)} + s[0]);
  m(1, 2) = clamp_int(int64_t{m(1, 2)} + s[0] + s[1]);
  m(1, 3) = clamp_int(int64_t{m(1, 3)} + s[2]);
  m(1, 4) = clamp_int(int64_t{m(1, 4)} + s[3]);
}

int dotass(const int* memspa) {
  const dravik::Table<const int, 2> m{memspa};
  for (int k = 1; k <= 4; ++k)
    if (m(1, k) > m(2, k)) return 1;
  return 0;
}

void rstmemtet(int* memspa, const int* nedel) {
  const Counters m{memspa};
  m(1, 3) = clamp_int(std::max<int64_t>(0, int64_t{m(1, 3)} - *nedel));
}

void rstmemspace(int* memspa) {
  const Counters m{memspa};
  for (int k = 1; k <= 4; ++k) m(1, k) = 0;
}

void prtmemspace(const int* memspa) {
  using dravik::ffmt::I;
  const dravik::Table<const int, 2> m{memspa};
  const std::string line = I(m(1, 1), 12) + "   free points " + I(m(1, 2), 10) +
                           " free bdy points" + I(m(1, 3), 10) + " free tetrahedra " +
                           I(m(1, 4), 13) + " free faces \n";
  std::fputs(line.c_str(), stdout);
}

}  // extern "C"
