#include <algorithm>

#include "utils/nub_interface/face_skin.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"
#include "utils/tuple_hash.h"

namespace nub = dravik::detail::nub;

extern "C" {

int nub_GetNumberOfVolumeEdges(NubObject* Obj, int* nbrEdg, NubIntStatus* status) {
  *nbrEdg = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  const int* kinds = nub::kVolumeKinds[1];
  int n = 0;
  for (int k = 0; k < 4; ++k) n += nub::kind_count(Obj, kinds[k]);
  if (n == 0) return 0;
  // A volume mesh has somewhat more edges than elements (about 1.2 per tetrahedron).
  UtiHybridHashTable* edges = uti_NewHybridHashTable(n, 2 * n + 4096);
  int loc[12][5];
  for (int k = 0; k < 4; ++k) {
    const int count = nub::kind_count(Obj, kinds[k]);
    for (int e = 1; e <= count; ++e) {
      int ne = 0;
      if (nub_GetEntityEdges(Obj, e, kinds[k], &ne, loc, status) != 0) continue;
      for (int i = 0; i < ne; ++i) {
        const int key[2] = {std::min(loc[i][0], loc[i][1]), std::max(loc[i][0], loc[i][1])};
        if (uti_HybridHashTabFind(edges, 0, 2, key) != nullptr) continue;
        uti_AddHybridHashTab(edges, 1, 2, 2, key);
        ++*nbrEdg;
      }
    }
  }
  uti_FreeHybridHashTable(edges);
  return 0;
}

int nub_GetSurfaceFromVolume(NubObject* Obj, NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  nub::EntityFaces f;
  for (int typ : nub::kVolumeKinds[1]) {
    const int count = nub::kind_count(Obj, typ);
    for (int e = 1; e <= count; ++e) nub_GetEntityFaces(Obj, e, typ, &f.nbr, f.siz, f.loc, status);
  }
  return 0;
}

}  // extern "C"
