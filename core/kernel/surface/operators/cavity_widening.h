// Widening of the surface cavity of a new surface point before it is connected: across the
// rim edges a swap would improve (quality-driven, with or without the volume behind), across the
// nearly flat rim edges taking in the surface balls of free points (visibility-driven); the
// faces of selected surfaces ordered by the metric length of their worst edge; and two
// diagnostics of the face stamps and of the faces of an edge.
//
// Kernel routines, every argument by address, arrays 1-based; the cavity is fasup(1:nfsup) with
// room mfsup, the volume cavity elsup(1:nesup) with room mesup. Triangle qualities are those of
// triangle_quality.h under criterion icrit (smaller is better).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Widens the cavity of ipnew (when iswp != 0) across each rim edge of the entry cavity that is no
   ridge and whose far face g, with its vertex c opposite the edge (a, b), gives triangles
   (ipnew, a, c) and (ipnew, c, b) turned within 60 degrees of (ipnew, a, b) and of no worse
   quality; q1max: the worst quality of the triangles ipnew makes with the rim; then reduces the
   cavity (kr_fredcav, geomin 0.8) and builds the tetrahedra behind it. The ends of the segments
   linep(2, nline) are stamped and linem(1:nline) cleared. ierro 1 when mfsup would be passed (the
   faces appended so far kept), else kr_srf2volcav's. A one-sided face link ends the run with
   code 8. ibnew, lpoin, the measures, htar2, ilsup and iopen are not read. */
void quaselfa(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* conpo, const int* intmat, const int* esuel, const int* bface,
              const int* fsufa, const int* lfasu, const double* met, const int* ipnew,
              const int* ibnew, const int* iswp, const int* lpoin, int* pmark, int* fmark,
              int* tmark, int* mark, const double* velem, const double* helem, const double* qelem,
              const double* aface, const double* qface, const int* icrit, double* q1max,
              const double* htar2, const int* nline, const int* linep, int* linem, const int* npoib,
              const int* nboub, const int* nfacb, const double* coorb, const int* bfacb,
              const int* lfasb, const int* fsufb, const double* rfacb, const int* lpobb,
              const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
              const int* fbasb, const int* mfsup, int* nfsup, int* fasup, int* ifsup,
              const int* mesup, int* nesup, int* elsup, int* ilsup, int* iopen, int* ierro);

/* The widening of quaselfa on a surface without volume, never across a segment of
   linep(2, nline) between end or line points (stored either way), without reduction; returns
   after the stamps with q1max 0 for an empty cavity. ierro 1 when mfsup would be passed. The
   background surface, ibnew and htar2 are not read. */
void quaselfalin(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* nface,
                 const double* coord, const int* bconi, const double* bconr, const int* lpoib,
                 const int* conpo, const int* bface, const int* fsufa, const int* lfasu,
                 const double* met, const int* ipnew, const int* ibnew, const int* iswp, int* pmark,
                 int* fmark, int* mark, const int* icrit, double* q1max, const double* htar2,
                 const int* nline, const int* linep, const int* npoib, const int* nboub,
                 const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                 const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                 const double* bbonr, int* markb, int* pmarb, int* fmarb, const int* fbasb,
                 const int* mfsup, int* nfsup, int* fasup, int* ifsup, int* ierro);

/* Widens the cavity pass after pass across rim edges to faces of the same surface, no ridge,
   where the angle across the edge lies strictly between 160 and 240 degrees, taking in the
   surface balls of the free surface points (conpo 0) of each new face's edge; then reduces it
   (kr_fredcav, geomin 0.8) and builds the tetrahedra behind it. ierro 1 when mfsup would be
   passed (the faces appended so far kept, no reduction), else kr_srf2volcav's. metsrf, ibnew,
   lpoin, the measures, ilsup and iopen are not read. */
void visselfa(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* conpo, const int* intmat, const int* esuel, const int* bface,
              const int* fsufa, const int* lfasu, const double* met, const double* metsrf,
              const int* ipnew, const int* ibnew, const int* lpoin, int* pmark, int* fmark,
              int* tmark, int* mark, const double* velem, const double* helem, const double* qelem,
              const double* aface, const double* qface, const int* npoib, const int* nboub,
              const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
              const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
              const double* bbonr, int* markb, int* pmarb, int* fmarb, const int* fbasb,
              const int* mfsup, int* nfsup, int* fasup, int* ifsup, const int* mesup, int* nesup,
              int* elsup, int* ilsup, int* iopen, int* ierro);

/* lface(1:nlfac): the live faces of the surfaces tagged 1 in tagsrf with an edge (to a face of
   such a surface) shorter than dosiz, shortest first, then those with one longer than upsiz,
   longest first, ties by face number; crfac(1:nlfac) their lengths. ierro 1 when the sort found
   no work memory. */
void ordlenfac(const int* ndimn, const int* nnode, const int* nnmet, const int* nsurf,
               const int* npoin, const int* nface, const double* coord, const double* meten,
               const int* bface, const int* fsufa, const int* lfasu, const int* tagsrf, int* nlfac,
               double* crfac, int* lface, const double* dosiz, const double* upsiz, int* ierro);

/* Reports the first face stamped above mark and ends the run with code 8. */
void checkmark(const char* name, const int* nface, const int* mark, const int* fmark, int name_len);

/* Prints every live face holding both ip1 and ip2, with its links. */
void searchedge(const int* nnode, const int* nface, const int* ip1, const int* ip2,
                const int* bface, const int* fsufa);

#ifdef __cplusplus
}
#endif
