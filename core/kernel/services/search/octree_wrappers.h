// Octrees of the octree library (ocrel/ocrel.h) over kernel arrays, for kernel-style callers:
// every argument by address, the octree a 64-bit handle (0: none). coord holds three doubles
// per vertex; inpoed, bface and intmat four integers per item. The builders print the handle.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Over the npoin vertices. */
void qtl_pointoctree(int64_t* oct, const int* npoin, const double* coord);
/* Over the vertices and the nedge edges inpoed(1:2, e). */
void qtl_edgeoctree(int64_t* oct, const int* npoin, const int* nedge, const double* coord,
                    const int* inpoed);
/* Over the vertices and the nface triangles bface(1:3, f). */
void qtl_faceoctree(int64_t* oct, const int* npoin, const int* nface, const double* coord,
                    const int* bface);
/* Over the vertices: the library keeps no tetrahedra. */
void qtl_elemoctree(int64_t* oct, const int* npoin, const int* nelem, const double* coord,
                    const int* intmat);
/* The tetrahedra met by the box coop +- eps, at most mesup, into elsup: none are ever kept,
   so nesup = 0. */
void qtl_boxroctree(const int64_t* oct, const int* mesup, int* nesup, int* elsup,
                    const double* coop, const double* eps);
/* idx: the vertex nearest to coop (0 for an empty handle), dist its distance. */
void qtl_nearoctree(const int64_t* oct, const double* coop, double* dist, int* idx);
/* Releases the octree and sets the handle to 0 (nothing for a null address). */
void qtl_freeoctree(int64_t* oct);

#ifdef __cplusplus
}
#endif
