#include "core/kernel/generation/meshers/plane_edge_swaps.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::detail {
namespace {

using dravik::kernel::tri_lnoed;

// The faces crossed by one segment and their swaps, on the mesh's arrays.
class PlaneSwaps {
 public:
  PlaneSwaps(int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
             const ReadOnly<Metric>& metric, const Measures& meas, const Stamps& stamps)
      : izor_(izor),
        mesh_(mesh),
        bnd_(bnd),
        metric_(metric),
        meas_(meas),
        stamps_(stamps),
        bf_(dravik::table(bnd.bface, mesh.nnode)),
        fs_(dravik::table(bnd.fsufa, mesh.nnode)) {}

  bool recover(int p, int q);
  bool swap_side(int f, int e);

 private:
  using Edge = std::array<int, 2>;

  const double* x(int v) const { return mesh_.coord + static_cast<long>(mesh_.ndimn) * (v - 1); }
  // Twice the signed area of (a, b, c), counted in the faces' own turn.
  double orient(int a, int b, int c) const {
    const double *pa = x(a), *pb = x(b), *pc = x(c);
    return turn_ * ((pb[0] - pa[0]) * (pc[1] - pa[1]) - (pb[1] - pa[1]) * (pc[0] - pa[0]));
  }
  bool in_plane(int v) const { return mesh_.ndimn < 3 || x(v)[2] == plane_; }
  int pos(int f, int v) const {
    for (int j = 1; j <= 3; ++j)
      if (bf_(j, f) == v) return j;
    return 0;
  }
  // The local edge of f joining u and v, 0 when f has none.
  int side(int f, int u, int v) const {
    for (int e = 1; e <= 3; ++e) {
      const int a = bf_(tri_lnoed[e - 1][0], f), b = bf_(tri_lnoed[e - 1][1], f);
      if ((a == u && b == v) || (a == v && b == u)) return e;
    }
    return 0;
  }
  int line_type(int u, int v) const {
    int lo = std::min(u, v), hi = std::max(u, v), fnd = 0, typ = 0;
    glofndhashefr(izor_, &lo, &hi, &fnd, &typ);
    return fnd != 0 ? typ : 0;
  }
  bool line_present(int u, int v) const {
    int lo = std::min(u, v), hi = std::max(u, v), fnd = 0, typ = 0;
    glofndhashefr(izor_, &lo, &hi, &fnd, &typ);
    return fnd != 0;
  }
  bool crosses(int p, int q, int c, int d) const {
    if (p == 0 || c == p || c == q || d == p || d == q) return false;
    return orient(p, q, c) * orient(p, q, d) < 0 && orient(c, d, p) * orient(c, d, q) < 0;
  }
  bool live_planar(int f) const {
    return f >= 1 && f <= *mesh_.nface && bf_(1, f) > 0 && in_plane(bf_(1, f)) &&
           in_plane(bf_(2, f)) && in_plane(bf_(3, f));
  }
  bool chain(int p, int q, std::deque<Edge>& crossing);
  bool swap(const Edge& e, int p, int q, std::deque<Edge>& crossing, bool& swapped);

