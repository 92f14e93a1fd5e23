// Edges of a tetrahedron or triangle ordered by length, and the small in-place sorts behind
// them. Kernel routines: every argument by address, arrays 1-based; coordinates with leading
// dimension ndimn (missing components read as 0), metrics packed with leading dimension 6.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* length(6): the edges of the tetrahedron intmat(1:4) measured by law idist, longest first;
   lnoed(2,6) their local vertex pairs in the same order. */
void clasedg(const int* ndimn, const int* npoin, const double* coord, const double* met,
             const int* intmat, double* length, int* lnoed, const int* idist);
/* length(3): the squared Euclidean lengths of the edges (2,3), (3,1), (1,2) of the triangle
   bface(1:3), shortest first; lnoed(2,3) their local pairs. */
void clasedgf(const int* ndimn, const int* npoin, const double* coord, const int* bface,
              double* length, int* lnoed);
/* length(3): the edges (2,3), (1,3), (1,2) of the triangle bface(1:3) measured by law idist,
   longest first; idx(3) the permutation, lnoed(2,3) the local pairs in that order. */
void clasedgfr(const int* ndimn, const int* npoin, const double* coord, const double* met,
               const int* bface, double* length, int* lnoed, int* idx, const int* idist);
/* Sorts d(1:n) in place, decreasing when dir = 0 and increasing otherwise, moving idx(1:n)
   along. */
void edgsort(const int* dir, const int* n, double* d, int* idx);
/* The same sort on integers. */
void isort(const int* dir, const int* n, int* d);
/* Puts three reals in increasing order. */
void sortr3(double* p0, double* p1, double* p2);

#ifdef __cplusplus
}
#endif
