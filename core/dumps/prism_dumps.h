// Diagnostic dumps of the boundary-layer prisms: the tops of a patch of triangles pushed along
// their layer normals, a single prism and its split, the prism built on one face, and the
// layer edges of the faces being restored in the tetrahedral mesh. Kernel-callable: arguments
// by address, the name's length by value last, the name used as it arrives; files of dimension
// 3 with their version chosen by size. Each returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED
// / DRAVIK_WRITE_FAILED (core/io/writer_frame.h) after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* mark grows by one; each vertex of the listed triangles is collected once (pmark = mark) with
   the normal inor(j, k) of its first corner met; the mesh vertices, then the top
   coord(w) + blsiz blcoo(n) of each, the listed triangles with lfasu, and the edges from each
   vertex to its top. More than 200 vertices end the run with code 2 before any file. */
int zmfwrtptprism(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, const int* lfasu, const int* inor,
                  const double* blcoo, const double* blsiz, int* mark, int* pmark, const int* nlist,
                  const int* list, int len);
/* The six points of prism; the three tetrahedra intmat(4, 3) (local numbers) with references
   0, 1, 2. */
int zmfwrtprism1(const char* name, const double* prism, const int* intmat, int len);
/* coord of the six vertices prism(6), the four points coorl; the tetrahedron (7, 8, 9, 10);
   the nine edges of the prism. */
int zmfwrtprism11(const char* name, const double* coord, const double* coorl, const int* prism,
                  int len);
/* The six points of prism split into (1,6,3,2), (1,6,2,5), (1,6,5,4); with the kernel debug
   flag set, also "quad.meshb": the two caps (1,2,3) and (6,5,4). */
int zmfwrtprism2(const char* name, const double* prism, int len);
/* zmfwrtfaprism to name "." ite ".meshb"; nothing when ite >= 10000. */
int zmfwrtfaprismite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                     const double* coord, const int* bface, const int* inor, const int* blinfo,
                     const double* blsiz, const double* blcoo, int len);
/* The prism on one face: w(k) = blinfo(1, bface(k)); the mesh vertices and the tops
   coord(w(k)) + blsiz blcoo(inor(k)); the base triangle; the three sides (0) and the top (1). */
int zmfwrtfaprism(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* bface, const int* inor, const int* blinfo, const double* blsiz,
                  const double* blcoo, int len);
/* coord(1:mpoin + 1); the listed tetrahedra (abs); the nine edges of the prism (ibl, iul). */
int zmfwrtblrecov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* intmat, const int* ibl, const int* iul, const int* nlist,
                  const int* list, int len);
/* The vertices with colpoi and coord(mpoin + 1); the tetrahedron intmat; the nine layer edges
   of each listed face whose three vertices have colour 1, the top of s being ledg2(s). */
int zmfwrtblrecov2(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                   const int* intmat, const int* bface, const int* ledg2, const int* colpoi,
                   const int* nlist, const int* list, int len);
int zmfwrtblrecov22(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* intmat2, const int* bface, const int* ledg2,
                    const int* colpoi, const int* nlist, const int* list, int len);
int zmfwrtblrecov23(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* intmat2, const int* intmat3, const int* bface,
                    const int* ledg2, const int* colpoi, const int* nlist, const int* list,
                    int len);
/* As zmfwrtblrecov2 with the tetrahedra ltet(1:ntet) of intmat (references k - 1), the top
   taken `level` layers up. */
int zmfwrtblrecov2n(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* ntet, const int* ltet, const int* bface,
                    const int* level, const int* ledg2, const int* colpoi, const int* nlist,
                    const int* list, int len);
/* The vertices with colpoi and coord(mpoin + 1); the tetrahedra ltet(1:ntet), references k - 1. */
int zmfwrtblshell(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* intmat, const int* ntet, const int* ltet, const int* colpoi, int len);

#ifdef __cplusplus
}
#endif
