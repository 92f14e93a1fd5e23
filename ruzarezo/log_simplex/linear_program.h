// The small linear programs of the log-simplex metric (minimise c.x subject to A x >= b, x free,
// from a feasible x0), the dense 2x2 and 3x3 matrix routines beside them and the sample
// directions. Matrices are arrays of row pointers, indices from 0. Every call owns only the
// work arrays it allocates and releases; nothing is kept between calls.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Returns 1 with the solution in x (x is left alone when no pivot improves x0), or 0 when x0
   violates a constraint. */
int Simplexe(int m, int n, double** A, double* b, double* c, double* x0, double* x);
/* The earlier solver without the feasibility guard: x = x0 + displacement after every pivot. */
int SimplexeSAVE(int m, int n, double** A, double* b, double* c, double* x0, double* x);

/* Smallest (largest) of V[0..n-1] and its first index; n < 2 gives V[0] at 0. Return 1. */
int Min(int n, double* V, double* m, int* p);
int Max(int n, double* V, double* m, int* p);

int MatProd(int Ni, int Nj, int Mi, int Mj, double** A, double** B, double** P);
int InvMat(double** A, double** B);
int TransMat(int Ni, int Nj, double** A, double** B);
int MatVecProd(int Ni, int Nj, double** A, double* b, double* c);
/* 0, invMat untouched, when |det| < 1e-15. */
int InvMat3D(double Mat[3][3], double invMat[3][3]);
/* Symmetric 2x2: eigVal diagonal (ascending), eigenvectors as columns of eigVec; 0 after a
   message for complex or defective cases. */
int Eig(double** Mat, double** eigVal, double** eigVec);
int MatProd3D(double A[3][3], double B[3][3], double Q[3][3]);
/* A = R D R^T from the upper triangle of A: R unit eigenvector columns, D diagonal ascending. */
int Eig3DJacobi(double A[3][3], double R[3][3], double D[3][3]);

int MatPrint(int Ni, int Nj, double** A);
int MatPrintint(int Ni, int Nj, int** A);
int VecPrint(int Ni, double* V);
int VecPrintint(int Ni, int* V);

/* Sample directions: 21 unit vectors of the upper half circle, and 60 points of the unit
   sphere with the outward triangles (1-based rows) of their convex hull. */
extern const double gpk_msh_crd2[21][2];
extern const double gpk_msh_crd[60][3];
extern const int gpk_msh_tri[116][3];

#ifdef __cplusplus
}
#endif
