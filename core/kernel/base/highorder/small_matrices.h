// Small dense kernels of the curved (P2) measures: products and inverses of 2x2 and 3x3
// matrices, the exponential of a symmetric 2x2 or 3x3 matrix with the first and second
// derivatives of the 2x2 one along given directions, the logarithm of a plane metric, the
// pull-back of a plane metric through a linear map and the copies between the plane (m11 m12
// m22) and the space (m11 m12 m13 m22 m23 m33) metric storages. General matrices are stored by
// columns. Every argument by address; nothing allocated, nothing kept between calls.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* o = (or o +=) the entries (1,1), (1,2), (2,2) of A.B, of fac.A.B, of A.B + B.A and of
   fac.(A.B + B.A), for symmetric a, b. The upper triangle of A.B is the whole product only when
   A and B commute; the callers use them where the sum they build is symmetric. */
void aux_matprod2dsym_sub(const double* a, const double* b, double* o);
void aux_matprod2dsym_add(const double* a, const double* b, double* o);
void aux_matprodscal2dsym_sub(const double* a, const double* b, const double* fac, double* o);
void aux_matprodscal2dsym_add(const double* a, const double* b, const double* fac, double* o);
void aux_abpba2dsym_sub(const double* a, const double* b, double* o);
void aux_abpba2dsym_add(const double* a, const double* b, double* o);
void aux_abpbascal2dsym_sub(const double* a, const double* b, const double* fac, double* o);
void aux_abpbascal2dsym_add(const double* a, const double* b, const double* fac, double* o);

/* expm = exp(fmat) by scaling, Taylor series and squaring. */
void kr_matexp_2d(const double* fmat, double* expm);
void kr_matexp_3d(const double* fmat, double* expm);
/* The 2x2 exponential and its derivatives dexp(3,2) along the directions dmat(3,2). The two
   routines agree up to rounding. */
void aux_matexp_deriv2d1(const double* fmat, const double* dmat, double* expm, double* dexp);
void aux_matexp_diff2d(const double* fmat, const double* dmat, double* expm, double* dexp);
/* The same with the second derivatives hexp(3,3) along (D1,D1), (D1,D2), (D2,D2); the series
   runs unscaled. */
void aux_matexp_diffhess2d(const double* fmat, const double* dmat, double* expm, double* dexp,
                           double* hexp);

/* lmet = log(met) for a plane metric. */
void logmet2d(const double* met, double* lmet);
/* out = b^T.met.b (ilog < 1), or log(b^T.exp(met).b) for log-metrics (ilog >= 1). */
void aux_compmet2d(const double* met, const double* b, const int* ilog, double* out);
/* o = A^T.B.A for a general a(2,2) and a symmetric b. */
void aux_atba2d_bsymanot(const double* a, const double* b, double* o);

/* Inverses. A singular matrix sets ierro = 2 and leaves inv untouched; success leaves ierro as
   the caller set it. aux_invmat3dsym prints its determinant and result. */
void aux_invmat2d(const double* mat, const double* tol, double* inv, int* ierro);
void aux_invmat2dsym(const double* mat, double* inv, int* ierro);
void aux_invmat3d(const double* mat, double* inv, int* ierro);
void aux_invmat3dsym(const double* mat, double* inv, int* ierro);

/* xscal = sclmat.xphy. */
void aux_scalpoint(const double* sclmat, const double* xphy, double* xscal);
/* met3d = (m11, m12, 0, m22, 0, 1); met2d = entries 1, 2 and 4 of met3d. */
void cpymet2d3d(const double* met2d, double* met3d);
void cpymet3d2d(const double* met3d, double* met2d);

/* The self-test's matrix function F(x, y) = (2x, 3y + x, y - x) and its directions. */
void test_fillmatdmat(const double* x, const double* y, double* fmat, double* dmat);
/* Prints the exponential and its derivatives at (1, 0.5) beside finite differences. */
void test_matexp_diffhess2d(void);

#ifdef __cplusplus
}
#endif
