#include "core/kernel/volume/volume_services/metric_filter.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exchange.h"
#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/volume/volume_services/metric_filter_forms.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace dravik::detail {

namespace {

// A stored point within this metric length of a candidate rejects it.
constexpr double kTooClose = 0.71;
// A child is dropped only when the bound of its length passes the threshold by more than the
// rounding of the bound itself.
constexpr double kDropLength = kTooClose * (1 + 1e-9);
// Entries of the search stack.
constexpr int kSearchStack = 256000;

struct SearchStack : WorkUse<int> {
  static constexpr char name[] = "METRIC FILTER OCTANTS TO VISIT";
};

// The candidate of a search: its position, its metric and that metric's smallest eigenvalue.
struct Candidate {
  const double* coop;
  const double* metpo;
  double lmin;
};

Candidate candidate(const double* coop, const double* metpo) {
  double val[3], vec[9];
  eigen3(metpo, val, vec);
  return {coop, metpo, val[0]};
}

double quad(const double* m, const double* d) {
  return m[0] * d[0] * d[0] + m[3] * d[1] * d[1] + m[5] * d[2] * d[2] +
         2 * (m[1] * d[0] * d[1] + m[2] * d[0] * d[2] + m[4] * d[1] * d[2]);
}

// m d for a packed metric.
void apply(const double* m, const double* d, double* g) {
  g[0] = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
  g[1] = m[1] * d[0] + m[3] * d[1] + m[4] * d[2];
  g[2] = m[2] * d[0] + m[4] * d[1] + m[5] * d[2];
}

// A lower bound of the length in metric m (smallest eigenvalue lmin) from c to the points of
// box bb. The Euclidean projection is nearest only for metrics along the axes; two sweeps of
// coordinate descent bring it near the metric's nearest point, and the tangent plane of the
// convex quadratic there bounds it from below over the whole box (exact at the minimum).
double box_length_bound(const double* c, const double* bb, const double* m, double lmin) {
  double x[3], d[3];
  projptbox(c, bb, x);
  for (int a = 0; a < 3; ++a) d[a] = x[a] - c[a];
  const double dist2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const int diag[3] = {0, 3, 5};
  const int off[3][2] = {{1, 2}, {1, 4}, {2, 4}};
  const int other[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  for (int sweep = 0; sweep < 2; ++sweep)
    for (int a = 0; a < 3; ++a) {
      if (m[diag[a]] <= 0) continue;
      const double r = m[off[a][0]] * d[other[a][0]] + m[off[a][1]] * d[other[a][1]];
      const double p = std::clamp(c[a] - r / m[diag[a]], bb[2 * a], bb[2 * a + 1]);
      d[a] = p - c[a];
    }
  double g[3];
  apply(m, d, g);
  double low = quad(m, d);
  for (int a = 0; a < 3; ++a)
    low += 2 * std::min(g[a] * (bb[2 * a] - c[a] - d[a]), g[a] * (bb[2 * a + 1] - c[a] - d[a]));
  low = std::max({low, lmin * dist2, 0.0});
  return std::sqrt(low);
}

// The length law idist between two end lengths.
double mean_length(double a, double b, int idist) {
  if (!(a > 0) || !(b > 0)) return 0;
  if (std::isinf(a) || std::isinf(b)) return HUGE_VAL;
  const double x[3] = {1, 0, 0};
  const double ma[6] = {a * a, 0, 0, a * a, 0, a * a}, mb[6] = {b * b, 0, 0, b * b, 0, b * b};
  return getlenedg(x, mb, ma, &idist);
}

// Pushes the retained children of j (key <= kDropLength), the largest key first.
int push_children(const OctantView& o, int j, const double* key, int mochk, int& nochk,
                  int* lochk) {
  auto li = table(o.locta, o.npoci);
  int order[8], n = 0;
  for (int k = 1; k <= 8; ++k)
    if (key[k - 1] <= kDropLength) order[n++] = k;
  if (n == 0) return 0;
  if (nochk + n > mochk) {
    say("INCREASE MCHK").write();
    return 1;
  }
  sortupto8rf(order, key, &n);
  for (int s = 0; s < n; ++s) lochk[nochk + s] = li(order[s], j);
  nochk += n;
  return 0;
}

// Every stored point below j has a metric of at least e I.
int push_children_iso(const OctantView& o, int j, const Candidate& cand, double e, int mochk,
                      int& nochk, int* lochk) {
  auto li = table(o.locta, o.npoci);
  auto ro = table(o.rocta, o.npocr);
  double key[8];
  for (int k = 1; k <= 8; ++k) {
    const double* bb = ro.col(li(k, j));
    double x[3];
    projptbox(cand.coop, bb, x);
    const double d2 = (x[0] - cand.coop[0]) * (x[0] - cand.coop[0]) +
                      (x[1] - cand.coop[1]) * (x[1] - cand.coop[1]) +
                      (x[2] - cand.coop[2]) * (x[2] - cand.coop[2]);
    const double stored = e > 0 ? std::sqrt(e * d2) : 0;
    key[k - 1] = mean_length(stored, box_length_bound(cand.coop, bb, cand.metpo, cand.lmin), 1);
  }
  return push_children(o, j, key, mochk, nochk, lochk);
}

double octant_key(const double* rocta, int npocr, const double* ocmet, int c, const Candidate& cand,
                  int idist) {
  auto ro = table(rocta, npocr);
  auto om = table<kOcmetRows>(ocmet);
  const double* bb = ro.col(c);
  return mean_length(box_length_bound(cand.coop, bb, cand.metpo, cand.lmin),
                     box_length_bound(cand.coop, bb, om.col(c), om(7, c)), idist);
}

int push_children_aniso(const OctantView& o, const double* ocmet, int j, const Candidate& cand,
                        int mochk, int& nochk, int* lochk) {
  auto li = table(o.locta, o.npoci);
  double key[8];
  for (int k = 1; k <= 8; ++k) {
    const int c = li(k, j);
    key[k - 1] = li(o.npoci, c) == 0 ? 1.0 : octant_key(o.rocta, o.npocr, ocmet, c, cand, 1);
  }
  return push_children(o, j, key, mochk, nochk, lochk);
}

// The stored points and their metrics.
struct StoredPoints {
  const double* coord;
  const double* met;
};

// True when a point of the candidate's own leaf lies within kTooClose, by the exact law.
bool own_leaf_rejects(const OctantView& o, const StoredPoints& s, const Candidate& cand) {
  const int j = octant_leaf_at(o, cand.coop);
  auto li = table(o.locta, o.npoci);
  const int idist = 1;
  for (int k = 1; k <= li(o.npoci, j); ++k) {
    const int p = li(k, j);
    if (getlenedg3(s.coord + 3L * (p - 1), s.met + 6L * (p - 1), cand.coop, cand.metpo, &idist) <=
        kTooClose)
      return true;
  }
  return false;
}

// The fixed compare-exchange sequence for n entries, 2 <= n <= 8: step(k) orders entries k and
// k + 1, exchanging them only when the later is strictly greater, so equal keys keep their
// order.
template <class Step>
void bubble_network(int n, Step&& step) {
  if (n <= 0) {
    (say("SORTUPTO8R ERROR  n= ") << n).write();
    return;
  }
  if (n > 8) return;
  for (int pass = n - 1; pass > 0; --pass)
    for (int k = 0; k < pass; ++k) step(k);
}

// Depth-first search from the root; expand(j, nochk, lochk) pushes the children of internal
// octant j and returns ierro. Returns {ikeep, ierro}.
template <class Expand>
std::pair<int, int> depth_first(const OctantView& o, const StoredPoints& s, const Candidate& cand,
                                Expand&& expand) {
  auto li = table(o.locta, o.npoci);
  if (li(o.npoci, 1) == 0) return {1, 0};
  WorkLease<SearchStack> lochk(kSearchStack);
  int nochk = 1;
  lochk[0] = 1;
  while (nochk > 0) {
    const int j = lochk[--nochk];
    const int n = li(o.npoci, j);
    for (int k = 1; k <= n; ++k) {
      const int p = li(k, j);
      if (getlenedgfast3(s.coord + 3L * (p - 1), s.met + 6L * (p - 1), cand.coop, cand.metpo) <=
          kTooClose)
        return {0, 0};
    }
    if (n < 0) {
      const int ierro = expand(j, nochk, lochk.data());
      if (ierro != 0) return {1, ierro};
    }
  }
  return {1, 0};
}

std::pair<int, int> search_global(const OctantView& o, const StoredPoints& s, const Candidate& cand,
                                  double d2max) {
  const double e = d2max > 0 ? 1 / d2max : HUGE_VAL;
  return depth_first(o, s, cand, [&](int j, int& nochk, int* lochk) {
    return push_children_iso(o, j, cand, e, kSearchStack, nochk, lochk);
  });
}

// The choices of the local search and its counters.
struct LocalSearch {
  const double* ocmet;
  const int* anisoct;
  MergeRule rule;
  int* istat;
};

std::pair<int, int> search_local(const OctantView& o, const StoredPoints& s, const Candidate& cand,
                                 const LocalSearch& ls) {
  auto om = table<kOcmetRows>(ls.ocmet);
  auto ao = table<kAnisoctRows>(ls.anisoct);
  return depth_first(o, s, cand, [&](int j, int& nochk, int* lochk) {
    ls.istat[0] += 1;
    if (ls.rule.ianiso == 0 || (ao(kAnisoctRows, j) == 0 && ls.rule.iskip == 1)) {
      ls.istat[1] += 1;
      return push_children_iso(o, j, cand, om(7, j), kSearchStack, nochk, lochk);
    }
    return push_children_aniso(o, ls.ocmet, j, cand, kSearchStack, nochk, lochk);
  });
}

}  // namespace

}  // namespace dravik::detail

