#include "core/kernel/services/metric_algebra/mapped_surface.h"

#include <cmath>
#include <cstddef>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/metric_detail.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "core/kernel/services/quality/element_geometry.h"

namespace {

using dravik::detail::dot3;
using dravik::detail::say;

const double* column(const double* d2dep, int ip) {
  return d2dep + 6 * static_cast<std::ptrdiff_t>(ip - 1);
}

// The weighted sum of the vertex logarithms `log_of` gives, each source vertex of kind at
// least `min_kind` turned from its normal to norpo when `turn`; then the exponential.
template <class LogOf>
void mapped_interpolation(bool turn, int min_kind, const char* fail_line, int nconi, int nconr,
                          int ni, const int* idxpoi, const int* lpoib, const int* bconi,
                          const double* bconr, const double* bary, const double* norpo,
                          double* itpmet, LogOf&& log_of) {
  const auto ci = dravik::table(bconi, nconi);
  const auto cr = dravik::table(bconr, nconr);
  double acc[6] = {0, 0, 0, 0, 0, 0};
  for (int j = 0; j < ni; ++j) {
    double logm[6], turned[6];
    log_of(idxpoi[j], logm);
    const double* l = logm;
    const int ib = turn ? lpoib[idxpoi[j] - 1] : 0;
    if (ib >= 1 && ci(4, ib) >= min_kind) {
      int fail = 0;
      kr_alignsurfmet2(cr.col(ib) + 2, norpo, logm, turned, &fail);
      if (fail == 0)
        l = turned;
      else if (min_kind >= 2)
        (say(fail_line) << ci(5, ib)).write();
      else
        (say(fail_line) << fail).write();
    }
    for (int s = 0; s < 6; ++s) acc[s] += bary[j] * l[s];
  }
  static constexpr int six = 6, one = 1;
  getexpmet(&six, &one, acc);
  for (int s = 0; s < 6; ++s) itpmet[s] = acc[s];
}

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

extern "C" {

void kro_interpmetlogmap(const int* imap, const int* nconi, const int* nconr, const int*,
                         const int*, const int* ni, const int* idxpoi, const int* lpoib,
                         const int* bconi, const double* bconr, const double* d2dep,
                         const double* bary, const int* iconi, const double* norpo,
                         double* itpmet) {
  mapped_interpolation(*imap != 0 && *iconi > 0, 2,
                       "  ** internal: alignsurfmet fails in kro_interpmetlogmap isurf=", *nconi,
                       *nconr, *ni, idxpoi, lpoib, bconi, bconr, bary, norpo, itpmet,
                       [&](int ip, double* logm) {
                         const double* m = column(d2dep, ip);
                         for (int s = 0; s < 6; ++s) logm[s] = m[s];
                       });
}

void kro_interpmetmap(const int* imap, const int* nconi, const int* nconr, const int*, const int*,
                      const int* ni, const int* idxpoi, const int* lpoib, const int* bconi,
                      const double* bconr, const double* d2dep, const double* bary,
                      const int* iconi, const double* norpo, double* itpmet) {
  mapped_interpolation(
      *imap != 0 && *iconi > 1, 1, "  ** internal: alignsurfmet fails in kro_interpmap ! ", *nconi,
      *nconr, *ni, idxpoi, lpoib, bconi, bconr, bary, norpo, itpmet,
      [&](int ip, double* logm) { dravik::detail::vertex_log(ip, column(d2dep, ip), logm); });
}

void kro_edgmapmet(const double* u, const int* icon, const double* n, const double* met,
                   double* metmap) {
  if (*icon < 2) {
    for (int s = 0; s < 6; ++s) metmap[s] = met[s];
    return;
  }
  // The direction normal to the edge that is closest to the vertex normal.
  double un[3], m[3];
  dravik::detail::cross3(u, n, un);
  dravik::detail::cross3(u, un, m);
  const double mm = std::sqrt(dot3(m, m));
  if (mm > 0.0)
    for (double& c : m) c /= mm;
  if (dot3(m, n) <= 0.0)
    for (double& c : m) c = -c;
  int fail = 0;
  kr_alignsurfmet2(n, m, met, metmap, &fail);
  if (fail != 0) (say("  ** internal: alignsurfmet fails in edgmap ! ") << fail).write();
}

double kro_getlenedgmap(const int* idist, const int* imap, const int* icon1, const double* nor1,
                        const double* x1, const double* met1, const int* icon2, const double* nor2,
                        const double* x2, const double* met2, int* ierro) {
  double x[3];
  dravik::detail::diff3(x1, x2, x);
  *ierro = 0;
  double m1[6], m2[6];
  const double *e1 = met1, *e2 = met2;
  const double len = std::sqrt(dot3(x, x));
  // A null edge has no direction to turn to; it fails below on its null length.
  if (*imap == 1 && len > 0.0) {
    const double u[3] = {x[0] / len, x[1] / len, x[2] / len};
    kro_edgmapmet(u, icon1, nor1, met1, m1);
    kro_edgmapmet(u, icon2, nor2, met2, m2);
    e1 = m1;
    e2 = m2;
  }
  const double q1 = dravik::detail::packed_quadratic(e1, x);
  const double q2 = dravik::detail::packed_quadratic(e2, x);
  if (q1 <= 0.0 || q2 <= 0.0) {
    *ierro = 1;
    return 0.0;
  }
  double lm1 = std::sqrt(q1), lm2 = std::sqrt(q2);
  if (*idist == 2) map2linf(x, met1, met2, &lm1, &lm2);
  return dravik::detail::log_mean(lm1, lm2);
}

void kro_checknormal(const int* nboun, const int* nconi, const int* nconr, const int* bconi,
                     const double* bconr) {
  const auto ci = dravik::table(bconi, *nconi);
  const auto cr = dravik::table(bconr, *nconr);
  say(" checking normal normalization ").write();
  for (int ib = 1; ib <= *nboun; ++ib) {
    const double* n = cr.col(ib) + 2;
    const double nn = dot3(n, n);
    if (std::fabs(1.0 - nn) > 1e-6)
      (say("  ### INVALID NORMAL AT POINT ") << ib << ci(4, ib) << std::sqrt(nn)).write();
  }
}

void kro_setsrfdir(const int* ndimn, const int* nconi, const int* nconr, const int*,
                   const int* nboun, const int* bconi, const double* bconr, double* dirpo) {
  const auto ci = dravik::table(bconi, *nconi);
  const auto cr = dravik::table(bconr, *nconr);
  auto dir = dravik::table(dirpo, *ndimn);
  for (int ib = 1; ib <= *nboun; ++ib) {
    if (ci(4, ib) != 2) continue;
    for (int k = 1; k <= 3; ++k) dir(k, ci(1, ib)) = cr(2 + k, ib);
  }
}

}  // extern "C"
