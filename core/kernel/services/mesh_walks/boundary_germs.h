// Germs of the working boundary on the background surface, found through the background's
// octrees: the nearest boundary point (point octree), the nearest line edge (edge octree) and
// the nearest triangle of one surface (face octree). Each search takes the query box centred on
// the point scaled into the octree's unit box, (p - comin) x icosca, with half-size 4 k ocbox
// at try k = 0, 1, ... (a point box first), and keeps the candidates of the first try that
// lists any; a candidate replaces the best one only when strictly closer.
//
//   Octrees as Dravik_Octree / Dravik_FaceOctree lay them out (npoci or nfoci integers and
//   npocr or nfocr reals an octant, octant 1 the root). Arrays 1-based; inpoed and bface 4
//   integers a row; bconi(nconi, *), bconr(nconr, *) the background's boundary rows.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The background boundary point nearest to coop (squared distance ipdst, 1e25 when none):
   points with lpoib /= 0, of kind bconi(4) = iconi when chkbb = 1, with a normal along conor
   when chknr = 1. ierro 1 when nothing suits within 1000 tries, or the point query's error
   (after three lines). */
void kr_prjpoin(const int* chkbb, const int* chknr, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                const double* coord, const double* bconr, const int* lpoib, const int* bconi,
                const int* npoci, const int* npocr, const int* nocta, const int* locta,
                const double* rocta, const double* comin, const double* icosca, const double* ocbox,
                const int* ipoin, const int* iconi, const double* coop, const double* conor,
                int* ipclo, double* ipdst, int* ierro);

/* The line edge nearest to coop among those of the first try of the edge octree that lists any
   (101 tries at most): ieclo, its distance ipdst (1e31 when none), weights iebar(2), closest
   point coon and ipclo the end of larger weight (the first on a tie). ierro 0 found, 1 not.
   ledge, ipoin and iref are not read. */
void kr_findgermedg(const int* ndimn, const int* npoin, const int* nedge, const double* coord,
                    const int* inpoed, const int* ledge, const double* comin, const double* icosca,
                    const double* ocbox, const int* nfoci, const int* nfocr, const int* noctf,
                    const int* loctf, const double* roctf, const int* ipoin, const int* iref,
                    const double* coop, int* ieclo, int* ipclo, double* ipdst, double* coon,
                    double* iebar, int* ierro);
/* The same over the edges of reference irefp (> 0) only, until a try tests one. */
void kr_findgermedgtopo(const int* ndimn, const int* npoin, const int* nedge, const double* coord,
                        const int* inpoed, const int* ledge, const double* comin,
                        const double* icosca, const double* ocbox, const int* nfoci,
                        const int* nfocr, const int* noctf, const int* loctf, const double* roctf,
                        const int* ipoin, const int* irefp, const double* coop, int* ieclo,
                        int* ipclo, double* ipdst, double* coon, double* iebar, int* ierro);
/* One try, the octants holding coop, over the edges whose reference is not iref. */
void kr_findgermedgnoref(const int* ndimn, const int* npoin, const int* nedge, const double* coord,
                         const int* inpoed, const int* ledge, const double* comin,
                         const double* icosca, const double* ocbox, const int* nfoci,
                         const int* nfocr, const int* noctf, const int* loctf, const double* roctf,
                         const int* ipoin, const int* iref, const double* coop, int* ieclo,
                         int* ipclo, double* ipdst, double* coon, double* iebar, int* ierro);

/* The triangle of reference isurf (any when isurf < 1) nearest to coopo among those of the
   first try of the face octree that lists any; the tries stop once the query box holds the
   root. ifclo, its distance ipdst = ifdst (1e30 when none), weights ifbar(3) as isinface2loc
   gives them, closest point coon, ipclo its vertex of largest weight (the earlier on a tie).
   lcloo(mcloo) and lclof(mclof) are the caller's lists; fsufa, ipoin and norpo are not read.
   ierro 0 found, 1 not. */
void kr_findgermfac(const int* ndimn, const int* npoin, const int* nface, const double* coord,
                    const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                    int* mark, int* fmark, const double* comin, const double* icosca,
                    const double* ocbox, const int* nfoci, const int* nfocr, const int* noctf,
                    const int* loctf, const double* roctf, const int* mcloo, int* lcloo,
                    const int* mclof, int* lclof, const int* ipoin, const int* isurf,
                    const double* coopo, const double* norpo, int* ifclo, int* ipclo, double* coon,
                    double* ipdst, double* ifdst, double* ifbar, int* ierro);

/* lclof(1:nclof) = the triangles stored in the octants lcloo(1:ncloo) (and their continuation
   octants), each once, of reference isurf, or of every reference when isurf < 1. A full list
   prints a line and gives ierro = 1 with what it holds. vmins and vmaxs are not read. */
void transfaocisurf(const int* ndimn, const int* npoci, const int* isurf, const int* npoin,
                    const int* nface, const double* coord, const int* bface, const int* lfasu,
                    int* mark, int* fmark, const double* vmins, const double* vmaxs,
                    const int* mclof, int* nclof, const int* nocta, const int* ncloo, int* lclof,
                    const int* locta, const int* lcloo, int* ierro);

#ifdef __cplusplus
}
#endif
