#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/volume/volume_services/metric_filter.h"
#include "core/kernel/volume/volume_services/metric_filter_forms.h"

namespace dravik::detail {

namespace {

// An empty leaf stands for a sphere far larger than any mesh: it never takes part in a merge.
constexpr double kEmptyLeaf[9] = {1e-9, 0, 0, 1e-9, 0, 1e-9, 1e-9, 1e-9, 1e-9};
// The running minimum the choice of the first element starts from.
constexpr double kNoChoice = 1e30;

// A point of a leaf or a child of an internal octant, as a merge reads it.
struct Element {
  const double* val;  // 3 eigenvalues, the first the smallest
  const double* vec;  // 3 axes by columns
  int flag;           // 0: may be merged as the sphere of val[0]
};

class OctantMetrics {
 public:
  OctantMetrics(const MetricOctree& t, const PointEigen& pts, const MergeRule& rule)
      : li_(table(t.oct.locta, t.oct.npoci)),
        om_(table<kOcmetRows>(t.ocmet)),
        ao_(table<kAnisoctRows>(t.anisoct)),
        ev_(table<3>(pts.eigval)),
        evec_(table<9>(pts.eigvec)),
        flags_(pts.anisopt),
        npoci_(t.oct.npoci),
        rule_(rule) {}

  int count(int j) const { return li_(npoci_, j); }
  int child(int j, int k) const { return li_(k, j); }
  bool empty_leaf(int j) const { return count(j) == 0; }

  Element point(int ip) const {
    return {ev_.col(ip), evec_.col(ip), flags_ != nullptr ? flags_[ip - 1] : 1};
  }
  Element octant(int c) const { return {&om_(7, c), &om_(10, c), ao_(9, c)}; }

  void set_empty(int j) const { std::copy(kEmptyLeaf, kEmptyLeaf + 9, &om_(1, j)); }

  // Anisotropic flavour.
  void full(int j, int iocl, int itype) const {
    if (itype == 1)
      full_leaf(j);
    else
      full_internal(j, iocl);
  }
  int update(int j, int iocl, int itype) const {
    Element e;
    if (itype == 1) {
      if (count(j) <= 0) return 0;
      e = point(li_(count(j), j));
    } else {
      const int c = child(j, iocl);
      if (empty_leaf(c)) return 0;
      e = octant(c);
    }
    // After a merge that keeps the axes the second eigenvalue may be the largest.
    if (e.val[0] >= std::max(om_(8, j), om_(9, j))) return 0;
    if (e.val[0] < om_(7, j)) {
      full(j, iocl, itype);
      return 1;
    }
    if (!sphere(e) && rule_.ianiso != 1 && rule_.ianiso != 2) {
      if (itype == 1) {
        (say("IANISO NEITHER 1 NOR 2 ") << rule_.ianiso).write();
        raise_exit(DRAVIK_EXIT_USAGE);
      }
      full_internal(j, iocl);
      return 1;
    }
    merge(e, j, itype);
    rebuild(j);
    return 0;
  }

  // Isotropic flavour: row 7 only.
  void iso_full(int j, int itype) const {
    if (itype == 1) {
      const int n = count(j);
      if (n <= 0) return set_empty(j);
      double m = ev_(1, li_(1, j));
      for (int s = 2; s <= n; ++s) m = std::min(m, ev_(1, li_(s, j)));
      om_(7, j) = m;
      return;
    }
    bool any = false;
    double m = 0;
    for (int k = 1; k <= 8; ++k) {
      const int c = child(j, k);
      if (empty_leaf(c)) continue;
      m = any ? std::min(m, om_(7, c)) : om_(7, c);
      any = true;
    }
    if (any) om_(7, j) = m;
  }
  void iso_update(int j, int iocl, int itype) const {
    if (itype == 1) {
      if (count(j) > 0) om_(7, j) = std::min(om_(7, j), ev_(1, li_(count(j), j)));
      return;
    }
    const int c = child(j, iocl);
    if (!empty_leaf(c)) om_(7, j) = std::min(om_(7, j), om_(7, c));
  }

