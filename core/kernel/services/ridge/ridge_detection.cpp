#include "core/kernel/services/ridge/ridge_detection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/search/point3.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::cross;
using dravik::detail::dot;
using dravik::detail::load3;
using dravik::detail::P3;
using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr double kPi = 3.14159265358979;  // the angle scale the tolerances were set with
constexpr int kLinePoint = 1;
constexpr int kSurfacePoint = 2;
constexpr int kRidge = 1;

using Ints = dravik::DynTable<const int>;

struct Surface {
  int ndimn, nface, nsurf;
  const double *coord, *rface;
  Ints bf, fs;
  const int *lfasu, *tagsrf;

  // Faces of untagged surfaces (references outside 1..nsurf included) are not examined.
  bool selected(int f) const {
    if (bf(1, f) <= 0) return false;
    if (nsurf < 1) return true;
    const int r = lfasu[f - 1];
    return r >= 1 && r <= nsurf && tagsrf[r - 1] > 0;
  }

  // Dihedral angle, in degrees, across the edge that face g shares with f, k being the local
  // vertex of g off that edge: 180 - alpha when g folds behind the plane of f, 180 + alpha when
  // it folds in front, alpha the angle between the two outward normals.
  double dihedral(int f, int g, int k) const {
    const int tet[4] = {bf(1, f), bf(3, f), bf(2, f), bf(k, g)};
    const int nnode = 4, one = 1, idiag = 0;
    int iroff = 0;
    double s = 0;
    voltetloc(&ndimn, &nnode, &one, &one, &one, &one, tet, coord, &s, &idiag, &iroff);
    const double* nf = rface + 3 * static_cast<std::ptrdiff_t>(f - 1);
    const double* ng = rface + 3 * static_cast<std::ptrdiff_t>(g - 1);
    const double d = std::clamp(nf[0] * ng[0] + nf[1] * ng[1] + nf[2] * ng[2], -1.0, 1.0);
    const double alpha = std::acos(d) * 180.0 / kPi;
    return s >= 0 ? 180.0 - alpha : 180.0 + alpha;
  }
};

bool is_ridge(double theta, double angtol) { return theta <= angtol || theta >= 360.0 - angtol; }

// A fold read over its edge's length undoes a ridge only when it is within the tolerance by
// this much (degrees): a true fold reads the same at both scales, up to round-off.
constexpr double kScaleMargin = 1.0;
// A triangle turned more than 60 degrees from the pair's mean normal is another wall.
constexpr double kSameWall = 0.5;
constexpr int kSideFaces = 512;

// Vertex v of coord(3, *).
P3 at(const double* coord, int v) { return load3(coord + 3 * static_cast<std::ptrdiff_t>(v - 1)); }

// The longest edge of faces f and g.
double longest_edge(const Surface& s, int f, int g) {
  double l2 = 0;
  for (const int h : {f, g})
    for (int k = 1; k <= 3; ++k) {
      const P3 e = at(s.coord, s.bf(k, h)) - at(s.coord, s.bf(k % 3 + 1, h));
      l2 = std::max(l2, dot(e, e));
    }
  return std::sqrt(l2);
}

// The dihedral angle of a face pair read over the length of its edge rather than over the
// heights of its faces. A thin triangle along a curved wall tilts by the sagitta of its long
// edge over its short height, so that two of them fold like a ridge where the wall is smooth;
// over the pair's length the sagitta is nothing. Each side of the edge gets the half-plane
// through the edge that best fits the vertices of its side within the pair's longest edge of
// the edge's middle; the angle between the two half-planes is the fold.
class EdgeScaleFold {
 public:
  EdgeScaleFold(const Surface& s, int64_t* izor) : s_(s), izor_(izor) {}

