// The two local operations the volume pass repeats millions of times: removing the interior end
// of a short edge by collapsing its ball onto a neighbour, and inserting a new point by its
// Delaunay cavity in the metric. Both go through the cavity operator; every change is recorded
// in the front list lefro (tetrahedra created) and the free list lfree (slots deleted, kept as
// holes until a compaction). Kernel routines, every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- short-edge collapse ----------------------------------------------------------------- */

/* Lists the edges of the live tetrahedra lefro(1:nefro) shorter than lnsho in the metric, each
   once, as (tetrahedron, local edge 1..6 of (1,2) (2,3) (3,1) (1,4) (2,4) (3,4)) in
   lesho(2, .) with the lengths in vesho; an edge between two boundary points is not listed.
   inpoed(2, medge) is the edge table (nedge entries); lesho/vesho hold up to medge records and
   must not share storage with it; lhelp, lhel2 per point. mark advances by two. ierro = 1
   after the message when the table is full (the edges found so far stay). */
void shodge3_el(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                const int* nelem, const double* coord, const int* lpoib, const double* met,
                const int* intmat, const int* esuel, int* mark, int* pmark, const int* nefro,
                const int* lefro, const double* lnsho, const int* medge, int* nedge, int* inpoed,
                int* nesho, int* lesho, double* vesho, int* lhelp, int* lhel2, int* ierro);

/* The interior ends of the short edges edsho(2, 1:nesho), in list order, each once, into
   lprem(1:nprem) (at most npoin) with the edge's tetrahedron as base. mark advances. */
void edge2prem(const int* nnode, const int* npoin, const int* nelem, const int* nesho,
               const int* lpoib, const int* edsho, const int* intmat, int* mark, int* pmark,
               int* base, int* nprem, int* lprem);
/* The same for the interior vertices of the live tetrahedra lefro(1:nefro). */
void lefro2prem(const int* nnode, const int* npoin, const int* nelem, const int* nefro,
                const int* lpoib, const int* lefro, const int* intmat, int* mark, int* pmark,
                int* base, int* nprem, int* lprem);

/* Removes the points lprem(1:nprem) (germ tetrahedra in base) by collapsing each onto one of
   its neighbours within metric length 0.7 (chklen > 0): the ball becomes the cavity, grown,
   extended by close vertices and reduced, and the neighbour is reconnected to its boundary.
   nrem, nop grow; mrger(code) counts each failed target (1010 quick rejection, 1011 cavity
   growth or reduction, else the operator's code). lefro(1:nefro) receives the tetrahedra
   created, lfree(1:nfree) the slots freed (at most melem of each). imem = 1 after the message
   when the operator ran out of element slots and no compaction could help. */
void remvolpoin0(const int* chklen, int64_t* izor, const int* niopt, int* iiopt, double* diopt,
                 const int* isopt, const double* dsopt, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                 const int* mface, const int* mboun, const int* npoin, int* nelem, int* nface,
                 const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                 const double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, const int* nsurf, const int* fxsurf, const int* ndomn,
                 const int* tagdom, int* icrit, const double* htar2, const int* nprem, int* lprem,
                 const int* iblmet, const int* colpoi, int* coltet, int* nefro, int* lefro,
                 int* nfree, int* lfree, int* nrem, int* nop, int* nrej, const int* merror,
                 int* mrger, const int* gerbk, int* memspa, int* icomp, int* imem);

/* remvolpoin0 with the reconnection in the cavity operator's local work memory (sized by
   deflocwksize; never reallocated) and one failure counted a point, at its last sampled target:
   mrger(1010) and (52) for the quick rejection, (1012) and the growth's code, (1011) and the
   reduction's code when not 0, (1013) and the operator's code with the line
   " rej insmetgen nesup ", nesup, ierro; an overflowing cavity extension counts (1001) and its
   code at any target, which still goes on to the reduction. A target too long in the metric
   counts nothing. */
void remvolpoin0_locwk(const int* chklen, int64_t* izor, const int* niopt, int* iiopt,
                       double* diopt, const int* isopt, const double* dsopt, const int* ndimn,
                       const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                       const int* melem, const int* mface, const int* mboun, const int* npoin,
                       int* nelem, int* nface, const int* nboun, const double* coord, int* intmat,
                       int* esuel, int* bface, int* lfasu, int* fsufa, const int* bconi,
                       const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark,
                       int* tmark, int* fmark, int* mark, const double* met, double* velem,
                       double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
                       const int* fxsurf, const int* ndomn, const int* tagdom, int* icrit,
                       const double* htar2, const int* nprem, int* lprem, const int* iblmet,
                       const int* colpoi, int* coltet, int* nefro, int* lefro, int* nfree,
                       int* lfree, int* nrem, int* nop, int* nrej, const int* merror, int* mrger,
                       const int* gerbk, int* memspa, int* icomp, int* imem, const int* mcsrf,
                       const int* mcnew, int* lcsrf, int* lcnew, const int* mchsh, const int* mhash,
                       int* lchsh, int* work, const int* wksiz);

