// Extrusion normals of boundary layers: tags of the wall edges and the boundary conditions of
// the normals at surfaces without layer, the smoothing of the first normals under a visibility
// bound, and the most visible point of a cavity. Kernel routines, arguments by address, arrays
// 1-based and column-major (bldat(mldat, .), blcob(nlcob, .), blnor(3, .)).
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- wall edges ------------------------------------------------------------------------- */
/* Numbers the edges of the live faces of layer surfaces (blref 1) into inpoed(2, medge) and
   esufa(nnode, nface), stores the angle through the wall in vedge (degrees) and the edge tag in
   ledge (5 sharp, 4 re-entrant, 0 smooth between layer faces; 3 to a surface of kind -1, 2 to
   any other), and sets the type of each layer point (row 2 of bldat) to the largest tag at it.
   Warns once per surface without layer that continues the wall within 45 degrees. medge below
   3 nface or a full edge list ends the run (2); broken face links or an end point without
   layer point end it (8). */
void blcad(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
           const double* coord, const int* lpoib, const int* lpoin, const int* bface,
           const int* fsufa, const int* lfasu, const int* nsurf, int* blref, const int* base,
           int* mark, int* pmark, int* fmark, const int* mldat, const int* nlcob, const int* nplay,
           const int* nlnor, int* bldat, const int* blcob, const int* blprv, const double* rface,
           const int* medge, int* nedge, int* inpoed, int* ledge, int* esufa, double* vedge);
/* Numbers the edges of the nfabo faces lfabo(1..nfabo) only. */
void bledg(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
           const double* coord, const int* lpoib, const int* lpoin, const int* bface,
           const int* fsufa, const int* lfasu, const int* nsurf, const int* blref, const int* base,
           int* mark, int* pmark, int* fmark, const int* medge, int* nedge, int* inpoed, int* esufa,
           const int* nfabo, const int* lfabo);
/* Every boundary edge of the volume (getedgfr2; ledge: a tetrahedron holding it), its angle
   through the domain in vedge, and the types of the layer points raised to 2 at an edge of
   160 degrees or less, to 1 at one of 240 or more. A failed edge listing ends the run (2 when
   medge is short, else 8). */
void bltagp(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
            const int* nface, const double* coord, const int* lpoib, const int* lpoin,
            const int* intmat, const int* esuel, const int* bface, const int* fsufa,
            const int* lfasu, const int* nsurf, const int* blref, const int* base, int* mark,
            int* pmark, int* fmark, int* tmark, const int* mldat, const int* nplay,
            const int* nlnor, int* bldat, const int* blcob, const int* blprv, const double* rface,
            const int* medge, int* nedge, int* inpoed, int* ledge, double* vedge);
/* Boundary conditions of the normals of the constrained layer points (type 2 or 3, or a
   tag-3 edge at one of their faces): each normal is projected into the one surface without
   layer beside it, or aimed along the ridge between two such surfaces (blbdry). */
void bcnorm(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
            const int* nface, const int* nboun, const double* coord, const int* bface,
            const int* lfasu, const int* fsufa, const int* lpoib, const int* fbase,
            const int* lpoin, int* pmark, int* fmark, int* mark, const int* nedge,
            const int* inpoed, const int* ledge, const int* esufa, const int* mldat,
            const int* nlcob, const int* nplay, const int* mlnor, const int* nlnor,
            const int* bldat, const int* blprv, double* blnor, int* blcob, const double* blsiz,
            const double* blfac, const double* rface, const int* nsurf, const int* blref);
/* One normal inor of point ip with its boundary faces fasup(1..nfsup): blcob(1, inor) 0 free,
   1 along a ridge edge (row 3 the face, row 4 the face across), 2 projected (row 3 the face);
   counts into ncors (projections) and ncorl (ridges). ierro is 0. */
