// Analytic test fields for the metric pipeline, their exact derivatives, and the comparison of
// recovered Hessians with the exact ones. Kernel routines: every argument by address.
//
// Fields by number: 10..13 a smoothed step across the cylinder of radius 1 around the x axis,
// 1 - exp(-lambda |r - 1|), r = sqrt(y^2 + z^2), lambda = 10, 100, 1000, 10000; 14 the
// quadratic x^2 - y^2 + 2 z^2; 15 the indicator of x <= 0; any other number the zero field.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void kr_printfun(const int* ifun);
void kr_evalfun(const int* ifun, const double* coord, double* fun);
/* gra(3): the exact gradient (zero for 15 and unknown numbers). */
void kr_evalgra(const int* ifun, const double* coord, double* gra);
/* hes(6), packed: the exact Hessian (zero for 15 and unknown numbers). */
void kr_evalhes(const int* ifun, const double* coord, double* hes);
/* The derivatives of the step of steepness lambda in the two coordinates (x, y) of the
   cross-section (the point's y and z). */
void gradfun1013(const double* lambda, const double* x, const double* y, double* dx, double* dy);
void hessfun1013(const double* lambda, const double* x, const double* y, double* dx2, double* dxy,
                 double* dy2);
/* herror(i) = sqrt(|t.Mn.t| / |t.Me.t|) along dir(3,i), where Me and Mn are hesexact and
   hesnum with their eigenvalues made absolute and at least 1/hmax^2; 1 where t.Me.t = 0. */
void kr_errorhesdir(const int* ndir, const double* hesexact, const double* hesnum,
                    const double* hmax, const double* dir, double* herror);
/* Prints the statistics of the recovered Hessians hessnum(6,*) of field ifun against the exact
   ones over the interior vertices (lpoib = 0), weighted by d0dep, and appends one record to
   the file "fort.24". Nothing for ifun <= 0. */
void kr_staterr(const int* ifun, const int* npoin, const double* coord, const int* lpoib,
                const double* d0dep, const double* hessnum);

#ifdef __cplusplus
}
#endif
