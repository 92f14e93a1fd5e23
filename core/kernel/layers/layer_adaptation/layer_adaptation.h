// Adaptation of a new boundary layer: the tests of a layer cavity, the measure of the interface
// edges, the layer cavity operator that keeps the interface database exact, and the swaps of
// diagonals between layer levels.
//
// Kernel routines: 1-based column-major arrays by address, counts updated in place. The
// interface database is that of the layer growth (core/kernel/layers/layer_insertion).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- cavity tests ------------------------------------------------------------------------ */

/* Re-connecting the cavity elsup(1:nesup) to ipins: ierro 0 when every new tetrahedron is
   positive (relative tolerance on the volume's expansion) and no thinner than a layered mesh
   keeps (kThinLayerTetShare), 1 when one is not, 2 when the
   cavity holds two layer colours. hemin is the smallest squared altitude of the new
   tetrahedra (1e30 when none); nblte the layer tetrahedra examined. Tetrahedra of a free-volume
   colour (tagvol 1) are skipped; the geometric faces gefac(1:ngefa) of a boundary point form no
   tetrahedron. A deleted tetrahedron in the cavity ends the run (code 8). */
void kr_bltstcav(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const int* nelem, const double* coord, const int* lpoib, const int* bface,
                 const int* fsufa, const int* lfasu, const int* intmat, const int* esuel,
                 const int* coltet, int* mark, int* pmark, int* fmark, int* tmark, const int* ndomn,
                 const int* tagvol, const int* ipins, const int* nfsup, const int* fasup,
                 const int* nesup, const int* elsup, const int* ngefa, const int* gefac, int* nblte,
                 double* hemin, int* ierro);

/* The edges (ipins, v) that re-connecting the faces fasup(1:nfsup) to ipins creates, into
   ledgl(2, medgl); border edges equal to a segment of line(2, nline) are left out. With ipins
   the inner point of the faces, the edges that disappear. More than medgl edges: nedgl = -1
   (the first medgl are filled), and the caller refuses its operation. */
void kr_edgcav(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
               int* fmark, const int* ipins, const int* nfsup, const int* fasup, const int* nline,
               const int* line, const int* medgl, int* nedgl, int* ledgl);

/* The face that lvoi(3, 4) stores for edge {ip1, ip2} and, in ivoy, the local number of that
   edge in it (0 for none); 0 when the edge is not in the table. A stored face without the edge
   ends the run (code 8). */
int fndvoifromedge(const int* ip1, const int* ip2, const int* nnode, const int* nfabo,
                   const int* bfabo, const int* fsubo, const int* lfabo, const int* lvoi,
                   int* ivoy);

/* ---- interface edges --------------------------------------------------------------------- */

/* Measures the edges of the live faces of a front in the metric meten: those at or above upsiz
   into the long list (ielon(2, medge) = face, local edge; velon), longest first, those at or
   below dosiz into the short list, shortest first. An edge between two referenced faces is
   measured once. istat: measured, long, short, in (0.71, 1.41); rstat: largest, smallest, 0,
   0. A full list: imem = 1, the scan ends, and the lists hold what fitted, sorted. The counts
   are the caller's to report (at tracing verbosity): the routine prints only its warnings. */
void bllonedgfr(const int* ndimn, const int* nnode, const int* nnmet, const int* nsurf,
                const int* npoin, const int* nface, const double* coord, const double* meten,
                const int* blprv, const int* bface, const int* fsufa, const int* lfasu,
                const int* tagsrf, int* istat, double* rstat, int* imark, int* fmark,
                const double* upsiz, const double* dosiz, const int* medge, int* nedge, int* nelon,
                int* ielon, double* velon, int* nesho, int* iesho, double* vesho, int* imem);

/* ---- the layer cavity operator ----------------------------------------------------------- */

/* Connects the existing point ipins to the cavity elsup(1:nesup) with the cavity operator
   (option record niopt/iiopt/diopt as set by the caller), then brings the base pointers and the
   interface database (surface list list(1:nlist), line segments line(2, nline)) up to date. A
   boundary point hands the operator the faces of fasup(1:nfsup) that lie on no layer wall (at
   most 1024). ierro 0, the operator's code, or that of itfupdate; npoin and nboun unchanged.
   Afterwards every interface column is checked: a fault, or a boundary point left without a
   boundary face, ends the run (code 8). iprt = 1 prints the trace and writes the interface
   dumps; icol and ifsup are not read. */
