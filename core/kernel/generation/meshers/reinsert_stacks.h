// Stacks of vertices to re-insert: the vertex across a face of a tetrahedron that lies well
// inside its circumsphere marks a configuration that is not Delaunay. icrit 0 measures in the
// unit metric, otherwise in the sum of the vertex metrics. Every argument by address, arrays
// 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Appends to pstak(npins+1:) the opposite vertices of the live elements iele0..iele1 whose
   squared circumsphere ratio is at most 0.95 (icrit != 0) or (1 - 1e-6)^2 (icrit 0), each once;
   mark advances by one and stamps them. */
void addreinstack(const int* icrit, const int* ndimn, const int* nnode, const int* npoin,
                  const int* nelem, const double* coord, const double* met, const int* intmat,
                  const int* esuel, int* mark, int* pmark, int* pstak, int* npins, const int* iele0,
                  const int* iele1);

/* Grows the front lefro(1:nefro) by the balls of its outer face vertices, then appends to pstak
   the opposite vertices of the grown front with ratio at most 0.9, each once. An empty front
   only advances mark by 2. lefro must hold every live element. */
void addreinstackfro(const int* icrit, const int* ndimn, const int* nnode, const int* npoin,
                     const int* melem, const int* nelem, const double* coord, const double* met,
                     const int* intmat, const int* esuel, int* mark, int* pmark, int* tmark,
                     int* pstak, int* npins, int* nefro, int* lefro);

/* Grows the front lefro(1:nefro) by up to two layers of vertex balls, closes the set with
   boundary faces (reference 10000) behind nface, writes "sub-mesh.solb" (every point) and
   "sub-mesh.meshb" (every point, the tetrahedra of the set and the boundary faces they own,
   the closing ones included), and restores nface; intmat and bface are left as they were, the
   closing faces staying in the slots behind nface. lefro keeps the grown set. When the closing
   faces do not fit in mface nothing is written or changed beyond the grown set, after an error
   line. */
void creasubmesh(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* nelem,
                 const int* mface, int* nface, const double* coord, const double* met,
                 const int* bconi, const double* bconr, int* intmat, const int* esuel, int* bface,
                 const int* fsufa, int* lfasu, int* mark, int* pmark, int* tmark, int* nefro,
                 int* lefro);

/* Re-inserts stacked vertices: each one's ball grows into its Delaunay cavity (icrit 0 unit
   metric, 1 the vertex metrics), is reduced with the quality bound 1.2 x 0.99 x the ball's worst
   quality (qemax of the option record) and is re-connected to the vertex by insmetgen, which may
   add no point, boundary point or face. The first stack comes from the front lefro(1:nefro)
   when there is one, else from all elements; each pass's new elements, grown by a layer, give
   the next stack; five cycles restart from all elements. New elements become the base of their
   vertices and get their sliver flags; emptied ones go to lefre (compacted away, front list
   included, once nfree passes max(6000000, 4 npoin)). A stacked vertex whose base no longer
   holds it (an earlier re-insertion removed it) is passed over. Another icrit prints two lines
   and returns. fxsurf(1:nsurf) is set to 1 in every case. lpfro needs room for every point,
   lefro for melem elements. nnmet, ifsup and the background arrays are not read. */
void kr_reinsert(const int* icrit, const int* niopt, int* iiopt, double* diopt, int64_t* izor,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* nnmet, const int* melem, int* npoin, int* nelem, int* nface, int* nboun,
                 double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                 int* bconi, double* bconr, const int* nsurf, int* fxsurf, int* lpoib, int* base,
                 int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met, int* conpo,
                 int* coltet, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* nfree, int* lefre, const int* iback, const int* npobk,
                 const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
                 const double* gerbk, const int* intbk, const int* esubk, const int* bfabk,
                 const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk,
                 int* fmrbk, const int* mesup, int* elsup, int* ilsup, const int* mfsup, int* fasup,
                 int* ifsup, int* slver, int* nefro, int* lpfro, int* lefro);

/* The vertices of the cavity elsup(1:nesup) of ipnew that are not on its boundary (faces towards
   a missing or outside neighbour), the last element first, in lremp(1:nremp), at most mremp of
   them; mark advances by one and stamps the boundary vertices, ipnew and the listed ones. ierro
   is 0. ndimn, npoin, nelem, coord and mesup are not read. */
void kr_lrempoi(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                const double* coord, const int* intmat, const int* esuel, int* mark, int* pmark,
                int* tmark, const int* ipnew, const int* mesup, const int* nesup, const int* elsup,
                const int* mremp, int* nremp, int* lremp, int* ierro);

#ifdef __cplusplus
}
#endif
