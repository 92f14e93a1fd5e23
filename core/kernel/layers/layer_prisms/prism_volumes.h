// Validity of a boundary-layer element given as six vertex numbers: a prism over a wall face
// (base 1-3, top k+3 over base k) whose tops may have merged into a pyramid or a tetrahedron.
// Volumes are six times the signed volume, positive when the fourth vertex lies on the side of
// the right-hand normal of the first three. Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Classifies the element by coincidences of its tops and rewrites prism(6) in place: typ 1
   prism (unchanged); 2 pyramid, base quadrilateral in 1..4, apex in 5, 0 in 6; 3 tetrahedron
   in 1..4, 0 in 5 and 6. */
void cmpprism(int* prism, int* typ);
/* cmpprism, then the volumes of the element's fixed split into volel(3) (0 for unused
   entries); iroff 1 when one is not positive. */
void genvol(const int* ndimn, const int* npoin, const double* coord, int* prism, int* typ,
            double* volel, int* iroff);
/* A true prism: tetrahedra (1,2,3,4), (5,3,4,6), (4,2,3,5) by position. */
void volprism(const int* ndimn, const int* npoin, const double* coord, const int* prism,
              double* volel, int* iroff);
/* A pyramid prism(1..4) base, prism(5) apex: (1,2,3,5) and (1,3,4,5) into volel(1..2). */
void volpyram(const int* ndimn, const int* npoin, const double* coord, const int* prism,
              double* volel, int* iroff);
/* volprism; idiag 1 also writes the six points and the three tetrahedra to "prisme1.meshb". */
void volprism2(const int* ndimn, const int* npoin, const double* coord, const int* prism,
               double* volel, int* iroff, const int* idiag);

#ifdef __cplusplus
}
#endif
