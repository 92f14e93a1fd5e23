#include "core/kernel/services/metric_algebra/element_metric.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/bounding_box.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/metric_algebra/linear_solver.h"
#include "core/kernel/services/metric_algebra/metric_detail.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/volume.h"
#include "core/mesh/hash_ridges.h"

namespace {

struct Vec3 {
  double x, y, z;
};
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 point(const dravik::DynTable<const double>& crd, int ip) {
  return {crd(1, ip), crd(2, ip), crd(3, ip)};
}

// Normal size of a face metric from its in-plane sizes and the rule hnor.
double normal_size(double hnor, double h1, double h2) {
  if (hnor > 0.0) return hnor;
  if (hnor > -2.0) return std::min(h1, h2);
  if (hnor > -3.0) return std::max(h1, h2);
  return 0.5 * (h1 + h2);
}

// The unit-edge metric of one face (vertices v), or false for a degenerate face; its size
// across the face is normal(h1, h2) from the two in-plane sizes. `show` prints the system.
template <class NormalSize>
bool face_metric(const dravik::DynTable<const double>& crd, const int* v, NormalSize normal,
                 double* met, bool show) {
  const Vec3 x1 = point(crd, v[0]), x2 = point(crd, v[1]), x3 = point(crd, v[2]);
  const Vec3 e[3] = {x2 - x1, x3 - x1, x3 - x2};
  const double l1 = std::sqrt(dot(e[0], e[0]));
  if (l1 == 0.0) return false;
  const Vec3 u1 = (1.0 / l1) * e[0];
  const Vec3 g = (l1 * l1) * e[1] + (-dot(e[0], e[1])) * e[0];
  const double lg = std::sqrt(dot(g, g));
  if (lg == 0.0) return false;
  const Vec3 u2 = (1.0 / lg) * g;

  double mat[9], rhs[3] = {1.0, 1.0, 1.0}, m2[3];
  auto a = dravik::table<3>(mat);
  for (int r = 0; r < 3; ++r) {
    const double p = dot(e[r], u1), q = dot(e[r], u2);
    a(r + 1, 1) = p * p;
    a(r + 1, 2) = 2.0 * p * q;
    a(r + 1, 3) = q * q;
  }
  if (show) {
    for (int r = 1; r <= 3; ++r) (dravik::ffmt::List() << a(r, 1) << a(r, 2) << a(r, 3)).write();
    (dravik::ffmt::List() << rhs[0] << rhs[1] << rhs[2]).write();
  }
  int n = 3, ierro = 0;
  gauss(&n, mat, rhs, m2, &ierro);
  if (ierro != 0) return false;

  double val2[2], vec2[4];
  eigen2(m2, val2, vec2);
  const double h1 = 1.0 / std::sqrt(tumu2(vec2, m2));
  const double h2 = 1.0 / std::sqrt(tumu2(vec2 + 2, m2));
  const Vec3 w1 = vec2[0] * u1 + vec2[1] * u2;
  const Vec3 w2 = vec2[2] * u1 + vec2[3] * u2;
  const Vec3 nn = cross(w1, w2);
  const double hn = normal(h1, h2);
  double val[3] = {val2[0], val2[1], 1.0 / (hn * hn)};
  double vec[9] = {w1.x, w1.y, w1.z, w2.x, w2.y, w2.z, nn.x, nn.y, nn.z};
  getmet3(val, vec, met);
  return true;
}

// Adds w times the logarithm of met to the accumulators of the vertices v. A metric that is
// not positive definite is handed to nonpositive(val), which either refuses it (false:
// nothing added) or accepts it, its eigenvalues then taken as max(|l|, 1e-12).
template <class NonPositive>
bool accumulate_log(const double* met, double w, const int* v, int nv, double* field, int nnmet,
                    double* vpoin, NonPositive nonpositive) {
  double val[3], vec[9], logm[6];
  eigen3(met, val, vec);
  if ((val[0] <= 0.0 || val[1] <= 0.0 || val[2] <= 0.0) && !nonpositive(val)) return false;
  for (double& l : val) l = std::log(std::max(std::fabs(l), 1e-12));
  getmet3(val, vec, logm);
  for (int k = 0; k < nv; ++k) {
    const int ip = v[k];
    vpoin[ip - 1] += w;
    double* f = field + static_cast<long>(nnmet) * (ip - 1);
    for (int s = 0; s < 6; ++s) f[s] += w * logm[s];
  }
  return true;
}

// A metric element is skipped when it is not positive definite.
bool refuse(const double*) { return false; }

// Turns the weighted sums of logarithms into their mean's exponential; the fallback metric
// where no element reached the vertex.
void finish_log_mean(int npoin, int nnmet, double* field, const double* vpoin,
                     const double* fallback) {
  for (int ip = 0; ip < npoin; ++ip) {
    double* f = field + static_cast<long>(nnmet) * ip;
    if (vpoin[ip] > 0.0) {
      for (int s = 0; s < 6; ++s) f[s] /= vpoin[ip];
      int one = 1, six = 6;
      getexpmet(&six, &one, f);
    } else {
      std::copy(fallback, fallback + 6, f);
    }
  }
}

void finish_log_mean(int npoin, int nnmet, double* field, const double* vpoin, double lbdmin) {
  double iso[6];
  sethmax3(iso, &lbdmin);
  finish_log_mean(npoin, nnmet, field, vpoin, iso);
}

}  // namespace

