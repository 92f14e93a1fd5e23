/* The handle interface: a host without files hands a tetrahedral mesh to the engine vertex by
   vertex and element by element, sets its metric, adapts, smooths or checks it in place, and
   reads it back or writes it.

   Codes: 0 success, 1 null or unknown handle (or null required argument, failed set-up, file
   not written), 2 capacity exhausted, 3 number out of range, 4 a tetrahedron of non-positive
   volume. The kroilib_ helpers: 1 bad arguments, 2 failed work allocation.

   No call jumps to ex_buf__: a fatal error of the engine ends the call, which returns its exit
   code (exit.h: 2 a full buffer, 4 an operator failed, 5 memory or the arrays' room, 7 to 16
   the others; an early normal end is 0), and so does a fatal signal that the engine's handler
   (dravik_catchsignals) catches during a call: 13. A host needs no jump point for these calls,
   and a host that calls only them and the launch (launch.h) need not define ex_buf__.

   A run that ends early: a call that changes the mesh or its metric (kroi_adapmesh, the
   smoothings, kroi_setmeshmetric) and ends with a code before what it changes is whole again
   (stopped by dravik_interrupt, logio.h, at its next safe point; an exit of the engine) gives
   the handle back what it held when the call came in: the same vertices, triangles,
   tetrahedra and metric, set up again as kroi_setdatastructure sets them up (the option block
   as it was), after "  ## WARNING: DRAVIK: <call> ENDED WITH CODE <n> BEFORE ITS MESH WAS
   WHOLE: THE HANDLE HOLDS THE MESH AND THE METRIC IT WAS GIVEN AGAIN " on standard error. A run
   that made its mesh whole and then found it short of room (5, "NOT FULLY ADAPTED") or an
   operator failed (4) keeps that mesh: it is sound. A call that a caught fatal signal stopped
   while it changed the handle (nothing it held can be trusted to be whole) leaves the handle
   forsaken: every later call on it but kroi_free returns 13, after "  ## ERROR: DRAVIK: <call>
   REFUSED: <why>: RELEASE IT WITH kroi_free " on standard error. No call ever leaves a half-made
   mesh that kroi_meshvalidity could call valid.

   Output: the calls print their reports (the set-up's, the quality report, a run's progress)
   on the host's standard output, the C stream stdout, and their warnings and errors on its
   standard error, as the command line does: a host that wants them elsewhere points those
   streams there for the call.

   Threads: any thread may call them. The engine's state is the process's, so it runs one call
   at a time: a call that needs the engine (every call but the adds, the queries and kroi_check)
   waits while another thread's call (a handle call, a run entry, a launch, which holds the
   process's standard streams for its length) runs, then runs: concurrent calls each get their
   own result, one after the other. A handle belongs to one thread at a time; the adds and
   queries of different handles may run on several threads at once.

   Signals: a call that needs the engine, kroi_new or kroi_free, made on a thread that is
   running the engine already (from a signal handler that interrupted it) is refused before it
   touches anything, after "  ## ERROR: DRAVIK: <call> REFUSED: THIS THREAD IS ALREADY RUNNING
   THE ENGINE (NESTED CALL) " on standard error: it returns 13 (kroi_new null; kroi_free leaves
   the handle live), and the interrupted call goes on and ends as it would have. The adds and
   queries take a lock the interrupted thread may hold: a signal handler does not call them.

   Fork: a child forked while another thread runs the engine finds it free: its calls run, and
   the handles it inherits are live in it, but for a handle that another thread's call was
   changing when the process forked (a call that changes it, from its start to its end, waiting
   for the engine included): that call's thread is not in the child, and the handle holds what
   it left half-made. The child's calls on it are refused with 13 as on a forsaken handle, and
   kroi_free releases it (its tables are left to the child's end).

   A handle is known from kroi_new to kroi_free: any other address (a freed handle, freed again
   or used after) answers 1 and touches nothing, until kroi_new hands the address out again.

   Calling order: kroi_new, kroi_setmaxsizes (the largest counts a run may reach: it adapts in
   place and cannot grow the arrays), the adds (vertices first), kroi_setdatastructure (which
   sets every vertex metric to the isotropic size of the largest bounding-box extent), the
   metric, the runs, the queries and writers, kroi_free.

   Runs again: the metric may be set and the runs called again and again on the mesh a run left
   (a solver's loop). Each adaptation and smoothing first sets the handle up afresh on its
   current mesh and metric, as kroi_setdatastructure does without its report (the metric is
   kept), and gives what a fresh handle given that mesh and metric gives; its option block is
   the set-up's with the words of the smoothing calls laid over it (they stay for later calls),
   never what an earlier adaptation's words or passes left in it. */
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t kroi_int;
typedef kroi_int kroi_int2d[2];
typedef kroi_int kroi_int4d[4];
typedef double kroi_double3d[3];
typedef double kroi_double6d[6];

/* One allocation: the mesh record, then the handle's option record (defaults, no vertex
   reordering). */
typedef struct kroi_api_t {
  DravikMesh msh;
  DravikParser par;
} kroi_api_t;
typedef kroi_api_t* kroi_api;

/* Always 0. */
int kroi_check(kroi_int size);
/* An empty handle (every capacity 0), or null when it cannot be allocated. */
kroi_api kroi_new(void);
/* Releases the handle (null accepted); returns null. A forsaken handle is no longer known, and
   what it holds is left to the end of the process: it may be half-changed. */
