// Plain-text exports: the boundary of a mesh as a discrete geometry in the column layout of a
// flow solver's geometry file ("d_cad.ggen"), and the old element each vertex of a new mesh
// came from ("kro.inter"). Arguments by address; arrays 1-based and column-major:
// coord(3, npoin), bconi(6, nboun), dlin1(2, nline), dsur1(2, nsur1), bface(4, nface).
// Each returns DRAVIK_WRITE_OK, DRAVIK_WRITE_NOT_CREATED (silently: no file is created) or
// DRAVIK_WRITE_FAILED after "  ## ERROR: CANNOT WRITE FILE <name> " (core/io/writer_frame.h).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* "d_cad.ggen" in the working directory. Points are the boundary vertices by boundary number
   (point b is vertex bconi(1, b)); line i is the run dlin2(dlin1(1, i) .. dlin1(2, i)) of
   vertices, written as boundary numbers (lpoib); surface s the run dsur2(dsur1(1, s) ..
   dsur1(2, s)) of lines; faces bface(1:3, f) with their surface lfasu(f). Without lines the
   file ends after the points. nsurf is only printed; nsur2 is not read. An empty run leaves an
   empty row, so that the next entry starts on a line of its own. */
int zmfwrtggen(const int* npoin, const int* nboun, const int* nline, const int* nsurf,
               const double* coord, const int* bconi, const int* lpoib, const int* dlin1,
               const int* dlin2, const int* nsur1, const int* nsur2, const int* dsur1,
               const int* dsur2, const int* nface, const int* bface, const int* lfasu);

/* "3 npoin", then per vertex i of the new mesh leold(seed(lpnew(i))), or 0 when that seed is
   below 1. name is a NUL-terminated file name, or null for "kro.inter"; neleb is not read. */
int zmfwrtinter(const char* name, const int* npoin, const int* seed, const int* lpnew,
                const int* neleb, const int* leold);

#ifdef __cplusplus
}
#endif