/* ---- Delaunay insertion ------------------------------------------------------------------ */

/* The start tetrahedron ielem of new point ip along its chain of germ points lgerm: ipger the
   germ used (0, with ielem the last tried, when the chain ends). A germ chain that cycles ends
   the run with code 4 after its messages. */
void findvolgerm(const int* nnode, const int* npoin, const int* nelem, const int* ip,
                 const int* lgerm, const int* base, const int* intmat, int* ipger, int* ielem);

/* Grows the cavity elsup(1:nesup) of ipnew breadth first by the tetrahedra of the same colour
   whose circumsphere holds it (delcrit when icrit = 1, else delcritiso); with the option icart
   it then absorbs the balls of free vertices closer than 0.1 and makes the cavity star-shaped.
   mark advances. ierro = 1 when the initial cavity mixes colours or mesup is reached (the
   cavity so far kept). slver is read only with the option addsliver. */
void delselvo(const int* niopt, int* iiopt, double* diopt, const int* ndimn, const int* nnode,
              const int* nconi, const int* nconr, const int* npoin, const int* nboun,
              const int* nelem, const int* nface, const double* coord, const int* bconi,
              const double* bconr, const int* lpoib, const int* intmat, const int* esuel,
              const int* bface, const int* fsufa, const int* lfasu, const double* met,
              const int* ipnew, const int* lpoin, const int* conpo, int* pmark, int* fmark,
              int* tmark, int* mark, const double* velem, const double* helem, const double* qelem,
              const double* aface, const double* qface, const int* slver, const int* coltet,
              const int* icrit, const double* htar2, const int* mesup, int* nesup, int* elsup,
              int* ilsup, int* iopen, int* iwarn, int* ierro);

/* Inserts the new points npoi0+1..npoin (in coord and met, germ points in lgerm) by Delaunay
   cavities, in Hilbert order by strides 37, 13, 7, then 1. base(ip) ends > 0 for an inserted
   point, -1 for one within metric length 0.7 of a boundary or interface face, 0 for one that
   failed. nins, nop, nrej; inser(code) counts failures by the operator's or the location's
   code. imem = 1 after the message when element slots ran out. */
void insvolpoin0(const int* nopt, const int* iopt, int64_t* izor, const int* niopt, int* iiopt,
                 double* diopt, const int* isopt, const double* dsopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, const int* npoi0,
                 const int* npoin, int* nel00, int* nelem, int* nface, const int* nboun,
                 const double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                 const int* bconi, const double* bconr, const int* lpoib, int* base, int* lpoin,
                 int* pmark, int* tmark, int* fmark, int* mark, const double* met, double* velem,
                 double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
                 const int* fxsurf, const int* ndomn, const int* tagvol, int* icrit,
                 const double* htar2, const int* iblmet, const int* colpoi, int* coltet, int* conel,
                 const int* lgerm, int* nefro, int* lefro, int* nfree, int* lfree, int* iback,
                 const int* npobk, const int* nelbk, const int* nfabk, const double* coobk,
                 const double* metbk, const int* gerbk, const int* intbk, const int* esubk,
                 const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                 const int* marbk, const int* tmrbk, const int* fmrbk, int* nins, int* nop,
                 int* nrej, const int* merror, int* inser, int* memspa, int* icomp, int* imem);

/* insvolpoin0 whose Delaunay cavities grow from the located tetrahedron alone, with the whole
   cavity list (50000) open to the growth. The work memory after imem is not used. */
void insvolpoin0_locwk(
    const int* nopt, const int* iopt, int64_t* izor, const int* niopt, int* iiopt, double* diopt,
    const int* isopt, const double* dsopt, const int* ndimn, const int* nnode, const int* nconi,
    const int* nconr, const int* mpoin, const int* melem, const int* mface, const int* mboun,
    const int* npoi0, const int* npoin, int* nel00, int* nelem, int* nface, const int* nboun,
    const double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
    const int* bconi, const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark,
    int* tmark, int* fmark, int* mark, const double* met, double* velem, double* qelem,
    double* helem, double* aface, double* qface, const int* nsurf, const int* fxsurf,
    const int* ndomn, const int* tagvol, int* icrit, const double* htar2, const int* iblmet,
    const int* colpoi, int* coltet, int* conel, const int* lgerm, int* nefro, int* lefro,
    int* nfree, int* lfree, int* iback, const int* npobk, const int* nelbk, const int* nfabk,
    const double* coobk, const double* metbk, const int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, const int* marbk,
    const int* tmrbk, const int* fmrbk, int* nins, int* nop, int* nrej, const int* merror,
    int* inser, int* memspa, int* icomp, int* imem, const int* mcsrf, const int* mcnew, int* lcsrf,
    int* lcnew, const int* mchsh, const int* mhash, int* lchsh, int* work, const int* wksiz);

#ifdef __cplusplus
}
#endif
