// Natural cubic splines through the points of a boundary line, parameterised by cumulative
// chord length, stored one column of npasp reals per point in splin(npasp, n): the parameter
// in entry 1, and per coordinate c the coefficients (a3, a2, a1, a0) of the piece that starts
// there in entries 4c-2 .. 4c+1; the last column holds (0, 0, 0, P_n). Before a fit the points
// stand in the last ndimn entries of their columns. Evaluation reads the three-dimensional
// layout. Kernel routines, arguments by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fits the spline through the nppli points of splin in place. */
void csplin(const int* ndimn, const int* npasp, const int* nppli, double* splin);
/* cv(1:npoli): radius of curvature at every point (ends: at the middle of their pieces);
   1e13 on a straight stretch. dspli is not read. */
void cvpcubic(const int* ndimn, const int* npasp, const int* npoli, const double* splin, double* cv,
              double* dspli);
/* cpoin(3) = the spline at tpara; a parameter outside [t_1, t_n] ends the run (code 4). */
void cotpara(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
             double* cpoin, const double* tpara);
/* cpoin(3) and the radius of curvature cv at tpara (-1 where the curve is straight). */
void cvtpara(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
             double* cpoin, double* cv, const double* tpara);
/* tpara = the parameter of the curve point nearest to cintp(3), from a coarse search. */
void fitpara(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
             const double* cintp, double* tpara);
/* The same refinement started from the given tpara. */
void fitpara2(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
              const double* cintp, double* tpara);
/* An entry without effect. */
void csplerr(const int* ndimn, const int* npoin, const int* nlinp, const double* coord,
             const int* linp, const int* npasp, const int* nposp, const double* splin, double* err);

#ifdef __cplusplus
}

namespace dravik::detail {

// The three-dimensional point and derivatives of piece k (1-based) of a spline at delta.
struct SplinePoint {
  double x[3], d1[3], d2[3];
};
SplinePoint spline_piece_at(const double* splin, int npasp, int k, double delta);
// |P'|^3 / |P' x P''|, or `straight` when |P' x P''| <= 1e-12.
double spline_radius(const SplinePoint& p, double straight);

}  // namespace dravik::detail
#endif
