#include "core/kernel/surface/surrogate/projection/projection.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/foundation/table.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"

namespace {

constexpr int kNewtonSteps = 11;
constexpr int kBallFaces = 512;
constexpr double kAtVertex = 0.9999;
constexpr double kOnEdge = 1e-4;
constexpr double kSameSide = 0.2;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}

// A guess whose weights sum to zero says nothing: start from the middle.
void normalise(double* w, int n) {
  double s = 0;
  for (int k = 0; k < n; ++k) s += w[k];
  for (int k = 0; k < n; ++k) w[k] = s != 0 ? w[k] / s : 1.0 / n;
}

// One candidate face of the surface projection.
struct Candidate {
  double w[3], p[3], n[3], d2;
};

class SurfaceProjection {
 public:
  SurfaceProjection(const int* nnode, const int* npoin, const int* nface, const double* coord,
                    const int* bface, const int* fsufa, const int* bfaho, const int* nnodh,
                    const double* rface, const double* po)
      : npoin_(npoin),
        nface_(*nface),
        nnode_(nnode),
        coord_(coord),
        bface_(bface),
        fsufa_(fsufa),
        bf_(dravik::table(bface, *nnode)),
        fs_(dravik::table(fsufa, *nnode)),
        fh_(dravik::table(bfaho, *nnodh)),
        rf_(dravik::table<3>(rface)),
        po_(po) {}

  bool live(int f) const { return f >= 1 && f <= nface_ && bf_(1, f) > 0; }

  // Inversion on face f from the weights in c; false when singular.
  bool invert(int f, Candidate& c) const {
    int err = 0;
    kr_invp3eval(npoin_, &c.w[0], &c.w[1], &c.w[2], coord_, bf_.col(f), fh_.col(f), po_, c.p, c.n,
                 &err);
    c.d2 = dist2(c.p, po_);
    return err == 0;
  }

  // Face g replaces the standing result when it is strictly closer and faces the same way. A
  // degenerate face (no unit normal) gives no start and is passed over, and so is a face whose
  // inversion fails: it has no normal to compare.
  void try_face(int g, int& ifclo, Candidate& best) const {
    if (!live(g)) return;
    Candidate c;
    double dist = 0, coon[3];
    int ans = 0, icase = 0;
    const int ndimn = 3;
    isinface2loc(&ndimn, npoin_, coord_, bf_.col(g), rf_.col(g), po_, &dist, c.w, coon, &ans,
                 &icase);
    if (dist >= 1e25) return;
    for (double& w : c.w) w = std::max(w, 0.0);
    normalise(c.w, 3);
    if (!invert(g, c) || c.d2 >= best.d2 || dot(c.n, best.n) <= kSameSide) return;
    ifclo = g;
    best = c;
  }

  void ball(int ip, int& ifclo, Candidate& best, int* mark, int* fmark) const {
    int fasup[kBallFaces], ilsup[kBallFaces];
    int nfsup = 0, err = 0;
    const int mfsup = kBallFaces, germ = ifclo;
    ballfr(nnode_, npoin_, &nface_, bface_, fsufa_, fmark, mark, &ip, &germ, &mfsup, &nfsup, fasup,
           ilsup, &err);
    for (int k = 0; k < nfsup; ++k) try_face(fasup[k], ifclo, best);
  }

  int across(int f, int k) const { return fs_(k, f); }
  int vertex(int f, int k) const { return bf_(k, f); }

 private:
  const int* npoin_;
  int nface_;
  const int* nnode_;
  const double* coord_;
  const int* bface_;
  const int* fsufa_;
  dravik::DynTable<const int> bf_, fs_, fh_;
  dravik::Table<const double, 3> rf_;
  const double* po_;
};

}  // namespace

