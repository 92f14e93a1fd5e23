// Where a point lies against the elements of a surface: the closest point of a segment or of a
// triangle, with its barycentric coordinates and a case code saying whether it falls inside the
// element, on one of its edges or at one of its vertices. Coordinates are read three per vertex
// whatever ndimn says. Edge i of a triangle is the edge opposite vertex i: (2,3), (3,1), (1,2).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* coop against the segment (A, B) = bedge(1:2): bary = (1 - t, t) of the projection on the
   line AB; within the segment (ends included within 1e-8 in t) coon is the projection, ans = 1
   and icase = 0; beyond A (t < 0) coon = A, icase = 1; beyond B coon = B, icase = 2 (ans = 0
   in both). dist = |coon - coop|. A segment of zero length gives ans = icase = 0, dist = 1e15
   and leaves bary and coon untouched. */
void isinedge2loc(const int* ndimn, const int* npoin, const double* coord, const int* bedge,
                  const double* coop, double* dist, double* bary, double* coon, int* ans,
                  int* icase);

/* coop against the triangle bface(1:3) whose unit normal (oriented like (P2-P1) x (P3-P1)) is
   normal(3). A normal whose squared length is off 1 by more than 0.001 gives dist = 1e25,
   ans = 0 and leaves the rest alone. When the projection Q falls inside: icase = 0, ans = 1,
   coon = Q, dist = the plane distance and bary = the unnormalised weights (twice the signed
   sub-areas). Otherwise the closest point of the nearer edge the projection lies beyond:
   icase 11..13 on edge 1..3, 1..3 at vertex 1..3, bary summing to 1 and ans of the segment
   test. All three weights negative (a normal against the triangle) prints three lines and
   returns Q with ans = 0, icase unchanged. */
void isinface2loc(const int* ndimn, const int* npoin, const double* coord, const int* bface,
                  const double* normal, const double* coop, double* dist, double* bary,
                  double* coon, int* ans, int* icase);
/* coop against edge iedge (1..3) of the triangle, with the triangle's case codes and three
   barycentric coordinates (0 for the vertex off the edge). A degenerate edge gives
   dist = 1e15, ans = 0, and its first end as closest point. An edge number off 1..3 ends the
   run with code 8. */
void isinfedge2loc(const int* ndimn, const int* npoin, const double* coord, const int* iedge,
                   const int* bface, const double* coop, double* dist, double* bary, double* coon,
                   int* ans, int* icase);
/* The closer of edges iedg1 and iedg2 of the triangle (iedg1 on a tie). */
void isinbifedge2loc(const int* ndimn, const int* npoin, const double* coord, const int* iedg1,
                     const int* iedg2, const int* bface, const double* coop, double* dist,
                     double* bary, double* coon, int* ans, int* icase);
/* dist = |(coop - P1) . normal| (the length of the normal is not tested). */
void distface2loc(const int* ndimn, const int* npoin, const double* coord, const int* bface,
                  const double* normal, const double* coop, double* dist);
/* ieclo = the local index of the vertex of bfacb(1:3) closest to coop (the lower index on a
   tie), ipclo = that vertex. coorb has ndimn rows. */
void kr_ipclo(const int* ndimn, const int* nnode, const double* coop, const int* npoib,
              const double* coorb, const int* bfacb, int* ieclo, int* ipclo);
/* ieclo(1:3) = the local indices ordered by increasing distance of their vertex to coop (index
   order among equals). */
void kr_ieclo(const int* ndimn, const int* nnode, const double* coop, const int* npoib,
              const double* coorb, const int* bfacb, int* ieclo);
/* The smallest squared side of the triangle (coo1, coo2, coo3). */
double hreftri(const double* coo1, const double* coo2, const double* coo3);

#ifdef __cplusplus
}
#endif
