#include "core/kernel/services/normals/line_tangents.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/quadratic_surface_writer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/linear_solver.h"
#include "core/kernel/services/search/point3.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::load3;
using dravik::detail::P3;
using dravik::detail::say;

constexpr double kCollinear = 1e-10;
constexpr int kCorner = 0;
constexpr int kLinePoint = 1;
constexpr int kSurfacePoint = 2;
constexpr int kEdgeList = 500;  // faces and edges listed around a line point

double length(const P3& a) { return std::sqrt(dravik::detail::dot(a, a)); }
void store(const P3& a, double* t) {
  t[0] = a.x;
  t[1] = a.y;
  t[2] = a.z;
}
P3 unit_or_zero(const P3& a) {
  const double l = length(a);
  return l > 0 ? (1.0 / l) * a : P3{0, 0, 0};
}
P3 point(const double* coord, int ip) {
  return load3(coord + 3 * static_cast<std::ptrdiff_t>(ip - 1));
}

// The quadratic height curve h(s) = A s^2 + B s through p (s = 0) and its neighbours p1, p2, in
// the frame (ta, e2) of the plane of the three, ta pointing to p1.
struct LineFit {
  P3 ta{0, 0, 0}, e2{0, 0, 0};
  double s1 = 0, s2 = 0, A = 0, B = 0;
  bool collinear = false;
  int ierro = 0;
  LineFit(const P3& p, const P3& p1, const P3& p2) {
    const P3 a = p1 - p, b = p2 - p;
    ta = (1.0 / length(a)) * a;
    const P3 tb = (1.0 / length(b)) * b;
    if (std::fabs(1 - std::fabs(dravik::detail::dot(ta, tb))) < kCollinear) {
      collinear = true;
      return;
    }
    s1 = length(a);
    s2 = dravik::detail::dot(b, ta);
    e2 = unit_or_zero(b - s2 * ta);
    const int n = 2;
    double mat[4] = {s1 * s1, s2 * s2, s1, s2};
    double rhs[2] = {dravik::detail::dot(a, e2), dravik::detail::dot(b, e2)}, x[2] = {0, 0};
    gauss(&n, mat, rhs, x, &ierro);
    A = x[0];
    B = x[1];
  }
  // The curve's tangent at s, pointing from the side of p1 towards p2 at p.
  P3 tangent(double s) const { return unit_or_zero(-1.0 * (ta + (2 * A * s + B) * e2)); }
};

struct EdgeList {
  int fasup[kEdgeList], ifsup[kEdgeList], bedge[kEdgeList], belem[kEdgeList];
};
struct LineNeighbours : dravik::WorkUse<EdgeList> {
  static constexpr char name[] = "LINQM EDGES";
};

[[noreturn]] void points_too_close(const char* head, double dist, int ip, int iq) {
  (say(head) << dist).write();
  (say("  POINTS ") << ip << iq).write();
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// Chord tangent from ipoin to ipoi1 (sign +1) or from ipoi1 to ipoin (sign -1).
void chord(const double* coord, int ipoin, int ipoi1, double sign, double* tang, int* ierro) {
  const P3 d = point(coord, ipoi1) - point(coord, ipoin);
  const double dist = length(d);
  if (dist > 0) {
    store((sign / dist) * d, tang);
    *ierro = 0;
    return;
  }
  store({0, 0, 0}, tang);
  *ierro = 1;
  points_too_close("  ## ERROR: LINQM01: POINTS TOO CLOSE ", dist, ipoin, ipoi1);
}

}  // namespace

