// Diagnostic dumps of one surface patch, of a surface cavity under repair and of the patches
// around a ridge line, for the surface passes. Kernel-callable: arguments by address, the
// name's length by value last. Each flushes standard output, prints its line once the file is
// open, and returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED
// (core/io/writer_frame.h) after its error line. A cleared line (0, 0, 0, 0) stands for a face
// that is not shown, so that face f keeps line f.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The boundary vertices (boundary numbers) with reference colpoi of the vertex; the faces of
   surface isurf in boundary numbers with lfasu. */
int zmfwrtisurf(const char* name, const int* ndimn, const int* nboun, const int* nface,
                const int* bconi, const int* lpoib, const double* coord, const int* colpoi,
                const int* bface, const int* lfasu, const int* isurf, int len);

/* To the name cut at ".mesh" followed by "." isurf ".meshb": the npoin vertices with colpoi;
   the faces of surface isurf with lfasu; the new vertices npoi0 + 1..npoin as corners; the
   boundary normals bconr(3:5, b) with NormalAtVertices (b, bconi(1, b)). Then the metric to
   the same base with "." isurf ".solb". */
int zmfwrtisurffr(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                  const int* nboun, const int* nface, const int* bconi, const double* bconr,
                  const int* lpoib, const double* coord, const int* colpoi, const int* bface,
                  const int* lfasu, const double* met, const int* isurf, int len);

/* Every face line: the faces of surface isurf (any with isurf 0) stamped fmark = mark with
   lfasu + 10000, others cleared; npoi0 as corner; the normals as zmfwrtisurffr. mark and fmark
   are only read. */
int zmfwrtisurfcav(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                   const int* nboun, const int* nface, const int* bconi, const double* bconr,
                   const int* lpoib, const double* coord, const int* bface, const int* lfasu,
                   const int* mark, const int* fmark, const int* isurf, int len);

/* mark grows by one and stamps the faces fasup(1:nfsup) > 0 (fmark) and their vertices
   (pmark); the stamped faces with lfasu, others cleared; npoi0 as corner; the normals
   bconr(3:5, lpoib(v)) of the stamped vertices in increasing v and then of npoi0, each with
   NormalAtVertices (k, v). */
int zmfwrtisurfcav2(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                    const int* nboun, const int* nface, const int* bconi, const double* bconr,
                    const int* lpoib, const double* coord, const int* bface, const int* lfasu,
                    int* mark, int* fmark, int* pmark, const int* nfsup, const int* fasup, int len);

/* Every face line: the faces of the surfaces lsurf(1:nsurf) with lfasu (+ 10000 when stamped
   fmark = mark), others cleared; npoi0 as corner; the normals as zmfwrtisurffr. */
int zmfwrtilinecav(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                   const int* nboun, const int* nface, const int* bconi, const double* bconr,
                   const int* lpoib, const double* coord, const int* bface, const int* lfasu,
                   const int* mark, const int* fmark, const int* nsurf, const int* lsurf, int len);

#ifdef __cplusplus
}
#endif
