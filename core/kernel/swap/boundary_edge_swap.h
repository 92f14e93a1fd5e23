// Swap of an edge of the boundary surface: the two boundary triangles of the edge become the two
// triangles on the other diagonal of their quadrilateral, and the open shell of tetrahedra
// behind them is re-triangulated by the anisotropic edge swap (aisoswap3def). The triangle
// vertices, their neighbour triples, qualities and areas, the owners of the faces, the new
// tetrahedra's boundary entries and the mesh record's edge hash are kept in step; the triangles
// keep their numbers and references. Kernel routine: every argument by address, 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Swaps the boundary edge (ipoi1, ipoi2) of the triangles iface and iface2 (iface owned by
   bface(4, iface)). icrit 1 judges the triangles in met(6, npoin) first: neither new one may be
   worse than either old one (qface, as qualfa gives it); the shell is judged by icrit and
   htar2 (its height test when > 0). ierro: 0 swapped (new tetrahedra after the old nelem);
   1 edge or triangles not found as expected; 2 a new triangle worse; 3 the shell not swapped
   (imem 1 when for lack of room); 4 the new edge already in the edge hash. A refused swap
   changes nothing. stat(1:nstat) is cleared and stat(5) set to 10. Topology found
   inconsistent ends the run (code 8). */
void swapfrq(int64_t* ifea, const int* ndimn, const int* nnode, const int* melem, const int* mface,
             const int* mpoin, const int* mboun, const int* ipoi1, const int* ipoi2,
             const int* iface, const int* iface2, const int* npoin, int* nelem, const int* nface,
             const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu,
             int* tmark, const double* met, double* volel, double* quael, double* helem,
             double* aface, double* qface, int* leswp, const int* icrit, const double* htar2,
             int* imem, const int* nstat, int* stat, int* ierro);

#ifdef __cplusplus
}
#endif
