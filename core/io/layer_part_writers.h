// Writers of one part of a mesh cut at its boundary layer, as a mesh of its own with renumbered
// vertices, so that the layer and the rest of the domain can be looked at or processed apart.
// Every argument by address, the length of the name passed as a value last; arrays 1-based and
// column-major: coord(3, mpoin), intmat(4, melem), bface(4, mface), met(6, mpoin). ledg1(i) is
// the number of vertex i in the part (0 outside it), numbering the part's vertices 1, 2, ... in
// increasing order of i. A tetrahedron or triangle is live when its first vertex is positive.
//
// The mesh goes under the name given (dimension 3, version by size); the fixed-name solution
// files go to the working directory, in the mesh file's version. Each writer prints its
// progress line and returns DRAVIK_WRITE_OK, or the failure of its first file that could not
// be written (core/io/writer_frame.h); the files after it are not written.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The part's vertices (x, y, z, whole-mesh number), the live tetrahedra with coltet and every
   triangle with bfaref, renumbered; then "blmesh.part1.met.solb" (the part's metric) and
   "blmesh.part1.solb" (colpoi as a scalar). The part's vertices are counted from ledg1. */
int zmfwrtblmshpart1(const char* name, const int* ndimn, const int* mpoin, const int* npobl,
                     const int* melem, const int* mface, const double* coord, const int* ledg1,
                     const int* colpoi, const int* intmat, const int* tetvois, const int* coltet,
                     const int* bface, const int* bfavois, const int* bfaref, const double* met,
                     int len);

/* The vertices as zmfwrtblmshpart1; the live tetrahedra after the first nele0; the live
   triangles after the first nfac0 or of a layer reference (blref(r) = 1). A reference
   r = irefnew + s of a surface s outside the layer is written as s. No solution file. */
int zmfwrtblmshpart12(const char* name, const int* ndimn, const int* mpoin, const int* npobl,
                      const int* melem, const int* nele0, const int* mface, const int* nfac0,
                      const double* coord, const int* ledg1, const int* intmat,
                      const int* tetvois, const int* coltet, const int* bface,
                      const int* bfavois, const int* bfaref, const int* blref,
                      const int* irefnew, int len);

/* The npobl vertices coord(ledg3(k)) with reference ledg3(k), the triangles with ledg2(f) != 0
   renumbered through ledg1, then "blmesh.part2.solb" (the metric at ledg3(k)). A ledg3 entry
   outside 1..mpoin is refused before any file is opened. */
int zmfwrtblmshpart2(const char* name, const int* ndimn, const int* mpoin, const int* npobl,
                     const int* mface, const int* nfabl, const double* coord, const int* ledg1,
                     const int* ledg3, const int* colpoi, const int* bface, const int* bfaref,
                     const int* ledg2, const double* met, int len);

#ifdef __cplusplus
}
#endif
