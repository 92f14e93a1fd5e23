// Kernel-callable dumps of the points a remeshing pass creates: the new vertices marked as
// corners with an edge to the vertex each grew from, and the cells of the point filter that
// hold points. Arguments by address, the length of the name passed as a value last; each
// returns DRAVIK_WRITE_OK or the failure of core/io/writer_frame.h after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices 1..mpoin (x, y only when ndimn = 2); the mface triangles with lfasu, all of them
   when isurf < 1, else those of surface isurf; the melem tetrahedra with coltet; the vertices
   mpoi0+1..mpoin as corners, each with the edge (j, lgerm(j)). */
int zmfwrtmsh_edg(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                  const int* melem, const int* mface, const double* coord, const int* lgerm,
                  const int* intmat, const int* coltet, const int* bface, const int* lfasu,
                  const int* isurf, int len);

/* As zmfwrtmsh_edg with lgerm of 6 integers a vertex: Edges (j, lgerm(k, j), k - 1) for every
   vertex j and k = 1..4 with lgerm(k, j) not 0. */
int zmfwrtmsh_edg_l(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                    const int* melem, const int* mface, const double* coord, const int* lgerm,
                    const int* intmat, const int* coltet, const int* bface, const int* lfasu,
                    const int* isurf, int len);

/* zmfwrtmsh_edg to the file name "." ite ".meshb" (the name its first len characters). */
int zmfwrtmsh_edg_ite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                      const int* mpoi0, const int* melem, const int* mface, const double* coord,
                      const int* lgerm, const int* intmat, const int* coltet, const int* bface,
                      const int* lfasu, const int* isurf, int len);

/* The octants of a point filter (locta(11, .), rocta(6, .) boxes) that hold points, as
   hexahedra with their eight corners after the mpoin vertices, which are all corners. */
int zmfwrtmshoct(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                 const int* nocta, const double* rocta, const int* locta, int len);
/* The same for the empty leaves of the filter (locta(11, .) = 0): the cells left without a
   point. */
int zmfwrtmshocte(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* nocta, const double* rocta, const int* locta, int len);

#ifdef __cplusplus
}
#endif