  // The dihedral angle of f and g across p, q (r the vertex of f off the edge); the plain
  // angle theta where a side has no vertex to read.
  double operator()(int f, int g, int p, int q, int r, double theta) {
    if (fstamp_.empty()) {
      int npoin = 0;
      for (int h = 1; h <= s_.nface; ++h)
        for (int k = 1; k <= 3; ++k) npoin = std::max(npoin, s_.bf(k, h));
      fstamp_.assign(static_cast<std::size_t>(s_.nface), 0);
      pstamp_.assign(static_cast<std::size_t>(npoin), 0);
      queue_.resize(kSideFaces);
    }
    const P3 a = at(s_.coord, p), b = at(s_.coord, q);
    const double len = std::sqrt(dot(b - a, b - a));
    const P3 nf = at(s_.rface, f), ng = at(s_.rface, g);
    P3 n0 = nf + ng;
    const double l0 = std::sqrt(dot(n0, n0));
    if (!(len > 0) || !(l0 > 1e-3)) return theta;
    n0 = (1.0 / l0) * n0;
    P3 side = cross(n0, (1.0 / len) * (b - a));
    side = (1.0 / std::sqrt(dot(side, side))) * side;
    if (dot(at(s_.coord, r) - a, side) < 0) side = -1.0 * side;
    // Read over the longest edge of the pair: a short edge between two long thin faces is
    // no measure of them.
    const double reach = longest_edge(s_, f, g);
    double slope[2];
    if (!half_plane(f, p, q, a, 0.5 * (a + b), reach, n0, side, &slope[0]) ||
        !half_plane(g, p, q, a, 0.5 * (a + b), reach, n0, -1.0 * side, &slope[1]))
      return theta;
    const double pa = std::atan(slope[0]), pb = std::atan(slope[1]);
    const P3 ha = std::cos(pa) * side + std::sin(pa) * n0;
    const P3 hb = -std::cos(pb) * side + std::sin(pb) * n0;
    const double angle = std::acos(std::clamp(dot(ha, hb), -1.0, 1.0)) * 180.0 / kPi;
    // Half-planes bent away from the outward normal make a salient edge.
    return std::sin(pa) + std::sin(pb) <= 0 ? angle : 360.0 - angle;
  }

 private:
  // The slope, along the normal n0 per unit of distance along dir, of the half-plane through
  // the edge that best fits the vertices of the side of face f0 (faces reached without
  // crossing the edge, a ridge of the hash or a change of reference, facing like n0, lying
  // towards dir and near mid). False when no vertex lies off the edge.
  bool half_plane(int f0, int p, int q, P3 a, P3 mid, double reach, P3 n0, P3 dir, double* slope) {
    const int stamp = ++mark_;
    const double r2 = reach * reach;
    auto near = [&](int v) {
      const P3 d = at(s_.coord, v) - mid;
      return dot(d, d) <= r2;
    };
    double sdh = 0, sdd = 0;
    int nq = 0;
    queue_[nq++] = f0;
    fstamp_[f0 - 1] = stamp;
    for (int t = 0; t < nq; ++t) {
      const int h = queue_[t];
      for (int k = 1; k <= 3; ++k) {
        const int v = s_.bf(k, h);
        if (v == p || v == q || pstamp_[v - 1] == stamp || !near(v)) continue;
        pstamp_[v - 1] = stamp;
        const P3 x = at(s_.coord, v) - a;
        const double d = dot(x, dir);
        if (!(d > 0)) continue;
        sdh += d * dot(x, n0);
        sdd += d * d;
      }
      for (int j = 1; j <= 3; ++j) {
        const int g = s_.fs(j, h);
        if (g <= 0 || fstamp_[g - 1] == stamp || s_.bf(1, g) <= 0 ||
            s_.lfasu[g - 1] != s_.lfasu[h - 1])
          continue;
        int u = s_.bf(tri_lnoed[j - 1][0], h), w = s_.bf(tri_lnoed[j - 1][1], h);
        if (std::min(u, w) == std::min(p, q) && std::max(u, w) == std::max(p, q)) continue;
        if (u > w) std::swap(u, w);
        int fnd = 0, typ = 0;
        if (izor_ != nullptr) glofndhashefr(izor_, &u, &w, &fnd, &typ);
        if (typ != 0) continue;
        fstamp_[g - 1] = stamp;
        const P3 c = (1.0 / 3.0) * (at(s_.coord, s_.bf(1, g)) + at(s_.coord, s_.bf(2, g)) +
                                    at(s_.coord, s_.bf(3, g)));
        if (dot(at(s_.rface, g), n0) < kSameWall || !(dot(c - a, dir) > 0)) continue;
        if (!near(s_.bf(1, g)) && !near(s_.bf(2, g)) && !near(s_.bf(3, g))) continue;
        if (nq < kSideFaces) queue_[nq++] = g;
      }
    }
    if (!(sdd > 0)) return false;
    *slope = sdh / sdd;
    return true;
  }

