// The earlier point-generation routines kept beside the edge-based volume adaptation: midpoint
// candidates on the long edges of a front, their metric filtering, the smoothing of one point,
// the centroid size test. No pass calls them; they stay callable. Kernel routines, every
// argument by address, 1-based column-major arrays.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Returns at once; reads and writes nothing. */
void kr_countcoltet(const int* nnode, const int* nelem, const int* intmat, const int* coltet);

/* Measures every interior edge of the front lefro(1:nefro) once (cmpedge): a candidate point
   at the midpoint of each edge longer than upsiz (npoin grows, npoi0 = npoin on entry, record
   (tetrahedron, local edge) in lelon(2, melon)), the edges shorter than dosiz in lesho(2,
   mesho) with vesho. istat: (1) measured outside [0.71, 1.41], (2) long, (3) short, (4) in
   [0.71, 1.41]; rstat: largest, smallest. A full list drops edges; imem stays 0. mark
   advances. coltet is not read. */
void genpoedg(const int* ndimn, const int* nnode, const int* nnmet, const int* mpoin, int* npoi0,
              int* npoin, const int* nelem, double* coord, const double* meten,
              const int* intmat, const int* esuel, const int* coltet, int* istat, double* rstat,
              int* mark, int* tmark, const double* upsiz, const double* dosiz, const int* nefro,
              const int* lefro, const int* melon, int* nelon, int* lelon, const int* mesho,
              int* nesho, int* lesho, double* vesho, int* imem);

/* Discards the candidates npoi0+1..npoin closer than 0.7 (metric met(6,*)) to a kept point of
   the point octree found in the bounding box of their unit ball, in order, and compacts the
   survivors (coord, lelon; lpoib 0). lkeep(1:npoin) before compaction; ierro from closp30. */
void filpoin(const int* ndimn, const int* nnode, const int* npoi0, int* npoin, const int* nboun,
             double* coord, const double* met, int* lpoib, const int* npoci, const int* npocr,
             const int* nocta, const int* locta, const double* rocta, const double* comin,
             const double* icosca, const double* ocbox, int* nelon, int* lelon, int* lkeep,
             int* ierro);

/* Moves ipoin, in up to ten steps, 0.4 of the way towards the mean of its targets at unit
   length from the neighbours levoi(1:nevoi); xnew its final position (zeros when nevoi < 1).
   Never waits for a key. */
void smopoin(const int* ndimn, const int* npoin, double* coord, const double* met,
             const int* ipoin, const int* nevoi, const int* levoi, double* xnew);

/* insert = 1 when the centroid of the tetrahedron intmat(1:4) lies at squared metric length
   below 1 from coop in metip. */
void sizecrit(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
              const int* intmat, const double* coop, const double* metip, int* insert);

/* Removes interior points through the cavity operator: for each point ip with a live base
   tetrahedron, the first interior vertex of that tetrahedron (in local order; the next on a
   failure) has its ball rebuilt around ip. nrem, nrej, icomp set to 0 on entry; nop, nfree,
   lfree (the deleted tetrahedra) and mrger(code), code 1..merror, grow. A compaction is tried
   when the operator runs out of room; imem 1 when it cannot help. Never waits for a key.
   nopt, iopt, dopt, icrit, iblmet and gerbk are not read. */
void emptymesh0(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* melem, const int* mface, const int* mboun,
                int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
                int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
                int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                const double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, const int* nsurf, const int* fxsurf, const int* icrit,
                const double* htar2, const int* iblmet, int* colpoi, int* coltet, int* nfree,
                int* lfree, int* nrem, int* nop, int* nrej, const int* merror, int* mrger,
                const int* gerbk, int* memspa, int* icomp, int* imem);

#ifdef __cplusplus
}
#endif
