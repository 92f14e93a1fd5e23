// Area and quality of triangles: the Euclidean area, and in the mean of the three vertex
// metrics the longest edge times the half-perimeter over the area (raw values, 2 sqrt(3) for
// the equilateral triangle and never below it; 1e30 for a triangle degenerate in either).
// Criteria icrit up to 2 all select that measure. Kernel routines: every argument by address;
// slots with bface(1,f) <= 0 are left untouched.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void qualfa(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
            const int* nface, const int* ifac0, const int* ifac1, const int* bface,
            const double* coord, const double* metric, double* aface, double* quafa,
            const int* icrit);
/* One triangle bface(1:3); aface and quafa scalars; metric(6,*). */
void qualfa0(const int* ndimn, const int* nnode, const int* npoin, const int* bface,
             const double* coord, const double* metric, double* aface, double* quafa,
             const int* icrit);
/* As qualfa; quamx = 1e30, the value given to degenerate triangles. */
void qualfa2(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
             const int* nface, const int* ifac0, const int* ifac1, const int* bface,
             const double* coord, const double* metric, double* aface, double* quafa, double* quamx,
             const int* icrit);
/* Areas of the faces ifac0..ifac1, with the running extremes amin, amax of the positive ones. */
void airfa(const int* ndimn, const int* nnode, const int* npoin, const int* nface, const int* ifac0,
           const int* ifac1, const int* bface, const double* coord, double* aface, double* amin,
           double* amax);
void airfaloc(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const int* ifac0, const int* ifac1, const int* bface, const double* coord,
              double* aface);

#ifdef __cplusplus
}
#endif
