// Diagnostic dumps of the boundary-layer build: the layer points and their normals drawn as
// edges, the extruded points, the prisms split by their collapsed sides, the boundary faces
// kept or removed. Kernel-callable: arguments by address, the name's length by value last; the
// caller gives the whole file name. Files of dimension 3, version chosen by size. The references
// are the substance: an edge code of ledge (rows of inpoed(2, .)) or a layer point's kind is
// drawn 0 -> 0 (an edge of code 0 is not drawn), 2 -> 4, 3 -> 6, 4 -> 2, 5 -> 1; any other ends
// the run with code 4 after "  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR EDGE %d " (or
// "... FOR BL-VERTEX %d "), and the file is not kept. A layer point record blinfo(9, nplay) holds
// its vertex, kind, number m of normals and the m normal numbers (active when >= 1); the
// extruded point of normal n at vertex v is coord(v) + blsiz(n) blnor(n), the k-th active
// normal's being vertex mpoin + k. A prism record blpris(6, .) with vertices 5 and 6 equal to 0
// is a tetrahedron, with vertex 6 alone 0 a pyramid; one with vertex 5 alone 0 is not written.
// Each returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED
// (core/io/writer_frame.h) after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices; triangles (reference 0); tetrahedra; the vertices i with ledge(i) != 0 as corners. */
int zmfwrtmshbl(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* bface,
                const int* ledge, int len);
/* As zmfwrtmshbl, the triangles with lfasu. */
int zmfwrtmshbl2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* intmat, const int* bface,
                 const int* lfasu, const int* ledge, int len);
/* Vertices; triangles with lfasu; tetrahedra; the points of kind 2 as corners, of kind 1 as
   required vertices. */
int zmfwrtmshblpbc(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                   const int* mface, const double* coord, const int* intmat, const int* bface,
                   const int* lfasu, const int* nplay, const int* blinfo, int len);
/* Records read as vertex, m, then m pairs (normal, first node of its path): the vertices and
   the extruded points; the triangles (reference 1); an edge from each point to the last node
   of each path along blnxt; the vertices with blprv > 0 as required vertices. */
int zmfwrtblpoint(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* lpoib, const int* bface, const double* gra,
                  const int* nplay, const int* blinfo, const int* blnxt, const int* blprv,
                  const double* blnor, const double* blsiz, int len);
/* Three files from the base name: name.meshb with the vertices, the layer positions blcoo(3, k)
   after them, the triangles, an edge (reference 1) from each layer point's vertex to its
   position and, for each layer edge inpoed(2, e), the edge between the positions of its ends
   (ledge: the layer point of a vertex; reference 0) and the edge itself (2); name.solb with
   fqual at the vertices and 0 at the positions; name.surf.meshb with the positions and the
   nfabo layer-front faces bfabo(4, .) through ledge. */
int zmfwrtblcoo(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                const int* nfabo, const double* coord, const int* lpoib, const int* bface,
                const int* lfasu, const int* bfabo, const int* nplay, const int* blinfo,
                const double* blcoo, const int* nedgbl, const int* inpoed, const int* ledge,
                const double* fqual, int len);
/* Vertices and extruded points; triangles with lfasu; each active normal as an edge with
   reference blcob(n), else 2 for a point of kind 1, 1 for kind 2, 0 otherwise. */
int zmfwrtblnor(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                const double* coord, const int* lpoib, const int* bface, const int* lfasu,
                const int* nplay, const int* blinfo, const double* blsiz, const double* blnor,
                const int* blcob, int len);
/* Vertices with the kind of their layer point (blprv); the faces of the layered surfaces
   (blref(s) = 1, all when blref is null) with lfasu; the coded edges; prints the colour legend. */
int zmfwrtblnor2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* lpoib, const int* bface, const int* lfasu,
                 const int* blref, const int* nplay, const int* blinfo, const int* mlnor,
                 const double* blsiz, const double* blnor, const int* blcob, const int* blprv,
                 const int* nedge, const int* inpoed, const int* ledge, int len);
/* As zmfwrtblnor2 without the legend. */
int zmfwrtblnor21(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* lpoib, const int* bface, const int* lfasu,
                  const int* blref, const int* nplay, const int* blinfo, const double* blsiz,
                  const double* blnor, const int* blcob, const int* blprv, const int* nedge,
                  const int* inpoed, const int* ledge, int len);
/* As zmfwrtblnor2 with the extruded points, the tetrahedra, and the normals after the coded
   edges (the first of a point by its kind, the others reference 20). */
int zmfwrtblnor2vol(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const int* melem, const double* coord, const int* lpoib, const int* bface,
                    const int* lfasu, const int* blref, const int* intmat, const int* nplay,
                    const int* blinfo, const double* blsiz, const double* blnor, const int* blcob,
                    const int* blprv, const int* nedge, const int* inpoed, const int* ledge,
                    int len);
/* As zmfwrtblnor2vol without tetrahedra, the faces written with lfasu2. */
int zmfwrtblnor3(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* lpoib, const int* bface, const int* lfasu,
                 const int* lfasu2, const int* blref, const int* nplay, const int* blinfo,
                 const double* blsiz, const double* blnor, const int* g, const int* blprv,
                 const int* nedge, const int* inpoed, const int* ledge, int len);
