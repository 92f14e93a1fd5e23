#include "core/kernel/metric/mapped_surface.h"

#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/metric/surface_frames.h"
#include "core/kernel/quality/element_geometry.h"

namespace {

using dravik::detail::dot3;
using dravik::detail::say;

}  // namespace

extern "C" void kro_quafacmap(const int*, const int* imap, const int* ndimn, const int*,
                              const int* nnmet, const int* nconi, const int* nconr, const int*,
                              const int*, const int* bface, const double* coord, const int* lpoib,
                              const int* bconi, const double* bconr, const double* metric,
                              double* aface, double* quafa, double* rface, int* ierro) {
  using dravik::detail::kWorstQuality;
  *aface = 0.0;
  *quafa = kWorstQuality;
  rface[0] = rface[1] = rface[2] = 0.0;
  *ierro = 1;
  if (bface[0] <= 0) return;
  const auto crd = dravik::table(coord, *ndimn);
  const auto met = dravik::table(metric, *nnmet);
  const double* p[3] = {crd.col(bface[0]), crd.col(bface[1]), crd.col(bface[2])};
  double n[3];
  const double x = dravik::detail::triangle_cross(p[0], p[1], p[2], n);
  if (!(x > 0.0)) return;
  const double len = std::sqrt(x);
  *ierro = 0;
  *aface = 0.5 * len;
  for (int k = 0; k < 3; ++k) rface[k] = n[k] / len;

  double turned[3][6];
  const double* mv[3];
  for (int k = 0; k < 3; ++k) {
    mv[k] = met.col(bface[k]);
    if (*imap != 1) continue;
    const int ib = lpoib[bface[k] - 1];
    if (ib < 1) continue;
    const auto ci = dravik::table(bconi, *nconi);
    if (ci(4, ib) != 2) continue;
    const double* vnorm = dravik::table(bconr, *nconr).col(ib) + 2;
    int fail = 0;
    kr_alignsurfmet2(vnorm, rface, mv[k], turned[k], &fail);
    if (fail != 0) {
      // The metric stays as stored: the face is still measured.
      const double rr = dot3(rface, rface);
      (say("  ** internal: alignsurfmet fails in kro_quafacmap ! ") << fail << rr).write();
      (say(" new nrm ") << rr).write();
      (say(" new nrm ") << dot3(vnorm, vnorm)).write();
      continue;
    }
    mv[k] = turned[k];
  }
  double m[6];
  dravik::detail::mean_metric(mv, m);
  if (!dravik::detail::triangle_shape(m, p[0], p[1], p[2], quafa)) {
    *quafa = kWorstQuality;
    *ierro = 1;
  }
}
