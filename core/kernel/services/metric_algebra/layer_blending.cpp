#include "core/kernel/services/metric_algebra/layer_blending.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/metric_detail.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using dravik::ffmt::List;

// The largest extent of the bounding box of the vertices.
double extent(const int* ndimn, const int* npoin, const double* coord) {
  double bb[6];
  getbb(ndimn, npoin, coord, bb);
  return std::max({bb[1] - bb[0], bb[3] - bb[2], bb[5] - bb[4]});
}

// Wall faces without a metric leave the layer metric undefined: the run ends.
void face_metrics_or_exit(int ierro) {
  if (ierro == 0) return;
  (List() << "  ## ERROR: KR_IBLMET: METRIC OF FACE SUPPORTING ").write();
  (List() << "  THE BL MESH FAILED ").write();
  std::fflush(stdout);
  dravik_invalidmetric();
}

// met = the log-Euclidean mean at the vertices of the face metrics fabom of the faces `taken`
// accepts, weighted by airtri3 (weights in rpoi1); lbdmin * I where no face reaches. fabom
// goes through its logarithm and back.
template <class Taken>
void face_log_mean(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                   const int* nfabo, const double* coord, const int* bfabo, double* fabom,
                   Taken&& taken, double* met, double* rpoi1, double lbdmin) {
  getlogmet(nnmet, nfabo, fabom);
  const auto fac = dravik::table(bfabo, *nnode);
  const auto fm = dravik::table(fabom, *nnmet);
  auto m = dravik::table(met, *nnmet);
  for (int ip = 1; ip <= *npoin; ++ip) {
    rpoi1[ip - 1] = 0.0;
    std::fill(m.col(ip), m.col(ip) + 6, 0.0);
  }
  dravik::kernel::for_each_live_face(fac, *nfabo, [&](int f) {
    if (!taken(f)) return;
    const double w = airtri3(ndimn, nnode, npoin, coord, fac.col(f));
    for (int k = 1; k <= 3; ++k) {
      const int ip = fac(k, f);
      rpoi1[ip - 1] += w;
      for (int s = 0; s < 6; ++s) m.col(ip)[s] += w * fm.col(f)[s];
    }
  });
  dravik::detail::finish_log_mean_iso(*npoin, *nnmet, met, rpoi1, lbdmin);
  getexpmet(nnmet, nfabo, fabom);
}

// The metric of frame vec (by columns) with eigenvalue l1 along its first vector and, along the
// two others v, max(v^T m v, lbdmin) (or the given values).
void frame_metric(const double* vec, double l1, const double* m, double lbdmin, double* out) {
  const double val[3] = {l1, std::max(tumu3(vec + 3, m), lbdmin),
                         std::max(tumu3(vec + 6, m), lbdmin)};
  getmet3(val, vec, out);
}

}  // namespace

extern "C" {

void kro_blendbltetmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                       const int* nelem, const double* coord, const int* intmat, const int* coltet,
                       double* met, double* mettmp, double* vpoin, const int* ndomn,
                       const int* tagvol, int* ierro) {
  *ierro = 0;
  const int nd = *ndomn;
  if (nd <= 0 || std::none_of(tagvol, tagvol + nd, [](int t) { return t == 1; })) return;
  auto tmp = dravik::table(mettmp, *nnmet);
  auto m = dravik::table(met, *nnmet);
  for (int ip = 1; ip <= *npoin; ++ip) {
    vpoin[ip - 1] = 0.0;
    std::fill(tmp.col(ip), tmp.col(ip) + 6, 0.0);
  }
  const auto tet = dravik::table(intmat, *nnode);
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    const int dom = coltet[ie - 1];
    if (dom < 1 || dom > nd || tagvol[dom - 1] <= 0) return;
    double tm[6], velel = 0.0, lbdmax = 0.0;
    int err = 0;
    kro_tetmetric(ndimn, nnode, nnmet, npoin, coord, tet.col(ie), tm, &velel, &lbdmax, &err);
    if (err != 0) return;
    double val[3], vec[9], logm[6];
    eigen3(tm, val, vec);
    // No size below the tetrahedron's shortest edge.
    for (double& l : val) {
      l = std::min(lbdmax, std::fabs(l));
      if (!(l > 0.0)) return;
    }
    for (double& l : val) l = std::log(l);
    getmet3(val, vec, logm);
    const double w = std::fabs(velel);
    for (int k = 1; k <= 4; ++k) {
      const int ip = tet(k, ie);
      vpoin[ip - 1] += w;
      for (int s = 0; s < 6; ++s) tmp.col(ip)[s] += w * logm[s];
    }
  });
  int count = 0;
  for (int ip = 1; ip <= *npoin; ++ip) {
    if (!(vpoin[ip - 1] > 0.0)) continue;
    double* t = tmp.col(ip);
    for (int s = 0; s < 6; ++s) t[s] /= vpoin[ip - 1];
    static constexpr int six = 6, one = 1;
    getexpmet(&six, &one, t);
    int err = 0;
    dravik_intermet(t, m.col(ip), m.col(ip), &err);
    if (err != 0) *ierro = err;
    ++count;
  }
  (List() << count << " metric corrected in kro_blendbltetmet ").write();
}

