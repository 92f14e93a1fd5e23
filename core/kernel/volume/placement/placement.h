// Vertex placement by the quality of the tetrahedra around it: the cost of a blob of
// tetrahedra in the mean of their vertex metrics with its gradient, the ideal-height smoothing
// proposal of a vertex, the best position of one vertex of one tetrahedron, and the placement
// of a ball's vertex (or of several vertices) by conjugate gradients and a backtracking line
// search in the background mesh, the metric re-interpolated as the points move.
// Kernel routines: every argument by address, arrays 1-based and column-major; logicals are
// 4-byte integers (0 false). Metrics packed m11 m12 m13 m22 m23 m33; the background metric
// metbk holds matrix logarithms.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ---- blob cost ------------------------------------------------------------------------- */
/* fopt = sum over the blob tetrahedra of weigh * r^power (power > 0) or -weigh * (1/r)^|power|
   (power < 0), r = L^(3/2) / v in the mean metric, inverted ones penalised 1000 * npopt times;
   opmat(j, e) >= 1 names the free vertex at local vertex j (position xopt, metric metop). A
   flat tetrahedron (v = 0) scores qualop 1e30 and a term of 1e30 * 1000 * npopt * weigh.
   power 0 ends the run (usage). */
void opt_quaelfunc(const int* npoin, const int* nelem, const double* coord, const int* intmat,
                   const double* met, const int* neopt, const int* leopt, const int* npopt,
                   const int* lpopt, const int* opmat, const double* weigh, const double* xopt,
                   const double* metop, double* volop, double* qualop, double* fopt,
                   const int* power, int* ierro);
/* The same with the gradient gopt(3 * npopt) (metrics held fixed); ierro = 17 when a blob
   tetrahedron is inverted or flat. */
void opt_quaelfdif(const int* npoin, const int* nelem, const double* coord, const int* intmat,
                   const double* met, const int* neopt, const int* leopt, const int* npopt,
                   const int* lpopt, const int* opmat, const double* weigh, const double* xopt,
                   const double* metop, double* volop, double* qualop, double* fopt, double* gopt,
                   const int* power, int* ierro);

/* ---- smoothing proposal ---------------------------------------------------------------- */
/* coop = the mean, weighted by min(qelem, 1e4), of the points at the ideal metric height
   above the faces of the ball opposite ipoin. An empty ball or a degenerate face returns
   ipoin's own position with ierro = 1. */
void kr_optimsmooquanl(const int* nnode, const int* ndimn, const int* npoin, const int* nelem,
                       const double* coord, const double* met, const int* intmat,
                       const double* qelem, const int* ipoin, const int* nesup, const int* elsup,
                       const int* ilsup, double* coop, const int* npobk, const int* nfabk,
                       const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                       const int* intbk, const int* esubk, const double* metbk, int* gerbk,
                       int* tmrbk, int* marbk, int* ierro);

/* ---- best position of one vertex of one tetrahedron ------------------------------------- */
void avgqualop0(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                const double* coord, const int* intmat, const double* met, const int* ieopt,
                const int* ipopt, const double* xopt, double* volop, double* qualop, double* hopt,
                const double* htar2, double* fopt, double* gopt, int* doinv, const int* igrad,
                int* iroff, int* ierro);
/* ierro 1: budget exceeded or ipopt not a vertex of ieopt; 2: the line search failed. */
void cgqualop0(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, const int* intmat, const double* met, const int* ieopt,
               const int* ipopt, double* xopt, double* volop, double* qualop, double* hopt,
               int* maxit, double* optol, int* doinv, const int* iverb, const double* htar2,
               int* iroff, int* ierro);
void kr_bestposel(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, const double* met, const double* velem,
                  const double* qelem, const double* helem, const int* ieopt, const int* ipopt,
                  double* xopt, double* volop, double* qualop, double* hopt, const int* iverb,
                  const double* htar2, int* iroff, int* ierro);

