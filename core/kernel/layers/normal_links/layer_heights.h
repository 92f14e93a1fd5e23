// The law of boundary-layer heights: `constant` layers of the first height, then each layer the
// one below times a growth rate that is itself multiplied by the acceleration after every layer,
// up to the maximal rate.
#pragma once

namespace dravik::layer {

struct HeightLaw {
  double first = 0.0;         // height of the first layers
  int constant = 1;           // layers of the first height (below 1: one)
  double growth = 1.0;        // rate of the first growing layer
  double acceleration = 1.0;  // 1 or less: 1.05
  double max_growth = -1.0;   // never below growth
};

// sizlay(1..n).
void layer_heights(const HeightLaw& law, int n, double* sizlay);

}  // namespace dravik::layer
