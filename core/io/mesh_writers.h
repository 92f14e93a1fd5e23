// Kernel-callable writers of a whole volume mesh with its geometry: vertices, tetrahedra,
// boundary triangles with their surface references, ridge and line edges, corners and
// required vertices. Every argument by address, the length of the name passed as a value
// last; arrays 1-based and column-major: coord(3, mpoin), intmat(4, melem), bface(4, mface)
// (the owner in row 4 is never written), tetvois(4, melem), bfavois(4, mface), bconi(6, nboun),
// bconr(5, nboun), MapRefDom(2, colours). A tetrahedron is live when intmat(1, k) > 0.
//
// `ifea` is the mesh record's handle (the address of its first word); null, or a record whose
// first word is 0, means no record: no edges come from its edge hash.
//
// The name is used as given, its extension choosing the form (.mesh text, .meshb binary).
// Each writer prints its progress line before opening and returns DRAVIK_WRITE_OK, or
// DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED (core/io/writer_frame.h) after an error line.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The final output mesh: vertices with reference colpoi, live tetrahedra with the user domain
   reference MapRefDom(1, coltet(k)), triangles, the record's edges, corners and required
   vertices when there are any, and the record's CAD model as a byte flow. */
int zmfwrtmshgeo2final(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                       const int* melem, const int* mface, const double* coord, const int* lpoib,
                       const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                       const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                       const int* colpoi, const int* coltet, const int* MapRefDom, int len);

/* The kernel's working mesh: vertices carry their boundary kind, triangles are taken through
   the live tetrahedra's boundary faces, ridges are derived from the surface, corners of kind
   0 only. */
int zmfwrtmshgeo2(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                  const int* melem, const int* mface, const double* coord, const int* lpoib,
                  const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                  const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                  int len);

/* A mesh with the ridges of the record's edge hash; Corners and RequiredVertices always
   declared. Opened in dimension ndimn. */
int zmfwrtmshgeo(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                 const int* melem, const int* mface, const double* coord, const int* intmat,
                 const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                 const int* nboun, const int* bconi, const double* bconr, int len);

/* The hybrid mesh of the boundary-layer kit: vertices with colpoi, tetrahedra, pyramids (nodes
   1, 4, 5, 2, 3), prisms and hexahedra each with its colour less one, triangles with bfaref,
   quadrilaterals with colqua unchanged; an element section only when its count is positive.
   Rows are those of the mesh record (pyramids 5, prisms 6, hexahedra 8 integers). */
int zmfwrtmshgeobloom(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                      const int* melem, const int* mpyr, const int* mpri, const int* mhex,
                      const int* mface, const int* mqua, const double* coord, const int* colpoi,
                      const int* intmat, const int* coltet, const int* pyrel, const int* colpyr,
                      const int* priel, const int* colpri, const int* hexel, const int* colhex,
                      const int* bface, const int* bfaref, const int* quael, const int* colqua,
                      int len);

/* As zmfwrtmshgeo in 3D, every triangle reversed (vertex 1, 3, 2). */
int zmfwrtmshgeoinvfac(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                       const int* melem, const int* mface, const double* coord, const int* intmat,
                       const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                       const int* nboun, const int* bconi, const double* bconr, int len);

/* The mesh with one discrete line: its nline - 1 edges and its nline vertices as corners. */
int zmfwrtmshgeoline(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* intmat,
                     const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                     const int* nboun, const int* bconi, const double* bconr, const int* nline,
                     const int* iline, int len);

/* As zmfwrtmshgeo in 3D, the edges given: inpoed(4, nedge) (rows 1-2) with reference ledge. */
int zmfwrtmshgeo4(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                  const int* mface, const double* coord, const int* intmat, const int* tetvois,
                  const int* bface, const int* bfavois, const int* bfaref, const int* nboun,
                  const int* bconi, const double* bconr, const int* nedge, const int* inpoed,
                  const int* ledge, int len);

/* Live tetrahedra with reference coltet, triangles, the record's edges. */
int zmfwrtmshgeo3(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                  const int* melem, const int* mface, const double* coord, const int* intmat,
                  const int* coltet, const int* bface, const int* bfaref, int len);

/* Live tetrahedra with reference coltet and every triangle; no edges, no corners. */
int zmfwrtmshgeo2collight(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                          const int* melem, const int* mface, const double* coord,
                          const int* intmat, const int* tetvois, const int* bface,
                          const int* bfavois, const int* bfaref, const int* coltet, int len);

/* Every tetrahedron with reference coltet, vertices with colpoi, every triangle, ridges
   derived from the surface and corners of kind 0. */
int zmfwrtmshgeo2coldbg(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                        const int* melem, const int* mface, const double* coord, const int* lpoib,
                        const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                        const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                        const int* colpoi, const int* coltet, int len);

/* The live tetrahedra of non-zero colour and the boundary of that part, its faces against
   colour 0 oriented away from it with reference 0. */
int zmfwrtmshgeo3col(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* lpoib,
                     const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                     const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                     const int* colpoi, const int* coltet, int len);

/* The shell of the edge (ipoi1, ipoi2): the live tetrahedra holding both. */
int zmfwrtmshdebug(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                   const int* melem, const double* coord, const int* intmat, const int* ipoi1,
                   const int* ipoi2, int len);

/* The coloured mesh: vertices with colpoi, live tetrahedra with coltet, triangles, the
   record's edges, corners and required vertices when there are any. */
int zmfwrtmshgeo2col(int64_t* izor, const char* name, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* lpoib,
                     const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                     const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                     const int* colpoi, const int* coltet, int len);

