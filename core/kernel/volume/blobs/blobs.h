// Blobs: patches of tetrahedra grown from a seed by whole vertex balls, whose interior
// vertices move together, and their optimisation by the L-BFGS minimiser in cycles with the
// metric re-interpolated from the background mesh between cycles. Also the minimiser's option
// record (two parallel arrays with fixed slots).
// Kernel routines: every argument by address, arrays 1-based and column-major; metrics packed
// m11 m12 m13 m22 m23 m33, the background metric metbk holds matrix logarithms.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ---- option record ---------------------------------------------------------------------- */
/* iopt: maxit doinv dostd iverb mhess power doupdt; dopt: gtol ftol asum bstdv htar2 ytol.
   Setters refuse what the minimiser cannot use: maxit <= 0, doinv/dostd < 0, power 0 and reals
   <= 0 leave the slot; iverb < 0 stores 0, mhess <= 0 stores 7; doupdt is stored as given. */
void lbfgsopget_maxit(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_doinv(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_dostd(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_iverb(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_mhess(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_power(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_doupdt(const int* nopt, const int* iopt, const double* dopt, int* val);
void lbfgsopget_gtol(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_ftol(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_asum(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_bstdv(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_htar2(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopget_ytol(const int* nopt, const int* iopt, const double* dopt, double* val);
void lbfgsopset_maxit(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_doinv(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_dostd(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_iverb(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_mhess(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_power(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_doupdt(const int* nopt, int* iopt, double* dopt, const int* val);
void lbfgsopset_gtol(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_ftol(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_asum(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_bstdv(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_htar2(const int* nopt, int* iopt, double* dopt, const double* val);
void lbfgsopset_ytol(const int* nopt, int* iopt, double* dopt, const double* val);
/* The standard values, each through its setter (bstdv and htar2 keep the caller's). */
void lbfgsopset_std(const int* nopt, int* iopt, double* dopt);
/* Slots 1..min(nopts, noptd) of both arrays. */
void lbfgsopcpy(const int* nopts, const int* noptd, const int* iopts, const double* dopts,
                int* ioptd, double* doptd);

/* ---- blob construction ------------------------------------------------------------------ */
/* Blob lists: neopt, leopt(meopt) mesh tetrahedra in joining order; npopt, lpopt(mpopt) moving
   (interior, lpoib <= 0) vertices; opmat(4, meopt) the local number of the moving vertex in
   each slot, -1 for a fixed one. elgllc(nelem) maps a blob tetrahedron to mark + its local
   number; every layer stamps from a fresh base and leaves mark past every stamp it wrote.
   ierro: 1 meopt full ("extend meopt in extblobvolball") or nbext < 1, 2 mpopt full, 3 the
   ball walk's stack of 1000 full, 4 a walked tetrahedron outside the blob. */
void extblobvolball(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
                    const int* esuel, int* pmark, int* tmark, int* mark, const int* lpoib,
                    const int* base, const int* meopt, const int* mpopt, int* neopt, int* npopt,
                    int* leopt, int* lpopt, int* opmat, int* elgllc, int* nnew, const int* nbext,
                    int* ierro);
/* Registers ieglo when new (ierro = 1 when meopt is full) and stamps tmark = mark + iploc. A
   tetrahedron is in the blob when elgllc - mark names it back through leopt, so the map may be
   a work array holding anything. */
void markseen(const int* meopt, int* neopt, int* opmat, int* elgllc, int* leopt, const int* nelem,
              int* tmark, const int* mark, const int* ieglo, const int* iploc, int* ierro);
/* Blob of nbext layers around the first worst alive tetrahedron with an interior vertex
   (ledge serves as elgllc); ierro = 1 without one. */
void blobworst(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
               const int* esuel, const double* qelem, int* pmark, int* tmark, int* mark,
               const int* lpoib, const int* base, const int* meopt, const int* mpopt, int* neopt,
               int* npopt, int* leopt, int* lpopt, int* opmat, int* ledge, const int* nbext,
               int* ierro);
/* The same around the last of the first 99 tetrahedra of normalised quality above thres that
   has an interior vertex. */
void bloboverx(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
               const int* esuel, const double* qelem, int* pmark, int* tmark, int* mark,
               const int* lpoib, const int* base, const int* meopt, const int* mpopt, int* neopt,
               int* npopt, int* leopt, int* lpopt, int* opmat, int* ledge, const int* nbext,
               const double* thres, int* ierro);
/* lbdel: the first mbdel - 1 tetrahedra, in mesh order, of normalised quality above thres;
   mbdel <= 0 leaves nbdel alone. */
void qualsoverx(const int* nelem, const double* qelem, const double* thres, const int* mbdel,
                int* nbdel, int* lbdel);
/* Grows from the germ of the first interior vertex until a layer adds nothing (ierro = 1 and
   an empty blob when no vertex is interior). */
void bloblfullmesh(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
                   const int* esuel, int* pmark, int* tmark, int* mark, const int* lpoib,
                   const int* base, const int* meopt, const int* mpopt, int* neopt, int* npopt,
                   int* leopt, int* lpopt, int* opmat, int* elgllc, int* ierro);
void initblob(int* neopt, int* npopt, int* leopt, int* opmat, const int* ielem);
/* Keeps the tetrahedra with lkeep(neop0) > 0 that keep a moving vertex once the vertices of
   the others are released: afterwards leopt(1:neopt) holds their mesh numbers with their opmat
   columns, the moving vertices are renumbered in order of first use and lpopt follows.
   lfree(mblob, mblob >= neop0) receives each freed local number once. */
void blobelim(const int* neop0, const int* npop0, int* neopt, int* npopt, int* leopt, int* lpopt,
              int* opmat, const int* mblob, const int* lkeep, int* lfree, int* ierro);

/* ---- blob optimisation ------------------------------------------------------------------ */
/* Two state copies: x2opt(3, npopt, 2), me2op(6, npopt, 2), gb2op(npopt, 2) background germs,
   vo2op(neopt, 2) volume terms and qua2op(neopt, 2) qualities. Cycles of kr_lbfgsqual (metric
   frozen) and avgqualinterp (metric re-read) until the cost stops falling, the budget maxit is
   spent or a cycle fails; a cycle that fails or raises the cost (a cost that is not a number
   included) falls back on the other copy, which both start as the mesh. Returns ierro 0, 1
   (a vertex left the background or met a metric that is not a number: the cycle is dropped), 3 (the
   minimiser failed: no work space, a NaN cost), 9, 13 or 14 (the cost rose in the first cycle);
   with doupdt >= 1 and a cycle kept, the copy is written into the mesh (coord, met, gerbk; velem as
   the triple product, qelem); otherwise doupdt receives the copy (1 or 2) that holds the result.
   helem and hopt are not read. */
void kr_lbfgsmov(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 double* coord, const int* intmat, double* met, double* velem, double* qelem,
                 const double* helem, const int* npobk, const int* nfabk, const int* nelbk,
                 const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                 const int* esubk, const double* metbk, int* gerbk, int* tmrbk, int* marbk,
                 const int* neopt, const int* leopt, const int* npopt, const int* lpopt,
                 const int* opmat, const double* weigh, double* x2opt, double* me2op, double* vo2op,
                 int* gb2op, double* qua2op, double* hopt, double* gopt, const int* nopt, int* iopt,
                 double* dopt, const int* nwork, double* rwork, int* ierro);
/* One minimisation of the blob cost from (xopt, metop), the metrics frozen; nwork >= n(2m+1)
   + 2m with n = 3 npopt, m = mhess. ierro 0, 1 work space, 3 maxit, 4 NaN cost, 10 converged
   above 1/ftol per tetrahedron, 17 the last configuration inverted, 22 minimiser error; the
   record's maxit receives the iterations made. */
void kr_lbfgsqual(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, const double* met, const int* neopt,
                  const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                  const double* weigh, double* xopt, double* metop, double* volop, double* qualop,
                  double* hopt, double* fop0, double* fopt, double* gopt, double* dhess,
                  const int* nwork, double* rwork, const int* nopt, int* iopt, const double* dopt,
                  int* ierro);
/* metop from the background at xopt (germs gbkop), then the cost; ierro 1 ("bad germ !!" for a
   germ below 1, or a point outside) before the cost is evaluated. */
void avgqualinterp(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                   const double* coord, const int* intmat, const double* met, const int* neopt,
                   const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                   const double* weigh, int* gbkop, double* xopt, double* metop, double* volop,
                   double* qualop, double* hopt, double* fopt, const int* power, const int* npobk,
                   const int* nfabk, const int* nelbk, const double* coobk, const int* bfabk,
                   const int* fsubk, const int* intbk, const int* esubk, const double* metbk,
                   int* tmrbk, int* marbk, int* ierro);
/* xlin = stp xopt + (1 - stp) coord(lpopt) with its background metric melin and germs gblin;
   ierro 1 for a germ below 1 ("bad germ") or a point outside. */
void lin_interp(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                const int* npopt, const int* lpopt, const double* xopt, double* xlin, double* melin,
                const double* stp, int* gblin, const int* npobk, const int* nfabk, const int* nelbk,
                const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                const int* esubk, const double* metbk, int* tmrbk, int* marbk, int* ierro);
void blobsetxmet(const int* npoin, const int* nelem, const int* intmat, const double* coord,
                 const double* met, const int* gerbk, const int* neopt, const int* npopt,
                 const int* leopt, const int* lpopt, int* gbkop, double* xopt, double* metop);
void blobcpyxmet(const int* npoin, const int* nelem, const int* intmat, const double* coord,
                 const double* met, const int* gerbk, const int* neopt, const int* npopt,
                 const int* leopt, const int* lpopt, const int* gbkop1, const double* xopt1,
                 const double* metop1, int* gbkop2, double* xopt2, double* metop2);
/* The copy into the mesh; velem receives the triple product at the new positions (the mesh's
   unit), qelem qualop; volop and ierro are not used. */
void blobupdtxmet(const int* npoin, const int* nelem, const int* intmat, double* coord, double* met,
                  int* gerbk, double* velem, double* qelem, const double* volop,
                  const double* qualop, const int* neopt, const int* npopt, const int* leopt,
                  const int* lpopt, const int* gbkop, const double* xopt, const double* metop,
                  int* ierro);

#ifdef __cplusplus
}
#endif
