// Vertex smoothing kernels: one vertex moved towards the position where its ball would be made
// of unit regular elements in the metric, the move kept only when the ball stays valid and gets
// better. Trial positions and their metric live in the scratch slot npoi1 = npoin + 1 (the
// caller guarantees its room); the mesh changes only when a move is accepted.
//
// Kernel routines: every argument by address, arrays 1-based and column-major. Background mesh
// (npobk ... fmrbk): the volume and boundary of the background, its metric as logarithms in
// metbk; gerbk(v) the background tetrahedron holding vertex v. Ball lists: tetrahedra
// elsup/ilsup (capacity mesup) with the trial volume, quality, squared height of each in
// vlsup/qlsup/hlsup; boundary faces fasup/ifsup (capacity mfsup) with area and quality in
// afsup/qfsup.
//
// Result codes (ierro) of the two relocation kernels: 0 moved; 1 not movable (bad germ, wrong
// kind of vertex, ball collection failed, no optimal position); 2 domain or surface not tagged
// for optimisation; 3 ball over several domains or surfaces; 4 ball better than qunchk;
// 5 no background face recorded (surface); of the fifth and last trial: 7 a tetrahedron not
// positive, 8 a quality above gqmax, 9 the worst quality not below tolqua times the old one,
// 10 the trial point not located on the background (or, surface, a face turned by 60 degrees
// or more).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Interior vertex ipoi1 of tetrahedron ielem. icrit: quality measure; hloc2 > 0: squared height
   bound; tolqua > 0: required gain factor; gqmax: bound on any new quality; qunchk: a ball whose
   worst quality is below it is left alone. coop only seeds the scratch slot; opfun is not read.
   On return nesup/elsup/ilsup hold the ball; imem = 0. */
void movptoemetvol(
    const int* opfun, const int* ndimn, const int* nnode, const int* npoi1, const int* npoin,
    const int* nelem, const int* nface, double* coord, const int* intmat, const int* esuel,
    const int* bface, const int* fsufa, const int* lfasu, const int* nboun, const int* nconi,
    const int* nconr, const int* bconi, const double* bconr, const int* lpoib, double* met,
    const int* coltet, const int* ndomn, const int* tagvol, const int* ipoi1, const int* ielem,
    const double* coop, double* velem, double* qelem, double* helem, const double* aface,
    const double* qface, const int* icrit, const double* hloc2, const double* tolqua,
    const double* gqmax, const double* qunchk, int* pmark, int* fmark, int* tmark, int* mark,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* mfsup, int* nfsup,
    int* fasup, int* ifsup, double* afsup, double* qfsup, const int* mesup, int* nesup, int* elsup,
    int* ilsup, double* vlsup, double* qlsup, double* hlsup, int* imem, int* ierro);

/* Boundary vertex ipoi1 of boundary face ifage, kept on the background surface of its
   reference (projection from bconi(6, ib)); judged by its surface faces (quality, normal turn)
   and its tetrahedra (positive volume). On acceptance bconi(6, ib), gerbk(ipoi1) and the ball
   faces' aface, qface, rface follow. On return with ierro = 0 nfsup/fasup/ifsup hold the
   surface ball. */
void movptoemetsrf(const int* opfun, const int* ndimn, const int* nnode, const int* npoi1,
                   const int* npoin, const int* nelem, const int* nface, double* coord,
                   const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                   const int* lfasu, double* rface, const int* nboun, const int* nconi,
                   const int* nconr, int* bconi, const double* bconr, const int* lpoib, double* met,
                   const int* coltet, const int* nsurf, const int* tagsrf, const int* ndomn,
                   const int* tagvol, const int* ipoi1, const int* ifage, const double* coop,
                   double* velem, double* qelem, double* helem, double* aface, double* qface,
                   const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                   const double* qunchk, int* pmark, int* fmark, int* tmark, int* mark,
                   const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
                   const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
                   const double* metbk, int* gerbk, const int* intbk, const int* esubk,
                   const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                   int* marbk, int* tmrbk, int* fmrbk, const int* mfsup, int* nfsup, int* fasup,
                   int* ifsup, double* afsup, double* qfsup, const int* mesup, int* nesup,
                   int* elsup, int* ilsup, double* vlsup, double* qlsup, double* hlsup, int* imem,
                   int* ierro);

/* Optimal position of ipoin from its tetrahedron ball: the apexes of the regular unit
   tetrahedra on the faces opposite it, weighted by min(qelem, 1e4). ierro = 1 (coop not
   written) when no face gives an apex. */
void kr_optimsmooqua(const int* nnode, const int* ndimn, const int* npoin, const int* nelem,
                     const double* coord, const double* met, const int* intmat, const double* qelem,
                     const double* helem, const int* ipoin, const int* nesup, const int* elsup,
                     const int* ilsup, double* coop, int* ierro);

/* The same from the surface ball: apexes of the equilateral unit triangles on the opposite
   edges, in the face planes, weighted by min(qface, 1e4). ierro = 1 (coop not written) when
   no face contributes. */
void kr_optimsmooquasrf(const int* nnode, const int* ndimn, const int* npoin, const int* nface,
                        const double* coord, const double* met, const int* bface,
                        const double* qface, const double* aface, const double* rface,
                        const int* ipoin, const int* nfsup, const int* fasup, const int* ifsup,
                        double* coop, int* ierro);

/* Edge-length rule: each neighbour proposes the point at metric distance one from it towards
   ipoin, weighted by the inverse of the edge's length. ierro = 1 when no neighbour counts. */
void kr_optimsmoolen(const int* nnode, const int* ndimn, const int* npoin, const int* nelem,
                     const double* coord, const double* met, const int* intmat, const double* qelem,
                     const double* helem, int* mark, int* pmark, const int* ipoin, const int* nesup,
                     const int* elsup, const int* ilsup, double* coop, int* ierro);

/* Boundary-face rule with diagnostics: the mean of the equilateral-triangle apexes over the
   faces of the ball on the boundary or on another domain (each printed). ierro = 1 when there
   is none. The ball with the tetrahedron apex of the last face goes to "optim.meshb" only when
   the kernel debug flag dbugf is 2 or more. */
void kr_optimsmoosrf(const int* nnode, const int* ndimn, const int* npoin, const int* nelem,
                     const int* nface, const double* coord, const double* met, const int* intmat,
                     const int* esuel, const int* coltet, const double* qelem, const int* bface,
                     const int* lfasu, const int* ipoin, const int* nesup, const int* elsup,
                     double* coop, int* ierro);

#ifdef __cplusplus
}
#endif
