// The 2-3 face swap judged by geometry alone: two tetrahedra sharing an inner face become three
// around the edge joining their far vertices when every new one is positive beyond rounding
// and, under the height criterion, no flatter than the bound. Every argument by address,
// arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Triple products voell(1, e) and flags iroff(e) of tetrahedra 1..nelem of intmat(nnode, .):
   0 good, 1 a sign not certain beyond rounding. icrit >= 1 adds the squared height
   voell(2, e) (flag 2 below htar2, which outranks 1); icrit < 1 leaves voell(2, .) alone.
   ngrou only orders the work. */
void qgeo(const int* icrit, const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
          const int* ngrou, const int* intmat, const double* coord, double* voell, int* iroff,
          const double* htar2);

/* Face kfael of ielem: ielem and the tetrahedron beyond become (ipoi5, ipoi4, ip1, ip2),
   (ipoi5, ipoi4, ip2, ip3) and, appended as nelem + 1, (ipoi5, ipoi4, ip3, ip1). vmin, hmin
   and irof: smallest triple product, smallest squared height (0 under icrit < 1, which
   measures none) and largest flag of the three. iswap kfael when accepted (itest 1: nothing
   written beyond these); npos the three slots; new tetrahedra get tmark 0, volel, the
   ownership of their boundary faces (bface(4, f)) and of their vertices (base). A relink or
   neighbour check that fails puts everything back (iswap 0). imem 1 when nelem >= melem.
   fsufa and nface are not read. */
void swap23geo(const int* ndimn, const int* nnode, const int* melem, int* nelem, const int* nface,
               const int* npoin, const int* ielem, const int* kfael, const int* itest,
               const int* icrit, const double* htar2, int* intmat, int* esuel, int* tmark,
               int* base, int* bface, int* fsufa, const double* coord, double* volel, double* vmin,
               double* hmin, int* irof, int* npos, int* iswap, int* imem);

#ifdef __cplusplus
}
#endif
