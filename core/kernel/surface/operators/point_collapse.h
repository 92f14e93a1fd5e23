// Removal of boundary surface points by collapse: the ball of the point (its boundary faces and
// the tetrahedra around it) is handed to the cavity operator with the neighbour onto which the
// point collapses best, which reconnects the ball to that neighbour and deletes the point.
//
// Kernel routines, every argument by address, arrays 1-based; the background-surface group
// (npoib .. bhacb) is that of geometry_normals.h, the background-volume group (npobk .. fmrbk)
// that of steiner_points.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Removes the surface and inter-process points of lprem(1:nprem) that are not constrained
   (conpo 0) and whose base face base(ip) is live (a deleted one sets base(ip) to 0), each onto
   the target kr_bestcoll chooses (approximation target dopt(84)), through the cavity operator
   with conpo as the point constraints and, when that refuses, a Steiner point (kr_insteiner3).
   A point whose ball cannot be gathered, touches a protected domain (tagvol of its colour not 1)
   or a fixed surface is left and not counted. A point without target or whose collapse failed
   counts in nrej, a failure also in mrger(code) when 1 <= code <= merror. A removal counts in
   nrem and nop, sets lpoin(target) = target, makes the new faces the base of their vertices and
   appends them to lffro (capacity mface, compacted first when short). imem = 1, the removal
   stopping there, when the cavity operator runs out of memory or the front cannot take the new
   faces. icrit is set to 1. A broken boundary-edge hash after a removal ends the run with code 8
   (dumps "surf-remsrf.solb" / "surf-remsrf.meshb" only with the kernel debug flag). iblmet and
   iback are not read. */
void remsrfpoin1(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, const int* conpo, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* met, double* velem, double* qelem, double* helem, double* aface, double* qface,
    const int* nsurf, const int* fxsurf, const int* ndomn, const int* tagvol, int* icrit,
    const double* htar2, const int* iblmet, int* colpoi, int* coltet, const int* nprem,
    const int* lprem, const int* iback, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
    const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
    const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb, int* nrem, int* nop,
    int* nrej, const int* merror, int* mrger, int* nffro, int* lffro, const int* npobk,
    const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
    const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
    const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, int* imem);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/surface/operators/edge_operators.h"

namespace dravik::detail {

// remsrfpoin1's points and results: the points lprem(1:nprem) with their constraints conpo, the
// height target, and the counts, error tallies mrger(1:merror), icrit and imem it writes.
struct CollapseRemoval {
  const int* conpo = nullptr;
  int nprem = 0;
  const int* lprem = nullptr;
  double htar2 = 0;
  int merror = 0;
  int* mrger = nullptr;
  int *nrem = nullptr, *nop = nullptr, *nrej = nullptr, *icrit = nullptr, *imem = nullptr;
};
// remsrfpoin1 over its records: m's lists hold the front (nffro, lffro), lines the surfaces,
// domains and fixed-surface marks.
void collapse_surface_points(const StepMesh& m, const ReadOnly<LinesSurfaces>& lines,
                             const ReadOnly<BackgroundSurface>& back,
                             const ReadOnly<BackgroundMesh>& bkm, const CollapseRemoval& r);

}  // namespace dravik::detail
#endif
