// Coarsening of a surface by collapse: each listed surface point is collapsed onto one of the
// ends of its surface edges, tried in turn along its ring, through the cavity operator with the
// caller's option record. The front comes back holding exactly the faces the collapses made.
//
// Kernel routine, every argument by address, arrays 1-based; the background-surface group
// (npoib .. bhacb) is that of geometry_normals.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Removes the points lprem(1:nprem) that are surface or inter-process points (kind 2 or 3)
   with a live base face base(ip) that holds them (otherwise base(ip) = 0 and the point is left),
   whose volume ball lies in adaptable domains (tagvol 1), each onto the first neighbour of its
   ring, taken with a stride (2 up to 20 neighbours, npsup/10 beyond), whose new faces keep the
   geometric approximation (not below the old one, or at least 0.7). A removal adds 1 to nop and
   the points the operator left dead to nrem, sets lpoin(target) = target, base(ip) = 0, and
   appends the new faces to lefro (reset on entry, capacity mface, compacted when short) as the
   base of their vertices. A point whose last neighbour tried failed in the cavity operator adds 1
   to nrej and to mrger(code) when 1 <= code <= merror. When htar2 > 0 the record's height target
   becomes min(htar2, helem over the ball), -1 for an empty ball. Prints " nrem ,nrej ". nfree,
   lfree, gerbk, iblmet and memspa are not read; icomp is set to 0; imem is the operator's.
   imem = 1 also when the front cannot take new faces, the removal stopping there. */
void remsrfpoin0(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* niopt, int* iiopt,
                 double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, double* velem, double* qelem, double* helem,
                 double* aface, double* qface, const int* nsurf, const int* fxsurf,
                 const int* ndomn, const int* tagvol, int* icrit, const double* htar2,
                 const int* nprem, const int* lprem, const int* iblmet, int* colpoi, int* coltet,
                 int* nefro, int* lefro, int* nfree, int* lfree, int* nrem, int* nop, int* nrej,
                 const int* merror, int* mrger, int* gerbk, const int* npoib, const int* nboub,
                 const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb,
                 const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                 const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
                 int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
                 const int* nnoeh, const int* inpohb, const int* bhacb, int* memspa, int* icomp,
                 int* imem);

#ifdef __cplusplus
}

#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace dravik::detail {

// The points to remove and where the removal reports: the front it refills, its counters and
// failure histogram, and the memory status of the cavity operator.
struct CoarseningList {
  int nprem = 0;
  const int* lprem = nullptr;
};
struct CoarseningTally {
  int *nrem = nullptr, *nop = nullptr, *nrej = nullptr;
  int merror = 0;
  int* mrger = nullptr;
  int* imem = nullptr;
};
// What bounds the removal: the surfaces the operator protects and the adaptable domains.
struct CoarseningBounds {
  const int *nsurf = nullptr, *fxsurf = nullptr, *ndomn = nullptr, *tagvol = nullptr;
  double htar2 = 0;
};

// remsrfpoin0 over its records: the front is m.lists (nffro, lffro), reset and refilled.
void remove_points_by_collapse(const StepMesh& m, const int* niopt, int* iiopt, double* diopt,
                               const BackSurface& bs, const CoarseningBounds& lim,
                               const CoarseningList& list, const CoarseningTally& t);

// The step between the ring neighbours a removal tries (psupo(1), psupo(1 + stride), ...): every
// second one on a small ring, about ten of them on a large one.
constexpr int collapse_ring_stride(int npsup) { return npsup <= 20 ? 2 : npsup / 10; }

}  // namespace dravik::detail
#endif
