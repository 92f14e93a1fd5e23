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
   worse than either old one beyond rounding (qface, as qualfa gives it); the shell is judged
   by icrit and htar2 (its height test when > 0). ierro: 0 swapped (new tetrahedra after the
   old nelem); 1 edge or triangles not found as expected; 2 a new triangle worse; 3 the shell
   not swapped (imem 1 when for lack of room); 4 the new edge already in the edge hash. A
   refused swap changes nothing. stat(1:nstat) is cleared and stat(5) (when it exists) set to
   10. The new triangles' qface and aface are their qualfa values whatever icrit judges the
   shell. Topology found inconsistent ends the run (code 8). */
void swapfrq(int64_t* ifea, const int* ndimn, const int* nnode, const int* melem, const int* mface,
             const int* mpoin, const int* mboun, const int* ipoi1, const int* ipoi2,
             const int* iface, const int* iface2, const int* npoin, int* nelem, const int* nface,
             const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu,
             int* tmark, const double* met, double* volel, double* quael, double* helem,
             double* aface, double* qface, int* leswp, const int* icrit, const double* htar2,
             int* imem, const int* nstat, int* stat, int* ierro);

/* swapfrq without the edge hash (ifea is not read), rejecting with other codes: ierro 1 also
   for triangles of different references and for a shell not swapped; with icrit 1 (the old and
   new vertex triples and qualities printed) 10 / 11 when the first / second new triangle is
   worse; 13 when a new triangle's unit normal makes a dot product below 0.1 with the vertex
   normal bconr(3:5, lpoib(v)) of one of its vertices, or the code of getnrm for a degenerate
   one. */
void swapfrqnew(int64_t* ifea, const int* ndimn, const int* nnode, const int* nconr,
                const int* melem, const int* mface, const int* mpoin, const int* mboun,
                const int* ipoi1, const int* ipoi2, const int* iface, const int* iface2,
                const int* npoin, int* nelem, const int* nface, const double* coord, int* intmat,
                int* esuel, int* bface, int* fsufa, const int* lfasu, const int* lpoib,
                const double* bconr, int* tmark, const double* met, double* volel, double* quael,
                double* helem, double* aface, double* qface, int* leswp, const int* icrit,
                const double* htar2, int* imem, int* ierro);

/* The boundary-edge swap by volume alone (icrit, the caller's variable, is set to 0), with no
   metric, face measures or hash: the second triangle is the one across the edge from iface.
   ierro 1 when the triangles do not share the edge once, have different references or the
   shell is not swapped; after a swap the code of the last chkvoi check of the new
   tetrahedra. A bad owner of iface or an edge it does not hold ends the run (code 8). */
void swapfr(const int* ndimn, const int* nnode, const int* melem, const int* mface,
            const int* mpoin, const int* mboun, const int* ipoi1, const int* ipoi2,
            const int* iface, const int* npoin, int* nelem, const int* nface, const double* coord,
            int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu, int* tmark,
            double* volel, double* quael, double* helem, int* leswp, int* icrit,
            const double* htar2, int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
