#include "core/kernel/volume/volume_services/point_acceptance.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/volume/volume_services/filter_query.h"

namespace {

using dravik::detail::FilterLeaves;
using dravik::detail::for_each_leaf_point;
using dravik::detail::OctantView;

// A stored point at this metric length or closer rejects the candidate.
constexpr double kReject = 0.71;

struct EveryPoint {
  bool operator()(int) const { return true; }
};
// Called with each length computed, before it is compared; `fast` in the box stage.
struct Quiet {
  void operator()(int, double, bool) const {}
};
struct Print {
  void operator()(int ip, double len, bool) const {
    (dravik::detail::say(" testing with ") << ip << " len " << len).write();
  }
};
// Lists the box-stage points that passed, up to mlist.
struct Collect {
  int mlist;
  int* nlist;
  int* list;
  void operator()(int ip, double len, bool fast) const {
    if (fast && len > kReject && *nlist < mlist) list[(*nlist)++] = ip;
  }
};

// The candidate's own leaf, with the exact edge length: the rejecting point, or 0.
template <class Take, class Seen>
int own_leaf(int ndimn, int npoci, int npocr, const double* coord, const double* met,
             const int* locta, const double* rocta, const double* coopo, const double* metpo,
             Take take, Seen seen) {
  const int j = dravik::detail::octant_leaf_at(OctantView{npoci, npocr, locta, rocta}, coopo);
  auto co = dravik::table(coord, ndimn);
  auto mt = dravik::table<6>(met);
  const int rule = 1;
  int hit = 0;
  for_each_leaf_point(npoci, locta, j, [&](int ip) {
    if (!take(ip)) return true;
    const double len = getlenedg3(co.col(ip), mt.col(ip), coopo, metpo, &rule);
    seen(ip, len, false);
    if (len > kReject) return true;
    hit = ip;
    return false;
  });
  return hit;
}

// The leaves meeting the box, with the fast length.
template <class Take, class Seen>
void box_stage(int npoci, int npocr, const double* coord, const double* met, const int* locta,
               const double* rocta, const double* coopo, const double* metpo, const double* vmins,
               const double* vmaxs, int* nclop, int* ikeep, int* ierro, Take take, Seen seen) {
  *ikeep = 1;
  *ierro = 0;
  *nclop = 0;
  auto li = dravik::table(locta, npoci);
  if (li(npoci, 1) == 0) return;
  FilterLeaves leaves;
  if (!leaves.query(OctantView{npoci, npocr, locta, rocta}, vmins, vmaxs)) {
    *ierro = 1;
    return;
  }
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  int done = 0;
  for (int i = 0; i < leaves.size(); ++i) {
    const int j = leaves[i];
    *nclop = done;
    const bool passed = for_each_leaf_point(npoci, locta, j, [&](int ip) {
      if (!take(ip)) return true;
      const double len = getlenedgfast3(co.col(ip), mt.col(ip), coopo, metpo);
      seen(ip, len, true);
      return len > kReject;
    });
    if (!passed) {
      *ikeep = 0;
      return;
    }
    done += li(npoci, j);
  }
  *nclop = done;
}

// Half-extents of the volume search box: per axis, the largest projection of the principal
// axes of the ellipsoid x^T M x <= 1.1^2.
void volume_box(const double* coopo, const double* metpo, double* vmins, double* vmaxs) {
  double val[3], vec[9];
  eigen3(metpo, val, vec);
  double e[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    // A non-positive eigenvalue gives no extent along its direction.
    const double h = val[k] > 0 ? 1.1 / std::sqrt(val[k]) : 0.0;
    for (int a = 0; a < 3; ++a) e[a] = std::max(e[a], std::fabs(vec[3 * k + a]) * h);
  }
  for (int a = 0; a < 3; ++a) {
    vmins[a] = coopo[a] - e[a];
    vmaxs[a] = coopo[a] + e[a];
  }
}

// Half-extents of the surface search box: the tangent sizes of the candidate's metric in the
// tangent plane and 1.2 times the larger along the normal.
void surface_box(const double* coopo, const double* metpo, const double* norpo, double* vmins,
                 double* vmaxs) {
  double frame[9];
  frenet3(norpo, frame);
  const double* n = frame;
  const double* t1 = frame + 3;
  const double* t2 = frame + 6;
  const double m2[3] = {tumu3(t1, metpo), tumv3(t1, metpo, t2), tumu3(t2, metpo)};
  double mu[2], c[4];
  eigen2(m2, mu, c);
  // A metric that is not positive on the tangent plane gives no extent along that direction.
  const double h1 = mu[0] > 0 ? 1.0 / std::sqrt(mu[0]) : 0.0;
  const double h2 = mu[1] > 0 ? 1.0 / std::sqrt(mu[1]) : 0.0;
  const double k = 1.2 * std::max(h1, h2);
  for (int a = 0; a < 3; ++a) {
    const double w1 = c[0] * t1[a] + c[1] * t2[a];
    const double w2 = c[2] * t1[a] + c[3] * t2[a];
    const double e = std::max({k * std::fabs(n[a]), h1 * std::fabs(w1), h2 * std::fabs(w2)});
    vmins[a] = coopo[a] - e;
    vmaxs[a] = coopo[a] + e;
  }
}

template <class Seen>
void keep_volume(const int* ndimn, const int* npoci, const int* npocr, const double* coord,
                 const double* met, const double* coopo, const double* metpo, const int* locta,
                 const double* rocta, int* ikeep, int* ierro, Seen seen) {
  *ikeep = 1;
  *ierro = 0;
  if (own_leaf(*ndimn, *npoci, *npocr, coord, met, locta, rocta, coopo, metpo, EveryPoint{},
               seen) != 0) {
    *ikeep = 0;
    return;
  }
  double vmins[3], vmaxs[3];
  volume_box(coopo, metpo, vmins, vmaxs);
  int nclop = 0;
  box_stage(*npoci, *npocr, coord, met, locta, rocta, coopo, metpo, vmins, vmaxs, &nclop, ikeep,
            ierro, EveryPoint{}, seen);
  if (*ierro != 0) *ikeep = 0;
}

// Boundary points facing the candidate's side, and corner and line points, take part.
struct SurfacePoint {
  const int* lpoib;
  const int* bconi;
  const double* bconr;
  int nconi, nconr;
  const double* norpo;
  bool operator()(int ip) const {
    const int ib = lpoib[ip - 1];
    if (ib <= 0) return false;
    const double* n = bconr + static_cast<long>(nconr) * (ib - 1) + 2;
    return norpo[0] * n[0] + norpo[1] * n[1] + norpo[2] * n[2] > 0 ||
           bconi[static_cast<long>(nconi) * (ib - 1) + 3] <= 1;
  }
};

}  // namespace

