// Bounds on a metric field before remeshing: gradation limits how fast the prescribed size
// grows from a vertex to its neighbours (edge passes colour by colour, the edges of a colour
// sharing no vertex, on the kovala thread pool: the same field on any thread count), truncation
// clamps every metric to
// size bounds and an anisotropy ratio. Kernel routines: every argument by address, arrays
// 1-based, metrics packed (m11 m12 m13 m22 m23 m33), coordinates x y z with stride ndimn.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Grades usrmet(6, npoin) in place along the edges inpoed(2, nedge) (sorted in place by first
   vertex) with factor sizgra (only when > 1) and law ilaw (1 isotropic, 2 anisotropic, 3
   mixed-space, other values 1); at most niter passes (50 when below 1, written back), the
   factor growing by facgra after each pass when facgra > 0. iopt(26) > 0 is the thread count
   (else the core count; at most 32). lpoin(npoin) is work. A metric that cannot be intersected
   at the first end of an edge ends the run with code 11, on whichever thread met it. */
void gradation3_kovala(const int* nopt, const int* iopt, const int* ndimn, const int* npoin,
                       const int* nedge, const double* sizgra, const int* ilaw, int* niter,
                       const double* facgra, const double* coord, int* inpoed, double* usrmet,
                       int* lpoin);
/* One block iesta..iefin of edges of pass nite on worker thread (from 0); its corrections are
   added to sumcor(thread + 1). */
void gradation3_thread(const int* iesta, const int* iefin, const int* thread, const int* ndimn,
                       const int* npoin, const int* nedge, const double* sizgral, const int* ilaw,
                       const int* nite, const double* facgra, const double* coord,
                       const int* inpoed, double* usrmet, int* lpoin, const int* nproc,
                       int* sumcor);
/* Decomposes usrmet into val, vec and grows it along edg by the law (logbet = ln beta,
   alphap = |edg| ln beta) into valbig and metbig; ierro nonzero when the decomposition failed
   (valbig, metbig unwritten). lonedg is not read. */
void kr_growmetric(const int* ilaw, const double* logbet, const double* lonedg,
                   const double* alphap, const double* edg, const double* usrmet, double* val,
                   double* vec, double* metbig, double* valbig, int* ierro);

/* Clamps every eigenvalue to 1/hmax^2 (when hmax > 0) and 1/hmin^2 (when hmin > 0), 0.01 %
   bands aside, and raises the small ones so that no size exceeds rmax times the smallest (when
   rmax > 1); negative eigenvalues are taken by magnitude. ncutmin and ncutmax count the
   eigenvalues cut to the smallest and to the largest size. */
void truncsize(const int* ndimn, const int* npoin, const double* hmin, const double* hmax,
               const double* rmax, double* met, int* ncutmin, int* ncutmax);
/* Intersects every metric with metbnd; ncut counts the metrics that changed. */
void truncsizem(const int* ndimn, const int* npoin, const double* metbnd, double* met, int* ncut);

#ifdef __cplusplus
}
#endif