namespace dravik::detail {

void finish_log_mean_iso(int npoin, int nnmet, double* field, const double* vpoin, double lbdmin) {
  finish_log_mean(npoin, nnmet, field, vpoin, lbdmin);
}

}  // namespace dravik::detail

namespace {

// The face metrics of faces 1..nfabo; a face whose first vertex is not positive gets the
// identity. Returns the number of faces left unwritten (degenerate, or a singular system);
// last is 1 when the last face was one of them. `show` prints each face's system.
template <class NormalSize>
int face_metrics(const int* ndimn, const int* nnode, const int* nnmet, const int* nfabo,
                 const double* coord, const int* bfabo, double* fabom, NormalSize normal, int* last,
                 bool show = false) {
  auto crd = dravik::table(coord, *ndimn);
  auto fac = dravik::table(bfabo, *nnode);
  auto out = dravik::table(fabom, *nnmet);
  int nfail = 0;
  *last = 0;
  for (int f = 1; f <= *nfabo; ++f) {
    double* m = out.col(f);
    *last = 0;
    if (fac(1, f) < 1) {
      const double identity[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 1.0};
      std::copy(identity, identity + 6, m);
      continue;
    }
    if (!face_metric(
            crd, fac.col(f), [&](double h1, double h2) { return normal(f, h1, h2); }, m, show)) {
      ++nfail;
      *last = 1;
    }
  }
  return nfail;
}

// The unit-edge metric of a tetrahedron by its 6x6 system; ierro 1 for a deleted slot or a
// singular system.
void tet_metric(const dravik::DynTable<const double>& crd, const int* intmat, double* tetmet,
                int* ierro) {
  *ierro = 1;
  if (intmat[0] < 1) return;
  static constexpr int kEdge[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  double mat[36], rhs[6];
  auto a = dravik::table<6>(mat);
  for (int r = 0; r < 6; ++r) {
    const Vec3 e = point(crd, intmat[kEdge[r][1]]) - point(crd, intmat[kEdge[r][0]]);
    a(r + 1, 1) = e.x * e.x;
    a(r + 1, 2) = 2.0 * e.x * e.y;
    a(r + 1, 3) = 2.0 * e.x * e.z;
    a(r + 1, 4) = e.y * e.y;
    a(r + 1, 5) = 2.0 * e.y * e.z;
    a(r + 1, 6) = e.z * e.z;
    rhs[r] = 1.0;
  }
  int n = 6;
  gauss(&n, mat, rhs, tetmet, ierro);
}

void clear_field(int npoin, int nnmet, double* field, double* vpoin) {
  for (int ip = 0; ip < npoin; ++ip) {
    vpoin[ip] = 0.0;
    std::fill(field + static_cast<long>(nnmet) * ip, field + static_cast<long>(nnmet) * ip + 6,
              0.0);
  }
}

}  // namespace

extern "C" double airtri3(const int* ndimn, const int*, const int*, const double* coord,
                          const int* bface) {
  auto crd = dravik::table(coord, *ndimn);
  const Vec3 p1 = point(crd, bface[0]);
  const Vec3 c = cross(point(crd, bface[1]) - p1, point(crd, bface[2]) - p1);
  return 0.5 * dot(c, c);
}

extern "C" void btetmet(const int* ndimn, const int*, const int*, const int*, const double* coord,
                        const int* intmat, const int*, double* tetmet, const double*, int* ierro) {
  tet_metric(dravik::table(coord, *ndimn), intmat, tetmet, ierro);
}

extern "C" void kro_tetmetric(const int* ndimn, const int*, const int*, const int*,
                              const double* coord, const int* intmatl, double* tetmet,
                              double* velel, double* lbdmax, int* ierro) {
  *velel = 0.0;
  *lbdmax = 0.0;
  const auto crd = dravik::table(coord, *ndimn);
  tet_metric(crd, intmatl, tetmet, ierro);
  if (intmatl[0] < 1) return;
  const Vec3 p1 = point(crd, intmatl[0]);
  const Vec3 e12 = point(crd, intmatl[1]) - p1, e13 = point(crd, intmatl[2]) - p1,
             e14 = point(crd, intmatl[3]) - p1;
  *velel = dot(cross(e12, e13), e14);
  const Vec3 e23 = point(crd, intmatl[2]) - point(crd, intmatl[1]);
  const Vec3 e24 = point(crd, intmatl[3]) - point(crd, intmatl[1]);
  const Vec3 e34 = point(crd, intmatl[3]) - point(crd, intmatl[2]);
  double shortest = dot(e12, e12);
  for (const Vec3& e : {e13, e14, e23, e24, e34}) shortest = std::min(shortest, dot(e, e));
  if (shortest > 0.0) *lbdmax = 1.0 / shortest;
}

extern "C" void bfacemet(const int* ndimn, const int* nnode, const int* nnmet, const int*,
                         const int* nfabo, const double* coord, const int* bfabo, double* fabom,
                         const double* hnor, int* ierro) {
  const double rule = *hnor;
  int last = 0;
  const int invalid = face_metrics(
      ndimn, nnode, nnmet, nfabo, coord, bfabo, fabom,
      [rule](int, double h1, double h2) { return normal_size(rule, h1, h2); }, &last);
  *ierro = 0;
  if (invalid >= 1) {
    (dravik::ffmt::List() << "  ## WARNING " << invalid
                          << " INVALID/SLIVER FACES IN SURFACE METRIC ")
        .write();
    *ierro = invalid;
  }
}

extern "C" void bfacemetsize(const int* ndimn, const int* nnode, const int* nnmet, const int*,
                             const int* nfabo, const double* coord, const int* bfabo, double* fabom,
                             const double* hnor, int* ierro) {
  // Deleted faces are given the identity rather than read through their vertex numbers; only
  // the status of the last face reaches the caller.
  const auto fac = dravik::table(bfabo, *nnode);
  face_metrics(
      ndimn, nnode, nnmet, nfabo, coord, bfabo, fabom,
      [&](int f, double, double) {
        const int* v = fac.col(f);
        return std::max({hnor[v[0] - 1], hnor[v[1] - 1], hnor[v[2] - 1]});
      },
      ierro);
}

extern "C" void bfacemetcart(const int* ndimn, const int* nnode, const int* nnmet, const int*,
                             const int* nfabo, const double* coord, const int* bfabo, double* fabom,
                             const double* hnor, int* ierro) {
  // The trial variant: bfacemet's unit-edge system, printed per face, with the larger in-plane
  // size across the face unless hnor gives one. Deleted faces get the identity rather than be
  // read; only the status of the last face reaches the caller.
  const double h = *hnor;
  face_metrics(
      ndimn, nnode, nnmet, nfabo, coord, bfabo, fabom,
      [h](int, double h1, double h2) { return h > 0.0 ? h : std::max(h1, h2); }, ierro, true);
}

extern "C" void kr_tetmet0(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                           const int* nelem, const int*, const double* coord, const int* intmat,
                           double* met, const double* lbdmin, double* vpoin, int* ierro) {
  clear_field(*npoin, *nnmet, met, vpoin);
  const auto tet = dravik::table(intmat, *nnode, *nelem);
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    double v6 = 0.0;
    const int one = 1, idiag = 0;
    int iroff = 0;
    voltetloc(ndimn, nnode, npoin, &one, &one, &one, tet.col(ie), coord, &v6, &idiag, &iroff);
    if (!(v6 > 0.0)) return;
    double tm[6];
    btetmet(ndimn, nnode, nnmet, npoin, coord, tet.col(ie), nullptr, tm, lbdmin, ierro);
    if (*ierro != 0) return;
    accumulate_log(tm, v6, tet.col(ie), 4, met, *nnmet, vpoin, refuse);
  });
  finish_log_mean(*npoin, *nnmet, met, vpoin, *lbdmin);
}

