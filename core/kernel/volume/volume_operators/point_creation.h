// Creation of new volume points for the remeshing pass: points placed on the interior edges
// that are too long in the metric, and points grown frontally from the boundary along the
// metric directions, smallest steps first. New points are appended after npoin (coord, met,
// gerbk, lpoib = 0); they are filtered against the point filter
// (core/kernel/volume/volume_services/point_filter.h) and inserted by the Delaunay insertion
// (volume_operators.h). The background volume (core/kernel/volume/volume_services/background_volume.h)
// gives their metric. Kernel routines, every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- points on long edges ---------------------------------------------------------------- */

/* Measures each edge of the live tetrahedra lefro(1:nefro) once (not an edge on a boundary face
   of the tetrahedron scanning it, a ridge of the edge hash, or an edge with a sub-domain
   interface vertex of reference iopt(25)) and places one to three points on each longer than
   upsiz (>= 1.41). The edge table is inpoed(2, medge) with lhelp(npoin) as chain heads, stamped
   in pmark by an advanced mark; the long-edge list lelon(2, .) / velon(.) holds one record
   (tetrahedron, local edge; length) per point, up to medge records, and must not share storage
   with the table. ierro = 1 after a capacity message when the table or the list is full (the
   points made so far stay). An inconsistent table ends the run with code 4. */
void londge3_el(const int* nopt, const int* iopt, int64_t* izor, const int* ndimn, const int* nnode,
                const int* nconi, const int* mpoin, int* npoin, const int* nboun, const int* nelem,
                double* coord, int* lpoib, double* met, const int* bconi, const int* intmat,
                const int* esuel, int* mark, int* pmark, const int* nefro, const int* lefro,
                const double* upsiz, const int* medge, int* nedge, int* inpoed, int* nelon,
                int* lelon, double* velon, int* lhelp, const int* npobk, const int* nelbk,
                const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, int* marbk,
                int* tmrbk, int* fmrbk, int* ierro);

/* Metric length of coor1 -> coor2 (logarithmic law). Above 1.41 it is measured through the
   midpoint micoo, whose metric mimet is interpolated from the background tetrahedron miger
   found from iger1, else iger2; ierro = 1 (length of the ends alone) when both walks fail. */
double getlonlenedg3back(const int* ndimn, const int* nnode, const double* coor1,
                         const double* met1, const int* iger1, const double* coor2,
                         const double* met2, const int* iger2, double* micoo, double* mimet,
                         int* miger, const int* npobk, const int* nfabk, const int* nelbk,
                         const double* coobk, const double* metbk, const int* bfabk,
                         const int* fsubk, const int* intbk, const int* esubk, int* marbk,
                         int* fmrbk, int* tmrbk, int* ierro);

/* The points of one edge of length len (ends coor1 and coor3, midpoint coor2 in background
   tetrahedron igebk): at its metric middle below 2, at 1 from the first end below 3, at 1 from
   each end below 4, and also at len/2 from the second end beyond; a failed placement is
   replaced by one from the other end. Each point n = npoin + 1 gets coord, met, gerbk,
   lpoib = 0, pmark = 0 and a record (ielem, ie; len) in lelon/velon. An attempt is skipped
   when npoin = mpoin; when the list holds melon records no point is made and ierro = 2.
   Otherwise ierro is that of the last placement (1: failed). */
void splitedgpo(int64_t* izor, const int* ndimn, const int* nnode, const int* mpoin, int* npoin,
                double* coord, double* met, int* lpoib, int* gerbk, int* pmark, const double* coor1,
                const double* met1, const double* coor2, const double* met2, const int* igebk,
                const double* coor3, const double* met3, const double* len, const int* ielem,
                const int* ie, const int* melon, int* nelon, int* lelon, double* velon,
                const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                const double* metbk, const int* bfabk, const int* fsubk, const int* intbk,
                const int* esubk, int* marbk, int* fmrbk, int* tmrbk, int* ierro);