void kr_iblmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin, const int*,
               const int*, const int* nfabo, const int*, const double* coord, const int*,
               const int*, const int*, const int* bfabo, const int*, const double*,
               const int* facpw, double* ptmet, const double* ptgra, double*, double* fabom,
               const double* blsiz, const double* blfac, const double* usrhmax, double* cutoff,
               double* rpoi1, double*, int* ierro) {
  const double big = extent(ndimn, npoin, coord);
  const double lbdmin = *usrhmax > 0.0 ? 1.0 / (*usrhmax * *usrhmax) : 1.0 / (big * big);
  if (*cutoff <= 0.0) *cutoff = 30.0 * *blsiz;
  (List() << "  hmax  " << big << " lbdmin " << lbdmin).write();
  (List() << "  blsiz " << *blsiz << " blfac  " << *blfac << " cutoff " << *cutoff).write();
  const double hnor = -1.0;
  int err = 0;
  bfacemet(ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, fabom, &hnor, &err);
  face_metrics_or_exit(err);
  (List() << " before getlogmet").write();
  face_log_mean(
      ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, fabom, [](int) { return true; }, ptmet,
      rpoi1, lbdmin);
  const auto fm = dravik::table(fabom, *nnmet);
  auto m = dravik::table(ptmet, *nnmet);
  const double across = std::max(1.0 / (*blsiz * *blsiz), lbdmin);
  for (int ip = 1; ip <= *npoin; ++ip) {
    double vec[9];
    frenet3(ptgra + 3 * (ip - 1), vec);
    const int f = facpw[ip - 1];
    // A vertex without a wall face keeps the mean wall metric along the wall.
    double mean[6];
    std::copy(m.col(ip), m.col(ip) + 6, mean);
    const double* wall = f >= 1 && f <= *nfabo ? fm.col(f) : mean;
    frame_metric(vec, across, wall, lbdmin, m.col(ip));
  }
  *ierro = 0;
}

void kr_iblsurfmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                   const int* nface, const int* nfabo, const double* coord, const int*,
                   const int* lfasu, const int* bfabo, const int*, const int*, const int* colpoi,
                   const int* blprv, const int* ledg1, const int* irefnew, double* met,
                   double* fabom, double* rpoi1, int* ierro) {
  double big = extent(ndimn, npoin, coord);
  const double lbdmin = 1.0 / (big * big);
  (List() << " hmax " << big << " lbdmin " << lbdmin).write();
  int err = 0;
  bfacemet(ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, fabom, &big, &err);
  face_metrics_or_exit(err);
  const auto fac = dravik::table(bfabo, *nnode);
  face_log_mean(
      ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, fabom,
      [&](int f) {
        const int g = fac(4, f);
        return g >= 1 && g <= *nface && lfasu[g - 1] > *irefnew;
      },
      met, rpoi1, lbdmin);
  const auto crd = dravik::table(coord, *ndimn);
  auto m = dravik::table(met, *nnmet);
  for (int ip = 1; ip <= *npoin; ++ip) {
    if (ledg1[ip - 1] == 0 || colpoi[ip - 1] == 0) continue;
    const int w = blprv[ip - 1];
    if (w < 1 || w > *npoin) {
      (List() << " WRONG PREVIOUS POINT " << ip << w).write();
      (List() << " COLOR " << colpoi[ip - 1]).write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const double e[3] = {crd(1, ip) - crd(1, w), crd(2, ip) - crd(2, w), crd(3, ip) - crd(3, w)};
    const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    double vec[9];
    frenet3(e, vec);
    double cur[6];
    std::copy(m.col(ip), m.col(ip) + 6, cur);
    const double l2 = std::max(tumu3(vec + 3, cur), lbdmin);
    const double l3 = std::max(tumu3(vec + 6, cur), lbdmin);
    // The normal size: 1.2 times the step from the vertex below, never above the tangential.
    const double l1 = std::max({1.0 / (1.44 * len * len), l2, l3});
    const double val[3] = {l1, l2, l3};
    getmet3(val, vec, m.col(ip));
  }
  *ierro = 0;
}

void kr_iblsurfmet2(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                    const int*, const int* nfabo, const double* coord, const int*, const int*,
                    const int* bfabo, double* met, double* fabom, const double* hnor, double* rpoi1,
                    int* ierro) {
  const double big = extent(ndimn, npoin, coord);
  const double lbdmin = 1.0 / (big * big);
  (List() << " hmax " << big << " lbdmin " << lbdmin).write();
  int err = 0;
  bfacemetsize(ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, fabom, hnor, &err);
  face_metrics_or_exit(err);
  face_log_mean(
      ndimn, nnode, nnmet, npoin, nfabo, coord, bfabo, fabom, [](int) { return true; }, met, rpoi1,
      lbdmin);
  if (*npoin > 8332) (List() << " point " << 8333 << " rpoi1 " << rpoi1[8332]).write();
  *ierro = 0;
}

}  // extern "C"
