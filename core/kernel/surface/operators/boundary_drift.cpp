#include "core/kernel/surface/operators/boundary_drift.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <utility>
#include <vector>

#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "ocrel/ocrel.h"

namespace dravik::detail {

namespace {

using V3 = std::array<double, 3>;

// A bend sharper than this between two facets is a ridge, which the smooth surface through the
// vertices keeps.
constexpr double kRidgeBend = 20 * std::numbers::pi / 180;
// The share of the whole or of a part a run may change beyond what the chords allow.
constexpr double kShare = 0.01;
// A face or border edge further off than this, in local sizes, left the given surface.
constexpr double kSizesOff = 0.5;
// Octree item kinds.
constexpr int kVertices = 0, kEdges = 1, kTriangles = 2;

V3 operator-(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 operator+(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 operator*(double s, const V3& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const V3& a) { return std::sqrt(dot(a, a)); }

struct UnionFind {
  std::vector<int> up;
  explicit UnionFind(int n) : up(static_cast<std::size_t>(n)) {
    std::iota(up.begin(), up.end(), 0);
  }
  int find(int i) {
    while (up[i] != i) i = up[i] = up[up[i]];
    return i;
  }
  void join(int i, int j) { up[find(i)] = find(j); }
};

// The live boundary faces, numbered 0..n-1 here, with their edges and the faces across them.
class FaceSet {
 public:
  FaceSet(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd) : mesh_(mesh) {
    const auto bface = table(bnd.bface, mesh.nnode, *mesh.nface);
    kernel::for_each_live_face(bface, *mesh.nface, [&](int f) {
      for (int k = 1; k <= 3; ++k) ver_.push_back(bface(k, f));
      ref_.push_back(bnd.lfasu != nullptr ? bnd.lfasu[f - 1] : 0);
    });
    link_.assign(ver_.size(), kBorder);
    // Each edge as its faces run it, sorted by its ends: the uses of one edge come together.
    struct Use {
      int64_t key;
      int side;  // 3 * face + edge
    };
    std::vector<Use> uses(ver_.size());
    for (int e = 0; e < static_cast<int>(ver_.size()); ++e) {
      const int a = from(e), b = to(e);
      uses[e] = {static_cast<int64_t>(std::min(a, b)) << 32 | std::max(a, b), e};
    }
    std::sort(uses.begin(), uses.end(), [](const Use& p, const Use& q) {
      return p.key != q.key ? p.key < q.key : p.side < q.side;
    });
    for (std::size_t i = 0; i < uses.size();) {
      std::size_t j = i;
      while (j < uses.size() && uses[j].key == uses[i].key) ++j;
      if (j - i == 2) {
        link_[uses[i].side] = uses[i + 1].side;
        link_[uses[i + 1].side] = uses[i].side;
      } else if (j - i > 2) {
        for (std::size_t u = i; u < j; ++u) link_[uses[u].side] = kManifoldBreak - uses[i].side;
      }
      i = j;
    }
  }

  int size() const { return static_cast<int>(ver_.size() / 3); }
  int npoin() const { return *mesh_.npoin; }
  int vertex(int face, int k) const { return ver_[3 * face + k]; }
  int ref(int face) const { return ref_[face]; }
  // Edge side = 3 face + k runs from vertex k to vertex k + 1 of its face.
  int from(int side) const { return ver_[side]; }
  int to(int side) const { return ver_[side - side % 3 + (side % 3 + 1) % 3]; }
  // The side of the other face on the edge, kBorder on a face's own edge, <= kManifoldBreak
  // on an edge of three faces or more (their first side encoded).
  int link(int side) const { return link_[side]; }
  static bool linked(int l) { return l >= 0; }
  static bool border(int l) { return l == kBorder; }
  // The first side on an edge of three faces or more.
  static int first_side(int l) { return kManifoldBreak - l; }

  V3 x(int ip) const {
    const double* c = mesh_.coord + 3 * static_cast<std::ptrdiff_t>(ip - 1);
    return {c[0], c[1], c[2]};
  }
  V3 corner(int face, int k) const { return x(vertex(face, k)); }
  // Twice the area times the unit normal, by the face's own orientation.
  V3 area_normal(int face) const {
    return cross(corner(face, 1) - corner(face, 0), corner(face, 2) - corner(face, 0));
  }
  V3 centroid(int face) const {
    return (1.0 / 3) * (corner(face, 0) + corner(face, 1) + corner(face, 2));
  }

 private:
  static constexpr int kBorder = -1, kManifoldBreak = -2;
  const ReadOnly<VolumeMesh> mesh_;
  std::vector<int> ver_, link_, ref_;
};

double live_volume(const ReadOnly<VolumeMesh>& mesh) {
  if (mesh.ndimn != 3 || mesh.nnode != 4 || *mesh.nelem <= 0) return 0;
  const auto intmat = table<4>(mesh.intmat);
  const auto x = table<3>(mesh.coord);
  double six = 0;
  kernel::for_each_live_tet(intmat, *mesh.nelem, [&](int ie) {
    V3 e[3];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) e[k][c] = x(c + 1, intmat(k + 2, ie)) - x(c + 1, intmat(1, ie));
    six += dot(e[0], cross(e[1], e[2]));
  });
  return six / 6;
}

// The normal of the largest face, when every face lies in its plane.
bool one_plane(const FaceSet& fs, V3* normal) {
  if (fs.size() == 0) return false;
  int big = 0;
  double best = 0, extent = 0;
  for (int i = 0; i < fs.size(); ++i) {
    const double a = norm(fs.area_normal(i));
    if (a > best) best = a, big = i;
  }
  if (!(best > 0)) return false;
  const V3 n = (1 / best) * fs.area_normal(big), o = fs.corner(big, 0);
  for (int i = 0; i < fs.size(); ++i)
    for (int k = 0; k < 3; ++k) extent = std::max(extent, norm(fs.corner(i, k) - o));
  for (int i = 0; i < fs.size(); ++i) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(dot(fs.corner(i, k) - o, n)) > 1e-9 * extent) return false;
  }
  *normal = n;
  return true;
}

void add_point(BoundaryShape& s, const V3& p, int part) {
  s.points.insert(s.points.end(), p.begin(), p.end());
  s.point_part.push_back(part);
}

// A border edge, run as its face runs it.
struct Segment {
  int a, b;
};

// Segments that share a vertex are of one loop; next: the segment that leaves the far end of
// each, -1 where none or several do.
struct LoopLinks {
  UnionFind loop;
  std::vector<int> next;
};

LoopLinks link_loops(const std::vector<Segment>& seg) {
  const int m = static_cast<int>(seg.size());
  std::vector<std::pair<int, int>> ends;  // (vertex, 2 segment + 0 leaving / 1 reaching)
  for (int i = 0; i < m; ++i) {
    ends.push_back({seg[i].a, 2 * i});
    ends.push_back({seg[i].b, 2 * i + 1});
  }
  std::sort(ends.begin(), ends.end());
  LoopLinks k{UnionFind(m), std::vector<int>(static_cast<std::size_t>(m), -1)};
  for (std::size_t i = 0; i < ends.size();) {
    std::size_t j = i;
    while (j < ends.size() && ends[j].first == ends[i].first) ++j;
    for (std::size_t u = i + 1; u < j; ++u) k.loop.join(ends[i].second / 2, ends[u].second / 2);
    if (j - i == 2 && (ends[i].second & 1) != (ends[i + 1].second & 1)) {
      const int out = ends[i].second & 1 ? ends[i + 1].second / 2 : ends[i].second / 2;
      const int in = ends[i].second & 1 ? ends[i].second / 2 : ends[i + 1].second / 2;
      k.next[in] = out;
    }
    i = j;
  }
  return k;
}

// The loops the segments make, each a part of the given kind: it encloses the area of its
// vector area, and a segment of length e on a curve of curvature kappa leaves kappa e^3 / 12
// between it and the arc. The lines keep their corners, which round nothing. Returns, for each
// segment, the centre of its loop (the mean of its segments' midpoints, weighted by their
// lengths).
std::vector<V3> border_loops(const FaceSet& fs, const std::vector<Segment>& seg, BoundaryShape& s,
                             PartKind kind = PartKind::kLoop,
                             const std::array<int, 2>& surfaces = {}) {
  const int m = static_cast<int>(seg.size());
  LoopLinks links = link_loops(seg);
  UnionFind& loop = links.loop;
  const std::vector<int>& next = links.next;
  std::vector<int> part(static_cast<std::size_t>(m), -1);
  std::vector<V3> twice(static_cast<std::size_t>(m)), origin(static_cast<std::size_t>(m)),
      centre(static_cast<std::size_t>(m));
  std::vector<double> length(static_cast<std::size_t>(m), 0.0);
  for (int i = 0; i < m; ++i) {
    const int r = loop.find(i);
    if (part[r] < 0) {
      part[r] = static_cast<int>(s.parts.size());
      s.parts.push_back({.kind = kind, .surfaces = surfaces});
      origin[r] = s.parts.back().at = fs.x(seg[i].a);
    }
    const V3 a = fs.x(seg[i].a), b = fs.x(seg[i].b);
    twice[r] = twice[r] + cross(a - origin[r], b - origin[r]);
    const double e = norm(b - a);
    centre[r] = centre[r] + (e / 2) * (a + b);
    length[r] += e;
  }
  // The curvature at the far end of each segment, signed towards the enclosed side: the turn
  // about the loop's own normal, along which it runs anticlockwise.
  std::vector<double> kappa(static_cast<std::size_t>(m), 0.0);
  for (int i = 0; i < m; ++i) {
    const int j = next[i];
    if (j < 0) continue;
    const V3 e1 = fs.x(seg[i].b) - fs.x(seg[i].a), e2 = fs.x(seg[j].b) - fs.x(seg[j].a);
    const double l1 = norm(e1), l2 = norm(e2), area2 = norm(twice[loop.find(i)]);
    if (!(l1 > 0 && l2 > 0 && area2 > 0)) continue;
    if (-dot(e1, e2) / (l1 * l2) > kLineCornerCosine) continue;
    const double turn = std::atan2(dot(cross(e1, e2), twice[loop.find(i)]) / area2, dot(e1, e2));
    kappa[i] = turn / ((l1 + l2) / 2);
  }
  // The segment before each one, for the curvature at its start.
  std::vector<int> prev(static_cast<std::size_t>(m), -1);
  for (int i = 0; i < m; ++i)
    if (next[i] >= 0) prev[next[i]] = i;
  std::vector<V3> at(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    const int r = loop.find(i);
    BoundaryPart& p = s.parts[part[r]];
    p.measure = norm(twice[r]) / 2;
    const double e = norm(fs.x(seg[i].b) - fs.x(seg[i].a));
    const double k = (kappa[i] + (prev[i] >= 0 ? kappa[prev[i]] : 0.0)) / 2;
    p.chords += k * e * e * e / 12;
    add_point(s, fs.x(seg[i].a), part[r]);
    at[i] = length[r] > 0 ? (1 / length[r]) * centre[r] : origin[r];
  }
  return at;
}

// The loops where the faces of one reference meet faces of others: the border of each
// reference's faces, run as those faces run it (flip), each a part. A loop that the faces across
// it bound too (the same edges: a hole's rim, bounding the face and the hole's wall) is taken
// once, from the lower reference. Faces marked in skip are passed over.
void surface_loops(const FaceSet& fs, const std::vector<int>& flip, const std::vector<char>& skip,
                   BoundaryShape& s) {
  struct Side {
    int ref, other;
    Segment seg;
  };
  std::vector<Side> sides;
  for (int e = 0; e < 3 * fs.size(); ++e) {
    const int l = fs.link(e), f = e / 3;
    if (!FaceSet::linked(l) || skip[f] || fs.ref(f) == fs.ref(l / 3)) continue;
    const Segment run{fs.from(e), fs.to(e)};
    sides.push_back({fs.ref(f), fs.ref(l / 3), flip[f] > 0 ? run : Segment{run.b, run.a}});
  }
  if (sides.empty()) return;
  std::stable_sort(sides.begin(), sides.end(),
                   [](const Side& p, const Side& q) { return p.ref < q.ref; });
  // Each reference's loops: their sides, their edges (sorted, to find a loop taken twice) and
  // the reference across them.
  struct Loop {
    int ref, other;
    std::vector<int64_t> edges;
    std::vector<Segment> seg;
  };
  std::vector<Loop> loops;
  std::vector<Segment> seg;
  std::vector<int> at;
  for (std::size_t i = 0; i < sides.size();) {
    std::size_t j = i;
    while (j < sides.size() && sides[j].ref == sides[i].ref) ++j;
    seg.clear();
    for (std::size_t u = i; u < j; ++u) seg.push_back(sides[u].seg);
    LoopLinks links = link_loops(seg);
    at.assign(seg.size(), -1);
    for (std::size_t u = 0; u < seg.size(); ++u) {
      const int r = links.loop.find(static_cast<int>(u));
      const Side& side = sides[i + u];
      if (at[r] < 0) {
        at[r] = static_cast<int>(loops.size());
        loops.push_back({side.ref, side.other, {}, {}});
      }
      Loop& l = loops[at[r]];
      if (l.other != side.other) l.other = 0;
      l.seg.push_back(side.seg);
      const int a = std::min(side.seg.a, side.seg.b), b = std::max(side.seg.a, side.seg.b);
      l.edges.push_back(static_cast<int64_t>(a) << 32 | b);
    }
    i = j;
  }
  std::vector<int> order(loops.size());
  std::iota(order.begin(), order.end(), 0);
  for (Loop& l : loops) std::sort(l.edges.begin(), l.edges.end());
  std::stable_sort(order.begin(), order.end(),
                   [&](int p, int q) { return loops[p].edges < loops[q].edges; });
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && loops[order[k]].edges == loops[order[k - 1]].edges) continue;
    const Loop& l = loops[order[k]];
    border_loops(fs, l.seg, s, PartKind::kSurfaceLoop, {l.ref, l.other});
  }
}

