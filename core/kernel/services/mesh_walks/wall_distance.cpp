#include "core/kernel/services/mesh_walks/wall_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/dumps/location_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/quality/tet_kernels.h"
#include "core/kernel/services/search/adjacency.h"
#include "core/kernel/services/search/closest_face.h"
#include "core/kernel/services/search/heaps.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::detail::sized_or_exit;

constexpr double kFar = 1e12;  // distance of a point no wall has reached

// The faces waiting in one walk, last in first out. Each face waits at most once per walk, but
// a long descent leaves a sibling behind at every step: past the first kWalkStack the stack
// spills to the heap instead of dropping faces, which would stall the walk short of its goal.
class WalkStack {
 public:
  bool empty() const { return n_ == 0 && spill_.empty(); }
  void push(int f) {
    if (n_ < kWalkStack) {
      near_[n_++] = f;
      return;
    }
    try {
      spill_.push_back(f);
    } catch (const std::bad_alloc&) {
      dravik_checkAlloc("distsurfwt walk stack", nullptr);
    }
  }
  int pop() {
    if (!spill_.empty()) {
      const int f = spill_.back();
      spill_.pop_back();
      return f;
    }
    return near_[--n_];
  }

 private:
  static constexpr int kWalkStack = 1024;
  int near_[kWalkStack];
  int n_ = 0;
  std::vector<int> spill_;
};

// The points waiting for the front, nearest first. A point may wait several times (each
// improvement pushes it again), so the heap grows instead of ending the run when full.
class Front {
 public:
  explicit Front(int npoin) {
    sized_or_exit(items_, static_cast<std::size_t>(npoin) + 1, "front lhefa");
    sized_or_exit(keys_, items_.size(), "front rhefa");
  }
  int size() const { return n_; }
  void push(int p, double d) {
    if (n_ == static_cast<int>(items_.size())) {
      sized_grow(items_, "front lhefa");
      sized_grow(keys_, "front rhefa");
    }
    const int cap = static_cast<int>(items_.size());
    adhefat(&cap, &n_, &p, &d, items_.data(), keys_.data());
  }
  int pop() {
    const int top = items_[0], cap = static_cast<int>(items_.size()), first = 1;
    rehefat(&cap, &n_, &first, items_.data(), keys_.data());
    return top;
  }

 private:
  template <class T>
  static void sized_grow(std::vector<T>& v, const char* label) {
    std::vector<T> bigger;
    sized_or_exit(bigger, 2 * v.size(), label);
    std::copy(v.begin(), v.end(), bigger.begin());
    v.swap(bigger);
  }
  std::vector<int> items_;
  std::vector<double> keys_;
  int n_ = 0;
};

// The squared distance from p to triangle (a, b, c) and the weights of its closest point,
// region by region: a corner, a side, or the inside.
double triangle_foot(const double* p, const double* a, const double* b, const double* c,
                     double* w) {
  double ab[3], ac[3], ap[3], bp[3], cp[3];
  for (int i = 0; i < 3; ++i) {
    ab[i] = b[i] - a[i];
    ac[i] = c[i] - a[i];
    ap[i] = p[i] - a[i];
    bp[i] = p[i] - b[i];
    cp[i] = p[i] - c[i];
  }
  const auto dot = [](const double* x, const double* y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  };
  const double d1 = dot(ab, ap), d2 = dot(ac, ap), d3 = dot(ab, bp), d4 = dot(ac, bp);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  const double va = d3 * d6 - d5 * d4, vb = d5 * d2 - d1 * d6, vc = d1 * d4 - d3 * d2;
  if (d1 <= 0 && d2 <= 0) {
    w[0] = 1, w[1] = 0, w[2] = 0;
  } else if (d3 >= 0 && d4 <= d3) {
    w[0] = 0, w[1] = 1, w[2] = 0;
  } else if (d6 >= 0 && d5 <= d6) {
    w[0] = 0, w[1] = 0, w[2] = 1;
  } else if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const double t = d1 / (d1 - d3);
    w[0] = 1 - t, w[1] = t, w[2] = 0;
  } else if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const double t = d2 / (d2 - d6);
    w[0] = 1 - t, w[1] = 0, w[2] = t;
  } else if (va <= 0 && d4 >= d3 && d5 >= d6) {
    const double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    w[0] = 0, w[1] = 1 - t, w[2] = t;
  } else {
    const double sum = va + vb + vc;
    w[1] = vb / sum;
    w[2] = vc / sum;
    w[0] = 1 - w[1] - w[2];
  }
  double e2 = 0;
  for (int i = 0; i < 3; ++i) {
    const double x = w[0] * a[i] + w[1] * b[i] + w[2] * c[i] - p[i];
    e2 += x * x;
  }
  return e2;
}

