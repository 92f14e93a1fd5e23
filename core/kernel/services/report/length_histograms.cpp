#include "core/kernel/services/report/length_histograms.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/mapped_surface.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/report/length_report.h"

namespace {

using dravik::detail::LengthReport;

// The report over the edges whose two ends `taken` accepts; `length_of`(ie, dx) measures
// edge ie of vector dx, by default between its two end metrics.
template <class Taken, class LengthOf>
LengthReport measure(int nedge, const double* coord, const double* met, const int* inpoed,
                     Taken&& taken, LengthOf&& length_of) {
  const auto crd = dravik::table<3>(coord);
  const auto mv = dravik::table<6>(met);
  const auto edg = dravik::table<2>(inpoed);
  LengthReport r;
  for (int i = 1; i <= nedge; ++i) {
    const int ip1 = edg(1, i), ip2 = edg(2, i);
    if (taken(ip1, ip2))
      r.add(crd, mv, ip1, ip2, [&](const double* dx) { return length_of(i, dx); });
  }
  return r;
}

template <class Taken>
LengthReport measure(int nedge, const double* coord, const double* met, const int* inpoed,
                     const int* idist, Taken&& taken) {
  const auto mv = dravik::table<6>(met);
  const auto edg = dravik::table<2>(inpoed);
  return measure(nedge, coord, met, inpoed, taken, [&](int ie, const double* dx) {
    return getlenedg(dx, mv.col(edg(1, ie)), mv.col(edg(2, ie)), idist);
  });
}

}  // namespace

extern "C" {

void histlenedg(const int*, const int* nedge, const double* coord, const double* met,
                const int* inpoed, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [](int, int) { return true; }).print();
}

void histlenedgstat(const int*, const int* nedge, const double* coord, const double* met,
                    const int* inpoed, const int* idist, const int* nstat, double* rstat) {
  if (*nedge < 1) return;
  const LengthReport r = measure(*nedge, coord, met, inpoed, idist, [](int, int) { return true; });
  const double stat[4] = {r.lmin(), r.lmax(), r.unit_percent(), r.percent(5)};
  // The caller's array is only as long as it says.
  std::copy_n(stat, std::clamp(*nstat, 0, 4), rstat);
  r.print();
}

void histlenedgvol(const int*, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* lpoib, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [&](int a, int b) {
    return lpoib[a - 1] <= 0 || lpoib[b - 1] <= 0;
  }).print();
}

void histlenedgsrf(const int*, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* lpoib, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [&](int a, int b) {
    return lpoib[a - 1] > 0 && lpoib[b - 1] > 0;
  }).print();
}

void histlenedgcon(const int*, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* conpo, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [&](int a, int b) {
    return conpo[a - 1] > 0 && conpo[b - 1] > 0;
  }).print();
}

void kro_histlenedgmap(const int* idist, const int* imap, const int* nconi, const int* nconr,
                       const int*, const int*, const int* lpoib, const int* bconi,
                       const double* bconr, const int* nedge, const double* coord,
                       const double* met, const int* inpoed, const int* ledge) {
  const auto crd = dravik::table<3>(coord);
  const auto mv = dravik::table<6>(met);
  const auto edg = dravik::table<2>(inpoed);
  const auto ci = dravik::table(bconi, *nconi);
  const auto cr = dravik::table(bconr, *nconr);
  const auto taken = [](int, int) { return true; };
  measure(*nedge, coord, met, inpoed, taken, [&](int ie, const double* dx) {
    const int p1 = edg(1, ie), p2 = edg(2, ie);
    const int ib1 = lpoib[p1 - 1], ib2 = lpoib[p2 - 1];
    // Surface edges are measured in their end metrics turned to the edge; a failed measure
    // shows as a non-positive length with its report.
    if (ledge[ie - 1] < 0 && ib1 != 0 && ib2 != 0) {
      int ierro = 0;
      return kro_getlenedgmap(idist, imap, &ci(4, ib1), cr.col(ib1) + 2, crd.col(p1), mv.col(p1),
                              &ci(4, ib2), cr.col(ib2) + 2, crd.col(p2), mv.col(p2), &ierro);
    }
    return getlenedg(dx, mv.col(p1), mv.col(p2), idist);
  }).print();
}

}  // extern "C"
