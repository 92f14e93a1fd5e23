/* The command-line launch: one whole run from a command string, for a host that drives the
   engine with words (the dravik program, an outside parallel code). The launch keeps its own
   jump point and hands every exit back as a code; the adapted mesh is published through an
   interface object, whose array views are 1-based (row i of the mesh is element i). */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The public view of one run's mesh. The views share the run's storage: they stay valid until
   dravik_FreeInterface or the next launch on the same object. Empty (zero counts, null views)
   before a launch has published a mesh. */
typedef struct Dravik_Interface {
  int MaxNbrVer, NbrVer;
  int MaxNbrTri, NbrTri;
  int MaxNbrTet, NbrTet;
  kro_double3* Ver;    /* vertex coordinates */
  kro_double6* VerMet; /* vertex metrics, kernel component order */
  int* VerRef;         /* vertex references */
  kro_int4* Tri;       /* boundary triangles: three vertices and the owning tetrahedron */
  kro_int4* Tri2Tri;   /* boundary-face links */
  int* TriRef;         /* boundary-face references */
  kro_int4* Tet;       /* tetrahedron vertices */
  kro_int4* Tet2Tet;   /* tetrahedron neighbours */
  int* TetDom;         /* tetrahedron domain colours, rewritten by the interface marking */
  void* code;          /* the owning run state */
} DravikInterface;

/* The run state behind an interface object: the records of its last launch, released by the
   next launch or by dravik_FreeInterface. Private to the library (core/run/launch_state.h):
   hosts hold it by address and read the mesh through the interface only. */
typedef struct Dravik_Code DravikCode;

/* A new, empty interface object; null when memory runs out. */
DravikInterface* dravik_NewInterface(void);
/* Releases the object and every record its launches built; always returns null. An object that
   dravik_NewInterface did not make (or already released) is left alone. */
DravikInterface* dravik_FreeInterface(DravikInterface* ifp);

/* The run state of ifp, or null when ifp is null or not a live interface object. */
DravikCode* codeFromInterface(DravikInterface* ifp);

/* The option record of the last launch on ifp, as the launch resolved it (the input mesh and
   CAD model it was given, null for help, the version or refused words; the output name it
   derived), read-only and valid until the next launch on ifp or dravik_FreeInterface; null
   when ifp is null or unknown. A run that releases its options leaves their names null. */
const DravikParser* dravik_launchOptions(DravikInterface* ifp);

/* Runs the command string (the first word stands for the program name; words are cut at
   blanks, and "..." or '...' keep blanks in a word) with the surfaces IntSrf[0..NbrIntSrf)
   kept, what the run prints on both standard streams in logFile when given (else in the file
   -logfile names), and publishes the mesh through ifp. A log that is a file of the run (one its
   words name, the output or a file beside it) and a quote left open end the launch with 15
   before anything is opened, said on the host's stderr. Returns 1 after a normal end (code 3
   included: the handles, handles.h, return 0 for theirs), 0 when nothing was run (a CAD file
   without input mesh, or ifp null or unknown: then silently), else the exit code. A second
   launch on ifp releases what the first left. The launch never jumps to the host, and leaves
   the host's ex_buf__ as it found it: a host that calls only the launch and the handles need not
   define ex_buf__. For the length of the launch the process's stdout and stderr streams are the
   launch's stand-ins, and its descriptors are left alone: what the run's threads print goes to
   the log when there is one, and what the host's other threads print there passes through to
   the host's streams unchanged (with a log or without), as does what a child the host forks or
   spawns meanwhile prints; none of it is ever taken for the run's reason.
   Threads: any thread may launch, on its own interface object. A launch holds the engine from
   before it takes the streams until it has given them back: a launch, run or handle call of
   another thread waits its turn, each launch's log holds its own run, and the host's streams
   are its own again afterwards. Signals: a launch made on a thread that is running the engine
   already (from a signal handler that interrupted it) returns 13 at once, after
   "  ## ERROR: DRAVIK: dravik_launch REFUSED: THIS THREAD IS ALREADY RUNNING THE ENGINE (NESTED
   CALL) " on standard error. Fork: a child forked while another thread's launch runs gets the
   standard streams back as they were before that launch, and its calls run. */
int dravik_launch(const char* cmdLine, int NbrIntSrf, int* IntSrf, const char* logFile,
                  DravikInterface* ifp);

/* dravik_launch of the words argv[0 .. argc-1] as they are (argv[0] stands for the program
   name; a null word ends them): the road of a host that has its words already. */
int dravik_launchArgv(int argc, char** argv, int NbrIntSrf, int* IntSrf, const char* logFile,
                      DravikInterface* ifp);

/* Publishes msh through ifp (rebuilding the vertex-to-tetrahedron table). Null: nothing. */
void dravik_finalize(DravikInterface* ifp, DravikMesh* msh);

/* The tetrahedra holding vertex iVer in LstTet and iVer's position (1..4) in each in PosVer,
   both of room maxLstVer: their count; minus the count written when the lists overflowed; 0 for
   a null or unknown interface or list, or a vertex outside 1..NbrVer or in no tetrahedron. */
int dravik_ball3(DravikInterface* ifp, int iVer, int maxLstVer, int* LstTet, int* PosVer);

/* coltet = 1 on every tetrahedron of the balls of the vertices of the boundary faces whose
   reference exceeds MaxRef and of their neighbours (whole balls), 0 elsewhere. Returns 1; 0
   for a null record. */
int dravik_interface(DravikMesh* msh, int MaxRef);

/* coltet = 1 on the tetrahedra near the faces of reference 0 (kr_edgelenitf); MaxRef is not
   used. Returns 1, or 0 for a null or unknown interface. */
int dravik_interface0(DravikInterface* ifp, int MaxRef);

/* A new string (released by the caller; null when memory runs out): the words of cmdLine
   without the program names "dravik" and "dravikpara" and without -in, -out, -sol, -met, -surf,
   -p, -c, -cfac, -cmax, -hgrad and their values; each kept word followed by one blank. */
char* dravik_reparsecmdline(const char* cmdLine);

/* The sizes of an argument vector: hmax, hmin, the error norm, the complexity and the
   gradation. Returns 1. A vector without input mesh ends the run with code 3. */
int dravik_gavrinoptions(int argc, char** argv, double* hmax, double* hmin, double* lp, double* cmp,
                         double* hgrad);

#ifdef __cplusplus
}

// The library's own C routines, left out of the installed header.
extern "C" {
// Comparator for qsort: 4-byte integers from the largest to the smallest.
int cmp_mint(const void* a, const void* b);
}

namespace dravik::detail {
// What a launch returns for the code its run ended with: 1 for a normal end (1) and the early
// normal end (3), the code itself for everything else.
int launch_status(int code);
}  // namespace dravik::detail
#endif
