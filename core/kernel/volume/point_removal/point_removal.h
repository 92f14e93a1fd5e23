// Point removal by re-connection: a cavity (usually the ball of the point) is re-filled from
// one of its hull vertices, which becomes the apex of every new tetrahedron, through the
// cavity operator. These routines choose that vertex, reduce a ball edge by edge, and run a
// removal pass over a list of interior points. Kernel routines: every argument by address,
// arrays 1-based; the hull lists are those of bryvolcav (volume_cavities.h).
//
// A candidate vertex p is scored by the tetrahedra it would form with every hull face that
// does not hold it: (bface(1,f), bface(3,f), bface(2,f), p) for a boundary face f, (face i of
// e in local face order, p) for an interior hull face (i, e). Its score is the worst (largest)
// raw quality of those, in the metric; a non-positive or invalid one fails the candidate.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The best candidate ipins among posup(1:npsup) (entries <= 0 skipped) and its score qmaxi;
   the first of equal scores wins. A candidate failing on a boundary hull face is negated in
   posup. ierro = 1, ipins = 0 and qmaxi = 1e30 when no candidate survives. */
void bstinsvolcav(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const int* nface, const double* coord, const double* met, const int* intmat,
                  const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
                  int* ipins, double* qmaxi, int* mark, int* pmark, int* tmark, int* fmark,
                  const int* nesup, const int* elsup, const int* nfsup, const int* fasup,
                  const int* npsup, int* posup, const int* nfcav, const int* facav, int* ierro);

/* The score qmax0 of the vertex ipoin (unchanged when ipoin <= 0). ierro = 2 after
   "quav iroff, vele0" when it fails on a boundary hull face; a failure on an interior hull
   face ends the scan with qmax0 = 1e30 and ierro = 0. */
void quavolcav(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const int* nface, const double* coord, const double* met, const int* intmat,
               const int* bface, double* qmax0, const int* nesup, const int* elsup,
               const int* nfsup, const int* fasup, const int* ipoin, const int* nfcav,
               const int* facav, int* ierro);

/* The best candidate when each one gets a cavity of its own: for every candidate p of
   psupo(1:npsup) the ball elsup(1:nesup) of the point to remove (ilsup: its local index) is
   grown for p (inccavvol), reduced (kr_vredcav, height target hloc2, the ball kept) and its
   hull scored. Sets ivolonly = 1 in the option record. ipins and its score qmaxi; ierro = 100
   when no candidate could be scored. When qmaxi is below the target qmatar the cavity of ipins
   is rebuilt (grown, extended by remselvo, reduced) into elsup / nesup with its hull lists;
   otherwise nesup is the ball's count again. A rebuild that fails, after the candidate's own
   cavity passed, ends the run (code 4) after "THIS SHOULD NEVER HAPPEN (bstinsvolinccav)". */
void bstinsvolinccav(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                     const int* nface, const double* coord, const double* met, const int* intmat,
                     const int* esuel, const int* lpoib, const int* niopt, int* iiopt,
                     double* diopt, const int* nsurf, const int* fxsurf, const int* bface,
                     const int* fsufa, const int* lfasu, const double* velem, const double* helem,
                     const double* qelem, const double* aface, const double* qface,
                     const int* colpoi, const int* coltet, const int* colfac, const int* nconi,
                     const int* nconr, const int* bconi, const double* bconr, const int* nboun,
                     const int* lpoin, int* ipins, double* qmaxi, const double* qmatar,
                     const double* hloc2, int* icrit, int* mark, int* pmark, int* tmark, int* fmark,
                     const int* mesup, int* nesup, int* elsup, int* ilsup, const int* mfsup,
                     int* nfsup, int* fasup, const int* mpsup, int* npsup, int* psupo,
                     const int* mfcav, int* nfcav, int* facav, int* ierro);

/* Reduces the ball elbal(1:nebal) of ipoin edge by edge: the shell of each edge leaving
   ipoin is re-filled from its best hull vertex through insmetgen. istra: 0 always re-fills; 1
   gives up a ball entry when the best score is worse than the ball's worst quality; 2 the
   same against the shell's worst quality. nredu = the number of re-fills; ieger = a live new
   tetrahedron still holding ipoin, 0 when none. */
void kr_cavreduball(const int* istra, const int* ipoin, int* ieger, const int* nebal,
                    const int* elbal, int* nredu, const int* niopt, const int* iiopt,
                    const double* diopt, int64_t* izor, const int* ndimn, const int* nnode,
                    const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                    const int* mface, const int* mboun, const int* npoin, int* nelem, int* nface,
                    const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                    int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* ndomn,
                    const int* tagvol, const int* nsurf, const int* fxsurf, const int* lpoib,
                    int* base, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                    const double* met, const int* iblmet, const int* colpoi, int* coltet,
                    double* velem, double* qelem, double* helem, double* aface, double* qface);

