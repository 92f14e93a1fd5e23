// Writers of meshes that are not purely simplicial: a surface of quadrilaterals and triangles
// stored alike, a hybrid volume mesh with every element kind, and a numbered mixed surface with
// iso-lines. Every argument by address, the length of the name passed as a value last; each
// returns DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED
// (core/io/writer_frame.h) after an error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (mpoin), then Quadrilaterals and Triangles in row order with their lfasu, from the
   mface rows of bface(4, *), a triangle stored with one vertex repeated. A row is a triangle
   when two of its entries are equal (the later one dropped) or its fourth entry is 0. bface is
   only read. */
int zmfwrtquad(const char* name, const int* ndimn, const int* mpoin, const int* mface,
               const double* coord, const int* bface, const int* lfasu, int len);

/* Every section declared, empty ones too: Vertices (mpoin, x y z), Triangles (bface(1:3, *)
   with lfasu), Quadrilaterals (quael(4, *) with lqasu), then Tetrahedra intmat(4, *),
   Pyramids pyrel(5, *), Prisms priel(6, *) and Hexahedra hexel(8, *), all with reference 0. */
int zmfwrthybmsh(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const int* mequa, const int* mepyr, const int* mepri,
                 const int* mehex, const double* coord, const int* intmat, const int* bface,
                 const int* lfasu, const int* quael, const int* lqasu, const int* pyrel,
                 const int* priel, const int* hexel, int len);

/* The file <name>.<idx>.meshb in dimension ndimn: Vertices, Quadrilaterals qface(4, nquad) and
   Triangles bface(1:3, *) (ntri rows of 4), all with reference 1; the nniso iso-lines of
   vspoi(mspoi, nniso) (entry 1 the point count n, then the n points) as Edges (p_j, p_j+1, i),
   and the first point of each line as a corner. A count beyond the row is taken as mspoi - 1. */
int zmfwrttriquad(const char* name, const int* ndimn, const int* idx, const int* mpoin,
                  const int* ntri, const int* nquad, const double* coord, const int* mspoi,
                  const int* nniso, const int* vspoi, const int* bface, const int* qface, int len);

#ifdef __cplusplus
}
#endif