// The wall faces in a tree of boxes that fit them closely, to check a walk's answer: a walk
// ends on the first face whose plane holds the foot of the point, which need not be the
// nearest face (two walls meeting at a corner, a curved wall). Boxes fitted to the faces
// stay flat along a flat wall, so a point's check opens few of them.
class WallTree {
 public:
  WallTree(int ndimn, int nface, int nbfai, const int* bface, const double* coord) {
    if (nface < 1) return;
    const auto bf = dravik::table(bface, nbfai);
    const auto crd = dravik::table(coord, ndimn);
    sized_or_exit(corner_, 9 * static_cast<std::size_t>(nface), "blfindditw wall faces");
    sized_or_exit(face_, static_cast<std::size_t>(nface), "blfindditw wall faces");
    sized_or_exit(node_, 2 * static_cast<std::size_t>(nface), "blfindditw wall tree");
    std::vector<double> mid;
    sized_or_exit(mid, 3 * static_cast<std::size_t>(nface), "blfindditw wall tree");
    for (int f = 1; f <= nface; ++f) {
      face_[f - 1] = f;
      for (int j = 1; j <= 3; ++j)
        for (int a = 0; a < 3; ++a) {
          corner_[9 * (f - 1) + 3 * (j - 1) + a] = crd(a + 1, bf(j, f));
          mid[3 * (f - 1) + a] += crd(a + 1, bf(j, f)) / 3;
        }
    }
    // Halves at the median along the longest spread of the face centres, down to kLeaf faces.
    struct Range {
      int node, begin, end;
    };
    std::vector<Range> todo = {{0, 0, nface}};
    int nnode = 1;
    while (!todo.empty()) {
      const Range r = todo.back();
      todo.pop_back();
      Node& n = node_[r.node];
      double clo[3], chi[3];
      for (int a = 0; a < 3; ++a) {
        n.lo[a] = clo[a] = HUGE_VAL;
        n.hi[a] = chi[a] = -HUGE_VAL;
      }
      for (int k = r.begin; k < r.end; ++k) {
        const int f = face_[k];
        for (int a = 0; a < 3; ++a) {
          for (int j = 0; j < 3; ++j) {
            n.lo[a] = std::min(n.lo[a], corner_[9 * (f - 1) + 3 * j + a]);
            n.hi[a] = std::max(n.hi[a], corner_[9 * (f - 1) + 3 * j + a]);
          }
          clo[a] = std::min(clo[a], mid[3 * (f - 1) + a]);
          chi[a] = std::max(chi[a], mid[3 * (f - 1) + a]);
        }
      }
      if (r.end - r.begin <= kLeaf) {
        n.first = r.begin;
        n.count = r.end - r.begin;
        continue;
      }
      int axis = 0;
      for (int a = 1; a < 3; ++a)
        if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
      const int half = (r.begin + r.end) / 2;
      std::nth_element(
          face_.begin() + r.begin, face_.begin() + half, face_.begin() + r.end,
          [&](int f, int g) { return mid[3 * (f - 1) + axis] < mid[3 * (g - 1) + axis]; });
      n.first = nnode;
      n.count = 0;
      nnode += 2;
      todo.push_back({n.first, r.begin, half});
      todo.push_back({n.first + 1, half, r.end});
    }
  }

  // Moves face, weights w and distance d to a face strictly nearer to p, when there is one.
  // Only boxes nearer than d are opened, so a good walk leaves little to search.
  void improve(const double* p, int* face, double* w, double* d) const {
    if (node_.empty() || !(*d > 0.0) || !(*d < kFar)) return;
    const double bound = *d * (1.0 - 1e-10);
    double best = bound * bound, bw[3] = {0, 0, 0};
    int bestf = 0;
    // Median halves keep the tree about log2(faces) deep: one pending box per level.
    int stack[kStack], ns = 0;
    stack[ns++] = 0;
    while (ns > 0) {
      const Node& n = node_[stack[--ns]];
      if (!(box_distance(n, p) < best)) continue;
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k) {
          const int f = face_[k];
          const double* c = &corner_[9 * (f - 1)];
          double fw[3];
          const double e2 = triangle_foot(p, c, c + 3, c + 6, fw);
          if (!(e2 < best)) continue;
          best = e2;
          bestf = f;
          for (int j = 0; j < 3; ++j) bw[j] = fw[j];
        }
        continue;
      }
      // The nearer half is opened first, so that it shrinks the bound for the other.
      const double d0 = box_distance(node_[n.first], p), d1 = box_distance(node_[n.first + 1], p);
      const int near = d0 <= d1 ? n.first : n.first + 1, far = 2 * n.first + 1 - near;
      if (ns + 2 > kStack) continue;  // deeper than any median tree: not reached
      stack[ns++] = far;
      stack[ns++] = near;
    }
    if (bestf == 0) return;
    *face = bestf;
    *d = std::sqrt(best);
    for (int j = 0; j < 3; ++j) w[j] = bw[j];
  }

 private:
  static constexpr int kLeaf = 4, kStack = 128;
  struct Node {
    double lo[3], hi[3];
    int first, count;  // a leaf: faces face_[first..first+count); else its halves first, first+1
  };
  static double box_distance(const Node& n, const double* p) {
    double e2 = 0;
    for (int a = 0; a < 3; ++a) {
      const double x = p[a] < n.lo[a] ? n.lo[a] - p[a] : (p[a] > n.hi[a] ? p[a] - n.hi[a] : 0.0);
      e2 += x * x;
    }
    return e2;
  }
  std::vector<double> corner_;  // the three corners of each face
  std::vector<int> face_;       // faces in leaf order
  std::vector<Node> node_;
};

