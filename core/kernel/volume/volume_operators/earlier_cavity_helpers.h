// The cavity helpers of the edge-based adaptation that came before the Delaunay pass: the
// unit-metric circumsphere, its in-sphere test in the point's own metric and the cavity grown
// by it, a vertex ball joined to a cavity, and the placement of a new point by the lengths of
// its cavity's edges. No pass calls them. Kernel routines, every argument by address, 1-based
// column-major arrays.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Circumcentre cani and squared circumradius rani of intmat(1..4) in the unit metric. coop is
   not read. */
void delmeas0(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
              const double* coop, const int* intmat, double* cani, double* rani);

/* insert: coop strictly inside the Euclidean circumsphere of intmat, its distance to the
   centre measured in metp (a point on the sphere is outside; a non-number ratio inside). */
void delcrit0(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
              const double* coop, const double* metp, const int* intmat, int* insert);

/* Grows the cavity elsup(1:nesup) of ipnew breadth-first by every neighbour that delcrit0 with
   metip puts ipnew inside. mark advances; the cavity carries it in tmark. icrit 1, iwarn 0;
   ierro 1 when the cavity would pass mesup (the cavity found so far is kept). The arguments not
   named here are carried, not read. */
void delselvo0(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* npoin, const int* nboun, const int* nelem, const int* nface,
               const double* coord, const int* bconi, const double* bconr, const int* lpoib,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const int* ipnew, const double* metip, int* lpoin, int* pmark,
               int* fmark, int* tmark, int* mark, double* velem, double* helem, double* qelem,
               double* aface, double* qface, int* icrit, const double* htar2, const int* mesup,
               int* nesup, int* elsup, int* ilsup, int* iopen, int* iwarn, int* ierro);

/* Adds the ball of ip (germ ielem, at most 1024 tetrahedra) to the cavity elsul(1:nesul) of
   room mesul, each tetrahedron once. markt: the cavity's stamp; ielem: the last tetrahedron
   examined. ierro: the ball search's code, or 1 when elsul is full (reported). */
void addbaltetcav(const int* ip, int* ielem, const int* nnode, const int* nelem, const int* intmat,
                  const int* esuel, int* mark, int* tmark, int* markt, const int* mesul, int* nesul,
                  int* elsul, int* ierro);

/* Corrects (inccavvol) and grows by quality (quaselvo) the cavity elsup(1:nesup) of ipnew,
   then moves ipnew towards the points that put its outer vertices at their target lengths.
   ierro: the code of the correction or the growth; 1 when the new place would leave an outer
   vertex at metric length <= 0.7, when the cavity has more than 128 outer vertices or a
   vertex at no distance (ipnew unmoved). */
void lenselvo(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
              const int* nnode, const int* nconi, const int* nconr, const int* npoin,
              const int* nboun, const int* nelem, const int* nface, double* coord, const int* bconi,
              const double* bconr, const int* lpoib, const int* intmat, const int* esuel,
              const int* bface, const int* fsufa, const int* lfasu, const int* nsurf,
              const int* fxsurf, const double* met, const int* ipnew, int* lpoin, int* pmark,
              int* fmark, int* tmark, int* mark, double* velem, double* helem, double* qelem,
              double* aface, double* qface, const int* colpoi, const int* coltet, int* icrit,
              const double* htar2, const int* mesup, int* nesup, int* elsup, int* ilsup,
              const int* mfsup, int* nfsup, int* fasup, int* iopen, int* iwarn, int* ierro);

#ifdef __cplusplus
}

namespace dravik::detail {
// The point w metric units (metric m) beyond x0 on the line from xp through x0: w = -1 when
// the length lp of xp -> x0 is at least 2, else 1.2 - lp. False for a zero vector.
bool length_target(const double* x0, const double* xp, const double* m, double lp, double* y);
}  // namespace dravik::detail
#endif
