// Links and mesh edge hash after a curved star, as the cavity insertion calls them.
#pragma once

#include <stdint.h>

#include "core/foundation/table.h"
#include "core/kernel/curved/curved_surface/star.h"

namespace dravik::detail {

// The faces of a curved mesh an upkeep step works on.
struct UpkeepFaces {
  int nnode, nnodh, nfac0, nface;
  DynTable<const int> bface;
  DynTable<const int> bfaho;
  DynTable<int> fsufa;
};

// Links of the new faces nfac0 + 1 .. nface and of the faces across; 0, 1 / 3 (a face lacks
// the shared edge) or the operation hash's code.
int make_neighbours(UpkeepFaces& m, Table<const int, 3> fsufl, int& mark, int* fmark, int nfsup,
                    const int* fasup, OperationHash& h, int iprt);
// Star edges into the mesh edge hash, inner cavity edges out; 0, 4 or 5.
int update_edge_hash(int64_t* izor, UpkeepFaces& m, int& mark, int* fmark, int marp,
                     const int* pmark, int npopt, Table<const int, 4> lpext, int nfsup,
                     const int* fasup, int ipins, OperationHash& h, int iprt);

}  // namespace dravik::detail
