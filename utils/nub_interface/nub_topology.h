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

/* Face iFac (numbered as nub_GetEntityFaces lists them) of entity iEnt: its node count and
   nodes. An entity or face out of range: 2, no message, nothing written. */
int nub_GetIthEntityFace(NubObject* Obj, int iEnt, int Typ, int iFac, int* sizFac, int* locFac,
                         NubIntStatus* status);
/* The edges of volume entity iEnt (6, 8, 9 or 12), each its two ends then its inner nodes from
   the first end (degree + 1 values of 5; the rest untouched). locEdg holds 12 records. */
int nub_GetEntityEdges(NubObject* Obj, int iEnt, int Typ, int* nbrEdg, int locEdg[][5],
                       NubIntStatus* status);
/* Distinct edges of the linear tetrahedra, pyramids, prisms and hexahedra together. */
int nub_GetNumberOfVolumeEdges(NubObject* Obj, int* nbrEdg, NubIntStatus* status);
/* Walks the faces of every linear volume element; the object is not changed. */
int nub_GetSurfaceFromVolume(NubObject* Obj, NubIntStatus* status);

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

/* One reference group: its entities whose nodes are all in 1..nbrVer (idxEnt) and the others
   (idxWrg), positions from 1, ascending. Ref is cleared and not used: the group's reference is
   entry k of lstRef. */
typedef struct Nub_RefList {
  int Ref;
  int nbrEnt;
  int* idxEnt;
  int nbrWrg;
  int* idxWrg;
} Nub_RefList;

/* The object's own array of kind Typ (not a copy): 1 the coordinates (Crd, else Crd_f), 2 the
   corners, 3-31 the connectivity rows, 128 the normals (Nor_f); *nbrEnt its count, *sizEnt its
   width (1 for a point record). Null with counts 0 for code 0 (silently) and codes outside. */
void* nub_GetIndicesArray(NubObject* Obj, int Typ, int* nbrEnt, int* sizEnt, NubIntStatus* status);

/* The entities of strided arrays grouped by reference, ascending: entity i (from 0) has its nodes
   at EntFst + i * stride and its reference at RefFst + i * stride (strides in bytes from the
   last entity's addresses). *lstRef (new) the distinct references; the result (new, nbrRef
   records, each with two new arrays) is the caller's. Null for nbrEnt <= 0. */
Nub_RefList* nub_GetListOfReferences(int Typ, int nbrVer, int nbrEnt, const int* EntFst,
                                     const int* EntLst, const int* RefFst, const int* RefLst,
                                     int* nbrRef, int** lstRef, NubIntStatus* status);

/* The boundary skin of a volume mesh: the faces met once, as surface elements of the volumes'
   degree (corners outward, nodes in local face order), with a link record (type code, entity,
   local face) per face. Stored surface elements of the degree lying on a scanned face are not
   emitted: record j of the caller's Tri2Vol / Qua2Vol (six ints a record, null to skip) gets
   the volume entity, its local face and, for triangles, the position among the element's first
   three nodes of each face corner; for quadrilaterals (opposite sense, same sense, position of
   the element's first vertex among the face corners). ByTyp scans one kind; the all-kinds form
   the four kinds of degree Deg together (records get the first three fields only); ByTypAndRef
   one skin per reference group (outer arrays of nbrRef entries; nbrWrg counts the entities left
   out of the groups for a node outside 1..NbrVer). */
int nub_GetSurfaceMeshFromVolumeMeshByTyp(NubObject* Obj, int Typ, int* nbrSrfTriFac,
                                          int** lstSrfTriFac, int** SrfTri2Vol, int* Tri2Vol,
                                          int* triSiz, int* nbrSrfQuaFac, int** lstSrfQuaFac,
                                          int** SrfQua2Vol, int* Qua2Vol, int* quaSiz,
                                          NubIntStatus* status);
int nub_GetSurfaceMeshFromVolumeMesh(NubObject* Obj, int Deg, int* nbrSrfTriFac, int** lstSrfTriFac,
                                     int** SrfTri2Vol, int* Tri2Vol, int* triSiz, int* nbrSrfQuaFac,
                                     int** lstSrfQuaFac, int** SrfQua2Vol, int* Qua2Vol,
                                     int* quaSiz, NubIntStatus* status);
