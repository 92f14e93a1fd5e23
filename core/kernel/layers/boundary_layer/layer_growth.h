// One layer of the boundary-layer growth: the next layer's vertices stepped along the normals
// and frozen where the layer must stop (by colour, metric length or a sharp bend of the next
// layer), and the statistics of an inserted layer. Kernel routines, every argument by address,
// arrays 1-based and column-major with the layouts of
// core/kernel/layers/normal_links/layer_arrays.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Dihedral angle in degrees across edge a-b of the tetrahedron intmatl = (a, c, b, d), from
   the unit normals of its faces (a, b, c) and (b, a, d): 180 flat, below 180 when the signed
   volume of intmatl is not negative, above 180 otherwise. dot is rfno1 . rfno2 unclipped. */
void kr_edgeangle(const int* ndimn, const int* npoin, const double* coord, const int* intmatl,
                  const double* rfno1, const double* rfno2, double* dot, double* angle);

/* Freezes the four vertices around every body edge whose next-layer angle is sharp (at most
   150 or at least 250) and bends at least 5 % more than the wall below; sweeps again while a
   sweep freezes. Reads the body, bllnk, bldat and blnxt; writes bldat and blnxt only. */
void kr_blfreezeangle(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                      const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                      const int* mboun, const int* mface, const int* melem, const int* medge,
                      int* npoin, int* nboun, int* nface, int* nelem, int* nedge, double* coord,
                      int* bconi, double* bconr, int* intmat, int* esuel, int* bface, int* fsufa,
                      int* lfasu, int* nsurf, int* blref, int* ndomn, int* tagvol, const int* nfabo,
                      const int* bfabo, const int* fsubo, int* lfabo, const double* rfabo,
                      int* inpoed, int* ledge, double* vedge, int* lpoib, int* base, int* fbase,
                      int* mark, int* pmark, int* tmark, int* fmark, int* colpoi, int* coltet,
                      int* colfac, int* nlayer, double* sizlay, int* ilayer, const int* mldat,
                      int* mplay, int* mlnor, int* nlcob, int* nplay, int* nlnor, int* bldat,
                      int* lopen, int* lclose, const int* bllnk, int* blprv, int* blnxt,
                      double* blnor, double* blsiz, double* blfac, int* blcob, double* bldno,
                      int* ledg1, int* ledg2, int* ledg3);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Report of the layer ilayer just inserted: the dihedral angles across the edges of the
   interface bfabo/fsubo in twelve bins, the front points that kept their normal, the range of
   helem over the layer's tetrahedra (coltet = reflay(ilayer)). One line per layer goes to
   "blstats.dat" at verbosity 3 or with iopt(204) = 1. Writes only fmark and mark; a broken
   interface ends the run with code 8. */
void kr_bllaystats(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* nnmet, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoi0, int* nele0, int* nfac0, const int* npoin,
    const int* nelem, int* nface, int* nboun, const double* coord, const int* intmat, int* esuel,
    int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi, double* bconr, int* nsurf,
    int* bsurf, int* blref, int* irefnew, int* ndomn, int* tagvol, int* lpoib, int* base,
    int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* velem, const double* helem, double* qelem, double* aface, double* qface, int* mfabo,
    const int* nfabo, const int* bfabo, const int* fsubo, int* lfabo, int* bfnor, int* nlayer,
    double* sizlay, const int* reflay, const int* ilayer, double* hmin, const int* mldat,
    int* nlcob, int* mplay, int* mlnor, int* nplay, int* nlnor, const int* bldat, const int* bllnk,
    double* blnor, int* blcob, int* blnxt, int* blprv, double* blsiz, double* blfac, double* rface,
    const int* colpoi, const int* coltet, int* colfac, double* vpoin, double* vpoi1,
    const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
    double* vedg1, int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed,
    double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
    int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
    int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk,
    int* nelbk, int* nfabk, double* coobk, double* metbk, int* gerbk, int* intbk, int* esubk,
    int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk);

