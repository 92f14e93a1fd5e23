// Curve kinds a line can be fitted with besides the cubic spline, in the spline storage of
// splines.h: a straight segment, a parabola through three points, a polyline and a Bezier
// curve over the line's points as control points (binomial coefficients in entry 2 of the
// columns). Kernel routines, arguments by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fits the nline lines of the packed list llin1 (type, count, points; line k+1 starts at
   llin2(k)) by their type: 1 segment, 2 parabola, 3 spline, 4 and 5 polyline, 6 skipped,
   7 and others copied, 8 Bezier. npoin and nstol are not read. */
void linseg(const int* ndimn, const int* npasp, const int* npoin, const int* nline,
            const int* nstol, const int* llin1, const int* llin2, const double* coord,
            double* splin);
void strlin(const int* ndimn, const int* npasp, const int* nppli, double* splin);
void parabo(const int* ndimn, const int* npasp, const int* nppli, double* splin);
void psplin(const int* ndimn, const int* npasp, const int* nppli, double* splin);
void bsplin(const int* ndimn, const int* npasp, const int* nppli, double* splin);
/* cpoin(3) = the Bezier curve of the npoli control points at u = tpara (not clamped). */
void bsplinep(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
              const double* tpara, double* cpoin);
/* tpara = the Bezier parameter of the curve point nearest to cintp(3). */
void fitparab(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
              const double* cintp, double* tpara);
/* Samples the Bezier curve bsplin of npol0 control points into 2 npol0 + 1 spline points of
   csplin (capacity mstol columns, else the run ends with code 2); npoli receives the count. */
void bs2cspline(const int* ndimn, const int* npasp, const int* mstol, const int* npol0, int* npoli,
                double* bsplin, double* csplin);

#ifdef __cplusplus
}
#endif