/* Moves coor2 along the line from coor1 until its metric distance from coor1 lies within
   [0.9, 1.1] ltar: outwards when short, then by bisection from the geometric-size guess. Each
   trial is located in the background from igebk (which follows it) and takes the interpolated
   metric with the sizing sources. ierro = 1 when no position was found (a walk failed or left
   the mesh, the extension fell short, or 20 bisections did not converge); coor2/met2 then hold
   the last accepted stage. */
void adaplen2(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
              const double* coobk, const double* metbk, const double* ltar, const int* intbk,
              const int* esubk, int* marbk, int* tmrbk, const double* coor1, const double* met1,
              double* coor2, double* met2, int* igebk, int* ierro);

/* Keeps the candidates npoi0 + l (l = 1..nelon) stamped pmark = mark, renumbered from npoi0 + 1
   with their records edlon(2, .), coord, met, gerbk; lpoib = colpoi = 0, conpo = 1; the filter's
   point numbers follow. npoin, nelon become the counts kept. */
void cmpnewpoint(int* nelon, int* edlon, int* npoin, const int* npoi0, double* coord, double* met,
                 int* lpoib, int* lpoin, int* gerbk, int* colpoi, int* conpo, const int* mark,
                 int* pmark, const int* npoci, const int* npocr, const int* nocta, int* locta,
                 const double* rocta);

/* Record i (tetrahedron, local edge) becomes the edge's vertex pair; lgerm(npoi0 + i) is its
   first vertex, and both vertices take the tetrahedron as base. */
void edgegermins0(const int* nnode, const int* npoi0, const int* npoin, const int* nelem,
                  const int* nelon, int* base, int* lgerm, const int* intmat, int* edlon);

/* ---- frontal generation ------------------------------------------------------------------ */

/* The directions of point ip pushed on the heap with their physical step as key: the three
   principal directions of met, or with icart = 3 the largest and the six unit steps at 60
   degrees between pairs of principal directions. ierro = 1 after the heap message when the
   heap is full (the remaining directions dropped). Only icart, ip, met, the heap and ierro are
   read. */
void adddirlistvol(const int* icart, const int* ip, const double* hnor, const double* norm,
                   const double* met, const double* metsrf, const int* mhdir, int* nhdir,
                   double* rhdir, int* lhdir, int64_t* izor, const int* ndimn, const int* nnode,
                   const int* npoin, const double* coord, const double* meten, const int* npoci,
                   const int* npocr, const int* mocta, const int* nocta, const int* locta,
                   const double* rocta, const int* npobk, const int* nelbk, const int* nfabk,
                   const double* coobk, const double* metbk, const int* gerbk, const int* intbk,
                   const int* esubk, const int* bfabk, const int* fsubk, int* marbk, int* tmrbk,
                   int* ierro);
/* Min-heap of directions on rhdir(1, .): adds (inewd, rnewd(4)); ierro = 1 when full. */
void adhedir4(const int* mhdir, int* nhdir, const int* inewd, const double* rnewd, int* lhdir,
              double* rhdir, int* ierro);
/* Removes the entry at ipore. */
void rehdir4(const int* mhdir, int* nhdir, const int* ipore, int* lhdir, double* rhdir);

/* Brings the metric distance coor1 -> coor2 into [0.9, 1.1] (adaplen2 with ltar = 1). */
void adaplen(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
             const double* coobk, const double* metbk, const int* intbk, const int* esubk,
             int* marbk, int* tmrbk, const double* coor1, const double* met1, double* coor2,
             double* met2, int* igebk, int* ierro);

/* Grows points from the front lpfro(1:npfro) until the direction heap (capacity mhdir over
   lhdir(mhdir), rhdir(4, mhdir)) empties: each entry tries a unit step both ways; a candidate
   is kept when it lies in a remeshed domain, in the background, at adjusted unit distance and
   passes the filter, which then stores it. Kept points are npoi0 + 1..npoin with parent lgerm,
   base, gerbk, conpo(parent) + 1. With no slot left for a candidate (npoin = mpoin) the advance
   stops after its message with imem = 1. At verbosity 2 the result is written to
   "point_fr.meshb"/".solb". disbk and grabk are not read. */
