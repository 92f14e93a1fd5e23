// Edge lengths measured in a metric field given on a background mesh: the metric is sampled
// at points along the edge (located in the background, interpolated log-Euclidean from the
// four vertices of the tetrahedron found) and the edge measured piece by piece between the
// samples, the end pieces with the vertex metrics met(6, *). The background metric metbk holds
// matrix logarithms. Kernel routines, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Sampled metric length of the edge ipoi1 -> ipoi2 with nsamp interior samples at the
   fractions k / (nsamp + 1), each piece measured by getlenedg3 with law idist. nsamp < 1: 0,
   ierro untouched. A sample that cannot be located: the length summed so far, ierro > 0. */
double getlenedgsamp(const int* npoin, const double* met, const double* coord, const int* npobk,
                     const int* nfabk, const int* nelbk, const double* coobk, const int* bfabk,
                     const int* fsubk, const int* intbk, const int* esubk, const double* metbk,
                     int* gerbk, int* tmrbk, int* marbk, const int* ipoi1, const int* ipoi2,
                     const int* nsamp, const int* idist, int* ierro);
/* The length report of the edges inpoed(2, nedge), sampled lengths in place of the end-metric
   lengths; an edge whose sample is not located is left out of the statistics but counts in
   the divisor nedge. Changes only the background stamps. */
void histlenedg_samp(const int* npoin, const int* nedge, const double* coord, const double* met,
                     const int* inpoed, const int* npobk, const int* nfabk, const int* nelbk,
                     const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                     const int* esubk, const double* metbk, int* gerbk, int* tmrbk, int* marbk,
                     const int* nsamp, const int* idist);

#ifdef __cplusplus
}
#endif
