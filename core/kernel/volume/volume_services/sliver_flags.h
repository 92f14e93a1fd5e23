// Flat tetrahedra told apart by the directions of their unit face normals: of the six pairwise
// dot products, a 3-3 sliver (a vertex close to the plane of, and inside, the opposite face)
// has three above the sliver value D and three below -D, a 4-2 sliver (four vertices close to
// a plane in convex position) two above D and four below -D. D is the sliver angle of the
// cavity option record, compared with cosines. Every argument by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* For the elements iele0..iele1: lslvr(ie) = 1 for a sliver of either kind, else 0 (deleted
   elements too); nsl33, nsl42 count the two kinds over the range. nelem is not read. */
void kr_flagsliver(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                   const int* nnode, const int* npoin, const int* nelem, const double* coord,
                   const int* intmat, int* lslvr, int* nsl33, int* nsl42, const int* iele0,
                   const int* iele1);

#ifdef __cplusplus
}
#endif
