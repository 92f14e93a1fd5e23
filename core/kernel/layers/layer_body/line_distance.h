// Distances of background surface points to the boundary lines (ridge or feature edges) of a
// working mesh, found by a front over the background triangles in increasing distance, each
// point measured by a walk along a line from the edge its neighbour found; and the vertex
// gradient of a scalar on a triangulated surface. Every argument by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* coop against the line through edge iedg0 of inpoed(4, nedge) (vertices, then the line
   neighbours at vertex 1 and 2): the walk goes on past the end the projection falls beyond
   and stops on a projection inside, at a line end or on an edge already walked. ieclo, its
   nearer vertex ipclo (vertex 2 on equal weights, the end vertex when coop lies beyond it) and
   iedst; iebar and coon describe the last edge examined. ierro is 0. iprt 1 traces. */
void distline0(const int* ndimn, const int* npoin, const int* nedge, const double* coord,
               const int* inpoed, int* mark, int* emark, const double* coop, const int* iedg0,
               int* ieclo, int* ipclo, double* iebar, double* coon, double* iedst,
               const int* iprt, int* ierro);

/* dispw, edgwp (npobk): distance of every background surface point to the lines of edges with
   lwted = 1 and the closest edge, seeded at the background triangles gerfa of the line
   vertices. Points on no triangle keep 0, unreached ones 1e12 and edge 0; no seed prints the
   warning pair and leaves those values. esup1(mesup), esup2(npbk1), lhefa and rhefa (npobk)
   are work. */
void impdistlin0(const int* ndimn, const int* nnode, const int* npobk, const int* nfabk,
                 const int* npbk1, const int* mesup, const double* coobk, const int* bfabk,
                 const int* fsubk, const int* npoin, const double* coord, const int* gerfa,
                 const int* nedge, const int* inpoed, const int* lwted, int* mark, int* pmark,
                 int* emark, double* dispw, int* edgwp, int* esup1, int* esup2, int* lhefa,
                 double* rhefa);

/* grads(3, npoin): the area-weighted mean of the constant gradients of unkno on the faces
   bface(nnode, nface) around each point; d0dep(npoin) the summed face areas. */
void gradrcvysurf(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                  const int* bface, const double* coord, const double* unkno, double* grads,
                  double* d0dep);

/* impdistlin0 from every edge, then grapw = g / (g . g) of the gradient g of that distance. */
void impdist_complin(const int* ndimn, const int* nnode, const int* npobk, const int* nfabk,
                     const double* coobk, const int* bfabk, const int* fsubk, const int* lfabk,
                     const int* npoin, const double* coord, const int* gerfa, const int* nedge,
                     const int* inpoed, int* lwted, int* mark, int* pmark, int* emark,
                     double* dispw, double* grapw, int* edgwp);

/* gerfa(p): the last face bface(1:3, f) with a positive first entry that holds p, else 0. */
void impdist_gerlin(const int* nnode, const int* npoin, const int* nface, const int* bface,
                    int* gerfa);
/* gerfa(bconi(1, ib)) = bconi(6, ib) for the nboun boundary points, 0 elsewhere. */
void impdist_gerbklin(const int* nconi, const int* npoin, const int* nboun, const int* bconi,
                      int* gerfa);

#ifdef __cplusplus
}
#endif
