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
                  const int* esuel, int* mark, int* pmark, int* pstak, int* npins,
                  const int* iele0, const int* iele1);

/* Grows the front lefro(1:nefro) by the balls of its outer face vertices, then appends to pstak
   the opposite vertices of the grown front with ratio at most 0.9, each once. An empty front
   only advances mark by 2. lefro must hold every live element. */
void addreinstackfro(const int* icrit, const int* ndimn, const int* nnode, const int* npoin,
                     const int* melem, const int* nelem, const double* coord, const double* met,
                     const int* intmat, const int* esuel, int* mark, int* pmark, int* tmark,
                     int* pstak, int* npins, int* nefro, int* lefro);

/* Grows the front lefro(1:nefro) by up to two layers of vertex balls, closes the set with
   boundary faces (reference 10000) behind nface, hides what lies outside it, writes
   "sub-mesh.solb" and "sub-mesh.meshb", and restores intmat, bface and nface. lefro keeps the
   grown set. When the closing faces do not fit in mface nothing is written or changed beyond
   the grown set, after an error line. */
void creasubmesh(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* nelem,
                 const int* mface, int* nface, const double* coord, const double* met,
                 const int* bconi, const double* bconr, int* intmat, const int* esuel,
                 int* bface, const int* fsufa, int* lfasu, int* mark, int* pmark, int* tmark,
                 int* nefro, int* lefro);

#ifdef __cplusplus
}
#endif
