#include "core/kernel/metric/surface_metric/quadric_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/metric/surface_metric/curvature_metric.h"
#include "core/kernel/metric/surface_metric/surface_metric_detail.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/normals/most_normal.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/search/point3.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::cross;
using dravik::detail::dot;
using dravik::detail::load3;
using dravik::detail::P3;
using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kBall = 1024;       // triangles and neighbour vertices around a vertex
constexpr int kWarnings = 15;     // warnings of the fit per run
constexpr int kDiskFaces = 1024;  // triangles of the neighbourhood a fit reads
constexpr int kDiskPoints = 3 * kDiskFaces;
constexpr int kDiskSlots = 8192;  // open addressing of the neighbourhood's vertices
constexpr int kWidenings = 8;     // doublings of the neighbourhood
constexpr int kFewest = 12;       // points a fit wants before it widens to the size asked
constexpr double kSteady = 0.03;  // a curvature read alike over twice the width is the wall's
// A triangle turned more than 60 degrees from the patch's normal is not on the same side of the
// wall: the height function would fold over it.
constexpr double kSameSide = 0.5;
// Two triangles whose normals differ by less than the 20 degrees of a ridge are one wall.
constexpr double kUnfolded = 0.9396926207859084;
constexpr double kPi = 3.14159265358979;

struct BallFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM0 BALL";
};
struct BallPlaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM0 BALL PLACES";
};
struct RingPoints : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM0 RING";
};
struct RingFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM0 RING FACES";
};
struct PatchFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM0 PATCH";
};
struct PatchPlaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM0 PATCH PLACES";
};
struct PatchNormals : dravik::WorkUse<double> {
  static constexpr char name[] = "SURFQM1 NORMALS";
};
struct PatchStarts : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM0 PATCH STARTS";
};
struct FitPoints : dravik::WorkUse<double> {
  static constexpr char name[] = "SURFQM1 POINTS";
};
struct FitWeights : dravik::WorkUse<double> {
  static constexpr char name[] = "SURFQM1 WEIGHTS";
};
struct DiskFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM1 DISK";
};
struct DiskSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM1 DISK SLOTS";
};
struct DiskVertices : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFQM1 DISK VERTICES";
};

void scaled_identity(double l, double* met) {
  met[0] = met[3] = met[5] = l;
  met[1] = met[2] = met[4] = 0.0;
}

// Position (1..3) of ip in face f, 0 when it is not a vertex of it.
template <class View>
int place_in(const View& bf, int f, int ip) {
  for (int k = 1; k <= 3; ++k)
    if (bf(k, f) == ip) return k;
  return 0;
}

// One warning of the fit: counted always, printed while the run has printed few.
bool count_warning(int* nprt) { return ++*nprt <= kWarnings; }

// The local coordinates (u, v, w) of d in the frame (n, e1, e2).
struct Local {
  double u, v, w;
};
Local in_frame(const P3& d, const P3& n, const P3& e1, const P3& e2) {
  return {dot(d, e1), dot(d, e2), dot(d, n)};
}

// The points a fit reads: offsets from the vertex with their weights; the vertex itself
// (offset 0) with weight w0.
struct Sample {
  double* d;
  double* w;
  int n = 0;
  double w0 = 1.0;
  double reach = 0.0;  // the farthest offset
  void add(const P3& p, double weight) {
    d[3 * n] = p.x;
    d[3 * n + 1] = p.y;
    d[3 * n + 2] = p.z;
    w[n++] = weight;
  }
  P3 at(int k) const { return {d[3 * k], d[3 * k + 1], d[3 * k + 2]}; }
};

