// The a-priori estimate of the next boundary layer: every layer point (row 1 of a bldat column)
// pushed along the wall-distance gradient grapw by the layer height, located by walks, and the
// prisms the pushed points would form scored. Kernel routines, every argument by address,
// 1-based, column-major; the leading arguments are kr_locate's up to mark.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* blcoo(3, i) = coord(p) + sizlay grapw(p) for every column i (p = bldat(1, i)), with
   bldat(2, i) = 1, bldat(3, i) = i and ledge(p) = i; blcob(i) the first tetrahedron of the ball
   of a surface point (kind 2) that holds blcoo(i), 0 when none does. base is set to a
   tetrahedron and ledg1 to a boundary face per point. A ball that cannot be taken ends the
   run (code 8), a layer point of kind 0 too (code 4); an interior layer point is warned. */
void blsetcoop(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* nnmet, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, const int* npoin, const int* nelem, const int* nface,
               const int* nboun, const double* coord, const int* intmat, const int* esuel,
               const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
               const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
               int* fmark, int* mark, const int* mldat, const int* mplay, const int* mlcoo,
               const int* mfaco, const int* nplay, const int* nlcoo, const int* nfaco, int* bldat,
               double* blcoo, int* blcob, const int* bfaco, const int* colpoi, const int* coltet,
               const double* dispw, const double* grapw, const double* met, const int* nfabo,
               const int* bfabo, const int* nblref, const int* blref, const double* sizlay,
               double* fqual, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ierro);
/* The estimate with the height s = sizlay(ilay1), corrected six times against the wall
   distance dispw interpolated where each pushed point is located (a point whose distance is
   off by more than 1 % is moved along grapw by the error). Writes the layer files "blcoo1"
   (pushed points) and "blcoo2" (.meshb, .solb, .surf.meshb), scores the prisms over the faces
   of layer surfaces (fqual the worst -grapw . normal of a point, 0 or negative; a prism is
   bad-shaped when a vertex scores below 0.5, twisted when its layer triangle turns against
   the wall), writes "dist.meshb" with grapw and ends the run (code 3). inpoed receives the
   layer-surface edges, ledge the column of each layer point. More than 1000 points not located
   in a pass ends the run (code 2), a located point of no volume too (code 4); a file that
   cannot be written, code 14. */
void blsetcoop2(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, const int* npoin, const int* nelem, const int* nface,
                const int* nboun, const double* coord, const int* intmat, const int* esuel,
                const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
                const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, const int* nldat, const int* mplay,
                const int* mlnor, const int* nplay, const int* nlnor, const int* bldat,
                const int* blpoi, const double* blnor, double* blcoo, const int* nlay,
                const double* sizlay, const int* ilay1, const int* ilay2, const int* ilay3,
                const int* colpoi, const int* coltet, const double* dispw, const double* grapw,
                const double* met, const int* nfabo, const int* bfabo, const int* nblref,
                const int* blref, double* fqual, const int* medge, int* inpoed, int* ledge,
                int* ierro);

#ifdef __cplusplus
}
#endif