 private:
  bool sphere(const Element& e) const { return rule_.iskip == 1 && e.flag <= 0; }
  void merge(const Element& e, int j, int itype) const {
    double* eigl = &om_(7, j);
    double* eigvel = &om_(10, j);
    if (sphere(e)) {
      resolvesphell(e.val, eigl);
    } else if (rule_.ianiso == 1) {
      resolve2ell(e.vec, e.val, eigvel, eigl);
    } else {
      const int diag = 0;
      resolve2ell2(e.vec, e.val, eigvel, eigl, &diag, &j, &itype);
    }
  }
  void rebuild(int j) const { getmet3(&om_(7, j), &om_(10, j), &om_(1, j)); }
  void start_from(int j, const Element& e) const {
    std::copy(e.val, e.val + 3, &om_(7, j));
    std::copy(e.vec, e.vec + 9, &om_(10, j));
  }

  // The element the merges start from: the first with the smallest first eigenvalue, or the
  // first of all when none is below the running minimum's start.
  void full_leaf(int j) const {
    const int n = count(j);
    if (n <= 0) return set_empty(j);
    int chosen = 1;
    double low = kNoChoice;
    for (int s = 1; s <= n; ++s)
      if (ev_(1, li_(s, j)) < low) {
        low = ev_(1, li_(s, j));
        chosen = s;
      }
    start_from(j, point(li_(chosen, j)));
    for (int s = 1; s < n; ++s)
      if (s != chosen) merge(point(li_(s, j)), j, 1);
    merge(point(li_(n, j)), j, 1);
    rebuild(j);
  }
  void full_internal(int j, int iocl) const {
    int chosen = 0, first = 0;
    double low = kNoChoice;
    for (int k = 1; k <= 8; ++k) {
      const int c = child(j, k);
      if (empty_leaf(c)) continue;
      if (first == 0) first = k;
      if (om_(7, c) < low) {
        low = om_(7, c);
        chosen = k;
      }
    }
    if (first == 0) return set_empty(j);
    if (chosen == 0) chosen = first;
    start_from(j, octant(child(j, chosen)));
    for (int k = 1; k <= 8; ++k)
      if (k != chosen && k != iocl && !empty_leaf(child(j, k))) merge(octant(child(j, k)), j, 2);
    if (iocl >= 1 && iocl <= 8 && !empty_leaf(child(j, iocl))) merge(octant(child(j, iocl)), j, 2);
    rebuild(j);
  }

