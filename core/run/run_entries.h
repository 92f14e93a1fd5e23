// The run entry points: one adaptation from an option record, either reading the input mesh
// named in it and writing the result (file road), or on a mesh record the caller has filled
// (in-memory road). Neither sets a jump point: the host sets one on ex_buf__ first, and a fatal
// exit comes back with its code, after the run has released what it built, to the point
// ex_buf__ held when the call came in.
//
// Threads: one thread at a time calls these entries (and every exported routine that ends a run
// by the jump), from its setjmp on ex_buf__ to the end of the call. A call waits while another
// thread's call holds the engine, and goes back to its own point even when another thread set
// ex_buf__ while it ran; but the buffer is one for the process, so a thread that sets it after
// another thread did and before that thread's call came in takes that thread's point, and its
// failure then lands in a frame that is not its own. A host calling from several threads holds
// a lock of its own over each setjmp and call, or uses the kroi_ handles (handles.h) or
// dravik_launch (launch.h), which return their codes and may be called from any thread.
//
// Signals: a call made on a thread that is running the engine already (from a signal handler
// that interrupted it) is refused before it touches anything (dravik_run then leaves the
// record's strings to the caller): "  ## ERROR: DRAVIK: <entry> REFUSED: THIS THREAD IS ALREADY
// RUNNING THE ENGINE (NESTED CALL) " on standard error and code 13 at ex_buf__, which the
// handler set for its call; the interrupted run goes on and ends as it would have. The engine's
// other exported routines are not for such a handler.
//
// Fork: a child forked while another thread runs the engine finds it free, and its calls run.
#pragma once

#include "core/background/background_record.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads par.InpNam, adapts, writes par.OutNam and its metric, interpolates par.ItpNam. The run
   takes the record's strings over and releases them, on a normal end and on an exit alike: the
   caller must not release them again. Without an input name and a CAD name nothing is run. */
void dravik_run(DravikParser par);

/* Adapts the filled record msh in place (counts, arrays and the metric usrmet1 are left in it);
   writes no output. The caller's option record and msh stay the caller's, also after an exit.
   Missing names are taken as "tmp" and "tmp.o" for the kernel's side files.
   The record is filled as the file road fills it: dravik_NullifyMesh, dravik_IniMesh with the
   option record, then dravik_MeshFromArray (core/input/mesh_input.h) with the same record,
   which reads the files its words name (-met, -sol, -back, -insert, -dir, -source, ...) as
   dravik_ReadMesh does; dravik_FreeMesh releases it. A null or unfilled record ends the run with
   code 15, and so does a record that an earlier run adapted (fill a record for each run, or
   keep a kroi_ handle, whose runs set it up again), as do -itp (the run writes no file) and a
   -sol whose fields the record does not hold, and a field ratio of the record's rmaxref above 0
   and below 1 (the rule of -rmax-fields). */
void dravik_runarray(DravikParser par, DravikMesh* msh);

/* The process-parallel run (-npart pieces, each remeshed in a child process): reads par.InpNam
   and par.MetNam, writes par.OutNam without its extension followed by ".meshb", and its metric
   (".solb"), together; the tetrahedra keep the input's references, and the faces between two
   domains of the input are kept as they are, with the surfaces of -keep-surf-ids. par's
   strings and lists stay the caller's. Without the driver's split (-nosplit), files split.1 ..
   split.<npart> must exist and -itf-ref name their cut faces: otherwise code 15 before any
   child runs. A failed child ends the run with its code. A piece that does not hold what its
   writer wrote, or a gathered mesh with a tetrahedron of no positive volume (then removed),
   ends the run with code 13. The run makes straight tetrahedra only: -pk above 1, or an input
   without tetrahedra, ends it with code 15 before any work. The work files live in a folder of
   the run's own, dravik.para.*, made in the working directory and removed at the end.
   The children are processes of the host's: each ends with the host, and the run learns how
   each ended also when a SIGCHLD handler of the host's waits for any child. A host ended by a
   signal it keeps at its default (SIGTERM, SIGINT, ...) leaves the work folder behind, which
   the next dravik_runpara in the same working directory removes; to leave nothing, the host
   handles those signals and calls ZmfDropPendingFiles (trellio/trellio.h) in its handler
   before it ends, as the dravik program does. */
void dravik_runpara(DravikParser par);

/* The boundary-layer run driven by the layer kit (prisms with -bl-hybrid): the layers grow
   from the walls of -bl-surf-ids, the volume is adapted and the hybrid mesh is written to
   par.OutNam. As dravik_run, it takes the record's strings over and releases them on every
   end: the caller must not release them again. The kit is process-wide, so one such run at a
   time per process; each run releases the kit on every end. */
