#include "core/kernel/surface/surface_cavities/protected_domains.h"

extern "C" {

int rejectbl(const int* ndomn, const int* tagvol, const int*, const int*, const int* nesup,
             const int* elsup, const int* coltet) {
  for (int k = 0; k < *nesup; ++k)
    if (!dravik::kernel::remeshable_tet(*ndomn, tagvol, coltet, elsup[k])) return -1;
  return 0;
}

}  // extern "C"
