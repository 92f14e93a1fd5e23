/* pintaro: cuts a simplicial mesh (tetrahedra, or triangles of a plane or a surface) into parts
 * of nearly equal work, each in one face-connected piece, and writes the part of every element
 * into an array of the caller.
 *
 * Every array indexed by element, vertex or part is 1-based (slot 0 never read): a caller with
 * 0-based arrays passes them shifted by one entry. Elements and neighbours are four ints per
 * element (Elt[4*e + i], EltVoi[4*e + i], i = 0..3); triangles use the first three entries.
 * EltVoi entry i is the neighbour opposite local vertex i: positive an element; for tetrahedra
 * 0 or negative a boundary face; for triangles 0 a boundary edge and -k a non-manifold edge
 * whose triangles form a cycle through k. Elements are triangles when Dim is 2, or Dim is 3 and
 * NbrNod is 3; tetrahedra otherwise. A null EltWrk means every element weighs the same
 * ("count mode").
 *
 * Failures end the run through the engine's fatal exit: 15 bad arguments, 8 inconsistent
 * input, 2 a full fixed-size list, 14 a file, 5 memory, 4 any other failure.
 */
#ifndef PINTARO_PINTARO_H
#define PINTARO_PINTARO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct S_ConnComp {
  int Grm;    /* germ: position (from 1) in its part's EltLst */
  int NbrElt; /* 0 once merged into another part */
  int* EltLst;
  int NbrVoi, NbrVoiMax;
  int* ParVoi;
  int* CcoVoi;
  double SumWrk;
} ConnComp;

typedef struct S_Partition {
  int NbrElt, NbrEltMax;
  int* EltLst; /* increasing element numbers, from index 1 */
  int NbrCco, PrmCco;
  ConnComp* Cco; /* NbrCco + 1 records, record 0 unused */
  double SumWrk;
} Partition;

typedef struct S_MeshPartition {
  int Dim;
  int64_t Mrk;
  int NbrElt, NbrPar;
  int* EltPar; /* the caller's EltCol, not owned */
  int* EltCco;
  int64_t* EltMrk;
  Partition* Par; /* NbrPar + 1 records, record 0 unused */
  double SumWrk, ParWrk;
  double* EltWrk; /* the caller's, or null; not owned */
} MeshPart;

/* Records. */
MeshPart* Pnt_AllocMeshPartition(int Dim, int NbrPar, int NbrElt, int* EltCol, double SumWrk,
                                 double* EltWrk);
void Pnt_FreeMeshPartition(MeshPart* MshPar);
void Pnt_FreePartition(Partition* Par);
void Pnt_FreeConnectedComp(ConnComp* Cco);
void Pnt_InitPartition(Partition* Par);
void Pnt_InitConnectedComp(ConnComp* Cco);
void Pnt_AllocPartitionsElements(Partition* Par, int NbrElt);
void Pnt_ReallocPartitionsElements(Partition* Par, int NbrElt);
void Pnt_AllocPartitionsConnectedComp(Partition* Par, int NbrCco, int PrmCco);
void Pnt_AllocConnectedCompElt(ConnComp* Cco, int Nbe);
void Pnt_AllocConnectedCompVoi(ConnComp* Cco, int NbvMax);
void Pnt_ReallocConnectedCompVoi(ConnComp* Cco, int NbvMax);
void Pnt_SetPartitionsElementsList(int Imprim, MeshPart* MshPar);
/* 1 when no part exceeds the average by 1 % or more, else 0. */
int Pnt_PartitionsBalancingStatistics(int Imprim, MeshPart* MshPar);

/* Colouring: Mod 1 cuts in element order, 2 breadth first, 3 breadth first with restart. */
void Pnt_SubdomainColoring(int Mod, int Dim, int NbrNod, int NbrPar, int NbrElt, const int* EltLst,
                           const int* EltVoi, double ParWrk, const double* EltWrk, int* EltPar,
                           Partition* Par);
void Pnt_BasicColoring(int NbrPar, int NbrElt, double ParWrk, const double* EltWrk, int* EltPar,
                       Partition* Par);
void Pnt_BFSColoring(int Mod, int Dim, int NbrNod, int NbrPar, int NbrElt, const int* EltLst,
                     const int* EltVoi, double ParWrk, const double* EltWrk, int* EltPar,
                     Partition* Par);

/* Connected components of the parts and their merging. */
void Pnt_MergePartitionsConnectedComp(int Imprim, int NbrNod, MeshPart* MshPar, const int* Elt,
                                      const int* EltVoi, const double* EltWrk);
void Pnt_GetPartitionsConnectedComp(int Imprim, int NbrNod, int ParIdx, MeshPart* MshPar,
                                    const int* Elt, const int* EltVoi, const double* EltWrk);
void Pnt_ConnectedCompElementsAndNeighbors(int Imprim, int NbrNod, int Ite, int ParIdx,
                                           MeshPart* MshPar, const int* Elt, const int* EltVoi);
void Pnt_CorrectPartitionsConnectedComp(int Imprim, int ParIdx, MeshPart* MshPar,
                                        const double* EltWrk, int* NbrCor, int* NbrSkp);
void Pnt_AddNeighboringPartition(ConnComp* Cco, int idxPar, int idxCco);