  const Surface& s_;
  int64_t* izor_;
  std::vector<int> fstamp_, pstamp_, queue_;
  int mark_ = 0;
};

[[noreturn]] void wrong_link(const Surface& s, int f, int g) {
  (say("  ## ERROR: ADDRIDGE: WRONG LINKK TO FACE ") << f).write();
  for (const int h : {f, g}) {
    (say(" FACE ") << h << " = " << s.bf(1, h) << s.bf(2, h) << s.bf(3, h)).write();
    (say(" VOIS ") << h << " = " << s.fs(1, h) << s.fs(2, h) << s.fs(3, h)).write();
  }
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// fn(p, q, theta, f, g, r) for each manifold face pair, once from its selected lower face;
// p < q are the shared vertices, r the vertex of f off the edge.
template <class Fn>
void for_each_face_pair(const Surface& s, Fn&& fn) {
  for (int f = 1; f <= s.nface; ++f) {
    if (!s.selected(f)) continue;
    for (int j = 1; j <= 3; ++j) {
      const int g = s.fs(j, f);
      if (g <= 0 || g < f) continue;
      int k = 0;
      for (int i = 1; i <= 3 && k == 0; ++i)
        if (s.fs(i, g) == f) k = i;
      if (k == 0) wrong_link(s, f, g);
      const int a = s.bf(tri_lnoed[j - 1][0], f), b = s.bf(tri_lnoed[j - 1][1], f);
      fn(std::min(a, b), std::max(a, b), s.dihedral(f, g, k), f, g, s.bf(j, f));
    }
  }
}

void print_kept(int nridg, int typed) {
  (say(" nridge ") << nridg << "  KEPT AMONG " << typed).write();
}

}  // namespace

namespace dravik::detail {

void record_line_end(int* col, int iref) {
  int& count = col[1];
  int& kind = col[3];
  int& ref = col[4];
  if (kind == kSurfacePoint) {
    count = 1;
    kind = kLinePoint;
    ref = iref;
  } else if (kind == kLinePoint) {
    ++count;
    if (ref != iref || count > 2) kind = 0;
  }
}

void for_each_ridge_edge(int ndimn, int nnode, int nface, int nsurf, const double* coord,
                         const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                         const int* tagsrf, double angtol, const std::function<void(int, int)>& fn,
                         int64_t* izor) {
  if (nface < 1) return;
  const Surface s{
      ndimn, nface, nsurf, coord, rface, dravik::table(bface, nnode), dravik::table(fsufa, nnode),
      lfasu, tagsrf};
  EdgeScaleFold at_edge_scale(s, izor);
  // Handed on once every pair is judged: a ridge entered on the way would cut the sides the
  // next pairs are read over.
  std::vector<int> found;
  for_each_face_pair(s, [&](int p, int q, double theta, int f, int g, int r) {
    if (!is_ridge(theta, angtol)) return;
    // A thin face tilts by the sagitta of its long edge over its short height, and a vertex a
    // little off the wall tilts a small face: the wall's own fold is read over the pair's
    // longest edge.
    if (!is_ridge(at_edge_scale(f, g, p, q, r, theta), angtol + kScaleMargin)) return;
    found.insert(found.end(), {p, q});
  });
  for (std::size_t e = 0; e < found.size(); e += 2) fn(found[e], found[e + 1]);
}

}  // namespace dravik::detail