// The selected faces a front walks on (distsurfwt's arguments).
struct WalkedWall {
  const int* npoin;
  const int* nface;
  const double* coord;
  const int* bface;
  const int* fsufa;
  const double* rface;
  const int* lwtfa;
};

// The front of impdistface and impdistfabo over the edges of a background volume: every point
// starts unreached, `seed` sets the points next to the walls, then the points are settled in
// order of increasing distance, each neighbour measured by a walk over the wall from the face
// that reached the settled point.
struct EdgeFront {
  const char* who;
  const int *ndimn, *nnode, *npobk, *nelbk, *nfabk;
  const double* coobk;
  const int *intbk, *bfabk, *medge;
  int *inpoed, *ledge, *ledg1;

  template <class Seed>
  void run(const WalkedWall& w, int* mark, int* fmark, double* dispw, int* facwp,
           Seed&& seed) const {
    const int np = *npobk;
    for (int p = 0; p < np; ++p) {
      dispw[p] = kFar;
      facwp[p] = 0;
    }
    int nedge = 0, ierro = 0;
    getedge3_el(ndimn, nnode, npobk, nfabk, nelbk, medge, &nedge, bfabk, intbk, inpoed, ledge,
                ledg1, &ierro);
    if (ierro != 0) {
      (say("  ## ERROR: ") << who << ": NO EDGE LIST, NO DISTANCE ").write();
      return;
    }
    dravik::run_entry([&] {
      std::vector<int> lhead, lpsup;
      sized_or_exit(lhead, static_cast<std::size_t>(np) + 1, "wall front lhead");
      sized_or_exit(lpsup, 2 * static_cast<std::size_t>(nedge) + 1, "wall front lpsup");
      const int two = 2, npoi1 = np + 1, mpsup = static_cast<int>(lpsup.size());
      int npsup = 0;
      kr_psupoin(&two, &npoi1, npobk, &nedge, &mpsup, &npsup, inpoed, lhead.data(), lpsup.data(),
                 ledge, &ierro);
      Front front(np);
      seed();
      for (int p = 1; p <= np; ++p)
        if (facwp[p - 1] != 0) front.push(p, dispw[p - 1]);
      if (front.size() == 0) {
        (say("   ## ERROR: ") << who << ": NO POINT FOUND ON BACKGROUD MESH ! ").write();
        return;
      }
      const auto crd = dravik::table<3>(coobk);
      const int ndim = 3;
      // Every entry is processed, the last one too: it may be the only way into a part of the
      // mesh that hangs on one point.
      while (front.size() > 0) {
        const int p = front.pop();
        for (int j = lhead[p - 1]; j < lhead[p]; ++j) {
          const int q = lpsup[j - 1];
          if (!(dispw[p - 1] < dispw[q - 1]) || facwp[q - 1] == facwp[p - 1]) continue;
          double d = dispw[q - 1], bary[3], coon[3];
          int iclo = 0, nvisit = 0, err = 0;
          distsurfwt(&ndim, nnode, w.npoin, w.nface, w.coord, w.bface, w.fsufa, w.rface, w.lwtfa,
                     mark, fmark, &facwp[p - 1], crd.col(q), &d, bary, coon, &iclo, &nvisit, &err);
          if (err != 0 || iclo == 0 || !(d < dispw[q - 1])) continue;
          dispw[q - 1] = d;
          facwp[q - 1] = iclo;
          front.push(q, d);
        }
      }
    });
  }
};

// One point against the wall: distsurf0's arguments, without the selection it does not read.
using PointMeasure = void(const int*, const int*, const int*, const int*, const double*, const int*,
                          const int*, const double*, int*, int*, const int*, const double*, double*,
                          double*, double*, int*, int*);
void distsurf0_over(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                    const double* coord, const int* bface, const int* fsufa, const double* rface,
                    int* mark, int* fmark, const int* ifage, const double* coop, double* ifdst,
                    double* ifbar, double* ifcoo, int* ifclo, int* ierro) {
  distsurf0(ndimn, nnode, npoin, nface, coord, bface, fsufa, rface, mark, fmark, nullptr, ifage,
            coop, ifdst, ifbar, ifcoo, ifclo, ierro);
}

