// Growth of one boundary layer: the new point of every front normal is put into the mesh with
// the cavity operator, and the interface face database (the faces between the tetrahedra of
// the layer being built and the free volume) is kept up to date after every insertion.
//
// The interface database: bfabo(1:3, f) the vertices as the owning tetrahedron lists its face,
// bfabo(4, f) that tetrahedron (on the layer side), or -b for a wall face b that no layer
// tetrahedron covers yet; bfabo(1, f) = 0 a deleted column. fsubo(k, f) the face across edge k
// (edges (2,3), (3,1), (1,2)), 0 on an open border; fsubo(4, f) the local face of the owner.
// lfabo(f) its reference; fbabo(p) one face holding point p. Tetrahedra of the layer carry a
// colour of tag 2 (tagvol(coltet(e)) = 2); the free volume tag 1.
//
// Kernel routines: 1-based column-major arrays by address, counts updated in place.
#pragma once

#include <stdint.h>

#include "core/kernel/layers/layer_insertion/interface_check.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the insertion pass ------------------------------------------------------------------ */

/* The normals of one kind into lpnor(1..npnor): 0 the first normal of single-normal records,
   1 that of multi-normal records (both outside merge chains), 2 every chain head, 3 normals
   2..n of multi-normal records. Any other kind lists nothing and leaves npnor. lpnor must hold
   nlnor entries. idiag = 1 prints the counts of kinds 2 and 3. npoin is not read. */
void kr_norlist(const int* nrtyp, const int* nldat, const int* npoin, const int* nplay,
                const int* bldat, const int* nlcob, const int* nlnor, const int* blcob, int* npnor,
                int* lpnor, const int* idiag);

/* Inserts the new points of the normals lnins(1..nnins), sweep after sweep while a sweep both
   inserts and rejects; ledge(new point) = 0 when inserted, else the code of insnormal. */
void kr_insmulti(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                 int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                 int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
                 int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi,
                 double* bconr, int* nsurf, int* bsurf, int* blref, int* irefnew, int* ndomn,
                 int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, double* velem, double* helem, double* qelem,
                 double* aface, double* qface, int* mfabo, int* nfabo, int* bfabo, int* fsubo,
                 int* lfabo, int* bfnor, int* nlayer, double* sizlay, int* reflay, int* ilayer,
                 double* hmin, int* mldat, int* nlcob, int* mplay, int* mlnor, int* mpris,
                 int* nplay, int* nlnor, int* npris, int* bldat, int* bllnk, double* blnor,
                 int* blcob, int* blpris, int* blnxt, int* blprv, double* blsiz, double* blfac,
                 double* rface, double* bldno, double* dispw, int* colpoi, int* coltet, int* colfac,
                 int* medge, int* inpoed, int* ledge, int* ledg1, int* nnins, int* lnins);

/* The closing step of the pass: nothing to do. */
void kr_blclosure(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                  int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface,
                  int* mboun, int* npini, int* npoin, int* nelem, int* nface, int* nboun,
                  double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                  int* esufa, int* bconi, double* bconr, int* nsurf, int* bsurf, int* blref,
                  int* irefnew, int* ndomn, int* tagvol, int* lpoib, int* base, int* fbase,
                  int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                  double* velem, double* helem, double* qelem, double* aface, double* qface,
                  int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* bfnor,
                  int* nlayer, double* sizlay, int* reflay, int* ilayer, double* hmin, int* mldat,
                  int* nlcob, int* mplay, int* mlnor, int* mpris, int* nplay, int* nlnor,
                  int* npris, int* bldat, int* bllnk, double* blnor, int* blcob, int* blpris,
                  int* blnxt, int* blprv, double* blsiz, double* blfac, double* rface, int* colpoi,
                  int* coltet, int* colfac, int* medge, int* inpoed, int* ledge, int* ledg1);

/* ---- one normal -------------------------------------------------------------------------- */

/* Puts npoi1, the new point of chain head inor standing on ip, into the mesh and updates the
   interface; ierro 0 when inserted. Codes: 1 (chain, germ, edge or clone failure; imem = 1 for
   the clone), 9, 10 (face patch), 500 (no surface face for a boundary point), 1000 (cavity past
   mesup), 1001 (boundary faces past mfsup), 1002 (more border edges than the list holds), 2000
   (a face not seen), the operator's code, 2000 + it for the clone, or that of itfupdate. icode
   tells how far it came (0..4). A front point in fbabo must hold an interface face. */
