// Boundary-triangle measures with the surface metrics turned to the face: a surface vertex's
// metric is designed in its own tangent plane, so before it measures a face its normal axis is
// rotated onto the face normal. Kernel routines, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Area aface, raw quality quafa (2 sqrt(3) for the equilateral triangle) and unit normal
   rface(3) of the triangle bface(1:3), in the mean of its vertex metrics, those of surface
   vertices (bconi(4,ib) = 2) rotated from their normal bconr(3:5,ib) to rface when imap = 1.
   A degenerate triangle: quafa 1e30 and ierro 1 (aface 0 and rface 0 when it is flat in
   space). icrit is not read. */
void kro_quafacmap(const int* icrit, const int* imap, const int* ndimn, const int* nnode,
                   const int* nnmet, const int* nconi, const int* nconr, const int* npoin,
                   const int* nboun, const int* bface, const double* coord, const int* lpoib,
                   const int* bconi, const double* bconr, const double* metric, double* aface,
                   double* quafa, double* rface, int* ierro);

#ifdef __cplusplus
}
#endif
