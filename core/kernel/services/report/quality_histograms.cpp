#include "core/kernel/services/report/quality_histograms.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/report/histogram_rows.h"

namespace {

using dravik::detail::kInvTetQuality;
using dravik::detail::MeasureHistogram;
using dravik::detail::say;

const char* const kHeader = "  -- Element quality";

}  // namespace

extern "C" {

void histelmqua(const int*, const int* nelem, const double*, const double* qelem,
                const int* intmat) {
  MeasureHistogram h;
  dravik::kernel::for_each_live_tet(dravik::table<4>(intmat), *nelem,
                                    [&](int ie) { h.add(qelem[ie - 1] * kInvTetQuality, ie); });
  h.print(say(kHeader));
}

void histelmquamrk(const int*, const int* nelem, const double*, const double* velem,
                   const double* qelem, const double* helem, const int* intmat, const int* mark,
                   const int* tmark, const int* nstat, double* rstat) {
  if (*nelem < 1) return;
  MeasureHistogram h;
  double hlo = 1e30, vlo = 1e30;
  dravik::kernel::for_each_live_tet(dravik::table<4>(intmat), *nelem, [&](int ie) {
    if (tmark[ie - 1] != *mark) return;
    hlo = std::min(hlo, helem[ie - 1]);
    vlo = std::min(vlo, velem[ie - 1]);
    h.add(qelem[ie - 1] * kInvTetQuality, ie);
  });
  const double stat[5] = {h.average(), h.maximum(), h.percent(1), std::sqrt(std::fabs(hlo)), vlo};
  // The caller's array is only as long as it says.
  std::copy_n(stat, std::clamp(*nstat, 0, 5), rstat);
  h.print(say(kHeader));
}

void histelmquaint(const int*, const int* nelem, const double*, const int* lpoib,
                   const double* qelem, const int* intmat) {
  const auto tet = dravik::table<4>(intmat);
  MeasureHistogram h;
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    bool touches = false;
    for (int j = 1; j <= 4; ++j) touches = touches || lpoib[tet(j, ie) - 1] != 0;
    if (touches) h.add(qelem[ie - 1] * kInvTetQuality, ie);
  });
  h.print(say("  -- Element quality on Interface Surface-Volume ") << h.taken());
}

void histelmvol(const int* nelem, const int* intmat, const int* esuel, const double* velem) {
  const auto vois = dravik::table<4>(esuel);
  MeasureHistogram h;
  dravik::kernel::for_each_live_tet(dravik::table<4>(intmat), *nelem, [&](int ie) {
    double vmax = velem[ie - 1], vmin = vmax;
    bool linked = false;
    for (int k = 1; k <= 4; ++k) {
      const int j = vois(k, ie);
      if (j <= 0) continue;
      linked = true;
      vmax = std::max(vmax, velem[j - 1]);
      vmin = std::min(vmin, velem[j - 1]);
    }
    if (linked) h.add(vmax / vmin, ie);
  });
  h.print(say("  -- Element volume ratio "), 'R');
}

}  // extern "C"