extern "C" void kr_tetmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                          const int* nelem, const int*, const double* coord, const int* intmat,
                          const double* velem, double* met, double* vpoin, int* ierro) {
  clear_field(*npoin, *nnmet, met, vpoin);
  const auto tet = dravik::table(intmat, *nnode, *nelem);
  const auto crd = dravik::table(coord, *ndimn);
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    double tm[6];
    tet_metric(crd, tet.col(ie), tm, ierro);
    if (*ierro != 0) return;
    accumulate_log(tm, velem[ie - 1], tet.col(ie), 4, met, *nnmet, vpoin, refuse);
  });
  double bb[6];
  getbb(ndimn, npoin, coord, bb);
  const double extent = std::max({bb[1] - bb[0], bb[3] - bb[2], bb[5] - bb[4]});
  // A box of no extent (one point) leaves the identity where no tetrahedron reached.
  finish_log_mean(*npoin, *nnmet, met, vpoin, extent > 0.0 ? 1.0 / (extent * extent) : 1.0);
}

extern "C" void kr_backmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                           const int* nelem, const int*, const double* coord, const int* intmat,
                           const double* velem, const double* dispw, const double* cutoff,
                           double* met, const double* methmax, double* vpoin, int* ierro) {
  clear_field(*npoin, *nnmet, met, vpoin);
  const auto tet = dravik::table(intmat, *nnode, *nelem);
  const auto crd = dravik::table(coord, *ndimn);
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    const int* v = tet.col(ie);
    bool near = false;
    for (int k = 0; k < 4; ++k) near = near || dispw[v[k] - 1] <= *cutoff;
    if (!near) return;
    double tm[6];
    tet_metric(crd, v, tm, ierro);
    if (*ierro != 0) return;
    accumulate_log(tm, velem[ie - 1], v, 4, met, *nnmet, vpoin, [&](const double* val) {
      for (int k = 0; k < 3; ++k) {
        if (val[k] > 0.0) continue;
        (dravik::ffmt::List() << "  ## KR_BACKMET : TET = " << ie).write();
        printtet("TET", v, 3);
        (dravik::ffmt::List() << "  ## ERROR: GETLOGMET: INVALID METRIC FIELD ").write();
        (dravik::ffmt::List() << "  EIG-VAL < 0 ").write();
        printcoord("EIG-VAL", val, 7);
      }
      return true;
    });
  });
  finish_log_mean(*npoin, *nnmet, met, vpoin, methmax);
}