  DynTable<const int> li_;
  Table<double, kOcmetRows> om_;
  Table<const int, kAnisoctRows> ao_;
  Table<const double, 3> ev_;
  Table<const double, 9> evec_;
  const int* flags_;
  int npoci_;
  MergeRule rule_;
};

void print_values(const char* text, const double* v, int n) {
  ffmt::List line = say(text);
  for (int i = 0; i < n; ++i) line << v[i];
  line.write();
}

}  // namespace

int anisotropic_metric(const MetricOctree& t, const PointEigen& pts, const MergeRule& rule, int j,
                       int iocl, int itype, int itask) {
  const OctantMetrics om(t, pts, rule);
  if (itask != 1) return om.update(j, iocl, itype);
  om.full(j, iocl, itype);
  return 0;
}

void isotropic_metric(const MetricOctree& t, const PointEigen& pts, int j, int iocl, int itype,
                      int itask) {
  const OctantMetrics om(t, pts, {0, 0});
  if (itask == 1)
    om.iso_full(j, itype);
  else
    om.iso_update(j, iocl, itype);
}

int octant_metric(const MetricOctree& t, const PointEigen& pts, const MergeRule& rule, int j,
                  int iocl, int itype, int itask) {
  if (rule.ianiso != 0) return anisotropic_metric(t, pts, rule, j, iocl, itype, itask);
  isotropic_metric(t, pts, j, iocl, itype, itask);
  return 0;
}

void leaf_flags(const OctantView& o, const int* anisopt, int* anisoct, int j) {
  auto li = table(o.locta, o.npoci);
  auto ao = table<kAnisoctRows>(anisoct);
  const int n = li(o.npoci, j);
  int top = 0;
  for (int s = 1; s <= n; ++s) {
    ao(s, j) = anisopt[li(s, j) - 1];
    top = std::max(top, ao(s, j));
  }
  ao(kAnisoctRows, j) = top;
}

void internal_flags(const OctantView& o, int* anisoct, int j) {
  auto li = table(o.locta, o.npoci);
  auto ao = table<kAnisoctRows>(anisoct);
  int top = 0;
  for (int k = 1; k <= 8; ++k) {
    ao(k, j) = ao(kAnisoctRows, li(k, j));
    top = std::max(top, ao(k, j));
  }
  ao(kAnisoctRows, j) = top;
}

void carry_flags_up(const OctantView& o, int* anisoct, int j) {
  auto li = table(o.locta, o.npoci);
  auto ao = table<kAnisoctRows>(anisoct);
  const int row = kAnisoctRows;
  for (int c = j, p = li(o.npoci - 1, c); p >= 1; c = p, p = li(o.npoci - 1, c)) {
    const int k = li(o.npoci - 2, c);
    ao(k, p) = ao(row, c);
    ao(row, p) = std::max(ao(row, p), ao(row, c));
  }
}

namespace {

// The whole tree, children before parents; returns {ndone, nskip}.
std::pair<int, int> all_octants(const MetricOctree& t, int* anisoct, const PointEigen& pts,
                                const MergeRule& rule, int* pmark, int mark, int* stack) {
  auto li = table(t.oct.locta, t.oct.npoci);
  auto om = table<kOcmetRows>(t.ocmet);
  const int npoci = t.oct.npoci;
  int ndone = 0, nskip = 0, top = 1;
  stack[0] = 1;
  const auto compute = [&](int j, int itype) {
    ++ndone;
    const bool trace = rule.ianiso == 0 && j == 1;
    if (trace) {
      (say("checking 1")).write();
      (say("ocmet pre") << om(7, 1)).write();
    }
    octant_metric(t, pts, rule, j, 1, itype, 1);
    if (rule.ianiso == 0) ++nskip;
    if (trace) {
      (say("checked 1")).write();
      (say("ocmet post") << om(7, 1)).write();
    }
  };
  while (top > 0) {
    const int j = stack[top - 1];
    const int n = li(npoci, j);
    if (n == 0) {
      std::copy(kEmptyLeaf, kEmptyLeaf + 9, &om(1, j));
      pmark[j - 1] = mark;
      --top;
    } else if (n > 0) {
      leaf_flags(t.oct, pts.anisopt, anisoct, j);
      pmark[j - 1] = mark;
      --top;
      compute(j, 1);
    } else if (pmark[li(1, j) - 1] < mark) {
      for (int k = 1; k <= 8; ++k) stack[top++] = li(k, j);
    } else {
      internal_flags(t.oct, anisoct, j);
      pmark[j - 1] = mark;
      --top;
      compute(j, 2);
    }
  }
  return {ndone, nskip};
}

}  // namespace

}  // namespace dravik::detail

