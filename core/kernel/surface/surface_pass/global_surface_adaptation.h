// Global surface adaptation: every free surface (tagged for adaptation, not a boundary-layer
// wall) is first coarsened, by collapsing the surface points at the ends of edges shorter than
// 0.71 in the metric and swapping faces, until a cycle removes nothing; the mesh is compacted;
// then each is regenerated frontally from the ridge lines and corners that bound it.
//
// Kernel routine, every argument by address, arrays 1-based; ledge and ledg1 hold at least
// mpoin entries. The background-surface group (npoib .. bhacb) is that of the view without the
// point to line-edge lists; the background-mesh group (npobk .. dirbk) that of the view.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* With iopt(80) < 1 or no boundary face only "  Surface Mesh adaptation skipped ". Otherwise
   sets fxsurf (0 free, 1 fixed; a free surface left without live face becomes fixed before the
   regeneration), coarsens (every surface point of the front when iopt(97) is 1), compacts
   (fastmsh3), reports the approximation at iopt(71) > 0, and regenerates each free surface that
   the periodic data do not mark (kr_cartsrf), the point filter emptied before each. The work
   arrays are the routine's own: a failed allocation ends the run with code 5. imem is set to 0
   and handed on. nunit, nline, bsurf, mdomn, rface, tolqua and gqmax are not read. */
void kr_adapsrfglo(int64_t* izor, int* nunit, int* nopt, int* iopt, double* dopt, int* ndimn,
                   int* nnode, int* nconi, int* nconr, int* mpoin, int* melem, int* mface,
                   int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                   int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                   double* bconr, int* nline, int* nsurf, int* bsurf, int* tagsrf, int* blref,
                   int* fxsurf, int* mdomn, int* ndomn, int* tagvol, int* lpoib, int* base,
                   int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                   double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, double* rface, double* tolqua, double* gqmax, int* iblmet,
                   int* colpoi, int* coltet, int* medge, int* inpoed, int* ledge, int* ledg1,
                   int* ledg2, double* vedge, int* iback, int* npoib, int* nboub, int* nfacb,
                   int* nedgb, double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb,
                   double* rfacb, int* inpoeb, int* ledgb, int* lpobb, int* bboni, double* bbonr,
                   int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh,
                   int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nbobk, int* nelbk,
                   int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
                   int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
                   double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int* imem);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// The short edges of a coarsening cycle over the front lefro(1:nefro): the pairs (face, local
// edge) in the columns 1 .. medge/2 of the view's inpoed, their lengths in vedge, the edge hash
// in the columns after them (heads ledg1, counters lpoin). Returns ierro of shodge3_fa.
int short_front_edges(MeshView& v, int nefro, const int* lefro, int* nesho);

// kr_adapsrfglo over a view (lines: the surface tags and fixed marks, the domains; layer: the
// wall references; edges: the work arrays).
void adapt_surfaces_globally(MeshView& v, int* imem);

// The global pass, the compaction and the quadrilaterals of triangle pairs (stored after the
// last boundary face, the count of faces unchanged).
void regenerate_and_recombine(MeshView& v, int* imem);

// The road of the sequencer after the boundary lines: the global pass, the compaction, the
// quadrilaterals of triangle pairs (stored after the last boundary face, the count of faces
// unchanged), the frontal smoothing when iopt(53) is 1 (with the quality bounds tolqua, gqmax)
// and, when iopt(52) is 1, the face swaps of the tagged surfaces, the others frozen.
void finish_global_surface_road(MeshView& v, double tolqua, double gqmax, int* imem);

}  // namespace dravik::detail
#endif