int nub_GetSurfaceMeshFromVolumeMeshByTypAndRef(NubObject* Obj, int Typ, int* nbrRef, int* nbrWrg,
                                                int** lstRef, int** nbrSrfTriFac,
                                                int*** lstSrfTriFac, int*** SrfTri2Vol,
                                                int* Tri2Vol, int* triSiz, int** nbrSrfQuaFac,
                                                int*** lstSrfQuaFac, int*** SrfQua2Vol,
                                                int* Qua2Vol, int* quaSiz, NubIntStatus* status);

/* References. The object's own reference array of a kind (entry i for entity i), null for
   code 0 and codes without kind. */
int* nub_GetReferenceArray(NubObject* Obj, int Typ, NubIntStatus* status);
/* (Re)builds the object's hash of entities by reference for one kind, or every kind for 0. */
int nub_HashEntitybyReference(NubObject* Obj, int Typ, NubIntStatus* status);
/* Rebuilds the kind's hash; its distinct references, ascending (new array). */
int nub_GetNumberOfEntitiesReferences(NubObject* Obj, int Typ, int* nbrRef, int** lstRef,
                                      NubIntStatus* status);
/* The entities of kind typ carrying ref, ascending (new array), from the hash as last built. */
int nub_GetEntititesFromReference(NubObject* Obj, int ref, int typ, int* nbrEnt, int** lstEnt,
                                  NubIntStatus* status);
/* The largest reference of a kind (every kind for 0), never below 0. */
int nub_GetMaxReferenceId(NubObject* Obj, int Typ, int* maxRef, NubIntStatus* status);
/* -1, 0, 1 as *a <, ==, > *b (ints). */
int nub_cmp_idx(const void* a, const void* b);
/* Sub-meshes of one reference: vertices renumbered from 0 in order of first use, coordinates
   ((x - s0) s3, (y - s1) s3, (z - s2) s3) in single precision, indices from 0, link the entity
   numbers. An entity with a vertex outside 1..NbrVer is not taken. Triangles and edges read the
   hash as last built (an absent triangle reference: 2, empty); quadrilaterals scan the kind.
   The tetrahedral form produces no sub-mesh: empty outputs and 2. */
int nub_GetSubMeshTriangles(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                            float** pcrd, unsigned** pindex, int** plink, NubIntStatus* status);
int nub_GetSubMeshEdges(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                        float** pcrd, unsigned** pindex, int** plink, NubIntStatus* status);
int nub_GetSubMeshQuadrilaterals(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                                 float** pcrd, unsigned** pindex, int** plink,
                                 NubIntStatus* status);
int nub_GetSubMeshTetrahedra(NubObject* Obj, int ref, double* scaling, int* nbrVer, int* nbrEnt,
                             float** pcrd, unsigned** pindex, int** plink, NubIntStatus* status);
/* Releases crd and index of a sub-mesh (not link) and nulls both; 0. */
int nub_FreeSubMesh(float** pcrd, unsigned** pindex);
/* The object takes the caller's arrays (malloc'ed, row 0 unused) for its vertices, triangles and
   quadrilaterals, releasing the arrays and solution lists they replace. */
int nub_SetSurfaceMeshPointers(NubObject* Obj, int nbrVer, int nbrTri, int nbrQua, double* crd,
                               int* tri, int* triid, int* qua, int* quaid, NubIntStatus* status);
/* Per tetrahedron reference: its tetrahedra, vertices and boundary faces, on standard output. */
int nub_SplitFromTetRef(NubObject* Obj, NubIntStatus* status);

/* Solution transfer. The node positions (from 0) of face iFac of a volume code of degree 1 to
   10, in the face kind's node order (room for 121). */
int nub_GetIthEntityTypLocalId(int Typ, int iFac, int* sizFac, int* locFac, NubIntStatus* status);
/* Volume values of degree deg (one per node, kind SolTyp) restricted to created faces, linked
   by triples (type, entity, local face) from 0: a new zeroed array of (nbrSrf + 1) n values,
   face i at (i + 1) n. Null after a message on the error stream for a degree outside 0..10 or a
   face that does not match. */
