// The direction that sees a set of unit face normals best (the largest smallest dot product:
// the axis of the smallest cap holding them all), and the mirroring of normal lists in a
// symmetry plane.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* rnopo = the most-normal direction of the nnrmal columns of rnrmal(ndimn, .). ierro 0; 1 when
   some normal (the last one: ifaer) is not strictly seen, the direction still returned; 2 when
   the result is worse than the reference iteration's by more than 0.01 rad (rnopo zero); 3 when
   nnrmal is outside 1..800 (rnopo zero, nothing else read). ipoin 0 prints a line per normal. */
void mostnormal(const int* ndimn, const int* nnode, const int* ipoin, const double* coop,
                const int* nnrmal, const double* rnrmal, double* rnopo, int* ifaer, int* ierro);
/* Appends to rnorm(3, mnor) the mirror images of its nnor normals in the plane of the triangle
   bfsym(3) with unit normal rfsym, and doubles nnor. A list without room ends the run (code 2)
   after the mirrors that fit. */
void addsymnor0(const int* nnode, const int* npoin, const double* coord, const int* bfsym,
                const double* rfsym, const int* mnor, int* nnor, double* rnorm);
/* The same with the plane of boundary face ifsym (bface, rface). */
void addsymnor(const int* nnode, const int* npoin, const int* nface, const int* bface,
               const double* coord, const double* rface, const int* ifsym, const int* mnor,
               int* nnor, double* rnorm);

#ifdef __cplusplus
}
#endif