// The front of impdistsrf0 and impdistsrf over the elements around the background points:
// seeded at the background tetrahedra of the wall vertices, each point then measured from the
// face of the settled neighbour that reaches it.
struct SeededFront {
  const int *ndimn, *nnode, *npobk, *nelbk, *npbk1, *mesup;
  const double* coobk;
  const int *intbk, *npoin, *nfabo;
  const double* coord;
  const int *gerbk, *bfabo, *fsubo;
  const double* rfabo;
  int *mark, *pmark, *fmark;
  double *dispw, *fshwp;
  int *facwp, *esup1, *esup2;
  double* rhefa;

  // lwtfa null: every face seeds, and no seed at all is reported and returned from; else the
  // faces with lwtfa 1 seed, the seeds are counted aloud, and no seed ends the run.
  void run(PointMeasure* measure_with, const int* lwtfa, bool settle_isolated) const {
    const int np = *npobk, nd = *ndimn;
    for (int p = 0; p < np; ++p) {
      dispw[p] = kFar;
      facwp[p] = 0;
      rhefa[p] = 0.0;
    }
    for (long long k = 0; k < static_cast<long long>(nd) * np; ++k) fshwp[k] = 0.0;
    const auto crd = dravik::table<3>(coobk);
    const auto tet = dravik::table(intbk, *nnode);
    const auto bf = dravik::table(bfabo, *nnode);
    // One measure of background point q against face f: kept when strictly nearer.
    const auto measure = [&](int q, int f) {
      double d = 0, bary[3], coon[3];
      int iclo = 0, err = 0;
      measure_with(ndimn, nnode, npoin, nfabo, coord, bfabo, fsubo, rfabo, mark, fmark, &f,
                   crd.col(q), &d, bary, coon, &iclo, &err);
      if (err != 0 || iclo < 1 || !(d < dispw[q - 1])) return false;
      dispw[q - 1] = d;
      facwp[q - 1] = iclo;
      for (int i = 0; i < 3; ++i) fshwp[static_cast<long long>(nd) * (q - 1) + i] = bary[i];
      return true;
    };
    dravik::run_entry([&] {
      const int markp = ++*mark;
      for (int f = 1; f <= *nfabo; ++f) {
        if (lwtfa != nullptr && lwtfa[f - 1] != 1) continue;
        for (int k = 1; k <= 3; ++k) {
          const int p = bf(k, f);
          if (pmark[p - 1] == markp) continue;
          pmark[p - 1] = markp;
          const int ie = gerbk[p - 1];
          if (ie < 1 || ie > *nelbk) continue;
          for (int j = 1; j <= 4; ++j) measure(tet(j, ie), f);
        }
      }
      Front front(np);
      for (int p = 1; p <= np; ++p)
        if (facwp[p - 1] != 0) front.push(p, dispw[p - 1]);
      if (lwtfa != nullptr) (say(" nhefa ") << front.size() << " npobk " << np).write();
      if (front.size() < 1) {
        say(" no point found ! on backgroud mesh ! ").write();
        say(" please report ").write();
        std::fflush(stdout);
        if (lwtfa != nullptr) dravik::raise_exit(DRAVIK_EXIT_ERROR);
        return;
      }
      int nesup = 0;
      fielsup(nnode, nelbk, npobk, npbk1, mesup, intbk, esup1, esup2, &nesup);
      // Every entry is processed, the last one too: it may be the only way into a part of the
      // mesh that hangs on one point.
      while (front.size() > 0) {
        const int p = front.pop();
        const int fsta = facwp[p - 1];
        for (int j = esup2[p - 1] + 1; j <= esup2[p]; ++j) {
          const int ie = esup1[j - 1];
          for (int k = 1; k <= *nnode; ++k) {
            const int q = tet(k, ie);
            if (q < 1 || !(dispw[q - 1] > dispw[p - 1])) continue;
            if (measure(q, fsta)) front.push(q, dispw[q - 1]);
          }
        }
      }
      if (!settle_isolated) return;
      ++*mark;
      for (int p = 1; p <= np; ++p)
        if (esup2[p] < esup2[p - 1] + 1) dispw[p - 1] = 0.0;
    });
  }
};

}  // namespace