void insnormal(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* iblnd,
               const int* icol, const int* ilayer, const int* clayer, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
               const int* mboun, const int* melem, const int* mface, int* npoin, int* nboun,
               int* nelem, int* nface, const int* nsurf, const int* ndomn, double* coord,
               double* met, int* lpoib, int* lpoin, int* bconi, double* bconr, const int* ip,
               const int* iebas, const int* npoi1, const int* inor, const double* blnor,
               const int* nlnor, const int* nlcob, const int* blcob, int* bface, int* fsufa,
               int* lfasu, const int* blref, const int* tagvol, int* intmat, int* esuel,
               int* coltet, int* colfac, int* colpoi, double* velem, double* helem, double* qelem,
               double* aface, double* qface, const int* mfabo, int* nfabo, int* bfabo, int* fsubo,
               int* lfabo, int* fbase, int* base, int* fbabo, int* mark, int* pmark, int* fmark,
               int* tmark, const int* nplay, const int* mldat, const int* bldat, const int* bllnk,
               const int* mesup, int* nesup, int* elsup, int* ilsup, const int* mfsup, int* nfsup,
               int* fasup, int* ifsup, const int* iprt, int* imem, int* icode, int* ierro);

/* The front points lpoil and normals lnorl of the merge chain headed by inor; ierro 1 when
   inor is not a head. More than mpoil entries is a capacity fault (exit code 2). */
void findnorpoin(const int* nlcob, const int* nlnor, const int* inor, const int* blcob,
                 const int* mpoil, int* npoil, int* lpoil, int* lnorl, int* ierro);

/* The tetrahedron on the free side of interface face (iege, ivoi) = (bfabo(4), fsubo(4)); 0
   with ierro = 1 when there is none. */
int fabogerm(const int* nnode, const int* nface, const int* nelem, const int* bface,
             const int* intmat, const int* esuel, const int* iege, const int* ivoi, int* ierro);

/* Revalidation of a normal against its patch: switched off; ierro = 1 and nothing changed. */
void revalnor(const int* ndimn, const int* nnode, const int* npoin, const int* nfabo, const int* ip,
              const int* npoi1, const double* coord, const int* bfabo, const int* nlist,
              const int* list, double* rnewn, int* ierro);

/* Appends a clone of npoi1 at ip + 1.2 (npoi1 - ip), with its metric and, for a boundary point,
   a copy of its boundary record; ierro 1 (nothing changed) when there is no room. */
void blclone(const int* ndimn, const int* nconi, const int* nconr, const int* mpoin,
             const int* mboun, int* npoin, int* nboun, const int* ip, const int* npoi1,
             double* coord, int* lpoib, int* lpoin, int* bconi, double* bconr, int* pmark,
             int* colpoi, int* base, int* fbase, double* met, int* ierro);

/* base and fbase of the vertices of the live tetrahedra nele0+1..nelem and boundary faces
   nfac0+1..nface; colfac of those faces 0. */
void blupdatebase(const int* nnode, const int* npoin, const int* nboun, const int* nele0,
                  const int* nelem, const int* nfac0, const int* nface, const int* intmat,
                  const int* coltet, const int* bface, int* colfac, const int* lpoib, int* base,
                  int* fbase);

/* ---- the face patch of a new point ------------------------------------------------------- */

/* The interface faces around the front points of a chain, and those tied to it across an edge
   by the normal-to-face table, into list(1..nlist), stamped with the final mark; the patch
   edges to keep in the cavity into itedg(3, nited) = (smaller vertex, larger, face). ierro:
   ball code, 9 (a ball face without its point), 10 (past mlist, or not edge-connected), 1
   (connectivity stack). More than mited edges is a capacity fault (exit code 2). */
void findfalist(int64_t* izor, const int* nnode, const int* npoin, const int* nfabo,
                const int* bfabo, const int* fsubo, int* mark, int* fmark, const int* nplay,
                const int* nldat, const int* bldat, const int* bllnk, const int* base,
                const int* fbase, const int* nlnor, const int* nlcob, const int* blcob,
                const int* npoil, const int* lpoil, const int* lnorl, const int* mlist, int* nlist,
                int* list, const int* mited, int* nited, int* itedg, const int* iprt, int* ierro);

/* ierro 0 when the faces list(1..nlist) form one edge-connected piece, 10 when not, 1 when
   more than 1024 are pending. mark grows by 2. */
