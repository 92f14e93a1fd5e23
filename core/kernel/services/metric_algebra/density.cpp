#include "core/kernel/services/metric_algebra/density.h"

#include <cmath>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_kernels.h"

namespace {

using dravik::ffmt::List;

}  // namespace

extern "C" {

double getdet3(const double* met) { return dravik::detail::packed_det(met); }

double metdens(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
               const int* nelem, const int* nface, const int* intmat, const int* bface,
               const int* lfasu, const double* coord, const double* unggp) {
  if (*nelem <= 0)
    return metdenssurf(ndimn, nnode, nnmet, npoin, nface, bface, lfasu, coord, unggp);
  const auto tet = dravik::table(intmat, *nnode, *nelem);
  const auto m = dravik::table(unggp, *nnmet);
  double dens = 0.0;
  // Deleted slots keep stale vertex numbers until compaction: they are not part of the mesh.
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    const int* v = tet.col(ie);
    double s = 0.0;
    for (int k = 0; k < 4; ++k) s += std::sqrt(std::fabs(getdet3(m.col(v[k]))));
    double ledge[18];
    gettetedg(ledge, v, npoin, coord);
    dens += s * (1.0 / 24.0) * std::fabs(gettetmap(ledge));
  });
  return dens;
}

double metdenssurf(const int* ndimn, const int* nnode, const int*, const int* npoin,
                   const int* nface, const int* bface, const int*, const double* coord,
                   const double* met) {
  (List() << " Computing surface density ").write();
  const auto fac = dravik::table(bface, *nnode, *nface);
  const double third[3] = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}, eps = 1e-15;
  const int three = 3;
  double area = 0.0, dens = 0.0;
  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    double nrm[3], air = 0.0, mb[6];
    int ierro = 0;
    getnrm2(ndimn, nnode, npoin, coord, fac.col(f), nrm, &air, &eps, &ierro);
    if (ierro != 0) return;
    interpmet(npoin, &three, fac.col(f), met, third, mb);
    double frame[9];
    frenet3(nrm, frame);
    const double a = tumu3(frame + 3, mb), b = tumv3(frame + 3, mb, frame + 6),
                 c = tumu3(frame + 6, mb);
    area += air;
    dens += std::sqrt(std::fabs(a * c - b * b)) * air;
  });
  (List() << " total air " << area << dens).write();
  return dens;
}

void kr_normalizemetdens(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                         const int* nelem, const int* nface, const int* intmat, const int* bface,
                         const int* lfasu, const double* coord, double* met, const double* cmp) {
  const double dens =
      metdens(ndimn, nnode, nnmet, npoin, nelem, nface, intmat, bface, lfasu, coord, met);
  (List() << " normalizedensity input density   : " << dens).write();
  // No density (an empty mesh, a null metric): no factor reaches the target.
  if (!(dens > 0.0) || !std::isfinite(dens)) {
    (List() << "  ## WARNING: NORMALIZEDENSITY: NO DENSITY TO SCALE, METRIC UNCHANGED ").write();
    return;
  }
  const double factor = *nelem > 0 ? std::pow(*cmp / dens, 2.0 / 3.0) : *cmp / dens;
  auto m = dravik::table(met, *nnmet);
  for (int ip = 1; ip <= *npoin; ++ip)
    for (int s = 1; s <= 6; ++s) m(s, ip) *= factor;
  const double out =
      metdens(ndimn, nnode, nnmet, npoin, nelem, nface, intmat, bface, lfasu, coord, met);
  (List() << " normalizedensity output density  : " << out).write();
}

}  // extern "C"
