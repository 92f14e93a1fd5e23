/* One anisotropic metric from the solution fields of the working mesh: the Lp metric of each
   field's adaptation variable (or of the Euler fluxes, code 33), intersected into the caller's
   metric, then scaled to the target complexity when several fields were combined. Kernel
   routine: every argument by address, arrays 1-based and column-major. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Field i has the variable code luref(i): below 0 the raw component -luref(i) of
   unkno(netot, npoin) relative to ruref(i) (a derived variable when past netot); 0 to 30 and
   101 to 298 the derived variables of a flow solution; 33 the Euler fluxes. Another code ends
   the run with the usage exit (15).

   met(6, npoin) holds a valid metric on entry and the intersection with every field's metric
   on return. field, gradf(ndimn, *), hessf(6, *), mettmp(6, *) hold the last field's
   variable, gradient, Hessian and metric; vedge, vedg1 are work over the vertices. Before the
   loop the vertices of the domains whose Hessian is discarded and of the wall band (dispw
   within dopt(64) dopt(65)) are listed in ledg2 and the edges of their elements written in
   inpoed behind the nedge existing ones (nedge is not changed); base, pmark, tmark, ledg1 and
   ledg3 are overwritten and mark grows by one (and by what each field's metric takes). Not
   read: mpoin, melem, mface, mboun, fsufa, nline, lpoin, surfmet, vpoi1, ledge, colpoi,
   chrbx. */
void kr_fields2met(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                   const int* nuref, const int* luref, const double* ruref, const int* nhrbx,
                   const int* lhrbx, const double* chrbx, int* ndimn, const int* nnode,
                   const int* nconi, const int* nconr, const int* nnmet, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, const int* nboun, double* coord, int* intmat, const int* esuel,
                   int* bface, int* lfasu, const int* fsufa, const double* rface, const int* bconi,
                   const double* bconr, const int* nline, const int* nsurf, const int* ndomn,
                   const int* bsurf, const int* lpoib, int* base, const int* lpoin, int* pmark,
                   int* tmark, const int* fmark, int* mark, const int* ntype, const int* neqns,
                   const int* netot, const int* nttur, const double* unkno, const double* untur,
                   double* field, double* gradf, double* hessf, double* met, const double* surfmet,
                   const double* vpoin, const double* vpoi1, const int* medge, const int* nedge,
                   int* inpoed, const int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge,
                   double* vedg1, const int* colpoi, const int* coltet, const double* dispw,
                   const int* facwp, double* grapw, double* hespw, double* mettmp);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/metric/estimate/lp_driver.h"

namespace dravik::detail {

// How a gradation grows sizes: the factor, the passes, the law, the factor's growth a pass.
struct Grading {
  double factor;
  int sweeps, law;
  double growth;
};

// The gradation of a metric of solution fields when the run asks for none as tight: a factor of
// 1.8 (50 passes, the factor 0.05 larger each pass), before the walls' sizes join it; the run
// then brings it back to its complexity. At 3 a box under a steep front at -c 30000 kept twice
// the worst element it had before wall vertices kept their own Hessians; at 5 a thin slab's
// cycles still reached 700; at 2 and above, once brought back to the complexity, a 10 degree
// edge's tetrahedra passed 10. The sizes grow in the metric's own space (law 2), keeping the
// anisotropy the fields ask for: grown in the mixed space the front's sizes turn round with
// distance (worst 13 on that edge where the ungraded metric gave 8, a part's wall 16 for 11);
// grown with the physical distance (law 1) a run took up to 77 % more vertices.
inline constexpr Grading kFieldGradation{1.8, 50, 2, 0.05};

// What the estimate writes of the solution's arrays and the wall map's recovery: the field and
// its gradient, grapw(3, *) and hespw(6, *).
struct FieldWork {
  double *field = nullptr, *gradf = nullptr, *grapw = nullptr, *hespw = nullptr;
};

// kr_fields2met over records: metric.met intersected with the metric of every field of sol
// (whose field and gradient are written through `work`); metric.hessf and metric.mettmp hold
// the last field's Hessian and metric. izor is the handle, which the per-field option lookups
// take writable; `hook` the mesh the user's Hessian hook receives. Reads lines.nsurf, ndomn,
// bsurf, meas.coltet, wall.vpoin, dispw, facwp and the edges inpoed(2, nedge); writes the
// correction edges behind them (room edges.medge), edges.ledg1, ledg2, ledg3, vedge, vedg1 and
// stamps.base, pmark, tmark, mark.
void fields_to_metric(int64_t* izor, const ReadOnly<Options>& opt, const ReadOnly<Solution>& sol,
                      const ReadOnly<VolumeMesh>& mesh, const HessianHook& hook,
                      const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                      const Stamps& stamps, const Metric& metric, const EdgeWork& edges, int nedge,
                      const ReadOnly<Measures>& meas, const ReadOnly<VertexWork>& wall,
                      const FieldWork& work);

}  // namespace dravik::detail
#endif
