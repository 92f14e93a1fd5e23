// Start-up checks every host runs before entering the engine, and small helpers for hosts:
// the command line echoed and joined, the box of a mesh, coincident vertices merged.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

// Returns when the kernel's default integer is 4 bytes wide; ends the run with code 16
// otherwise.
void dravik_checkcompil(void);

/* Prints "\n  Command line: ", then " word " for each of the argc words, then two line feeds. */
void dravik_commandLine(int argc, char** argv);

/* Joins the argc words into des with nothing between them (null words are skipped). des must
   hold the sum of the words' lengths plus 1. */
void dravik_copycommandLine(int argc, char** argv, char* des);

/* bb = xmin, xmax, ymin, ymax, zmin, zmax of the record's vertices (six zeros without any);
   0, 1, 0, 1, 0, 1 for a null record. */
void dravik_GetBoundingBox(DravikMesh* msh, double* bb);

/* lpnew(i) = the first vertex within 1e-7 of vertex i (i itself when none), vertices taken in
   order inside the box bb; prints the box's largest extent and the filtered and kept counts.
   lpnew holds npoin entries; lpold is not used. Null record: nothing. */
void dravik_filterPoints(double* bb, DravikMesh* msh, int* lpnew, int* lpold);

/* The warnings of a host before its run, on stderr: a run given no size (par), unless the
   host holds a metric of its own (metric_given), and the words of the process-parallel run
   (-npart, -mpi, -nosplit, -nogather, -pthread, -numdom, -split-with, -restart-gid, -itf-ref)
   among the n words, which a serial run does not follow. */
void dravik_warnWithoutSize(const DravikParser* par, int metric_given);
void dravik_warnSerialRun(int n, char** words);

#ifdef __cplusplus
}

namespace dravik::detail {
// dravik_warnSerialRun for a record (the runs on a record), by the fields those words set.
void warn_serial_record(const DravikParser& par);
}  // namespace dravik::detail
#endif
