// Reference node sets of Lagrange edges, triangles and tetrahedra of any degree: dim + 1
// barycentric coordinates per node, the vertices first, then the other nodes in the node order
// every high-order table of the system shares.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fills Geo ((dim + 1) reals per node, sized by the caller) with the nodes of the degree-ord
   element of dimension dim (1 edge, 2 triangle, 3 tetrahedron). Degrees 2 to 10 come from the
   ordering tables; others from the equispaced lattice in its own order (degree 0 writes the
   dim + 1 vertex rows). Returns 1; 0, writing nothing, for a dimension outside 1..3 or a
   negative degree. */
int gpk_CreatePkGeometry(int dim, int ord, double* Geo);

#ifdef __cplusplus
}
#endif
