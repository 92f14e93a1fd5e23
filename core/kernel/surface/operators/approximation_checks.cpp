#include "core/kernel/surface/operators/approximation_checks.h"

#include <algorithm>

#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/volume/cavity/triangle_angles.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::BoundaryRecords;
using dravik::detail::dot3;
using dravik::detail::say;
using dravik::detail::WorkSurface;
using dravik::kernel::tri_lnoed;

struct PointDeviation : dravik::WorkUse<double> {
  static constexpr char name[] = "KR_RPRTGEOAPPISURF POINT VALUES";
};

// The stored normal of ip when it is a surface point, else null.
const double* surface_normal(const BoundaryRecords& w, int ip) {
  if (ip < 1) return nullptr;
  const int ib = w.record(ip);
  return ib >= 1 && w.con(4, ib) == 2 ? w.normal(ib) : nullptr;
}

// geoap lowered by n against the stored normals of the surface points among tri(1:3).
double face_against_points(const BoundaryRecords& w, const int* tri, const double* n,
                           double geoap) {
  for (int k = 0; k < 3; ++k)
    if (const double* nv = surface_normal(w, tri[k])) geoap = std::min(geoap, dot3(n, nv));
  return geoap;
}

// The rim triangles (ipnew, a, b) of the cavity, ipnew at x with normal xnor (null: ipnew is not
// a surface point).
double rim_approximation(const WorkSurface& s, const BoundaryRecords& w, int* mark, int* fmark,
                         int ipnew, const double* x, const double* xnor, int nfsup,
                         const int* fasup) {
  const int m = ++*mark;
  if (nfsup < 1) return 1;
  for (int i = 0; i < nfsup; ++i)
    if (fasup[i] >= 1) fmark[fasup[i] - 1] = m;
  double geoap = 1;
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    if (f < 1) continue;
    for (int e = 1; e <= 3; ++e) {
      const int g = s.link(e, f);
      if (g >= 1 && fmark[g - 1] == m) continue;
      const int a = s.v(tri_lnoed[e - 1][0], f), b = s.v(tri_lnoed[e - 1][1], f);
      if (a == ipnew || b == ipnew) continue;
      double n[3] = {0, 0, 0};
      int ierro = 0;
      gnorfapeps(x, s.coord + 3 * (a - 1), s.coord + 3 * (b - 1), n, &ierro);
      if (ierro != 0) n[0] = n[1] = n[2] = 0;
      if (xnor != nullptr) geoap = std::min(geoap, dot3(n, xnor));
      const int ends[3] = {a, b, 0};
      geoap = face_against_points(w, ends, n, geoap);
    }
  }
  return geoap;
}

}  // namespace

extern "C" {

void kr_chkgeoapp2(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int*, const int* nface, const double* coord,
                   const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                   const int* fsufa, const int* lfasu, int*, int*, int*, const int* nfac0,
                   double* geoap) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *geoap = 1;
  for (int f = std::max(*nfac0, 0) + 1; f <= *nface; ++f) {
    if (!s.live(f)) continue;
    double n[3];
    int ierro = 0;
    gnorfaeps(npoin, coord, s.face(f), n, &ierro);
    *geoap = face_against_points(w, s.face(f), n, *geoap);
  }
}

void kr_chkgeoapp3(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int*, const int*, const double* coord, const int* lpoib,
                   const int* bconi, const double* bconr, const int* bface, const int* fsufa,
                   const int* lfasu, int* mark, int*, int* fmark, const int* ipnew,
                   const double* coon, const double* conor, const int* nfsup, const int* fasup,
                   double* geoap) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  const double* xnor = surface_normal(w, *ipnew) != nullptr ? conor : nullptr;
  *geoap = rim_approximation(s, w, mark, fmark, *ipnew, coon, xnor, *nfsup, fasup);
}

void kr_chkrdgapp1(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int*, const int*, const double* coord, const int* lpoib,
                   const int* bconi, const double* bconr, const int* bface, const int* fsufa,
                   const int* lfasu, int* mark, int*, int* fmark, const int* ipnew,
                   const int* nfsup, const int* fasup, double* geoap) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *geoap = rim_approximation(s, w, mark, fmark, *ipnew, coord + 3 * (*ipnew - 1),
                             surface_normal(w, *ipnew), *nfsup, fasup);
}

void kr_facelin(int64_t* izor, const int*, const int*, const int*, const int*, const int* npoin,
                const int*, const int*, const double* coord, const int*, const int*, const double*,
                const int* bftmp, int* ierro) {
  *ierro = 0;
  for (int e = 0; e < 3; ++e) {
    int lo = bftmp[tri_lnoed[e][0] - 1], hi = bftmp[tri_lnoed[e][1] - 1];
    if (lo > hi) std::swap(lo, hi);
    int fnd = 0, typ = 0;
    glofndhashefr(izor, &lo, &hi, &fnd, &typ);
    if (fnd == 0 || typ == 0) continue;
    double angle[3];
    int ierr = 0;
    trisli(npoin, coord, bftmp, angle, &ierr);
    if (ierr != 0 || std::max({angle[0], angle[1], angle[2]}) > 170.0) *ierro = 1;
    return;
  }
}

void kr_rprtgeoappisurf(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                        const int* npoin, const int* nboun, const int* nface, const double* coord,
                        const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                        const int* fsufa, const int* lfasu, const int* isurf, const int* nefro,
                        const int* lefro, const int*, const int*, const int*, const double*,
                        const int*, const int*, const int*, const double*, const int*, const int*,
                        const double*, int*, int*, int*, const int*) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  // Each point's worst value, apart from bconr(1), which holds the CAD parameter of line points.
  dravik::WorkLease<PointDeviation> worst_at(std::max(*nboun, 1));
  std::fill(worst_at.data(), worst_at.data() + std::max(*nboun, 0), 1.0);
  double geoap = 1;
  int worst = 0, unchecked = 0;
  auto visit = [&](int f) {
    if (f < 1 || f > *nface || !s.live(f) || lfasu[f - 1] != *isurf) return;
    double n[3];
    int ierro = 0;
    gnorfaeps(npoin, coord, s.face(f), n, &ierro);
    double value = 1;
    bool surface_point = false;
    for (int k = 1; k <= 3; ++k) {
      const int v = s.v(k, f), ib = w.record(v);
      if (ib < 1) {
        say("  ## ERROR: KR_RPRTGEOAPP: A TRAINGLE POINT IS NOT A BOUNDARY POINT  ").write();
        (say("  FACE ") << f << "= " << s.v(1, f) << s.v(2, f) << s.v(3, f)).write();
        (say(" LPOIB ") << w.record(s.v(1, f)) << w.record(s.v(2, f)) << w.record(s.v(3, f)))
            .write();
        continue;
      }
      if (w.con(4, ib) != 2) continue;
      surface_point = true;
      const double d = dot3(n, w.normal(ib));
      worst_at[ib - 1] = std::min(worst_at[ib - 1], d);
      value = std::min(value, d);
    }
    unchecked += !surface_point;
    if (value < geoap) {
      geoap = value;
      worst = f;
    }
  };
  if (*nefro >= 1) {
    for (int i = 0; i < *nefro; ++i) visit(lefro[i]);
  } else {
    for (int f = 1; f <= *nface; ++f) visit(f);
  }
  say("  ").write();
  (say("  -- Geometric deviation  ") << geoap).write();
  if (worst != 0)
    (say("     for face ") << worst << "=" << s.v(1, worst) << s.v(2, worst) << s.v(3, worst))
        .write();
  (say("") << unchecked << " un-checked face ").write();
  say(" ").write();
}

}  // extern "C"