void kr_poifrontalsort(
    const int* icart, int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
    const int* ndimn, const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
    int* npoin, const int* nelem, const int* nface, const int* nboun, double* coord,
    const int* intmat, const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
    const int* bconi, const double* bconr, int* lpoib, int* base, const int* ndomn,
    const int* tagvol, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    const double* metsrf, const double* velem, const double* qelem, const double* helem,
    const double* aface, const double* qface, const int* iblmet, int* colpoi, const int* coltet,
    int* lgerm, const int* npfro, const int* lpfro, int* conpo, const int* mhdir, int* lhdir,
    double* rhdir, const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
    double* rocta, const int* iback, const int* npobk, const int* nelbk, const int* nfabk,
    const double* coobk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, const double* disbk, const double* grabk, int* imem);

/* Drops from a full heap the entries whose point can advance neither way (nrem); the rest are
   kept sorted by key. Candidates are built in slot npoin + 1: with none left the heap is kept
   as it is and imem = 1 after the message. */
void kr_filterheap(const int* icart, int64_t* izor, const int* nopt, const int* iopt,
                   const double* dopt, const int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* mpoin, const int* npoin, const int* nelem,
                   const int* nface, const int* nboun, double* coord, const int* intmat,
                   const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
                   const int* bconi, const double* bconr, const int* lpoib, int* base, int* lpoin,
                   int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* velem,
                   const double* qelem, const double* helem, const double* aface,
                   const double* qface, const int* iblmet, const int* colpoi, const int* coltet,
                   int* lgerm, const int* npfro, const int* lpfro, const int* conpo,
                   const int* mhdir, int* nhdir, int* lhdir, double* rhdir, const int* npoci,
                   const int* npocr, const int* mocta, const int* nocta, const int* locta,
                   const double* rocta, const int* iback, const int* npobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                   int* nrem, int* imem);

/* One layer from the front lpfro(1:npfro), without a heap: from each front point a unit step
   both ways along each principal direction of its metric (largest size first), each kept as in
   kr_poifrontalsort but for the domain test; kept points get conpo 1 and push nothing. When
   npoin + 6 npfro passes mpoin nothing is made and imem = 1 after the message. A failed filter
   insertion writes "octree.meshb" only from verbosity 2. The option block (but iopt(71)), the
   measures and the layer arrays nlnor, lpnor, blnor, blsiz are not read. */
void kr_poifrontal(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                   const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* mpoin, int* npoin, const int* nelem, const int* nface,
                   const int* nboun, double* coord, const int* intmat, const int* esuel,
                   const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
                   const double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                   int* fmark, int* mark, double* met, const double* velem, const double* qelem,
                   const double* helem, const double* aface, const double* qface, const int* iblmet,
                   int* colpoi, const int* coltet, int* lgerm, const int* npfro, const int* lpfro,
                   int* conpo, const int* nlnor, const int* lpnor, const double* blnor,
                   const double* blsiz, const int* npoci, const int* npocr, const int* mocta,
                   int* nocta, int* locta, double* rocta, const int* iback, const int* npobk,
                   const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
                   int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
                   const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk,
                   int* fmrbk, int* imem);

/* One step of the boundary-layer front of npfbl entries (point lpfro(i), normal lpnor(i) of
   blnor(3, nlnor) with height blsiz, 0: retired): a live entry whose height is at most 1.41
   metric sizes along its normal steps by it, the candidate taking at most that size along the
   normal; refused by the filter the entry is retired, kept it moves to the new point (colpoi
   one more). Prints " npoifronbl ", " nkeep ", the front lines. A normal index above nlnor is
   skipped. Room, dump and unread arguments as kr_poifrontal (npfro not read). */
