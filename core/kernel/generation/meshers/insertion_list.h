// The order in which the generators insert a point set by cavities: coincident points dropped
// through the point filter, then the points still to insert (no base element), then the points
// that are already mesh vertices. Every argument by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the caller's point filter (locta, rocta, nocta; mocta cells) with points 1..npoin and
   lists them in lpins(1:npins): first every point with base = 0, with the 1-based filter level
   in lplvl, then the points with a base element. A point with base = 0 within squared distance
   1e-14 * (largest side of the points' box) of a stored point is reported, dropped and gets
   base = -(the kept twin). iopt(71) >= 1 prints the level histogram and the counts. mark
   advances by one; every listed or dropped point gets pmark = mark. nopt, nnode, nelem, met
   and intmat are not read. */
void kr_sortinsert(const int* nopt, const int* iopt, const int* ndimn, const int* nnode,
                   const int* npoin, const int* nelem, const double* coord, const double* met,
                   const int* lpoib, int* base, const int* intmat, int* mark, int* pmark,
                   const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
                   double* rocta, int* npins, int* lplvl, int* lpins);

#ifdef __cplusplus
}

namespace dravik::detail {

// kr_sortinsert, returning how many points the filter could not store (it was full).
int sort_insert(const int* iopt, const int* ndimn, const int* npoin, const double* coord,
                const int* lpoib, int* base, int* mark, int* pmark, const int* npoci,
                const int* npocr, const int* mocta, int* nocta, int* locta, double* rocta,
                int* npins, int* lplvl, int* lpins);

}  // namespace dravik::detail
#endif
