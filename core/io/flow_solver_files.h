// The files a flow solver reads from a run: names per process, run and dump, opened on
// numbered channels, and the domain file (mesh, boundary records, point values) in its
// record-framed and its text form.
//
// Names are texts of 80 characters padded with blanks. A name is the base name, then ".pNNNN"
// (process index, in a run of two processes or more), then ".R" (run number 1 to 9). A file
// opened on a channel is written under a temporary name and takes its own name when the channel
// is closed complete; a run that ends first leaves nothing under it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* namelen = the position of the last non-blank character of string(80), 0 when blank. */
void nameleng(const char* string, int* namelen);

/* fname(80) = name(80) completed with the process suffix (when nproc >= 2) and the run suffix
   (when nfrun >= 1). A run number of 10 or more, a process index outside 0..9999 or a name
   longer than 80 characters ends the run with code 15. */
void formfname(char* fname, const char* name, const int* iproc, const int* nproc, const int* nfrun);

/* Opens channel iunit for writing on the file of type iftyp (-2..16), dump ndump (-1: none,
   0..9999, -2: the separate output domain file of type 0) and run nfrun; iform 0 text, 1
   record-framed. An undefined type, dump or form ends the run with code 4, a file that cannot
   be created with code 14. */
void restopen(const int* iunit, const int* ndump, const int* iform, const int* iftyp,
              const int* nfrun);

/* The domain file of type kblock (0 for nblock >= 0, -1, -2 for nblock <= -2), run nfrun,
   dump ndump, on channel 60: oufielu record-framed, oufielf as text. ifull 0 writes the point
   values only. Rows asked beyond netot, nttur or ntdia end the run with code 4, as does
   oufielf's ntype above 6; a record of 2^31 bytes or more, or a failed write, with code 14. */
void oufielu(const int* nfrun, const int* ndimn, const int* nnode, const int* nremi,
             const int* nconi, const int* nconr, const int* neqns, const int* netot,
             const int* netur, const int* nttur, const int* nedia, const int* ntdia,
             const int* ntype, const int* nspec, const int* nuadv, const int* nvisc,
             const int* nblock, const int* npoin, const int* nelem, const int* nboun,
             const int* intmat, const int* inreme, const int* lemat, const int* bconi,
             const double* bconr, const double* coord, const double* unkno, const double* untur,
             const double* udiag, const int* itime, const double* time, const int* ifull,
             const int* ndump);
void oufielf(const int* nfrun, const int* ndimn, const int* nnode, const int* nremi,
             const int* nconi, const int* nconr, const int* neqns, const int* netot,
             const int* netur, const int* nttur, const int* nedia, const int* ntdia,
             const int* ntype, const int* nspec, const int* nuadv, const int* nvisc,
             const int* nblock, const int* npoin, const int* nelem, const int* nboun,
             const int* intmat, const int* inreme, const int* lemat, const int* bconi,
             const double* bconr, const double* coord, const double* unkno, const double* untur,
             const double* udiag, const int* itime, const double* time, const int* ifull,
             const int* ndump);

#ifdef __cplusplus
}

#include <cstdio>

namespace dravik::detail {

// Opens channel iunit on the file name for writing (under a temporary name until it is closed);
// false when it cannot be created.
bool open_flow_channel(int iunit, const char* name);
// The file open on channel iunit, null when none is.
FILE* flow_channel(int iunit);
// Closes channel iunit: its file takes its name. False, with nothing left under the name, when
// it could not be completed.
bool close_flow_channel(int iunit);
// Closes channel iunit and removes its unfinished file.
void drop_flow_channel(int iunit);
// The name the file of channel iunit takes when closed ("" when none is open).
const char* flow_channel_name(int iunit);

}  // namespace dravik::detail
#endif
