// Remeshing of every boundary line of the mesh to unit length in the metric: each line taken
// from the boundary-edge hash, fitted with its spline, measured, cut (a periodic slave from its
// master's points) and carried into the surface and volume mesh. Kernel routine, arguments by
// address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Acts only when iopt(87) is 1. Line edges go into inpoed(4, medge) with their references
   (ledg1), types (ledg2) and visit stamps (ledge); metlin(6, *) receives the metric the lines
   are measured in. Diagnostic files ("line0", "line" and the periodic slaves' lines) only at
   verbosity iopt(71) >= 2. */
void kr_fradapline(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                   int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                   double* metsrf, double* metlin, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, int* nsurf, int* tagsrf, int* fxsrf, int* nline,
                   int* taglin, const int* mdomn, int* ndomn, int* tagvol, int* iblmet, int* colpoi,
                   int* coltet, int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb,
                   int* np2ed, double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb,
                   int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni,
                   double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
                   int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nbobk,
                   int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
                   double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                   int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* medge,
                   int* inpoed, int* ledge, int* ledg1, int* ledg2, int* imem);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// kr_fradapline over a pass's view, the line edges in v.edges with room medge; metlin null
// gives the call its own line metric.
void remesh_lines(MeshView& v, double* metlin, int medge, int* imem);

}  // namespace dravik::detail
#endif
