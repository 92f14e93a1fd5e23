// Intersection of metrics: in the common eigenbasis of two metrics each direction keeps the
// larger eigenvalue (the smaller size), so the unit ball of the result lies in both. Products
// of packed symmetric matrices. Kernel routines, arguments by address; metrics packed
// (m11 m12 m13 m22 m23 m33), decompositions as eigen3 returns them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* metint = intersection of met1 and met2 (metint may be met1). iinc = 1 when met2 is included
   in met1 within 1 % on squared lengths (every eigenvalue of met1^-1 met2 at most 1.01) and
   met1 is returned, 0 when the reduction ran; a failed reduction (a metric that is not
   positive definite) returns met1 with iinc = 0. */
void intermet3(const double* met1, const double* met2, double* metint, int* iinc);
/* Decomposes both metrics and tests whether met2 is included in met1. */
void metincl(const double* met1, double* val1, double* vec1, const double* met2, double* val2,
             double* vec2, int* iinc);
/* intermet3 on decompositions the caller holds; ierro from the reduction (0 when not run),
   met1 returned when it fails. */
void intermet3_g(const double* met1, const double* val1, const double* vec1, const double* met2,
                 const double* val2, const double* vec2, double* metint, int* iinc, int* ierro);
void metincl_g(const double* met1, const double* val1, const double* vec1, const double* met2,
               const double* val2, const double* vec2, int* iinc);
/* metI = intersection of metA and metB by simultaneous reduction (metI may be metA). metA
   must be positive definite and metB positive semi-definite; otherwise ierro is nonzero, a
   report is printed and metI is not written. */
void dravik_intermet(const double* metA, const double* metB, double* metI, int* ierro);
/* Imposes at most the size hnor along xnor (any length, not null). */
void metnorcor(double* met, const double* hnor, const double* xnor);
/* metint = 0.8660254037844 (met1 + met2), iinc = 0. */
void intermet3cheap(const double* met1, const double* met2, double* metint, int* iinc);

/* res = packed upper triangle of U.M.V, U and V row-major 3x3, M packed (meant for V = U^T). */
void dravik_prodmatsymmat(const double* U, const double* M, const double* V, double* res);
/* mat(3,3), by columns = S1.S2 for packed symmetric S1, S2. */
void prodm(const double* sym1, const double* sym2, double* mat);

/* For the eigenvectors e_i of met1^-1 met2 (unit length): muinv(i) = e_i^T met1^-1 e_i,
   nu(i) = e_i^T met2 e_i. A non-positive met1 or a failed solve ends the run (invalid
   metric). */
void simrec3(const double* met1, const double* met2, double* muinv, double* nu, int* ierro);
void metparawrk3(const double* met1, const double* met2, double* muinv, double* nu, int* ierro);

#ifdef __cplusplus
}
#endif