void dravik_runbloom(DravikParser par);

#ifdef __cplusplus
}

// The octree record of the library's own steps below; its routines are not installed.
#include "core/kernel/services/search/point_octree.h"

namespace dravik::detail {

enum class EntryRoad : int;  // core/kernel/driver/kernel_entry.h

// What a run on arrays has done to its record, for a caller that gives back the mesh it was
// given when the run ends half-way: `changing` once the run begins to change the mesh (its
// refusals at the door are over), `whole` once the mesh is whole again (a shortage the run met
// may still end it with its code: the mesh is sound, not fully adapted).
struct ArrayRunMarks {
  bool changing = false;
  bool whole = false;
};

// dravik_runarray past its door, for an entry that runs it on the engine's own behalf (a handle's
// adaptation): the same run, exits handed on as there; marks (when given) follow the run.
void run_on_arrays(DravikParser par, DravikMesh* msh, ArrayRunMarks* marks = nullptr);

// Right after the options are known, before the mesh is sized or read: a mode this build does
// not carry yet (curved or cubic-surrogate output, parallel
// interfaces, the line and global surface road, the retired volume adaptation) ends the run
// with code 15 and the line the run would print on reaching it; so does -fullpk, which only the
// meshing of a CAD model reads.
void refuse_unbuilt_modes(const DravikParser& par);

// Beside it: options that shape boundary layers (-bl, -bl-initial-spacing, -bl-grow-factor,
// -bl-max-layer, ...) without any wall surface (-bl-surf-ids), in a run that remeshes nothing
// (-novol with -nosurf), or without a first height (-bl-initial-spacing), end the run with
// code 15; so does a layer_run (a run that grows layers whatever its options) without a wall or
// without a first height. -bl-hybrid and -bl-data outside a layer_run (its prisms and its data
// file are the kit's) and -bl-hessian-correction without a wall end it too.
void refuse_unusable_layer_request(const DravikParser& par, bool layer_run = false);

// A run on arrays writes no file: -gen3d, whose product is its generator meshes beside the
// output file, ends it with code 15.
void refuse_generation_without_files(const DravikParser& par);

// Domains kept as they are (-hybrid-domn-ids) are set apart when a mesh file is read and merged
// back into the output file of dravik_run or the launch. The layer kit would drop them: the run
// ends with code 15, naming road. Runs on arrays refuse them among the idle words.
void refuse_kept_domains(const DravikParser& par, const char* road);

// At the door of a run on arrays: a null record, or one that dravik_IniMesh and a filling
// (dravik_MeshFromArray, a handle's set-up) did not make (a vertex count outside its capacity,
// a table the runs read missing, a kernel option block still unset, or a copy of the filled
// record), or one that has changed since its filling (an earlier run adapted it: its background
// is sized for another mesh) ends the run with code 15.
void refuse_unfilled_record(const DravikMesh* msh);

// Words naming files that a run on arrays would take and drop: -itp, -reeb and -pkgeom, whose
// products are files beside the output, and -sol when the record holds no fields (the filling
// reads the file) end it with code 15.
void refuse_unread_array_files(const DravikParser& par, const DravikMesh& msh);

// The background mesh of msh (the -back file or a copy of the input) and the point octree
// located over it.
// -gen2d: the front of lines of the record meshed into triangles, with the geometry the input
// gives a surface (normals, hashes, boundary kinds), before the background is copied from it;
// the kernel then adapts the plane and generates nothing itself. build_background does it first.
void mesh_front(DravikParser& par, DravikMesh& msh);
void build_background(DravikParser& par, DravikMesh& msh, DravikBackMesh& bak, DravikOctree& oct);

// One call of the kernel entry with every argument bound to the records' own fields, so the
// counts the kernel changes land in msh. par.InpNam and par.OutNam must be set. Every driver
// runs mode 1; mode 2 is the kernel entry's other mode. road: the entry's road (the
// second-order entry takes the record's high-order face nodes nnodh, bfaho).
void run_kernel(DravikParser& par, DravikMesh& msh, DravikBackMesh& bak, DravikOctree& oct,
                int mode = 1);
void run_kernel(DravikParser& par, DravikMesh& msh, DravikBackMesh& bak, DravikOctree& oct,
                int mode, EntryRoad road);

// The end of a run whose operators gave up work for want of room: one line saying what became
// of the mesh (written names the output file, null when the mesh stays in the caller's
// record), then the memory exit (code 5). Without a shortage, end_if_operator_failed.
void end_if_short_of_room(const char* written);
// The end of a run in which an operator failed and left part of the mesh undone: the same
// line about the mesh, then the operator exit (code 4). Returns when no operator failed.
void end_if_operator_failed(const char* written);

}  // namespace dravik::detail
#endif