void insblcavity(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* iblnd,
                 const int* icol, const int* ilayer, const int* clayer, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* mboun, const int* melem, const int* mface, int* npoin, int* nboun,
                 int* nelem, int* nface, const int* nsurf, const int* ndomn, double* coord,
                 double* met, int* lpoib, int* lpoin, int* bconi, double* bconr, const int* ipins,
                 int* bface, int* fsufa, int* lfasu, const int* blref, const int* tagvol,
                 int* intmat, int* esuel, int* coltet, int* colfac, int* colpoi, double* velem,
                 double* helem, double* qelem, double* aface, double* qface, const int* mfabo,
                 int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* fbase, int* base, int* fbabo,
                 int* mark, int* pmark, int* fmark, int* tmark, const int* mesup, int* nesup,
                 int* elsup, int* ilsup, const int* mfsup, int* nfsup, int* fasup, int* ifsup,
                 const int* nlist, const int* list, const int* nline, const int* line,
                 const int* iprt, int* imem, int* ierro);

/* ---- swaps between levels ---------------------------------------------------------------- */

/* For every edge of a tetrahedron of the new layer (colour reflay(ilayer)) that joins two
   levels and is no column edge, re-connects its shell to the other diagonal of the two columns
   when that raises the smallest squared altitude of the shell's layer tetrahedra. The new
   level is level ilayer + 1; blnxt of the level below is rebuilt from blprv (-1 for a point
   with several points above). ledg1 is the point-to-front-face map. A failed shell, a deleted
   tetrahedron in it, or more front faces than the list holds skip the edge. */
void kr_swapbllay(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                  int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface,
                  int* mboun, int* npoi0, int* nele0, int* nfac0, int* npoin, int* nelem,
                  int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                  int* lfasu, int* fsufa, int* esufa, int* bconi, double* bconr, int* nsurf,
                  int* bsurf, int* blref, int* irefnew, int* ndomn, int* tagvol, int* lpoib,
                  int* base, int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                  double* met, double* velem, double* helem, double* qelem, double* aface,
                  double* qface, int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo,
                  int* bfnor, int* nlayer, double* sizlay, int* reflay, int* ilayer, double* hmin,
                  int* mldat, int* nlcob, int* mplay, int* mlnor, int* nplay, int* nlnor,
                  int* bldat, int* bllnk, double* blnor, int* blcob, int* blnxt, int* blprv,
                  double* blsiz, double* blfac, double* rface, int* colpoi, int* coltet,
                  int* colfac, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge,
                  int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, int* iback,
                  int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
                  int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                  int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
                  int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh,
                  int* inpohb, int* bhacb, int* npobk, int* nelbk, int* nfabk, double* coobk,
                  double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                  int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk);

/* ---- interface adaptation ---------------------------------------------------------------- */

/* One adaptation pass over the interface of the layer being built: splits of the long edges
   ielon (longest first; interior edges at the centroid of their two faces, line edges at the
   midpoint), collapses of the short edges iesho, then swaps of interface diagonals, each
   through insblcavity and refused when it would make an interface edge that exists. nops:
   points inserted and removed. The splits end when mpoin or mboun has no room for one more
   point. A split point takes bldno and dispw from the background wall distance disbk.
   fbabo is the point-to-front-face map. */
void kr_bladap(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* nnmet,
               int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem, int* nface,
               int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
               int* fsufa, int* esufa, int* bconi, double* bconr, int* nsurf, int* bsurf,
               int* blref, int* irefnew, int* ndomn, int* tagvol, int* lpoib, int* base, int* fbase,
               int* fbabo, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
               double* velem, double* helem, double* qelem, double* aface, double* qface,
               int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* bfnor, int* nlayer,
               double* sizlay, int* reflay, int* ilayer, double* hmin, int* mldat, int* nlcob,
               int* mplay, int* mlnor, int* nplay, int* nlnor, int* bldat, int* bllnk,
               double* blnor, int* blcob, int* blnxt, int* blprv, double* blsiz, double* blfac,
               double* rface, double* bldno, double* dispw, int* colpoi, int* coltet, int* colfac,
               int* nelon, int* ielon, double* velon, int* nesho, int* iesho, double* vesho,
               int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed,
               double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
               int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr,
               int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh,
               int* inpohb, int* bhacb, int* npobk, int* nelbk, int* nfabk, double* coobk,
               double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
               int* lfabk, double* rfabk, double* disbk, int* marbk, int* tmrbk, int* fmrbk,
               int* nops);

/* Adapts the interface of the layer being built to the metric: measures its edges
   (bllonedgfr, long >= 2, short <= 0.5) and runs kr_bladap while a pass inserts or removes a
   point and the lists are not both empty. An interface face with inconsistent neighbour links
   ends the run (code 8) before any change. ledg1 is the point-to-front-face map; ledg2 and
   vedge hold the two edge lists (medge / 4 entries each). */
