// Plain Euclidean predicates of the local operators: unit vectors, mean normals, point in
// triangle (by orthogonal projection), point in tetrahedron, signed volumes. No metric, no
// state, no output. Kernel routines: every argument by address, coord(ndimn or 3, *) 1-based.
// D(V1, V2, V3, V4) = (V4 - V1) . ((V2 - V1) x (V3 - V1)) is six times the signed volume,
// positive for the mesh's own orientation.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* nrm = |vec|; vunit = vec / nrm, or 0 when nrm is 0. vunit may be vec. */
void normvec3(const double* vec, double* vunit, double* nrm);

/* nrm = unit vector along the sum of the raw normals of faces ifac1 and ifac2 of
   bface(nnode, *); the zero vector when they cancel. */
void getmeannrm(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const int* ifac1, const int* ifac2, const double* coord, const int* bface,
                double* nrm);

/* Vertex ipoin against face iface of bface(4, *): ans = 1 when its projection coon on the
   face's plane lies inside or on the border, dist its distance to the plane, bary(i) the area
   of the sub-triangle opposite vertex i. The sub-triangles are tested in order 1, 2, 3 and the
   first one facing away ends the test with ans = 0, its area and later ones unset. A
   degenerate face gives ans = 0 and sets nothing else. */
void isinface(const int* ndimn, const int* npoin, const int* nface, const double* coord,
              const int* bface, const int* ipoin, const int* iface, int* ans, double* dist,
              double* bary, double* coon);
/* The same for the point p and the triangle bface(1:3). */
void isinface2(const int* ndimn, const int* npoin, const double* coord, const int* bface,
               const double* p, int* ans, double* dist, double* bary, double* coon);
/* As isinface2 with every area set, and a tolerance of 1e-12 times their sum on the side
   tests. */
void isinface3(const int* ndimn, const int* npoin, const double* coord, const int* bface,
               const double* p, int* ans, double* dist, double* bary, double* coon);

/* Vertex ipoin against tetrahedron ielem of intmat(4, *): bary(i) = D with vertex i replaced
   by the point, computed in order; the first negative one ends the test with ans = 0 (later
   ones unset); ans = 1 when none is negative (the border counts as inside). */
void isintet(const int* ndimn, const int* npoin, const int* nelem, const double* coord,
             const int* intmat, const int* ipoin, const int* ielem, int* ans, double* bary);

/* volum = D / 6 for intmat(1:4). */
void qvol(const int* ndimn, const int* mpoin, const int* intmat, const double* coord,
          double* volum);
/* volum = D for intmat(1:4); iroff = 1 when D lies below its rounding-error bound (every
   negative D included), else 0. */
void qvol2(const int* ndimn, const int* mpoin, const int* intmat, const double* coord,
           double* volum, int* iroff);

#ifdef __cplusplus
}
#endif
