// Kernel-callable readers of tetrahedral and surface mesh files: every argument by
// address, the length of the file name passed as a value last, arrays 1-based and
// column-major (coord(3, mpoin), intmat(4, melem), bface(4, mface)).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Vertex, tetrahedron and triangle counts of a three-dimensional mesh file; ok = 1 when read.
void xmple_zmfmeshsize(const char* name, int* NbrVer, int* NbrTet, int* NbrTri, int* ok, int len);

// Reads a three-dimensional mesh whose counts equal mpoin, melem and mface: coordinates,
// tetrahedra, triangles (bface(4, .) is left as it was) and triangle references.
void xmple_zmfreadmesh(const char* name, int* ndimn, int* mpoin, int* melem, int* mface,
                       double* coord, int* intmat, int* bface, int* lfasu, int* ok, int len);

// Reads the vertices and triangles of a three-dimensional surface mesh file.
void zmfreadbacksurf(const char* name, int* ndimn, int* mpoin, int* mface, double* coord,
                     int* bface, int* lfasu, int* ok, int len);

#ifdef __cplusplus
}
#endif