extern "C" {

void kr_edgbconi(const int* nconi, const int* npoin, const int* mboun, int* nboun, const int* is1,
                 const int* iref, int* lpoib, int* bconi, int* ierro) {
  const int v = *is1;
  *ierro = 1;
  if (v < 1 || v > *npoin) return;
  const auto bc = dravik::table(bconi, *nconi);
  if (lpoib[v - 1] > 0) {
    *ierro = 0;
    dravik::detail::record_line_end(bc.col(lpoib[v - 1]), *iref);
    return;
  }
  if (*nboun >= *mboun) return;
  const int ib = ++*nboun;
  for (int j = 1; j <= *nconi; ++j) bc(j, ib) = 0;
  bc(1, ib) = v;
  bc(2, ib) = 1;
  bc(4, ib) = kLinePoint;
  bc(5, ib) = *iref;
  lpoib[v - 1] = ib;
  *ierro = 0;
}

void kr_addridge(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* mboun, int* nboun, const int* npoin, const int* nface, const int* nsurf,
                 const double* coord, int* lpoib, int* bconi, const int* bface, const int* fsufa,
                 const int* lfasu, const double* rface, const int* tagsrf, int* nridg,
                 const double* angtol) {
  *nridg = 0;
  dravik::detail::for_each_ridge_edge(
      *ndimn, *nnode, *nface, *nsurf, coord, bface, fsufa, lfasu, rface, tagsrf, *angtol,
      [&](int p, int q) {
        int edge[4] = {p, q, kRidge, 0}, ierro = 0;
        glovaddhashefr(izor, edge, &ierro);
        // Only an edge the hash took is counted at its ends.
        if (ierro != 0) return;
        ++*nridg;
        const int iref = 0;
        kr_edgbconi(nconi, npoin, mboun, nboun, &p, &iref, lpoib, bconi, &ierro);
        kr_edgbconi(nconi, npoin, mboun, nboun, &q, &iref, lpoib, bconi, &ierro);
      },
      izor);
}

void kr_hshridge(int64_t* izor, int64_t* ihsh, const int* ndimn, const int* nnode,
                 const int* /*nconi*/, const int* /*mboun*/, const int* /*nboun*/,
                 const int* /*npoin*/, const int* nface, const int* nsurf, const double* coord,
                 const int* /*lpoib*/, const int* /*bconi*/, const int* bface, const int* fsufa,
                 const int* lfasu, const double* rface, const int* tagsrf, const int* nedge,
                 const int* inpoed, int* ledge, int* nridg, const double* angtol) {
  *nridg = 0;
  int size = *nface;
  uti_inihashefr(ihsh, &size, &size);
  const Surface s{*ndimn,
                  *nface,
                  *nsurf,
                  coord,
                  rface,
                  dravik::table(bface, *nnode),
                  dravik::table(fsufa, *nnode),
                  lfasu,
                  tagsrf};
  int typed = 0;
  auto keep = [&](int p, int q) {
    int typ = kRidge, ierro = 0;
    uti_addhashefr(ihsh, &p, &q, &typ, &ierro);
  };
  for_each_face_pair(s, [&](int p, int q, double theta, int, int, int) {
    int fnd = 0, typ = 0;
    glofndhashefr(izor, &p, &q, &fnd, &typ);
    if (typ == 0) return;
    ++typed;
    if (!is_ridge(theta, *angtol)) return;
    ++*nridg;
    keep(p, q);
  });
  print_kept(*nridg, typed);

  const int ne = *nedge;
  if (ne >= 1) {
    const dravik::Table<const int, 4> ed{inpoed};
    for (int e = 1; e <= ne; ++e) ledge[e - 1] = 0;
    // A link that names no edge of the array ends the line like a cut.
    auto next = [&](int l) { return l >= 1 && l <= ne ? l : 0; };
    for (int e = 1; e <= ne; ++e) {
      if (ledge[e - 1] == 1) continue;
      int p = std::min(ed(1, e), ed(2, e)), q = std::max(ed(1, e), ed(2, e)), fnd = 0, typ = 0;
      uti_fndhashefr(ihsh, &p, &q, &fnd, &typ);
      if (fnd == 0) continue;
      int from = 0, w = e;
      while (w != 0 && ledge[w - 1] != 1) {
        ++*nridg;
        ledge[w - 1] = 1;
        keep(std::min(ed(1, w), ed(2, w)), std::max(ed(1, w), ed(2, w)));
        int to;
        if (from == 0)
          to = ed(3, w) > 0 ? ed(3, w) : ed(4, w);
        else
          to = ed(3, w) == from ? ed(4, w) : ed(3, w);
        from = w;
        w = next(to);
      }
    }
  }
  // A diagnostic: reported twice, and no pause for a key.
  print_kept(*nridg, typed);
}

}  // extern "C"
