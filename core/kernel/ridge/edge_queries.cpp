#include "core/kernel/ridge/edge_queries.h"

#include <algorithm>

#include "core/mesh/hash_ridges.h"
#include "core/kernel/common/list_line.h"

namespace {

// Surface points (kind 2) lie inside one smooth surface: no ridge ends there.
constexpr int kSurfacePoint = 2;

// 0: an answer of 0 without a look-up; 1: look the edge up.
int ends_allow_ridge(int nconi, const int* lpoib, const int* bconi, int ip1, int ip2) {
  if (ip1 == 0) {
    dravik::ffmt::List line = dravik::detail::say(" gros pb isridge ip1 = ");
    line << ip1;
    line.write();
  }
  if (ip2 == 0) {
    dravik::ffmt::List line = dravik::detail::say(" gros pb isridge ip2 = ");
    line << ip2;
    line.write();
  }
  if (ip1 <= 0 || ip2 <= 0) return 0;
  const int ib1 = lpoib[ip1 - 1], ib2 = lpoib[ip2 - 1];
  if (ib1 == 0 || ib2 == 0) return 0;
  // A negative number flags a vertex without a record of its own: no kind to test.
  auto kind = [&](int ib) { return ib > 0 ? bconi[nconi * (ib - 1) + 3] : -1; };
  return kind(ib1) == kSurfacePoint || kind(ib2) == kSurfacePoint ? 0 : 1;
}

void look_up(int64_t* izor, int ip1, int ip2, int& fnd, int& typ) {
  int a = std::min(ip1, ip2), b = std::max(ip1, ip2);
  fnd = typ = 0;
  glofndhashefr(izor, &a, &b, &fnd, &typ);
}

}  // namespace

extern "C" {

int isridge(int64_t* izor, const int* nconi, const int*, const int*, const int* lpoib,
            const int* bconi, const int* ip1, const int* ip2) {
  if (!ends_allow_ridge(*nconi, lpoib, bconi, *ip1, *ip2)) return 0;
  int fnd, typ;
  look_up(izor, *ip1, *ip2, fnd, typ);
  return fnd ? typ : 0;
}

int isridgedbg(int64_t* izor, const int* nconi, const int*, const int*, const int* lpoib,
               const int* bconi, const int* ip1, const int* ip2, int* ierro) {
  *ierro = 0;
  if (!ends_allow_ridge(*nconi, lpoib, bconi, *ip1, *ip2)) return 0;
  int fnd, typ;
  look_up(izor, *ip1, *ip2, fnd, typ);
  if (fnd) return typ;
  dravik::ffmt::List line = dravik::detail::say("  ## ERROR: ISRIDGEDBG: CANNOT FIND BDY EDGE ");
  line << *ip1 << *ip2;
  line.write();
  dravik::detail::say("  GLOBAL HASH TAB IS INCOMPLETE ").write();
  *ierro = 1;
  return 0;
}

int issrfedge(int64_t* izor, const int*, const int*, const int*, const int* lpoib, const int*,
              const int* ip1, const int* ip2) {
  if (*ip1 <= 0 || *ip2 <= 0 || lpoib[*ip1 - 1] <= 0 || lpoib[*ip2 - 1] <= 0) return 0;
  int fnd, typ;
  look_up(izor, *ip1, *ip2, fnd, typ);
  return fnd ? 1 : 0;
}

}  // extern "C"
