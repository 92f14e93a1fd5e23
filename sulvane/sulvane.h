/* The plasma-device remeshing library: the critical points and iso-lines of a vertex field on a
   plane triangle mesh, gathered into a line mesh ("reeb-bdry.meshb") and the domain it bounds
   meshed ("reeb-domain.meshb"), for an outside driver. The driver calls sulvane_IniParser,
   sulvane_Parser and sulvane_OpenMeshSolution, then one of the two meshing operations, and
   sulvane_FreeParser when done.

   No entry ends the process or jumps to a host: a step that cannot go on prints why and returns
   its exit code (core/foundation/exit.h, 2 and above), the records left as the failure found
   them, to be released by sulvane_FreeParser. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Sulvane_Options {
  int doReeb;         /* "-compute-reeb" */
  int doRemeshIso;    /* "-remesh-iso" */
  int ExtremalPoints; /* "-extremal-points" */
  int ipBorder;       /* "-ip-border": a vertex added to the critical points as a border point */
  double isomx;       /* "-iso-max" */
  double isomn;       /* "-iso-min" */
  double isobd;
  int mpxmx; /* room of the critical-point lists, which hold mpxmx + 1 entries */
  int npxmx;
  int* lpxmx;         /* vertex numbers of the critical points */
  int* ltxmx;         /* kinds: 0 maximum, 1 saddle, 2 minimum, -1 border point */
  DravikMesh msh;     /* the input mesh with its field */
  DravikMesh reebMsh; /* the line mesh, then the domain meshed from it */
  DravikMesh isoMsh;
  DravikParser par;
} Sulvane_Options;

/* Defaults, the critical-point lists allocated and the meshes empty. 0, or 5 when the lists
   cannot be allocated. Null: nothing, 0. */
int sulvane_IniParser(Sulvane_Options* par);
/* The engine's options into Opt->par (those of an earlier parse released), then the library's
   own. 0, or the parser's exit code (15 when no input mesh is named; usage, when given, is
   called first and must return). */
int sulvane_Parser(int argc, char** argv, Sulvane_Options* Opt, void (*usage)(void));
/* Reads the mesh and its solution (the field) into Opt->msh, vertices in file order. 0; 2
   without a solution or mesh name; 1 for a null record; the reader's exit code for a file it
   cannot use. */
int sulvane_OpenMeshSolution(Sulvane_Options* Opt);
/* Critical points of the field in [isomn, isomx] (with the border point), the iso-lines
   through the saddles and the border point ("iso.meshb"), the line mesh with the extrema and
   the domain it bounds. 1 when both meshes are written (and for a null record); else the exit
   code: 4 or 5 when the domain cannot be meshed (generator error, or too little room), 14 for a
   file that cannot be written. */
int sulvane_XtremalPoints(Sulvane_Options* Opt, double isomn, double isomx);
/* As sulvane_XtremalPoints, the line mesh made of the level sets 1, -100, -300, -500, -700
   (reference = rank) and the border sides of the input mesh (reference 1000). */
int sulvane_getisoLines(Sulvane_Options* Opt);
/* Appends a vertex xyz with a boundary entry (kind iconi, reference iref). 1, or 0 when msh or
   xyz is null or the vertex or boundary capacity has fewer than two free slots. */
int sulvane_addmshpoint(DravikMesh* msh, const double* xyz, int iconi, int iref);
/* Adds the edge (ipoi1, ipoi2) with reference iref to the record's edge hash. 1, or 0 for a
   null record, a vertex out of 1..npoin, or an edge the hash refuses (2: already present). */
int sulvane_addmshedge(DravikMesh* msh, int ipoi1, int ipoi2, int iref);
void sulvane_welcome(void);
/* Releases the lists, the three meshes and the engine's options. Null: nothing. */
void sulvane_FreeParser(Sulvane_Options* Opt);

#ifdef __cplusplus
}
#endif
