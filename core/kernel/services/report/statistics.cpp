#include "core/kernel/services/report/statistics.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_kernels.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/report/edge_order.h"

namespace {

using dravik::detail::say;

// Local vertices of the six edges, and the two faces holding each (face i opposite vertex i).
constexpr int kEdgeEnds[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
constexpr int kEdgeFaces[6][2] = {{3, 4}, {2, 4}, {2, 3}, {1, 4}, {1, 3}, {1, 2}};
constexpr int kFaceVertices[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

// The largest eigenvalue of a packed metric; its eigenvalues in val.
double largest_eigenvalue(const double* m, double* val) {
  double vec[9];
  eigen3(m, val, vec);
  return std::max({val[0], val[1], val[2]});
}

// A field whose largest eigenvalue is not positive prescribes no size at all: the run ends.
double size_of(double lmax) {
  if (lmax > 0.0) return 1.0 / std::sqrt(lmax);
  say("  ## ERROR: MIN SIZE IS NULL IN METRIC FIELD ").write();
  (say("  1/Size**2 ") << lmax).write();
  dravik_invalidmetric();
  return 0.0;
}

// The squared height target of a vertex of eigenvalues val: with the sizes ordered and scaled
// to a (a fifth of the smallest), b, c (three times the largest), the height bound
// 6 a^2 b^2 c^2 over its largest term, which is (2/3) a^2.
double vertex_height2(const double* val) {
  double h0 = 1.0 / std::sqrt(val[0]), h1 = 1.0 / std::sqrt(val[1]), h2 = 1.0 / std::sqrt(val[2]);
  sortr3(&h0, &h1, &h2);
  const double a = 0.2 * h0, b = h1, c = 3.0 * h2;
  const double r = a * a * b * b, u = a * a * c * c, w = b * b * c * c;
  const double big =
      std::max({9 * r, 9 * u, 9 * w, r + 8 * u, r + 8 * w, u + 8 * r, u + 8 * w, w + 8 * r,
                w + 8 * u, 6 * r + 2 * u + w, 6 * r + 2 * w + u, 6 * u + 2 * r + w,
                6 * u + 2 * w + r, 6 * w + 2 * r + u, 6 * w + 2 * u + r});
  return 6.0 * a * a * b * b * c * c / big;
}

double dot_columns(const double* lnorm, int f1, int f2) {
  return dravik::detail::dot3(lnorm + 3 * (f1 - 1), lnorm + 3 * (f2 - 1));
}

}  // namespace

extern "C" {

void statmetric2(const int*, const int* nnmet, const int* npoin, const int*, const int* lpoib,
                 const double* metric, double* hmin, double* htar, double* hmsf, double* htsf) {
  const auto met = dravik::table(metric, *nnmet);
  double lmax = 0.0, lmaxsf = 0.0, m = 1e30;
  for (int ip = 1; ip <= *npoin; ++ip) {
    double val[3];
    const double l = largest_eigenvalue(met.col(ip), val);
    lmax = std::max(lmax, l);
    if (lpoib[ip - 1] != 0) lmaxsf = std::max(lmaxsf, l);
    // A vertex without a size (an eigenvalue that is not positive) sets no height.
    const double h2 = vertex_height2(val);
    if (h2 < m) m = h2;
  }
  *hmin = size_of(lmax);
  *hmsf = size_of(lmaxsf);
  *htar = *htsf = std::sqrt(m);
}

void statmetric(const int*, const int* nnmet, const int* npoin, const int* lpoin,
                const double* metric, double* hmin, double* htar) {
  const auto met = dravik::table(metric, *nnmet);
  double lmax = 0.0;
  for (int ip = 1; ip <= *npoin; ++ip) {
    if (lpoin[ip - 1] != ip) continue;
    double val[3];
    lmax = std::max(lmax, largest_eigenvalue(met.col(ip), val));
  }
  *hmin = size_of(lmax);
  *htar = 0.816496580927726 * *hmin;
}

void statmesh(const int*, const int* iopt, const int*, const int* nnode, const int*, const int*,
              const int* nelem, const int* iele0, const int* iele1, const int* intmat,
              const double*, const int*, const int* lpoib, const double*, const double*,
              const double* helem, const double* htar, const int*) {
  const auto tet = dravik::table(intmat, *nnode);
  const double htar2 = *htar * *htar;
  int ncons = 0, nsmall = 0, nsc = 0, nsb = 0, emin = 0;
  double hlo = 1e30;
  dravik::kernel::for_each_live_tet_in(tet, *iele0, *iele1, [&](int ie) {
    int nb = 0;
    for (int j = 1; j <= 4; ++j) nb += lpoib[tet(j, ie) - 1] != 0;
    if (nb == 4) ++ncons;
    const double h = helem[ie - 1];
    if (h < hlo) {
      hlo = h;
      emin = ie;
    }
    if (htar2 > h) {
      ++nsmall;
      if (nb == 4)
        ++nsc;
      else if (nb >= 1)
        ++nsb;
    }
  });
  if (iopt[DRAVIK_IOPT_VERBOSITY - 1] <= 0 || *nelem <= 0) return;
  say(" ").write();
  (say("  Number of Cons. tetrahedra ") << ncons).write();
  (say("  Tetrahedra heigt target    ") << *htar).write();
  if (emin > 0) {
    (say("  Minimum tetrahedra heigth  ") << std::sqrt(std::fabs(hlo))).write();
    (say("  Tet ") << emin << " =[ " << tet(1, emin) << tet(2, emin) << tet(3, emin) << tet(4, emin)
                   << "]")
        .write();
    (say("  Number of tets having small heights ") << nsmall).write();
    (say("  ") << nsc << " are constrained ").write();
    (say("  ") << nsb << " attached to boundary").write();
    (say("  ") << nsmall - nsc - nsb << " in volume ").write();
  }
  say("  ").write();
}

void statelem(const int* ndimn, const int* nnmet, const int* npoin, const double* coord,
              const double* met, const int* intmat, double* ledge, double* lnorm, double* height,
              double* qangl, double* qface, double* edgle, int* ierro) {
  *ierro = 0;
  tetheight(npoin, coord, intmat, ledge, lnorm, height, ierro);
  const auto mv = dravik::table(met, *nnmet);
  const int law = 1;
  for (int i = 0; i < 6; ++i) {
    const int vp = intmat[kEdgeEnds[i][0] - 1], vq = intmat[kEdgeEnds[i][1] - 1];
    edgle[i] = getlenedg(ledge + 3 * i, mv.col(vp), mv.col(vq), &law);
    qangl[i] = dot_columns(lnorm, kEdgeFaces[i][0], kEdgeFaces[i][1]);
  }
  int faces[12];
  for (int f = 0; f < 4; ++f)
    for (int k = 0; k < 3; ++k) faces[3 * f + k] = intmat[kFaceVertices[f][k] - 1];
  const int three = 3, four = 4, one = 1, crit = 1;
  double area[4];
  qualfa(ndimn, &three, nnmet, npoin, &four, &one, &four, faces, coord, met, area, qface, &crit);
}

void eleminfo(const int*, const int* nnmet, const int* npoin, const double* coord,
              const double* met, const int* intmat, int* ierro) {
  double ledge[18], lnorm[12], height[12];
  *ierro = 0;
  tetheight(npoin, coord, intmat, ledge, lnorm, height, ierro);
  const auto crd = dravik::table<3>(coord);
  // The height from vertex i: its distance to the foot of its altitude.
  for (int i = 0; i < 4; ++i) {
    double d[3];
    dravik::detail::diff3(crd.col(intmat[i]), height + 3 * i, d);
    (say(" h = ") << std::sqrt(dravik::detail::dot3(d, d))).write();
  }
  const auto mv = dravik::table(met, *nnmet);
  const int law = 1;
  constexpr double kDegree = 180.0 / 3.14159265358979323846;
  for (int i = 0; i < 6; ++i) {
    const int vp = intmat[kEdgeEnds[i][0] - 1], vq = intmat[kEdgeEnds[i][1] - 1];
    (say(" len   ") << getlenedg(ledge + 3 * i, mv.col(vp), mv.col(vq), &law)).write();
    // Inward normals: their product is -cos of the dihedral angle at the edge.
    const double d = dot_columns(lnorm, kEdgeFaces[i][0], kEdgeFaces[i][1]);
    (say(" angle ") << std::acos(std::clamp(-d, -1.0, 1.0)) * kDegree).write();
  }
}

double getelmqua(const int* npoin, const int* is, const double* coord, const double* d2dep) {
  double m[9] = {};
  for (int k = 0; k < 4; ++k)
    for (int s = 0; s < 9; ++s) m[s] += 0.25 * d2dep[9 * (is[k] - 1) + s];
  double ledge[18], lnorm[12], vmet, hmet[6], smet[4];
  gettetedg(ledge, is, npoin, coord);
  gettetnrm(lnorm, ledge);
  getetgeoinfo(ledge, lnorm, m, &vmet, hmet, smet);
  if (!(vmet > 0.0)) return 1e9;
  double s = 0.0;
  for (double h : hmet) s += h;
  return dravik::detail::kInvTetQuality * s * std::sqrt(s) / vmet;
}

void getetgeoinfo(const double* ledge, const double*, const double* met, double* vmet, double* hmet,
                  double* smet) {
  const double v = std::fabs(gettetmap(ledge));
  const double det = getdet33(met);
  if (det <= 0.0) {
    say("  ## ERROR: GETTETGEOINFO: INVALID METRIC ").write();
    printmetric("Met", met, 3);
  }
  *vmet = std::sqrt(std::fabs(det)) * v;
  double me[6][3];
  for (int i = 0; i < 6; ++i) {
    std::copy_n(ledge + 3 * i, 3, me[i]);
    applymet(met, me[i]);
    hmet[i] = dravik::detail::dot3(ledge + 3 * i, me[i]);
  }
  constexpr int kPairs[4][2] = {{5, 4}, {2, 3}, {3, 1}, {1, 2}};
  for (int f = 0; f < 4; ++f) {
    const int p = kPairs[f][0] - 1, q = kPairs[f][1] - 1;
    const double c = dravik::detail::dot3(ledge + 3 * q, me[p]);
    smet[f] = hmet[p] * hmet[q] - c * c;
  }
}

void applymet(const double* met, double* x) {
  const double y[3] = {x[0], x[1], x[2]};
  for (int i = 0; i < 3; ++i) x[i] = met[i] * y[0] + met[3 + i] * y[1] + met[6 + i] * y[2];
}

double getdet33(const double* mat) {
  return mat[0] * (mat[4] * mat[8] - mat[7] * mat[5]) -
         mat[3] * (mat[1] * mat[8] - mat[7] * mat[2]) +
         mat[6] * (mat[1] * mat[5] - mat[4] * mat[2]);
}

}  // extern "C"
