// Topology of the volume entities of a viewer-format object: the faces of each entity as surface
// elements of its degree, index arrays and reference groups, the boundary skin of a volume mesh
// and the sections a plane cuts through it. Calling conventions as nub_interface.h: the object
// first, the status record last, 0 on success and 2 on failure with the message in
// status->ErrMsg. Arrays handed out are new (malloc'ed, the caller frees them) unless said to be
// the object's own storage.
#pragma once

#include "utils/nub_interface/nub_object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bounds of a face list: 6 faces of at most 25 nodes (a Q4 quadrilateral). */
#define NUB_MAX_FACES 6
#define NUB_MAX_FACE_NODES 25

/* The faces of volume entity iEnt of kind Typ (codes 7-10, 14-17, 21-24, 28-31): face f holds
   sizFac[f] vertex numbers in locFac[f], corners first (outward for a positive element), then
   its other nodes in the node order of the surface kind of the same degree. Triangular faces
   come before quadrilateral ones. An index outside 1..count or a kind without array: 2, no
   message, *nbrFac 0. */
int nub_GetEntityFaces(NubObject* Obj, int iEnt, int Typ, int* nbrFac, int sizFac[6],
                       int locFac[6][25], NubIntStatus* status);

#ifdef __cplusplus
}
#endif
