// Polynomials in two and three variables in the monomial basis, stored as jagged arrays: a
// poly3d is indexed [power of x][power of y][power of z]; a two-variable polynomial is a poly3d
// of one slice ([0][i][j]) and a one-variable one a poly3d of one slice and one row ([0][0][i]).
// The degree is not stored: every call passes the degree used at allocation. Nothing here keeps
// state, so distinct polynomials may be used from any number of threads.
#pragma once

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double** poly2d;
typedef double*** poly3d;
typedef int int3d[3];

/* Zero-filled polynomial; null for a dimension outside 1..3. */
poly3d AllocPol(int dim, int deg);
poly2d AllocPol2D(int deg);
poly3d AllocPol3D(int deg);
/* Release every block, clearing the released slots; a null polynomial or a dimension outside
   1..3 releases nothing. Return 1. */
int FreePol(int dim, int deg, poly3d pol);
int FreePol2D(int deg, poly2d pol);
int FreePol3D(int deg, poly3d pol);

/* Nested Horner evaluation; 0 for a dimension outside 1..3. */
double EvalPolHorner(int dim, int deg, poly3d pol, double* crd);
double EvalPol1DHorner(int deg, double* pol, double x);
double EvalPol2DHorner(int deg, poly2d pol, double* crd);
double EvalPol3DHorner(int deg, poly3d pol, double* crd);

/* dpol (degree deg - 1) = d pol / d variable cmp (0 x, 1 y, 2 z), in dimension 2 or 3. A
   component the dimension lacks ends the run (failed operator). Returns 1. */
int DerivPol(int dim, int cmp, int deg, poly3d pol, poly3d dpol);
int DerivPol3Dx(int deg, poly3d pol, poly3d dpol);
int DerivPol3Dy(int deg, poly3d pol, poly3d dpol);
int DerivPol3Dz(int deg, poly3d pol, poly3d dpol);

/* Mean absolute coefficient (a size, not a value); dimension 2 or 3, else the run ends
   (invalid usage). */
double gpk_EvalPol(int dim, int deg, poly3d pol);
/* Nodes of the degree-k Lagrange simplex of dimension dim; 0 for k < 0 or another dim. */
int gpk_NbrNodePk(int dim, int k);

/* The polynomial on one line (debugging). Return 1. */
int PrintPol(int dim, int deg, poly3d pol);
int fPrintPol(FILE* f, int dim, int deg, poly3d pol);

#ifdef __cplusplus
}
#endif
