// Connecting listed points into a tetrahedral mesh one cavity at a time. Every argument by
// address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Initial cavity of the point ipins located in inear with barycentric coordinates bary (on
   entry elsup(1) = inear, nesup = 1). bary is clamped at 0 and rescaled to sum 1. A point on a
   face (one coordinate at most 1e-5) adds the element across it, on an edge (two) the shell of
   the edge; inside or at a vertex the cavity stays inear. ierro: 0, the shell's error, or 1
   when the neighbour across the face does not fit in mesup. */
void cavbase(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
             const int* esuel, const int* ipins, const int* inear, double* bary, int* mark,
             int* tmark, const int* mesup, int* nesup, int* elsup, int* ierro);

/* Inserts the points lpins(1:npins), whose coordinates are in coord, into the mesh by cavities
   (point filter, walk, cavbase, Delaunay cavity, reduction, cavity operator), in passes of
   strides 37, 13, 7, 5, 3 and then 1 while a pass both inserts and fails (60 passes at most).
   No point, boundary point or boundary face is added. Points already in the mesh (live base)
   are skipped. Each inserted point enters the filter and its base; the operator's cavity lists
   go to lefre(nfree+1:). nrejg: listed points not in the mesh at the end. slver gets the sliver
   flags of all elements. The background arrays are not read. */
void kr_gentessel(const int* niopt, int* iiopt, double* diopt, const int* npins, const int* lpins,
                  int* nrejg, int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* nconr, const int* nnmet, const int* melem, const int* npoin,
                  int* nelem, int* nface, const int* nboun, const double* coord, int* intmat,
                  int* esuel, int* bface, int* lfasu, int* fsufa, const int* bconi,
                  const double* bconr, const int* nsurf, int* fxsurf, const int* lpoib, int* base,
                  const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                  const double* met, const int* conpo, int* coltet, double* velem, double* qelem,
                  double* helem, double* aface, double* qface, int* nfree, int* lefre,
                  const int* iback, const int* npobk, const int* nelbk, const int* nfabk,
                  const double* coobk, const double* metbk, const double* gerbk, const int* intbk,
                  const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
                  const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* npoci,
                  const int* npocr, const int* mocta, int* nocta, int* locta, double* rocta,
                  const int* mesup, int* elsup, int* ilsup, const int* mfsup, int* fasup,
                  int* ifsup, int* slver);

#ifdef __cplusplus
}
#endif