// The orientable components of a surface in space, or of a volume's boundary: each is oriented
// by walking across its edges. A closed one encloses a volume; an open one is closed over each
// loop of its border by a fan from the loop's centre, and each of those loops is a part too.
// The chords of a facet leave, between it and the smooth surface through its vertices, about
// kappa (a^2 + b^2 + c^2) / 24 of height on average, kappa the curvature across its edges (the
// bend over the distance of the centroids).
void surface_parts(const FaceSet& fs, BoundaryShape& s) {
  const int n = fs.size();
  UnionFind comp(n);
  // Faces on an edge of three faces or more: their component has no inside.
  std::vector<char> broken(static_cast<std::size_t>(n), 0);
  for (int e = 0; e < 3 * n; ++e) {
    const int l = fs.link(e);
    if (FaceSet::linked(l)) {
      comp.join(e / 3, l / 3);
    } else if (!FaceSet::border(l)) {
      broken[e / 3] = 1;
      comp.join(e / 3, FaceSet::first_side(l) / 3);
    }
  }
  // Orientation: +1 or -1 a face, so that neighbours run their shared edge both ways.
  std::vector<int> flip(static_cast<std::size_t>(n), 0), order;
  std::vector<char> bad(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    if (broken[i]) bad[comp.find(i)] = 1;
    if (flip[i] != 0) continue;
    flip[i] = 1;
    order.assign(1, i);
    for (std::size_t q = 0; q < order.size(); ++q) {
      const int f = order[q];
      for (int k = 0; k < 3; ++k) {
        const int e = 3 * f + k, l = fs.link(e);
        if (!FaceSet::linked(l)) continue;
        const int g = l / 3, want = fs.from(e) == fs.from(l) ? -flip[f] : flip[f];
        if (flip[g] == 0) {
          flip[g] = want;
          order.push_back(g);
        } else if (flip[g] != want) {
          bad[comp.find(f)] = 1;
        }
      }
    }
  }
  std::vector<int> part(static_cast<std::size_t>(n), -1);
  std::vector<double> six(static_cast<std::size_t>(n), 0.0);
  std::vector<V3> origin(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int r = comp.find(i);
    if (bad[r]) continue;
    if (part[r] < 0) {
      part[r] = static_cast<int>(s.parts.size());
      s.parts.push_back({});
      origin[r] = s.parts.back().at = fs.corner(i, 0);
    }
    const V3 o = origin[r];
    six[r] += flip[i] * dot(fs.corner(i, 0) - o, cross(fs.corner(i, 1) - o, fs.corner(i, 2) - o));
  }
  // The border of the open components as their faces run it, and the fans that close them.
  std::vector<Segment> seg;
  std::vector<int> owner;
  for (int e = 0; e < 3 * n; ++e) {
    const int r = comp.find(e / 3);
    if (!FaceSet::border(fs.link(e)) || bad[r]) continue;
    seg.push_back(flip[e / 3] > 0 ? Segment{fs.from(e), fs.to(e)} : Segment{fs.to(e), fs.from(e)});
    owner.push_back(r);
  }
  const std::vector<V3> centre = border_loops(fs, seg, s);
  for (std::size_t i = 0; i < seg.size(); ++i) {
    const int r = owner[i];
    const V3 o = origin[r];
    s.parts[part[r]].kind = PartKind::kOpen;
    six[r] += dot(centre[i] - o, cross(fs.x(seg[i].b) - o, fs.x(seg[i].a) - o));
  }
  for (int i = 0; i < n; ++i) {
    const int r = comp.find(i);
    if (bad[r]) continue;
    BoundaryPart& p = s.parts[part[r]];
    // The enclosed side: outward along +normal when the oriented volume is positive.
    const double sigma = six[r] >= 0 ? 1 : -1;
    p.measure = std::fabs(six[r]) / 6;
    const V3 ni = fs.area_normal(i);
    const double two_area = norm(ni);
    if (!(two_area > 0)) continue;
    const V3 ui = (flip[i] * sigma / two_area) * ni;
    // The mean over the edges it shares with a face; a ridge bends nothing.
    double kappa = 0;
    int shared = 0;
    for (int k = 0; k < 3; ++k) {
      const int l = fs.link(3 * i + k);
      if (!FaceSet::linked(l)) continue;
      ++shared;
      const int g = l / 3;
      const V3 ng = fs.area_normal(g);
      const double ga = norm(ng);
      if (!(ga > 0)) continue;
      const V3 ug = (flip[g] * sigma / ga) * ng;
      const double bend = std::acos(std::clamp(dot(ui, ug), -1.0, 1.0));
      const double d = norm(fs.centroid(g) - fs.centroid(i));
      if (bend > kRidgeBend || !(d > 0)) continue;
      // Convex where the far vertex of g lies inside the plane of i.
      const V3 apex = fs.corner(g, (l % 3 + 2) % 3);
      const double side = dot(ui, apex - fs.corner(i, 0));
      kappa += (side < 0 ? 1 : -1) * bend / d;
    }
    double edges2 = 0;
    for (int k = 0; k < 3; ++k) {
      const V3 e = fs.corner(i, (k + 1) % 3) - fs.corner(i, k);
      edges2 += dot(e, e);
    }
    if (shared > 0) p.chords += two_area / 2 * (kappa / shared) * edges2 / 24;
  }
  // Each vertex once.
  std::vector<char> seen(static_cast<std::size_t>(fs.npoin()) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const int r = comp.find(i);
    if (bad[r]) continue;
    for (int k = 0; k < 3; ++k)
      if (!seen[fs.vertex(i, k)]) {
        seen[fs.vertex(i, k)] = 1;
        add_point(s, fs.corner(i, k), part[r]);
      }
  }
  std::vector<char> skip(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) skip[i] = bad[comp.find(i)];
  surface_loops(fs, flip, skip, s);
}

