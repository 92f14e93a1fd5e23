/* Checks of the boundary surface of an input mesh: cleaning of merged points, duplicated faces
   and slivers, and the topology check that records open and non-manifold edges in the edge
   hash and orients the surface sheets. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Cleans the surface of msh in place (bface(4, f) holding the face's reference): merges the
   ends of edges shorter than CheckSrfEps, deletes duplicated faces and removes slivers, pass
   after pass, and reports each pass. The renumbering map lpoin follows the merges. Stops when a
   pass finds nothing left to do, when a pass changes nothing (the slivers left are reported),
   or after 100 passes. */
void dravik_CheckSurf0(DravikParser* par, DravikMesh* msh);

/* Surface topology of msh: fsufa rebuilt; open edges typed 1 and edges of three or more
   triangles typed 2 in the edge hash; unless NoCheck, every sheet oriented like its first face.
   info = (open edges, multi-connected edges, faces the orientation check turned, 0).
   Returns 1, or 0 for a null argument. */
int kro_toposurf(DravikParser* par, DravikMesh* msh, int* info);
/* The same for curved faces of degree deg (bfaho: their high-order nodes). */
int kro_toposurfho(DravikParser* par, int deg, DravikMesh* msh, int* bfaho, int* info);

#ifdef __cplusplus
}
#endif
