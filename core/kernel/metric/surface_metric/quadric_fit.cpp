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
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/normals/most_normal.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/search/point3.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/hash_ridges.h"

extern "C" void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a,
                       const int* lda, double* b, const int* ldb, double* work, const int* lwork,
                       int* info, std::size_t);

namespace {

using dravik::detail::dot;
using dravik::detail::load3;
using dravik::detail::P3;
using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kBall = 1024;        // triangles and neighbour vertices around a vertex
constexpr int kRows = 100;         // rows of a fit
constexpr int kSolverWork = 1000;  // reals of the least-squares workspace
constexpr int kWarnings = 15;      // warnings of the fit per run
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

// The fitted height at (u, v).
double height(const double* b, double u, double v) {
  return b[0] * u * u + b[1] * v * v + b[2] * u * v;
}

// The local coordinates (u, v, w) of d in the frame (n, e1, e2).
struct Local {
  double u, v, w;
};
Local in_frame(const P3& d, const P3& n, const P3& e1, const P3& e2) {
  return {dot(d, e1), dot(d, e2), dot(d, n)};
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
                           double* resmax, double* zmax, int* nprt) {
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
  double frame[9];
  frenet3(nvec, frame);
  const P3 n = load3(frame), e1 = load3(frame + 3), e2 = load3(frame + 6);
  const P3 x0 = load3(crd.col(ip));

  // The first ring within the patch; the first kRows neighbours make the fit.
  double a[3 * kRows], rhs[kRows];
  int rows = 0;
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
      if (!(std::sqrt(dot(d, d)) > 1e-16)) continue;
      const Local q = in_frame(d, n, e1, e2);
      *zmax = std::max(*zmax, std::fabs(q.w));
      if (rows == kRows) continue;
      a[rows] = q.u * q.u;
      a[kRows + rows] = q.v * q.v;
      a[2 * kRows + rows] = q.u * q.v;
      rhs[rows++] = q.w;
    }
  }
  double b[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (rows >= 4) {
    const int three = 3, one = 1, ld = kRows, lwork = kSolverWork;
    double work[kSolverWork];
    int info = 0;
    dgels_("N", &rows, &three, &one, a, &ld, rhs, &ld, work, &lwork, &info, 1);
    // A rank-deficient ring (all neighbours on one line of the tangent plane) has no fit: the
    // solver's output is then not a solution and the patch keeps the fallback metric.
    if (info != 0 || !std::isfinite(rhs[0]) || !std::isfinite(rhs[1]) || !std::isfinite(rhs[2])) {
      return 0;
    }
    std::copy(rhs, rhs + 3, b);
  }
  for (int j = 0; j < *ring.nbedg; ++j) {
    const P3 d = load3(crd.col(ring.bedge[j])) - x0;
    if (!(std::sqrt(dot(d, d)) > 1e-16)) continue;
    const Local q = in_frame(d, n, e1, e2);
    *resmax = std::max(*resmax, std::fabs(q.w - height(b, q.u, q.v)));
  }
  // The fit must beat the tangent plane at its worst neighbour.
  if (!(*resmax < *zmax)) {
    *resmax = 0.0;
    return 0;
  }
  const double origin[2] = {0.0, 0.0};
  double eval[18], norcad[3], curv[8];
  evalsurfqm1d3(origin, frame, b, eval);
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
  dravik::WorkLease<PatchFaces> patch(kBall);
  dravik::WorkLease<PatchPlaces> patch_places(kBall);
  const int m = ++*mark;
  for (int l = 0; l < nball; ++l) {
    const int f = ball[l];
    const int ref = lfasu[f - 1];
    if (ref < 1 || ref > *nsurf || tagsrf[ref - 1] <= 0 || fmark[f - 1] == m) continue;
    // The smooth patch of f around ipoin, breadth-first across the edges at ipoin that are
    // no ridge of the hash.
    int np = 0;
    patch[np] = f;
    patch_places[np++] = places[l];
    fmark[f - 1] = m;
    for (int t = 0; t < np; ++t) {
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

    double patchmet[6];
    const int status = dravik::detail::patch_curvature_metric(
        mesh, bnd, pmark, mark, ip, np, patch.data(), bounds, patchmet,
        {.mbedg = cap, .nbedg = &nring, .bedge = ring.data(), .belem = ring_faces.data()}, resmax,
        zmax, nprt);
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
