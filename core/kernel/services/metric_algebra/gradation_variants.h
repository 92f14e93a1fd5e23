// Single-threaded gradations that sweep the edge list in order and update the metrics as they
// go: the mapped gradation, whose end metrics are first turned from the direction of their own
// vertex to that of the other end, and earlier members that differ in growth law, update and
// the edges they visit. Kernel routines: every argument by address, arrays 1-based, metrics
// packed (m11 m12 m13 m22 m23 m33), coordinates x y z with stride ndimn. niter below 1 becomes
// 50 (written back) where a member defaults it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Mapped gradation of usrmet(6, npoin) along inpoed(2, nedge) with factor sizgra, law ilaw
   (2 anisotropic, else isotropic), niter passes at most, factor increment facgra; lpoin(npoin)
   is work. With imap >= 1 the end metrics are turned by the vertex directions dirpo(3, npoin)
   (null directions turn nothing). idiag > 0 prints and defaults niter; idiag <= 0 is silent.
   A factor of at most 1 leaves the field unchanged. nboun is not read. */
void kro_gradation3_p(const int* idiag, const int* imap, const int* ndimn, const int* npoin,
                      const int* nboun, const int* nedge, const double* sizgra, const int* ilaw,
                      int* niter, const double* facgra, const double* coord, const int* inpoed,
                      double* usrmet, int* lpoin, const double* dirpo);
/* Earlier members. gradation3 and gradation3sd intersect each end straight into its metric
   (every edge examined again in the second pass); gradation3sd updates a boundary vertex
   only from a boundary vertex of its own kind or above (lpoib, bconi(nconi, *)); gradation3_pbl
   grades only edges with an end within cutoff of the wall (dispw). gradation3_p ends the run
   with the invalid-metric code on a metric it cannot decompose. */
void gradation3(const int* ndimn, const int* npoin, const int* nedge, const double* sizgra,
                const int* ilaw, int* niter, const double* facgra, const double* coord,
                const int* inpoed, double* usrmet, int* lpoin);
void gradation3_p(const int* ndimn, const int* npoin, const int* nedge, const double* sizgra,
                  const int* ilaw, int* niter, const double* facgra, const double* coord,
                  const int* inpoed, double* usrmet, int* lpoin);
void gradation3_pbl(const int* ndimn, const int* npoin, const int* nedge, const double* sizgra,
                    const int* ilaw, int* niter, const double* facgra, const double* coord,
                    const int* inpoed, double* usrmet, const double* dispw, const double* cutoff,
                    int* lpoin);
void gradation3sd(const int* ndimn, const int* nconi, const int* npoin, const int* nedge,
                  const double* sizgra, const int* ilaw, int* niter, const double* facgra,
                  const double* coord, const int* lpoib, const int* bconi, const int* inpoed,
                  double* usrmet, int* lpoin);

#ifdef __cplusplus
}
#endif
