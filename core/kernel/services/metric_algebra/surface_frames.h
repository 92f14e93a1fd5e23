// Frames of surface metrics: rotations that carry a metric or a vector from one normal to
// another, the rescaling of a surface metric in the frame of its normal (its size across the
// surface follows its sizes along it), and small frame tools (3x3 inversion, change of basis).
// Kernel routines, arguments by address; eigenvector sets and frames 3x3 by columns.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* rvec = vec rotated about the unit axis by the angle of cosine ct and sine st. */
void kr_rotvec(const double* ct, const double* st, const double* axis, const double* vec,
               double* rvec);
/* reigvec = eigvec (one vector, or the three columns) turned by the rotation that takes normv
   onto normu; unchanged for parallel, opposite or null normals. */
void kr_rotmetvec(const double* normu, const double* normv, const double* eigvec, double* reigvec);
void kr_rotmet(const double* normu, const double* normv, const double* eigvec, double* reigvec);
/* met = surfmet turned by the rotation that takes zaxis onto normu (both unit); otherwise a
   copy, with ierro = 1 and a message unless both directions are null. */
void kr_alignsurfmet2(const double* zaxis, const double* normu, const double* surfmet, double* met,
                      int* ierro);
/* metsca = inpmet (its logarithm when ilog is 1) with its size along the normal set to its
   smallest tangential size; metsca may be inpmet; a normal not of unit length leaves it. */
void kr_scalesrfmetric(const int* idiag, const int* ilog, const double* pnorm, const double* inpmet,
                       double* metsca);
/* Scales, in place, the metrics of the surface boundary vertices (kind 2 or more) and of the
   background boundary vertices of kind 2, after saving every background boundary vertex's
   metric in srfbk(6, npobk). */
void kr_doscalesrfmetric(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                         const int* npoin, const int* nboun, const double* coord, const int* lpoib,
                         const int* bconi, const double* bconr, double* met, const int* npobk,
                         const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                         const int* bcibk, const double* bcrbk, double* metbk, double* srfbk,
                         const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                         const int* fmrbk, const int* marbk);
/* The opposite scaling: the size along the normal becomes the largest tangential size, on
   every boundary vertex. */
void kr_scalenmet(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nboun, const double* coord, const int* lpoib,
                  const int* bconi, const double* bconr, double* met);

/* fremat = the frame of uvec (the x axis for a null uvec) as rows; invmat its inverse. */
void kr_pointframe(const double* uvec, double* fremat, double* invmat, int* ierro);
/* invmat = mat^-1 (3x3 by columns); ierro = 1 with a message for a singular matrix. */
void invmat33(const double* mat, double* invmat, int* ierro);
void kr_unitframe(double* eigvec);
/* metout = P^T M P, packed, with P = invmat (its columns p1, p2, p3). */
void kr_mapmetric(const double* metin, const double* invmat, double* metout);
/* vecout = P vecin. */
void kr_mapvec(const double* vecin, const double* invmat, double* vecout);

#ifdef __cplusplus
}
#endif