/* Removes the interior points lprem(1:nprem), each by re-connecting its ball to its best
   neighbour. Skipped: boundary points, points without a live germ base (base reset to 0),
   points whose ball touches a domain (coltet) without tagdom = 1, and failures (counted in
   mrger, which needs 1013 entries, and nrej). With chklen >= 2 a point with no neighbour
   closer than metric length 0.7 is negated in lprem. New tetrahedra join lefro (nefro, reset
   at entry) and become the germs of their vertices; freed ones join lfree (nfree), compacted
   away with cmprestetfast when more than max(6e6, 4 nprem) wait or the operator runs out of
   element space. nrem, nop, nrej count removed points, re-connections and rejections. When no
   space can be freed it prints the space message and returns. A ball whose hull cannot be
   listed ends the run: code 2 when a hull list is full, 8 when the hull does not match the
   ball. */
void remvolpoinq(const int* chklen, int64_t* izor, const int* niopt, int* iiopt, double* diopt,
                 const int* isopt, const double* dsopt, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                 const int* mface, const int* mboun, const int* npoin, int* nelem, int* nface,
                 const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                 const double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, const int* nsurf, const int* fxsurf, const int* ndomn,
                 const int* tagdom, const int* icrit, const double* htar2, const int* nprem,
                 int* lprem, const int* iblmet, const int* colpoi, int* coltet, int* nefro,
                 int* lefro, int* nfree, int* lfree, int* nrem, int* nop, int* nrej,
                 const int* merror, int* mrger, const int* gerbk, int* memspa, int* icomp,
                 int* imem);

/* Removes every interior vertex numbered above npoi0 (npoin read once) whose ball the cavity
   operator can re-fill from a hull vertex, after reducing the ball when none sees the whole
   hull; prints the quality of the tagged domains (tagvol of coltet = 1) before and after and
   the counts of removed and rejected candidates. The new tetrahedra become the germs (base) of
   their vertices. "before-optim.meshb/.solb" only when the kernel debug flag is set. nopt and
   iopt are not read. */
void kr_remsteiner0(const int* nopt, int* iopt, int64_t* izor, const int* ndimn, const int* nnode,
                    const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                    const int* mface, const int* mboun, const int* npoi0, int* npoin, int* nelem,
                    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                    int* lfasu, int* fsufa, int* bconi, double* bconr, const int* ndomn,
                    const int* tagvol, const int* nsurf, int* lpoib, int* base, int* lpoin,
                    int* pmark, int* tmark, int* fmark, int* mark, double* met, const int* iblmet,
                    int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
                    double* aface, double* qface);
/* Diagnostics of the same domains: their quality; rface of every live boundary face; each
   tetrahedron with helem <= dopt(1) (" ielem ", its smallest height in the mean metric, its
   normalised quality) and their count; the interior vertices of the tetrahedra on the boundary
   within metric length 0.3 of the surface, those of a flat tetrahedron listed, and their count.
   Returns. Only nopt, iopt, izor, nsurf and the work arrays from medge on are not read. */
void kr_remsteiner(const int* nopt, int* iopt, double* dopt, int64_t* izor, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, const int* ndomn,
                   const int* tagvol, const int* nsurf, int* lpoib, int* base, int* lpoin,
                   int* pmark, int* tmark, int* fmark, int* mark, double* met, const int* iblmet,
                   int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, double* rface, const int* medge, int* inpoed,
                   int* ledge, int* ledg1, int* ledg2, double* dispw, int* facwp,
                   const double* qunchknrm);
/* One Jacobi sweep: coor1, met1 = coor0, met; each free interior vertex (lpoib 0, and iblmet < 1
   or colpoi 0) moves a tenth of the way to the mean of the points of its edges at metric
   distance 1 (its own metric) from its neighbours lpsup(lhead(ip) .. lhead(ip+1) - 1); edges
   shorter than 1e-10 in the metric are left out. iback != 0 re-reads met1 from the background
   (germs gerbk). Prints the number of points the background did not hold. */
void optpoin(const int* ndimn, const int* nnode, const int* npoin, const int* lpoib,
             const double* coor0, double* coor1, const double* met, double* met1, const int* npoi1,
             const int* npsup, const int* lhead, const int* lpsup, const int* iblmet,
             const int* colpoi, const int* iback, const int* npobk, const int* nelbk,
             const double* coobk, const double* metbk, const int* intbk, const int* esubk,
             int* marbk, int* tmrbk, int* gerbk);
/* The mean Euclidean distance between coor0 and coor1 over the npoin (>= 1) vertices. */
double respoi(const int* ndimn, const int* npoin, const double* coor0, const double* coor1);

#ifdef __cplusplus
}
#endif
