// Where a point lies against the elements of a surface: the closest point of a segment, with
// its barycentric coordinates and a case code saying whether it falls within the segment or
// beyond one of its ends. Coordinates are read three per vertex.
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

#ifdef __cplusplus
}
#endif