// A height function z = b1 u^2 + b2 v^2 + b3 uv + b4 u + b5 v + f over the frame (n, e1, e2).
struct HeightFit {
  bool accepted = false;
  int terms = 0;
  double frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  double b[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double f = 0.0;
  double resmax = 0.0, zmax = 0.0;

  // The unit normal of the fitted surface at the vertex.
  P3 normal() const {
    const P3 n = load3(frame), e1 = load3(frame + 3), e2 = load3(frame + 6);
    const P3 g = n - b[3] * e1 - b[4] * e2;
    return (1.0 / std::sqrt(dot(g, g))) * g;
  }
  // The larger principal curvature in magnitude at the vertex, from the two fundamental forms
  // of the graph.
  double largest_curvature() const {
    const double p = b[3], q = b[4], w = std::sqrt(1.0 + p * p + q * q);
    const double e = 1.0 + p * p, ff = p * q, g = 1.0 + q * q, det = e * g - ff * ff;
    const double l = 2.0 * b[0] / w, m = b[2] / w, nn = 2.0 * b[1] / w;
    const double h = (e * nn - 2.0 * ff * m + g * l) / (2.0 * det), k = (l * nn - m * m) / det;
    return std::fabs(h) + std::sqrt(std::max(h * h - k, 0.0));
  }
};

// The columns of the height function at (u, v) scaled by 1/s: U^2, V^2, UV, U, V, 1.
void height_columns(double u, double v, double s, double* c) {
  const double uu = u / s, vv = v / s;
  c[0] = uu * uu;
  c[1] = vv * vv;
  c[2] = uu * vv;
  c[3] = uu;
  c[4] = vv;
  c[5] = 1.0;
}

// The point with its height w replaced by the height at the same distance of the parabola that
// has the curvature of the circle through the vertex, tangent there to the frame's plane, and
// through the point: a quadric fitted to these heights reads a sphere's or a cylinder's
// curvature whatever the width of the neighbourhood, where one fitted to the heights themselves
// reads the curvature of the quartic terms too (11 % too much over two rings of a sphere tiled
// at the size its tolerance asks).
Local circle_height(Local q) {
  const double rr = q.u * q.u + q.v * q.v, dd = rr + q.w * q.w;
  if (dd > 0) q.w *= rr / dd;
  return q;
}

// The weighted least-squares height function of the sample in the frame (n, e1, e2), s its
// scale. The terms fitted follow the points held: the quadratic ones alone (the surface through
// the vertex, tangent to e1, e2) from 4 points, with the tilt of the plane from 6, with the
// height at the vertex from 9, so that a ring no larger than the terms is never interpolated.
// Accepted when the points span the terms and the quadric beats its own tangent plane at its
// worst point.
HeightFit fit_height(const Sample& sm, const double* frame, double s, double taper = 0.0) {
  HeightFit fit;
  std::copy(frame, frame + 9, fit.frame);
  const P3 n = load3(frame), e1 = load3(frame + 3), e2 = load3(frame + 6);
  if (!(s > 0)) s = 1.0;
  const int terms = sm.n >= 9 ? 6 : sm.n >= 6 ? 5 : sm.n >= 4 ? 3 : 0;
  fit.terms = terms;
  for (int k = 0; k < sm.n; ++k)
    fit.zmax = std::max(fit.zmax, std::fabs(circle_height(in_frame(sm.at(k), n, e1, e2)).w));
  if (terms == 0) return fit;
  // Normal equations, packed by columns (upper triangle), and their right-hand side.
  double a[21] = {}, rhs[6] = {}, diag[6];
  auto add = [&](double u, double v, double w, double weight) {
    double c[6];
    height_columns(u, v, s, c);
    for (int j = 0, at = 0; j < terms; at += ++j)
      for (int i = 0; i <= j; ++i) a[at + i] += weight * c[i] * c[j];
    for (int i = 0; i < terms; ++i) rhs[i] += weight * c[i] * w;
  };
  for (int k = 0; k < sm.n; ++k) {
    const Local q = circle_height(in_frame(sm.at(k), n, e1, e2));
    double weight = sm.w[k];
    if (taper > 0) {
      const double x = dot(sm.at(k), sm.at(k)) / (taper * taper);
      weight /= 1.0 + x * x;
    }
    add(q.u, q.v, q.w, weight);
  }
  if (terms == 6) add(0.0, 0.0, 0.0, sm.w0);
  int nz[6], info = 0;
  for (int j = 0, at = 0; j < terms; at += ++j) {
    nz[j] = j + 1;
    diag[j] = a[at + j];
  }
  const int nterms = terms, nnz = terms * (terms + 1) / 2, one = 1;
  dpstrf(&nterms, &nnz, nz, a, &info);
  // A pivot lost to cancellation: the points do not span the terms (all on one line of the
  // tangent plane, say), and the fit has no answer.
  for (int j = 0, at = 0; info == 0 && j < terms; at += ++j)
    if (!(a[at + j] * a[at + j] > 1e-10 * diag[j])) info = j + 1;
  if (info != 0) return fit;
  dpstrs(&nterms, &nnz, nz, &one, a, rhs, &nterms, &info);
  if (info != 0) return fit;
  const double scale[6] = {1 / (s * s), 1 / (s * s), 1 / (s * s), 1 / s, 1 / s, 1.0};
  for (int i = 0; i < terms; ++i) {
    if (!std::isfinite(rhs[i])) return fit;
    (i < 5 ? fit.b[i] : fit.f) = rhs[i] * scale[i];
  }
  // Residuals of the quadric and of its tangent plane at the vertex.
  double zmax = std::fabs(fit.f), resmax = std::fabs(fit.f);
  for (int k = 0; k < sm.n; ++k) {
    const Local q = circle_height(in_frame(sm.at(k), n, e1, e2));
    const double plane = fit.f + fit.b[3] * q.u + fit.b[4] * q.v;
    const double quad = fit.b[0] * q.u * q.u + fit.b[1] * q.v * q.v + fit.b[2] * q.u * q.v;
    zmax = std::max(zmax, std::fabs(q.w - plane));
    resmax = std::max(resmax, std::fabs(q.w - plane - quad));
  }
  fit.zmax = zmax;
  fit.resmax = resmax;
  // Round-off of a flat patch is no curvature.
  fit.accepted = resmax < zmax && zmax > 1e-12 * s;
  return fit;
}

// The neighbourhood of ip on its side of the wall within radius: the triangles reached from
// the patch across edges that are no ridge of the hash (or one the wall does not fold along),
// keep the reference and face the same way, each holding a vertex within radius. Its vertices
// within radius make the sample, each weighted by a third of the area of the triangles around it,
// so that a fit weighs the wall and not how densely it is tiled. False when the neighbourhood was
// cut short by its room.
bool gather_disk(const dravik::detail::ReadOnly<dravik::detail::VolumeMesh>& mesh,
                 const dravik::detail::ReadOnly<dravik::detail::Boundary>& bnd,
                 const dravik::detail::PatchReach& reach, int* mark, int ip, const P3& x0,
                 const P3& side, double radius, int nseed, const int* seeds, Sample& sm) {
  const auto bf = dravik::table(bnd.bface, mesh.nnode);
  const auto fs = dravik::table(bnd.fsufa, mesh.nnode);
  const auto crd = dravik::table<3>(mesh.coord, *mesh.npoin);
  const auto rf = dravik::table<3>(bnd.rface);
  dravik::WorkLease<DiskFaces> disk(kDiskFaces);
  dravik::WorkLease<DiskSlots> slots(2 * kDiskSlots);
  dravik::WorkLease<DiskVertices> owners(kDiskPoints);
  int* key = slots.data();
  int* slot = slots.data() + kDiskSlots;
  sm.n = 0;
  sm.w0 = 0.0;
  sm.reach = 0.0;
  const double r2 = radius * radius;
  auto inside = [&](int v) {
    const P3 d = load3(crd.col(v)) - x0;
    return dot(d, d) <= r2;
  };
  // The sample's slot of vertex v (-1 when it has no room), by open addressing. A table entry
  // counts only when the sample's vertex list confirms it, so the table is never cleared and
  // whatever an earlier call left in it is no entry.
  auto slot_of = [&](int v) {
    unsigned h = static_cast<unsigned>(v) * 2654435761u & (kDiskSlots - 1);
    for (;; h = (h + 1) & (kDiskSlots - 1)) {
      const int at = slot[h];
      const bool held = at >= 0 && at < sm.n && owners[at] == key[h];
      if (!held) break;
      if (key[h] == v) return at;
    }
    if (sm.n == kDiskPoints) return -1;
    key[h] = v;
    slot[h] = sm.n;
    owners[sm.n] = v;
    const P3 d = load3(crd.col(v)) - x0;
    sm.reach = std::max(sm.reach, std::sqrt(dot(d, d)));
    sm.add(d, 0.0);
    return slot[h];
  };
  const int stamp = ++*mark;
  int nd = 0;
  bool whole = true;
  for (int l = 0; l < nseed && nd < kDiskFaces; ++l) {
    if (reach.fmark[seeds[l] - 1] == stamp) continue;
    reach.fmark[seeds[l] - 1] = stamp;
    disk[nd++] = seeds[l];
  }
  const int nring = nd;
  for (int t = 0; t < nd; ++t) {
    const int h = disk[t];
    const P3 a = load3(crd.col(bf(1, h))), b = load3(crd.col(bf(2, h))),
             c = load3(crd.col(bf(3, h)));
    const P3 nh = cross(b - a, c - a);
    const double third = std::sqrt(dot(nh, nh)) / 6.0;
    for (int k = 1; k <= 3; ++k) {
      const int v = bf(k, h);
      if (v == ip) {
        sm.w0 += third;
      } else if (t < nring || inside(v)) {  // the first ring, always
        const int at = slot_of(v);
        if (at >= 0) sm.w[at] += third;
      }
    }
    for (int j = 1; j <= 3; ++j) {
      const int g = fs(j, h);
      if (g <= 0 || reach.fmark[g - 1] == stamp || bnd.lfasu[g - 1] != bnd.lfasu[h - 1]) continue;
      int p = bf(tri_lnoed[j - 1][0], h), q = bf(tri_lnoed[j - 1][1], h);
      if (p > q) std::swap(p, q);
      int fnd = 0, typ = 0;
      glofndhashefr(reach.izor, &p, &q, &fnd, &typ);
      // A line the wall does not fold along (a seam the file gives on a smooth wall) leaves
      // its sides one wall: read from one side only, the wall is read from half its points.
      if (typ != 0 && dot(load3(rf.col(g)), load3(rf.col(h))) < kUnfolded) continue;
      reach.fmark[g - 1] = stamp;
      if (dot(load3(rf.col(g)), side) < kSameSide) continue;
      if (!inside(bf(1, g)) && !inside(bf(2, g)) && !inside(bf(3, g))) continue;
      if (nd == kDiskFaces) {
        whole = false;
        continue;
      }
      disk[nd++] = g;
    }
  }
  return whole && sm.n < kDiskPoints;
}

// The records of the fit from an exported argument list.
dravik::detail::ReadOnly<dravik::detail::VolumeMesh> fit_mesh(const int* ndimn, const int* nnode,
                                                              const int* nconi, const int* nconr,
                                                              const int* npoin, const int* nface,
                                                              const int* nboun,
                                                              const double* coord) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .npoin = npoin,
          .nface = nface,
          .nboun = nboun,
          .coord = coord};
}
dravik::detail::ReadOnly<dravik::detail::Boundary> fit_boundary(
    const int* bface, const int* lfasu, const int* fsufa, const double* rface, const int* bconi,
    const double* bconr, const int* lpoib) {
  return {.bface = bface,
          .lfasu = lfasu,
          .fsufa = fsufa,
          .rface = rface,
          .bconi = bconi,
          .bconr = bconr,
          .lpoib = lpoib};
}
dravik::detail::CurvatureBounds fit_bounds(const double* lbdmin, const double* tol,
                                           const double* hmin, const double* hmax, const int* aniso,
                                           const double* rmax) {
  return {
      .lbdmin = *lbdmin, .tol = *tol, .hmin = *hmin, .hmax = *hmax, .aniso = *aniso, .rmax = *rmax};
}

}  // namespace