/* Vertices with colpoi; triangles; the normals blnor with NormalAtVertices (normal, vertex);
   the coded edges, then per layer point the column (blcob(3, n), blcob(6, n)) of its first
   normal, (1, 1) without one; per point the corner blcob(3, n), or 1. blcob: 6 integers a
   normal. */
int zmfwrtblnorbody(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* colpoi, const int* bface, const int* nplay,
                    const int* blinfo, const int* mlnor, const double* blsiz, const double* blfac,
                    const double* blnor, const int* blcob, const int* nedge, const int* inpoed,
                    const int* ledge, int len);
/* Vertices with colpoi; triangles with lfasu; Normals blnor blsiz blfac (zero when entry 6 of
   the normal's record is 0); NormalAtVertices; the edges ledge(e) > 0 with reference ledge(e). */
int zmfwrtblnorbodyfull(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                        const double* coord, const int* colpoi, const int* bface, const int* lfasu,
                        const int* nplay, const int* blinfo, const int* mlnor, const double* blsiz,
                        const double* blfac, const double* blnor, const int* blcob,
                        const int* nedge, const int* inpoed, const int* ledge, int len);
/* As zmfwrtblnorbodyfull without the zero rule, NormalAtVertices of layer point iv only, the
   coded edges. */
int zmfwrtblnorbodyfulliv(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                          const double* coord, const int* colpoi, const int* bface,
                          const int* lfasu, const int* nplay, const int* blinfo, const int* mlnor,
                          const double* blsiz, const double* blfac, const double* blnor,
                          const int* blcob, const int* nedge, const int* inpoed, const int* ledge,
                          const int* iv, int len);
/* As zmfwrtblnorbodyfull with each normal rebuilt from the end vertices of its column
   (normalvertex), the coded edges, and the added vertices mpoi0 + 1..mpoin as corners. */
int zmfwrtblnorbodyfull2(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                         const int* mface, const double* coord, const int* colpoi, const int* bface,
                         const int* lfasu, const int* nplay, const int* blinfo, const int* mlnor,
                         const double* blsiz, const double* blfac, const double* blnor,
                         const int* blcob, const int* nedge, const int* inpoed, const int* ledge,
                         int len);
/* Vertices; the collapsed prisms: tetrahedra (0), pyramids (1), prisms (2). */
int zmfwrtblpris(const char* name, const int* mpoin, const int* mpris, const double* coord,
                 const int* blpris, int len);
/* zmfwrtblpris to name "." ipos ".meshb" (ipos 0 to 99; the name alone otherwise). */
int zmfwrtblprisite(const char* name, const int* ipos, const int* mpoin, const int* mpris,
                    const double* coord, const int* blpris, int len);
/* As zmfwrtblpris, each element with reference col of its prism. */
int zmfwrtblpriscol(const char* name, const int* mpoin, const int* mpris, const double* coord,
                    const int* blpris, const int* col, int len);
/* zmfwrtblpriscol, then the open sides of the full prisms: blvois(5, mpris) holds the neighbour
   across the bottom (1 2 3), the top (4 5 6) and the sides (1 2 5 4), (2 3 6 5), (3 1 4 6); a
   positive entry is a prism, -f boundary face f (reference lfasu(f)), 0 nothing (reference 1000
   for a triangle, 1001 for a quadrilateral). Every side without a neighbour prism is written,
   triangles then quadrilaterals. */
int zmfwrtblpriscol2(const char* name, const int* mpoin, const int* mpris, const double* coord,
                     const int* blpris, const int* blvois, const int* col, const int* lfasu,
                     int len);
/* Vertices; the live faces with colfa 0 or 1 and lfasu; the live tetrahedra then the collapsed
   prisms as zmfwrtblpris. */
int zmfwrtblmesh(const char* name, const int* mpoin, const int* mpris, const int* melem,
                 const int* mface, const double* coord, const int* blpris, const int* intmat,
                 const int* bface, const int* lfasu, const int* colfa, int len);
/* A compact surface: the faces of the surfaces without layers (blref != 1) with lfasu and the
   tops (4, 5, 6) of the prisms with nsurf + 1, their vertices renumbered in order of first use
   with the old number as reference. */
int zmfwrtblprisfa(const char* name, const int* mpoin, const int* mpris, const int* mface,
                   const double* coord, const int* blpris, const int* bface, const int* lfasu,
                   const int* nsurf, const int* blref, const int* ledge, int len);
/* A boundary-layer mesh: vertices; triangles (reference 1); Normals from the columns of the
   mlnor normals (blcob, 6 integers a normal; normalvertex); NormalAtVertices from the records
   blinfo(9, nplay) read as normal, -, count c, c vertices; the coded edges; the tetrahedra of
   colour not 0 with their colour (prints " ntet %d "). */
int zmfwrtbltet(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                const double* coord, const int* melem, const int* intmat, const int* coltet,
                const int* bface, const int* nplay, const int* blinfo, const int* mlnor,
                const double* blsiz, const double* blfac, const double* blnor, const int* blcob,
                const int* nedge, const int* inpoed, const int* ledge, int len);

#ifdef __cplusplus
}
#endif