kroi_api kroi_free(kroi_api code);

/* Discards the content and sizes the arrays: NbrVer vertices (and boundary vertices), NbrTri
   triangles, NbrTet tetrahedra, NbrVer + NbrTri + NbrTet edges. A negative count, or a sum past
   the largest int, is refused with 3 and the handle left as it was. */
int kroi_setmaxsizes(kroi_api code, int NbrVer, int NbrTri, int NbrTet);

int kroi_addvertex(kroi_api code, const double* xyz, kroi_int ref);
int kroi_setithvertex(kroi_api code, kroi_int id, const double* xyz, kroi_int ref);
int kroi_getithvertex(kroi_api code, kroi_int id, double* xyz, kroi_int* ref);
int kroi_getvertex(kroi_api code, kroi_int id, double* xyz, kroi_int* ref);
/* Six components in kernel order m11 m12 m13 m22 m23 m33. */
int kroi_getithmetric(kroi_api code, kroi_int id, double* met);
int kroi_setithmetric(kroi_api code, kroi_int id, const double* met);
/* The capacity is tested before the vertex numbers. */
int kroi_addtriangle(kroi_api code, const kroi_int* is, kroi_int ref);
int kroi_addtetrahedron(kroi_api code, const kroi_int* is, kroi_int ref);
/* The count is 0 for a null handle. */
int kroi_getnbrvertices(kroi_api code, kroi_int* NbrVer);
int kroi_getnbrtriangles(kroi_api code, kroi_int* NbrTri);
int kroi_getnbrtetrahedra(kroi_api code, kroi_int* NbrTet);
int kroi_gettriangle(kroi_api code, kroi_int id, kroi_int* is, kroi_int* ref);
int kroi_gettetrahedron(kroi_api code, kroi_int id, kroi_int* is, kroi_int* ref);

/* Neighbours, boundary records, ridges (between references, and where the surface turns by more
   than the ridge angle, as the input of a mesh file finds them) and corners, options, default
   metric, normals. */
int kroi_setdatastructure(kroi_api code);
/* Every vertex metric from an option string ("-met file", "-hmax h", analytic metrics, ...).
   A metric file that cannot be read in full gives 1 and keeps the previous metric. Another
   word naming a file ends the call with 15. */
int kroi_setmeshmetric(kroi_api code, const char* options);
/* The runs below (validity, smoothings, adaptation) answer 1 on a handle whose data structure
   is not set up (never, or the last set-up failed): they would read tables it has not built. */
/* Quality report in the vertex metric; 4 when a tetrahedron volume is not positive. */
int kroi_meshvalidity(kroi_api code);
/* Optimisation in place (options: the swap and smoothing words of the command line); 4 and
   nothing changed on a mesh with a tetrahedron of non-positive volume; 15 for a word naming a
   file, which it does not read. */
int kroi_smoothvolumemesh(kroi_api code, const char* options);
int kroi_smoothsurfacemesh(kroi_api code, const char* options);
/* A solution given on the vertices of the mesh before the last run, interpolated onto the
   current mesh and written beside it (name cut before ".sol", ".itp" appended). */
int kroi_interpolate(kroi_api code, const char* name);
/* 1 when the file cannot be written. */
int kroi_writemesh(kroi_api code, const char* name);
int kroi_writemetric(kroi_api code, const char* name);
/* Adapts the mesh held by the handle to its vertex metric. The run reads no file but the
   -bl-data file of its layer words: any other word naming a file (-met, -sol, -itp, -back,
   -insert, -out, ...) ends the call with 15, naming the call that does its work. So do
   -wucad, -gen3d and -gen2d, which write files and adapt nothing, in every call that takes
   options. */
int kroi_adapmesh(kroi_api code, const char* options);

/* Counts of a 3D mesh file (name as given when it holds ".mesh", else .meshb then .mesh). */
int kroilib_meshsize(const char* mshFile, kroi_int* nbrver, kroi_int* nbrtri, kroi_int* nbrtet);
/* Every distinct edge of the rows whose first vertex is positive; null element arrays count
   as none. 1 also when medge is too small. */
int krolib_getedges(kroi_int npoin, kroi_int nface, kroi_int4d* triangles, kroi_int nelem,
                    kroi_int4d* tetrahedra, kroi_int medge, kroi_int* nedge, kroi_int2d* edges);
/* Grades metric in place along the edges (factor 1.5 unless options give "-hgrad"; an option
   string without it changes nothing; 15 for a word naming a file, which it does not read). The
   edge list is not modified. */
int kroilib_metricgradation(const char* options, kroi_int nbrver, kroi_double3d* coord,
                            kroi_double6d* metric, kroi_int nbredg, kroi_int2d* edges);
/* inter(i) = intersection of metric1(i) and metric2(i); 1 when a row could not be intersected
   (a metric not positive definite), that row then holding metric1(i). */
int kroilib_metricintersection(kroi_int nbrmet, kroi_double6d* metric1, kroi_double6d* metric2,
                               kroi_double6d* inter);
/* Not provided: always 1. */
int kroilib_readmesh(void);
int kroilib_writemesh(void);
int kroilib_readmetric(void);
int kroilib_writemetric(void);
int kroilib_readsolution(void);
int kroilib_writesolution(void);

#ifdef __cplusplus
}
#endif
