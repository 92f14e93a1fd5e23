// The surface Delaunay test of a point against a boundary triangle, measured in the metric: the
// point's distance to the circumcentre over the circumradius, the circle taken in the plane of the
// point's normal, averaged over four metrics (the point's own and those of the triangle's three
// vertices). Kernel routines, arguments by address; logicals are 4-byte integers.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* cani: the point of the plane through the first vertex with normal norp that lies at one
   metric distance (metric metp) from the three vertices bface(1:3); rani: that squared distance.
   A system without solution (degenerate triangle, normal in its plane) gives rani = 0 and
   cani = the first vertex. coop is not read. */
void dslmeas(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
             const double* coop, const double* metp, const double* norp, const int* bface,
             double* cani, double* rani);
/* insert = 1 when the four normalised distances of coop (with metp, then with each vertex's
   metric met(6, *)) sum below 4; 0 otherwise, and for a triangle without circle. */
void dslcrit(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
             const double* met, const double* coop, const double* metp, const double* norp,
             const int* bface, int* insert);
/* The same with every metric first turned onto the triangle's plane (normal norfa): metp from
   the point's normal norp, each vertex metric from the vertex normal bconr(3:5, lpoib(v)); a
   point outside its own circle (ratio >= 1) is refused at once. */
void dslcritsrf(const int* ndimn, const int* nnode, const int* nconr, const int* npoin,
                const int* nboun, const double* coord, const int* lpoib, const double* bconr,
                const double* met, const double* coop, const double* metp, const double* norp,
                const double* norfa, const int* bface, int* insert);

#ifdef __cplusplus
}
#endif