// The point c of a face or border edge against the nearest item of the given kind in oct, in
// the metric between m1 and m2: the farthest and the most local sizes are kept.
void measure_gap(int64_t oct, int kind, const double* c, const double* m1, const double* m2,
                 bool border, BoundaryDrift& d) {
  double dist = 0, foot[3];
  const int near = QtlGetNearest(oct, kind, c, &dist, 0);
  if (near == 0 || QtlProjectVertex(oct, c, kind, near, foot) == 0) return;
  const double gap[3] = {c[0] - foot[0], c[1] - foot[1], c[2] - foot[2]};
  const int law = 1;
  const double sizes = getlenedg(gap, m1, m2, &law), length = std::sqrt(dot3(gap, gap));
  d.sizes = std::max(d.sizes, sizes);
  if (length > d.distance) {
    d.distance = length;
    d.distance_sizes = sizes;
    d.on_border = border;
  }
}

// The faces' centroids against the given surface: the farthest, and the most local sizes.
void face_drift(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, const double* met,
                const ReadOnly<BackgroundSurface>& back, BoundaryDrift& d) {
  if (met == nullptr || back.npoib == nullptr || back.nfacb == nullptr) return;
  const BackSurface b = back_surface(mesh, back);
  if (b.nfacb < 1 || b.npoib < 3) return;
  const int64_t oct =
      QtlNewOctree(b.npoib, b.coorb, b.coorb + 3, 0, nullptr, nullptr, b.nfacb, b.bfacb,
                   b.bfacb + b.nnode, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr,
                   0, nullptr, nullptr, 0, nullptr, nullptr);
  if (oct == 0) return;
  const auto bface = table(bnd.bface, mesh.nnode, *mesh.nface);
  const auto x = table<3>(mesh.coord);
  const int three = 3;
  const double third[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  kernel::for_each_live_face(bface, *mesh.nface, [&](int f) {
    double c[3] = {0, 0, 0};
    for (int k = 1; k <= 3; ++k)
      for (int i = 0; i < 3; ++i) c[i] += x(i + 1, bface(k, f)) / 3;
    double cmet[6];
    interpmet(mesh.npoin, &three, bface.col(f), met, third, cmet);
    measure_gap(oct, kTriangles, c, cmet, cmet, false, d);
  });
  QtlFreeOctree(oct);
}

// The border edges' midpoints against the given border.
void border_drift(const BoundaryShape& given, const BoundaryShape& now, const double* met,
                  BoundaryDrift& d) {
  const int ng = static_cast<int>(given.border.size() / 6);
  if (ng == 0 || now.border_ends.empty() || met == nullptr) return;
  std::vector<int> ends(2 * static_cast<std::size_t>(ng));
  std::iota(ends.begin(), ends.end(), 1);
  const int64_t oct =
      QtlNewOctree(2 * ng, given.border.data(), given.border.data() + 3, ng, ends.data(),
                   ends.data() + 2, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr,
                   0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr);
  if (oct == 0) return;
  for (std::size_t e = 0; e < now.border_ends.size() / 2; ++e) {
    const double* p = now.border.data() + 6 * e;
    const double c[3] = {(p[0] + p[3]) / 2, (p[1] + p[4]) / 2, (p[2] + p[5]) / 2};
    const double* m1 = met + 6 * static_cast<std::ptrdiff_t>(now.border_ends[2 * e] - 1);
    const double* m2 = met + 6 * static_cast<std::ptrdiff_t>(now.border_ends[2 * e + 1] - 1);
    measure_gap(oct, kEdges, c, m1, m2, true, d);
  }
  QtlFreeOctree(oct);
}

// Parts of a surface, loops of a border, loops of a surface.
int kind_class(PartKind k) {
  return k == PartKind::kLoop ? 1 : k == PartKind::kSurfaceLoop ? 2 : 0;
}

// Each part of now counts for the given part of its kind (a part of the surface, a loop of a
// border, or a loop between the same surfaces) nearest to one of its vertices; a given part
// that none reaches encloses nothing now.
void part_drift(const BoundaryShape& given, const BoundaryShape& now, BoundaryDrift& d) {
  if (given.parts.empty()) return;
  std::vector<double> reached(given.parts.size(), 0.0), points;
  std::vector<int> owner;
  for (const int cls : {0, 1, 2}) {
    auto kind = [&](const BoundaryPart& p) { return kind_class(p.kind) == cls; };
    points.clear();
    owner.clear();
    for (std::size_t i = 0; i < given.point_part.size(); ++i) {
      if (!kind(given.parts[given.point_part[i]])) continue;
      points.insert(points.end(), given.points.begin() + 3 * static_cast<std::ptrdiff_t>(i),
                    given.points.begin() + 3 * static_cast<std::ptrdiff_t>(i + 1));
      owner.push_back(given.point_part[i]);
    }
    const int np = static_cast<int>(owner.size());
    if (np == 0) continue;
    const int64_t oct = QtlNewOctree(np, points.data(), points.data() + 3, 0, nullptr, nullptr, 0,
                                     nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0,
                                     nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr);
    if (oct == 0) continue;
    for (const BoundaryPart& p : now.parts) {
      if (!kind(p)) continue;
      double dist = 0;
      V3 at = p.at;
      const int near = QtlGetNearest(oct, kVertices, at.data(), &dist, 0);
      if (near < 1 || near > np) continue;
      int to = owner[near - 1];
      // A loop between other surfaces lies near (the other rim of a thin plate's hole): the
      // nearest point of a loop between the same ones.
      if (given.parts[to].surfaces != p.surfaces) {
        to = -1;
        double best = HUGE_VAL;
        for (int i = 0; i < np; ++i) {
          if (given.parts[owner[i]].surfaces != p.surfaces) continue;
          const V3 q{points[3 * i], points[3 * i + 1], points[3 * i + 2]};
          const double dd = norm(q - at);
          if (dd < best) best = dd, to = owner[i];
        }
        if (to < 0) continue;
      }
      reached[to] += p.measure;
    }
    QtlFreeOctree(oct);
  }
  std::vector<std::pair<double, BoundaryDrift::PartChange>> off;
  for (std::size_t i = 0; i < given.parts.size(); ++i) {
    const BoundaryPart& g = given.parts[i];
    if (!(g.measure > 0)) continue;
    const double change = (reached[i] - g.measure) / g.measure, allow = g.chords / g.measure;
    const double excess =
        std::max(std::min(0.0, allow) - kShare - change, change - std::max(0.0, allow) - kShare);
    if (excess > 0)
      off.push_back({excess,
                     {.kind = g.kind,
                      .surfaces = g.surfaces,
                      .measure = g.measure,
                      .change = change,
                      .at = g.at}});
  }
  std::stable_sort(off.begin(), off.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& o : off) d.parts_off.push_back(o.second);
}

}  // namespace

