// Printing of metrics, frames and points for the kernel's failure reports, and the small fixed
// test cases of the metric toolkit. Kernel routines: arguments by address, a name's length as a
// value after the others (the name needs no terminator).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* mat(3,3) by columns, printed row by row under name. */
void printmatrix(const char* name, const double* mat, int len);
void printfac(const char* name, const int* bface, int len);
void printtet(const char* name, const int* intmat, int len);
void printcoord(const char* name, const double* coord, int len);
/* The packed metric as a symmetric 3x3 matrix, three rows of E20.10 fields. */
void printmetric(const char* name, const double* met, int len);
/* Eigenvalues and sizes of met, one line per direction. */
void printmetricinfo(const double* met);

void test_eigen(void);
void test_eigen_met0(const double* met0);
/* A unit-edge reference tetrahedron coord(3,4), vertices is(4) and identity metrics
   umet(3,3,4). */
void getunitelem(double* coord, double* umet, int* is);
/* A fixed full symmetric anisotropic matrix met(3,3). */
void getanisomet(double* met);
/* x^2 + 2 y^2 + 3 z^2 (printed) and its gradient. */
double anafun(const double* x, const double* y, const double* z);
void ganafun(double* grad, const double* x, const double* y, const double* z);

#ifdef __cplusplus
}
#endif