void chkconn(const int* nnode, const int* nface, const int* bface, const int* fsufa, int* mark,
             int* fmark, const int* nlist, const int* list, int* ierro);

/* ---- interface upkeep -------------------------------------------------------------------- */

/* After an insertion that made tetrahedra nele0+1..nelem and faces nfac0+1..nface around point
   ip: volume mode (ivol = 1) re-attaches the listed faces to their new owners; otherwise the
   new layer tetrahedra (those built on a listed face) take colour clayer and the faces between
   them and the free volume replace the listed ones. ierro 0, 501 (face hash full, database
   untouched, new tetrahedra colour 1) or the code of itftopo. */
void itfupdate(const int* ilayer, const int* clayer, const int* iblnd, const int* ndimn,
               const int* nnode, const int* npoin, const int* nboun, const int* nele0,
               const int* nelem, const int* nfac0, const int* nface, const int* ip,
               const int* npoi1, const int* inor, const double* coord, const int* colpoi,
               const int* lpoib, int* base, int* fbabo, const int* intmat, const int* esuel,
               int* coltet, const int* bface, const int* fsufa, const int* lfasu, int* colfac,
               const int* ndomn, const int* tagvol, const int* mfabo, int* nfabo, int* bfabo,
               int* fsubo, int* lfabo, int* mark, int* pmark, int* tmark, int* fmark,
               const int* mesup, int* nesup, int* elsup, int* ilsup, const int* nlist,
               const int* list, const int* nline, const int* line, const int* ivol, const int* iprt,
               int* ierro);

/* The new tetrahedra nele0+1..nelem back to the free volume: colour 1. */
void itferror(const int* nele0, const int* nelem, int* coltet);

/* Fits the nhshf new faces lefac(6, .) = (vertices, tetrahedron, local face, next) into the
   database: links, columns, references, checks, and deletes the listed faces. ierro 0, 1, 2 or
   100 (no column left); on each the new tetrahedra are colour 1 and nfabo, lfabo and the
   database are as on entry. levoi(3, nhshf), lstor(nhshf) and the edge hash (hshed(nhash),
   leedg(6, mstor), count nhshe) are work arrays. */
void itftopo(const int* ndimn, const int* nnode, const int* npoin, const int* nele0,
             const int* nelem, const int* nface, const int* ip, const int* npoi1,
             const double* coord, const int* bface, const int* fsufa, const int* lfasu,
             const int* intmat, const int* esuel, int* coltet, const int* ndomn, const int* tagvol,
             const int* nhshf, const int* lefac, int* levoi, int* lstor, const int* nhash,
             const int* mstor, int* nhshe, int* hshed, int* leedg, const int* mfabo, int* nfabo,
             int* bfabo, int* fsubo, int* lfabo, int* fbabo, int* mark, int* fmark,
             const int* nlist, const int* list, const int* nline, const int* line, const int* iprt,
             int* ierro);

/* ---- new layer points -------------------------------------------------------------------- */

/* Completes the point ipnew = npoin (coordinates set) created above ipoge: its layer tables
   reset, for a boundary point (ibnew > 0) its surface (iconi = 2: isur0; 1: chosen from the
   non-wall surfaces around ipoge, returned in isur0; else none), its place on the background
   surface and its boundary record; then its background tetrahedron gerbk(ipnew) and its metric,
   log-Euclidean from the background's (metbk holds logarithms). ierro 0, or the code of the
   failed localisation or surface creation. No count changes. */
void crenewpvolu(int64_t* izor, const int* iucad, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
                 const int* npoin, const int* nboun, const int* nface, double* coord, int* lpoib,
                 int* lpoin, int* bconi, double* bconr, double* met, const int* bface,
                 const int* fsufa, const int* lfasu, int* fbase, int* base, int* mark, int* pmark,
                 const int* nsurf, const int* blref, int* colpoi, int* blnxt, int* blprv,
                 const int* iback, const int* npoib, const int* nboub, const int* nfacb,
                 const int* nedgb, const int* np2ed, const double* coorb, const int* bfacb,
                 const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                 const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                 const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, const double* disbk, int* marbk, int* tmrbk,
                 int* fmrbk, const int* ipnew, const int* ibnew, const int* iconi, int* isur0,
                 const int* ipoge, int* ierro);

#ifdef __cplusplus
}
#endif
