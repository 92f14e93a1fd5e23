// The surface metric of the boundary vertices interpolated from the background volume: each
// boundary vertex is placed on the background surface as for the fields (a walk from its germ
// triangle bconi(6), inside its own surface for a vertex of kind 2), and the logarithms of the
// three vertex metrics are blended with the clipped weights, surface metrics turned to the
// vertex's normal when imap asks for it. metbk holds logarithms; met(6, npoin) is written for
// the boundary vertices only. Kernel routine, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* A vertex whose germ is not a live triangle keeps its metric; the first eleven are printed. */
void kr_itpbksrfmet(const int* imap, const int* ndimn, const int* nnode, const int* nconi,
                    const int* nconr, const int* npoin, const int* nboun, const double* coord,
                    const int* lpoib, const int* bconi, const double* bconr, double* met,
                    const int* npobk, const int* nbobk, const int* nfabk, const double* coobk,
                    const int* lpbbk, const int* bcibk, const double* bcrbk, const int* bfabk,
                    const int* fsubk, const int* lfabk, const double* rfabk, const double* metbk,
                    int* fmrbk, int* marbk);

/* Undoes kr_doscalesrfmetric: every background boundary vertex's metbk is restored from srfbk,
   then the working boundary vertices' metrics are interpolated again from the background
   surface, turned to their normals (kr_itpbksrfmet with imap 1). */
void kr_unscalesrfmetric(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                         const int* npoin, const int* nboun, const double* coord, const int* lpoib,
                         const int* bconi, const double* bconr, double* met, const int* npobk,
                         const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                         const int* bcibk, const double* bcrbk, double* metbk, const double* srfbk,
                         const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                         int* fmrbk, int* marbk);

#ifdef __cplusplus
}
#endif
