#include "core/kernel/base/common/range_checks.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"

namespace dravik::detail {
namespace {

inline bool outside(int v, int lo, int hi) { return v < lo || v > hi; }

}  // namespace

void print_bad_entry(const char* who, const char* what, int value, const char* where, int i,
                     int slot, const char* bound, int limit) {
  (say("  ## ERROR: ") << who << ": INVALID " << what << value << "IN " << where << i << "SLOT"
                       << slot << bound << limit)
      .write();
}

void reject_bad_entry(const char* who, const char* what, int value, const char* where, int i,
                      int slot, const char* bound, int limit) {
  print_bad_entry(who, what, value, where, i, slot, bound, limit);
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

void check_mesh_ranges(const char* who, int npoin, int nelem, int nface, const int* intmat,
                       const int* esuel, const int* bface, const int* fsufa) {
  using kernel::for_each_live_face;
  using kernel::for_each_live_tet;
  if (intmat) {
    const auto im = table<4>(intmat, nelem);
    for_each_live_tet(im, nelem, [&](int ie) {
      for (int k = 1; k <= 4; ++k)
        if (outside(im(k, ie), 1, npoin))
          reject_bad_entry(who, "VERTEX NUMBER", im(k, ie), "ELEMENT", ie, k, "NPOIN", npoin);
    });
    if (esuel) {
      const auto ev = table<4>(esuel, nelem);
      for_each_live_tet(im, nelem, [&](int ie) {
        for (int k = 1; k <= 4; ++k) {
          const int n = ev(k, ie);
          if (n < -nface) reject_bad_entry(who, "NEIGHBOUR", n, "ELEMENT", ie, k, "NFACE", nface);
          if (n > nelem) reject_bad_entry(who, "NEIGHBOUR", n, "ELEMENT", ie, k, "NELEM", nelem);
        }
      });
    }
  }
  if (!bface) return;
  const auto bf = table<4>(bface, nface);
  for_each_live_face(bf, nface, [&](int f) {
    for (int k = 1; k <= 3; ++k)
      if (outside(bf(k, f), 1, npoin))
        reject_bad_entry(who, "VERTEX NUMBER", bf(k, f), "FACE", f, k, "NPOIN", npoin);
    if (outside(bf(4, f), 0, nelem))
      reject_bad_entry(who, "OWNER", bf(4, f), "FACE", f, 4, "NELEM", nelem);
  });
  if (!fsufa) return;
  const auto fs = table<4>(fsufa, nface);
  for_each_live_face(bf, nface, [&](int f) {
    for (int k = 1; k <= 3; ++k)
      if (outside(fs(k, f), -nface, nface))
        reject_bad_entry(who, "FACE LINK", fs(k, f), "FACE", f, k, "NFACE", nface);
    if (outside(fs(4, f), 0, nelem))
      reject_bad_entry(who, "SECOND ELEMENT", fs(4, f), "FACE", f, 4, "NELEM", nelem);
  });
}

}  // namespace dravik::detail