BoundaryShape measure_boundary_shape(const ReadOnly<VolumeMesh>& mesh,
                                     const ReadOnly<Boundary>& bnd) {
  BoundaryShape s;
  const FaceSet fs(mesh, bnd);
  const double volume = live_volume(mesh);
  V3 normal{};
  if (volume == 0 && one_plane(fs, &normal)) {
    s.plane = true;
    for (int i = 0; i < fs.size(); ++i) s.whole += norm(fs.area_normal(i)) / 2;
    // Each loop run with the domain on its left.
    std::vector<Segment> seg;
    for (int e = 0; e < 3 * fs.size(); ++e) {
      if (!FaceSet::border(fs.link(e))) continue;
      const bool up = dot(fs.area_normal(e / 3), normal) >= 0;
      seg.push_back(up ? Segment{fs.from(e), fs.to(e)} : Segment{fs.to(e), fs.from(e)});
    }
    border_loops(fs, seg, s);
  } else {
    s.whole = std::fabs(volume);
    surface_parts(fs, s);
  }
  for (int e = 0; e < 3 * fs.size(); ++e) {
    if (!FaceSet::border(fs.link(e))) continue;
    const V3 a = fs.x(fs.from(e)), b = fs.x(fs.to(e));
    s.border.insert(s.border.end(), a.begin(), a.end());
    s.border.insert(s.border.end(), b.begin(), b.end());
    s.border_ends.push_back(fs.from(e));
    s.border_ends.push_back(fs.to(e));
  }
  return s;
}

bool BoundaryDrift::off() const { return sizes > kSizesOff || whole_off || !parts_off.empty(); }

BoundaryDrift measure_boundary_drift(const BoundaryShape& given, const ReadOnly<VolumeMesh>& mesh,
                                     const ReadOnly<Boundary>& bnd, const double* met,
                                     const ReadOnly<BackgroundSurface>& back) {
  BoundaryDrift d;
  const BoundaryShape now = measure_boundary_shape(mesh, bnd);
  d.plane = given.plane;
  face_drift(mesh, bnd, met, back, d);
  border_drift(given, now, met, d);
  if (given.whole > 0) {
    // The loops of a surface bound areas, not the volume.
    double chords = 0;
    for (const BoundaryPart& p : given.parts)
      if (p.kind != PartKind::kSurfaceLoop) chords += std::fabs(p.chords);
    d.whole_change = (now.whole - given.whole) / given.whole;
    d.whole_allowed = kShare + chords / given.whole;
    d.whole_off = std::fabs(d.whole_change) > d.whole_allowed;
  }
  part_drift(given, now, d);
  return d;
}

}  // namespace dravik::detail