extern "C" {

double getlenedgfast3(const double* x1, const double* met1, const double* x2, const double* met2) {
  const double d[3] = {x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
  const double l1 = tumu3(d, met1), l2 = tumu3(d, met2);
  if (l1 <= 0 || l2 <= 0) return 0;
  if (l1 > 2 && l2 > 2) return 10;
  if (std::fabs(l1 - l2) <= 1e-12 * l1) return std::sqrt(l1);
  const double s1 = std::sqrt(l1), s2 = std::sqrt(l2);
  return (s1 - s2) / std::log(s1 / s2);
}

void keeppoint(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
               const int* /*nocta*/, const int* /*npoin*/, const double* coord, const double* met,
               const double* coopo, const double* metpo, const int* locta, const double* rocta,
               int* ikeep, int* ierro) {
  keep_volume(ndimn, npoci, npocr, coord, met, coopo, metpo, locta, rocta, ikeep, ierro, Quiet{});
}

void filcloser(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* /*npoin*/,
               const int* /*nocta*/, const double* coord, const double* met, const int* locta,
               const double* rocta, const double* coopo, const double* metpo, const double* vmins,
               const double* vmaxs, int* nclop, int* ikeep, int* ierro) {
  box_stage(*npoci, *npocr, coord, met, locta, rocta, coopo, metpo, vmins, vmaxs, nclop, ikeep,
            ierro, EveryPoint{}, Quiet{});
}

void keeppointdebug(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
                    const int* /*nocta*/, const int* /*npoin*/, const double* coord,
                    const double* met, const double* coopo, const double* metpo, const int* locta,
                    const double* rocta, int* ikeep, int* ierro) {
  keep_volume(ndimn, npoci, npocr, coord, met, coopo, metpo, locta, rocta, ikeep, ierro, Print{});
}

void filcloserdebug(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* /*npoin*/,
                    const int* /*nocta*/, const double* coord, const double* met, const int* locta,
                    const double* rocta, const double* coopo, const double* metpo,
                    const double* vmins, const double* vmaxs, int* nclop, int* ikeep, int* ierro) {
  box_stage(*npoci, *npocr, coord, met, locta, rocta, coopo, metpo, vmins, vmaxs, nclop, ikeep,
            ierro, EveryPoint{}, Print{});
}

void keeppointlist(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
                   const int* /*nocta*/, const int* /*npoin*/, const double* coord,
                   const double* met, const double* coopo, const double* metpo, const int* locta,
                   const double* rocta, int* ikeep, const int* mlist, int* nlist, int* list,
                   int* ierro) {
  *nlist = 0;
  keep_volume(ndimn, npoci, npocr, coord, met, coopo, metpo, locta, rocta, ikeep, ierro,
              Collect{*mlist, nlist, list});
}

void filcloserlist(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* /*npoin*/,
                   const int* /*nocta*/, const double* coord, const double* met, const int* locta,
                   const double* rocta, const double* coopo, const double* metpo,
                   const double* vmins, const double* vmaxs, int* nclop, int* ikeep,
                   const int* mlist, int* nlist, int* list, int* ierro) {
  box_stage(*npoci, *npocr, coord, met, locta, rocta, coopo, metpo, vmins, vmaxs, nclop, ikeep,
            ierro, EveryPoint{}, Collect{*mlist, nlist, list});
}

void keeppointsurf(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
                   const int* nocta, const int* nconi, const int* nconr, const int* nboun,
                   const int* npoin, const double* coord, const int* lpoib, const int* bconi,
                   const double* bconr, const double* met, const double* coopo, const double* metpo,
                   const double* norpo, const int* locta, const double* rocta, int* ikeep,
                   int* ifilt, int* ierro) {
  *ifilt = 0;
  *ikeep = 1;
  *ierro = 0;
  const SurfacePoint take{lpoib, bconi, bconr, *nconi, *nconr, norpo};
  const int hit =
      own_leaf(*ndimn, *npoci, *npocr, coord, met, locta, rocta, coopo, metpo, take, Quiet{});
  if (hit != 0) {
    *ikeep = 0;
    *ifilt = hit;
    return;
  }
  double vmins[3], vmaxs[3];
  surface_box(coopo, metpo, norpo, vmins, vmaxs);
  int nclop = 0;
  filclosersurf(ndimn, npoci, npocr, nconi, nconr, nboun, npoin, nocta, coord, lpoib, bconi, bconr,
                met, locta, rocta, coopo, metpo, norpo, vmins, vmaxs, &nclop, ikeep, ierro);
  if (*ierro != 0) *ikeep = 0;
}

void filclosersurf(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* nconi,
                   const int* nconr, const int* /*nboun*/, const int* /*npoin*/,
                   const int* /*nocta*/, const double* coord, const int* lpoib, const int* bconi,
                   const double* bconr, const double* met, const int* locta, const double* rocta,
                   const double* coopo, const double* metpo, const double* norpo,
                   const double* vmins, const double* vmaxs, int* nclop, int* ikeep, int* ierro) {
  box_stage(*npoci, *npocr, coord, met, locta, rocta, coopo, metpo, vmins, vmaxs, nclop, ikeep,
            ierro, SurfacePoint{lpoib, bconi, bconr, *nconi, *nconr, norpo}, Quiet{});
}

}  // extern "C"