namespace dravik::detail {

namespace {

// A leaf full of points that all sit at one place cannot be split apart from a point there.
bool all_at(const OctantView& o, const double* coord, int ld, int j, const double* p) {
  auto li = table(o.locta, o.npoci);
  for (int s = 1; s <= li(o.npoci, j); ++s) {
    double q[3];
    octree_point(coord, ld, li(s, j), q);
    if (q[0] != p[0] || q[1] != p[1] || q[2] != p[2]) return false;
  }
  return true;
}

int child_of(const double* q, const double* split) {
  return 1 + (q[0] >= split[0]) + 2 * (q[1] >= split[1]) + 4 * (q[2] >= split[2]);
}

// Split values of full leaf j: its box centre (istrat 1), else the medians of its points'
// coordinates. A median split that would leave every point and p in one child, which would
// split again the same way, gives way to the centre.
void split_values(const OctantView& o, const double* coord, int ld, int j, const double* p,
                  int istrat, double* split) {
  auto li = table(o.locta, o.npoci);
  auto ro = table(o.rocta, o.npocr);
  const int n = li(o.npoci, j);
  for (int a = 0; a < 3; ++a) split[a] = (ro(2 * a + 1, j) + ro(2 * a + 2, j)) * 0.5;
  if (istrat == 1 || n < 2) return;
  double median[3];
  for (int a = 0; a < 3; ++a) {
    double v[kOctantMaxLeaf];
    for (int s = 1; s <= n; ++s) {
      double q[3];
      octree_point(coord, ld, li(s, j), q);
      v[s - 1] = q[a];
    }
    if (n <= 8)
      sortupto8r(v, &n);
    else
      std::sort(v, v + n, [](double x, double y) { return x > y; });
    median[a] = n % 2 == 0 ? (v[n / 2 - 1] + v[n / 2]) * 0.5 : v[n / 2];
  }
  const int kp = child_of(p, median);
  for (int s = 1; s <= n; ++s) {
    double q[3];
    octree_point(coord, ld, li(s, j), q);
    if (child_of(q, median) != kp) {
      std::copy(median, median + 3, split);
      return;
    }
  }
}

// Splits full leaf j at split into octants nocta+1..nocta+8, hands its points down in their
// order, and gives every new child its flags and its metric in full and j the flags of its
// children: the search keys every child it meets by them.
void split_leaf(const OctantArrays& o, int& nocta, int j, const double* coord, int ld,
                const double* split, const MetricOctree& t, int* anisoct, const PointEigen& pts,
                const MergeRule& rule) {
  auto li = table(o.locta, o.npoci);
  auto ro = table(o.rocta, o.npocr);
  const int n = li(o.npoci, j);
  int held[kOctantMaxLeaf];
  for (int s = 1; s <= n; ++s) held[s - 1] = li(s, j);
  const int first = nocta;
  for (int k = 1; k <= 8; ++k) {
    const int c = first + k;
    for (int s = 1; s <= o.npoci; ++s) li(s, c) = 0;
    li(o.npoci - 2, c) = k;
    li(o.npoci - 1, c) = j;
    for (int a = 0; a < 3; ++a) {
      const bool up = ((k - 1) >> a) & 1;
      ro(2 * a + 1, c) = up ? split[a] : ro(2 * a + 1, j);
      ro(2 * a + 2, c) = up ? ro(2 * a + 2, j) : split[a];
    }
    li(k, j) = c;
  }
  nocta = first + 8;
  li(o.npoci, j) = -1;
  for (int s = 0; s < n; ++s) {
    double q[3];
    octree_point(coord, ld, held[s], q);
    const int c = first + child_of(q, split);
    li(++li(o.npoci, c), c) = held[s];
  }
  for (int k = 1; k <= 8; ++k) {
    leaf_flags(o, pts.anisopt, anisoct, first + k);
    octant_metric(t, pts, rule, first + k, 8, 1, 1);
  }
  internal_flags(o, anisoct, j);
}

// The equivalent metrics after point ip went into leaf j: the leaf in full, then every
// ancestor from the child it came from.
int update_path(const MetricOctree& t, int* anisoct, const PointEigen& pts, const MergeRule& rule,
                int j, int ip) {
  auto li = table(t.oct.locta, t.oct.npoci);
  const int npoci = t.oct.npoci;
  if (rule.iskip == 1) {
    auto ao = table<kAnisoctRows>(anisoct);
    ao(li(npoci, j), j) = pts.anisopt[ip - 1];
    ao(kAnisoctRows, j) = std::max(ao(kAnisoctRows, j), pts.anisopt[ip - 1]);
    carry_flags_up(t.oct, anisoct, j);
  }
  int info = octant_metric(t, pts, rule, j, 8, 1, 1);
  for (int o = j, p = li(npoci - 1, o); p >= 1; o = p, p = li(npoci - 1, o))
    info = octant_metric(t, pts, rule, p, li(npoci - 2, o), 2, 2);
  return info;
}

}  // namespace

// Returns {ierro, info}.
std::pair<int, int> insert_with_metrics(const OctantArrays& o, int mocta, int& nocta,
                                        const double* coord, int ld, int ipoin, double* ocmet,
                                        int* anisoct, const PointEigen& pts, int istrat,
                                        const MergeRule& rule) {
  if (o.npoci - 3 > kOctantMaxLeaf) {
    (say("  ## ERROR: INSPOIFILTER: INCREASE MPOLO ") << kOctantMaxLeaf).write();
    return {1, 0};
  }
  const MetricOctree t{o, ocmet, anisoct};
  auto li = table(o.locta, o.npoci);
  double p[3];
  octree_point(coord, ld, ipoin, p);
  for (;;) {
    const int j = octant_leaf_at(o, p);
    const int n = li(o.npoci, j);
    if (n < o.npoci - 3) {
      li(n + 1, j) = ipoin;
      li(o.npoci, j) = n + 1;
      return {0, update_path(t, anisoct, pts, rule, j, ipoin)};
    }
    if (nocta > mocta - 8) {
      (say("  ## ERROR: INSPOIFILTER: INCREATSE MOCTA ") << mocta).write();
      return {1, 0};
    }
    if (all_at(o, coord, ld, j, p)) {
      (say("  ## ERROR: INSPOIFILEQMET: FULL LEAF AT THE POINT ") << ipoin).write();
      return {1, 0};
    }
    double split[3];
    split_values(o, coord, ld, j, p, istrat, split);
    split_leaf(o, nocta, j, coord, ld, split, t, anisoct, pts, rule);
  }
}

}  // namespace dravik::detail

