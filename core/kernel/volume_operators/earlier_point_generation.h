// The earlier point-generation routines kept beside the edge-based volume adaptation: midpoint
// candidates on the long edges of a front, their metric filtering, the smoothing of one point,
// the centroid size test. No pass calls them; they stay callable. Kernel routines, every
// argument by address, 1-based column-major arrays.
#pragma once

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

#ifdef __cplusplus
}
#endif
