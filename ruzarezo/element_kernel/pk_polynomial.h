// Polynomials through the nodal values of a Lagrange element, a small dense elimination,
// coefficient lists with their exponents, and accessors of meshes kept in strided record arrays.
// Nothing here keeps state: every call works in its own scratch or in the caller's arrays.
#pragma once

#include "ruzarezo/log_simplex/polynomial.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int int1d[1];
typedef double double2d[2];
typedef double double3d[3];
typedef double double4d[4];

/* pol (degree deg, allocated by the caller) = the polynomial in dim variables that takes sol[n]
   at node n: Crd holds one real per node in one variable, three per node (the first dim used) in
   two and three. Returns 1. A node count other than the monomial count prints its message and
   returns 0, leaving pol untouched; a dimension outside 1..3 ends the run (failed operator). */
int gpk_makePoly(int dim, int deg, int nbrNod, double* Crd, double* sol, poly3d pol);
/* The same in three variables, after clearing pol. */
int gpk_makePoly3D(int ord, int nbrNod, double3d* Crd, double* sol, poly3d pol);

/* Sol = Mat^-1 Ima for the dim x dim matrix Mat (rows of dim reals, row after row), by
   elimination with the first nonzero pivot; Mat and Ima are left unchanged. Returns 1; 0,
   leaving Sol unwritten, when a column has no nonzero entry on or below the diagonal. */
int PivGaussSAVE(int dim, double* Mat, double* Ima, double* Sol);

/* polOut (three variables, degree deg) from the list valPol / powPol of the degree's monomial
   count; ConvertCustom lists pol's coefficients in the monomial order. Return 1. */
int ConvertPol(int deg, double* valPol, int3d* powPol, poly3d polOut);
int ConvertCustom(int deg, poly3d pol, double* valPolOut, int3d* powPolOut);

/* i!: 1 for i <= 0, 0 above 12 where it leaves an int. */
int factor(int i);

/* Record iDbl of the n records spread evenly from dblIni to dblEnd (the last record); dblIni
   when n = 1. */
double* gpk_getDouble(int n, double* dblIni, double* dblEnd, int iDbl);
int* gpk_getIndex(int n, int* IdxIni, int* IdxEnd, int iIdx);
/* Crd[n] = the three reals of vertex idxEnt[n] (1-based), n < nbrNodEnt. */
void gpk_getLocalCrd(int NbrCrd, double* crdIni, double* crdEnd, int nbrNodEnt, double3d* Crd,
                     int* idxEnt);
/* Every vertex into Crd, every element's first nbrNodEnt integers into Ent, packed. */
void gpk_getGlobalMesh(int nbrVer, double* crdIni, double* crdEnd, double3d* Crd, int nbrEnt,
                       int nbrNodEnt, int* EntIni, int* EntEnd, int* Ent);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace dravik::detail {
// Prints text on standard output and ends the run as a failed operator.
[[noreturn]] void fail_operator(const char* text);
// pols[q] (degree deg in dim variables) through the values rhs[q n ... q n + n - 1] at the n nodes
// Crd (one real per node in one variable, three in two and three), one factorisation for all;
// n must be the monomial count.
void interpolate_many(int dim, int deg, int n, const double* Crd, int nrhs, const double* rhs,
                      poly3d* pols);
}  // namespace dravik::detail
#endif
