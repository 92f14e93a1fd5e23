// One surface point put on the background geometry: projected onto the boundary of the
// background volume (which gives its metric, the user sizing sources of its surface applied) and
// onto the background surface (which gives its germ vertex, face and normal), and its distance
// to the vertex it is generated from corrected to a target metric length. The frontal surface
// point generators use these for every candidate.
//
// Kernel routines, every argument by address, arrays 1-based. A point's own record is one column
// of the boundary records: bconi(1:6) (kind in 4, surface in 5, germ point 2, background face 3,
// background-volume face 6) and bconr(1:5) (unit normal in 3:5).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Projects coop onto the boundary of the background volume of surface bconi(5) from face ifabk
   (metp: the log-interpolated metric there, intersected with the surface's sizing sources taken
   at coop before it moves; bconi(6) = that face), then onto the background surface from vertex
   ipobb and face ifabb (fbasb(ipobb) when not positive; written back): coop, the germ bconi(2),
   bconi(3) and the normal bconr(3:5). ierro 1 without start vertex or face, for a record that is
   not a surface point, or when a location fails; projnormal's code when the normal fails. ipoin
   is not read. */
void updatesrfpos(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* nconr, const int* npoib, const int* nboub, const int* nfacb,
                  const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                  const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                  int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* npobk,
                  const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                  const int* bcibk, const double* bcrbk, const double* metbk, const int* bfabk,
                  const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* fmrbk,
                  const int* ipoin, double* coop, double* metp, int* bconi, double* bconr,
                  const int* ifabk, const int* ipobb, int* ifabb, int* ierro);

/* Moves the candidate (coor2, met2, bcin2, bcnr2) along the chord from the germ (coor1, met1)
   until the segment's metric length lies in [0.9 ltar, 1.1 ltar], re-projecting every trial with
   updatesrfpos. ierro: 0 accepted (candidate updated); 1 the extended trial could not be
   projected; 2 it is still too short; 3 a bisection trial could not be projected; 10 none in the
   band after 30 trials. On failure the candidate keeps its last accepted state. bcin1 and bcnr1
   are not read. */
void adapsrflen2(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoib, const int* nboub, const int* nfacb,
                 const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                 int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* npobk,
                 const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                 const int* bcibk, const double* bcrbk, const double* metbk, const int* bfabk,
                 const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* fmrbk,
                 const double* ltar, const double* coor1, const double* met1, double* coor2,
                 double* met2, const int* bcin1, const double* bcnr1, int* bcin2, double* bcnr2,
                 int* ierro);

/* metsrf: the background-surface metric metbb interpolated at coop on surface isurf, located
   from vertex ipger along normal norpo; (1e-30, 0, 0, 1e-30, 0, 1e-30) when ipger < 1 or nothing
   is found. */
void kr_itpsrfmet(const int* isurf, const double* coop, const double* norpo, const int* ipger,
                  double* metsrf, const int* ndimn, const int* nconi, const int* nconr,
                  const int* nnode, const int* npoib, const int* nboub, const int* nfacb,
                  const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
                  const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                  const double* bbonr, int* markb, int* pmarb, int* fmarb, const int* fbasb);

/* dirpo: the wall direction dirbk(1:3) of the first vertex of background face ifbak; ierro 1
   (dirpo untouched) when ifbak <= 0. dispo is not written. */
void kr_itpsrfbakdist(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                      const int* npobk, const int* nbobk, const int* nfabk, const double* coobk,
                      const int* lpbbk, const int* bcibk, const double* bcrbk, const int* bfabk,
                      const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
                      int* fmrbk, const double* disbk, const double* dirbk, const int* ipoin,
                      const int* ifbak, const double* coop, double* dispo, double* dirpo,
                      int* ierro);

/* A new surface point of surface isurf at conew with normal nrnew: its record (bnewi, bnewr) and
   metric metnw from updatesrfpos (from ifbak, ipobb, ifabb), then, when igerm is not 0, its
   distance to the germ (coger, metgm, bgeri, bgerr) corrected to unit length. ierro: the first
   error met. ipger and metbb are not read. */
void kr_cresurfpoin(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                    const int* nconr, const int* isurf, const int* ipnew, double* conew,
                    const double* nrnew, int* bnewi, double* bnewr, double* metnw, const int* igerm,
                    const int* ipger, const double* coger, const int* bgeri, const double* bgerr,
                    const double* metgm, const int* ipobb, int* ifabb, const int* ifbak,
                    const int* npoib, const int* nboub, const int* nfacb, const double* coorb,
                    const double* metbb, const int* bfacb, const int* lfasb, const int* fsufb,
                    const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                    int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* npobk,
                    const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                    const int* bcibk, const double* bcrbk, const double* metbk, const int* bfabk,
                    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* fmrbk,
                    int* ierro);

#ifdef __cplusplus
}
#endif
