// The kernel's access to the CAD model held by a mesh record: projection onto and evaluation of
// CAD faces and edges, and the localisation of the whole boundary on the model. Kernel
// convention: the mesh handle izor first, every argument by address, the status last (0 on
// success). A record whose imsh is 0 counts as absent.
//
// This build links no CAD library, so no model can be opened: every service checks its record
// and answers as the model-less case says. A record that does carry model handles gets the
// failure of the step the library would have run (the inversion, the evaluation).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the CAD library is available in the build. Otherwise prints
   "  CAD reprojection not active." and returns 0 (always, in this build). */
int dravik_CheckEgadsLib(void);

/* Projects coon(3) onto CAD face isurf; iguess = 1 starts from (u, v) = bconr(1:2). On success
   coon, bconr(1:2) and the oriented unit normal bconr(3:5) are written. ierro: 1 no record,
   2 no CAD face (ncadsrf < 1), 3 no face handles, 4 no sense array, 5 isurf outside
   1..ncadsrf, 6 inversion failed, 7 evaluation failed. Outputs keep their values on failure. */
void cad_projsurf(int64_t* izor, const int* isurf, const int* iguess, double* bconr, double* coon,
                  int* ierro);
/* Evaluates face isurf at bconr(1:2): coon and the normal bconr(3:5); ierro 1 on any failure. */
void cad_evalsurf(int64_t* izor, const int* isurf, double* bconr, double* coon, int* ierro);
/* Projects coon onto CAD edge iedge: coon and the curve parameter bconr(1); ierro 1 on any
   failure. */
void cad_projline(int64_t* izor, const int* iedge, double* bconr, double* coon, int* ierro);
/* Evaluates edge iline at u into coon; ierro 1, with " null mesh ", " null ncadedg ",
   " null cadedg " or " invalid line  <n> " for a missing record or edge. */
void cad_evalline(int64_t* izor, const int* iline, const double* u, double* coon, int* ierro);

/* Localises every boundary point on the model (CAD face and (u, v) of surface points, CAD edge
   and parameter of line points): lpcad, lfail, ldist per boundary point. ierr 1, with nothing
   done, when the record holds no model, nboun is not the record's count, an array is missing or
   the CAD library is not available; else 0. */
void dravik_updatecad(int64_t* izor, const int* nboun, int* lpcad, int* lfail, double* ldist,
                      int* ierr);

#ifdef __cplusplus
}
#endif
