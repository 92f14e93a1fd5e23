// Repairs of a surface held in the mesh record before it is meshed: vertices closer than a
// tolerance merged, and degenerate or repeated triangles removed. Each works in place on the
// record's triangles (a removed triangle gets first vertex 0), prints a one-line report and
// returns 1, or 0 for a null record. The option record is accepted and not read.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices within eps times the largest extent of bb (xmin, xmax, ymin, ymax, zmin, zmax; an
   extent of 0 counts as 1) of a vertex kept before them map onto it through lpoin, and the
   triangles are renumbered; no vertex is removed from the arrays. */
int dravik_selfcloser(double* bb, double eps, DravikParser* par, DravikMesh* msh);

/* Triangles with two equal vertices, and repeats (in any order) of a triangle met before,
   are removed; the first of repeated triangles stays. */
int dravik_selfduplicated(DravikParser* par, DravikMesh* msh);

/* Passes over every pair of live triangles that are not neighbours (fsufa), each repairing
   the crossings it meets by inserting their crossing points (kr_facecross), until a pass
   finds no crossing or adds no vertex; each pass prints the vertices added so far.
   "reorder-check.meshb" shows the surface at each crossing at verbosity 3 and above. Needs
   fsufa, lfasu, fmark and pmark: 0 without them. */
int dravik_selfintersect(double* bb, double eps, DravikParser* par, DravikMesh* msh);

/* Nothing to do: returns 1. */
int dravik_selfremesh(DravikParser* par, DravikMesh* msh);

/* The crossing-face check of a surface: sets nfacr to 0 and calls the retired search, which
   ends the run (usage code). A null record or count returns at once. */
void dravik_checkSurface(DravikMesh* msh, int* nfacr, int* lfacr);

#ifdef __cplusplus
}
#endif
