// A stand-alone check of the neighbour database against the cavity operator: one boundary
// vertex inserted at the centre of the first boundary face, the mesh written, the vertex's ball
// taken and re-inserted, the mesh written again, and the run ended (exit code 3). Kernel
// routines: every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Prints the database, inserts the centroid of face 1 as a surface point (normal of the face),
   checks the face links (" check face "), writes "ite1.meshb", re-inserts the point into its
   ball, writes "ite2.meshb" and ends the run with the normal-end code. */
void kr_validation(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                   int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                   const double* htar2, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, const int* nsurf, const int* fxsurf, const int* blref,
                   const int* iblmet, const int* colpoi, int* coltet);
/* Entry points kept for their callers; they do nothing. */
void kr_vfrontal(void);
void kr_inifront(void);

#ifdef __cplusplus
}
#endif
