// Steiner points: when the cavity operator refuses to put a boundary point into the mesh, an
// extra interior point placed below the surface cavity, along the inward normal at a distance set
// by the metric, often unblocks it. kr_insteiner3 inserts one such point and re-runs the surface
// operation on the rebuilt volume cavity; kr_insteiner remeshes the failed volume cavity from one
// point (the best vertex of the cavity, else a point below the failed one).
//
// Kernel routines, every argument by address, arrays 1-based. The background volume group
// (npobk .. fmrbk): coobk(3, npobk), the logarithms of its metric metbk(6, npobk), the germ
// tetrahedron gerbk(ip) of every working point, intbk / esubk(4, nelbk), stamps marbk, tmrbk.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts a Steiner point (npoin+1, or npoin+2 when ipins lies beyond npoin) inside the volume
   below the surface cavity gefac(1:ngefa) of the boundary point ipins, then inserts ipins with
   that cavity through the caller's option record (iiopt/diopt: debug 0, height target 0.25 hloc2,
   hloc2 = min(htar2, smallest helem of elsup(1:nesup)) or -1). ierro: 0 both inserted (npoin
   counts the Steiner point; nfsup/fasup, nesup/elsup hold the lists of the last operation);
   100 no room; 1 ipins not a boundary point, 500 attempts, distance below half of hmin, placement
   refused after the direction was recomputed, star test failed, or the re-insertion refused;
   else the operator's or the shell walk's code. After a failure in the rebuilt cavity the
   Steiner point stays in the mesh and is counted. iblsf is set to 1. */
void kr_insteiner3(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* mboun, const int* mface, const int* melem, int* npoin,
                   const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                   const int* lpoin, int* base, const int* bconi, const double* bconr, int* bface,
                   int* fsufa, int* lfasu, int* intmat, int* esuel, double* velem, double* helem,
                   double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark,
                   int* mark, int* iblsf, const int* nsurf, const int* blref, int* colpoi,
                   int* coltet, const int* ipins, const double* htar2, const int* ngefa,
                   const int* gefac, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                   int* nesup, int* elsup, const int* npobk, const int* nbobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
                   const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
                   const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
                   const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* imem, int* ierro);

/* elsup(1:nesup): the tetrahedra below the faces fasup(1:nfsup) (stamped here): for one face its
   tetrahedra on both sides, for several the shells of their shared manifold edges. ierro 0, or
   the walk's code after "  ## ERROR: KR_SHELLCAVVOL: ADDSHELL: FAILS ON " and the edge. */
void kr_shellcavvol(const int* nnode, const int* nface, const int* nelem, const int* bface,
                    const int* fsufa, const int* intmat, const int* esuel, int* mark, int* fmark,
                    int* tmark, const int* nfsup, const int* fasup, const int* mesup, int* nesup,
                    int* elsup, int* ierro);

/* Remeshes the volume cavity elsup(1:nesup) of the failed point ipins from one point:
   strategy 0 (stopt(1) >= 1) the cavity vertex that sees every cavity face best, strategy 1
   (stopt(1) >= 2) a point one metric unit below ipins along its inward normal, or the interior
   vertex of the tetrahedron holding it. stopt(2) = 1 keeps the height target strict. ierro 0
   when a strategy succeeded; 1 none allowed, no tetrahedra, more than 1024 cavity faces, no
   candidate, or strategy 1 refused; 100 no room for the new point; the operator's code from
   strategy 0 or the search's from strategy 1. A new point raises npoin (by two when ipins lies
   beyond npoin). */
void kr_insteiner(int64_t* izor, const int* ntopt, const int* stopt, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                  const int* mboun, const int* mface, const int* melem, int* npoin,
                  const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                  const int* lpoin, const int* bconi, const double* bconr, int* bface, int* fsufa,
                  int* lfasu, int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                  double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                  int* iblsf, const int* nsurf, const int* blref, int* colpoi, int* coltet,
                  const int* ipins, const double* htar2, const int* mfsup, int* nfsup, int* fasup,
                  const int* mesup, int* nesup, int* elsup, const int* npobk, const int* nbobk,
                  const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                  const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                  const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                  const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                  int* ierro);
/* Strategy 0 alone (kr_insteiner's list without iblsf and the background volume). */
void kr_insteiner0(int64_t* izor, const int* ntopt, const int* stopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* mboun, const int* mface, const int* melem, int* npoin,
                   const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                   const int* lpoin, const int* bconi, const double* bconr, int* bface, int* fsufa,
                   int* lfasu, int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                   double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                   const int* nsurf, const int* blref, int* colpoi, int* coltet, const int* ipins,
                   const double* htar2, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                   int* nesup, int* elsup, int* ierro);
/* Strategy 1 alone (kr_insteiner's list). The placement is pulled back by factors of 0.8 while
   the new edge is longer than 1 in the metric, 100 times at most (then ierro 1). */
void kr_insteiner1(int64_t* izor, const int* ntopt, const int* stopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* mboun, const int* mface, const int* melem, int* npoin,
                   const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                   const int* lpoin, const int* bconi, const double* bconr, int* bface, int* fsufa,
                   int* lfasu, int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                   double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                   int* iblsf, const int* nsurf, const int* blref, int* colpoi, int* coltet,
                   const int* ipins, const double* htar2, const int* mfsup, int* nfsup, int* fasup,
                   const int* mesup, int* nesup, int* elsup, const int* npobk, const int* nbobk,
                   const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                   const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                   int* ierro);

/* The boundary faces of the volume cavity elsup(1:nesup) (stamped in tmark with a new mark):
   bfacy(1:3, k) its vertices in the local face order of its cavity tetrahedron bfacy(4, k) (the
   normal pointing into the cavity), vfacy(3, k) that normal, twice the area long. ierro 1 when
   more than mfacy faces. */
void extfacav(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
              const double* coord, const int* nesup, const int* elsup, const int* intmat,
              const int* esuel, int* mark, int* tmark, const int* mfacy, int* nfacy, int* bfacy,
              double* vfacy, int* ierro);
/* vfacy = (P2 - P1) x (P3 - P1) for the points bfacy(1:3). */
void qvolnor(const int* ndimn, const int* npoin, const double* coord, const int* bfacy,
             double* vfacy);
/* Six times the signed volume of the tetrahedron intmat(1:4). */
double qvoltet(const int* ndimn, const int* npoin, const double* coord, const int* intmat);
/* vofac(1) = (coorb - P1) . vfacy, vofac(2) = coono . vfacy for the face bfacy with normal vfacy:
   the scaled volume of (face, coorb + t coono) is vofac(1) + t vofac(2). */
void qvolpar(const int* ndimn, const int* npoin, const double* coorb, const double* coono,
             const double* coord, const int* bfacy, const double* vfacy, double* vofac);

#ifdef __cplusplus
}
#endif
