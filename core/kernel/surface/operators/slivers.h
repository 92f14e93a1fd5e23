// Cleaning of a triangle surface read from a file, before anything is built on it: edges
// shorter than a tolerance are collapsed (needles) and vertices lying on their opposite edge
// are moved onto it and the triangle across is split there (caps). At this stage bface(4, f)
// holds the surface reference of face f. Every argument by address; arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Merges the ends of every edge of squared length <= eps^2, the point of lower rank (number
   of surface references around it, up to 3) into the other, and deletes the faces that
   collapse. lpoin(ip) = ip for a survivor, -j when ip went into j (a chain, see kr_remlist);
   lpsur and lsurf(3, npoin) are work arrays. nremp: merged points; nrem: deleted faces; minl:
   the smallest squared edge length met (1e30 when none). */
void kr_remsrfsliver0(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                      const int* nface, const double* coord, int* bface, int* lpoin, int* lpsur,
                      int* lsurf, const double* eps, int* nremp, int* nrem, double* minl);

/* Finds caps (a vertex within eps of its opposite edge, or an angle above 179 degrees), moves
   each vertex onto its edge and splits the faces across that edge at it; new faces go after
   nface. lpoin is a work mark. nremp: cap vertices moved; nrem: faces deleted (split, capped or
   degenerate). A split that would pass mface ends the run with the memory code. */
void kr_remsrfsliver1(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                      const int* mface, int* nface, double* coord, int* bface, const int* fsufa,
                      int* lpoin, const double* eps, int* nremp, int* nrem);

/* ilast: the survivor of ipoin, following lpoin(ipoin) while it is negative. */
void kr_remlist(const int* npoin, const int* lpoin, const int* lpsur, const int* ipoin, int* ilast);

/* Merges ipoi1 into ipoi2: lpoin(ipoi1) = -ipoi2. */
void kr_remmerge(const int* npoin, int* lpoin, const int* ipoi1, const int* ipoi2);

#ifdef __cplusplus
}
#endif
