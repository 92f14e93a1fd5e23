#include "core/kernel/metric/surface_metric/metric_propagation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "kovala/kovala.h"

namespace {

using dravik::detail::say;

constexpr int kGrowthLaw = 2;
constexpr double kNoProjection = 1e25;  // what the triangle test gives for a bad normal

// The pool of one propagation; released by release(), also on an exit.
struct Pool {
  int64_t par = 0;
  int points = 0;
  void release() {
    if (par == 0) return;
    if (points != 0) freetype(&par, &points);
    stopparallel(&par);
    par = 0;
    points = 0;
  }
};

}  // namespace

extern "C" {

void kr_propalsrfmet(const int* ipsta, const int* ipfin, const int*, const int* ndimn,
                     const int* nnode, const int* npoin, const int*, const double* coord,
                     double* metsurf, const int* lpoib, const int* bface, const double* rface,
                     const double* dispw, const int* facwp, const int* ilaw, const double* logbet) {
  const auto bf = dravik::table(bface, *nnode);
  const auto crd = dravik::table<3>(coord);
  const auto rf = dravik::table<3>(rface);
  const auto met = dravik::table<6>(metsurf);
  const int three = 3;
  for (int ip = *ipsta; ip <= *ipfin; ++ip) {
    if (lpoib[ip - 1] != 0 || facwp[ip - 1] < 1) continue;
    const int f = facwp[ip - 1];
    const int* tri = bf.col(f);
    const double* x = crd.col(ip);
    double dist = 0, bary[3] = {0, 0, 0}, coon[3];
    int ans = 0, icase = 0;
    isinface2loc(ndimn, npoin, coord, tri, rf.col(f), x, &dist, bary, coon, &ans, &icase);
    if (dist >= kNoProjection) continue;
    double sum = 0;
    for (double& b : bary) {
      b = std::max(b, 0.0);
      sum += b;
    }
    // No weight left (a normal against the triangle): no position to interpolate at.
    if (!(sum > 0)) continue;
    for (double& b : bary) b /= sum;
    double m[6];
    interpmet(npoin, &three, tri, metsurf, bary, m);
    double* out = met.col(ip);
    std::copy(m, m + 6, out);
    const double e[3] = {x[0] - coon[0], x[1] - coon[1], x[2] - coon[2]};
    const double d = dispw[ip - 1], alpha = *logbet * d;
    double val[3], vec[9], big[6], valbig[3];
    int ierro = 0;
    kr_growmetric(ilaw, logbet, &d, &alpha, e, m, val, vec, big, valbig, &ierro);
    if (ierro == 0) std::copy(big, big + 6, out);
  }
}

}  // extern "C"

namespace dravik::detail {

void propagate_surface_metric(const int* iopt, const int* ndimn, const int* nnode, const int* npoin,
                              const int* nelem, const int* nface, const double* coord,
                              const int* intmat, const int* esuel, const int* bface,
                              const int* fsufa, const int* lfasu, const double* rface,
                              const int* lpoib, int nsurf, const int* tagsurf, int* mark,
                              int* pmark, int* fmark, double* metsurf, const int* medge,
                              int* inpoed, int* ledg1, int* ledg2, double* dispw, int* facwp) {
  say("  propagating surface metric to volume ").write();
  Pool pool;
  dravik::run_entry(
      [&] {
        // Walls: every triangle of a flagged surface. The flags are per triangle, and a mesh
        // may hold more triangles than points, so they get their own array.
        std::vector<int> walls;
        sized_or_exit(walls, static_cast<std::size_t>(std::max(*nface, 0)), "kr_surfm walls");
        for (int f = 1; f <= *nface; ++f) {
          const int r = lfasu[f - 1];
          walls[f - 1] = r >= 1 && r <= nsurf && tagsurf[r - 1] > 0 ? 1 : 0;
        }
        say("  implicit distance ").write();
        const double dsmax = -1.0;
        impdistface(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
                    rface, walls.data(), mark, pmark, fmark, &dsmax, dispw, facwp, medge, inpoed,
                    ledg1, ledg2);
        say("  volume propagation  ").write();
        int ilaw = kGrowthLaw;
        double logbet = std::log(1.5);
        int nproc =
            iopt[DRAVIK_IOPT_THREADS - 1] >= 1 ? iopt[DRAVIK_IOPT_THREADS - 1] : getnumberofcores();
        int np = *npoin, nface_ = *nface;
        pool.par = initparallel(&nproc);
        if (pool.par != 0 && np > 0) pool.points = newtype(&pool.par, &np);
        if (pool.points != 0) {
          int none = 0, nargs = 13;
          launchparallel(&pool.par, &pool.points, &none, reinterpret_cast<void*>(&kr_propalsrfmet),
                         &nargs, ndimn, nnode, npoin, &nface_, coord, metsurf, lpoib, bface, rface,
                         dispw, facwp, &ilaw, &logbet);
        } else if (np > 0) {
          // Without a pool the loop runs here: the result does not depend on the threads.
          const int first = 1, zero = 0;
          kr_propalsrfmet(&first, &np, &zero, ndimn, nnode, npoin, &nface_, coord, metsurf, lpoib,
                          bface, rface, dispw, facwp, &ilaw, &logbet);
        }
      },
      [&] { pool.release(); });
  pool.release();
}

}  // namespace dravik::detail
