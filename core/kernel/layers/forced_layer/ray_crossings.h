// Where a ray from a mesh point meets a triangle, and the closest points of two lines: the
// predicates of the walks that follow layer normals through the tetrahedra. Kernel routines,
// every argument by address, 1-based point numbers, nothing in the mesh changed.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The ray coord(ipoi1) + t edg, t > 0, against the triangle bface(1:3). exit_typ 0 no crossing
   (parallel, behind, outside, or a degenerate triangle: ierro 1, asurf 0), 1 inside, 2 on the
   edge exit_edg, 3 at the vertex exit_point. exit_q, exit_t the crossing of the plane,
   exit_bary its signed barycentric weights; asurf twice the area, n the unit normal. An
   interior crossing names its nearest vertex and edge, and is an edge crossing when its
   smallest weight is below 0.02 and its middle one is not. ipoi2 is not read. */
void edgefa(const int* npoin, const int* ipoi1, const int* ipoi2, const double* edg,
            const int* bface, const double* coord, int* exit_typ, int* exit_edg, int* exit_point,
            double* exit_bary, double* exit_q, double* exit_t, double* asurf, double* n,
            int* ierro);
/* ok 1 when the ray from a through b crosses the triangle bface(1:3), whose normal is rface
   (any length), ahead of a; else 0. */
void isabinface(const int* npoin, const double* coord, const int* bface, const double* rface,
                const double* a, const double* b, int* ok);
/* s, t: the closest points po + s u and qo + t v of two lines; ierro 1 with s, t untouched
   for parallel lines. */
void lineline2(const double* po, const double* u, const double* qo, const double* v, double* s,
               double* t, int* ierro);

#ifdef __cplusplus
}
#endif
