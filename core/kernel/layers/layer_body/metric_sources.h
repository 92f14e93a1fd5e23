// Metric sources of a boundary layer: at every point the layer height for its distance from
// the wall across, the wall's surface metric along. Surface metrics metsrf(6, *) are in log
// form, in the flattened frame whose z axis is the wall normal. Kernel routines, every
// argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* met(6) = surfmet(6) turned by the rotation that takes the z axis onto the unit normu. */
void kr_alignsurfmet(const double* normu, const double* surfmet, double* met);

/* For the point coopo, from wall face ifoge: the wall distance dispo, closest face ifclo, unit
   direction norpo from the wall, and metpo, the wall metric interpolated over ifclo with the
   size 0.1 along norpo. ifoge off 1..nfabo: a message line, ierro = 1, dispo = -1. */
void kr_setblmet(const int* ndimn, const int* nnode, const int* npoin, const int* nfabo,
                 const double* coord, const double* metsrf, const int* bfabo, const int* fsubo,
                 const double* rfabo, int* mark, int* fmark, const int* ifoge, const int* ipoin,
                 const double* coopo, double* dispo, int* ifclo, double* norpo, double* metpo,
                 int* ierro);

/* metsca: inpmet with its smallest size set to half its middle one; prints the three size
   ratios. idiag and ilog are not read. */
void kr_scaleblmetric(const int* idiag, const int* ilog, const double* inpmet, double* metsca);

/* norm(3): the boundary normal bconr(3:5) of a boundary point ip, else the distance gradient
   grabk interpolated in ip's background tetrahedron gerbk(ip) (zero, after a line, without
   one). */
void kr_bldir(const int* ndimn, const int* nnode, const int* nconr, const int* npoin,
              const int* nboun, const double* coord, const int* lpoib, const double* bconr,
              const double* met, const double* metsrf, const int* npobk, const int* nelbk,
              const int* nfabk, const double* coobk, const double* metbk, const int* gerbk,
              const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
              const int* lfabk, const double* rfabk, const int* marbk, const int* tmrbk,
              const int* fmrbk, const double* disbk, const double* grabk, const int* ip,
              double* norm);

/* Intersects the background metric ptmet with the layer metric of each point: across (along
   the gradient ptgra of dispw, which it overwrites) the height blsiz * blfac^n of the layer
   holding dispw, at most the smallest size along; along, the wall metric metsrf interpolated
   over the closest wall face facwp with the weights fshwp (normalised in place). Points no
   wall face reached (facwp 0) keep their metric. vpoin(npoin) is work; ierro untouched. */
void kr_hnormetbak(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                   const int* nface, const int* nelem, const double* coord, const int* bface,
                   const int* intmat, const double* dispw, double* ptmet, double* ptgra,
                   const double* blsiz, const double* blfac, const int* npobo, const int* nfabo,
                   const int* bfabo, const double* metsrf, double* fshwp, const int* facwp,
                   double* vpoin, int* ierro);

void kr_blsrcfrontpoin(const int* ndimn);
void kr_blsrcmetpoin(const int* ndimn);

#ifdef __cplusplus
}
#endif
