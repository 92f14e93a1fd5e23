// Boundary-layer shapes of a metric field: the unit metrics of existing layer tetrahedra
// blended into the vertex metrics, and layer metrics built from the wall faces (normal size
// from the layer below or the first layer size, tangential sizes from the wall metric). Kernel
// routines: every argument by address, arrays 1-based, metrics packed with stride nnmet,
// coordinates with leading dimension ndimn.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Intersects met with the log-Euclidean mean, at each vertex, of the unit metrics of the live
   tetrahedra of the domains with tagvol(coltet) = 1 (eigenvalues capped by the tetrahedron's
   shortest edge, weights |volume|); mettmp(nnmet, npoin) and vpoin(npoin) are work. Prints the
   count of vertices met when a domain is tagged; ierro is the last failed intersection. */
void kro_blendbltetmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                       const int* nelem, const double* coord, const int* intmat,
                       const int* coltet, double* met, double* mettmp, double* vpoin,
                       const int* ndomn, const int* tagvol, int* ierro);
/* Layer metric of every vertex from its nearest wall face facpw (fabom, the face metrics, is
   written): 1/blsiz^2 along the distance gradient ptgra, the face's tangential sizes across
   it, never larger than usrhmax (or the mesh extent). cutoff <= 0 becomes 30 blsiz. Wall faces
   without a metric end the run with the invalid-metric code. */
void kr_iblmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
               const int* nelem, const int* nface, const int* nfabo, const int* nedge,
               const double* coord, const int* intmat, const int* bface, const int* lfasu,
               const int* bfabo, const int* inpoed, const double* dispw, const int* facpw,
               double* ptmet, const double* ptgra, double* hessf, double* fabom,
               const double* blsiz, const double* blfac, const double* usrhmax, double* cutoff,
               double* rpoi1, double* rpoi2, int* ierro);
/* Metric of the layer vertices (ledg1 and colpoi nonzero): the mean wall metric of the faces
   with reference above irefnew across, 1.2 times the distance to the vertex below (blprv)
   along. A layer vertex without one below ends the run (topology code). */
void kr_iblsurfmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                   const int* nface, const int* nfabo, const double* coord, const int* bface,
                   const int* lfasu, const int* bfabo, const int* nsurf, const int* blref,
                   const int* colpoi, const int* blprv, const int* ledg1, const int* irefnew,
                   double* met, double* fabom, double* rpoi1, int* ierro);
/* met = the log-Euclidean mean of the wall-face metrics (normal sizes hnor per vertex). */
void kr_iblsurfmet2(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                    const int* nface, const int* nfabo, const double* coord, const int* bface,
                    const int* lfasu, const int* bfabo, double* met, double* fabom,
                    const double* hnor, double* rpoi1, int* ierro);

#ifdef __cplusplus
}
#endif