namespace dravik::detail {

int patch_curvature_metric(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                           int* pmark, int* mark, int ipoin, int nfsup, const int* fasup,
                           const CurvatureBounds& cb, double* surfmet, const PatchRing& ring,
                           double* resmax, double* zmax, int* nprt, const PatchReach* reach) {
  *zmax = *resmax = 0.0;
  *ring.nbedg = 0;
  scaled_identity(cb.lbdmin, surfmet);
  const int ip = ipoin;
  if (ip < 1 || ip > *mesh.npoin || bnd.lpoib[ip - 1] < 1) return 1;
  const auto bf = dravik::table(bnd.bface, mesh.nnode);
  const auto crd = dravik::table<3>(mesh.coord, *mesh.npoin);
  const auto rf = dravik::table<3>(bnd.rface);
  const int nf = std::max(nfsup, 0);

  double nvec[3];
  {
    dravik::WorkLease<PatchNormals> normals(3 * static_cast<std::size_t>(nf));
    for (int l = 0; l < nf; ++l)
      for (int i = 0; i < 3; ++i) normals[3 * l + i] = rf(i + 1, fasup[l]);
    int ifaer = 0, err = 0;
    mostnormal(&mesh.ndimn, &mesh.nnode, &ipoin, crd.col(ip), &nf, normals.data(), nvec, &ifaer,
               &err);
    if (err != 0) {
      if (count_warning(nprt))
        (say("  ## WARNING: SURFQM1: INVALID (MOST)NORMALS IPOIN = ") << ip).write();
      return 2;
    }
  }
  const double nn = nvec[0] * nvec[0] + nvec[1] * nvec[1] + nvec[2] * nvec[2];
  if (nn < 0.001) {
    if (count_warning(nprt))
      (say("  ## WARNING: SURFQM1: INVALID NORMALS IPOIN = ") << ip << nn).write();
    return 3;
  }
  const P3 x0 = load3(crd.col(ip));

  // The first ring within the patch, which the caller gets back.
  dravik::WorkLease<FitPoints> pts(3 * static_cast<std::size_t>(kDiskPoints));
  dravik::WorkLease<FitWeights> wts(kDiskPoints);
  Sample sample{pts.data(), wts.data(), 0, 0.0};
  const int m = ++*mark;
  for (int l = 0; l < nf; ++l) {
    const int f = fasup[l];
    for (int k = 1; k <= 3; ++k) {
      const int v = bf(k, f);
      if (v == ip || pmark[v - 1] == m) continue;
      pmark[v - 1] = m;
      if (*ring.nbedg < ring.mbedg) {
        ring.bedge[*ring.nbedg] = v;
        ring.belem[(*ring.nbedg)++] = f;
      }
      const P3 d = load3(crd.col(v)) - x0;
      if (!(std::sqrt(dot(d, d)) > 1e-16) || sample.n == kDiskPoints) continue;
      sample.add(d, 1.0);
      sample.reach = std::max(sample.reach, std::sqrt(dot(d, d)));
    }
  }

  // The wall is read at the scale of the size it asks: a neighbourhood as wide as the chord
  // whose sagitta is the tolerance, so that neither the tilt of a short chord nor the faceting
  // a former run left on the wall reads as curvature. Each step fits, takes the size the
  // curvature asks and widens the neighbourhood until it covers that size.
  const double chord = 2.0 * std::sqrt(std::max(cb.tol * (2.0 - cb.tol), 0.0));
  const P3 side = (1.0 / std::sqrt(nn)) * load3(nvec);
  P3 normal = side;
  const double first_ring = sample.reach;
  double radius = first_ring;
  HeightFit fit;
  int held = -1;
  double read = -1.0;  // the curvature the last full fit read
  for (int widened = 0;; ++widened) {
    bool capped = false;
    if (reach != nullptr) {
      capped = !gather_disk(mesh, bnd, *reach, mark, ip, x0, side, radius, nf, fasup, sample);
      // A side closed by ridges holds no more than it held.
      capped = capped || sample.n == held;
      held = sample.n;
      // Too few points to tell the wall from a tilt of its tangent plane: wider first.
      if (!capped && sample.n < kFewest && widened < kWidenings) {
        radius *= 2.0;
        continue;
      }
    }
    double frame[9];
    frenet3(&normal.x, frame);
    fit = fit_height(sample, frame, radius);
    if (!fit.accepted || reach == nullptr || capped || widened >= kWidenings) break;
    const double kappa = fit.largest_curvature();
    const double wanted = kappa * cb.hmax > chord ? chord / kappa : cb.hmax;
    if (radius > 1.5 * std::max(wanted, first_ring)) {
      // Wider than asked (a coarse wall, or a side too short of points): the far points
      // only steady the fit, else they would bend it with what the quadric leaves out.
      const HeightFit tapered = fit_height(sample, frame, radius, std::max(wanted, first_ring));
      if (tapered.accepted) fit = tapered;
      break;
    }
    if (radius >= wanted * (1.0 - 1e-9)) break;
    // The same curvature at half the width: the wall, not the noise of its vertices, is read
    // already, and a wider neighbourhood would only cost.
    if (std::fabs(kappa - read) <= kSteady * kappa) break;
    read = fit.terms == 6 ? kappa : -1.0;
    radius = std::min(2.0 * radius, wanted);
    // The next frame stands on the fitted normal, once the fit holds its tilt.
    if (fit.terms == 6) normal = fit.normal();
  }
  *zmax = fit.zmax;
  if (!fit.accepted) return 0;
  *resmax = fit.resmax;
  const double origin[2] = {0.0, 0.0};
  double eval[18], norcad[3], curv[8];
  evalsurfqm1d3(origin, fit.frame, fit.b, eval);
  int ierro = 0;
  kr_surfq1curv(eval, norcad, curv, &ierro);
  if (ierro != 0) return ierro;
  kr_surfmetcurv(&ipoin, &cb.tol, &cb.hmin, &cb.hmax, &cb.aniso, &cb.rmax, eval, curv, surfmet,
                 norcad, &ierro);
  return ierro;
}

}  // namespace dravik::detail

