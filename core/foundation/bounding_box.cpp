#include <algorithm>

#include "core/foundation/bounding_box.h"

extern "C" {

void getbb(const int* ndimn, const int* npoin, const double* coord, double* bb) {
  std::fill(bb, bb + 6, 0.0);
  if (*npoin <= 0 || *ndimn <= 0) return;
  // Only the rows a point has are read: a 2D array never gives up a third coordinate.
  const int nd = std::min(*ndimn, 3);
  for (int j = 0; j < nd; j++) bb[2 * j] = bb[2 * j + 1] = coord[j];
  for (int i = 1; i < *npoin; i++) {
    const double* p = coord + static_cast<long>(i) * *ndimn;
    for (int j = 0; j < nd; j++) {
      bb[2 * j] = std::min(bb[2 * j], p[j]);
      bb[2 * j + 1] = std::max(bb[2 * j + 1], p[j]);
    }
  }
}

}  // extern "C"