/* zmfwrtmshgeo2col under the name itself when it holds ".mesh", else with ".meshb" added.
   ite is not read. */
int zmfwrtmshgeo2ite(int64_t* izor, const char* name, const int* ite, const int* ndimn,
                     const int* mpoin, const int* melem, const int* mface, const double* coord,
                     const int* lpoib, const int* intmat, const int* tetvois, const int* bface,
                     const int* bfavois, const int* bfaref, const int* nboun, const int* bconi,
                     const double* bconr, const int* colpoi, const int* coltet, int len);

/* zmfwrtmshgeo2col under the name cut at its first ".mesh", with ".bl.meshb" added when it
   held ".meshb" and ".bl.mesh" otherwise, of the vertices a live tetrahedron or triangle holds
   alone, renumbered in their order. ite is not read. */
int zmfwrtmshgeo2itebl(int64_t* izor, const char* name, const int* ite, const int* ndimn,
                       const int* mpoin, const int* melem, const int* mface, const double* coord,
                       const int* lpoib, const int* intmat, const int* tetvois, const int* bface,
                       const int* bfavois, const int* bfaref, const int* nboun, const int* bconi,
                       const double* bconr, const int* colpoi, const int* coltet, int len);

/* ---- Stage writers: a mesh with what one kernel stage needs to show. All print
   "  % Output <name> Mesh ndimn=.., mpoin=.., melem=.., mface=.." and choose the version by size;
   "live" elements are those whose first vertex is positive. ---- */

/* The mpoin vertices and coop1..3; the tetrahedra; when mface > 0 the triangles with bfaref and
   (mpoin+1, mpoin+2, mpoin+3) with reference 10000; the nedge edges inpoed(1:2, k) (rows of 4)
   with ledge(k); Corners and RequiredVertices as zmfwrtmshgeo. */
int zmfwrtmshnorfa(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                   const int* mface, const double* coord, const int* intmat, const int* tetvois,
                   const int* bface, const int* bfavois, const int* bfaref, const int* nboun,
                   const int* bconi, const double* bconr, const int* nedge, const int* inpoed,
                   const int* ledge, const double* coop1, const double* coop2, const double* coop3,
                   int len);

/* Live tetrahedra and triangles, the edges of the record's edge hash, the corners of kind 0
   and the kept added vertices (npoi0 < ip <= mpoin, lkeep(ip) != 0) as required vertices. */
int zmfwrtmshpoi(const char* name, int64_t* ifea, const int* ndimn, const int* mpoin,
                 const int* npoi0, const int* melem, const int* mface, const double* coord,
                 const int* lkeep, const int* intmat, const int* tetvois, const int* bface,
                 const int* bfavois, const int* bfaref, const int* nboun, const int* bconi,
                 const double* bconr, int len);

/* Vertices with the kind bconi(4, lpoib(i)) of their boundary row; tetrahedra; triangles; the
   hash edges; the boundary normals bconr(3:5, ib) with NormalAtVertices (ib, bconi(1, ib)). */
int zmfwrtmshbkg(const char* name, int64_t* ifea, const int* ndimn, const int* mpoin,
                 const int* melem, const int* mface, const double* coord, const int* lpoib,
                 const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                 const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                 int len);

/* The mpoin vertices and the nboun projected positions the caller keeps after them (vertices
   mpoin + ib); live tetrahedra and triangles; the hash edges; the projection vectors
   coord(mpoin + ib) - coord(bconi(1, ib)) as Normals with NormalAtVertices (ib, bconi(1, ib)). */
int zmfwrtmshgeoproj(const char* name, int64_t* ifea, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* intmat,
                     const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                     const int* nboun, const int* bconi, const double* bconr, int len);

/* Vertices with the line or surface reference bconi(5, lpoib(i)); live tetrahedra and
   triangles; the nedge edges with ledge; the boundary normals as zmfwrtmshbkg. */
int zmfwrtmshcad(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* lpoib, const int* intmat,
                 const int* bface, const int* bfaref, const int* nedge, const int* inpoed,
                 const int* ledge, const int* nboun, const int* bconi, const double* bconr,
                 int len);

/* The working mesh while points are added: the live tetrahedra and the boundary triangles
   named by their faces (all triangles when there is no tetrahedron), the surface ridges (open
   edges and reference changes, reference 0, when there are any) and the added vertices
   mpoi0 + 1..mpoin as corners. */
int zmfwrtmshloc(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                 const int* melem, const int* mface, const double* coord, const int* intmat,
                 const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                 int len);
/* As zmfwrtmshloc for the tetrahedra of colour 0 only. */
int zmfwrtmshloc2(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                  const int* melem, const int* mface, const double* coord, const int* intmat,
                  const int* tetvois, const int* coltet, const int* bface, const int* bfavois,
                  const int* bfaref, int len);
/* A compacted copy: the vertices of live tetrahedra renumbered in order, the live tetrahedra
   and their boundary triangles, the ridges of those triangles, the kept corners (kind 0) and
   line points (kind 1, as required vertices), each section only when it has lines. */
int zmfwrtmshtas(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* intmat, const int* tetvois,
                 const int* bface, const int* bfavois, const int* bfaref, const int* nboun,
                 const int* bconi, const double* bconr, int len);

/* Appends the record's CAD bytes to the open mesh file as its ByteFlow section, after
   " cadbytes %d bytes %p ". 1 when written; 0, writing nothing, when the record is null or
   holds no open model or no bytes; -1 when the section could not be written. */
int cad_writecadinmesh(int64_t MshIdx, DravikMesh* msh);

#ifdef __cplusplus
}
#endif
