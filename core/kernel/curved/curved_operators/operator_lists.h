// What the curved operators share inside this area: the work storage they hand the curved
// cavity operator, the upkeep of the front and work lists, and the volume test of a face. Not
// exported.
#pragma once

#include <utility>

#include "core/foundation/fortran_format.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/meshdb/list_filters.h"

namespace dravik::detail {

// Local edge i of a face joins kLnoed[i - 1] and carries node kLnoho[i - 1].
constexpr int kLnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};
constexpr int kLnoho[3] = {2, 3, 1};

// The operation hash and work space of one cavity call.
constexpr int kOperatorHash = 128;
constexpr int kOperatorList = 1000;
constexpr int kOperatorWork = 1000;

struct OperatorWork {
  int head[kOperatorHash];
  int list[6 * kOperatorList];
  int iwork[kOperatorWork];
};

// Per thread, so that the operators may run on workers; too large for a worker's stack, and
// hung from the thread's work slots so that static thread-local storage stays small.
inline OperatorWork& operator_work() { return thread_record<OperatorWork>(); }

// The front list lffro(nffro) and the work list lfwrk(nfwrk), both of capacity mface.
struct FaceLists {
  int mface, nnode;
  const int* bface;
  int *nffro, *lffro, *nfwrk, *lfwrk;

  // Appends faces nfac0 + 1 .. nface to both lists, each first rid of its deleted faces when
  // the new ones would not fit; true when a list was compacted.
  bool append(int nfac0, int nface) const {
    bool compacted = false;
    for (auto [n, l] : {std::pair{nffro, lffro}, std::pair{nfwrk, lfwrk}}) {
      if (nface - nfac0 + *n > mface) {
        (ffmt::List() << " compression ! array " << nface).write();
        cmparray(&nnode, &nface, n, bface, l);
        compacted = true;
      }
      for (int f = nfac0 + 1; f <= nface && *n < mface; ++f) l[(*n)++] = f;
    }
    return compacted;
  }
};

// A face is adapted unless an owning element (row 4 of bface or of fsufa) has a colour whose
// volume tag is not 1.
inline bool in_adapted_volume(int nnode, int nelem, const int* bface, const int* fsufa,
                              const int* coltet, const int* tagvol, int h) {
  if (nnode < 4) return true;
  for (const int* row : {bface, fsufa}) {
    const int el = row[static_cast<std::ptrdiff_t>(nnode) * (h - 1) + 3];
    if (el < 1 || el > nelem) continue;
    const int col = coltet[el - 1];
    if (col >= 1 && tagvol[col - 1] != 1) return false;
  }
  return true;
}

}  // namespace dravik::detail
