// The files through which a process-parallel run hands sub-domains around: one mesh and one
// metric file per piece ("<name>.<i>.meshb", "<name>.<i>.solb"), the vertices on a cut carrying
// their global number as reference, and the gather of a list of pieces into one mesh. Every
// argument by address, 1-based kernel arrays; name lengths are not read (names end at a NUL).
// The gather into a mesh record, dvp_gather, is declared with the run drivers
// (core/run/subdomain_gather.h): it links the faces it gathers, which takes routines above
// this area.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes one piece per colour of coltet: its vertices (reference colpoi), its boundary
   triangles (lfasu) and the faces it shares with another colour (reference itfref, oriented
   out of the piece), its tetrahedra (reference the colour), and its metric (m11 m12 m22 m13 m23
   m33). A boundary face of two tetrahedra of one colour (a face between two domains of the
   input) is written once. Vertices of shared faces without a global number get gidmax + 1,
   ... in colour, element, face order. The lines of the record izor names (when it has mpoin
   vertices) that lie on a piece's boundary triangles go with the piece, with their
   references, and so do its corners and required vertices (bconi(6, nboun) kinds 0, -1, -2).
   lpoib, fsufa and bconr are not read. A piece that cannot be written ends the run with code
   14. Returns 0. */
int zmfwrtmshsplit(int imprim, const int64_t* izor, const char* name, int* gidmax,
                   const int* itfref, const int* ndimn, const int* mpoin, const int* melem,
                   const int* mface, const double* coord, const int* lpoib, int* colpoi,
                   const double* met, const int* intmat, const int* esuel, const int* coltet,
                   const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
                   int* lpoin, const int* nboun, const int* bconi, const double* bconr, int len);

/* The same with the hybrid elements of a record, which are not written. */
int zmfwrtmshsplithyb(int imprim, const int64_t* izor, const char* name, int* gidmax,
                      const int* itfref, const int* ndimn, const int* mpoin, const int* melem,
                      const int* mface, const double* coord, const int* lpoib, int* colpoi,
                      const double* met, const int* intmat, const int* esuel, const int* coltet,
                      const int* bface, const int* fsufa, const int* lfasu, const int* nequa,
                      const int* nepyr, const int* nepri, const int* nehex, const int* quael,
                      const int* pyrel, const int* priel, const int* hexel, int* mark, int* pmark,
                      int* lpoin, const int* nboun, const int* bconi, const double* bconr, int len);

/* An empty piece of index idom (files holding no keyword). Code 14 when it cannot be written. */
int zmfresetdom(const char* name, int idom, int len);

/* Gathers the pieces ldomn(1..ndomn) of base name `name` into "<gath>.meshb" and
   "<gath>.solb": vertices with one global number merged, interface triangles (reference at
   least *pitfref) held by two pieces dropped, surface triangles whose three vertices carry a
   global number written once whichever pieces hold them, tetrahedra numbered by the position
   of their piece in the list (from 0); the pieces' lines, corners and required vertices once
   each, without those their cuts made (lines of reference 0 that the gathered surface does
   not make lines, corners on a cut where the gathered lines go straight on). A listed piece
   or metric that is missing or unreadable, or an output that cannot be written, ends the run
   with code 14; two pieces whose
   surfaces (the triangles below *pitfref) meet at a vertex they do not share through one
   global number, with code 13, before anything is written. gidmax is not read. Returns 0. */
int zmfwrtmshgather(const char* name, const char* gath, const int* ndomn, const int* ldomn,
                    const int* gidmax, const int* pitfref, int lnam, int lgath);

/* The interface-face hash of the gather: the entry of the three table indices gid (in any
   order) gets its matched flag, or a new entry (i1 i2 i3 0 next) heads its bucket of head
   (2^23 heads). itf (5 integers per entry, entry 0 unused, capacity *maxitf) doubles when
   full (code 5 when it cannot); a chain running past *nbritf ends the run with code 4. */
void add_itf(int* maxitf, int* nbritf, int* head, int** itf, const int* gid);

/* A text dump of the global-number table, for debugging a gather: "gid.txt" in the working
   folder (truncated), one line "id=%d gid=%d x=%lg y=%lg z=%lg mark=%d" for each entry 1 to
   nbrgid - 1 (entry 0 is unused) from coord(3, *) and gidid(4, *) (global number, kept flag,
   new number, spare). Nothing is written when the file cannot be created: returns 0, else 1. */
int dump_gid(int nbrgid, const double* coord, const int* gidid);

#ifdef __cplusplus
}

#include <vector>

namespace dravik::detail {
// The gather of zmfwrtmshgather into the record msh instead of files: the same passes and
// lines, then "  mesh created  : ..." . A listed piece with a missing mesh or metric file is
// named in every pass and left out. Returns false, with the record untouched, when the metric of
// a piece is not one symmetric-matrix field. Otherwise the record's arrays are released and
// the record holds the merged mesh: capacities and counts the merged ones, dimension 3,
// coord, colpoi (the global numbers left on unmatched interfaces), usrmet1, intmat, coltet (the
// position of the piece in the list), bface (three vertices, 0), lfasu, and esuel and fsufa
// allocated but not set; no array at all without vertices. Unreadable pieces end the run with
// code 14, a mesh beyond 32-bit counts or an array that cannot be had with code 5, leaving
// the record partly filled (its owner releases it).
bool gather_into_record(const char* name, DravikMesh* msh, int ndomn, const int* ldomn, int itfref);

// zmfwrtmshsplit on the record m (its counts and arrays) with the metric met (6 per vertex,
// kernel order); the tetrahedra are written with the references tetref(1..nelem), or with
// their colour when tetref is null.
void write_pieces(bool print, const char* name, int* gidmax, int itfref, DravikMesh& m,
                  const double* met, const int* tetref);

// zmfwrtmshgather; with keep_refs the tetrahedra keep the references their pieces give them
// instead of taking the position of their piece, which positions (when not null) receives for
// every tetrahedron in file order. Surface triangles (below itfref) whose vertices all carry a
// global number are written once whichever pieces hold them; with keep_surface_gids their
// vertices keep that number as reference.
void gather_pieces(const char* name, const char* gath, int ndomn, const int* ldomn, int itfref,
                   bool keep_refs, std::vector<int>* positions = nullptr,
                   bool keep_surface_gids = false);

// Gives every vertex of a face between two domains of m (a boundary face of both its
// tetrahedra) without a global number (colpoi) the next one after *gidmax; returns the
// references of those faces, in increasing order.
std::vector<int> number_inner_faces(DravikMesh& m, int* gidmax);

// The largest vertex reference (global number) of the pieces ldomn(1..ndomn); a piece that
// cannot be read adds nothing.
int largest_global_number(const char* name, int ndomn, const int* ldomn);
}  // namespace dravik::detail
#endif
