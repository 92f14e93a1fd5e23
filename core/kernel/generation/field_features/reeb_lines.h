// Lines of a Reeb-graph remeshing: lengths and vertex chains of runs of the kernel's line
// edges (inpoed(4, *): the two vertices, then the neighbouring edge across each, as
// kr_topoline leaves them), resampling of a chain by arc length, rotation of a closed line
// against the one below it, and the band mesher that walks the arcs of a graph read from
// "VeldZMF.reeb.small". Kernel routines, every argument by address, arrays 1-based and
// column-major; coord has the leading dimension ndimn and is read in three coordinates. A line
// column (lindo, linup, linwk: mspoi entries) holds its point count, then the vertices.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* len = the summed length of the nedge edges of inpoed; 0 when nedge <= 0. */
void reeb_lenline(const int* ndimn, const int* nedge, const int* npoin, const double* coord,
                  const int* inpoed, double* len);

/* The ordered vertices linep (nlinp) and edges idedg of the line through edge ie, from its
   open end (vertex 1 of ie when nothing follows it there, else vertex 2), stamping each edge
   with mark in ledge. iclos = 1 for a closed line, whose first vertex is not repeated. A
   junction of three edges or more (a negative neighbour) ends the line. Vertices and edges past
   mlinp are counted and not stored; ie < 1 gives an empty line. */
void reeb_getline(const int* nedge, const int* inpoed, const int* mark, int* ledge, const int* ie,
                  const int* mlinp, int* nlinp, int* linep, int* idedg, int* iclos);

/* linea (nlina = nnewp + 2): both ends of linep and nnewp points at equal arc lengths tlina
   between them; tlinp receives the arc length at each vertex of linep. A target within 1e-5
   relative of a vertex takes that vertex; any other is a new boundary point of kind 1 and
   surface reference ref. ierro = 1 after a message when mpoin, mboun or mlinp is too small. */
void reeb_sublineunif(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                      const int* mpoin, const int* mboun, int* npoin, int* nboun, double* coord,
                      int* lpoib, int* bconi, double* bconr, const int* nnewp, const int* nlinp,
                      const int* linep, double* tlinp, const int* iclos, const double* lenlin,
                      const int* ref, const int* mlinp, int* nlina, int* linea, double* tlina,
                      int* lposp, int* ierro);

/* Rotates linup so that it starts at its point best aligned, seen from the first point of
   lindo, with the in-plane normal of lindo there; a closed linup (last point = first) stays
   closed. linwk: a work column. */
void reorder_iso(const int* ndimn, const int* npoin, const double* coord, const int* mspoi,
                 const int* lindo, int* linup, int* linwk);

/* linea (nlina): linep resampled in steps of lenlin / (nnewp + 1) along the chain, lposp the
   segment of each point; nnewp = 0 takes the step from lenlin itself (and is set). New points
   as reeb_sublineunif; ierro = 1 after a message when a capacity is too small. */
void reeb_subline(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                  const int* mpoin, const int* mboun, int* npoin, int* nboun, double* coord,
                  int* lpoib, int* bconi, double* bconr, int* nnewp, const int* nlinp,
                  const int* linep, const int* iclos, const double* lenlin, const int* ref,
                  const int* mlinp, int* nlina, int* linea, int* lposp, int* ierro);

/* Meshes bands between iso-lines of field along the arcs 8, 7, 7, 5 of the Reeb graph in
   "VeldZMF.reeb.small" (working folder), writing "reeb-graph.meshb", "reeb.<arc>.meshb",
   "reeb.mesh.0.meshb" and "iso.meshb" ("dbg-reeb.meshb" too from verbosity 3 on), then ends the
   run with code 3. New points and triangles stay in the arrays. An arc absent from the graph is
   skipped with a line; a graph index outside the mesh or the graph ends the run with code 14, a
   walk that fails with code 4, a full work list with code 2. grad: not read. */
void kro_xtremisomsh(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                     int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem,
                     int* npoin, int* nboun, int* nface, int* nelem, double* coord, double* met,
                     int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface, int* fsufa,
                     int* lfasu, int* intmat, int* esuel, double* velem, double* qelem,
                     double* helem, double* aface, double* qface, int* mark, int* base, int* pmark,
                     int* fmark, int* tmark, int* colpoi, int* coltet, int* nsurf, int* fxsurf,
                     double* field, double* grad, int* npedg, int* medge, int* nedge, int* inpoed,
                     int* ledge, int* ledg1);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/generation/field_features/iso_lines.h"

namespace dravik::detail {

// What the band mesher works on: the surface and its field (as the level lines take them), the
// metric (a new point takes the metric of the vertex it is walked from), the measures and
// colours the cavity operator keeps up to date, and the edge list (ledg1: the walk's stack and
// the visit marks of the lines).
struct ReebSurface {
  Options opt;
  FieldSurface surface;
  Metric metric;
  Measures meas;
  const int *nsurf = nullptr, *fxsurf = nullptr;
  int medge = 0;
  int *nedge = nullptr, *inpoed = nullptr, *ledge = nullptr, *ledg1 = nullptr;
  int* npedg = nullptr;
  // The run's output name: its files are written beside it, named after it. Without one they
  // take their plain names in the working folder.
  const char* outnam = nullptr;
  int outnam_len = 0;
};

// The band mesher (as kro_xtremisomsh); ends the run.
[[noreturn]] void mesh_reeb_bands(const ReebSurface& s);

}  // namespace dravik::detail
#endif