extern "C" void kr_facmet0(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                           const int* nface, const double* coord, const int* bface, double* met,
                           const double* lbdmin, double* vpoin, int* ierro) {
  clear_field(*npoin, *nnmet, met, vpoin);
  const auto fac = dravik::table(bface, *nnode, *nface);
  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    const double w = airtri3(ndimn, nnode, npoin, coord, fac.col(f));
    double fm[6];
    const double hnor = -1.0;
    const int one = 1, six = 6;
    bfacemet(ndimn, nnode, &six, npoin, &one, coord, fac.col(f), fm, &hnor, ierro);
    if (*ierro != 0) return;
    accumulate_log(fm, w, fac.col(f), 3, met, *nnmet, vpoin, refuse);
  });
  finish_log_mean(*npoin, *nnmet, met, vpoin, *lbdmin);
}

extern "C" void kr_edgmet0(int64_t* izor, const int* ndimn, const int* nnmet, const int* npoin,
                           const int* medge, int* nedge, const double* coord, int* inpoed,
                           double* met, const double* lbdmin, double* vpoin, int* ledge,
                           int* ierro) {
  int np = *npoin, me = *medge;
  glogetdlines0(izor, &np, &me, nedge, inpoed, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  auto crd = dravik::table(coord, *ndimn);
  auto edg = dravik::table<4>(inpoed);
  for (int ip = 0; ip < *npoin; ++ip) {
    vpoin[ip] = 0.0;
    ledge[ip] = 0;
  }
  for (int k = 1; k <= *nedge; ++k) {
    const int p = edg(1, k), q = edg(2, k);
    const Vec3 e = point(crd, q) - point(crd, p);
    const double len = std::sqrt(dot(e, e));
    vpoin[p - 1] += len;
    vpoin[q - 1] += len;
    ++ledge[p - 1];
    ++ledge[q - 1];
  }
  for (int ip = 0; ip < *npoin; ++ip) {
    double* f = met + static_cast<long>(*nnmet) * ip;
    double l = *lbdmin;
    if (ledge[ip] > 0) {
      const double h = vpoin[ip] / ledge[ip];
      l = 1.0 / (h * h);
    }
    sethmax3(f, &l);
  }
}
