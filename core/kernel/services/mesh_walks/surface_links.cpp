#include "core/kernel/services/mesh_walks/surface_links.h"

#include <cstdlib>

#include "core/mesh/surface_topology.h"

extern "C" int dravik_TopoSurf(int npoin, int nface, int* bface, int* fsufa, int* nridg,
                               int* nmulc) {
  *nridg = 0;
  *nmulc = 0;
  if (nface < 1) return 1;
  // The mesh input's surface topology builds the same links; its edge lists are not wanted.
  int nopen = 0;
  int* lridg = nullptr;
  int* lmedg = nullptr;
  dravik_TopoSurf2(npoin, nface, bface, fsufa, &nopen, &lridg, nmulc, &lmedg, 0, nullptr, nullptr,
                   nullptr);
  std::free(lridg);
  std::free(lmedg);
  for (int t = 0; t < nface; ++t)
    if (bface[4 * t] > 0)
      for (int j = 0; j < 3; ++j) *nridg += fsufa[4 * t + j] == 0;
  return 1;
}
