// Checks of the prism a wall face and its three layer points form, and their repair by merging
// the two upper points of a lateral edge (the prism becomes a pyramid, or after two merges a
// tetrahedron). Slots: 1-3 the face in the order 1, 3, 2 (right-hand normal into the layer),
// top k+3 over slot k; inor, ibpt, inbl (3 each) by lower slot, ibpt(k) = prism(k+3).
// Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* q(j) = |1 - na.nb| of the lateral quadrilateral opposite lower slot j split into two
   triangles; imin the flattest (ties to the lower index). */
void deviaface(const int* ndimn, const int* npoin, const double* coord, const int* prism,
               double* q, int* imin);
/* Merges upper slots i1 and i2 (both > 3) in the direction that leaves the flatter pyramid
   base (slot i2 takes the point of i1 on a tie); inor, ibpt follow. */
void pmergedg(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const int* nplay, const int* mldat, const int* nlcob, const int* nlnor,
              const double* coord, const int* bface, const int* ifa, const int* bldat,
              const double* blnor, const double* blsiz, const int* blcob, const int* inbl,
              int* inor, int* ibpt, int* prism, const int* i1, const int* i2, int* ierro);
/* Builds the prism of face ifa and merges every upper edge that points against its lower edge;
   ierro 1 (prism, inor, ibpt as on entry) when the result is not valid or an upper edge is
   shorter than a quarter of its lower edge. */
void chkprism1(const int* iopt, const int* ndimn, const int* nnode, const int* npoin,
               const int* nface, const int* nplay, const int* mldat, const int* nlcob,
               const int* nlnor, const double* coord, const int* bface, const int* ifa,
               const int* bldat, const double* blnor, const double* blsiz, const int* blcob,
               const int* inbl, int* inor, int* ibpt, int* prism, int* ierro);
/* Repairs an invalid prism by merging the upper point off its flattest lateral quadrilateral
   with one neighbour, then the other; ierro 1 (all restored) when neither makes it valid. */
void chkprism2(const int* iopt, const int* ndimn, const int* nnode, const int* npoin,
               const int* nface, const int* nplay, const int* mldat, const int* nlcob,
               const int* nlnor, const double* coord, const int* bface, const int* ifa,
               const int* bldat, const double* blnor, const double* blsiz, const int* blcob,
               const int* inbl, int* inor, int* ibpt, int* prism, int* ierro);

#ifdef __cplusplus
}
#endif
