// The global volume remeshing pass: short edges collapsed until none can go, the mesh swapped
// and compacted, then new points created (frontally from the boundary, on long edges, or both),
// filtered so that no two lie closer than 0.71 in the metric, and inserted by Delaunay cavities
// until a sweep inserts nothing. Kernel routine, every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Options read: iopt(55) insertion criterion, iopt(71) verbosity, iopt(90) > 0 to run,
   iopt(96) frontal mode (0 off, 1 alone, 2 then long edges, 3 as 2 with seven directions),
   iopt(97) = 1 no point created, dopt(1) squared height target; iopt(201) and dopt(200) are
   overridden for the swap phase and restored. Only the tetrahedra of domains with tagvol = 1
   are remeshed. Work arrays: inpoed(2, medge) holds the edge table (second half) and the edge
   lists (first half); ledge, ledg2 and vedge hold medge entries, medge >= max(mpoin, melem)
   (the swap pass keeps tetrahedron lists in them); lpfro must hold mpoin entries and lefro
   melem; their contents carry no meaning on return. The background volume
   (kr_inibak) gives the new points their metric. Created points that found no place keep
   base <= 0 and no tetrahedron; freed tetrahedra stay dead slots. nunit = 0 once the long-edge
   loop is set up; imem as the last cavity operation left it. Fixed-name diagnostic files are
   written from verbosity 2 on. The surface-background group, nline, mdomn, tolqua, gqmax,
   dispw, facwp, nbobk, lpbbk, bcibk, bcrbk, mpfro and mefro are not read. */
void kr_adapvolglo(
    int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* nline, const int* nsurf, const int* bsurf, int* fxsurf,
    const int* mdomn, const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* metsrf, double* velem,
    double* qelem, double* helem, double* aface, double* qface, const double* rface,
    const double* tolqua, const double* gqmax, const int* iblmet, int* colpoi, int* coltet,
    const double* dispw, const int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg2,
    double* vedge, int* iback, const int* npoib, const int* nboub, const int* nfacb,
    const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* lpobb, const int* bboni, const double* bbonr, const int* markb, const int* pmarb,
    const int* fmarb, const int* fbasb, const int* npobk, const int* nbobk, const int* nelbk,
    const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
    const double* metbk, int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
    const int* mpfro, int* npfro, int* lpfro, const int* mefro, int* nefro, int* lefro, int* imem);

/* The work-memory form: the arguments and results of kr_adapvolglo. The cavity operator's work
   memory (deflocwksize, unit 20000: about 100 Mb of address space, touched only as used) is
   taken on entry, before the skip tests, and released on every return; the collapse reconnects
   in it (remvolpoin0_locwk), the insertion grows each cavity from its located tetrahedron
   (insvolpoin0_locwk). The swap phase overrides dopt(200) alone: the swaps run with the caller's
   iopt(201). From verbosity 1 it prints a start line and a banner of its settings. */
void kr_adapvolglo_locwk(
    int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* nline, const int* nsurf, const int* bsurf, int* fxsurf,
    const int* mdomn, const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* metsrf, double* velem,
    double* qelem, double* helem, double* aface, double* qface, const double* rface,
    const double* tolqua, const double* gqmax, const int* iblmet, int* colpoi, int* coltet,
    const double* dispw, const int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg2,
    double* vedge, int* iback, const int* npoib, const int* nboub, const int* nfacb,
    const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* lpobb, const int* bboni, const double* bbonr, const int* markb, const int* pmarb,
    const int* fmarb, const int* fbasb, const int* npobk, const int* nbobk, const int* nelbk,
    const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
    const double* metbk, int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
    const int* mpfro, int* npfro, int* lpfro, const int* mefro, int* nefro, int* lefro, int* imem);

#ifdef __cplusplus
}
#endif
