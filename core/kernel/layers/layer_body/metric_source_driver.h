// The layer metric of a whole background mesh: the wall body and its normals, the wall's
// surface metric imposed with the first layer height on the wall points of the mesh, and the
// layer law over the wall distance of every background point. Kernel routine, every argument
// by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the body of the surfaces with blref 1 (bfabo, fsubo, lfabo, bfnor, rfabo, the layer
   records and colpoi 1 at its vertices) and its normals; met of each wall point is intersected
   with the wall metric turned onto its normal and given the height blsiz of that normal across;
   metbk (log form on entry and on return) is intersected with the layer metric of growth 1.2
   from sizlay(1) over the distance to the body. rfabo is left negated. Without a body face
   nothing but the body preparation happens. "surf.solb" and "surf.meshb" (the metric and the
   body) are written only under the kernel debug flag. iback, rfabk, marbk, tmrbk and fmrbk are
   not read. More body faces than mfabo end the run with code 2. */
void kr_blsrcinit(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin,
                  int* nboun, int* nface, int* nelem, double* coord, int* lpoib, int* bconi,
                  double* bconr, double* met, int* bface, int* fsufa, int* lfasu, int* intmat,
                  int* esuel, int* nsurf, int* blref, int* ndomn, int* tagvol, int* mark,
                  int* pmark, int* tmark, int* fmark, int* colpoi, int* coltet, int* nlayer,
                  double* sizlay, int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo,
                  int* bfnor, double* rfabo, int* mldat, int* mplay, int* mlnor, int* nlcob,
                  int* nplay, int* nlnor, int* bldat, int* bllnk, int* blprv, int* blnxt,
                  double* blnor, double* blsiz, double* blfac, int* blcob, int* iback, int* npobk,
                  int* nelbk, int* nfabk, double* coobk, double* metbk, int* gerbk, int* intbk,
                  int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
                  int* tmrbk, int* fmrbk);

#ifdef __cplusplus
}
#endif
