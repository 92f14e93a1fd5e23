// Judging and growing a cavity around a point about to be inserted: the tetrahedra that joining
// the point to the cavity's outer faces would make, by validity, quality and height (criterion
// 1, no height target). Every argument by address, arrays 1-based; a cavity is elsup(1:nesup)
// and its members carry the stamp tmark = mark.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Over the outer faces of elsup(1:nesup) that do not hold ipnew: q0max the largest quality and
   h0min the smallest height of the new tetrahedra. A new one that is a 4-2 sliver (the record's
   sliver angle) or not positive rejects the cavity: ierro 1, q0max 1e30, h0min 0. An empty list
   gives 0 and 1e30. mark is advanced by one. */
void kr_cavqmax0(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                 const int* nnode, const int* npoin, const int* nelem, const double* coord,
                 const double* met, const int* intmat, const int* esuel, int* mark, int* pmark,
                 int* tmark, const int* ipnew, const int* mesup, const int* nesup, const int* elsup,
                 double* q0max, double* h0min, int* ierro);

/* Chooses the cavity elsup(1:k), k from nesu0 to nesup, whose new tetrahedra are all positive
   with the smallest largest quality (ties to the longer); nesup = k, 0 when no length is valid
   or nesu0 > nesup. q0max and h0min are those of the last length examined. mark advances once
   per length. ierro is 0. */
void kr_cavqmax(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                const double* coord, const double* met, const int* intmat, const int* esuel,
                int* mark, int* pmark, int* tmark, const int* ipnew, const int* nesu0,
                const int* mesup, int* nesup, int* elsup, double* q0max, double* h0min, int* ierro);

/* The worst element of the cavity: q0max = the largest qelem(elsup(i)), i0max its first
   position. An empty list gives i0max 1 and q0max 0. */
void kr_cavdelqmax(const int* nelem, const double* qelem, const int* nesup, const int* elsup,
                   double* q0max, int* i0max);

/* Grows the cavity of ipnew by at most five rings: a neighbour F of a member B joins when the
   tetrahedron of their shared face and ipnew is not positive, or when the tetrahedra of F's
   other free faces and ipnew are all positive and all better (smaller quality) than the shared
   face's. icrit is set to 1. ierro 1 when the cavity would pass mesup, else 0; iwarn is 0. */
void quaselvo1(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* npoin, const int* nboun, const int* nelem, const int* nface,
               const double* coord, const int* bconi, const double* bconr, const int* lpoib,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const double* met, const int* ipnew, int* lpoin, int* pmark,
               int* fmark, int* tmark, int* mark, const double* velem, const double* helem,
               const double* qelem, const double* aface, const double* qface, int* icrit,
               const double* htar2, const int* mesup, int* nesup, int* elsup, int* ilsup,
               int* iopen, int* iwarn, int* ierro);

#ifdef __cplusplus
}
#endif
