// The writer of a surface of quadrilaterals and triangles stored alike, four vertex numbers a
// row, a triangle with one vertex repeated (or a 0 in its fourth entry).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (mpoin), then Quadrilaterals and Triangles in row order with their lfasu, from the
   mface rows of bface(4, *). A row is a triangle when two of its entries are equal (the later
   one dropped) or its fourth entry is 0. bface is only read. Returns DRAVIK_WRITE_*. */
int zmfwrtquad(const char* name, const int* ndimn, const int* mpoin, const int* mface,
               const double* coord, const int* bface, const int* lfasu, int len);

#ifdef __cplusplus
}
#endif
