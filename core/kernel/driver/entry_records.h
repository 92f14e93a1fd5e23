// The records an exported entry of the driver fills from its argument list, one builder a
// family: kr_main's (with its second-order twin) and kr_lpadap's (with its second-order and
// local-work-space twins). The entries stay thin: each builds its records and hands them on.
// Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/driver/kernel_entry.h"

namespace dravik::detail {

// The run's view and, beside it, the writable forms of the line tables and of the background
// mesh, which the loop rebuilds. The view points at the background records held here: a record
// is built in place and never copied.
struct EntryRecords {
  EntryRecords(const EntryRecords&) = delete;
  EntryRecords& operator=(const EntryRecords&) = delete;

  ReadOnly<BackgroundSurface> back;
  BackgroundOctree octree;
  BackgroundMesh bkm;
  ReadOnly<BackgroundMesh> bkm_read;
  LinesSurfaces lines;
  MeshView view;

 protected:
  // The line tables (blref is the layer's), then the background surface, its octree and the
  // background mesh: every argument list of the driver hands them in this order.
  EntryRecords(int* npoli, int* nstol, int* nline, int* nstos, int* nsurf, int* llin1, int* llin2,
               int* lsur1, int* lsur2, int* bsurf, int* tagsrf, int* fxsurf, int* taglin,
               int* mdomn, int* ndomn, int* tagvol, int* iback, int* npoib, int* nboub, int* nfacb,
               int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb,
               int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed,
               int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
               int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci,
               int* npocr, int* nocta, int* locta, double* rocta, double* comin, double* cosca,
               double* ocbox, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
               int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
               int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
               int* tmrbk, int* fmrbk, double* dirbk);
};

// kr_main's arguments but isrf and nedge, which it does not read, under the names the loop gives
// them (usrmet1 is met, usrmet2 metsrf, usrmet3 hessf, vele1 qelem, lelem tmark, lface fmark);
// the view without the work the entry allocates (kernel_entry). The second-order entry sets the
// road of `run`.
struct MainRecords : EntryRecords {
  MainRecords(int64_t* izor, int64_t* ipar, int* imod, const char* inpnam, const char* outnam,
              int* ndimn, int* nnode, int* nconi, int* nconr, int* nopt, int* iopt, double* dopt,
              int* mpoin, int* melem, int* mface, int* mboun, int* medge, int* npoin, int* nelem,
              int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
              int* fsufa, int* lfasu, double* rface, int* bconi, double* bconr, int* base,
              int* lpoib, int* lpoin, int* mark, int* pmark, int* tmark, int* fmark, int* colpoi,
              int* coltet, int* npoli, int* nstol, int* nline, int* nstos, int* nsurf, int* llin1,
              int* llin2, int* lsur1, int* lsur2, int* bsurf, int* tagsrf, int* blref, int* fxsurf,
              int* taglin, int* mdomn, int* ndomn, int* tagvol, int* nuref, int* luref,
              double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns,
              int* netot, int* nttur, double* unkno, double* untur, double* field, double* dispw,
              int* nnmet, double* gradf, double* met, double* metsrf, double* hessf, int* mesup,
              int* mfsup, int* esup1, int* fsup1, int* esup2, double* velem, double* qelem,
              double* helem, double* aface, double* qface, int* inpoed, int* ledge, int* ledg1,
              int* ledg2, int* ledg3, double* vedge, double* vedg1, double* vpoin, double* vpoi1,
              int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
              double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
              int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
              int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
              int* bhacb, int* npoci, int* npocr, int* nocta, int* locta, double* rocta,
              double* comin, double* cosca, double* ocbox, int* npobk, int* nbobk, int* nelbk,
              int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
              int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
              int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int64_t inpnam_len,
              int64_t outnam_len);

  RunArguments run;
};

// kr_lpadap's arguments but imod (not read), the name and its length; the twins' own ones
// (nnop2, bfap2) are the loop road's.
struct LoopRecords : EntryRecords {
  LoopRecords(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
              int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin,
              int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
              int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* npoli, int* nstol,
              int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2,
              int* bsurf, int* tagsrf, int* blref, int* fxsurf, int* taglin, int* mdomn, int* ndomn,
              int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
              int* mark, int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx,
              double* chrbx, int* ntype, int* neqns, int* netot, int* nttur, double* unkno,
              double* untur, double* field, double* gradf, double* hessf, double* met,
              double* metsrf, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge,
              int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, int* colpoi,
              int* coltet, double* velem, double* qelem, double* helem, double* aface,
              double* qface, double* rface, int* nfabo, int* bfabo, int* fsubo, double* dispw,
              int* facwp, int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2,
              double* mettmp, int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb,
              int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb,
              double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb,
              int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
              int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta,
              int* locta, double* rocta, double* comin, double* cosca, double* ocbox, int* npobk,
              int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
              double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk,
              int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
              double* dirbk);

  // The boundary-layer kind of the loop is its own.
  int iblmet = 0;
};

}  // namespace dravik::detail