extern "C" {

void distface(const int* ndimn, const int* npoin, const double* coord, const int* bface,
              const double* normal, const double* coop, double* dist, double* bary, double* coon,
              int* ans, int* icase) {
  *ans = 0;
  const auto xyz = dravik::table<3>(coord);
  const double* v[3] = {xyz.col(bface[0]), xyz.col(bface[1]), xyz.col(bface[2])};
  const double* n = normal;
  const double w =
      (coop[0] - v[0][0]) * n[0] + (coop[1] - v[0][1]) * n[1] + (coop[2] - v[0][2]) * n[2];
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = coop[i] - w * n[i];
  // Twice the signed area of the sub-triangle facing vertex k, seen along the normal.
  for (int k = 0; k < 3; ++k) {
    const double* a = v[(k + 1) % 3];
    const double* b = v[(k + 2) % 3];
    const double e1[3] = {a[0] - q[0], a[1] - q[1], a[2] - q[2]};
    const double e2[3] = {b[0] - q[0], b[1] - q[1], b[2] - q[2]};
    bary[k] = (e1[1] * e2[2] - e1[2] * e2[1]) * n[0] + (e1[2] * e2[0] - e1[0] * e2[2]) * n[1] +
              (e1[0] * e2[1] - e1[1] * e2[0]) * n[2];
  }
  int nneg = 0, neg = 0, kept = 0;
  for (int k = 1; k <= 3; ++k) {
    if (bary[k - 1] < 0) {
      ++nneg;
      neg = k;
    } else {
      kept = k;
    }
  }
  switch (nneg) {
    case 0:
      for (int i = 0; i < 3; ++i) coon[i] = q[i];
      *dist = std::fabs(w);
      *icase = 0;
      *ans = 1;
      return;
    case 1:
      isinfedge2loc(ndimn, npoin, coord, &neg, bface, coop, dist, bary, coon, ans, icase);
      return;
    case 2: {
      const double* m = v[kept - 1];
      double d2 = 0;
      for (int i = 0; i < 3; ++i) {
        coon[i] = m[i];
        d2 += (coop[i] - m[i]) * (coop[i] - m[i]);
      }
      *dist = std::sqrt(d2);
      *icase = kept;
      return;
    }
    default:
      break;
  }
  (say("  ## ERROR : INTERNAL NNEG = ") << nneg).write();
  (say(" dist ") << std::fabs(w) << " icase " << *icase).write();
  (say(" face bary ") << bary[0] << bary[1] << bary[2]).write();
  // The picture of the failure has a fixed name: only when debugging was asked for.
  if (dbugf != 0) {
    static constexpr char kDump[] = "germ.meshb";
    const int tri[4] = {bface[0], bface[1], bface[2], 0}, ref = 0, one = 1, none = 0;
    zmfwrtmshbak(kDump, ndimn, npoin, &one, coord, tri, &ref, coop, &none, nullptr,
                 static_cast<int>(sizeof kDump - 1));
  }
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void distsurfwt(const int* ndimn, const int* nnode, const int* npoin, const int*,
                const double* coord, const int* bface, const int* fsufa, const double* rface,
                const int* lwtfa, int* mark, int* fmark, const int* ifage, const double* coop,
                double* ifdst, double* ifbar, double* ifcoo, int* ifclo, int* nvisit, int* ierro) {
  *nvisit = 0;
  *ierro = 1;
  if (*ifage < 1) return;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto rf = dravik::table<3>(rface);
  const int m = ++*mark;
  dravik::run_entry([&] {
    WalkStack stack;
    stack.push(*ifage);
    fmark[*ifage - 1] = m;
    while (!stack.empty()) {
      const int f = stack.pop();
      double dist = 0, bary[3], coon[3];
      int ans = 0, icase = 0;
      distface(ndimn, npoin, coord, bf.col(f), rf.col(f), coop, &dist, bary, coon, &ans, &icase);
      ++*nvisit;
      if (!(dist < *ifdst)) continue;
      *ifdst = dist;
      *ifclo = f;
      for (int i = 0; i < 3; ++i) {
        ifbar[i] = bary[i];
        ifcoo[i] = coon[i];
      }
      for (int k = 1; k <= 3; ++k) {
        const int g = fs(k, f);
        if (g <= 0 || fmark[g - 1] == m || lwtfa[g - 1] <= 0) continue;
        fmark[g - 1] = m;
        stack.push(g);
      }
    }
  });
  *ierro = 0;
}

void impdistface(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const int* intbk, const int*,
                 const int* bfabk, const int* fsubk, const int*, const double* rfabk,
                 const int* lwtfa, int* mark, int* pmark, int* fmark, const double*, double* dispw,
                 int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1) {
  const EdgeFront front{"IMPDISTFACE", ndimn, nnode, npobk,  nelbk, nfabk, coobk,
                        intbk,         bfabk, medge, inpoed, ledge, ledg1};
  const WalkedWall wall{npobk, nfabk, coobk, bfabk, fsubk, rfabk, lwtfa};
  const auto bf = dravik::table(bfabk, *nnode);
  front.run(wall, mark, fmark, dispw, facwp, [&] {
    const int m = ++*mark;
    for (int f = 1; f <= *nfabk; ++f) {
      if (lwtfa[f - 1] <= 0 || bf(1, f) <= 0) continue;
      for (int k = 1; k <= 3; ++k) {
        const int p = bf(k, f);
        if (pmark[p - 1] == m) continue;
        pmark[p - 1] = m;
        dispw[p - 1] = 0.0;
        facwp[p - 1] = f;
      }
    }
  });
}

void impdistfabo(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const int* intbk, const int*,
                 const int* bfabk, const int*, const int*, const int* npoin, const int* nfabo,
                 const double* coord, const int* gerbk, const int* bfabo, const int* fsubo,
                 const double* rfabo, const int* lwtbo, int* mark, int* fmark, const double*,
                 double* dispw, int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1) {
  const EdgeFront front{"IMPDISTFABO", ndimn, nnode, npobk,  nelbk, nfabk, coobk,
                        intbk,         bfabk, medge, inpoed, ledge, ledg1};
  const WalkedWall wall{npoin, nfabo, coord, bfabo, fsubo, rfabo, lwtbo};
  const auto bf = dravik::table(bfabo, *nnode);
  const auto tet = dravik::table(intbk, *nnode);
  const auto crd = dravik::table<3>(coobk);
  front.run(wall, mark, fmark, dispw, facwp, [&] {
    ++*mark;
    for (int f = 1; f <= *nfabo; ++f) {
      if (lwtbo[f - 1] <= 0) continue;
      int done[3] = {0, 0, 0};
      for (int k = 1; k <= 3; ++k) {
        const int e = gerbk[bf(k, f) - 1];
        done[k - 1] = e;
        // A tetrahedron is measured once per face. Skipping it because one of its points
        // already took f would also skip points that f never measured, and a wall point
        // could then keep a later face.
        if (e < 1 || e > *nelbk || (k > 1 && done[0] == e) || (k > 2 && done[1] == e)) continue;
        for (int j = 1; j <= 4; ++j) {
          const int q = tet(j, e);
          double d = 0, bary[3], coon[3];
          int iclo = 0, err = 0;
          distsurf(ndimn, nnode, npoin, nfabo, coord, bfabo, fsubo, rfabo, mark, fmark, &f,
                   crd.col(q), &d, bary, coon, &iclo, &err);
          if (err != 0 || iclo < 1 || !(d < dispw[q - 1])) continue;
          dispw[q - 1] = d;
          facwp[q - 1] = iclo;
        }
      }
    }
  });
}

void distsurf(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const double* coord, const int* bface, const int* fsufa, const double* rface,
              int* mark, int* fmark, const int* ifage, const double* coop, double* ifdst,
              double* ifbar, double* ifcoo, int* ifclo, int* ierro) {
  *ierro = 1;
  if (*ifage < 1) return;
  // Every face may be walked: no reference filter, so no reference array is read.
  const int ipoin = dravik::table(bface, *nnode)(1, *ifage), iref = 0, no_refs = 0, iprt = 0;
  kr_surloc(ndimn, nnode, npoin, nface, coord, bface, &no_refs, fsufa, rface, mark, fmark, coop,
            &ipoin, &iref, ifage, ifclo, ifbar, ifcoo, ifdst, &iprt, ierro);
}

void distsurf0(const int* ndimn, const int* nnode, const int* npoin, const int*,
               const double* coord, const int* bface, const int*, const double* rface, int* mark,
               int* fmark, const int*, const int* ifage, const double* coop, double* ifdst,
               double* ifbar, double* ifcoo, int* ifclo, int* ierro) {
  *ierro = 1;
  const int f = *ifage;
  if (f < 1) return;
  *ifclo = 0;
  fmark[f - 1] = ++*mark;
  double dist = 0, bary[3], coon[3];
  int ans = 0, icase = 0;
  distface(ndimn, npoin, coord, dravik::table(bface, *nnode).col(f), dravik::table<3>(rface).col(f),
           coop, &dist, bary, coon, &ans, &icase);
  *ifclo = f;
  *ifdst = dist;
  for (int i = 0; i < 3; ++i) {
    ifbar[i] = bary[i];
    ifcoo[i] = coon[i];
  }
  *ierro = 0;
}

void impdistsrf0(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* npbk1, const int* mesup, const double* coobk, const int* intbk,
                 const int*, const int* npoin, const int* nfabo, const double* coord,
                 const int* gerbk, const int* bfabo, const int* fsubo, const double* rfabo,
                 int* mark, int* pmark, int* fmark, const int* lwtfa, double* dispw, double* fshwp,
                 int* facwp, int* esup1, int* esup2, int*, double* rhefa) {
  const SeededFront front{ndimn, nnode, npobk, nelbk, npbk1, mesup, coobk, intbk,
                          npoin, nfabo, coord, gerbk, bfabo, fsubo, rfabo, mark,
                          pmark, fmark, dispw, fshwp, facwp, esup1, esup2, rhefa};
  front.run(distsurf0_over, lwtfa, true);
}

void impdistsrf(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk, const int*,
                const int* npbk1, const int* mesup, const double* coobk, const int* intbk,
                const int*, const int*, const int*, const int*, const int* npoin, const int* nfabo,
                const double* coord, const int* gerbk, const int* bfabo, const int* fsubo,
                const double* rfabo, int* mark, int* pmark, int* fmark, double* dispw,
                double* fshwp, int* facwp, int* esup1, int* esup2, int*, double* rhefa) {
  const SeededFront front{ndimn, nnode, npobk, nelbk, npbk1, mesup, coobk, intbk,
                          npoin, nfabo, coord, gerbk, bfabo, fsubo, rfabo, mark,
                          pmark, fmark, dispw, fshwp, facwp, esup1, esup2, rhefa};
  front.run(distsurf, nullptr, false);
}

void blfindditw(const int* ndimn, const int* nnode, const int* nnofa, const int* nbfai,
                const int* nconi, const int* nboun, const int* nelem, const int* npoin,
                const int* nface, const int* npoi1, const int* mesup, const int* bconi,
                const int* intmat, int* lpzon, const int* bface, int* facwp, int* lftyp, int* esup1,
                int* esup2, int* fsufa, int* lpoin, int* lhefa, const double* coord, double* dispw,
                double* fshwp, double* rhefa) {
  // A batch closes past kBatchFull vertices: each tetrahedron adds at most 4 to it.
  constexpr int kBatch = 1280, kBatchFull = 1276, kTries = 40, kReport = 5000;
  const int np = *npoin, nf = *nface, nfa = *nnofa;
  dravik::run_entry([&] {
    int nesup = 0;
    fiesupb(nbfai, nnofa, nface, npoin, npoi1, mesup, bface, esup1, esup2, &nesup);
    {
      std::vector<int> lppas;
      sized_or_exit(lppas, static_cast<std::size_t>(np) + 1, "blfindditw lppas");
      fiese2b(nbfai, nnofa, nface, npoin, npoi1, &nesup, bface, esup1, esup2, fsufa, lppas.data(),
              lpoin);
    }
    fielsup(nnode, nelem, npoin, npoi1, mesup, intmat, esup1, esup2, &nesup);
    for (int p = 0; p < np; ++p) {
      lpzon[p] = 1;
      lpoin[p] = 0;
      dispw[p] = 0.0;
      rhefa[p] = 0.0;
    }
    for (int f = 0; f < nf; ++f) lftyp[f] = 0;
    for (long long k = 0; k < static_cast<long long>(nfa) * np; ++k) fshwp[k] = 0.0;
    const auto ci = dravik::table(bconi, *nconi);
    for (int ib = 1; ib <= *nboun; ++ib)
      if (ci(4, ib) < 2 && ci(1, ib) >= 1 && ci(1, ib) <= np) dispw[ci(1, ib) - 1] = 1e-12;
    const auto bf = dravik::table(bface, *nbfai);
    const auto sh = dravik::table(fshwp, nfa);
    for (int f = 1; f <= nf; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int v = bf(j, f);
        if (lpoin[v - 1] != 0) continue;
        lpoin[v - 1] = 1;
        facwp[v - 1] = f;
        sh(j, v) = 1.0;
      }
    int nhefa = 0;
    const int first = 1;
    for (int p = 1; p <= np; ++p)
      if (lpoin[p - 1] != 0) adhefat(npoin, &nhefa, &p, &dispw[p - 1], lhefa, rhefa);

    std::vector<int> batch, lfsta, lfend, lfbef, lface, lfold;
    std::vector<double> cpoin, fshap, dista, dfold;
    for (auto* v : {&batch, &lfsta, &lfend, &lfbef, &lface, &lfold})
      sized_or_exit(*v, kBatch, "blfindditw batch");
    sized_or_exit(cpoin, 3 * kBatch, "blfindditw batch");
    sized_or_exit(fshap, 3 * kBatch, "blfindditw batch");
    sized_or_exit(dista, kBatch, "blfindditw batch");
    sized_or_exit(dfold, kBatch, "blfindditw batch");
    const auto tet = dravik::table(intmat, *nnode);
    const auto crd = dravik::table(coord, *ndimn);
    const WallTree walls(*ndimn, nf, *nbfai, bface, coord);
    long long ninfo = 0, total = 0;
    int nbrtf = 0, since_report = 0;
    while (nhefa > 0) {
      const double band = std::max(1.05 * rhefa[0], 1e-12);
      int n = 0;
      bool full = false;
      do {
        const int v = lhefa[0];
        rehefat(npoin, &nhefa, &first, lhefa, rhefa);
        for (int j = esup2[v - 1] + 1; j <= esup2[v] && !full; ++j)
          for (int k = 1; k <= *nnode && !full; ++k) {
            const int w = tet(k, esup1[j - 1]);
            if (w < 1 || lpoin[w - 1] != 0) continue;
            lpoin[w - 1] = -1;
            batch[n] = w;
            lfsta[n] = facwp[v - 1];
            ++n;
            ++ninfo;
            ++since_report;
            full = n > kBatchFull;
          }
      } while (!full && nhefa > 1 && rhefa[0] <= band);
      if (n == 0) continue;
      if (since_report > kReport) {
        (say(" ninfo,nhefa,nbrtf= ") << static_cast<long>(ninfo) << nhefa << nbrtf).write();
        since_report = 0;
      }
      for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) cpoin[3 * i + a] = crd(a + 1, batch[i]);
      const int ksign = -1;
      ficrf3v(ndimn, nnofa, nbfai, &kTries, &ksign, npoin, nface, &n, batch.data(), bface, lftyp,
              fsufa, coord, lfsta.data(), lfend.data(), lfbef.data(), lface.data(), lfold.data(),
              cpoin.data(), fshap.data(), dista.data(), dfold.data());
      for (int i = 0; i < n; ++i) {
        if (lface[i] != 5) continue;
        const int v = batch[i];
        int iface = 0;
        ficrf3bf(ndimn, nnofa, nbfai, npoin, nface, &lpzon[v - 1], bface, lftyp, &lfsta[i], &iface,
                 lpzon, coord, &cpoin[3 * i], &fshap[3 * i], &dista[i]);
        ++nbrtf;
        if (iface == 0) {
          say(" error in sub findditw: could not find").write();
          (say(" in brute force search a face for ipoin= ") << v).write();
          (say(" at x/y/z= =") << crd(1, v) << crd(2, v) << crd(3, v)).write();
          say(" ==> should have stopped").write();
          fshap[3 * i] = 1.0;
          fshap[3 * i + 1] = fshap[3 * i + 2] = 0.0;
          lfend[i] = lfsta[i];
          dista[i] = kFar;
        } else {
          lfend[i] = iface;
        }
        lface[i] = 1;
      }
      for (int i = 0; i < n; ++i) {
        const int v = batch[i];
        if (lface[i] == 0) {
          lpoin[v - 1] = 0;
          continue;
        }
        lpoin[v - 1] = 1;
        dispw[v - 1] = std::clamp(dista[i], 0.0, kFar);
        walls.improve(crd.col(v), &lfend[i], &fshap[3 * i], &dispw[v - 1]);
        facwp[v - 1] = lfend[i];
        for (int a = 0; a < 3; ++a) sh(a + 1, v) = fshap[3 * i + a];
      }
      total += n;
      for (int i = 0; i < n; ++i)
        if (lpoin[batch[i] - 1] == 1)
          adhefat(npoin, &nhefa, &batch[i], &dispw[batch[i] - 1], lhefa, rhefa);
    }
    (say(" number of distance-to-wall points found= ") << static_cast<long>(total)).write();
    (say(" number of brute force searches         = ") << nbrtf).write();
    say(" exiting findditw").write();

    int nmiss = 0;
    for (int p = 0; p < np; ++p) {
      if (lpoin[p] == 1) continue;
      lpoin[p] = 0;
      dispw[p] = kFar;
      facwp[p] = 0;
      ++nmiss;
    }
    (say("") << nmiss << " missing points ! ").write();
    for (int p = 1; p <= np; ++p) {
      if (lpoin[p - 1] == 1) continue;
      const int none = 0;
      int iface = 0;
      double shape[3], d = kFar;
      ficrf3bf(ndimn, nnofa, nbfai, npoin, nface, &lpzon[p - 1], bface, lftyp, &none, &iface, lpzon,
               coord, crd.col(p), shape, &d);
      if (iface == 0) continue;  // no wall at all: the vertex stays out of reach
      walls.improve(crd.col(p), &iface, shape, &d);
      // The face goes with its distance and weights: callers read the wall face of every vertex.
      dispw[p - 1] = d;
      facwp[p - 1] = iface;
      for (int a = 0; a < 3; ++a) sh(a + 1, p) = shape[a];
    }
  });
}

void kr_itpbakblno(const int* /*ndimn*/, const int* npobk, const double* coobk, const double* disbk,
                   const int* intbk, const double* coop, double* bldno, double* dispo, int* ierro) {
  *ierro = 0;
  double vals[4];
  for (int i = 0; i < 4; ++i) vals[i] = disbk[intbk[i] - 1];
  double edges[18], lnorm[12];
  gettetedg(edges, intbk, npobk, coobk);
  gettetnrm(lnorm, edges);
  getelmgra(bldno, vals, lnorm);
  const double g2 = bldno[0] * bldno[0] + bldno[1] * bldno[1] + bldno[2] * bldno[2];
  if (g2 > 0.0) {
    // The element gradient carries the signed volume: a positive tetrahedron keeps the sign.
    const double g = std::sqrt(g2);
    for (int i = 0; i < 3; ++i) bldno[i] /= g;
  } else {
    bldno[0] = bldno[1] = bldno[2] = 0.0;
    *ierro = 1;
  }
  double bary[4];
  int ans = 0, neg[4];
  isinbaktet(coop, npobk, coobk, intbk, bary, &ans, neg);
  double sum = 0.0;
  for (double& b : bary) {
    b = std::fmax(b, 0.0);
    sum += b;
  }
  *dispo = 0.0;
  if (sum > 0.0)
    for (int i = 0; i < 4; ++i) *dispo += bary[i] / sum * vals[i];
}

}  // extern "C"

namespace dravik::detail {

void report_zero_normal() {
  say(" ** internal info : check here ==> zero interpolated normal ").write();
}

}  // namespace dravik::detail
