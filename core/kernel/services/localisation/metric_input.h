// A metric given on another tetrahedral mesh (a mesh file and its metric file found from one
// base name) folded into the metric of the working mesh: every working vertex is located in
// that mesh, the four vertex metrics of its tetrahedron are interpolated at it (mean of the
// logarithms with the renormalised absolute barycentric coordinates), and its own metric
// becomes the intersection of the two. Kernel routine, every argument by address, the length
// of the name passed by value last.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* met(nnmet, mpoin) is intersected in place, mettmp receives the interpolated metric (I / hmax^2
   with hmax = dopt(20) where the vertex has no tetrahedron or vanishing coordinates, met then
   unchanged). inpoed, ledge, ledg1 and ledg2 (medge entries each) are work: ledg2 ends with the
   tetrahedron of each vertex. ierro = 1, met and mettmp unchanged, when a file cannot be read,
   when the background has more vertices (or the mesh more vertices) than medge, or when a part
   of the mesh does not overlap the background. The background arrays live for the call only. */
void kr_itpmet(const char* name, const int* nopt, const int* iopt, const double* dopt,
               const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* nnmet, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, const int* npoin, const int* nelem, const int* nface,
               const int* nboun, const double* coord, const int* intmat, const int* esuel,
               const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
               const double* bconr, const int* lpoib, int* base, const int* lpoin, int* pmark,
               int* tmark, int* fmark, int* mark, double* met, double* mettmp, const int* medge,
               int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ierro, int len);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kr_itpmet over records: the metric of the mesh file `name` (len characters, extension
// stripped) folded into metric.met, the interpolated one left in metric.mettmp; 0, or 1 after
// the reported failure.
int interpolate_metric_file(const char* name, int len, const ReadOnly<Options>& opt,
                            const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                            const Metric& metric, const Stamps& stamps, const EdgeWork& edges);

// Locates the working vertices in the background bk (kr_findbk: stack ledg1, tetrahedron of each
// vertex in ledg2, tags lptag) and folds bk's metric metbk(6, npobk) into metric.met as
// kr_itpmet does: mettmp the interpolated metric, met its intersection with it. 1, nothing
// folded, when a part of the mesh does not overlap bk; 1 as well when a vertex lies in no
// tetrahedron of bk (its mettmp I / dopt(20)^2, its met left as it was).
int fold_background_metric(const ReadOnly<BackgroundMesh>& bk, const double* dopt,
                           const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                           const Stamps& stamps, int* lptag, const Metric& metric,
                           const EdgeWork& edges);

}  // namespace dravik::detail
#endif
