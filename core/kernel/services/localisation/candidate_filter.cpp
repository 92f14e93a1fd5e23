#include "core/kernel/services/localisation/candidate_filter.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"

extern "C" {

void kr_filtersurfdomn(const int* /*mpoin*/, const int* npoin, const int* /*nelem*/,
                       const int* intmat, const double* coord, int* base, const int* esuel,
                       const double* met, const int* coltet, const int* inear, const int* ipins,
                       const int* /*nface*/, const int* bface, const double* hcrit, int* ifilt) {
  const auto tets = dravik::table<4>(intmat);
  const auto links = dravik::table<4>(esuel);
  const auto faces = dravik::table<4>(bface);
  const int t = *inear, three = 3, ni = 3, idist = 1;
  const double* x = coord + 3 * (*ipins - 1);
  const double* mx = met + 6 * (*ipins - 1);
  *ifilt = 0;
  for (int i = 1; i <= 4; ++i) {
    const int next = links(i, t);
    const bool boundary = next < 1;
    int tri[3];
    if (boundary) {
      for (int k = 0; k < 3; ++k) tri[k] = faces(k + 1, -next);
    } else if (coltet[next - 1] == coltet[t - 1]) {
      continue;
    } else {
      for (int k = 0; k < 3; ++k) tri[k] = tets(dravik::kernel::lnofa[i - 1][k], t);
    }
    double normal[3], dist = 0, bary[3] = {0, 0, 0}, coon[3];
    int ans = 0, icase = 0;
    gnorfa(npoin, coord, tri, normal);
    isinface2loc(&three, npoin, coord, tri, normal, x, &dist, bary, coon, &ans, &icase);
    // A flat face has no normal and no closest point to measure from.
    if (dist >= 1e25) continue;
    // The weights inside a face are twice the sub-areas: scaled to one before a boundary
    // face's are clamped, so that a large face keeps their ratios.
    double sum = bary[0] + bary[1] + bary[2];
    if (sum == 0) continue;
    for (double& b : bary) b /= sum;
    if (boundary) {
      for (double& b : bary) b = std::clamp(b, 0.0, 1.0);
      sum = bary[0] + bary[1] + bary[2];
      for (double& b : bary) b /= sum;
    }
    double mc[6];
    interpmet(npoin, &ni, tri, met, bary, mc);
    if (getlenedg3(coon, mc, x, mx, &idist) < *hcrit) {
      *ifilt = 1;
      base[*ipins - 1] = -1;
      return;
    }
  }
}

}  // extern "C"
