// Diagnostics of the boundary surface on standard output: the quality histogram of the
// triangles of one surface, the boundary points that no live face holds any more, and the
// boundary points without a background germ. They only read the mesh (base and fbase are work
// arrays they overwrite).
//
// Kernel routines, every argument by address, arrays 1-based: bface(4, nface) with a deleted face
// marked by bface(1, f) <= 0, bconi(nconi, nboun) with the point in row 1, its kind in row 4 and
// its germ in row 6, intmat(nnode, nelem).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The qualities qface (raw, 2 sqrt 3 for the equilateral triangle) of the live faces of surface
   isurf, over lefro(1:nefro) when nefro >= 1, else faces 1..nface: extremes with their face,
   average and a 19-row histogram of the normalised value. Nothing when no face is taken. npoin
   and coord are not read. */
void histfacquaisurf(const int* npoin, const int* nface, const double* coord, const double* qface,
                     const int* bface, const int* lfasu, const int* isurf, const int* nefro,
                     const int* lefro);
/* A line per boundary point that no live face holds. */
void kr_chksrf(const int* nnode, const int* nconi, const int* npoin, const int* nboun,
               const int* nface, const int* bconi, const int* bface, int* base);
/* A line per boundary point that a live tetrahedron holds but no live face. */
void kr_chksrf2(const int* nnode, const int* nconi, const int* npoin, const int* nboun,
                const int* nface, const int* nelem, const int* bconi, const int* bface,
                const int* intmat, int* base, int* fbase);
/* The count of boundary points without a germ (bconi(6) < 1). */
void kr_chkbkge(const int* nconi, const int* nboun, const int* bconi);

#ifdef __cplusplus
}
#endif
