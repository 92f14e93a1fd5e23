// Internal to the volume operators: the bookkeeping after a cavity operation (front list of
// the tetrahedra created, bases of their vertices, free list of the slots deleted) and the
// compaction that fills the freed slots.
#pragma once

#include <stdint.h>

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/metric_algebra/refinement_height.h"

namespace dravik::detail {

// Counts a failure of code `code` in errors(1:merror); a code out of range is not counted.
inline void count_error(int* errors, int merror, int code) {
  if (code >= 1 && code <= merror) ++errors[code - 1];
}

// The tetrahedra nel0+1..nelem just created go to the front list (its dead entries dropped
// first when they would not fit melem) and become the bases of their vertices; conel(ie) = 0
// when given. Returns true when the front had to be compacted.
inline bool record_created(int nnode, int melem, int nel0, int nelem, const int* intmat, int& nefro,
                           int* lefro, int* base, int* conel) {
  bool compacted = false;
  if (nelem - nel0 + nefro > melem) {
    cmparray(&nnode, &nelem, &nefro, intmat, lefro);
    compacted = true;
  }
  auto im = table(intmat, nnode);
  for (int ie = nel0 + 1; ie <= nelem; ++ie) {
    if (conel != nullptr) conel[ie - 1] = 0;
    lefro[nefro++] = ie;
    for (int k = 1; k <= 4; ++k) base[im(k, ie) - 1] = ie;
  }
  return compacted;
}

// The squared height target of the cavity elsup(1:nesup): htar2 when positive, lowered to the
// smallest squared height helem of the cavity; without one, the flat bound.
inline double cavity_height2(double htar2, int nesup, const int* elsup, const double* helem) {
  const double h2 = cavity_lowest2(nesup, elsup, helem);
  return htar2 > 0 ? std::min(htar2, h2) : kFlatShare * h2;
}

// The cavity's deleted slots elsup(1:nesup) join the free list.
inline void record_freed(int nesup, const int* elsup, int& nfree, int* lfree) {
  for (int i = 0; i < nesup; ++i) lfree[nfree++] = elsup[i];
}

// Fills the free slots with the last live tetrahedra; the front list, bases, colours, measures
// (and conel when given) follow; nfree becomes 0.
inline void fill_free_slots(int64_t* izor, int ndimn, int nnode, int npoin, int nel00, int& nelem,
                            int nface, const double* coord, int* intmat, int* esuel, int* bface,
                            int* fsufa, const int* lfasu, int* mark, int* tmark, int* coltet,
                            int* base, double* velem, double* qelem, double* helem, int& nefro,
                            int* lefro, int* conel, int& nfree, int* lfree, int* memspa) {
  int nefr1 = 0, lefr1 = 0, icon = conel != nullptr ? 1 : 0, nele0 = nelem;
  int dummy = 0;
  cmprestetfast(izor, &ndimn, &nnode, &npoin, &nel00, &nele0, &nelem, &nface, coord, intmat, esuel,
                bface, fsufa, lfasu, mark, tmark, coltet, base, velem, qelem, helem, &nefro, lefro,
                &nefr1, &lefr1, &icon, conel != nullptr ? conel : &dummy, &nfree, lfree, memspa);
}

}  // namespace dravik::detail
