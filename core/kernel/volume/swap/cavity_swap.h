// Removal of one bad tetrahedron by re-meshing a small cavity around it with the cavity
// operator (insmetgen): the candidates are an existing vertex (the apex) with an initial
// cavity, either the tetrahedron and a face neighbour (apex: the neighbour's far vertex) or
// the ring of one of its edges (apex: each polygon vertex). Each cavity is grown until the apex
// sees all of it, checked and scored in the metric quality; the best one is handed to the
// operator. Qualities qelem are those of qualtet (larger worse).
//
// niopt, iiopt, diopt: the cavity option record (cavity_options.h). Stamps pmark, tmark, fmark
// with the running mark: each routine that stamps raises mark first. Every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ierro 0 when the region around ielem was re-meshed (then as insmetgen leaves the mesh,
   imem and the statistics), 1 when no candidate beats it (mesh unchanged), else the code of
   insmetgen (istat(2) = 0). elopt(meopt) keeps the best cavity; elsup(mesup) is the working
   cavity. htar2 > 0 sets the options' height target to -1. fxsurf is the surface list handed
   on; base, ilsup, iblmet are not read. A neighbour that does not point back ends the run
   (topology code). */
void kr_swapgen(int64_t* ifea, const int* niopt, int* iiopt, double* diopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, const int* nsurf, const int* fxsurf, double* coord,
                int* bconi, double* bconr, int* intmat, int* esuel, int* bface, int* fsufa,
                int* lfasu, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
                int* mark, double* met, const double* htar2, double* velem, double* qelem,
                double* helem, double* aface, double* qface, const int* iblmet, int* conpo,
                int* coltet, const int* ielem, const int* mesup, int* nesup, int* elsup, int* ilsup,
                const int* mfsup, int* fasup, const int* meopt, int* elopt, const int* nstat,
                int* istat, double* rstat, int* ierro, int* imem);

/* Grows the cavity elsup(1:nesup) of apex ipoi1 (boundary index ibou1) until every face
   joined to the apex is a valid tetrahedron no worse than q0bst (or replaces a tetrahedron
   worse than both it and q00mx); boundary triangles met go to fasup. ierro 0, or 8, 52, 62,
   81, 100, 103, 104, 105, 200, 1000, 1001 (cavity_options.h). A zero neighbour entry ends the
   run (topology code). */
void inccavvolswp(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                  const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
                  const double* coord, const double* met, const int* nsurf, const int* blref,
                  const int* nface, const int* nelem, const int* bface, const int* fsufa,
                  const int* lfasu, const int* intmat, const int* esuel, const double* qelem,
                  int* mark, int* fmark, int* tmark, const int* colpoi, const int* coltet,
                  const int* colfac, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                  int* nesup, int* elsup, const double* q0bst, const double* q00mx, int* ierro);

/* The first pass: stamps the cavity with a new mark and examines each live initial
   tetrahedron with addface0swp, stopping at the first code; negfac(2, mneg) receives the
   negative faces (tetrahedron, local face). iprt 1 traces. */
void getnegfacswp(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                  const double* coord, const double* met, const int* npoi1, const int* nbou1,
                  const int* nface, const int* nelem, const int* bface, const int* intmat,
                  const int* esuel, const double* qelem, int* mark, int* fmark, int* tmark,
                  const int* icol, const int* ivoly, const int* coltet, const int* mfsup,
                  int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, const int* mneg,
                  int* nneg, int* negfac, const double* q0bst, const double* q00mx, int* ierro);

/* The four faces of initial cavity tetrahedron ie. */
void addface0swp(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                 const double* coord, const double* met, const int* npoi1, const int* nbou1,
                 const int* ie, const int* intmat, const int* esuel, const double* qelem,
                 const int* mark, int* fmark, int* tmark, const int* icol, const int* ivoly,
                 const int* coltet, const int* mfsup, int* nfsup, int* fasup, const int* mneg,
                 int* nneg, int* negfac, const double* q0bst, const double* q00mx, int* ierro);

/* Adds tetrahedron ie (nothing when stamped or deleted) after examining its faces. */
void addfaceswp(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                const double* coord, const double* met, const int* npoi1, const int* nbou1,
                const int* ie, const int* intmat, const int* esuel, const double* qelem,
                const int* mark, int* fmark, int* tmark, const int* icol, const int* ivoly,
                const int* coltet, const int* mfsup, int* nfsup, int* fasup, const int* mneg,
                int* nneg, int* negfac, const int* mesup, int* nesup, int* elsup,
                const double* q0bst, const double* q00mx, int* ierro);

/* ierro 1 when the no-removed-points option is set and a vertex of the cavity lies on no
   face between the cavity and the rest of the mesh and is not the apex ipnew. */
void kr_vredcavswp(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                   const int* nnode, const int* npoin, const int* nface, const int* nelem,
                   const double* coord, const double* met, const int* lpoib, const int* conpo,
                   const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                   const int* lfasu, const double* velem, const double* qelem, const double* helem,
                   int* mark, int* pmark, int* fmark, int* tmark, const int* ipnew,
                   const double* htar2, const int* mfsup, const int* nfsup, const int* fasup,
                   const int* mesup, const int* nemin, const int* nesup, const int* elsup,
                   const int* lesup, int* ierro);

/* q0del: the worst qelem of the cavity; q0max, h0min: the worst quality and smallest squared
   height of the tetrahedra the apex ipnew would form with the cavity's outer faces. A new
   tetrahedron that is a 4-2 sliver, flagged or not positive: ierro 1, q0max 1e30, h0min 0. */
void kr_cavqmax0swp(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                    const int* nnode, const int* npoin, const int* nelem, const double* coord,
                    const double* met, const int* intmat, const int* esuel, const double* qelem,
                    int* mark, int* pmark, int* tmark, const int* ipnew, const int* mesup,
                    const int* nesup, const int* elsup, double* q0max, double* h0min, double* q0del,
                    int* ierro);

/* The Delaunay cavity of vertex ipnew grown breadth first from elsup(1:nesup) within the
   colour of elsup(1): icrit 1 the metric criterion (delcrit), else the unit one. ierro 1 when
   the initial cavity spans two colours or the cavity would pass mesup. */
void delselvoswp(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* npoin,
                 const int* nboun, const int* nelem, const int* nface, const double* coord,
                 const int* bconi, const double* bconr, const int* lpoib, const int* intmat,
                 const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
                 const double* met, const int* ipnew, int* pmark, int* fmark, int* tmark, int* mark,
                 const double* velem, const double* helem, const double* qelem, const double* aface,
                 const double* qface, const int* coltet, const int* icrit, const double* htar2,
                 const int* mesup, int* nesup, int* elsup, int* ilsup, int* iopen, int* iwarn,
                 int* ierro);

#ifdef __cplusplus
}
#endif
