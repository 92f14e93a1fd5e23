// Recovery of a boundary edge of a forced layer's surface by swaps around one of its ends.
// Kernel routine, every argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Makes (ip1, ip2) an edge of the boundary surface, turning around ip1: each pass takes the
   surface ball of ip1 (from fbase(lpoib(ip1)), room 300) and swaps the first ball edge opposite
   ip1 that crosses the wanted one, by a boundary-edge swap, or, when that is refused and the
   triangle across closes a quadrilateral on ip2, by element swaps drawn at random in the edge's
   shell (room 1000). New tetrahedra get ledg1 1 and become the base of their vertices; their
   boundary faces the fbase of theirs. ierro 0 when the edge is there on return, 1 when no swap
   helps or 20 swaps were made; every swap is kept. An end that is no boundary point, ends that
   coincide (code 4) or a ball or shell that cannot be taken (code 8) end the run. */
void forbdryedg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, const int* mface, const int* melem,
                const int* medge, const int* npoi0, const int* npoin, const int* nboun,
                const int* nface, int* nelem, const double* coord, const int* bconi,
                const double* bconr, const int* nsurf, const int* bsurf, int* intmat, int* esuel,
                int* bface, const int* lfasu, int* fsufa, const int* lpoib, int* base, int* fbase,
                const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* velem,
                double* qelem, double* aface, double* qface, const int* colpoi, const int* coltet,
                const int* ip1, const int* ip2, const int* nedbl, const int* inpoed,
                const int* ihshe, int* ledg1, int* ierro);

#ifdef __cplusplus
}
#endif