  int64_t* izor_;
  const VolumeMesh& mesh_;
  const Boundary& bnd_;
  const ReadOnly<Metric>& metric_;
  const Measures& meas_;
  const Stamps& stamps_;
  dravik::DynTable<int> bf_, fs_;
  double turn_ = 1, plane_ = 0;
  // The faces the segment crosses: every swap exchanges two of them.
  std::vector<int> faces_;
};

// The edges the segment p->q crosses, walked from the face around p through which it leaves.
bool PlaneSwaps::chain(int p, int q, std::deque<Edge>& crossing) {
  const int nface = *mesh_.nface;
  int t = 0, u = 0, v = 0;
  for (int f = 1; f <= nface && t == 0; ++f) {
    const int i = bf_(1, f) > 0 ? pos(f, p) : 0;
    if (i == 0) continue;
    if (!live_planar(f)) return false;
    const int a = bf_(i % 3 + 1, f), b = bf_((i + 1) % 3 + 1, f);
    turn_ = 1;
    if (orient(p, a, b) < 0) turn_ = -1;
    const double oa = orient(p, a, q), ob = orient(p, b, q);
    if (oa > 0 && ob < 0) t = f, u = a, v = b;
    // A vertex on the segment's ray: no edge can join p and q past it.
    const double* pp = x(p);
    for (int w : {a, b}) {
      const double along =
          (x(w)[0] - pp[0]) * (x(q)[0] - pp[0]) + (x(w)[1] - pp[1]) * (x(q)[1] - pp[1]);
      if (orient(p, w, q) == 0 && along > 0) return false;
    }
  }
  if (t == 0) return false;
  faces_.assign(1, t);
  // u lies right of p->q, v left.
  for (int guard = 0; guard <= nface; ++guard) {
    crossing.push_back({u, v});
    if (line_type(u, v) != 0) return false;
    const int e = side(t, u, v);
    const int n = e > 0 ? fs_(e, t) : 0;
    if (!live_planar(n) || side(n, u, v) == 0) return false;
    faces_.push_back(n);
    const int c = bf_(1, n) + bf_(2, n) + bf_(3, n) - u - v;
    if (c == q) return true;
    const double s = orient(p, q, c);
    if (s == 0) return false;
    (s > 0 ? v : u) = c;
    t = n;
  }
  return false;
}

// Swaps e when its quadrilateral is convex; the new diagonal goes back on the list while it
// still crosses the segment.
bool PlaneSwaps::swap(const Edge& e, int p, int q, std::deque<Edge>& crossing, bool& swapped) {
  swapped = false;
  int f1 = 0, f2 = 0;
  for (int f : faces_)
    if (bf_(1, f) > 0 && side(f, e[0], e[1]) != 0) (f1 == 0 ? f1 : f2) = f;
  if (f1 == 0 || f2 == 0 || bnd_.lfasu[f1 - 1] != bnd_.lfasu[f2 - 1]) return false;
  // f1 = (a, b, c) and f2 = (b, a, d) in their turn.
  const int c = bf_(1, f1) + bf_(2, f1) + bf_(3, f1) - e[0] - e[1];
  const int d = bf_(1, f2) + bf_(2, f2) + bf_(3, f2) - e[0] - e[1];
  const int ic = pos(f1, c);
  const int a = bf_(ic % 3 + 1, f1), b = bf_((ic + 1) % 3 + 1, f1);
  if (orient(c, a, d) <= 0 || orient(d, b, c) <= 0) {
    crossing.push_back(e);
    return true;
  }
  // The new diagonal into the hash first: a full hash leaves the faces as they were.
  int diagonal[4] = {std::min(c, d), std::max(c, d), 0, 0}, ierro = 0;
  glovaddhashefr(izor_, diagonal, &ierro);
  if (ierro != 0) return false;
  int lo = std::min(a, b), hi = std::max(a, b), old[4] = {0, 0, 0, 0};
  gloremhashefr(izor_, &lo, &hi, old, &ierro);
  const int n_ad = fs_(side(f2, a, d), f2), n_db = fs_(side(f2, d, b), f2);
  const int n_bc = fs_(side(f1, b, c), f1), n_ca = fs_(side(f1, c, a), f1);
  bf_(1, f1) = c, bf_(2, f1) = a, bf_(3, f1) = d;
  fs_(1, f1) = n_ad, fs_(2, f1) = f2, fs_(3, f1) = n_ca;
  bf_(1, f2) = d, bf_(2, f2) = b, bf_(3, f2) = c;
  fs_(1, f2) = n_bc, fs_(2, f2) = f1, fs_(3, f2) = n_db;
  if (n_ad > 0 && side(n_ad, a, d) != 0) fs_(side(n_ad, a, d), n_ad) = f1;
  if (n_bc > 0 && side(n_bc, b, c) != 0) fs_(side(n_bc, b, c), n_bc) = f2;
  stamps_.base[a - 1] = stamps_.base[c - 1] = stamps_.base[d - 1] = f1;
  stamps_.base[b - 1] = f2;
  const int nnmet = 6, icrit = 0;
  for (int f : {f1, f2})
    qualfa(&mesh_.ndimn, &mesh_.nnode, &nnmet, mesh_.npoin, mesh_.nface, &f, &f, bnd_.bface,
           mesh_.coord, metric_.met, meas_.aface, meas_.qface, &icrit);
  swapped = true;
  if (crosses(p, q, c, d)) crossing.push_back({c, d});
  return true;
}

bool PlaneSwaps::recover(int p, int q) {
  if (p == q) return false;
  if (mesh_.ndimn >= 3) plane_ = x(p)[2];
  if (!in_plane(q)) return false;
  std::deque<Edge> crossing;
  if (!chain(p, q, crossing)) return false;
  // Each pass over the list swaps at least one edge when the segment meets no vertex; the guard
  // only stops rounding from cycling.
  const std::size_t k = crossing.size();
  std::size_t idle = 0, turns = 0;
  while (!crossing.empty()) {
    if (idle > crossing.size() || ++turns > 64 * (k + 1) * (k + 1)) return false;
    const Edge e = crossing.front();
    crossing.pop_front();
    bool swapped = false;
    if (!swap(e, p, q, crossing, swapped)) return false;
    idle = swapped ? 0 : idle + 1;
  }
  return line_present(p, q);
}

// Side e of f against the face beyond: turned as the pair turns, since f may be flat.
bool PlaneSwaps::swap_side(int f, int e) {
  if (f < 1 || f > *mesh_.nface || bf_(1, f) <= 0 || e < 1 || e > 3) return false;
  const int a = bf_(tri_lnoed[e - 1][0], f), b = bf_(tri_lnoed[e - 1][1], f);
  const int g = fs_(e, f);
  if (mesh_.ndimn >= 3) plane_ = x(a)[2];
  if (!live_planar(f) || !live_planar(g) || side(g, a, b) == 0 || line_type(a, b) != 0)
    return false;
  turn_ = 1;
  const double both =
      orient(bf_(1, f), bf_(2, f), bf_(3, f)) + orient(bf_(1, g), bf_(2, g), bf_(3, g));
  if (both < 0) turn_ = -1;
  faces_ = {f, g};
  std::deque<Edge> left;
  bool swapped = false;
  // p = q = 0: no segment to follow.
  return swap({a, b}, 0, 0, left, swapped) && swapped;
}

}  // namespace

bool swap_plane_side(int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
                     const ReadOnly<Metric>& metric, const Measures& meas, const Stamps& stamps,
                     int f, int e) {
  return PlaneSwaps(izor, mesh, bnd, metric, meas, stamps).swap_side(f, e);
}

bool swap_in_plane_edge(int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
                        const ReadOnly<Metric>& metric, const Measures& meas, const Stamps& stamps,
                        int p, int q) {
  return PlaneSwaps(izor, mesh, bnd, metric, meas, stamps).recover(p, q);
}

}  // namespace dravik::detail
