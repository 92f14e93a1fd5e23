// Kernel-callable dumps of a whole volume mesh as it stands, deleted entries included, for
// looking at a database that a check found broken, and for hosts that write their mesh.
// Arguments by address, name length last. Each returns DRAVIK_WRITE_OK or the failure of
// core/io/writer_frame.h.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (reference 0), the mface triangles bface(1:3, f) with reference lfasu(f), the melem
   tetrahedra (reference 0). */
int zmfwrtmsh2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* bface,
               const int* lfasu, int len);

/* As zmfwrtmsh2, the tetrahedra with reference coltet(e). */
int zmfwrtmsh6(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* coltet,
               const int* bface, const int* lfasu, int len);

/* Vertices; the mface triangles (reference 0); the melem tetrahedra (reference 0). */
int zmfwrtmsh(const char* name, const int* ndimn, const int* mpoin, const int* melem,
              const int* mface, const double* coord, const int* intmat, const int* bface, int len);

/* Vertices; the tetrahedra with reference 0 when velem(e) > 0, else 1 (zero, negative or not a
   number); no triangles. */
int zmfwrtmshneg(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* intmat, const double* velem,
                 const int* bface, int len);

/* As zmfwrtmsh, the tetrahedra with reference coltet. */
int zmfwrtmsh5(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* coltet,
               const int* bface, int len);

/* As zmfwrtmsh6 with bface rows of 3 integers. */
int zmfwrtmsh63(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* coltet,
                const int* bface, const int* lfasu, int len);

/* The coloured region: the tetrahedra of colour not 0 with their colour, and the faces that
   close it (prints "nface %d "): a boundary face -t with lfasu(t), a face towards an uncoloured
   tetrahedron with 10000 (a neighbour entry of 0 with 0). */
int zmfwrtmsh8(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* esuel,
               const int* coltet, const int* bface, const int* lfasu, int len);

/* As zmfwrtmsh2 with vertex references refcrd and tetrahedron references reftet. */
int zmfwrtmsh3(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* refcrd, const int* intmat,
               const int* reftet, const int* bface, const int* lfasu, int len);

/* As zmfwrtmsh2, then the nedge edges edge(2, e) with reference 0. */
int zmfwrtmsh32(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* bface,
                const int* lfasu, const int* nedge, const int* edge, int len);

/* As zmfwrtmsh2, then the vector gra(3, i) of every vertex as Normals, NormalAtVertices (i, i). */
int zmfwrtmsh4(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* bface,
               const int* lfasu, const double* gra, int len);

/* As zmfwrtmsh6, then the new vertices mpoi0 + 1..mpoin as corners. */
int zmfwrtmsh_cor(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                  const int* melem, const int* mface, const double* coord, const int* intmat,
                  const int* coltet, const int* bface, const int* lfasu, int len);

/* Vertices, and the faces of the live tetrahedra whose three vertices all have topoid equal to
   idtopo, reference 1 (prints " nface %d "); a face shared by two such tetrahedra is written
   twice. */
int zmfwrtmshtopoitf(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                     const int* mface, const int* idtopo, const double* coord, const int* topoid,
                     const int* intmat, const int* bface, const int* lfasu, int len);

#ifdef __cplusplus
}
#endif
