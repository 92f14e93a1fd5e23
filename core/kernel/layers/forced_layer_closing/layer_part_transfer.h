// The layer part of a forced boundary layer: what the construction created, written to its
// part file, and the edges of the new layer surface listed and hashed. Kernel routines, every
// argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Numbers the live triangles above nfac0 or of a layered reference (blref 1) in ledg1, the
   live tetrahedra above nele0 in ledg2 and the points they use in ledg3 (nfabl, ntebl counting
   the first two), writes "blmesh.part1.meshb", and lists in inpoed/ledge the edges of the
   created layer-surface triangles (reference irefnew + r with blref(r) = 1): an edge between
   two of them once with 0, a border edge with 1. The list is hashed in slot ihshe with
   max(1, nedbl / 10) heads; ihshf = 0. A full list or no slot ends the run (code 2), an edge
   the slot refuses too (code 4), a file that cannot be written (code 14). */
void transblmsh(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, const int* npoin, const int* nelem, const int* nface,
                const int* nboun, const int* npoi0, const int* nele0, const int* nfac0,
                const int* nbou0, const double* coord, const int* intmat, const int* esuel,
                const int* bface, const int* fsufa, const int* lfasu, const int* bconi,
                const double* bconr, const int* colpoi, const int* coltet, const double* velem,
                const int* nsurf, const int* blref, const int* irefnew, const int* mfabl,
                int* nfabl, int* bfabl, int* fsubl, int* lfabl, const int* mtebl, int* ntebl,
                int* tetbl, int* esubl, int* colbl, const int* medge, int* nedbl, int* inpoed,
                int* ledge, double* metbl, int* ihshe, int* ihshf, int* ledg1, int* ledg2,
                int* ledg3, double* tetmet, int* vpoin, int* ierro);

#ifdef __cplusplus
}
#endif
