// One iteration of the process-parallel run: every sub-domain remeshed in a forked child, at
// most NbrProc at once. Children report on one pipe with fixed 40-byte records and receive
// their global-number offset through a FIFO of their own ("domain.<d>.nod"); sub-domains and
// their interface layers travel as files (core/io/subdomain_files.h). A child stopped by a
// signal for more than a few seconds is given up: it is killed and the iteration ends with
// code 13.
#pragma once

#include <pthread.h>
#include <stddef.h>

#include "core/background/background_record.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Room of the interface-reference list of a record: every reference a run of 20 iterations
   hands a sub-domain (2 * 19 + 1), with margin. */
#define DRAVIK_SHARED_INTSRF 64
/* Room of a sub-domain command line, final NUL included. */
#define DRAVIK_SHARED_CMD 512

/* The pipe record, host byte order, written with one call. */
typedef struct DravikPipeBuf {
  int iDom;
  int neitf;
  int nedom;
  double wkitf;
  double wkdom;
  int newgid;
} DravikPipeBuf;

typedef struct DravikSharedMesh {
  int id;
  DravikParser par;
  DravikMesh msh;
  DravikBackMesh bak;
  int NbrDom;
  int IdxDom;
  int IdxItf;
  int NbrSurf;
  int NbrIntSrf;
  int IntSrf[DRAVIK_SHARED_INTSRF];
  int neitf;
  int nedom;
  double wkitf;
  double wkdom;
  int newgid;
  int ite;
  int adap;
  pthread_mutex_t* mutex;
  int* gidmax;
  size_t size;
  void* stack;
  char cmd[DRAVIK_SHARED_CMD];
  int pid;    /* the child running the record, 0 before the fork */
  int served; /* 1 once the child's record is answered */
  const char* dir; /* the folder of the run's work files (pieces, logs, channels); null: the
                      working folder */
  int* tetref;     /* after the run: the user reference of every element, which its pieces keep */
} DravikSharedMesh;

/* Runs the sub-domains NumDom(1..NbrDom) of iteration ite; NumItf receives their interface
   pieces (d + NbrDom) and wrk the sums of final work, interface work, final and interface
   elements. A child that fails ends the run with its code (13 when killed by a signal, which
   the message names) once every child has ended; a pipe or fork failure with code 4; a command line that does not
   fit, or a -ucad name with blanks, with code 15 before any fork. iLib is not read. */
void dravik_adapshared(int64_t iLib, int* gidmax, int ite, int NbrProc, double PhyMem, int nsurf,
                       int NbrIntSrf, int* IntSrf, int NbrDom, int* NumDom, int* NumItf,
                       double* wrk, DravikParser par);
/* The same through the message-passing layer: one process in this build. */
void dravik_adapmpi(int64_t iLib, int* gidmax, int ite, int NbrProc, double PhyMem, int nsurf,
                    int NbrIntSrf, int* IntSrf, int NbrDom, int* NumDom, int* NumItf, double* wrk,
                    DravikParser par);

/* Fills one record (par byte-copied: its strings stay the caller's). More than
   DRAVIK_SHARED_INTSRF references end the run with code 2. */
void dravik_inishared(DravikSharedMesh* sha, int ite, int UseFork, int id, int NbrSurf,
                      int NbrIntSrf, int* IntSrf, int IdxDom, int NbrDom, pthread_mutex_t* mutex,
                      int* gidmax, DravikParser* par);
/* Appends the options the sub-domain runs keep to cmd (room DRAVIK_SHARED_CMD). A line that
   would not fit, or a -ucad name holding a blank, ends the run with code 15. */
void dravik_addcommand(char* cmd, DravikParser* par);
/* Parses cmdLine into sha->par, from a fresh record (the byte copy is not released). */
void dravik_cmdshared(DravikSharedMesh* sha, const char* cmdLine);
/* Runs one sub-domain in the calling process: reads split.<IdxDom>, remeshes it, colours its
   elements final (IdxDom) or interface layer (IdxItf) and counts them. */
void dravik_runshared(void* data);
/* The child's whole life; ends the process with 0, or with the code of the exit it met. When
   fd_gid points to a descriptor (>= 0), that code (an int) is written there just before the
   end, for a parent whose host takes the status of every child (a SIGCHLD handler that waits
   for any child). */
void dravik_runfork(int* fd, int* fd_gid, DravikSharedMesh* sha);
/* Read one record from the pipe and serve it (father0), or every record until end of file
   (fathern; the caller has closed its write end). A record naming no live child of sha ends
   the run with code 4; a child that ends, or whose channel is removed, before it takes its
   offset, or that does not open its channel within 30 s, with code 13. */
void dravik_father0(int* fd, int* fd_gid, int* gidmax, DravikSharedMesh* sha);
void dravik_fathern(int* fd, int* fd_gid, int* gidmax, DravikSharedMesh* sha);
void dravik_freeshared(DravikSharedMesh* sha);
void dravik_infoshared(void* data);

#ifdef __cplusplus
}

#include <map>
#include <string>

namespace dravik::detail {

// The files of one iteration: the folder of the work files (pieces written, logs, channels;
// null for the working folder) and the base name of the pieces the children read.
struct PieceFiles {
  const char* dir;
  std::string source;
};

// The name of a work file in dir (null: the working folder).
std::string work_file(const char* dir, const std::string& name);

// dravik_adapshared with the pieces read from files.source and written in files.dir; written
// receives, for every piece a child wrote, its tetrahedron count.
void adapt_pieces(const PieceFiles& files, std::map<int, int>* written, int* gidmax, int ite,
                  int NbrProc, double PhyMem, int nsurf, int NbrIntSrf, int* IntSrf, int NbrDom,
                  int* NumDom, int* NumItf, double* wrk, DravikParser& par);

}  // namespace dravik::detail
#endif
