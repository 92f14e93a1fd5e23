// Filters of the candidate neighbours of one surface triangle, for the recombination of
// triangle pairs into quadrilaterals, and the face-to-face adjacency of a triangle set.
// Every argument by address; intmat(nnode, *) holds the vertices in rows 1..3, local edge i
// is opposite vertex i. lfnei(2, *): row 1 the local edge of ielem the candidate shares,
// row 2 the candidate; the filters compact it in place, survivors in their order.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps the candidates whose unit normal makes a dot product above 0.8 with ielem's. */
void tqtifltn(const int* ndimn, const int* nnode, const int* ielem, const int* nelem,
              const int* npoin, const int* nfne0, int* nfnei, const int* intmat, int* lfnei,
              const double* coord);

/* Keeps the candidates that make with ielem a convex quadrilateral with corner sines of at
   least 0.2 and a squared diagonal ratio rdnei(j) >= 1 of at most told2. A candidate that
   names no edge 1..3 is dropped; one made of ielem's own three vertices ends the run with
   the topology code. */
void tqtiflta(const int* ndimn, const int* nnode, const int* ielem, const double* told2,
              const int* nelem, const int* npoin, const int* nfne0, int* nfnei, const int* intmat,
              int* lfnei, const double* coord, double* rdnei);

/* esuel(nnode, nelem): the face across each local edge, linked when the partner runs the edge
   the other way, else 0, from the faces around each vertex esup1(esup2(p)+1 .. esup2(p+1)).
   intmat has leading dimension nnod1; lppas, lpoin: npoin work integers. More than 2001 faces
   around a vertex ends the run with the buffer code, a vertex or face number out of range
   with the topology code. */
void fiesue2(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
             const int* npoi1, const int* nesup, const int* intmat, const int* esup1,
             const int* esup2, int* esuel, int* lppas, int* lpoin);

#ifdef __cplusplus
}
#endif
