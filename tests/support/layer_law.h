// The geometric layer law counted layer by layer: an oracle for the layer metric tests.
#pragma once

#include <cmath>

namespace dravik::test {

// Height of the layer holding distance d under the law s, s f, s f^2, ...: counted layer by
// layer, the first layer also taking the points below it.
inline double layer_height(double d, double s, double f) {
  double top = 0, h = s;
  int m = 0;
  while (top + h <= d) {
    top += h;
    h *= f;
    ++m;
  }
  return s * std::pow(f, m > 0 ? m - 1 : 0);
}

}  // namespace dravik::test