extern "C" {

void projptbox(const double* coop, const double* bb, double* proj) {
  for (int a = 0; a < 3; ++a) {
    const double lo = bb[2 * a], hi = bb[2 * a + 1];
    proj[a] = lo > coop[a] ? lo : std::min(hi, coop[a]);
  }
}

void sortupto8rf(int* i, const double* d, const int* n) {
  dravik::detail::bubble_network(*n, [&](int k) {
    if (d[i[k + 1] - 1] > d[i[k] - 1]) swi(&i[k], &i[k + 1]);
  });
}

void sortupto8r(double* d, const int* n) {
  dravik::detail::bubble_network(*n, [&](int k) {
    if (d[k + 1] > d[k]) swr(&d[k], &d[k + 1]);
  });
}

double distprect(const int* /*nocta*/, const int* npocr, const double* rocta, const double* ocmet,
                 const int* iocta, const double* coop, const double* metp, const int* idist) {
  namespace dd = dravik::detail;
  return dd::octant_key(rocta, *npocr, ocmet, *iocta, dd::candidate(coop, metp), *idist);
}

void sort_children(const int* npoci, const int* npocr, const int* /*nocta*/, const int* locta,
                   const double* rocta, const int* mochk, int* nochk, int* lochk,
                   const double* coop, const double* metpo, const double* d2max, const int* iocta,
                   int* ierro) {
  namespace dd = dravik::detail;
  const double e = *d2max > 0 ? 1 / *d2max : HUGE_VAL;
  *ierro = dd::push_children_iso({*npoci, *npocr, locta, rocta}, *iocta, dd::candidate(coop, metpo),
                                 e, *mochk, *nochk, lochk);
}

void sort_children_aniso(const int* npoci, const int* npocr, const int* /*nocta*/, const int* locta,
                         const double* rocta, const double* ocmet, const int* mochk, int* nochk,
                         int* lochk, const double* coop, const double* metpo, const int* iocta,
                         int* ierro) {
  namespace dd = dravik::detail;
  *ierro = dd::push_children_aniso({*npoci, *npocr, locta, rocta}, ocmet, *iocta,
                                   dd::candidate(coop, metpo), *mochk, *nochk, lochk);
}

void filcloserglo(const int* npoci, const int* npocr, const int* /*npoin*/, const int* nocta,
                  const double* coord, const double* met, const int* locta, const double* rocta,
                  const double* coopo, const double* metpo, const double* d2max, int* ikeep,
                  int* ierro) {
  namespace dd = dravik::detail;
  if (*ikeep == 2) {
    dd::say("filpoi start depth first").write();
    (dd::say("nocta, d2max") << *nocta << *d2max).write();
  }
  std::tie(*ikeep, *ierro) = dd::search_global({*npoci, *npocr, locta, rocta}, {coord, met},
                                               dd::candidate(coopo, metpo), *d2max);
}

void keeppoglomet(const int* npoci, const int* npocr, const int* /*mocta*/, const int* nocta,
                  const int* npoin, const double* coord, const double* met, const double* d2max,
                  const double* coopo, const double* metpo, const double* /*eigval*/,
                  const double* /*eigvec*/, const int* locta, const double* rocta, int* ikeep,
                  int* /*istat*/, int* ierro) {
  namespace dd = dravik::detail;
  *ierro = 0;
  if (dd::own_leaf_rejects({*npoci, *npocr, locta, rocta}, {coord, met}, {coopo, metpo, 0})) {
    *ikeep = 0;
    return;
  }
  filcloserglo(npoci, npocr, npoin, nocta, coord, met, locta, rocta, coopo, metpo, d2max, ikeep,
               ierro);
  if (*ierro != 0) *ikeep = 0;
}

void filcloserloc(const int* npoci, const int* npocr, const int* /*npoin*/, const int* /*nocta*/,
                  const double* coord, const double* met, const int* /*pmark*/, int* mark,
                  const int* locta, const double* rocta, const double* ocmet, const double* coopo,
                  const double* metpo, const double* /*eivap*/, const int* /*anisopt*/,
                  const int* anisoct, const int* ianiso, const int* iskip, int* ikeep, int* istat,
                  int* ierro) {
  namespace dd = dravik::detail;
  *mark += 1;
  std::tie(*ikeep, *ierro) = dd::search_local(
      {*npoci, *npocr, locta, rocta}, {coord, met}, dd::candidate(coopo, metpo),
      {.ocmet = ocmet, .anisoct = anisoct, .rule = {*ianiso, *iskip}, .istat = istat});
}

void keeppolocmet(const int* npoci, const int* npocr, const int* /*mocta*/, const int* nocta,
                  const int* npoin, const double* coord, const double* met, const int* pmark,
                  int* mark, const double* coopo, const double* metpo, const double* eivap,
                  const int* locta, const double* rocta, const double* ocmet, const int* anisopt,
                  const int* anisoct, const int* ianiso, const int* iskip, int* ikeep, int* istat,
                  int* ierro) {
  namespace dd = dravik::detail;
  *ikeep = 1;
  istat[0] = istat[1] = 0;
  *ierro = 0;
  if (dd::own_leaf_rejects({*npoci, *npocr, locta, rocta}, {coord, met}, {coopo, metpo, 0})) {
    *ikeep = 0;
    return;
  }
  filcloserloc(npoci, npocr, npoin, nocta, coord, met, pmark, mark, locta, rocta, ocmet, coopo,
               metpo, eivap, anisopt, anisoct, ianiso, iskip, ikeep, istat, ierro);
  if (*ierro > 0) *ikeep = 0;
}

void inspoifileqmet(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                    int* nocta, const int* /*npoin*/, const int* ipoin, const double* coord,
                    const double* eigva, const double* eigve, int* locta, double* rocta,
                    double* ocmet, const int* anisopt, int* anisoct, const int* istrat,
                    const int* ianiso, const int* iskip, int* ierro, int* info) {
  namespace dd = dravik::detail;
  std::tie(*ierro, *info) =
      dd::insert_with_metrics({*npoci, *npocr, locta, rocta}, *mocta, *nocta, coord, *ndimn, *ipoin,
                              ocmet, anisoct, {eigva, eigve, anisopt}, *istrat, {*ianiso, *iskip});
}

void octstats(const int* npoci, const int* nocta, const int* locta, int* mxdep, double* avdep,
              int* mndep, int* nleaf, double* avpts, double* avdpa) {
  auto li = dravik::table(locta, *npoci);
  *avdep = *avdpa = *avpts = 0;
  *nleaf = *mxdep = 0;
  *mndep = 1000000;
  for (int j = 1; j <= *nocta; ++j) {
    const int n = li(*npoci, j);
    if (n < 0) continue;
    int depth = 0;
    for (int o = j; li(*npoci - 1, o) >= 1; o = li(*npoci - 1, o)) ++depth;
    depth = std::max(depth, 1);
    *nleaf += 1;
    *avpts += n;
    *avdep += depth;
    *avdpa += static_cast<double>(n) * depth;
    *mxdep = std::max(*mxdep, depth);
    *mndep = std::min(*mndep, depth);
  }
  if (*nleaf > 0) *avdep /= *nleaf;
  // With no point stored there is no mean depth of a point.
  *avdpa = *avpts > 0 ? *avdpa / *avpts : 0;
  if (*nleaf > 0) *avpts /= *nleaf;
}

void updatefiltermet(const int* npoci, const int* npocr, const int* nocta, const int* /*npoin*/,
                     const double* coord, const double* /*eigval*/, const double* /*eigvec*/,
                     const int* locta, const double* rocta, const double* /*ocmet*/,
                     const int* ipoin, const int* /*istrad*/, int* ierro) {
  namespace dd = dravik::detail;
  double p[3];
  dd::octree_point(coord, 3, *ipoin, p);
  const int j = dd::octant_leaf_at({*npoci, *npocr, locta, rocta}, p);
  if (j < 1 || j > *nocta) {
    dd::say("   OCTANT INVALID").write();
    *ierro = 1;
    return;
  }
  if (locta[static_cast<long>(*npoci) * (j - 1) + *npoci - 1] == 0) {
    dd::say("   OCTANT SHOULD HAVE CONTAINED POINT").write();
    *ierro = 2;
    return;
  }
  // The update along the path was never written: say so and end with the error code rather
  // than hand back a filter whose metrics were not brought up to date.
  dd::say("UPDATE updatefiltermet EXIT()").write();
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void rotate_mesh(const int* npoin, double* coord, double* met, const double* theta) {
  const int ndimn = 3;
  double bb[6];
  getbb(&ndimn, npoin, coord, bb);
  const double xc = (bb[0] + bb[1]) * 0.5, yc = (bb[2] + bb[3]) * 0.5;
  const double c = std::cos(*theta), s = std::sin(*theta);
  for (int ip = 0; ip < *npoin; ++ip) {
    double* x = coord + 3L * ip;
    const double x0 = x[0], y0 = x[1];
    x[0] = c * x0 + s * y0 + (xc - (c * xc + s * yc));
    x[1] = -s * x0 + c * y0 + (yc - (-s * xc + c * yc));
    double val[3], vec[9];
    eigen3(met + 6L * ip, val, vec);
    for (int k = 0; k < 3; ++k) {
      double* v = vec + 3 * k;
      const double a = v[0], b = v[1];
      v[0] = c * a + s * b;
      v[1] = -s * a + c * b;
    }
    getmet3(val, vec, met + 6L * ip);
  }
}

}  // extern "C"
