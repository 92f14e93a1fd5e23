// The point that splits a boundary edge (a surface or ridge-line edge) at its middle in the
// metric: its position, its metric from the background volume (or from the edge's ends) and the
// normal interpolated from the ends. Written into the new point's slot before the point is
// projected onto the geometry and inserted; no count changes.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Places ipnew on the edge (ipoi1, ipoi2) at the parameter t where the metric length from ipoi1
   is half the edge's (t = 0.5 for equal end metrics): coord(:, ipnew), its metric meten(:, ipnew)
   (the background volume's at the closest face of the background boundary, of surface isur0 when
   isur0 = isur1, else interpolated from the ends), bconi(6, ibnew) (that face, 0 when no end has
   one), gerbk(ipnew) (the tetrahedron owning it), normal (3) = (1 - t) norm1 + t norm2,
   normalised when not null. iopt(223) > 0 limits the metric to the end metrics grown by ln 1.5
   per unit of distance. ierro: 0; 1 degenerate edge ("  ## ERROR: EDGNEWPSURF: INVALID TRIANGLES
   "); 2 ipnew > mpoin or ibnew > mboun (reported, nothing written); 3 a null metric length at an
   end makes t not a number (reported, nothing written). */
void edgnewpsurf(const int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
                 double* coord, const int* lpoib, int* bconi, const double* bconr, double* meten,
                 const int* ipoi1, const int* ipoi2, const int* isur0, const int* isur1,
                 const double* norm1, const double* norm2, const int* ipnew, const int* ibnew,
                 double* normal, const int* npobk, const int* nbobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
                 const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
                 const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
                 const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* ierro);

#ifdef __cplusplus
}
#endif
