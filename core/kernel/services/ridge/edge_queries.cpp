#include "core/kernel/services/ridge/edge_queries.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/mesh/hash_ridges.h"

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

void findridge(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
               const int* nboun, const int*, const int* lpoib, const int* bconi, const int* bface_,
               const int* fsufa_, const int*, const int*, const int* fmark, const int* nipcmp,
               const int* ipcomp, const int* ip, const int* ifa1, const int* ifa2, int* typ) {
  using dravik::detail::say;
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  // The two edges of a triangle at each vertex; edge j is opposite vertex j.
  static constexpr int kEdgesAt[3][2] = {{3, 2}, {3, 1}, {2, 1}};
  auto face_line = [&](const char* text, int f) {
    (say(text) << bface(1, f) << bface(2, f) << bface(3, f)).write();
  };
  (say(" findridge: ip    ") << *ip).write();
  face_line(" findridge: face1 ", *ifa1);
  face_line(" findridge: face2 ", *ifa2);
  *typ = 0;
  auto in_components = [&](int f) {
    for (int c = 0; c < *nipcmp; ++c)
      if (fmark[f - 1] == ipcomp[c]) return true;
    return false;
  };
  int cur = *ifa1, prev = 0;
  for (;;) {
    int v = 0;
    for (int j = 1; j <= 3 && v == 0; ++j)
      if (bface(j, cur) == *ip) v = j;
    if (v == 0) {
      (say("  ## ERROR: FINDRIDGE: POINT ") << *ip).write();
      (say("  NOT IN FACE ") << cur << bface(1, cur) << bface(2, cur) << bface(3, cur)).write();
      return;
    }
    const int* edges = kEdgesAt[v - 1];
    (say(" iedg ") << edges[0] << edges[1]).write();
    int next = 0, taken = 0;
    for (int k = 0; k < 2 && next == 0; ++k) {
      const int n = fsufa(edges[k], cur);
      if (n > 0 && n != prev && in_components(n)) next = n, taken = edges[k];
    }
    if (next == 0) return;
    int a = bface(dravik::kernel::tri_lnoed[taken - 1][0], cur);
    int b = bface(dravik::kernel::tri_lnoed[taken - 1][1], cur);
    *typ = isridge(izor, nconi, npoin, nboun, lpoib, bconi, &a, &b);
    (say(" findridge: testing edge ") << a << b << " typ " << *typ).write();
    if (*typ != 0) return;
    // The faces round a vertex close on themselves: coming back to the start ends the walk.
    if (next == *ifa2 || next == *ifa1) return;
    prev = cur;
    cur = next;
  }
}

}  // extern "C"