extern "C" {

void kr_invp3evallin(const int* /*npoin*/, double* us, double* vs, const double* coord,
                     const int* bline, const int* bliho, const double* po, double* p, double* t,
                     int* ierro) {
  double w[2] = {*us, *vs};
  normalise(w, 2);
  const auto arc = dravik::detail::cubic_arc(coord, bline, bliho);
  double u = w[0], last_u = u, last_d2 = 0;
  for (int it = 1; it <= kNewtonSteps; ++it) {
    double q[3], d[3], dd[3], r[3];
    dravik::detail::arc_jet(arc, u, 1 - u, q, d, dd);
    for (int i = 0; i < 3; ++i) r[i] = q[i] - po[i];
    const double d2 = dot(r, r);
    if (it >= 2 && d2 >= last_d2) {
      u = last_u;
      break;
    }
    const double h = dot(d, d) + dot(r, dd);
    if (h == 0) {
      std::copy(q, q + 3, p);
      *ierro = 1;
      return;
    }
    last_u = u;
    last_d2 = d2;
    u = clamp01(u - dot(r, d) / h);
  }
  *ierro = 0;
  *us = u;
  *vs = 1 - u;
  int unused = 0;
  kr_p3evallin(&unused, us, vs, coord, bline, bliho, p, t);
}

void kr_invp3eval(const int* /*npoin*/, double* us, double* vs, double* ws, const double* coord,
                  const int* bface, const int* bfaho, const double* po, double* p, double* n,
                  int* ierro) {
  double w[3] = {*us, *vs, *ws};
  normalise(w, 3);
  const auto net = dravik::detail::cubic_net(coord, bface, bfaho);
  double u = w[0], v = w[1], last_u = u, last_v = v, last_d2 = 0;
  for (int it = 1; it <= kNewtonSteps; ++it) {
    dravik::detail::PatchJet jet;
    dravik::detail::patch_jet(net, u, v, it == 1 ? w[2] : 1 - u - v, true, jet);
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = jet.p[i] - po[i];
    const double d2 = dot(r, r);
    if (it >= 2 && d2 > last_d2) {
      u = last_u;
      v = last_v;
      break;
    }
    const double h11 = dot(jet.d1, jet.d1) + dot(r, jet.d11);
    const double h22 = dot(jet.d2, jet.d2) + dot(r, jet.d22);
    const double h12 = dot(jet.d1, jet.d2) + dot(r, jet.d12);
    const double g1 = dot(r, jet.d1), g2 = dot(r, jet.d2);
    const double det = h11 * h22 - h12 * h12;
    if (det == 0) {
      std::copy(jet.p, jet.p + 3, p);
      *ierro = 1;
      return;
    }
    last_u = u;
    last_v = v;
    last_d2 = d2;
    u = clamp01(u - (h22 * g1 - h12 * g2) / det);
    v = clamp01(v - (h11 * g2 - h12 * g1) / det);
    // A step that leaves (u, v) as they were is a fixed point (after the first step, the jet
    // depends on u and v alone): the steps left would all repeat this one.
    if (it >= 2 && same_bits(u, last_u) && same_bits(v, last_v)) break;
  }
  *ierro = 0;
  *us = u;
  *vs = v;
  *ws = 1 - u - v;
  int unused = 0;
  kr_p3eval(&unused, us, vs, ws, coord, bface, bfaho, p, n);
}

void kr_ginvp3evallin(const int* /*ndimn*/, const int* /*nnode*/, const int* nnodh,
                      const int* npoin, const int* nedge, const double* coord, const int* inpoed,
                      const int* bliho, int* /*mark*/, int* /*emark*/, const double* po,
                      const int* ieclo, double* us, double* vs, double* ps, double* ts,
                      int* ierro) {
  const int e = *ieclo;
  // A table of fewer than two nodes per edge: the background has no surrogate.
  if (*nnodh < 2 || e < 1 || e > *nedge) {
    *ierro = 1;
    return;
  }
  kr_invp3evallin(npoin, us, vs, coord, dravik::table<4>(inpoed).col(e),
                  dravik::table(bliho, *nnodh).col(e), po, ps, ts, ierro);
}

void kr_ginvp3eval(const int* /*ndimn*/, const int* nnode, const int* nnodh, const int* npoin,
                   const int* nface, const double* coord, const int* bface, const int* fsufa,
                   const int* bfaho, const double* rface, int* mark, int* fmark, const double* po,
                   int* ifclo, double* us, double* vs, double* ws, double* ps, double* ns,
                   int* ierro) {
  // A table of fewer than seven nodes per face: the background has no surrogate.
  if (*nnodh < 7) {
    *ierro = 1;
    return;
  }
  const SurfaceProjection s(nnode, npoin, nface, coord, bface, fsufa, bfaho, nnodh, rface, po);
  const int f = *ifclo;
  if (!s.live(f)) {
    *ierro = 1;
    return;
  }
  Candidate best;
  best.w[0] = std::max(*us, 0.0);
  best.w[1] = std::max(*vs, 0.0);
  best.w[2] = std::max(*ws, 0.0);
  normalise(best.w, 3);
  std::copy(ns, ns + 3, best.n);
  const bool ok = s.invert(f, best);
  *us = best.w[0];
  *vs = best.w[1];
  *ws = best.w[2];
  std::copy(best.p, best.p + 3, ps);
  if (!ok) {
    *ierro = 1;
    return;
  }
  std::copy(best.n, best.n + 3, ns);
  // A neighbour is only ever taken over a valid result, which therefore stands whatever the
  // neighbours give.
  *ierro = 0;
  int at = 0;
  for (int k = 1; k <= 3 && at == 0; ++k)
    if (best.w[k - 1] >= kAtVertex) at = k;
  if (at != 0) {
    s.ball(s.vertex(f, at), *ifclo, best, mark, fmark);
  } else {
    int off = 0;
    for (int k = 1; k <= 3 && off == 0; ++k)
      if (best.w[k - 1] <= kOnEdge) off = k;
    if (off != 0 && s.across(f, off) > 0) s.try_face(s.across(f, off), *ifclo, best);
  }
  *us = best.w[0];
  *vs = best.w[1];
  *ws = best.w[2];
  std::copy(best.p, best.p + 3, ps);
  std::copy(best.n, best.n + 3, ns);
}

}  // extern "C"