extern "C" {

void linqm(const int* /*ndimn*/, const int* nnode, const int* nconi, const int* npoin,
           const int* nface, const int* /*nboun*/, const double* coord, const int* bface,
           const int* fsufa, const int* lfasu, const int* bconi, const int* lpoib, int* pmark,
           int* fmark, int* mark, const int* ipoin, const int* iface, int* ipoi1, int* ipoi2,
           double* tang, int* ierro) {
  *ipoi1 = *ipoi2 = 0;
  store({0, 0, 0}, tang);
  const int ip = *ipoin;
  const auto bc = dravik::table(bconi, *nconi);
  const int ib = ip >= 1 && ip <= *npoin ? lpoib[ip - 1] : 0;
  if (ib < 1 || bc(4, ib) == kSurfacePoint || bc(4, ib) < kLinePoint) {
    *ierro = 1;
    return;
  }
  const int r = bc(5, ib);
  *ierro = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<LineNeighbours> lease(1);
    EdgeList& el = lease[0];
    const int cap = kEdgeList;
    int nfsup = 0, degfr = 0, nbedg = 0;
    edgefr2(nnode, npoin, nface, bface, fsufa, pmark, fmark, mark, ipoin, iface, &cap, &nfsup,
            el.fasup, el.ifsup, &degfr, &cap, &nbedg, el.bedge, el.belem, ierro);
    if (*ierro != 0) {
      say("  ## ERROR: LINQM: ERROR OCCURED IN EDGEFR2 ").write();
      return;
    }
    const auto bf = dravik::table(bface, *nnode);
    const auto fs = dravik::table(fsufa, *nnode);
    int found = 0, first_index = 0;
    for (int l = 0; l < nbedg; ++l) {
      const int q = el.bedge[l], f = el.belem[l];
      const int iq = lpoib[q - 1];
      if (iq < 1) continue;
      const int kind = bc(4, iq);
      bool neighbour = kind == kLinePoint && bc(5, iq) == r;
      if (kind == kCorner) {
        int at_p = 0, at_q = 0;
        for (int k = 1; k <= 3; ++k) {
          if (bf(k, f) == ip) at_p = k;
          if (bf(k, f) == q) at_q = k;
        }
        if (at_p == 0 || at_q == 0) {
          (say("  ## ERROR: GETTANVEC: INVALID EDGE ID, EDGE ") << ip << q).write();
          (say("  NOT CONTAIN IN FACE ") << f).write();
          (say("  FACE = ") << bf(1, f) << bf(2, f) << bf(3, f)).write();
          dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }
        // A free or multi-connected edge is a line edge by its type.
        const int g = fs(6 - at_p - at_q, f);
        neighbour = g <= 0 || lfasu[f - 1] != lfasu[g - 1];
      }
      if (!neighbour) continue;
      if (++found == 1) {
        *ipoi1 = q;
        first_index = kind == kLinePoint ? iq : 0;
      } else if (found == 2) {
        *ipoi2 = q;
      } else {
        say("  ## ERROR: GETTANVEC: TOPOLOGY PROBLEM").write();
        say(kind == kLinePoint ? "  LINE MULTICONECTED (ID ERR = 1)"
                               : "  LINE MULTICONECTED (ID ERR = 2)")
            .write();
        (say("  ipoin ") << ip << " line " << r << " CONNECTED TO " << *ipoi1 << *ipoi2 << q)
            .write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
    }
    if (found < 2) {
      say("  ## ERROR: GETTANGVEC: FAILS TO GET BDRY EDGE").write();
      (say("  AROUND POINT   ") << ip).write();
      (say("  FOLLOWING LINE ") << r).write();
      (say("  FOUND ") << found << *ipoi1 << *ipoi2).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const P3 p = point(coord, ip), p1 = point(coord, *ipoi1), p2 = point(coord, *ipoi2);
    for (const int q : {*ipoi1, *ipoi2}) {
      const double dist = length(point(coord, q) - p);
      if (!(dist > 0)) points_too_close("  ## ERROR: GETTANFVEC: POINTS TOO CLOSE ", dist, ip, q);
    }
    const LineFit fit(p, p1, p2);
    if (fit.collinear) {
      store((first_index < ib ? -1.0 : 1.0) * fit.ta, tang);
      return;
    }
    *ierro = fit.ierro;
    if (fit.ierro == 0) store(fit.tangent(0), tang);
  });
}

void linqm2(const int* /*ndimn*/, const int* /*npoin*/, const double* coord, const int* ipoi1,
            const int* ipoin, const int* ipoi2, double* tang1, double* tangn, double* tang2,
            int* ierro) {
  const P3 p = point(coord, *ipoin), p1 = point(coord, *ipoi1), p2 = point(coord, *ipoi2);
  for (double* t : {tang1, tangn, tang2}) store({0, 0, 0}, t);
  const bool a0 = !(length(p1 - p) > 0);
  if (a0 || !(length(p2 - p) > 0)) {
    *ierro = 1;
    (say("  ## ERROR: LINQM2: POINTS TOO CLOSE ") << 0.0).write();
    (say("  POINTS ") << *ipoin << (a0 ? *ipoi1 : *ipoi2)).write();
    return;
  }
  *ierro = 0;
  const LineFit fit(p, p1, p2);
  if (fit.collinear) {
    for (double* t : {tang1, tangn, tang2}) store(-1.0 * fit.ta, t);
    return;
  }
  *ierro = fit.ierro;
  if (fit.ierro != 0) return;
  const double at[3] = {fit.s1, 0.0, fit.s2};
  double* out[3] = {tang1, tangn, tang2};
  for (int i = 0; i < 3; ++i) {
    P3 t = fit.tangent(at[i]);
    // Every tangent leans towards the side of e2 (the side of ipoi2).
    if (!(dravik::detail::dot(t, fit.e2) > 0)) t = -1.0 * t;
    store(t, out[i]);
  }
}

void linqm01(const int* /*ndimn*/, const int* /*npoin*/, const double* coord, const int* ipoin,
             const int* ipoi1, double* tang, int* ierro) {
  chord(coord, *ipoin, *ipoi1, 1.0, tang, ierro);
}

void linqm02(const int* /*ndimn*/, const int* /*npoin*/, const double* coord, const int* ipoi1,
             const int* ipoin, double* tang, int* ierro) {
  chord(coord, *ipoin, *ipoi1, -1.0, tang, ierro);
}

// The quadratic surface writer builds its edge nodes from the same tangent.
void gettang(const double* edge, const double* norm, double* tang) { c_gettang(edge, norm, tang); }

void edgdev0(const int* /*ndimn*/, const int*, const int*, const int*, const int*, const int*,
             const int* npoin, const int*, const int*, const double* coord, const int*, const int*,
             const int*, const int*, const int*, const int* nboun, const int*, const int* nconr,
             const int*, const double* bconr, const int* lpoib, const int* ipoi1, const int* ipoi2,
             const int*, int*, int*, int*, int*, double* error, double*, int*) {
  const auto br = dravik::table(bconr, *nconr);
  // An end without boundary record has no normal: its tangent is zero.
  auto normal = [&](int ip) {
    const int ib = ip >= 1 && ip <= *npoin ? lpoib[ip - 1] : 0;
    return ib >= 1 && ib <= *nboun ? load3(br.col(ib) + 2) : P3{0, 0, 0};
  };
  const P3 p0 = point(coord, *ipoi1), p1 = point(coord, *ipoi2), e = p1 - p0;
  double ev[3] = {e.x, e.y, e.z}, t0[3], t1[3];
  const P3 n0 = normal(*ipoi1), n1 = normal(*ipoi2);
  const double n0v[3] = {n0.x, n0.y, n0.z}, n1v[3] = {n1.x, n1.y, n1.z};
  gettang(ev, n0v, t0);
  gettang(ev, n1v, t1);
  *error = 0;
  for (const double t : {0.25, 0.5, 0.75}) {
    const double t2 = t * t, t3 = t2 * t;
    const P3 h = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * load3(t0) +
                 (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * load3(t1);
    const P3 d = h - ((1 - t) * p0 + t * p1);
    *error = std::max(*error, dravik::detail::dot(d, d));
  }
}

}  // extern "C"
