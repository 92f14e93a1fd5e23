// Where ridge lines stop. The ridge-edge array inpoed(4, nedge) holds per line edge its two
// vertices and, per end, the link to the edge that continues the line there: positive to
// follow, 0 at an open end, negative where the line ends (a junction ring or a cut). These
// routines mark corners and cut the links at them.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks line ends, junctions and sharp turns (turn cosine above -0.8) as corners (kind 0 in
   bconi(4, .)); ncorn counts the sharp turns. lhelp(ib) = 1 where the two line edges at a
   boundary vertex are collinear. A vertex below 1 or without boundary record ends the run. */
void kr_addcorner(const int* ndimn, const int* nconi, const int* nboun, const int* npoin,
                  const int* nedge, const double* coord, const int* lpoib, int* bconi,
                  const int* inpoed, const int* emark, const int* linep, int* lhelp, int* ncorn);

/* Cuts the lines at every vertex of kind below 1 by negating both links that meet there. */
void kr_splitlin(const int* nconi, const int* npoin, const int* nboun, const int* nedge,
                 const int* lpoib, const int* bconi, int* inpoed);

/* Cuts the lines at sharp turns of line points, leaving their kind; nsplit counts the cuts. */
void kr_splitlinsmoo(const int* nconi, const int* npoin, const int* nboun, const int* nedge,
                     const double* coord, const int* lpoib, const int* bconi, int* inpoed,
                     int* nsplit);

/* The empty entry of the line-fitting module: it only says that it is skipped. */
void kr_linem(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
              int* nconr, int* nnmet, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
              int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
              double* bconr, int* lpoib, int* base, double* metline, int* lpoin, int* pmark,
              int* tmark, int* fmark, int* mark, int* medge, int* medg2, int* inpoed, int* ledge,
              int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1);

#ifdef __cplusplus
}

namespace dravik::detail {
// The unit vectors from a line vertex to the far ends of its two edges dot above this at a
// corner; below it the line runs smoothly through the vertex.
inline constexpr double kLineCornerCosine = -0.8;
}  // namespace dravik::detail
#endif