double* nub_GetCreatedSurfaceSolutionFromVolumeSolution(int deg, int SolTyp, double* solVol,
                                                        int SrfTyp, int nbrSrf, int* Srf2Vol,
                                                        NubIntStatus* status);
/* The same onto stored surface elements linked by six-int records from 1 (Tri2Vol, Qua2Vol),
   the element's nodes taken through the record's orientation; nbrVol volume kinds. Orientation
   fields that name no lattice point: the message, null. */
double* nub_GetSurfaceSolutionFromVolumeSolution(int deg, int* VolSolTyp, double** solVol,
                                                 int* VolTyp, int nbrVol, int SrfTyp, int nbrSrf,
                                                 int* Srf2Vol, NubIntStatus* status);
/* Vertex values (field type SolTyp) gathered per element node, entities of Ent from 1 (the
   created form: from 0 in Ent), a new zeroed array of (NbrEnt + 1) sizEnt b values. A node
   outside 1..NbrVer prints "error" and keeps 0. */
double* nub_getSolAtElementsFromSolAtVertices(NubObject* Obj, double* solVer, int NbrVer,
                                              int SolTyp, int* Ent, int sizEnt, int NbrEnt);
double* nub_getSolAtCreatedElementsFromSolAtVertices(NubObject* Obj, double* solVer, int NbrVer,
                                                     int SolTyp, int* Ent, int sizEnt, int NbrEnt);

/* Cut planes: CutPlane (a, b, c, d) is a x + b y + c z = d; a vertex is above it when
   a x + b y + c z - d > 0, below otherwise (on it included). An entity is crossed when its nodes
   lie on both sides; an entity with a node outside 1..NbrVer is never crossed. Selections are
   ascending new arrays: one kind (null when none), the four kinds of degree Deg (with the kind
   of each entry; both arrays also when empty), one list per reference group of a kind. */
int nub_GetVolumeMeshCutEntitiesByTyp(NubObject* Obj, double* CutPlane, int Typ, int* nbrCutEnt,
                                      int** lstCutEnt, NubIntStatus* status);
int nub_GetVolumeMeshCutEntities(NubObject* Obj, double* CutPlane, int Deg, int* nbrCutEnt,
                                 int** lstCutEnt, int** lstCutTyp, NubIntStatus* status);
int nub_GetVolumeMeshCutEntitiesByTypAndRef(NubObject* Obj, double* CutPlane, int Typ, int* nbrRef,
                                            int** lstRef, int** nbrCutEnt, int*** lstCutEnt,
                                            NubIntStatus* status);
/* The skin of a selection: the faces met once among its entities, as the boundary skins give
   them (no stored surface element is matched). A listed entity whose faces cannot be listed
   prints its problem line and gives no face. */
int nub_GetSurfaceMeshFromCutPlaneVolumeByTyp(NubObject* Obj, int Typ, int nbrCutEnt,
                                              int* lstCutEnt, int* nbrCutTriFac, int** lstCutTriFac,
                                              int** CutTri2Vol, int* triSiz, int* nbrCutQuaFac,
                                              int** lstCutQuaFac, int** CutQua2Vol, int* quaSiz,
                                              NubIntStatus* status);
int nub_GetSurfaceMeshFromCutPlaneVolume(NubObject* Obj, int nbrCutEnt, int* lstCutEnt,
                                         int* lstCutTyp, int* nbrCutTriFac, int** lstCutTriFac,
                                         int** CutTri2Vol, int* triSiz, int* nbrCutQuaFac,
                                         int** lstCutQuaFac, int** CutQua2Vol, int* quaSiz,
                                         NubIntStatus* status);

#ifdef __cplusplus
}

namespace dravik::detail::nub {
// Releases what nub_GetListOfReferences returned (records and their index arrays); null accepted.
void free_ref_groups(Nub_RefList* groups, int nbrRef);
}  // namespace dravik::detail::nub
#endif
