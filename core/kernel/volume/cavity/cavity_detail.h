// Small pieces the cavity operator's steps share: edge-hash look-ups in the kernel's order,
// the ends of a triangle's edges, statistics slots and the fatal ends of full fixed lists.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::detail {

inline bool same_edge(int a, int b, int c, int d) {
  return (a == c && b == d) || (a == d && b == c);
}

// Edge (a, b) in the mesh record's edge hash, asked smaller vertex first.
struct HashEntry {
  bool found;
  int typ;
};
inline HashEntry hash_type(int64_t* izor, int a, int b) {
  int lo = a < b ? a : b, hi = a < b ? b : a, fnd = 0, typ = 0;
  glofndhashefr(izor, &lo, &hi, &fnd, &typ);
  return {fnd != 0, typ};
}
// The line reference of edge (a, b); 0 when absent.
inline int hash_ref(int64_t* izor, int a, int b) {
  int lo = a < b ? a : b, hi = a < b ? b : a, fnd = 0, ref = 0;
  glofndrefefr(izor, &lo, &hi, &fnd, &ref);
  return fnd != 0 ? ref : 0;
}

// Ends of edge j (1..3, opposite vertex j) of the triangle whose vertices start at v.
inline int edge_end(const int* v, int j, int end) { return v[kernel::tri_lnoed[j - 1][end] - 1]; }

inline bool holds(const int* v, int ip) { return v[0] == ip || v[1] == ip || v[2] == ip; }

// istat(k) / rstat(k) when the caller's array reaches that far.
inline void set_stat(int* stat, int nstat, int k, int value) {
  if (k <= nstat) stat[k - 1] = value;
}
inline void set_stat(double* stat, int nstat, int k, double value) {
  if (k <= nstat) stat[k - 1] = value;
}

// A fixed work list is full: the two message lines, then the run ends with code 2.
[[noreturn]] inline void list_full(const char* what, int capacity,
                                   const char* rebuild = "  RE-COMPILATION NEEDED ") {
  (say(what) << capacity).write();
  say(rebuild).write();
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace dravik::detail
