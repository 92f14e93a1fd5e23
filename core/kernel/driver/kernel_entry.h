// The kernel entry of a run: the kernel mesh initialised, then either a one-shot mode or the
// full road (surface metric, its intersection into the boundary metric, optional volume
// generation, the adaptation loop). Every run driver calls it once; counts and arrays are
// bound to the mesh record's own fields, so what the kernel changes lands in the record.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Arguments by address; the lengths of inpnam and outnam come last, by value. iopt(72) >= 1
   stops after the initialisation; iopt(75) 1..4 selects a one-shot mode (modes this build
   lacks end with code 15); imod 2 sets iopt(10) to 0 and iopt(40) to 3; zero process and
   chunk counts of mpp_info become 1. Work arrays that cannot be allocated end with code 5.
   At verbosity 3 the input and the surface metric are written to main.in.*, field.solb,
   debug.cdl.meshb and surf.*. Never pauses. */
void kr_main(int64_t* izor, int64_t* ipar, int* imod, int* isrf, const char* inpnam,
             const char* outnam, int* ndimn, int* nnode, int* nconi, int* nconr, int* nopt,
             int* iopt, double* dopt, int* mpoin, int* melem, int* mface, int* mboun, int* medge,
             int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
             int* bface, int* fsufa, int* lfasu, double* rface, int* bconi, double* bconr,
             int* base, int* lpoib, int* lpoin, int* mark, int* pmark, int* lelem, int* lface,
             int* colpoi, int* coltet, int* npoli, int* nstol, int* nline, int* nstos, int* nsurf,
             int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf, int* tagsrf, int* blref,
             int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol, int* nuref, int* luref,
             double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns,
             int* netot, int* nttur, double* unkno, double* untur, double* field, double* dispw,
             int* nnmet, double* gradf, double* usrmet1, double* usrmet2, double* usrmet3,
             int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2, double* velem,
             double* vele1, double* helem, double* aface, double* qface, int* nedge, int* inpoed,
             int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1,
             double* vpoin, double* vpoi1, int* iback, int* npoib, int* nboub, int* nfacb,
             int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb,
             int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb,
             int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
             int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta,
             int* locta, double* rocta, double* comin, double* cosca, double* ocbox, int* npobk,
             int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
             double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk,
             int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
             double* dirbk, int64_t inpnam_len, int64_t outnam_len);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// The road of the entry: kr_main's; the second-order entry's (kr_mainp2); or kr_main's with the
// local-work-space loop in place of kr_lpadap, which a host may substitute for it.
enum class EntryRoad : int { kMain, kSecondOrder, kMainWithLocalWorkLoop };

// The driver's own arguments of a run: the option record's handle, the mode (2 a layer run
// that takes no metric from fields), and the input and output names with their lengths.
struct RunArguments {
  int64_t* ipar = nullptr;
  int imod = 0;
  const char* inpnam = nullptr;
  int64_t inpnam_len = 0;
  const char* outnam = nullptr;
  int64_t outnam_len = 0;
  // The second-order entry: the curved boundary's surface metric when nnop2 > 0 (else the
  // linear one), and the second-order loop over the faces' nodes bfaho.
  EntryRoad road = EntryRoad::kMain;
  int nnop2 = 0;
  int* bfaho = nullptr;
};

// kr_main over records. `view` is the run's mesh state without the work the entry allocates
// (metric.mettmp, metric.iblmet, work.facwp and the layer's nfabo, bfabo, fsubo); bkm is the
// writable form of *view.bkm, which the adaptation loop rebuilds; `lines` is the writable form
// of view.lines, for the roads that name surfaces and reserve layer domains.
void kernel_entry(MeshView& view, LinesSurfaces& lines, BackgroundMesh& bkm,
                  const RunArguments& run);

}  // namespace dravik::detail
#endif
