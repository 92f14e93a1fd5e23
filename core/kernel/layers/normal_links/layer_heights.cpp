#include "core/kernel/layers/normal_links/layer_heights.h"

#include <algorithm>

namespace dravik::layer {

void layer_heights(const HeightLaw& law, int n, double* sizlay) {
  const int c = std::min(std::max(law.constant, 1), n);
  // An acceleration of 1 or less (the unset -1 included) is taken as unset.
  const double acc = law.acceleration <= 1.0 ? 1.05 : law.acceleration;
  const double gmax = std::max(law.growth, law.max_growth);
  for (int k = 1; k <= c; ++k) sizlay[k - 1] = law.first;
  double g = law.growth;
  for (int k = c + 1; k <= n; ++k) {
    sizlay[k - 1] = sizlay[k - 2] * g;
    g = std::min(g * acc, gmax);
  }
}

}  // namespace dravik::layer
