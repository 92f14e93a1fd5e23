// Cubic surfaces whose extra nodes are the control points of a Bezier net, written as files of
// interpolating elements, reduced to a quadratic mesh, or shown as the net itself. Every
// argument by address, the length of the name passed as a value last; coord(3, npoin) holds
// vertices and control points, bface(4, nface), bline(4, nline), bfaho(7, nface) (two nodes on
// each side, then the centre), bliho(2, nline). Each returns DRAVIK_WRITE_OK, or
// DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED (core/io/writer_frame.h) after an error line.
// A work array that cannot be allocated ends the run with code 5.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices: the npoin points with every control point replaced by the surface point of its
   index (kr_p3bez2p3lag); TrianglesP3: bface(1:3, t), bfaho(1:7, t), lfasu(t). coord is only
   read. */
int zmfwrtmshp3(const char* name, const int* ndimn, const int* npoin, const int* nline,
                const int* nface, const double* coord, const int* bline, const int* bliho,
                const int* ledge, const int* bface, const int* bfaho, const int* lfasu, int len);

/* As zmfwrtmshp3, with the points coop and coon after the nodes as vertices npoin+1 and
   npoin+2, both Corners and joined by one Edge of reference 1; the lines as EdgesP3 with
   bliho(1:2, l) and ledge(l). */
int zmfwrtmshp3loc(const char* name, const int* ndimn, const int* npoin, const int* nline,
                   const int* nface, const double* coord, const int* bline, const int* bliho,
                   const int* ledge, const int* bface, const int* bfaho, const int* lfasu,
                   const double* coop, const double* coon, int len);

/* The quadratic mesh of the net: vertices 1..npop1 kept, one mid node a distinct edge on the
   cubic surface after them (kr_p3bez2p2lag); Vertices up to the last new node, TrianglesP2
   with lfasu, EdgesP2 with ledge. */
int zmfwrtmshp3p2(const char* name, const int* ndimn, const int* npoin, const int* npop1,
                  const int* nline, const int* nface, const double* coord, const int* bline,
                  const int* bliho, const int* ledge, const int* bface, const int* bfaho,
                  const int* lfasu, int len);

/* The net as linear triangles: Vertices npoin from coord, and for each triangle t three
   Triangles (c, e(2j-1), e(2j), lfasu(t)), j = 1..3, with e(1:6) its side nodes and c its
   centre. bface is not read. */
int zmfwrtmshp3control(const char* name, const int* ndimn, const int* npoin, const int* nface,
                       const double* coord, const int* bface, const int* bfaho, const int* lfasu,
                       int len);

#ifdef __cplusplus
}
#endif
