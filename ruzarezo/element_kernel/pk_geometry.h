// Reference node sets of Lagrange edges, triangles and tetrahedra of any degree: dim + 1
// barycentric coordinates per node, the vertices first, then the other nodes in the node order
// every high-order table of the system shares.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fills Geo ((dim + 1) reals per node, sized by the caller) with the nodes of the degree-ord
   element of dimension dim (1 edge, 2 triangle, 3 tetrahedron). Degrees 2 to 10 are
   gpk_setGeometry's; others come from the equispaced lattice in its own order (degree 0 writes
   the dim + 1 vertex rows). Returns 1; 0, writing nothing, for a dimension outside 1..3 or a
   negative degree. */
int gpk_CreatePkGeometry(int dim, int ord, double* Geo);

/* Fills GeoSol (nbrNodSol rows of Dim + 1 barycentric coordinates) with the nodes of the
   degree-ordSol element of dimension Dim (1 edge, 2 triangle, any other a tetrahedron): degrees
   2 to 10 from the ordering tables, each lattice integer times the double nearest 1/ordSol.
   Returns 1; 0 after a message, writing nothing, for a negative degree or a node count other
   than the element's (fewer than Dim + 1 rows at degree 0, fewer than the lattice's above 10). */
int gpk_setGeometry(int Dim, int ordSol, int nbrNodSol, double* GeoSol);
/* Each node as "  Node    i : " and its coordinates. */
void gpk_printGeomtry(int Dim, int nbrNodSol, double* GeoSol);

/* The P2 tetrahedron and the P2, P3 and P4 triangles in the viewer's node order. Return 1. */
int gpk_CreateP2TetNubrelGeometry(double* Geo);
int gpk_CreateP2TriNubrelGeometry(double* Geo);
int gpk_CreateP3TriNubrelGeometry(double* Geo);
int gpk_CreateP4TriNubrelGeometry(double* Geo);

#ifdef __cplusplus
}
#endif