/* Migration for balance, and the non-manifold rule of surface meshes. */
void Pnt_MigrateElements(int Imprim, int Dim, int NbrNod, int NbrElt, const int* Elt,
                         const int* EltVoi, MeshPart* MshPar);
void Pnt_MigrateElements3d(int Imprim, int Dim, int NbrNod, int64_t* Mrk, int NbrElt,
                           const int* Elt, const int* EltVoi, int64_t* EltMrk, MeshPart* MshPar);
void Pnt_NoManifoldOnTheSamePartition(int Imprim, int NbrElt, const int* Elt, const int* EltVoi,
                                      MeshPart* MshPar);

/* Mesh files. Crd holds three doubles per vertex (Crd[3*v + k]); Fac four ints per face. */
void Pnt_WriteMeshPartitions(const char* InpNam, int Mod, int Lvl, int Imprim, int Dim, int NbrNod,
                             int NbrVer, const double* Crd, int NbrElt, const int* Elt,
                             const int* EltVoi, const int* EltPar);
void Geo_WriteMeshFromArray(const char* FilNam, int Bin, int Imprim, int Dim, int NbrVer,
                            const double* Crd, const int* VerRef, int NbrTet, const int* Tet,
                            const int* TetRef, int NbrTri, const int* Tri, const int* TriRef,
                            int NbrEfr, const int* Efr, const int* EfrRef, int NbrRid,
                            const int* Rid);
/* Fac and FacRef are allocated here (malloc) and are the caller's to free. */
void Pnt_SetBoundaryFaces(int NbrElt, const int* Elt, const int* EltVoi, const int* EltRef,
                          int* NbrFac, int** Fac, int** FacRef);
void Pnt_SetInterfacesFacesMesh(int NbrVer, const double* Crd, int NbrElt, const int* Elt,
                                const int* EltVoi, const int* EltRef, int* NbrFac, int** Fac,
                                int** FacRef, int* NbrVfr, double** CrdVfr, int** VfrRef);

/* Parts spread into the volume from a partial assignment (EltRef 0 = none yet). */
void Pnt_PropagatePartitionsInsideTheVolume(int Imprim, int NbrPar, int Dim, int NbrNod, int NbrVer,
                                            const double* Crd, int NbrElt, const int* Elt,
                                            const int* EltVoi, int* EltRef, double SumWrk,
                                            double* EltWrk);

/* Vertex balls and edge shells: elements from index 1, edges Efr (three ints: two vertices and a
 * reference) with neighbours EfrVoi (three ints, two used), triangles and tetrahedra four ints.
 * Results from index 0 with room for siz entries; 0 when siz is too small (the stamps set are
 * then reset to 0, so Mrk must not be 0). A shell on the boundary counts negative and gives its
 * two boundary faces. The dynamic forms double their arrays (realloc) up to 64000 entries. */
int Geo_GetVertexBall1d(int iVer, int verEfrGrm, int64_t Mrk, const int* Efr, const int* EfrVoi,
                        int64_t* EfrMrk, int siz, int* bal, int* pos);
int Geo_GetVertexBall2d(int iVer, int verTriGrm, int64_t Mrk, const int* Tri, const int* TriVoi,
                        int64_t* TriMrk, int siz, int* bal, int* pos);
int Geo_GetVertexBall3d(int iVer, int verTetGrm, int64_t Mrk, const int* Tet, const int* TetVoi,
                        int64_t* TetMrk, int siz, int* bal, int* pos);
int Geo_GetVertexBallDynamic1d(int iVer, int verEfrGrm, int64_t Mrk, const int* Efr,
                               const int* EfrVoi, int64_t* EfrMrk, int* siz, int** balTab,
                               int** posTab);
int Geo_GetVertexBallDynamic2d(int iVer, int verTriGrm, int64_t Mrk, const int* Tri,
                               const int* TriVoi, int64_t* TriMrk, int* siz, int** balTab,
                               int** posTab);
int Geo_GetVertexBallDynamic3d(int iVer, int verTetGrm, int64_t Mrk, const int* Tet,
                               const int* TetVoi, int64_t* TetMrk, int* siz, int** balTab,
                               int** posTab);
int Geo_GetEdgeShell3d(const int* edgVer, int edgTetGrm, int64_t Mrk, const int* Tet,
                       const int* TetVoi, int64_t* TetMrk, int siz, int* shl, int* pos, int* bdyTet,
                       int* bdyFac);
int Geo_GetEdgeShellDynamic3d(const int* edgVer, int edgTetGrm, int64_t Mrk, const int* Tet,
                              const int* TetVoi, int64_t* TetMrk, int* siz, int** shlTab,
                              int** posTab, int* bdyTet, int* bdyFac);
int Geo_GetEdgeShellFromBall3d(const int* Tet, const int* verEdg, int nbtBal, const int* tetBal,
                               int sizShl, int* tetShl, int* posShl);

/* The entry: colouring, component correction, migration, reports. */
void Pnt_SetPartitionsFromRenumbering(int Imprim, int Lvl, int Mod, int NbrPar, int Dim, int NbrNod,
                                      int NbrVer, const double* Crd, int NbrElt, const int* Elt,
                                      const int* EltVoi, int* EltCol, double SumWrk,
                                      double* EltWrk);

#ifdef __cplusplus
}
#endif

#endif
