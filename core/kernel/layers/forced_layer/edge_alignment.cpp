#include "core/kernel/layers/forced_layer/edge_alignment.h"

#include <cmath>

void dravik::detail::scan_aligned_edges(const double* coord, int ip, const double* dir,
                                        bool interior, const EdgeList& el, EdgeChoice& first,
                                        EdgeChoice& second, EdgeScanWatch* watch) {
  first = EdgeChoice{};
  second = EdgeChoice{};
  const double* x = coord + 3 * (ip - 1);
  for (int i = 0; i < *el.npedg; ++i) {
    if ((el.pedfr[i] == 0) != interior) continue;
    const int q = el.pedge[i];
    if (watch != nullptr && !watch->admits(q)) continue;
    const double* y = coord + 3 * (q - 1);
    const double e[3] = {y[0] - x[0], y[1] - x[1], y[2] - x[2]};
    const double nrm = std::hypot(e[0], e[1], e[2]);
    if (!(nrm > 0)) continue;
    const double unit[3] = {e[0] / nrm, e[1] / nrm, e[2] / nrm};
    const double d = std::abs(1 - (e[0] * dir[0] + e[1] * dir[1] + e[2] * dir[2]) / nrm);
    if (watch != nullptr) watch->tried(q, d, first);
    const EdgeChoice c{q, i + 1, el.eledg[i], nrm, d};
    if (d < first.defect) {
      if (watch != nullptr) watch->better(c, unit);
      second = first;
      first = c;
    } else if (second.is == 0 || d < second.defect) {
      second = c;
    }
  }
}