extern "C" {

void equivmetsoct(const int* npoci, const int* npocr, const int* nocta, const int* /*npoin*/,
                  const double* /*coord*/, const double* eigva, const double* eigve,
                  const int* locta, const double* rocta, double* ocmet, const int* anisopt,
                  int* anisoct, int* pmark, int* mark, const int* mstac, int* stack,
                  const int* ianiso, const int* iskip, int* ierro) {
  namespace dd = dravik::detail;
  *mark += 1;
  int ndone = 0, nskip = 0;
  if (*mstac < *nocta) {
    *ierro = 1;
    (dd::say("INCREASE MSTACK TO MATCH NOCTA") << *mstac << *nocta).write();
  } else {
    const dd::MetricOctree t{{*npoci, *npocr, locta, rocta}, ocmet, anisoct};
    std::tie(ndone, nskip) = dd::all_octants(t, anisoct, {eigva, eigve, anisopt}, {*ianiso, *iskip},
                                             pmark, *mark, stack);
  }
  // An empty tree computed nothing: nothing was skipped either.
  const double share = ndone > 0 ? 100.0 * nskip / ndone : 0.0;
  std::printf("Skipped %d octants (%s%%)\n", nskip, dravik::ffmt::F(share, 8, 2).c_str());
}

}  // extern "C"

extern "C" {

void equivmet_aniso(const int* npoci, const int* npocr, const int* /*nocta*/, const int* /*npoin*/,
                    const double* eigval, const double* eigvec, const int* locta,
                    const double* rocta, double* ocmet, const int* anisopt, const int* anisoct,
                    const int* iocta, const int* iocl, const int* itype, const int* itask,
                    const int* ianiso, const int* iskip, int* info) {
  namespace dd = dravik::detail;
  *info = dd::anisotropic_metric({{*npoci, *npocr, locta, rocta}, ocmet, anisoct},
                                 {eigval, eigvec, anisopt}, {*ianiso, *iskip}, *iocta, *iocl,
                                 *itype, *itask);
}

void equivmet_iso(const int* npoci, const int* npocr, const int* /*nocta*/, const int* /*npoin*/,
                  const double* eigval, const double* /*eigvec*/, const int* locta,
                  const double* rocta, double* ocmet, const int* iocta, const int* iocl,
                  const int* itype, const int* itask, int* info) {
  namespace dd = dravik::detail;
  dd::isotropic_metric({{*npoci, *npocr, locta, rocta}, ocmet, nullptr}, {eigval, nullptr, nullptr},
                       *iocta, *iocl, *itype, *itask);
  *info = 0;
}

void updtanisoeqmet(const int* npoci, const int* /*nocta*/, const int* locta, int* anisoct,
                    const int* iocta) {
  // Only the link rows are read: the view's boxes stand unused.
  dravik::detail::carry_flags_up({*npoci, 6, locta, nullptr}, anisoct, *iocta);
}

}  // extern "C"

namespace {

// Entries (i, j) of the packed symmetric form, in its order.
constexpr int kPackedRow[6] = {0, 0, 0, 1, 1, 2};
constexpr int kPackedCol[6] = {0, 1, 2, 1, 2, 2};

void scale_packed(double* m, const double* h, bool divide) {
  for (int e = 0; e < 6; ++e) {
    const double s = h[kPackedRow[e]] * h[kPackedCol[e]];
    m[e] = divide ? m[e] / s : m[e] * s;
  }
}

}  // namespace

