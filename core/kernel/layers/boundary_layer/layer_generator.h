// The layer-by-layer growth of the boundary layers into the volume mesh, and the insertion of
// one layer, over the kernel's mesh view and the layer state the driver allocates.
#pragma once

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"

extern "C" {

/* Reports every vertex whose boundary link lpoib points past nboun or at a boundary point whose
   bconi(1, .) is not the vertex; sub(1:sub_len) names the caller's next step. Repairs nothing;
   blnxt is not read. */
void checklink(const char* sub, const int* npoin, const int* nboun, const int* nconi,
               const int* lpoib, const int* bconi, const int* blnxt, int sub_len);

/* Inserts the extruded vertices of layer ilayer (kinds 2, 0, 1, 0), then adapts the interface
   (iopt(300) = 1) and swaps between levels (iopt(301) = 1), and reports the layer statistics.
   npini returns the vertex count on entry; metfd is not read. */
void kr_dolayer(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                int* npini, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi,
                double* bconr, int* nsurf, int* bsurf, int* blref, int* irefnew, int* ndomn,
                int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark,
                int* fmark, int* mark, double* field, double* met, double* velem, double* helem,
                double* qelem, double* aface, double* qface, const int* mfabo, int* nfabo,
                int* bfabo, int* fsubo, int* lfabo, int* bfnor, double* dispw, int* facwp,
                double* bldno, double* hessf, double* metfd, int* nlayer, double* sizlay,
                int* reflay, int* ilayer, double* hmin, int* mldat, int* nlcob, int* mplay,
                int* mlnor, int* mpris, int* nplay, int* nlnor, int* npris, int* bldat, int* bllnk,
                double* blnor, int* blcob, int* blpris, int* blnxt, int* blprv, double* blsiz,
                double* blfac, double* rface, int* colpoi, int* coltet, int* colfac, double* vpoin,
                double* vpoi1, int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                int* ledg3, double* vedge, double* vedg1, double* mettmp, int* iback, int* npoib,
                int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb,
                int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed,
                int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                int* npoci, int* npocr, int* nocta, int* locta, double* rocta, double* comin,
                double* cosca, double* ocbox, int* npobk, int* nelbk, int* nfabk, double* coobk,
                double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                int* lfabk, double* rfabk, double* disbk, int* marbk, int* tmrbk, int* fmrbk);

/* Grows iopt(41) layers into the volume mesh, one new domain per layer tagged 2 (ndomn grows):
   normals, extrusion, optional angle freeze, insertion, until the last layer or the first that
   adds no vertex. iopt(41) <= 0 ends the run with code 14, more than 100 with code 2, too few
   domains with code 5. npoi0 .. nbou1 and irefnew are not read. */
void kr_blprism(
    int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
    int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem,
    int* nface, int* nboun, int* npoi0, int* nele0, int* nfac0, int* nbou0, int* npoi1, int* nele1,
    int* nfac1, int* nbou1, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
    int* fsufa, int* esufa, int* bconi, double* bconr, int* npoli, int* nstol, int* nline,
    int* nstos, int* nsurf, int* mdomn, int* ndomn, int* llin1, int* llin2, int* lsur1, int* lsur2,
    int* bsurf, int* tagvol, int* blref, int* irefnew, int* lpoib, int* base, int* fbase,
    int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* field, double* met,
    double* velem, double* helem, double* qelem, double* aface, double* qface, int* nfabo,
    int* bfabo, int* fsubo, int* bfnor, int* lfabo, int* lfold, int* lfmid, double* dispw,
    int* facwp, double* bldno, double* hessf, double* metfd, int* mldat, int* nlcob, int* mplay,
    int* mlnor, int* mpris, int* nplay, int* nlnor, int* npris, int* bldat, int* lopen, int* lclose,
    double* blsim, double* blnor, int* blcob, int* blpris, int* bllnk, int* blnxt, int* blprv,
    double* blsiz, double* blfac, double* rface, int* colpoi, int* coltet, int* colfac,
    double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
    int* ledg3, double* vedge, double* vedg1, double* mettmp, int* iback, int* npoib, int* nboub,
    int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb, int* lfasb, int* fsufb,
    double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni,
    double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh,
    int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta, int* locta,
    double* rocta, double* comin, double* cosca, double* ocbox, int* npobk, int* nelbk, int* nfabk,
    double* coobk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
    int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk);

}  // extern "C"

namespace dravik::detail {

// A layer may close up without a fault of topology where its columns cannot follow the
// boundary: tetrahedra the input door would refuse as flat or inverted end the run with code 4,
// naming layer ilay; dead slots are skipped. So do tetrahedra thinner than any sound column
// gives, said as a layer that does not fit (where walls meet when walls_meet), except those
// flagged in later(nelem), when given: thin ones the next layer reaches.
void refuse_flat_layer(int ilay, int nelem, const int* intmat, const double* coord, bool walls_meet,
                       const unsigned char* later = nullptr);

// One new volume domain per layer, tagged as under construction: reflay(k) = ndomn + k. A
// count below 1 ends the run with code 14, more domains than mdomn with code 5.
void reserve_layer_domains(int nlayer, int* ndomn, int mdomn, int* tagvol, int* reflay);

// What the layer loop holds beside the view and the layer arrays.
struct PrismState {
  int nlayer = 0;        // layers, their domains already reserved in g.reflay
  LayerGrowth g;         // arrays, reflay, ilayer, bldno; g.blref reads blref
  int* blref = nullptr;  // per surface, the generator's flags, written here
  double* metfd = nullptr;
};

// Every layer in turn: normals, extrusion, optional angle freeze, insertion and statistics,
// until the last layer or the first that adds no vertex.
void grow_prism_layers(MeshView& v, const LinesSurfaces& lines, PrismState& p);

// What the interface work after the insertion reads beside the view and the layer state.
struct LayerInsertion {
  int* nlayer = nullptr;
  double* sizlay = nullptr;  // layer heights
  int* irefnew = nullptr;
  double* hmin = nullptr;
  double* disbk = nullptr;  // wall distance of the background vertices
  int crowded = 0;          // columns the extrusion stopped short of another boundary
};

// Inserts the extruded vertices of layer ilayer kind after kind, then the optional interface work
// and the statistics. A layer most of whose columns cannot grow is said not to fit; it then ends
// the run, or, when room is given, sets it false and returns.
void insert_layer(MeshView& v, const LinesSurfaces& lines, const LayerGrowth& g,
                  const LayerInsertion& s, bool* room = nullptr);

}  // namespace dravik::detail
