// Removal of flagged slivers after a generation: each is re-meshed away by the generalised edge
// removal of the swap kernel, and a sliver that sits on two boundary triangles can be cut off
// the surface by swapping their shared edge. Every argument by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Up to 11 cycles: the live elements with slver = 1 are listed in lefro and each still live
   one is handed to kr_swapgen (no point or boundary point may be added: the current npoin and
   nboun are its capacities). New elements get their sliver flags and become the base of their
   vertices; the emptied ones go to lefre(nfree+1:) (at most melem entries). A cycle that lists
   or re-meshes nothing ends the cycles. fxsurf(1:nsurf) is set to 1; qemax of the option record
   is left at -1. "box-std.meshb" is written only when the kernel debug flag is set. lpfro and
   the background arrays are not read. */
void kr_remsliver(const int* niopt, int* iiopt, double* diopt, int64_t* izor, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* nnmet,
                  const int* melem, const int* mface, int* npoin, int* nelem, int* nface,
                  int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
                  int* fsufa, int* bconi, double* bconr, const int* nsurf, int* fxsurf, int* lpoib,
                  int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                  int* conpo, int* coltet, double* velem, double* qelem, double* helem,
                  double* aface, double* qface, int* nfree, int* lefre, const int* iback,
                  const int* npobk, const int* nelbk, const int* nfabk, const double* coobk,
                  const double* metbk, const double* gerbk, const int* intbk, const int* esubk,
                  const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                  int* marbk, int* tmrbk, int* fmrbk, const int* mesup, int* elsup, int* ilsup,
                  const int* mfsup, int* fasup, int* ifsup, int* slver, int* lpfro, int* lefro);

/* The boundary triangles iface and iface2 share the edge (ipoi1, ipoi2) and are two faces of the
   sliver ieslv; the sliver's other two faces become the boundary: iface takes b (the far vertex
   of iface2) for ipoi1, iface2 takes a (the far vertex of iface) for ipoi2, their areas and
   qualities, face links and the edge hash follow, the elements of elsup(1:nesup) that faced the
   sliver own the new triangles, and ieslv is deleted. ierro 0 on success, 1 when the edge is not
   held once by iface and its partner, 4 when (a, b) is already in the edge hash: nothing changed
   then. A partner other than iface2, a hash that cannot be updated, a face that matches neither
   new triangle or a broken neighbourhood afterwards ends the run (code 8). */
void swapfrsliver(int64_t* izor, const int* ndimn, const int* nnode, const int* nelem,
                  const int* nface, const int* npoin, const int* ipoi1, const int* ipoi2,
                  const int* iface, const int* iface2, const double* coord, int* intmat, int* esuel,
                  int* bface, int* fsufa, const int* lfasu, const int* ieslv, const int* nesup,
                  const int* elsup, const double* met, double* aface, double* qface, int* ierro);

#ifdef __cplusplus
}
#endif
