// Boundary-triangle measures with the surface metrics turned to the face: a surface vertex's
// metric is designed in its own tangent plane, so before it measures a face its normal axis is
// rotated onto the face normal. Kernel routines, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Area aface, raw quality quafa (2 sqrt(3) for the equilateral triangle) and unit normal
   rface(3) of the triangle bface(1:3), in the mean of its vertex metrics, those of surface
   vertices (bconi(4,ib) = 2) rotated from their normal bconr(3:5,ib) to rface when imap = 1.
   A degenerate triangle: quafa 1e30 and ierro 1 (aface 0 and rface 0 when it is flat in
   space). icrit is not read. */
void kro_quafacmap(const int* icrit, const int* imap, const int* ndimn, const int* nnode,
                   const int* nnmet, const int* nconi, const int* nconr, const int* npoin,
                   const int* nboun, const int* bface, const double* coord, const int* lpoib,
                   const int* bconi, const double* bconr, const double* metric, double* aface,
                   double* quafa, double* rface, int* ierro);

/* itpmet = exp(sum_j bary(j) L_j), j = 1..ni, L_j the logarithm stored in d2dep for vertex
   idxpoi(j). When imap /= 0 and the target is a boundary point (iconi > 0), the logarithm of a
   surface source vertex (bconi(4,ib) >= 2) is first turned from its normal to norpo. */
void kro_interpmetlogmap(const int* imap, const int* nconi, const int* nconr, const int* npoin,
                         const int* nboun, const int* ni, const int* idxpoi, const int* lpoib,
                         const int* bconi, const double* bconr, const double* d2dep,
                         const double* bary, const int* iconi, const double* norpo,
                         double* itpmet);
/* The same from plain metrics (a metric that is not positive definite ends the run with the
   invalid-metric code); turned only for a surface target (iconi > 1), line sources too. */
void kro_interpmetmap(const int* imap, const int* nconi, const int* nconr, const int* npoin,
                      const int* nboun, const int* ni, const int* idxpoi, const int* lpoib,
                      const int* bconi, const double* bconr, const double* d2dep,
                      const double* bary, const int* iconi, const double* norpo, double* itpmet);
/* metmap = met turned for the unit edge direction u at a vertex of kind icon and unit normal
   n: its normal axis onto the direction normal to u closest to n (surface points only). */
void kro_edgmapmet(const double* u, const int* icon, const double* n, const double* met,
                   double* metmap);
/* Length of the edge x2 -> x1 by the logarithmic law, each end metric turned to the edge
   when imap = 1 (idist = 2: L-infinity end lengths in the unturned metrics). A non-positive
   squared end length gives 0 and ierro = 1. */
double kro_getlenedgmap(const int* idist, const int* imap, const int* icon1, const double* nor1,
                        const double* x1, const double* met1, const int* icon2,
                        const double* nor2, const double* x2, const double* met2, int* ierro);
/* Prints the boundary vertices whose stored normal bconr(3:5,ib) is not of unit length. */
void kro_checknormal(const int* nboun, const int* nconi, const int* nconr, const int* bconi,
                     const double* bconr);
/* dirpo(1:3, bconi(1,ib)) = bconr(3:5,ib) for every surface point; dirpo(ndimn, *). */
void kro_setsrfdir(const int* ndimn, const int* nconi, const int* nconr, const int* npoin,
                   const int* nboun, const int* bconi, const double* bconr, double* dirpo);

#ifdef __cplusplus
}
#endif
