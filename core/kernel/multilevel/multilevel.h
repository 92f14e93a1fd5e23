// The multilevel volume point generation: candidates picked level by level in a coarsened
// metric, and the checks of its fronts. The point front is lpfro(1..npfro); candidates are the
// vertices npoi0+1..npoin, base(ip) > 0 once inserted. Coordinates coord(3, .), metrics
// packed (m11 m12 m13 m22 m23 m33), tetrahedra intmat(4, .); every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Reorders lpfro(1..npfro) along the Hilbert curve of the points' bounding box; ierro 1, the
   list unchanged, for an entry outside 1..npoin. icrit is not read. */
void sortfro(const int* npoin, const int* npfro, const double* coord, int* lpfro, const int* icrit,
             int* ierro);

/* Checks a filter result in the filter's metric metd, "close" meaning a length of at most
   0.71. ierro 1: an accepted point (an entry of lpfro) is close to a boundary vertex
   (lpoib > 0) of 1..npoi0; 2: close to another inserted or accepted candidate; 3: some
   candidates were rejected with no close boundary vertex, inserted or accepted candidate
   (appended to lchk, nchk counting on from its entry value); 4: lchk is full (nchk = mchk).
   pmark is stamped with mark + 1. */
void verifyfro(const int* npoin, const int* npoi0, const int* base, const int* lpoib,
               const double* metd, const double* coord, const int* npfro, const int* lpfro,
               int* pmark, int* mark, const int* mchk, int* nchk, int* lchk, int* ierro);

/* Counts in nndel the neighbours, across the faces of the balls of the front points, whose
   metric circumsphere holds the front point (each is printed). Front points with base < 1 are
   skipped; lpfro is left as it was. ierro 1: the base tetrahedron of a front point is deleted;
   100 + c: the ball of a front point failed with code c. */
void delchkfro(const int* npoin, const int* nelem, const int* intmat, const double* coord,
               const int* esuel, const int* base, const double* met, int* tmark, int* mark,
               const int* npfro, const int* lpfro, const int* mesup, int* elsup, int* ilsup,
               int* nndel, int* ierro);

#ifdef __cplusplus
}
#endif
