// Meshes of Lagrange elements as a whole: vertex-to-element balls, the global node array of a
// degree-k triangle mesh, degrees of freedom of a continuous degree-k solution on a viewer-format
// mesh, and the shock flags of elements a known discontinuity of a test function crosses.
#pragma once

#include "utils/nub_interface/nub_object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Triangles of each vertex: those of vertex v are Bal[PtrBal[v - 1] .. PtrBal[v] - 1], PtrBal
   holding NbrVer + 1 entries, the triangles being the strided records TriIni .. TriEnd. */
void gpk_GetVer2Tri(int NbrVer, int NbrTri, int* TriIni, int* TriEnd, int* PtrBal, int* Bal);
/* Tetrahedra of each vertex: Bal[PtrBal[v] .. PtrBal[v + 1] - 1] (NbrVer + 2 offsets), from
   idxTet (four integers per tetrahedron, tetrahedron t at 4t). */
void GetVer2Tet(int NbrVer, int NbrTet, int* idxTet, int* PtrBal, int* Bal);
/* The degree-ordMsh node array of the triangle mesh CrdMsh (vertex v at 3v) / idxEnt (triangle e
   at 3e): vertices keep their numbers, every other node is created once, the nodes of a shared
   edge by the lower-numbered triangle. CrdTot: node n at 3n; idxTriTot: triangle t's nbrEntNod
   nodes from t nbrEntNod on. Returns 1. */
int gpk_WritePkMesh2D(int nbrVer, double* CrdMsh, int nbrEnt, int* idxEnt, int ordMsh,
                      int nbrEntNod, double* GeoMsh, double* CrdTot, int* idxTriTot,
                      int* nbrVerTot);

/* Degrees of freedom of a continuous degree-ordSol solution on the mesh's triangles (2D) or
   tetrahedra (3D); shkMod 1 leaves out the flagged elements (EntFlg[e - 1] != 0), any other
   nonzero shkMod all of them. 0 after a message for another dimension. Degree 0: one value per
   element. */
int gpk_Dof(NubObject* iMsh, int ordSol, int shkMod, int* EntFlg);
int gpk_Dof2D(NubObject* iMsh, int ordSol, int shkMod, int* triFlg);
int gpk_Dof3D(NubObject* iMsh, int ordSol, int shkMod, int* tetFlg);

/* flg[e] (e = 1 .. nbrEnt, flg[0] = 0) = maxFlg for the elements the discontinuity of test
   function ifun separates, maxFlg - 1 .. 1 for the rings around them. Returns 1. */
int gpk_FlagDiscontinuityMsh(int dim, int ifun, int nbrVer, double* GeoMsh, double* CrdMsh,
                             int nbrEnt, int ordTet, int nbrNodEnt, int* idxTet, int nbrNodSol,
                             double* GeoSol, int* flg, int maxFlg);
/* Spreads the flags entFlg[e - 1] ring by ring over the elements idxEnt (nbrNodEnt nodes each,
   from the first element), each ring one below the one it touches. */
void gpk_ExpendFlag(int dim, int nbrVer, int nbrEnt, int nbrNodEnt, int* idxEnt, int* entFlg,
                    int maxFlg);

#ifdef __cplusplus
}
#endif
