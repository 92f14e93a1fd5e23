#include "core/kernel/layers/normal_links/layer_heights.h"

#include <algorithm>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_body/layer_body.h"

extern "C" {

void getlaysiz(const int* /*nopt*/, const int* iopt, const double* dopt, const int* nlay,
               double* sizlay) {
  using dravik::detail::say;
  dravik::layer::HeightLaw law;
  law.first = dopt[DRAVIK_DOPT_BL_FIRST_HEIGHT - 1];
  law.constant =
      std::min(std::max(iopt[DRAVIK_IOPT_BL_FIXED_LAYERS - 1], 1), iopt[DRAVIK_IOPT_BL_LAYERS - 1]);
  law.growth = dopt[DRAVIK_DOPT_BL_GROWTH - 1];
  law.acceleration = dopt[DRAVIK_DOPT_BL_ACCELERATION - 1];
  law.max_growth = dopt[DRAVIK_DOPT_BL_MAX_GROWTH - 1];
  dravik::layer::layer_heights(law, iopt[DRAVIK_IOPT_BL_LAYERS - 1], sizlay);
  if (iopt[DRAVIK_IOPT_VERBOSITY - 1] < 2) return;
  say("--- (V) Boundary layer parameters : ").write();
  (say("        ds                   ") << law.first).write();
  (say("        # of constant layers ") << law.constant).write();
  (say("        Growth rate          ") << law.growth).write();
  (say("        Growth acc.          ") << (law.acceleration <= 1.0 ? 1.05 : law.acceleration))
      .write();
  (say("        Max. growth rate     ") << std::max(law.growth, law.max_growth)).write();
  double total = 0;
  for (int k = 1; k <= *nlay; ++k) total += sizlay[k - 1];
  (say("        Total height         ") << total).write();
}

}  // extern "C"