void blbdry(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
            const double* coord, const int* bface, const int* fsufa, const int* lfasu,
            const int* nsurf, const int* blref, const int* ip, const int* inor, const int* nfsup,
            const int* fasup, const int* ilsup, const int* mldat, const int* nlcob,
            const int* nplay, const int* nlnor, const int* bldat, double* blnor, int* blcob,
            const int* blprv, const double* blsiz, const double* rface, int* ncors, int* ncorl,
            int* ierro);

/* ---- optimal-visibility normals and multi-normals -------------------------------------- */
/* The first normal of every layer point: the most-normal direction of the faces around its
   point (esup1/esup2 by mesh point; iopt 1 leaves out faces without layer), mirrored in the
   symmetry planes there. nlnor becomes nplay. A bad iopt ends the run (15). */
void optnorm(const int* iopt, const int* ndimn, const int* nnode, const int* mpoin,
             const int* npoi1, const int* npoin, const int* nface, const int* nboun,
             const double* coord, const int* bface, const int* lfasu, const int* fsufa,
             const int* lpoib, const int* fbase, const int* lpoin, int* pmark, int* fmark,
             int* mark, const int* mldat, const int* nplay, const int* mlnor, int* nlnor,
             const int* bldat, const int* blprv, double* blnor, const double* blsiz,
             const double* rface, const int* nsurf, const int* blref, const int* mesup,
             const int* esup1, const int* esup2);
/* One more normal per fan of layer faces between ridge edges (ledge 4) at every layer point. */
void mulnorm(const int* iopt, const int* ndimn, const int* nnode, const int* mpoin,
             const int* npoin, const int* nface, const int* nboun, const int* nedge,
             const double* coord, const double* rface, const int* bface, const int* lfasu,
             const int* fsufa, const int* esufa, const int* inpoed, const int* ledge,
             const double* vedge, const int* lpoib, const int* fbase, const int* lpoin, int* pmark,
             int* fmark, int* mark, const double* hsize, const int* mldat, const int* nlcob,
             const int* nplay, const int* mlnor, int* nlnor, int* bldat, const int* blprv,
             double* blnor, double* blsiz, double* blfac, int* blcob, const int* nsurf,
             const int* blref, const double* blsrf, int* lface);
/* The fan of layer faces around ip from ifa01, across edges that are no ridge, never ifa02. */
void blgroup(const int* nnode, const int* nface, const int* nedge, const int* bface,
             const int* fsufa, const int* lfasu, const int* esufa, const int* ledge, int* mark,
             int* fmark, const int* nsurf, const int* blref, const int* ip, const int* ifa01,
             const int* ifa02, const int* mlist, int* nlist, int* list);
/* Appends to the layer point of ip the most-normal direction of the faces list(1..nlist). */
void addmnorm(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const int* bface, const double* coord, const double* rface, const int* mldat,
              const int* nlcob, const int* nplay, const int* mlnor, int* nlnor, int* bldat,
              const int* blprv, double* blnor, double* blsiz, double* blfac, int* blcob,
              const int* ip, const int* ifa, const int* nlist, const int* list, const int* isym,
              const int* fsym);
/* clfac: the mean of 1 / (face normal . blnor) over the faces around ip that blnor sees; 1
   when it sees none. */
void getblfac(const int* npoi1, const int* nface, const int* mesup, const int* ip,
              const double* coop, const double* height, const double* blnor, const double* rface,
              const int* esup1, const int* esup2, double* clfac);

/* ---- smoothing -------------------------------------------------------------------------- */
/* Moves the first normal of every layer point towards the sum of its neighbours' first normals
   (4 stages of at most 11 passes), as far as the new direction keeps, on every front face at
   the point, 0.6 of the point's starting visibility vpoin. Held normals (blcob(1) = 1) are
   kept; kind >= 2 normals on symmetry plane blcob(2) average with twice the weight. Columns
   nlnor + n of blnor are the scratch of normal n: mlnor < 2 nlnor skips with a warning. */