void kr_poifrontbl(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                   const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* mpoin, int* npoin, const int* nelem, const int* nface,
                   const int* nboun, double* coord, const int* intmat, const int* esuel,
                   const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
                   const double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                   int* fmark, int* mark, double* met, const double* velem, const double* qelem,
                   const double* helem, const double* aface, const double* qface, const int* iblmet,
                   int* colpoi, const int* coltet, int* lgerm, const int* npfro, const int* npfbl,
                   int* lpfro, int* conpo, const int* nlnor, int* lpnor, const double* blnor,
                   const double* blsiz, const int* npoci, const int* npocr, const int* mocta,
                   int* nocta, int* locta, double* rocta, const int* iback, const int* npobk,
                   const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
                   int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
                   const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk,
                   int* fmrbk, int* imem);

/* insert = 1 when the heap record locdir = (h, d) of point ip gives, one way or the other, a
   candidate located in the background (from gerbk(ip)), brought to unit distance and accepted by
   the filter against the npoin stored points; else 0. Nothing is stored. */
void kr_filaddheap(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                   const double* coord, const double* met, const int* ip, const double* locdir,
                   const int* npoci, const int* npocr, const int* mocta, const int* nocta,
                   const int* locta, const double* rocta, const int* npobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const double* metbk, const int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   int* marbk, int* tmrbk, int* insert);

/* The step rule of adaplen under its other name. */
void adaplen0(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
              const double* coobk, const double* metbk, const int* intbk, const int* esubk,
              int* marbk, int* tmrbk, const double* coor1, const double* met1, double* coor2,
              double* met2, int* igebk, int* ierro);

/* Up to three times moves point ipoin a tenth of the way to the weighted mean (weights 1/length)
   of the points at unit metric distance from each neighbour lpoil(1:npoil) along their edge,
   then takes the background metric there with the sizing sources (igebk follows). ierro = 1
   when the background walk fails or leaves the mesh: the point keeps its last position. */
void smoopos(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
             const double* coobk, const double* metbk, const int* intbk, const int* esubk,
             int* marbk, int* tmrbk, const int* npoin, double* coord, double* met, const int* ipoin,
             int* igebk, const int* npoil, const int* lpoil, int* ierro);

/* Frontal generation of the interior points (icart 1 or 2: three directions a point, 3: seven):
   the front is every vertex of a boundary or interface face of the remeshed domains; the grown
   points are inserted by Delaunay cavities (option record iiopt/diopt, reset here), those that
   found no place leave the filter, and the initial interior points that now lie too close to a
   kept point are removed. conpo (in: 1 for boundary and coloured points) ends 0 exactly for the
   initial interior points selected for removal or already out of the mesh. The heap is laid
   over lelon (2 medge integers) and velon (medge reals), medge/4 entries; lhelp is not read.
   At verbosity 2 the result goes to "cart3d.meshb"/".solb". icart < 1 prints its value only. */
void kr_cart3d(const int* icart, int64_t* izor, const int* nopt, const int* iopt,
               const double* dopt, const int* niopt, int* iiopt, double* diopt, const int* isopt,
               const double* dsopt, const int* ndimn, const int* nnode, const int* nconi,
               const int* nconr, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, int* npoin, int* nelem, int* nface, const int* nboun,
               double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
               const int* bconi, const double* bconr, int* lpoib, int* base, int* lpoin, int* pmark,
               int* tmark, int* fmark, int* mark, double* met, const double* metsrf, double* velem,
               double* qelem, double* helem, double* aface, double* qface, const double* rface,
               const int* nsurf, const int* bsurf, const int* fxsurf, const int* ndomn,
               const int* tagvol, int* icrit, const double* htar2, const int* iblmet, int* colpoi,
               int* coltet, int* conel, int* lgerm, int* conpo, int* npfro, int* lpfro, int* nefro,
               int* lefro, int* nfree, int* lfree, const int* medge, int* inpoed, int* lelon,
               double* velon, int* lhelp, const int* npoci, const int* npocr, const int* mocta,
               int* nocta, int* locta, double* rocta, int* iback, const int* npobk,
               const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
               int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
               const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* nins,
               int* nop, int* nrej, const int* merror, int* inser, int* imem);

#ifdef __cplusplus
}
#endif
