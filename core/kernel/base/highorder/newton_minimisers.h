// Small minimisers of functions of one to three variables: damped Newton by reverse
// communication with a line search and search-direction blending (the one the curved-surface
// path uses), plain Newton and coordinate-wise bisection, with the extrapolation of an iterate
// from its last three. The reverse-communication forms keep every state in the caller's
// arguments, so several minimisations may run at once. Arguments by address, arrays 1-based;
// Hessians packed by rows of the upper triangle: (h11), (h11, h12, h22) or (h11, h12, h13, h22,
// h23, h33).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Newton with line search and search directions ------------------------------------- */
/* iflag 0 starts; on return 1 (evaluate f, g and the Hessian at xcur), 2 (evaluate f, g, and the
   Hessian when ihess is 1), 4 (evaluate at a corrected point), 0 (done: xopt, fopt). ierro > 0
   stops the caller: 1 one variable with h11 equal to eps, 2 Hessian not invertible, 3 rwork
   shorter than 11*nvar + 3 or nvar outside 1..3; -1 reports an accepted step. */
void optim_newton_drivertype_searchdir(const int* nvar, double* xcur, const double* fcur,
                                       const double* gcur, double* hess, const double* xtol,
                                       const double* stpmin, const int* corrtrj,
                                       const double* wlfc1, const double* wlfc2,
                                       const double* ratnew, int* niter, const int* maxit,
                                       const int* iprt, int* iflag, int* ihess, const int* nrwrk,
                                       double* rwork, const int* niwrk, int* iwork, double* xopt,
                                       double* fopt, int* ierro);
/* Mean of the four stored iterates pushed along the mean unit direction (scaled by the shortest
   one) by the distance the iterates covered; ierro 1 when a stored direction is (nearly) null
   or the unit directions cancel. itero, desco: (nvar, 4); ifirst the slot of the oldest. */
void avg_oscillating_descents(const int* nvar, const int* ifirst, const double* itero,
                              double* itern, const double* desco, double* descn, int* ierro);

/* ---- Newton with a cost routine, and its reverse-communication form --------------------- */
/* The cost writes f, g and the packed Hessian at x; ierro > 0 reports a failure. */
typedef void (*newton_cost_fn)(const int* nvar, const double* x, double* f, double* g, double* hess,
                               const int64_t* data, int* ierro);
/* Full Newton steps from xopt; iflag 1 when the step fell to xtol. nvar outside 1..3 is refused
   by a message only. */
void optim_newton(const int* nvar, double* xopt, const double* xtol, const int* maxit,
                  newton_cost_fn fcost, const int64_t* data, double* fopt, int* iflag, int* ierro);
void optim_newton_maninv(const int* nvar, double* xopt, const double* xtol, const int* maxit,
                         newton_cost_fn fcost, const int64_t* data, double* fopt, int* iflag,
                         int* ierro);
/* iflag 0 starts; > 0 on return: evaluate fcur, gopt, hess at xcur. ierro 1 a non-finite h11 in
   one variable, 2 a singular Hessian, 4 / 5 every eigenvalue non-positive (two / three
   variables); xcur is then not moved. Directions of non-positive curvature are dropped. */
void optim_newton_drivertype(const int* nvar, double* xcur, const double* fcur, const double* gopt,
                             const double* hess, const double* xtol, int* niter, const int* maxit,
                             int* iflag, const int* iprt, double* xopt, double* fopt, int* ierro);

/* ---- coordinate-wise bisection in a box domn(2, nvar) ----------------------------------- */
typedef double (*dicho_cost_fn)(const int* nvar, const double* x, const int64_t* data, int* ierro);
/* maxit passes, one coordinate each; ierro 1 refuses xtol <= 0 (the bisection would not end). */
void optim_dichondseq(const int* nvar, double* xopt, const double* domn, const double* xtol,
                      const int* maxit, dicho_cost_fn fcost, const int64_t* data, double* fopt,
                      int* iflag, int* ierro);
/* iflag 0 starts (start point in xopt); > 0 on return: set fcur to the cost at xcur. niter,
   ivar, x, x0, x1, f0, f1 carry the state between calls. */
void optim_dichondseq_drivertype(const int* nvar, const double* domn, const double* xtol,
                                 int* niter, const int* maxit, int* ivar, double* x, double* x0,
                                 double* x1, double* f0, double* f1, double* xcur,
                                 const double* fcur, double* xopt, double* fopt, int* iflag,
                                 int* ierro);

/* The quadratic through the three iterates of the ring xiter(nvar, 3) (oldest at ifirst),
   evaluated one step further; nothing unless nsamp is 3 and ifirst in 1..3. */
void guess_next(const int* nvar, const int* nsamp, const int* ifirst, const double* xiter,
                double* xnext);

/* ---- self-tests (print only) ------------------------------------------------------------ */
double fopt_testdicho(const int* nvar, const double* x, const int64_t* data, int* ierro);
/* Rosenbrock's function with its gradient and Hessian. */
void fopt_testnewton(const int* nvar, const double* x, double* f, double* g, double* hess,
                     const int64_t* data, int* ierro);
void dichotest(void);
void newtontest(void);
void newtontest2(void);

#ifdef __cplusplus
}
#endif