void norsmo(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
            const int* nboun, const double* coord, const int* bface, const int* lfasu,
            const int* fsufa, const int* lpoib, int* base, const int* lpoin, int* pmark, int* fmark,
            int* mark, const int* nfabo, const int* bfabo, const int* lfabo, const int* fsubo,
            const double* rfabo, const int* mldat, const int* nlcob, const int* nplay,
            const int* mlnor, const int* nlnor, const int* bldat, const int* lopen,
            const int* lclose, const int* bllnk, double* blnor, const double* blfac,
            const double* blsiz, const int* blcob, const int* nsurf, const int* blref,
            const double* blsrf, double* vpoin, const int* medge, int* ledg1, int* ledg2,
            const int* ledg3);
/* The live front faces around each layer point: esup1(esup2(iv) .. esup2(iv+1)-1). */
void blinitsmo(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* lpoib, const int* bface, const int* fsufa,
               const int* lfasu, const int* nsurf, const int* blref, int* mark, int* pmark,
               int* fmark, int* base, const int* nfabo, const int* bfabo, const int* fsubo,
               const int* lfabo, const int* mldat, const int* npla1, const int* nplay,
               const int* bldat, const int* mesup, int* esup1, int* esup2);
/* blnor(., ibak) = the sum of the admitted neighbours' first normals, ledg2(iv) their count.
   ifsym > 0 is the symmetry surface (reference) of a point's normal: the symmetry rules. */
void getmeannorm(const int* nnode, const int* mldat, const int* nsurf, const int* nlcob,
                 const int* npoin, const int* nplay, const int* mlnor, const int* iv, const int* ip,
                 const int* ibak, const int* bldat, const int* lopen, const int* lclose,
                 const int* bllnk, const int* nfsup, const int* fasup, const double* coord,
                 const int* nfabo, const int* bfabo, const int* fsubo, const int* lfabo,
                 const int* ifsym, const int* nface, const int* bface, const int* fsufa,
                 const int* lfasu, const int* blref, double* blnor, const int* blcob, int* ledg2,
                 const double* vpoin);
/* Blends normal inor towards blnor(., ibak) with weights 1, 0.9, 0.81, ... > 0.1; icor 1 when
   a blend keeps 0.6 dmin on every face (visu its worst visibility, resloc |1 - new . old|). */
void setmeannorm(const int* ismo, const int* nnode, const int* npoin, const int* nfabo,
                 const int* mlnor, const int* iv, const int* ip, const int* inor, const int* ibak,
                 const int* nfsup, const int* fasup, const double* coord, const double* rfabo,
                 double* blnor, int* ledg1, const int* ledg2, const double* minv0, double* visu,
                 double* resloc, int* icor, const double* dmin);

/* ---- wall-distance corrections ---------------------------------------------------------- */
/* dispo: the background wall distance disbk at coop, located by a walk from inear (returned:
   the tetrahedron found); ierro 1 when coop is not located. */
void kr_blbakdis(const int* ndimn, const int* nnode, const double* coop, int* inear, double* dispo,
                 const int* npobk, const int* nelbk, const int* nfabk, const double* coobk,
                 const double* metbk, const int* intbk, const int* esubk, const int* bfabk,
                 const int* fsubk, const int* lfabk, const double* rfabk, const double* disbk,
                 int* marbk, int* tmrbk, const int* fmrbk, int* ierro);
/* For the first normal of each layer point on a live body face: blsiz = the layer height
   sizlay(colpoi), blfac = the factor that puts the point at dispw + that height (growth by 1.5
   then bisection, within 1% of the height). */
