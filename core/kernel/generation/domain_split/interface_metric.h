// The metric of a sub-domain's interface (the boundary faces of reference itfref that it shares
// with its neighbours) frozen before a sub-domain is remeshed and restored after, so that the
// remeshing passes leave that surface as it is. Kernel routines: every argument by address,
// 1-based arrays; metrics m11 m12 m13 m22 m23 m33.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* At every surface vertex of reference itfref (bconi(4) = 2, bconi(5) = itfref): met becomes
   (1/1.2)^2 times the velem-weighted log-Euclidean mean of the unit metrics of the tetrahedra
   around it that hold an interface vertex among their first three. A vertex with no such
   tetrahedron keeps its metric. metitf (6 per vertex) and vpoin are scratch. Prints the count. */
void kr_parasetitfmet(const int* itfref, const int* ndimn, const int* nnode, const int* nconi,
                      const int* npoin, const int* nboun, const int* nelem, const double* coord,
                      double* met, double* metitf, const int* bconi, double* vpoin,
                      const int* intmat, const double* velem, int* mark, int* pmark);

/* At every interface vertex: met becomes the background metric (metbk holds logarithms) of the
   nearest vertex of its background face bconi(6), the later one on a tie. A face outside
   1..nfabk leaves the metric as it is and is not counted. Prints the count. */
void kr_pararesitfmet(const int* itfref, const int* ndimn, const int* nnode, const int* nconi,
                      const int* npoin, const int* nboun, const double* coord, double* met,
                      const int* bconi, const int* npobk, const int* nfabk, const double* coobk,
                      const double* metbk, const int* bfabk);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The two steps over the records; each returns the number of vertices it set.
int freeze_interface_metric(int itfref, const ReadOnly<VolumeMesh>& mesh,
                            const ReadOnly<Boundary>& bnd, const ReadOnly<Measures>& meas,
                            Metric& metric, VertexWork& work, Stamps& stamps);
int restore_interface_metric(int itfref, const ReadOnly<VolumeMesh>& mesh,
                             const ReadOnly<Boundary>& bnd, Metric& metric,
                             const ReadOnly<BackgroundMesh>& bkm);

}  // namespace dravik::detail
#endif