void kr_optbllay(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                 int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                 int* npoi0, int* nele0, int* nfac0, int* npoin, int* nelem, int* nface, int* nboun,
                 double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                 int* esufa, int* bconi, double* bconr, int* nsurf, int* bsurf, int* blref,
                 int* irefnew, int* ndomn, int* tagvol, int* lpoib, int* base, int* fbase,
                 int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* velem, double* helem, double* qelem, double* aface, double* qface,
                 int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* bfnor,
                 int* nlayer, double* sizlay, int* reflay, int* ilayer, double* hmin, int* mldat,
                 int* nlcob, int* mplay, int* mlnor, int* nplay, int* nlnor, int* bldat, int* bllnk,
                 double* blnor, int* blcob, int* blnxt, int* blprv, double* blsiz, double* blfac,
                 double* rface, double* bldno, double* dispw, int* colpoi, int* coltet, int* colfac,
                 double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge, int* ledg1,
                 int* ledg2, int* ledg3, double* vedge, double* vedg1, int* iback, int* npoib,
                 int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb,
                 int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed,
                 int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                 int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
                 int* bhacb, int* npobk, int* nelbk, int* nfabk, double* coobk, double* metbk,
                 int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
                 double* rfabk, double* disbk, int* marbk, int* tmrbk, int* fmrbk);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"

namespace dravik::detail {

// Six times the volume over the longest edge cubed below which a layer's tetrahedron is not
// handed on: a layered mesh that keeps one is refused, so the operators that remake the layers
// build none (a collapse joined two columns' side, 0.17 long and 0.005 high, into one).
inline constexpr double kThinLayerTetShare = 1e-4;

// The edge lists one interface adaptation splits and collapses: long edges longest first, short
// edges shortest first, (face, local edge) pairs beside their lengths.
struct InterfaceEdges {
  int* nelon = nullptr;
  int* ielon = nullptr;
  double* velon = nullptr;
  int* nesho = nullptr;
  int* iesho = nullptr;
  double* vesho = nullptr;
};

// One point the layer cavity operator connects: ipins into layer ilayer of colour clayer, with
// the interface patch it replaces (faces list(1..nlist), border segments line(2, nline)). iprt
// = 1 traces and writes the interface dumps; iblnd != 0 leaves the colours.
struct LayerCavityInsertion {
  int iblnd = 0, ilayer = 0, clayer = 0;
  int ipins = 0;
  int nlist = 0;
  const int* list = nullptr;
  int nline = 0;
  const int* line = nullptr;
  int iprt = 0;
};

// The layer cavity operator (as insblcavity) with the option block opt, over the cavity lists
// cav; returns ierro. Reads g.mfabo, g.blref and g.la's fbase, lfabo and colfac; fbabo is the
// point-to-face map.
int insert_in_layer_cavity(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                           const ReadOnly<LinesSurfaces>& lines, const Metric& metric,
                           const Measures& meas, const Stamps& st, const LayerSurfaces& lay,
                           const LayerGrowth& g, int* fbabo, const LayerCavityLists& cav,
                           const LayerCavityInsertion& ins, int* imem);

// The layer passes read of the growth state g: la.fbase, la.lfabo, la.blnxt, la.blprv,
// la.colfac, mfabo, reflay, ilayer and bldno. fbabo is the point-to-front-face map.

// One interface adaptation (as kr_bladap); returns the points inserted and removed. A split
// point takes bldno and dispw from the background wall distance disbk.
int adapt_interface(int64_t* izor, VolumeMesh& m, const Boundary& b, const LinesSurfaces& ls,
                    const LayerSurfaces& lay, Metric& met, const Measures& ms, const Stamps& st,
                    int* fbabo, const LayerGrowth& g, double* dispw, const InterfaceEdges& edges,
                    const ReadOnly<BackgroundSurface>& back, const ReadOnly<BackgroundMesh>& bkm,
                    double* disbk);

// Adapts the interface of the layer being built to the metric (as kr_optbllay): ed.ledg1 is the
// point-to-front-face map, ed.ledg2 and ed.vedge hold the two edge lists.
void optimise_layer_interface(int64_t* izor, VolumeMesh& m, const Boundary& b,
                              const LinesSurfaces& ls, const LayerSurfaces& lay, Metric& met,
                              const Measures& ms, const Stamps& st, const EdgeWork& ed,
                              const LayerGrowth& g, double* dispw,
                              const ReadOnly<BackgroundSurface>& back,
                              const ReadOnly<BackgroundMesh>& bkm, double* disbk);

// Swaps the diagonals between the levels of the new layer (as kr_swapbllay).
void swap_layer_levels(int64_t* izor, const VolumeMesh& m, const Boundary& b,
                       const LinesSurfaces& ls, const LayerSurfaces& lay, const Metric& metric,
                       const Measures& ms, const Stamps& st, int* fbabo, const LayerGrowth& g);

}  // namespace dravik::detail
#endif