void kr_blsmonordis(
    int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
    const int* mface, const int* melem, const int* medge, const int* npoin, const int* nboun,
    const int* nface, const int* nelem, const int* nedge, const double* coord, const int* bconi,
    const double* bconr, const int* intmat, const int* esuel, const int* bface, const int* fsufa,
    const int* lfasu, const int* nsurf, const int* blref, const double* blsrf, const int* ndomn,
    const int* tagvol, const int* nfabo, const int* bfabo, const int* fsubo, const int* lfabo,
    const int* lpoib, const int* lpoin, int* base, const int* fbase, int* mark, int* pmark,
    int* tmark, int* fmark, const double* met, const double* velem, const double* helem,
    const double* qelem, const double* aface, const double* qface, const int* colpoi,
    const int* coltet, const int* colfac, const int* nlayer, const double* sizlay,
    const int* ilayer, const int* mldat, const int* nlcob, const int* nplay, const int* nlnor,
    const int* bldat, const double* blsim, const int* bllnk, const int* blprv, const int* blnxt,
    const double* blnor, double* blsiz, double* blfac, const int* blcob, const double* rface,
    const double* bldno, const double* dispw, const int* inpoed, const int* ledge,
    const double* vedge, const int* ledg1, const int* ledg2, const int* ledg3, const int* iback,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed,
    const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    const int* npobk, const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
    const int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
    const int* lfabk, const double* rfabk, const double* disbk, int* marbk, int* tmrbk,
    const int* fmrbk, int* ierro, int* imem);
/* The ring of body-face vertices around each layer point off the surfaces (nothing changes but
   stamps and base); its surface and field are dumped only under the debug flag. */
void kr_blsmonorbfabo(
    int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
    const int* mface, const int* melem, const int* medge, const int* npoin, const int* nboun,
    const int* nface, const int* nelem, const int* nedge, const double* coord, const int* bconi,
    const double* bconr, const int* intmat, const int* esuel, const int* bface, const int* fsufa,
    const int* lfasu, const int* nsurf, const int* blref, const double* blsrf, const int* ndomn,
    const int* tagvol, const int* nfabo, const int* bfabo, const int* fsubo, const int* lfabo,
    const int* lpoib, const int* lpoin, int* base, const int* fbase, int* mark, int* pmark,
    int* tmark, int* fmark, const double* met, const double* velem, const double* helem,
    const double* qelem, const double* aface, const double* qface, const int* colpoi,
    const int* coltet, const int* colfac, const int* nlayer, const double* sizlay,
    const int* ilayer, const int* mldat, const int* nlcob, const int* nplay, const int* nlnor,
    const int* bldat, const double* blsim, const int* bllnk, const int* blprv, const int* blnxt,
    const double* blnor, double* blsiz, double* blfac, const int* blcob, const double* rface,
    const double* bldno, const double* dispw, const int* inpoed, const int* ledge,
    const double* vedge, const int* ledg1, const int* ledg2, const int* ledg3, const int* iback,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed,
    const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    const int* npobk, const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
    const int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
    const int* lfabk, const double* rfabk, const double* disbk, int* marbk, int* tmrbk,
    const int* fmrbk, int* ierro, int* imem);
/* ibase: the wall point of the layer column of ip, inor: its first normal; 0, 0 outside the
   layer. A broken column link ends the run (8). */
void gbnorlink(const int* mldat, const int* npoin, const int* nplay, const int* colpoi,
               const int* bldat, const int* blprv, const int* ip, int* ibase, int* inor);

/* ---- normal correction through tetrahedral pipes ---------------------------------------- */
/* Re-aims the first normals of the kind-0 wall points: from every point where an edge crosses
   the level dispw = hsize, a walk against the gradient of dispw (grapw, recovered here) that
   leaves through a face of a layer surface adds the unit gradient to the normals of that
   face's points (ledg2 counts them); touched and kind-0 normals are then renormalised.
   hsize <= 0 does nothing. A failed or truncated edge list ends the run (2 when medge is
   short, else 8). */
void distnorm(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
              const int* nelem, const int* nface, double* coord, const int* intmat,
              const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
              const int* lpoib, const int* base, const int* lpoin, int* pmark, int* tmark,
              int* fmark, int* mark, const double* hsize, const double* dispw, double* grapw,
              const int* mldat, const int* nplay, const int* mlnor, const int* nlnor,
              const int* bldat, const int* blprv, double* blnor, const double* blsiz,
              const double* rface, const int* nsurf, const int* blref, const double* blsrf,
              double* vpoin, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
              const int* ledg3);
