/* The metric of one scalar vertex field by the Lp error estimate: recovery of its gradient and
   Hessian (or the exact ones of an analytic test function), the boundary corrections and the
   user hook "hackhess" on the Hessians, the vertex volumes, and the Lp builder. Kernel
   routines: every argument by address, arrays 1-based and column-major; Hessians and metrics
   packed (h11 h12 h13 h22 h23 h33), 6 a vertex (nnmet is 6). */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* unggp(nnmet, npoin) = the Lp metric of unkno(npoin); grads(ndimn, *) and d2dep(nnmet, *) the
   gradient and Hessian used, d0dep the volume attached to each vertex (a quarter of each live
   tetrahedron, or a third of each live boundary triangle without tetrahedra); d2dea is work.
   base is cleared. The boundary-layer vertices lpcor(1:npcor) get their Hessians rebuilt from
   outside over the edges inpoc(2, necor) (hessblcor). mark grows by one, or two when the
   normal correction runs (dopt(66) > 0). csurf, usrhmin, usrgra, esuel, dobox, poids, fmark,
   tmark and nsurf are not read. */
void getmetlp(int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ihess,
              const double* lpnrm, const double* lperr, const double* lpcmp, const double* csurf,
              const double* usrhmin, const double* usrhmax, const double* usrgra, const int* aniso,
              int* ndimn, const int* nnode, const int* nnmet, const int* nconi, const int* nconr,
              int* nelem, int* npoin, const int* nboun, int* nface, const int* nedge, double* coord,
              const int* lpoib, const int* bconi, const double* bconr, int* intmat,
              const int* esuel, int* bface, int* lfasu, const double* rface, const int* inpoed,
              const double* unkno, double* grads, double* d2dep, double* unggp, double* d0dep,
              double* d2dea, const int* dobox, const double* poids, int* base, int* mark,
              int* pmark, const int* fmark, const int* tmark, const int* nsurf, const int* bsurf,
              const int* npcor, const int* lpcor, const int* necor, const int* inpoc,
              const double* dispw, const int* facwp, double* grapw, double* hespw);

/* inphes += factor (n.H.n) n n^T for the unit normal pnorm(3): the second derivative along n
   becomes (1 + factor) times its value. A normal whose squared length is off 1 by more than
   1e-6 leaves the Hessian as it is. idiag is not read. */
void kr_scalesrfhessian(const int* idiag, const double* factor, const double* pnorm,
                        double* inphes);

/* Rebuilds the Hessians d2dep(6, *) of the listed vertices lpcor(1:npcor) from the vertices
   outside the list, over the edges inpoed(2, nedge): fed through the wall faces facwp of the
   outside ends, spread along the wall (dispw <= 0) and then into the layer. d0dep (flags)
   and d2dea (counters) are work over all vertices; mark grows by one. ndimn, nelem, nface,
   coord, intmat and rface are not read. */
void hessblcor(const int* ndimn, const int* npoin, const int* nelem, const int* nedge,
               const int* nface, const double* coord, const int* intmat, const int* inpoed,
               const int* bface, const double* rface, const int* npcor, const int* lpcor,
               double* d2dep, double* d0dep, double* d2dea, const double* dispw, const int* facwp,
               int* mark, int* pmark);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The Lp estimate's choices: the Hessian method (KRO_HESS_GIVEN: d2dep holds it already), the
// norm, the error or complexity target (an error wins), the largest size, the anisotropy and
// the largest size ratio asked (below 1: the builder's own).
struct LpChoice {
  int ihess = 0;
  double norm = 0.0, error = 0.0, complexity = 0.0, hmax = 0.0;
  int aniso = 0;
  double ratio = 0.0;
};

// The floor on a vertex's eigenvalue ratio that the Lp metric of a field keeps: 1 for an
// isotropic metric, 1 / ratio^2 for a ratio asked, else the builder's own for tetrahedra or
// for triangles.
double lp_ratio_floor(const LpChoice& lp, bool tetrahedra);

// The working mesh as the user's Hessian hook "hackhess" receives it: writable, since the hook
// is free to change it. The same arrays as the estimate's read-only mesh and boundary.
struct HessianHook {
  int *npoin = nullptr, *nelem = nullptr, *nface = nullptr;
  double* coord = nullptr;
  int *intmat = nullptr, *bface = nullptr, *lfasu = nullptr;
};

// One field's estimate: the field, and what it writes: its gradient grads(ndimn, *), its
// Hessian d2dep(6, *), its metric unggp(6, *), the vertex weights d0dep and the work d2dea;
// grapw(3, *) and hespw(6, *) for the recovery over the wall map.
struct FieldEstimate {
  const double* unkno = nullptr;
  double *grads = nullptr, *d2dep = nullptr, *unggp = nullptr, *d0dep = nullptr, *d2dea = nullptr,
         *grapw = nullptr, *hespw = nullptr;
};

// The wall band whose Hessians are rebuilt from outside: the vertices lpcor(1:npcor) and the
// edges inpoc(2, necor) that feed them.
struct HessianCorrection {
  int npcor = 0;
  const int* lpcor = nullptr;
  int necor = 0;
  const int* inpoc = nullptr;
};

// getmetlp over records: est.unggp = the Lp metric of est.unkno. Reads opt.iopt, opt.dopt,
// edges.inpoed(2, nedge), the boundary's faces, links and vertex records, lines.nsurf and
// lines.bsurf, wall.dispw and wall.facwp; writes stamps.base, stamps.pmark and stamps.mark.
void field_lp_metric(const ReadOnly<Options>& opt, const LpChoice& lp,
                     const ReadOnly<VolumeMesh>& mesh, const HessianHook& hook,
                     const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                     const Stamps& stamps, const ReadOnly<EdgeWork>& edges, int nedge,
                     const HessianCorrection& cor, const ReadOnly<VertexWork>& wall,
                     const FieldEstimate& est);

}  // namespace dravik::detail
#endif
