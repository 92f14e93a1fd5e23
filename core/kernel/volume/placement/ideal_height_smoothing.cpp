// A new position for a vertex: for every tetrahedron of its ball, the point at the height of
// the regular unit tetrahedron (in the metric) above the opposite face's centroid, the metric
// at that point re-interpolated from the background; the proposals averaged with weights that
// favour the worst tetrahedra.
#include <algorithm>
#include <cmath>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/volume/placement/placement.h"

namespace {

constexpr double kIdealHeight = 0.81649658092772;  // sqrt(2/3)
constexpr double kRelTol = 0.01;
constexpr int kMaxIter = 10;
constexpr double kWeightCap = 1e4;

}  // namespace

extern "C" {

void kr_optimsmooquanl(const int* nnode, const int* ndimn, const int* npoin, const int* nelem,
                       const double* coord, const double* met, const int* intmat,
                       const double* qelem, const int* ipoin, const int* nesup, const int* elsup,
                       const int* ilsup, double* coop, const int* npobk, const int* nfabk,
                       const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                       const int* intbk, const int* esubk, const double* metbk, int* gerbk,
                       int* tmrbk, int* marbk, int* ierro) {
  (void)nelem;
  (void)nfabk;
  (void)bfabk;
  (void)fsubk;
  const int ip = *ipoin, nd = *ndimn, nn = *nnode;
  const double* own = coord + static_cast<long>(nd) * (ip - 1);
  auto keep_own = [&] {
    for (int i = 0; i < 3; ++i) coop[i] = own[i];
    *ierro = 1;
  };
  *ierro = 0;
  coop[0] = coop[1] = coop[2] = 0.0;
  // Without a ball or with a flat face there is nothing to average: the vertex stays.
  if (*nesup <= 0) return keep_own();
  double wsum = 0.0;
  for (int i = 0; i < *nesup; ++i) {
    const int e = elsup[i], k = ilsup[i];
    const int* tet = intmat + static_cast<long>(nn) * (e - 1);
    int face[3];
    for (int v = 0; v < 3; ++v) face[v] = tet[dravik::kernel::lnofa[k - 1][v] - 1];
    double n[3];
    gnorfa(npoin, coord, face, n);
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) return keep_own();
    double c[3] = {0, 0, 0}, s3[6] = {0, 0, 0, 0, 0, 0};
    for (int v = 0; v < 3; ++v) {
      const double* x = coord + static_cast<long>(nd) * (face[v] - 1);
      const double* m = met + 6L * (face[v] - 1);
      for (int d = 0; d < 3; ++d) c[d] += x[d];
      for (int d = 0; d < 6; ++d) s3[d] += m[d];
    }
    double mtrial[6];
    for (int d = 0; d < 6; ++d) {
      s3[d] *= 0.25;
      mtrial[d] = met[6L * (ip - 1) + d];
    }
    for (double& x : c) x *= 1.0 / 3.0;
    double p[3];
    for (int it = 1; it <= kMaxIter; ++it) {
      double m[6];
      for (int d = 0; d < 6; ++d) m[d] = s3[d] + 0.25 * mtrial[d];
      const double s = tumu3(n, m);
      if (!(s > 0.0)) return keep_own();
      const double ratio = std::sqrt(s) / kIdealHeight;  // length of n in m over the target
      for (double& x : n) x /= ratio;
      for (int d = 0; d < 3; ++d) p[d] = c[d] + n[d];
      int inear = 0, ibdry = 0, ierr = 0;
      double bary[4];
      kr_search0(ndimn, nnode, ipoin, p, &gerbk[ip - 1], npobk, nelbk, coobk, intbk, esubk, tmrbk,
                 marbk, &inear, bary, &ibdry, &ierr);
      *ierro = ierr;
      if (ierr != 0 || ibdry != 0) {
        // Outside the background: the normal as it was before this iteration.
        for (int d = 0; d < 3; ++d) p[d] = c[d] + n[d] * ratio;
        break;
      }
      gerbk[ip - 1] = inear;
      const double bsum =
          std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]);
      for (double& b : bary) b = std::fabs(b) / bsum;
      const int four = 4;
      interpmetlog(npobk, &four, intbk + 4L * (inear - 1), metbk, bary, mtrial);
      if (std::fabs(ratio - 1.0) <= kRelTol) break;
    }
    const double w = std::min(qelem[e - 1], kWeightCap);
    for (int d = 0; d < 3; ++d) coop[d] += w * p[d];
    wsum += w;
  }
  if (!(wsum > 0.0)) return keep_own();
  for (int d = 0; d < 3; ++d) coop[d] /= wsum;
}

}  // extern "C"
