// Internal forms of the blob routines, over the kernel's records and one record of the blob
// lists. Not exported.
#pragma once

#include "core/kernel/common/mesh_records.h"

namespace dravik::detail {

// The caller's blob lists with their room: leopt(meopt) mesh tetrahedra, lpopt(mpopt) moving
// vertices, opmat(4, meopt) the local number of each moving vertex slot (-1 for a fixed one).
struct BlobLists {
  int meopt = 0, mpopt = 0;
  int* neopt = nullptr;
  int* npopt = nullptr;
  int* leopt = nullptr;
  int* lpopt = nullptr;
  int* opmat = nullptr;
};

// What the growth reads of the mesh and the maps it stamps: elgllc(nelem) the element map,
// pmark and tmark from the stamps, base the germ of each vertex, lpoib > 0 on the boundary.
struct BlobGrowth {
  ReadOnly<VolumeMesh> mesh;
  const int* lpoib = nullptr;
  const int* base = nullptr;
  int* pmark = nullptr;
  int* tmark = nullptr;
  int* mark = nullptr;
  int* elgllc = nullptr;
};

// Adds nbext layers of vertex balls; returns ierro (0, or 1 meopt full / nbext < 1, 2 mpopt
// full, 3 walk stack full, 4 a walked tetrahedron is not in the blob); nnew the tetrahedra of
// the last layer.
int grow_blob(BlobGrowth& g, BlobLists& b, int nbext, int* nnew);

// Registers tetrahedron ie (when new) and stamps it as walked by moving vertex iploc; false
// when meopt is full.
bool register_blob_tet(const BlobLists& b, int* elgllc, int* tmark, int mark, int ie, int iploc);

// Keeps the tetrahedra with lkeep > 0 (and a moving vertex left), dense in leopt and opmat,
// and renumbers the moving vertices in order of first use. lfree(neop0) receives the local
// numbers the removed tetrahedra left; returns ierro.
int eliminate_from_blob(int neop0, int npop0, BlobLists& b, const int* lkeep, int* lfree);

}  // namespace dravik::detail