/* The tetrahedra that the segment coo0 -> coo1 crosses, from the ball of is1 (germ iel):
   pipe(1..npipe) with the distance spipe at which the segment leaves each. ierro 0 the target
   is reached; 1 no way out of the first ball; 2 the segment leaves the domain through boundary
   face icfac; 3 the walk is stuck (the fallback ball of inear gives no way out twice); 4 a
   crossed face has neither neighbour nor boundary face; 5 an exit beyond the target. coo1 is
   stored as column npoin + 1 of coord (npoin < mpoin, else the run ends with code 2). */
void kr_pipevolsh(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
                  const int* nelem, const int* nface, double* coord, const int* intmat,
                  const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
                  const int* lpoib, const int* base, const int* lpoin, int* pmark, int* tmark,
                  int* fmark, int* mark, const int* is1, const int* is2, const int* iel,
                  const double* coo0, const double* coo1, int* inear, double* bary,
                  const int* mpipe, int* npipe, int* pipe, double* spipe, int* mark2, int* tmark2,
                  int* icfac, int* ierro);

/* ---- most visible point ----------------------------------------------------------------- */
/* optcrd: the centre of the largest ball inside every inner half-space of the hull faces of
   the cavity elsup(1..nesup) (tmark stamped with mark + 1), found by the simplex method.
   ierro 1 when the program has no finite optimum or the hull has more than 200 faces (a
   message then); optcrd is untouched on failure. */
void kr_mostvisible(int64_t* izor, const int* ndimn, const int* npoin, const int* nelem,
                    const int* nnode, const int* melem, const double* coord, const int* intmat,
                    const int* esuel, int* mark, int* pmark, int* tmark, const int* mesup,
                    const int* nesup, const int* elsup, double* optcrd, int* ierro);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The layer's points and normals as the smoothing reads them: point records bldat(mldat, nplay)
// with their links bllnk and ridge counts lopen, lclose; the normals blnor(3, mlnor), written,
// with their records blcob(nlcob, nlnor); the body faces' references lfabo and normals rfabo.
struct SmoothedNormals {
  int mldat = 0;
  const int *nplay = nullptr, *bldat = nullptr, *lopen = nullptr, *lclose = nullptr,
            *bllnk = nullptr;
  int nlcob = 0, mlnor = 0;
  const int* nlnor = nullptr;
  double* blnor = nullptr;
  const int* blcob = nullptr;
  const int* lfabo = nullptr;
  const double* rfabo = nullptr;
  int verbosity = 0;  // the run's: the smoothing reports its passes from 2 up
};

// The smoothing of the layer points' first normals (as norsmo); blref are the generator's
// surface flags, vpoin the points' starting visibility, ledg1 and ledg2 work lists of nplay.
void smooth_layer_normals(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                          const Stamps& st, const ReadOnly<LayerSurfaces>& lay,
                          const SmoothedNormals& nrm, const ReadOnly<LinesSurfaces>& lines,
                          const int* blref, double* vpoin, int* ledg1, int* ledg2);

// A surface without layer whose inward normal leans less than this (cos 45 degrees) from a
// point's normal is no side to slide in: it continues the wall rather than bounds it.
inline constexpr double kSideSurfaceLean = 0.70710678118654;

// The boundary vertex records, where a caller has them: they tell the lines of the boundary.
struct BoundaryKinds {
  const int* lpoib = nullptr;
  const int* bconi = nullptr;
  int nconi = 0;
};

// blbdry's condition on normal inor of point ip, the mesh boundary faces fasup(1..nfsup) around
// it and their unit normals into the domain rface(3, face): its line for an alignment with a
// ridge is printed only when trace is set. With the boundary records, a line where two planes of
// one surface meet is taken as a line between two surfaces.
void side_surface_condition(int nnode, const double* coord, const int* bface, const int* fsufa,
                            const int* lfasu, const int* blref, int ip, int inor, int nfsup,
                            const int* fasup, int nlcob, double* blnor, int* blcob,
                            const double* blsiz, const double* rface, int* ncors, int* ncorl,
                            bool trace, const BoundaryKinds& kinds = {});

}  // namespace dravik::detail
#endif
