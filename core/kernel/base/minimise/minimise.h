// The numerical toolbox of the optimisation passes: the limited-memory BFGS minimiser and the
// nonlinear conjugate-gradient family, both driven by reverse communication (they return
// whenever they need the function and its gradient at a new point), their Moré-Thuente line
// searches, and a dense two-phase simplex solver. No mesh state. Arguments by address, arrays
// 1-based as the kernel's; logicals are 4-byte integers (0 false).
//
// Output units: a unit > 0 is standard output (6 is the usual one), a unit <= 0 writes nothing.
// The minimisers keep their working values between the calls of one minimisation in storage
// of the calling thread: one minimisation of each kind at a time per thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ---- limited-memory BFGS ---------------------------------------------------------------- */
/* iflag in: 1 (f, g evaluated at x), 2 (diag supplied), anything else starts afresh.
   iflag out: 1 evaluate at x, 2 supply diag (diagco only), 0 converged, -1 line search failed,
   -2 diag(i) <= 0, -3 n or m <= 0. w holds n(2m+1) + 2m reals; gtol <= 1e-4 becomes 0.9. */
void lbfgs(const int* n, const int* m, double* x, const double* f, const double* g,
           const int* diagco, double* diag, const int* iprint, const double* eps,
           const double* xtol, double* w, int* iflag, const int* mp, const int* lp, double* gtol,
           const double* stpmin, const double* stpmax);
void lb1(const int* iprint, const int* iter, const int* nfun, const double* gnorm, const int* n,
         const int* m, const double* x, const double* f, const double* g, const double* stp,
         const int* finish, const int* mp, const int* lp, const double* gtol, const double* stpmin,
         const double* stpmax);
/* Line search along s from the point kept in wa; info -1 in and out: evaluate and call again;
   0 bad input or a direction that is not a descent one; 1 to 6 as the search ended. */
void mcsrch(const int* n, double* x, const double* f, const double* g, const double* s, double* stp,
            const double* ftol, const double* xtol, const int* maxfev, int* info, int* nfev,
            double* wa, const int* mp, const int* lp, const double* gtol, const double* stpmin,
            const double* stpmax);
/* Safeguarded step of the interval of uncertainty; info 1..4 the case, 0 bad input. */
void mcstep(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy, double* stp,
            const double* fp, const double* dp, int* brackt, const double* stpmin,
            const double* stpmax, int* info);
/* The same rule under the conjugate-gradient family's name. */
void cstepm(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy, double* stp,
            const double* fp, const double* dp, int* brackt, const double* stpmin,
            const double* stpmax, int* info);

/* ---- nonlinear conjugate gradients ------------------------------------------------------ */
/* method 1 Fletcher-Reeves, 2 Polak-Ribiere, 3 Polak-Ribiere-plus; irest 1 restarts along
   -g every n iterations. iflag out: 1 evaluate at x, 2 new iterate (set finish and call
   again), 0 finished, -1 line search failed, -2 no descent direction, -3 n <= 0. d, gold and w
   (n reals each) belong to the minimiser between calls; eps is not read. */
void cgfam(const int* n, double* x, const double* f, const double* g, double* d, double* gold,
           const int* iprint, const double* eps, double* w, int* iflag, const int* irest,
           const int* method, const int* finish);
/* The line search of cgfam: the starting slope dginit is given, the final one returned in
   dgout, and a step is accepted only from the second evaluation on; info 1 in resumes the
   search from its interval update. */
void cvsmod(const int* n, double* x, const double* f, const double* g, const double* s, double* stp,
            const double* ftol, const double* gtol, const double* xtol, const double* stpmin,
            const double* stpmax, const int* maxfev, int* info, int* nfev, double* wa,
            const double* dginit, double* dgout);
void cgbd(const int* iprint, const int* iter, const int* nfun, const double* gnorm, const int* n,
          const double* x, const double* f, const double* g, const double* stp, const int* finish,
          const int* ndes, const int* im, const double* betafr, const double* betapr,
          const double* beta);
/* The output units of cgfam's reports start at (6, 6); nothing to do. */
void cgcd(void);

/* ---- linear programming ----------------------------------------------------------------- */
/* Maximises over a(mp, np) (see the tableau layout of the callers): icase 0 optimum, 1
   unbounded, -1 infeasible; bad input prints its line and leaves icase as it was. */
void simplex(double* a, const int* m, const int* n, const int* mp, const int* np, const int* m1,
             const int* m2, const int* m3, int* icase, int* izrov, int* iposv);
void simp1(const double* a, const int* mp, const int* np, const int* mm, const int* ll,
           const int* nll, const int* iabf, int* kp, double* bmax);
void simp2(const double* a, const int* m, const int* n, const int* mp, const int* np, int* ip,
           const int* kp);
void simp3(double* a, const int* mp, const int* np, const int* i1, const int* k1, const int* ip,
           const int* kp);

#ifdef __cplusplus
}

namespace dravik::detail {

// Counts of the calling thread's conjugate-gradient minimisation, and the units of its
// progress report (mp) and error reports (lp).
struct CgRunInfo {
  int iter = 0;
  int nfun = 0;
};
struct CgUnits {
  int mp = 6;
  int lp = 6;
};
CgRunInfo& cg_runinf();
CgUnits& cg_units();
// Iterations of the calling thread's current (or last) L-BFGS minimisation.
int lbfgs_iterations();

}  // namespace dravik::detail
#endif