#ifdef __cplusplus
}

namespace dravik::detail {

// What the layer statistics read, apart from the argument list.
struct LayerStatsInput {
  const int* iopt;
  int nnode, npoin, nelem;
  const double* coord;
  const int* intmat;
  const double* helem;
  int nfabo;
  const int* bfabo;
  const int* fsubo;
  int* fmark;
  int* mark;
  const int* reflay;
  int ilayer, mldat;
  const int* bldat;
  const int* bllnk;
  const int* colpoi;
  const int* coltet;
  const char* folder = "";  // of "blstats.dat": ending in '/', "" the working folder
};

void layer_statistics(const LayerStatsInput& in);

}  // namespace dravik::detail
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Freezes by colour difference (iopt(302)) and by metric length from layer iopt(306) on, then
   steps every active normal of every unfrozen point by its layer height (the thickness of the
   layer below where the metric asks for less), creates and completes the new vertices and
   clears the merge links. imem = 1 when mpoin or mboun is full: the extrusion stops there. A
   normal of a wrong size or kind ends the run with code 4. */
void extrudelay(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* mboun, const int* mface, const int* melem, const int* medge, int* npoin,
                int* nboun, int* nface, int* nelem, int* nedge, double* coord, int* bconi,
                double* bconr, int* intmat, int* esuel, int* bface, int* fsufa, int* esufa,
                int* lfasu, int* inpoed, int* ledge, double* vedge, int* nsurf, int* blref,
                double* blsrf, int* ndomn, int* tagvol, int* nfabo, int* bfabo, int* fsubo,
                int* lfabo, int* bfnor, int* lpoib, int* lpoin, int* base, int* fbase, int* mark,
                int* pmark, int* tmark, int* fmark, double* field, double* met, double* velem,
                double* helem, double* qelem, double* aface, double* qface, int* colpoi,
                int* coltet, int* colfac, int* nlayer, double* sizlay, int* ilayer, int* nblok,
                int* mldat, int* nlcob, int* nplay, int* nlnor, int* bldat, double* blsim,
                int* bllnk, int* blprv, int* blnxt, double* blnor, double* blsiz, double* blfac,
                int* blcob, double* rface, double* bldno, double* dispw, int* mpris, int* npris,
                int* blpris, int* ledg1, int* irefnew, int* ledg2, int* ledg3, int* iback,
                int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
                int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
                int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
                int* bhacb, int* npoci, int* npocr, int* nocta, int* locta, double* rocta,
                double* comin, double* cosca, double* ocbox, int* npobk, int* nelbk, int* nfabk,
                double* coobk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk,
                int* fsubk, int* lfabk, double* rfabk, double* disbk, int* marbk, int* tmrbk,
                int* fmrbk, int* ierro, int* imem);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"

namespace dravik::detail {

// The layer being extruded, beside the mesh view (whose gradf holds bldno).
// The columns whose step the local size capped at the thickness of the layer below them, in
// one layer: their count and the thinnest and thickest step they kept.
struct CappedSteps {
  int columns = 0;
  double thinnest = 0.0, thickest = 0.0;
};

struct ExtrusionStep {
  layer::LayerArrays la;
  int nlayer = 0, ilayer = 0, nedge = 0;
  const double* sizlay = nullptr;
  const double* disbk = nullptr;
  int* irefnew = nullptr;
  int* ierro = nullptr;
  int* imem = nullptr;
  const char* folder = "";        // of "stats-extrudelay.dat": ending in '/', "" the working folder
  const int* blref = nullptr;     // the generator's surface flags
  CappedSteps* capped = nullptr;  // filled when given
  int* crowded = nullptr;  // when given, counts the columns stopped short of another boundary
};

void extrude_layer(MeshView& v, const ExtrusionStep& s);

}  // namespace dravik::detail
#endif
