// Reports of the edge lengths of a mesh on standard output: the lengths in the metric with
// their extremes and average, the share of unit edges (0.71 < L <= 1.41), a 9-row histogram,
// and the Euclidean extremes. The edge list inpoed(2, nedge) is the caller's (each edge once);
// every edge is measured with getlenedg by the law idist between the packed metrics met(6,*)
// of its ends. Kernel routines: every argument by address; nothing is printed without a taken
// edge.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void histlenedg(const int* npoin, const int* nedge, const double* coord, const double* met,
                const int* inpoed, const int* idist);
/* When nedge >= 1, rstat(1..min(nstat,4)) gets the smallest and largest lengths (1e30 and -1
   when no edge set them), the unit-edge percentage and the percentage of 0.9 < L <= 1.11. */
void histlenedgstat(const int* npoin, const int* nedge, const double* coord, const double* met,
                    const int* inpoed, const int* idist, const int* nstat, double* rstat);
/* Over the edges with an end off the boundary (lpoib <= 0). */
void histlenedgvol(const int* npoin, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* lpoib, const int* idist);
/* Over the edges with both ends on the boundary (lpoib > 0). */
void histlenedgsrf(const int* npoin, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* lpoib, const int* idist);
/* Over the edges with both ends flagged (conpo > 0). */
void histlenedgcon(const int* npoin, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* conpo, const int* idist);
/* Over every edge; a surface edge (ledge(ie) < 0, both ends boundary vertices) is measured by
   kro_getlenedgmap in its end metrics turned to the edge when imap = 1. */
void kro_histlenedgmap(const int* idist, const int* imap, const int* nconi, const int* nconr,
                       const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                       const double* bconr, const int* nedge, const double* coord,
                       const double* met, const int* inpoed, const int* ledge);

#ifdef __cplusplus
}
#endif
