/* The end of a run: the adapted mesh and its metric written (the hybrid part merged back), and
   a solution given on the input mesh carried over to the new vertices through the background
   mesh. A general solution keeps every real of every field: SolSiz reals a vertex, NbrTyp
   fields of kinds TypTab, vertex-major. */
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the metric (<stem>.sol[b]) and then the mesh outNam, when outNam is given; with a
   hybrid part, outNam is the merged mesh and the adapted part alone goes to
   <stem>.part.mesh[b] with its metric. Then interpolates itpNam when given. The files take
   their names together once all are complete: a file that cannot be written ends the run with
   code 14 and leaves every earlier file of those names as it was. Returns DRAVIK_WRITE_OK
   (core/io/writer_frame.h). */
int dravik_iopost(const char* outNam, const char* itpNam, DravikMesh* msh);

/* 1 when the record holds the curved mesh of the curved road ("-pk"): its faces carry three
   mid-edge nodes each in bfaho, which the output writes as P2 triangles. */
int dravik_CurvedRecord(const DravikMesh* msh);
/* The curved line edges of such a record (its free and non-manifold face edges): ends in
   bline(4, *), node in bliho, reference in ledge (unless null; 0 for an edge the mesh's edge
   hash does not hold), 3 nface + 1 columns of room; returns their number. */
int dravik_CurvedLines(DravikMesh* msh, int* bline, int* bliho, int* ledge);

/* Reads itpNam on the background vertices, interpolates it at the record's vertices and writes
   <itpNam cut at .sol>.itp.sol[b] with the file's Time and Iterations. Null argument: nothing. */
void dravik_ItpSolution(const char* itpNam, DravikMesh* msh);

/* The vertex solution SolNam (as given when it names a .sol/.solb file, else .solb then .sol):
   exactly npoin lines, line i stored at row lpoin(i). Returns a new table (free), or null for a
   null name; a file that cannot be read ends the run with code 14. TypTab holds room for every
   field kind (ZmfMaxTyp + 1 entries). */
double* dravik_ReadGenSol(const char* SolNam, int npoin, const int* lpoin, int* SolSiz, int* NbrTyp,
                          int* TypTab, int* bin, double* stime, int* siter);

/* Writes the table as SolNam (extension added by bin when it has none), then Time and
   Iterations. A file that cannot be written ends the run with code 14. */
void dravik_WriteGenSol(int dim, const char* SolNam, int npoin, const double* unkno, int SolSiz,
                        int NbrTyp, const int* TypTab, int bin, double stime, int siter);

/* The same on the merged mesh of a hybrid run: the hybrid vertices first with the values of
   unkbak (input vertices), then the adapted vertices off the interface with those of unkno.
   lpoin receives the merged numbers of the adapted vertices. */
void dravik_WriteGenSolHyb(int dim, const char* SolNam, DravikMesh* msh, const double* unkno,
                           const double* unkbak, int SolSiz, int NbrTyp, const int* TypTab, int bin,
                           double stime, int siter);

#ifdef __cplusplus
}
#endif
