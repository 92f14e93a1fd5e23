// Diagnostic dumps of the point-location walks: the path of a walk through a tetrahedral
// mesh, the surface around a point that a surface walk could not place, and the ridge lines
// around a point that a line walk could not place. Their callers write them only when a debug
// switch asks for them. Kernel-callable: arguments by address, the name's length by value
// last. Each returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED
// (core/io/writer_frame.h) after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* name + ".meshb": the npoin vertices and coop as vertex npoin + 1; the tetrahedra tetvis(k)
   > 0 of the walk (k = 1..nvisit) with reference k - 1; coop as corner; the edge (ipoin,
   npoin + 1) when ipoin > 0. */
int zmfwrtpath(const char* name, const int* ndimn, const int* npoin, const int* nelem,
               const double* coord, const double* coop, const int* intmat, const int* ipoin,
               const int* nvisit, const int* tetvis, int len);
/* The mpoin vertices followed by cor, prj and cor + norm; the mface triangles with lfasu;
   cor as required vertex, prj as corner, the edge from cor to cor + norm (reference 1). */
int zmfwrtmshbakfndnrm(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                       const double* coord, const int* bface, const int* lfasu, const double* cor,
                       const double* norm, const double* prj, int len);
/* The mpoin vertices followed by cor and prj; the mface triangles with lfasu;
   cor as required vertex, cor and prj as corners. */
int zmfwrtmshbakfnd(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const double* cor,
                    const double* prj, int len);
/* The mpoin vertices followed by coop; the nedge edges inpoed(1:2, e) (4 integers a row) with
   reference 0; coop as corner. */
int zmfwrtfindefr(const char* name, const int* ndimn, const int* mpoin, const int* nedge,
                  const double* coord, const int* inpoed, const double* coop, int len);

/* name + ".meshb": the mpoin vertices and coop; the boundary faces tetvis(1:nvisit) (all valid)
   with reference k - 1; coop as corner; the edge (ipoin, mpoin + 1). */
int zmfwrtpath2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const double* coord, const double* coop, const int* bface, const int* ipoin,
                const int* nvisit, const int* tetvis, int len);
/* The npoin vertices and the line dlin2(dlin1(1)..dlin1(2)) as consecutive edges (reference 0),
   none when dlin1(1) < 1; prints the four entries of dlin1. */
int zmfwrt1lin(const char* name, const int* ndimn, const int* npoin, const double* coord,
               const int* dlin1, const int* dlin2, int len);
/* The points P, A, B, Pn; the segment AB (reference 0) and the projection P Pn (1); Pn as
   corner. */
int zmfwrtdlin(const char* name, const double* P, const double* A, const double* B,
               const double* Pn, int len);

#ifdef __cplusplus
}
#endif