extern "C" {

void evalsurfqm1d3(const double* uv, const double* eigvec, const double* b, double* eval) {
  const double u = uv[0], v = uv[1];
  const double z = b[0] * u * u + b[1] * v * v + b[2] * u * v + b[3] * u + b[4] * v +
                   b[5] * u * u * u + b[6] * v * v * v + b[7] * u * u * v + b[8] * u * v * v;
  const double zu =
      2 * b[0] * u + b[2] * v + b[3] + 3 * b[5] * u * u + 2 * b[7] * u * v + b[8] * v * v;
  const double zv =
      2 * b[1] * v + b[2] * u + b[4] + 3 * b[6] * v * v + b[7] * u * u + 2 * b[8] * u * v;
  const double zuu = 2 * b[0] + 6 * b[5] * u + 2 * b[7] * v;
  const double zuv = b[2] + 2 * b[7] * u + 2 * b[8] * v;
  const double zvv = 2 * b[1] + 6 * b[6] * v + 2 * b[8] * u;
  const double* n = eigvec;
  const double* e1 = eigvec + 3;
  const double* e2 = eigvec + 6;
  for (int i = 0; i < 3; ++i) {
    eval[i] = u * e1[i] + v * e2[i] + z * n[i];
    eval[3 + i] = e1[i] + zu * n[i];
    eval[6 + i] = e2[i] + zv * n[i];
    eval[9 + i] = zuu * n[i];
    eval[12 + i] = zuv * n[i];
    eval[15 + i] = zvv * n[i];
  }
}

int isridgeedge(const int*, const int* nnode, const int* npoin, const int*, const double* coord,
                const int* ifa, const int* ie, const int* bface, const int* fsufa,
                const double* rface) {
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto rf = dravik::table<3>(rface);
  const int f = *ifa, g = fs(*ie, f);
  if (g <= 0) return 1;
  int k = 1;
  while (k <= 3 && fs(k, g) != f) ++k;
  if (k > 3) {
    (say("  ## ERROR: ISRIDGEEDGE: WRONG LINKK TO FACE ") << f).write();
    for (int h : {f, g}) {
      (say(" FACE ") << h << " = " << bf(1, h) << bf(2, h) << bf(3, h)).write();
      (say(" VOIS ") << h << " = " << fs(1, h) << fs(2, h) << fs(3, h)).write();
    }
    std::fflush(stdout);
    // The links of the surface are broken: the run ends, never the process.
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int tet[4] = {bf(1, f), bf(3, f), bf(2, f), bf(k, g)};
  const auto crd = dravik::table<3>(coord, *npoin);
  const double vol = volsimp(crd.col(tet[0]), crd.col(tet[1]), crd.col(tet[2]), crd.col(tet[3]));
  const double c = std::clamp(dot(load3(rf.col(f)), load3(rf.col(g))), -1.0, 1.0);
  const double alpha = std::acos(c);
  // The angle inside the solid between the two faces: below 180 where g folds inward.
  const double a = vol >= 0 ? 180.0 - alpha * 180.0 / kPi : (alpha + kPi) * 180.0 / kPi;
  return a > 160.0 && a < 240.0 ? 0 : 1;
}

void surfqm1(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* /*nnmet*/, const int* npoin, const int* nface, const int* nboun,
             const double* coord, const int* bface, const int* lfasu, const int* fsufa,
             const double* rface, const int* bconi, const double* bconr, const int* lpoib,
             int* pmark, int* /*fmark*/, int* mark, const int* ipoin, const int* /*npoly*/,
             const double* /*qpoly*/, double* surfmet, const double* lbdmin, const int* /*iref*/,
             const int* /*ityp*/, const double* /*err*/, double* resmax, double* zmax,
             const double* tol, const double* hmin, const double* hmax, const int* aniso,
             const double* rmax, const int* nfsup, const int* fasup, const int* /*ifsup*/,
             const int* mbedg, int* nbedg, int* bedge, int* belem, int* nprt, int* ierro) {
  *ierro = dravik::detail::patch_curvature_metric(
      fit_mesh(ndimn, nnode, nconi, nconr, npoin, nface, nboun, coord),
      fit_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib), pmark, mark, *ipoin, *nfsup,
      fasup, fit_bounds(lbdmin, tol, hmin, hmax, aniso, rmax), surfmet,
      {.mbedg = *mbedg, .nbedg = nbedg, .bedge = bedge, .belem = belem}, resmax, zmax, nprt);
}

void surfqm0(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* /*nnmet*/, const int* npoin, const int* nface, const int* nboun,
             const double* coord, const int* bface, const int* lfasu, const int* fsufa,
             const double* rface, const int* bconi, const double* bconr, const int* lpoib,
             int* pmark, int* fmark, int* mark, const int* nsurf, const int* tagsrf,
             const int* ipoin, const int* iface, const int* /*npoly*/, const double* /*qpoly*/,
             double* surfmet, const double* lbdmin, const int* /*ityp*/, const double* /*err*/,
             double* resmax, double* zmax, const double* tol, const double* hmin,
             const double* hmax, const int* aniso, const double* rmax, int* nprt, int* ierro) {
  scaled_identity(*lbdmin, surfmet);
  *ierro = 0;
  const int ip = *ipoin, f0 = *iface;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  if (ip < 1 || ip > *npoin || lpoib[ip - 1] == 0) {
    (say("  ## ERROR: SURFQM0: POINT ") << ip << " IS NOT A BDRY POINT ").write();
    (say("  lpoib(ipoin) = ") << (ip >= 1 && ip <= *npoin ? lpoib[ip - 1] : 0)).write();
    *ierro = 1;
    return;
  }
  if (f0 < 1 || f0 > *nface || place_in(bf, f0, ip) == 0) {
    (say("  ## ERROR: SURFQM0: INVALID FACE FOR POINT ") << ip).write();
    if (f0 >= 1 && f0 <= *nface)
      (say("  FACE = [") << bf(1, f0) << bf(2, f0) << bf(3, f0) << "]").write();
    *ierro = 1;
    return;
  }

  dravik::WorkLease<BallFaces> ball(kBall);
  dravik::WorkLease<BallPlaces> places(kBall);
  dravik::WorkLease<RingPoints> ring(kBall);
  dravik::WorkLease<RingFaces> ring_faces(kBall);
  const int cap = kBall;
  int nball = 0, degfr = 0, nring = 0;
  edgefr2(nnode, npoin, nface, bface, fsufa, pmark, fmark, mark, ipoin, iface, &cap, &nball,
          ball.data(), places.data(), &degfr, &cap, &nring, ring.data(), ring_faces.data(), ierro);
  if (*ierro != 0) {
    say("  ## ERROR: SURFQM0: ERROR OCCURED IN EDGEFR2 ").write();
    return;
  }
  if (nring == 0) {
    (say("  ## ERROR: SURFQM0: UNCONNECTED POINT FOUND ") << ip).write();
    *ierro = 1;
    return;
  }

  const auto mesh = fit_mesh(ndimn, nnode, nconi, nconr, npoin, nface, nboun, coord);
  const auto bnd = fit_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib);
  const dravik::detail::CurvatureBounds bounds = fit_bounds(lbdmin, tol, hmin, hmax, aniso, rmax);
  // The ball's smooth patches first, each grown breadth-first from a face of a flagged surface
  // across the edges at ipoin that are no ridge of the hash: the fits stamp faces of their own.
  dravik::WorkLease<PatchFaces> patch(kBall);
  dravik::WorkLease<PatchPlaces> patch_places(kBall);
  dravik::WorkLease<PatchStarts> starts(kBall + 1);
  int np = 0, npatch = 0;
  const int m = ++*mark;
  for (int l = 0; l < nball; ++l) {
    const int f = ball[l];
    const int ref = lfasu[f - 1];
    if (ref < 1 || ref > *nsurf || tagsrf[ref - 1] <= 0 || fmark[f - 1] == m || np == kBall)
      continue;
    starts[npatch++] = np;
    const int first = np;
    patch[np] = f;
    patch_places[np++] = places[l];
    fmark[f - 1] = m;
    for (int t = first; t < np; ++t) {
      const int h = patch[t];
      for (int j = 1; j <= 3; ++j) {
        int a = bf(tri_lnoed[j - 1][0], h), b = bf(tri_lnoed[j - 1][1], h);
        if (a != ip && b != ip) continue;
        // Its verdict is not used: the call checks that the link is two-sided.
        isridgeedge(ndimn, nnode, npoin, nface, coord, &h, &j, bface, fsufa, rface);
        const int g = fs(j, h);
        if (g <= 0 || fmark[g - 1] == m) continue;
        if (a > b) std::swap(a, b);
        int fnd = 0, typ = 0;
        glofndhashefr(izor, &a, &b, &fnd, &typ);
        if (typ != 0) continue;
        if (np == kBall) continue;  // no room: the patch keeps what it holds
        fmark[g - 1] = m;
        const int k = place_in(bf, g, ip);
        if (k == 0) say("  ## ERROR: TOPOLOGY: SURFQM0 ").write();
        patch[np] = g;
        patch_places[np++] = k;
      }
    }
  }
  starts[npatch] = np;

  const dravik::detail::PatchReach reach{.izor = izor, .fmark = fmark};
  for (int k = 0; k < npatch; ++k) {
    double patchmet[6];
    const int status = dravik::detail::patch_curvature_metric(
        mesh, bnd, pmark, mark, ip, starts[k + 1] - starts[k], patch.data() + starts[k], bounds,
        patchmet, {.mbedg = cap, .nbedg = &nring, .bedge = ring.data(), .belem = ring_faces.data()},
        resmax, zmax, nprt, &reach);
    if (status != 0) {
      *ierro = status;
      continue;
    }
    int iinc = 0;
    intermet3(surfmet, patchmet, surfmet, &iinc);
    double val[3], vec[9];
    int bad = 0;
    eigen3e(surfmet, val, vec, &bad);
    if (bad != 0) {
      (say("  ## ERROR: INVALID SURFACE METRIC ON OUTPUT (1) ") << ip).write();
      scaled_identity(*lbdmin, surfmet);
    } else if (!(val[0] > 0 && val[1] > 0 && val[2] > 0)) {
      (say("  ## ERROR: INVALID SURFACE METRIC ON OUTPUT  (2) ") << ip).write();
      scaled_identity(*lbdmin, surfmet);
    }
  }
}

}  // extern "C"