extern "C" {

void resolvesphell(const double* lambda, double* eigl) {
  for (int k = 0; k < 3; ++k) eigl[k] = std::min(eigl[k], *lambda);
}

void resolve2ell(const double* eigvec, const double* eigval, double* eigvel, double* eigl) {
  // s: the other metric in the octant's axes.
  double s[6];
  const int to_octant = 2;
  {
    double met[6], a[9];
    getmet3(eigval, eigvec, met);
    expandmet(met, a);
    mconjp(a, eigvel, s, &to_octant);
  }
  eigl[1] = std::min(eigl[1], s[3]);
  eigl[2] = std::min(eigl[2], s[5]);
  // Bounding the axes one by one does not make the octant hold an ellipsoid that leans across
  // them, and the search takes the octant for the hull of its points: shrink the octant's
  // metric by the smallest eigenvalue of D^-1/2 S D^-1/2 when that is below one.
  if (!(eigl[0] > 0 && eigl[1] > 0 && eigl[2] > 0)) return;
  const double h[3] = {1 / std::sqrt(eigl[0]), 1 / std::sqrt(eigl[1]), 1 / std::sqrt(eigl[2])};
  scale_packed(s, h, false);
  double mu[3], q[9];
  eigen3(s, mu, q);
  if (mu[0] < 1)
    for (int k = 0; k < 3; ++k) eigl[k] *= mu[0];
}

void expandmet(const double* met, double* mat) {
  for (int e = 0; e < 6; ++e) {
    mat[kPackedRow[e] + 3 * kPackedCol[e]] = met[e];
    mat[kPackedCol[e] + 3 * kPackedRow[e]] = met[e];
  }
}

void mconjp(const double* mat, const double* a, double* c, const int* left) {
  // a(i, k) column-major; the product is a mat a^T (left 1) or a^T mat a.
  const auto at = [&](int i, int k) { return *left == 1 ? a[i + 3 * k] : a[k + 3 * i]; };
  for (int e = 0; e < 6; ++e) {
    const int i = kPackedRow[e], j = kPackedCol[e];
    double s = 0;
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < 3; ++l) s += at(i, k) * mat[k + 3 * l] * at(j, l);
    c[e] = s;
  }
}

void resolve2ell2(const double* eigvec, const double* eigval, double* eigvel, double* eigl,
                  const int* diag, const int* iocta, const int* itype) {
  using dravik::detail::print_values;
  using dravik::detail::say;
  const bool negative = eigval[0] <= 0 || eigval[1] <= 0 || eigval[2] <= 0;
  const bool trace = *diag != 0 || negative;
  if (negative) {
    (say("NEGATIVE EIGENVALUES GIVEN") << *iocta << *itype).write();
    print_values("", eigval, 3);
  }
  if (*diag != 0) {
    print_values("base eigvals", eigl, 3);
    print_values("base eigvec", eigvel, 9);
    auto line = say("other eigvals, eigvec");
    for (int k = 0; k < 3; ++k) line << eigval[k];
    line << "==";
    for (int k = 0; k < 9; ++k) line << eigvec[k];
    line.write();
  }
  // No finite ellipsoid holds one that is unbounded along an axis: the octant stays as it is.
  if (negative) return;
  double met[6], a[9], t[6];
  getmet3(eigl, eigvel, met);
  expandmet(met, a);
  const int to_other = 2, back = 1;
  mconjp(a, eigvec, t, &to_other);
  if (trace) {
    auto line = say("MconjP call, met, eigvec ");
    for (double v : met) line << v;
    for (int k = 0; k < 9; ++k) line << eigvec[k];
    line.write();
    print_values("matrix 3", t, 6);
  }
  // In this frame the other ellipsoid is the unit sphere.
  const double h[3] = {1 / std::sqrt(eigval[0]), 1 / std::sqrt(eigval[1]),
                       1 / std::sqrt(eigval[2])};
  scale_packed(t, h, false);
  double mu[3], q[9];
  eigen3(t, mu, q);
  if (trace) {
    auto line = say("h");
    for (int k = 0; k < 3; ++k) line << h[k];
    for (int k = 0; k < 3; ++k) line << eigval[k];
    line.write();
    print_values("matrix", t, 6);
    print_values("trans eigval", mu, 3);
  }
  bool changed = false;
  for (double& m : mu)
    if (m > 1.0) {
      m = 1.0;
      changed = true;
    }
  if (!changed) return;
  double tp[6], b[9], mp[6];
  getmet3(mu, q, tp);
  scale_packed(tp, h, true);
  expandmet(tp, b);
  mconjp(b, eigvec, mp, &back);
  eigen3(mp, eigl, eigvel);
  if (trace) {
    say("update ------------------").write();
    print_values("mat ", b, 9);
    print_values("final eigvals", eigl, 3);
    print_values("final mat", mp, 6);
    std::printf("\n");
  }
}

}  // extern "C"
