#include "core/kernel/volume/volume_operators/wall_distance.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"

namespace {

// The union of four vertex balls: a few dozen tetrahedra in a unit mesh. A larger one is
// measured over the part gathered first, nearest inear.
constexpr int kAround = 512;

// Metric length from x to the nearest point of the triangle tri.
double face_distance(int ndimn, int npoin, const double* coord, const double* met, const int* tri,
                     const double* x, const double* mx) {
  double normal[3], dist = 0, bary[3], coon[3];
  int ans = 0, icase = 0;
  gnorfa(&npoin, coord, tri, normal);
  isinface2loc(&ndimn, &npoin, coord, tri, normal, x, &dist, bary, coon, &ans, &icase);
  const double sum = bary[0] + bary[1] + bary[2];
  for (double& b : bary) b /= sum;
  double mfoot[6];
  const int three = 3, rule = 1;
  interpmet(&npoin, &three, tri, met, bary, mfoot);
  return getlenedg3(coon, mfoot, x, mx, &rule);
}

}  // namespace

namespace dravik::detail {

bool near_wall(int ndimn, int npoin, const double* coord, const double* met, const int* intmat,
               const int* esuel, const int* bface, const int* coltet, int* tmark, int* mark,
               int inear, const double* x, const double* mx, double around) {
  auto im = table<4>(intmat);
  auto es = table<4>(esuel);
  auto bf = table<4>(bface);
  const int stamp = ++*mark, colour = coltet[inear - 1];
  const int* v = im.col(inear);
  auto shares_vertex = [&](int e) {
    for (int j = 1; j <= 4; ++j)
      if (std::find(v, v + 4, im(j, e)) != v + 4) return true;
    return false;
  };
  int near[kAround];
  int n = 0;
  near[n++] = inear;
  tmark[inear - 1] = stamp;
  for (int pos = 0; pos < n; ++pos) {
    const int e = near[pos];
    for (int j = 1; j <= 4; ++j) {
      const int s = es(j, e);
      int tri[3];
      if (s < 0) {
        for (int k = 0; k < 3; ++k) tri[k] = bf(k + 1, -s);
      } else if (s == 0 || coltet[s - 1] != colour) {
        // A face without neighbour or record, or an interface: the face's own vertices.
        for (int k = 0; k < 3; ++k) tri[k] = im(kernel::lnofa[j - 1][k], e);
      } else {
        if (tmark[s - 1] != stamp && n < kAround && shares_vertex(s)) {
          tmark[s - 1] = stamp;
          near[n++] = s;
        }
        continue;
      }
      const double reach = e == inear ? kWallDistance : around;
      if (face_distance(ndimn, npoin, coord, met, tri, x, mx) <= reach) return true;
    }
  }
  return false;
}

}  // namespace dravik::detail
