// Internal to the cavity reductions: whether a tetrahedron joining the new point to a face of
// the cavity boundary is acceptable under the cavity operator's options. Every reduction
// judges with these, so that they agree on which cavities the operator may be handed.
#pragma once

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/quality/tet_kernels.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/cavity_faces.h"

namespace dravik::detail {

struct ReductionOptions {
  double qemax;
  int remsliver;
  double angsliver;
  int norempts;
  int noremconspts;
  double remhtar;
};

inline ReductionOptions reduction_options(const int* niopt, const int* iiopt, const double* diopt) {
  return {insgetqemax(niopt, iiopt, diopt),        insgetremsliver(niopt, iiopt, diopt),
          insgetangsliver(niopt, iiopt, diopt),    insgetnorempts(niopt, iiopt, diopt),
          insgetnoremconspts(niopt, iiopt, diopt), insgetremhtar(niopt, iiopt, diopt)};
}

// Four dihedral angles of cosine above angsliver and two below -angsliver (with the inward
// normals: four normal products below -angsliver, two above).
inline bool is_sliver(const int* tet, int npoin, const double* coord, double angsliver) {
  double ledge[18], lnorm[12];
  gettetedg(ledge, tet, &npoin, coord);
  gettetnrmunit(lnorm, ledge);
  int nneg = 0, npos = 0;
  for (int e = 0; e < 6; ++e) {
    const double* a = lnorm + 3 * (kernel::ed2fa[e][0] - 1);
    const double* b = lnorm + 3 * (kernel::ed2fa[e][1] - 1);
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    nneg += d < -angsliver;
    npos += d > angsliver;
  }
  return nneg == 4 && npos == 2;
}

// Whether the tetrahedron built on a face of K (quality qk) is unacceptable.
inline bool bad_joined_tet(const ReductionOptions& o, int ndimn, int nnode, int npoin,
                           const int* tet, const double* coord, const double* met, double qk,
                           double htar2) {
  double v6 = 0, h2 = -1;
  int flag = 0;
  if (o.qemax > 0) {
    const int icrit = 1;
    double q = 0;
    qualtet0(&ndimn, &nnode, &npoin, tet, coord, met, &v6, &q, &h2, &flag, &icrit, &htar2);
    // Worse than the tetrahedron it replaces and than the bound: both, not either.
    if (q > qk && q > o.qemax) return true;
  } else {
    const JoinedTet t = joined_tet_volume(ndimn, nnode, npoin, tet, coord, htar2);
    v6 = t.v6;
    flag = t.iroff;
    h2 = t.h2;
  }
  if (o.remhtar > 0 && h2 < o.remhtar) flag = 1;
  if (v6 > 0 && flag == 0 && o.remsliver == 1 && is_sliver(tet, npoin, coord, o.angsliver))
    return true;
  return v6 <= 0 || flag != 0;
}

}  // namespace dravik::detail
