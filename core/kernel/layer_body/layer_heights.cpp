#include <algorithm>

#include "core/kernel/common/list_line.h"
#include "core/kernel/layer_body/layer_body.h"
#include "core/kernel/options/option_slots.h"

extern "C" {

void getlaysiz(const int* /*nopt*/, const int* iopt, const double* dopt, const int* nlay,
               double* sizlay) {
  using dravik::detail::say;
  const int n = iopt[DRAVIK_IOPT_BL_LAYERS - 1];
  int c = iopt[DRAVIK_IOPT_BL_FIXED_LAYERS - 1];
  const double ds = dopt[DRAVIK_DOPT_BL_FIRST_HEIGHT - 1];
  const double g0 = dopt[DRAVIK_DOPT_BL_GROWTH - 1];
  double acc = dopt[DRAVIK_DOPT_BL_ACCELERATION - 1];
  const double gmax = std::max(g0, dopt[DRAVIK_DOPT_BL_MAX_GROWTH - 1]);
  if (c <= 0) c = 1;
  c = std::min(c, n);
  // An acceleration of 1 or less (the unset -1 included) is taken as unset.
  if (acc <= 1.0) acc = 1.05;
  say("--- (V) Boundary layer parameters : ").write();
  (say("        ds                   ") << ds).write();
  (say("        # of constant layers ") << c).write();
  (say("        Growth rate          ") << g0).write();
  (say("        Growth acc.          ") << acc).write();
  (say("        Max. growth rate     ") << gmax).write();
  for (int k = 1; k <= c; ++k) sizlay[k - 1] = ds;
  double g = g0;
  for (int k = std::max(c, 1) + 1; k <= n; ++k) {
    sizlay[k - 1] = sizlay[k - 2] * g;
    g = std::min(g * acc, gmax);
  }
  double total = 0;
  for (int k = 1; k <= *nlay; ++k) total += sizlay[k - 1];
  (say("        Total height         ") << total).write();
}

}  // extern "C"