/* ---- placement of points in a ball ------------------------------------------------------ */
void avgquaopt(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, const int* intmat, const double* met, const int* neopt,
               const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
               const double* xopt, const double* metop, double* volop, double* fopt, double* gopt,
               const int* igrad, const int* ivol, const int* iqua, const int* doinv, int* ierro);
void avgsdqopt(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, const int* intmat, const double* met, const int* neopt,
               const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
               const double* xopt, const double* metop, double* volop, double* fopt, double* gopt,
               const int* igrad, const double* a, const double* b, const int* doinv, int* ierro);
void optimcostgrad(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                   const double* coord, const int* intmat, const double* met, const int* neopt,
                   const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                   const double* xopt, const double* metop, double* volop, double* quaop,
                   double* fopt, double* gopt, const int* igrad, const int* ivol, const int* iqua,
                   const int* doinv, const int* dostd, const double* asum, const double* bstdv,
                   int* ierro);
/* ierro in: verbosity; out: 0, 1 budget exceeded, 2 line search failed. maxit out: the
   evaluations used; optol <= 0 becomes 0.01. */
void kr_optpoints(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, const double* met, const double* vol,
                  const double* qelem, const int* neopt, const int* leopt, const int* npopt,
                  const int* lpopt, const int* opmat, double* xopt, const double* metop,
                  double* volop, double* fopt, double* gopt, double* gnorm, int* maxit,
                  double* optol, const int* doinv, const int* dostd, const double* asum,
                  const double* bstdv, int* ierro);
/* ierro -1: a step accepted; 1 bad step arguments; 2 step below stpmin; 3 displacement below
   xtol. */
void opt_linesearch(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                    const double* coord, const int* intmat, const double* met, const double* velem,
                    const double* qelem, const int* npobk, const int* nfabk, const int* nelbk,
                    const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                    const int* esubk, const double* metbk, int* tmrbk, int* marbk, const int* neopt,
                    const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                    const double* xopt, double* volop, const int* gbkop, double* quaop,
                    double* gopt, double* xlin, double* melin, int* gblin, const double* fopt0,
                    double* fopt, double* linstp, const double* stpmax, const double* stpmin,
                    const double* stpstp, const double* ftol, const double* xtol, const int* maxit,
                    int* ierro);
void kr_movvolcg(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 double* coord, const int* intmat, double* met, double* velem, const double* qelem,
                 const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                 const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                 const double* metbk, int* gerbk, int* tmrbk, int* marbk, const int* neopt,
                 const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                 double* xopt, double* metop, double* volop, int* gbkop, double* quaop,
                 double* xlin, double* gopt, const double* ftol, const int* totit, int* ierro);
void kr_movvolrk(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 double* coord, const int* intmat, double* met, double* velem, const double* qelem,
                 const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                 const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                 const double* metbk, int* gerbk, int* tmrbk, int* marbk, const int* neopt,
                 const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                 double* xopt, double* metop, double* volop, int* gbkop, double* quaop,
                 double* xlin1, double* xlin2, double* meli1, double* meli2, int* gbli1, int* gbli2,
                 double* gopt, int* doinv, int* dostd, double* asum, double* bstdv,
                 const double* ftol, const int* totit, int* ierro);
/* Moves ipopt within its ball (from the base ieopt, capacity meopt) by kr_movvolrk. */
void kr_optball(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                double* coord, const int* intmat, const int* esuel, int* tmark, int* mark,
                double* met, double* velem, const double* qelem, const int* npobk, const int* nfabk,
                const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                const int* intbk, const int* esubk, const double* metbk, int* gerbk, int* tmrbk,
                int* marbk, const int* ipopt, const int* ieopt, const int* meopt, int* neopt,
                int* leopt, double* xopt, double* metop, const double* ftol, const int* maxit,
                const double* hmin, int* ierro);

#ifdef __cplusplus
}
#endif
