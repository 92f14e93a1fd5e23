// The operators of the multilevel volume generation: the insertion of a point front through
// cavities in the metric, the removal of front vertices, and the cavity reduction the
// insertion runs, driven by a stack of positions. Lists: the point front lpfro(1..npfro), the
// element front lefro(1..nefro) of the tetrahedra created (appended, in creation order), the
// free slots lfree(1..nfree). base(ip): -1 rejected for good, 0 waiting or removed, > 0 a
// tetrahedron holding ip. Failure tables inser and mrger: code c counts in entry c when c lies
// in 1..1016 (stage entries 998..1016). Every argument by address, arrays 1-based and
// column-major, metrics packed (m11 m12 m13 m22 m23 m33).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Shrinks the cavity elsup(1:nesup) of ipnew, keeping its first nemin entries, until every
   tetrahedron (cavity boundary face, ipnew) is valid under the option record (volume or quality
   against qemax, height against remhtar, slivers), first taking out one tetrahedron around each
   vertex the options keep. Position stamps: tmark = mark + 1 + position; on return mark has
   advanced by nesup (on entry) + 1. stack(1:mstack) holds positions, esumar(1:nesup) their
   flags. lesup(1:nesup) receives the new position of each kept entry (0 for a dropped one): scratch
   of mesup entries. ierro 1: an entry <= 0 (or above nelem) on entry, or a kept vertex inside the
   first nemin; 3: one of the first nemin would have to go; 5: more than mstack boundary tetrahedra;
   6: the stack is full ("INCREASE MSTACK IN VREDCAV"). A stack inconsistent with the list
   ("err 1" to "err 3") ends the run with code 4. */
void kr_vredcav_stack(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                      const int* nnode, const int* npoin, const int* nface, const int* nelem,
                      const double* coord, const double* met, const int* lpoib, const int* conpo,
                      const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                      const int* lfasu, const double* velem, const double* qelem,
                      const double* helem, int* mark, int* pmark, int* fmark, int* tmark,
                      const int* ipnew, const double* htar2, const int* mfsup, int* nfsup,
                      int* fasup, const int* mesup, const int* nemin, int* nesup, int* elsup,
                      int* lesup, const int* mstack, int* stack, int* esumar, int* ierro);

/* Inserts the points lpfro(1:npfro) (vertices already in coord and met) one at a time through
   their cavities in the metric: located from their germs (lgerm), filtered at metric distance
   htar2 from the boundary and from other domains (base -1), grown by the Delaunay criterion,
   star-shaped, extended by constrained tetrahedra, reduced by kr_vredcav_stack (its stack in
   work(17:16+2 mesup), lesup in ilsup) and handed to insmetgen_locwk. Sweeps repeat while one
   both inserts and rejects. nins, nop, nrej (the last sweep's rejections) are zeroed on entry;
   inser(c) counts the failures of code c and their stages (998..1016); nel00 is the first
   tetrahedron a compaction may move (compactions when the operator runs out of room and the
   free slots suffice, or beyond max(4 npfro, 6000000) free slots). icrit and iback end 1.
   idiag > 0: step messages and the dumps "cavity00.meshb", "cavity1.meshb". Ends the run: a
   list entry outside 1..npoin (4, before anything changes), wksiz - 16 < 2 mesup (2, before
   anything changes), a stack search that ends outside the live tetrahedra (8). Not read:
   nopt, iopt, isopt, dsopt, ndomn, iblmet, nprem, lprem, the background mesh, merror. */
void insvolpoin1(const int* nopt, const int* iopt, int64_t* izor, const int* niopt, int* iiopt,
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
                 const int* lgerm, int* nefro, int* lefro, const int* npfro, const int* lpfro,
                 const int* nprem, const int* lprem, int* nfree, int* lfree, int* iback,
                 const int* npobk, const int* nelbk, const int* nfabk, const double* coobk,
                 const double* metbk, const int* gerbk, const int* intbk, const int* esubk,
                 const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                 const int* marbk, const int* tmrbk, const int* fmrbk, int* nins, int* nop,
                 int* nrej, const int* mesup, int* nesup, int* elsup, int* ilsup, const int* mfsup,
                 int* nfsup, int* fasup, const int* mcsrf, const int* mcnew, int* lcsrf, int* lcnew,
                 const int* mchsh, const int* mhash, int* lchsh, int* work, const int* wksiz,
                 const int* reins, const int* merror, int* inser, int* memspa, int* icomp,
                 int* imem, const int* idiag);

/* Extends the cavity elsup(1:nesup) of ipins by the balls of the vertices on its boundary
   faces (towards live tetrahedra of its domain) that are neither constrained (conpo > 0) nor
   boundary vertices and lie within metric length 1/sqrt(2) of ipins. ierro 1: a cavity
   tetrahedron deleted or of another domain; 2: more than 200 such vertices (cavity unchanged);
   else the code of a failed ball. mark advances. The option record, ndimn, velem, helem,
   qelem, iwarn and npadd are not read. */
void lenselvo2(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
               const int* nnode, const int* npoin, const int* nelem, const double* coord,
               const int* intmat, const int* esuel, const int* lpoib, const double* met,
               const int* conpo, int* pmark, int* tmark, int* mark, const double* velem,
               const double* helem, const double* qelem, const int* coltet, const int* mesup,
               int* nesup, int* elsup, int* ilsup, const int* ipins, const int* idiag, int* iwarn,
               int* npadd, int* ierro);

/* Removes the interior vertices lprem(1:nprem), each by re-meshing its ball from the neighbour
   that re-meshes it best (bstinsvolinccav, then insmetgen_locwk). chklen >= 2: only vertices
   with an edge shorter than 0.7 (metric length) are removed, only such neighbours are
   candidates, and the entry of a vertex without one is negated. Skipped: boundary vertices,
   vertices whose base does not hold them (base then 0), balls touching a domain with
   tagdom != 1, and entries outside 1..npoin (after "!!!! iprem out of bounds"). lefro(1:nefro)
   is rebuilt with the tetrahedra created, lfree gets the slots freed; nrem, nop and nrej
   count on; mrger(c) and mrger(1013) count a refused operation of code c. The option
   record's height target is left at the last vertex's. Not read: isopt, dsopt, iblmet, merror,
   gerbk, ifsup. */
void remvolpoinq0(const int* chklen, int64_t* izor, const int* niopt, int* iiopt, double* diopt,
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
                  int* mrger, const int* gerbk, const int* mesup, int* nesup, int* elsup,
                  int* ilsup, const int* mfsup, int* nfsup, int* fasup, int* ifsup,
                  const int* mcsrf, const int* mcnew, int* lcsrf, int* lcnew, const int* mchsh,
                  const int* mhash, int* lchsh, int* work, const int* wksiz, int* memspa,
                  int* icomp, int* imem);

#ifdef __cplusplus
}
#endif
