#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/boundary_layer/layer_growth.h"
#include "core/kernel/layers/boundary_layer/layer_rules.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/volume.h"

namespace dravik::detail {

bool bend_freezes(double angle0, double angle1) {
  const bool bends_more = std::fabs(180.0 - angle1) >= 1.05 * std::fabs(180.0 - angle0);
  const bool sharp = angle1 <= 150.0 || angle1 >= 250.0;
  return bends_more && sharp;
}

}  // namespace dravik::detail

namespace {

constexpr double kPiDigits = 3.14159265358979;

// The vertices of edge j of a triangle, the edge opposite its vertex j.
constexpr int kEdgeEnd[3][2] = {{2, 3}, {3, 1}, {1, 2}};

}  // namespace

extern "C" {

void kr_edgeangle(const int* /*ndimn*/, const int* /*npoin*/, const double* coord,
                  const int* intmatl, const double* rfno1, const double* rfno2, double* dot,
                  double* angle) {
  auto p = [coord](int ip) { return coord + 3 * (ip - 1); };
  const double v = volsimp(p(intmatl[0]), p(intmatl[1]), p(intmatl[2]), p(intmatl[3]));
  *dot = rfno1[0] * rfno2[0] + rfno1[1] * rfno2[1] + rfno1[2] * rfno2[2];
  const double t = std::acos(std::fmax(-1.0, std::fmin(1.0, *dot)));
  *angle = v >= 0.0 ? 180.0 - t * 180.0 / kPiDigits : (kPiDigits + t) * 180.0 / kPiDigits;
}

}  // extern "C"

namespace dravik::detail {

void freeze_sharp_edges(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                        const int* nfabo, const int* bfabo, const int* fsubo, const double* rfabo,
                        const int* mldat, int* bldat, const int* bllnk, int* blnxt) {
  auto bo = dravik::table(bfabo, *nnode);
  auto so = dravik::table(fsubo, *nnode);
  auto dat = dravik::table(bldat, *mldat);
  auto top = [blnxt](int v) { return blnxt[v - 1] != 0 ? blnxt[v - 1] : v; };
  auto freeze = [&](int v) {
    const int ipl = bllnk[v - 1];
    if (ipl <= 0 || dat(3, ipl) <= 0) return 0;
    dat(3, ipl) = -dat(3, ipl);
    blnxt[v - 1] = 0;
    dat(*mldat, ipl) = 1;
    return 1;
  };
  int nfreeze = 0;
  do {
    nfreeze = 0;
    for (int i = 1; i <= *nfabo; ++i) {
      if (bo(1, i) <= 0) continue;
      for (int j = 1; j <= 3; ++j) {
        const int b = so(j, i);
        if (b <= i) continue;
        const int a = bo(kEdgeEnd[j - 1][0], i), e = bo(kEdgeEnd[j - 1][1], i), c = bo(j, i);
        int k = 1;
        while (k <= 3 && so(k, b) != i) ++k;
        if (k > 3) {
          dravik::detail::say(" ** internal : kr_blfreezeangle : invalid topology ").write();
          continue;
        }
        const int d = bo(k, b);
        double dot = 0.0, angle0 = 0.0, angle1 = 0.0;
        const int wall[4] = {a, c, e, d};
        kr_edgeangle(ndimn, npoin, coord, wall, rfabo + 3 * (i - 1), rfabo + 3 * (b - 1), &dot,
                     &angle0);
        const int up[4] = {top(a), top(c), top(e), top(d)};
        const int f1[3] = {up[0], up[2], up[1]}, f2[3] = {up[2], up[0], up[3]};
        double n1[3], n2[3];
        gnorfa_out(npoin, coord, f1, n1);
        gnorfa_out(npoin, coord, f2, n2);
        kr_edgeangle(ndimn, npoin, coord, up, n1, n2, &dot, &angle1);
        if (!dravik::detail::bend_freezes(angle0, angle1)) continue;
        for (int v : {a, e, c, d}) nfreeze += freeze(v);
      }
    }
    (dravik::detail::say(" nfreeze ") << nfreeze).write();
  } while (nfreeze > 0);
}

}  // namespace dravik::detail

extern "C" {

void kr_blfreezeangle(int64_t*, int*, int*, double*, const int* ndimn, const int* nnode, const int*,
                      const int*, const int*, const int*, const int*, const int*, const int*,
                      int* npoin, int*, int*, int*, int*, double* coord, int*, double*, int*, int*,
                      int*, int*, int*, int*, int*, int*, int*, const int* nfabo, const int* bfabo,
                      const int* fsubo, int*, const double* rfabo, int*, int*, double*, int*, int*,
                      int*, int*, int*, int*, int*, int*, int*, int*, int*, double*, int*,
                      const int* mldat, int*, int*, int*, int*, int*, int* bldat, int*, int*,
                      const int* bllnk, int*, int* blnxt, double*, double*, double*, int*, double*,
                      int*, int*, int*) {
  dravik::detail::freeze_sharp_edges(ndimn, nnode, npoin, coord, nfabo, bfabo, fsubo, rfabo, mldat,
                                     bldat, bllnk, blnxt);
}

}  // extern "C"
