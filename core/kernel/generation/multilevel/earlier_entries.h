// Earlier entries beside the remeshing road: the cut of a tetrahedral mesh by a plane, the
// frontal candidate point of each boundary triangle with the shell helpers of that front, the
// face-capacity check of a hybrid-mesh conversion and an import entry that does nothing.
// Kernel routines, every argument by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* f = rplan(1:3).x + rplan(4) at every vertex (powpo); lecro(e) = 1 for a live tetrahedron
   with a vertex where f > 0 and one where f <= 0; the cut edges (ends of opposite signs) into
   inpoed(2, nedge), lower vertex first, each once. copla, bfpla, nppla and nfpla are not
   filled. */
void capplan(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
             const int* nelem, const double* coord, const int* bface, const int* lfasu,
             const int* intmat, int* lecro, int* lesid, double* powpo, const double* rplan,
             const int* medge, int* nedge, int* inpoed, int* lhelp, const int* mpoin,
             const int* mface, int* nppla, int* nfpla, double* copla, int* bfpla);
/* The cut edges of the flagged live tetrahedra; lesid(j, e) = e for each of their cut edges.
   ierro 1 (message) when medge is short: the edges found so far are listed. */
void edgelem(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
             const int* nelem, const int* medge, int* nedge, const double* powpo, const int* bface,
             const int* intmat, const int* lecro, int* lesid, int* inpoed, int* lhelp, int* ierro);

/* The apex of the regular tetrahedron of unit metric edge on triangle bface(1:3), on its inner
   side, with the metric imet(6) interpolated at its centroid. */
void faoptpoi0(const int* ndimn, const int* nnmet, const int* npoin, const double* coord,
               const int* bface, const double* hgrad, const double* met, double* coop, double* imet,
               int* ierro);
/* Stores the frontal candidate of every boundary triangle j as vertex npoin + j, then ends the
   run with the normal code (3); imem 1 (message, nothing changed) when mpoin cannot hold
   them. */
void kr_frontvol(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                 const int* mface, const int* mboun, const int* npoin, const int* nelem,
                 const int* nface, const int* nboun, double* coord, const int* intmat,
                 const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
                 const int* bconi, const double* bconr, const int* nsurf, const int* bsurf,
                 int* lpoib, int* base, const int* lpoin, int* pmark, int* tmark, int* fmark,
                 int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, const int* iblmet, int* colpoi, int* coltet, const int* medge,
                 int* inpoed, int* ledge, int* ledg1, int* ledg2, int* imem);
/* Appends to elsul the tetrahedra around edge (ipoi1, ipoi2) of iele0 that have colour 0 and
   are not listed yet; a full list (mesul) ends the run (capacity code). */
void addshellcol(const int* ipoi1, const int* ipoi2, const int* iele0, const int* nnode,
                 const int* nelem, const int* intmat, const int* esuel, const int* coltet,
                 int* mark, int* tmark, const int* mesul, int* nesul, int* elsul, int* ierro);
/* coltet = 1 on every tetrahedron around edge (ipoi1, ipoi2) of iele0. */
void markshellcol(const int* ipoi1, const int* ipoi2, const int* iele0, const int* nnode,
                  const int* nelem, const int* intmat, const int* esuel, int* coltet, int* mark,
                  int* tmark, int* ierro);

/* ierro 1 (message) when mface cannot hold nface + 2 nquad triangles; converts nothing. */
void kr_hybdrid(const int* ndimn, const int* nnode, const int* melem, const int* mface,
                const int* nelem, const int* nface, const int* nquad, const int* npyra,
                const int* npris, const int* nhexa, const int* intmat, const int* quads,
                const int* pyram, const int* prism, const int* hexae, int* ierro);
/* Changes nothing. */
void kr_impmsh(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
               int* nconi, int* nconr, int* mpoin, int* melem, int* mface, int* mboun, int* npoin,
               int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
               int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
               int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
               double* velem, double* qelem, double* helem, double* aface, double* qface,
               int* iblmet, int* colpoi, int* coltet, int* medge, int* inpoed, int* ledge,
               int* ledg2, double* vedge, int* iback, int* npoib, int* nboub, int* nfacb,
               double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* lpobb,
               int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* fbasb,
               int* npobk, int* nelbk, int* nfabk, double* coobk, double* metbk, int* gerbk,
               int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
               int* marbk, int* tmrbk, int* fmrbk, int* imem);

#ifdef __cplusplus
}
#endif
