#include "core/kernel/metric/estimate/lp_metric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

constexpr int kMaxIterations = 20;
constexpr double kTolerance = 1e-4;
constexpr double kInf = std::numeric_limits<double>::infinity();

// What one call aims at: the norm and its exponent, the target, the bounds.
struct Target {
  double p = 2.0, q = 0.0, cmp = 0.0, err = 0.0, rmax = 0.0, m = 0.0;
  bool complexity() const { return cmp > 0.0; }
};

// D is the dimension of the optimisation: 3 at vertices, 2 in the plane of a triangle. The
// complexity of a D-dimensional metric scales as alpha^(D/2).
template <int D>
Target make_target(double lp, double cmp, double err, double rmax, double hmax) {
  Target t;
  t.p = lp;
  t.q = lp >= 1.0 ? -1.0 / (2.0 * lp + D) : 0.0;
  t.cmp = cmp;
  t.err = err;
  t.rmax = rmax;
  t.m = 1.0 / (hmax * hmax);
  return t;
}

// Global quantities of the first pass.
struct Spectrum {
  double lbdmin = 1e300, lbdmax = 0.0, big = 0.0, S0 = 0.0, T = 0.0;
};

template <int D>
void account(const Target& t, double w, const double* l, Spectrum& s) {
  double c = 0.0;
  for (int i = 0; i < D; ++i) {
    if (l[i] > 0.0) {
      s.lbdmin = std::min(s.lbdmin, l[i]);
      s.lbdmax = std::max(s.lbdmax, l[i]);
    }
    s.big = std::max(s.big, l[i]);
    c = std::max(c, l[i]);
  }
  const double f = t.rmax * c;
  double prod = 1.0;
  for (int i = 0; i < D; ++i) prod *= std::max(l[i], f);
  s.S0 += w * std::sqrt(std::fabs(prod));
  s.T += w * std::pow(t.m, 0.5 * D);
}

template <int D>
double optimal(double* opt, const double* val, double lbdmax, double rmax, double q) {
  double c = *std::max_element(val, val + D);
  if (c <= 1e-30) c = lbdmax;
  const double f = rmax * c;
  double l[D], d = 1.0;
  for (int i = 0; i < D; ++i) {
    l[i] = std::max(val[i], f);
    d *= l[i];
  }
  const double s = std::pow(d, q);
  double prod = 1.0;
  for (int i = 0; i < D; ++i) {
    opt[i] = l[i] * s;
    prod *= opt[i];
  }
  return prod;
}

// The held directions carry the virtual eigenvalue x that puts them exactly at hmax; the free
// ones follow the Lp formula, and one that falls past the bound in turn is held too.
template <int D>
void hold_sizes(const double* val, double* opt, double alpha, double m, double q) {
  bool held[D];
  int ns = 0;
  for (int i = 0; i < D; ++i) {
    held[i] = m >= alpha * opt[i];
    ns += held[i];
  }
  if (ns == 0) return;
  for (;;) {
    if (ns == D) {
      for (int i = 0; i < D; ++i) opt[i] = m / alpha;
      return;
    }
    double pf = 1.0;
    for (int i = 0; i < D; ++i)
      if (!held[i]) pf *= val[i];
    const double x = std::pow(m / (alpha * std::pow(pf, q)), 1.0 / (1.0 + ns * q));
    const double y = std::pow(pf * std::pow(x, ns), q);
    for (int i = 0; i < D; ++i) opt[i] = held[i] ? x * y : val[i] * y;
    int added = 0;
    for (int i = 0; i < D; ++i)
      if (!held[i] && m >= alpha * opt[i]) {
        held[i] = true;
        ++added;
      }
    if (added == 0) return;
    ns += added;
  }
}

void print_header(const char* title, const Target& t, double hmax) {
  std::puts(title);
  if (t.p >= 1.0)
    std::printf("     LP norm    \t%3.1f \n", t.p);
  else
    std::puts("     LP norm    \tLinf");
  if (t.cmp > 0.0)
    std::printf("     Complexity \t%lg\n", t.cmp);
  else if (t.err > 0.0)
    std::printf("     Error      \t%lg\n", t.err);
  std::printf("     SizeMax    \t%lg   \n", hmax);
  std::printf("     Ratio-Max  \t%lg   \n", 1.0 / std::sqrt(t.rmax));
}

// A field whose Hessian eigenvalues are all alike (or null) has no scale to find: every one of
// the nv vertices gets the bound metric m I.
bool constant_field(const Spectrum& s, const Target& t, std::size_t nv, double* met) {
  if (std::fabs(s.lbdmax - s.lbdmin) > 1e-12 * s.lbdmax && s.S0 > 0.0) return false;
  std::puts("     Constant or linear field detected ");
  // The run goes on with a mesh that ignores the target: the caller must hear it.
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## WARNING: THE FIELD HAS NO CURVATURE TO FOLLOW (CONSTANT OR LINEAR, OR ONE "
               "HESSIAN EIGENVALUE EVERYWHERE): THE METRIC IS THE UNIFORM ONE OF THE LARGEST "
               "SIZE %lg (-hmax) \n",
               1.0 / std::sqrt(t.m));
  for (std::size_t i = 0; i < nv; ++i) {
    double* m = met + 6 * i;
    m[0] = m[3] = m[5] = t.m;
    m[1] = m[2] = m[4] = 0.0;
  }
  return true;
}

// The scale of the last evaluated iteration, with the smallest and largest positive optimal
// eigenvalue (unscaled) of that iteration.
struct Scale {
  double alpha = 0.0, omin = kInf, omax = 0.0;
};

// The scale stops where every size reaches the largest one: a target below that threshold
// leaves the uniform mesh of the largest size, the field unseen. The run goes on as asked, but
// says so.
void threshold_above_target(const Target& t, const Spectrum& s) {
  if (!t.complexity() || !(s.T >= t.cmp)) return;
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## WARNING: THE UNIFORM MESH OF THE LARGEST SIZE %lg (-hmax) HAS COMPLEXITY %lg, "
               "NOT BELOW THE TARGET %lg (-c): THE METRIC IS THAT UNIFORM ONE AND THE FIELD IS NOT "
               "FOLLOWED; RAISE -c ABOVE %lg OR RAISE -hmax \n",
               1.0 / std::sqrt(t.m), s.T, t.cmp, s.T);
}

// Steps shared by both variants once the first pass has filled val (D absolute Hessian
// eigenvalues per entity) and s: the L-infinity report, the Lp scale and its fixed point.
// opt receives the corrected optimal eigenvalues of the last iteration.
template <int D, class Live>
Scale solve(const Target& t, const Spectrum& s, int n, const double* w, Live&& live,
            const double* val, double* opt) {
  const double b = t.complexity() ? std::pow(t.cmp / s.S0, 2.0 / D) : s.big / t.err;
  const double linf_min = 1.0 / std::sqrt(s.lbdmax * b);
  std::printf("     Threshold complexity (all sizes at MaxSize) %lg \n", s.T);
  threshold_above_target(t, s);
  std::printf("     From pure Hessian  SizeMin %lg\tSizeMax %lg \tComplexity %lg\n",
              1.0 / std::sqrt(s.lbdmax), 1.0 / std::sqrt(s.lbdmin), s.S0);
  std::printf("     From Linf          SizeMin %lg\tSizeMax %lg\n", linf_min,
              1.0 / std::sqrt(b * s.lbdmin));

  double S1 = 0.0, E = 0.0, lo = kInf, hi = -kInf;
  for (int e = 0; e < n; ++e) {
    if (!live(e)) continue;
    const double* v = val + D * e;
    double* o = opt + D * e;
    const double prod = optimal<D>(o, v, s.lbdmax, t.rmax, t.q);
    double r[D], sum = 0.0;
    for (int i = 0; i < D; ++i) {
      r[i] = v[i] / o[i];
      if (std::isnan(r[i])) {
        std::printf(" det %lg \n", prod);
        std::fflush(stdout);
        dravik_invalidmetric();
      }
      sum += r[i];
      lo = std::min(lo, o[i]);
      hi = std::max(hi, o[i]);
    }
    S1 += w[e] * std::sqrt(std::fabs(prod));
    if (t.p >= 1.0)
      E += w[e] * std::pow(sum, t.p);
    else
      E = std::max(E, *std::max_element(r, r + D));
  }
  if (t.p >= 1.0) E = std::pow(E, 1.0 / t.p);
  Scale sc;
  sc.alpha = t.complexity() ? std::pow(t.cmp / S1, 2.0 / D) : E / t.err;
  std::printf("     From Lp            SizeMin %lg\tSizeMax %lg\n", 1.0 / std::sqrt(hi * sc.alpha),
              1.0 / std::sqrt(lo * sc.alpha));
  std::puts("     Converging MinSize/MaxSize for Lp metric ");

  double min_size = 0.0;
  for (int j = 1;; ++j) {
    const double alpha = sc.alpha, grow = std::pow(alpha, 0.5 * D);
    double Ca = 0.0, Er = 0.0, ratio = kInf;
    sc.omin = kInf;
    sc.omax = 0.0;
    for (int e = 0; e < n; ++e) {
      if (!live(e)) continue;
      const double* v = val + D * e;
      double* o = opt + D * e;
      optimal<D>(o, v, s.lbdmax, t.rmax, t.q);
      hold_sizes<D>(v, o, alpha, t.m, t.q);
      double prod = 1.0, sum = 0.0, rmx = 0.0, olo = kInf, ohi = 0.0;
      for (int i = 0; i < D; ++i) {
        const double r = v[i] / (alpha * o[i]);
        prod *= o[i];
        sum += r;
        rmx = std::max(rmx, r);
        olo = std::min(olo, o[i]);
        ohi = std::max(ohi, o[i]);
        if (o[i] > 0.0) {
          sc.omin = std::min(sc.omin, o[i]);
          sc.omax = std::max(sc.omax, o[i]);
        }
      }
      Ca += w[e] * grow * std::sqrt(prod);
      if (t.p >= 1.0)
        Er += w[e] * std::pow(sum, t.p);
      else
        Er = std::max(Er, rmx);
      ratio = std::min(ratio, olo / ohi);
    }
    if (t.p >= 1.0) Er = std::pow(Er, 1.0 / t.p);
    min_size = 1.0 / std::sqrt(alpha * sc.omax);
    std::printf("     Complexity %lg\tError %lg\tMinSize %lg\tMaxSize %lg\tMax-Ratio %lg\n", Ca, Er,
                min_size, 1.0 / std::sqrt(alpha * sc.omin), 1.0 / std::sqrt(ratio));
    double next, delta;
    if (t.complexity()) {
      next = alpha * std::pow(t.cmp / Ca, 2.0 / D);
      delta = std::fabs(t.cmp - Ca) / t.cmp;
    } else {
      next = alpha * Er / t.err;
      delta = std::fabs(t.err - Er) / t.err;
    }
    if (!(j < kMaxIterations && delta > kTolerance && Ca > s.T)) break;
    sc.alpha = next;
  }
  std::printf("     MinSize(Lp)/MinSize(Linf)\t%lg\n", min_size / linf_min);
  return sc;
}

bool no_target(double cmp, double err) {
  if (cmp > 0.0 || err > 0.0) return false;
  std::fflush(stdout);
  std::fprintf(stderr, "INVALID COMPLEXITY (%lg) OR ERROR (%lg), MUST BE > 0  \n", cmp, err);
  return true;
}

std::size_t count(int n) { return static_cast<std::size_t>(std::max(n, 0)); }

}  // namespace

extern "C" {

double NormHes3(double* EigOpt, const double* EigVal, double lbdmax, double rmax, double lppow) {
  return optimal<3>(EigOpt, EigVal, lbdmax, rmax, lppow);
}

double NormHes(double* EigOpt, const double* EigVal, double lbdmax, double rmax, double lppow) {
  return optimal<2>(EigOpt, EigVal, lbdmax, rmax, lppow);
}

void CorMetSize(const double* EigVal, double* EigOpt, double alpha, double EigMin, double lppow) {
  hold_sizes<3>(EigVal, EigOpt, alpha, EigMin, lppow);
}

void CorMetSize2(const double* EigVal, double* EigOpt, double alpha, double EigMin, double lppow) {
  hold_sizes<2>(EigVal, EigOpt, alpha, EigMin, lppow);
}

int dravik_LpMetricNew3(int NbrVer, const double* Vol, const double* hes, double* Met, double lp,
                        double cmp, double err, double rmax, double hmax) {
  if (no_target(cmp, err)) return 1;
  const Target t = make_target<3>(lp, cmp, err, rmax, hmax);
  const std::size_t n = count(NbrVer);
  dravik::run_entry([&] {
    std::vector<double> val(3 * n), opt(3 * n), vec(9 * n);
    print_header("   Build LP metric  ", t, hmax);
    Spectrum s;
    for (std::size_t i = 0; i < n; ++i) {
      double* l = &val[3 * i];
      eigen3(hes + 6 * i, l, &vec[9 * i]);
      for (int k = 0; k < 3; ++k) l[k] = std::fabs(l[k]);
      account<3>(t, Vol[i], l, s);
    }
    if (constant_field(s, t, n, Met)) return;
    const Scale sc = solve<3>(
        t, s, NbrVer, Vol, [](int) { return true; }, val.data(), opt.data());
    for (std::size_t i = 0; i < n; ++i) {
      double mu[3];
      for (int k = 0; k < 3; ++k) mu[k] = sc.alpha * opt[3 * i + k];
      getmet3(mu, &vec[9 * i], Met + 6 * i);
    }
  });
  return 0;
}

int dravik_LpMetricNewSurf(int NbrVer, int NbrTri, const double* SrfTri, const double* NorTri,
                           const int* Tri, const int*, const double* hes, double* Met, double lp,
                           double cmp, double err, double rmax, double hmax) {
  if (no_target(cmp, err)) return 1;
  const Target t = make_target<2>(lp, cmp, err, rmax, hmax);
  const std::size_t nv = count(NbrVer), nt = count(NbrTri);
  // Deleted triangles keep stale vertex numbers until compaction.
  auto live = [Tri](int e) { return Tri[4 * e] > 0; };
  dravik::run_entry([&] {
    std::vector<double> around(nv, 0.0), htri(6 * nt), val(2 * nt), vec(4 * nt), opt(2 * nt);
    print_header("   Build LP surface metric  ", t, hmax);
    Spectrum s;
    for (std::size_t e = 0; e < nt; ++e) {
      if (!live(static_cast<int>(e))) continue;
      double* h = &htri[6 * e];
      std::fill(h, h + 6, 0.0);
      for (int k = 0; k < 3; ++k) {
        const int v = Tri[4 * e + k] - 1;
        around[v] += SrfTri[e];
        for (int c = 0; c < 6; ++c) h[c] += hes[6 * v + c] / 3.0;
      }
      double frame[9];
      frenet3(NorTri + 3 * e, frame);
      const double tangent[3] = {tumu3(frame + 3, h), tumv3(frame + 3, h, frame + 6),
                                 tumu3(frame + 6, h)};
      double* l = &val[2 * e];
      eigen2(tangent, l, &vec[4 * e]);
      for (int k = 0; k < 2; ++k) l[k] = std::fabs(l[k]);
      account<2>(t, SrfTri[e], l, s);
    }
    if (constant_field(s, t, nv, Met)) return;
    const Scale sc = solve<2>(t, s, NbrTri, SrfTri, live, val.data(), opt.data());

    // Each triangle's metric, in space, enters the log-mean of its vertices with the share of
    // its area in theirs.
    std::fill(Met, Met + 6 * nv, 0.0);
    for (std::size_t e = 0; e < nt; ++e) {
      if (!live(static_cast<int>(e))) continue;
      double frame[9];
      frenet3(NorTri + 3 * e, frame);
      const double* n = frame;
      double logs[3], dirs[9];
      for (int i = 0; i < 2; ++i) {
        logs[i] = std::log(sc.alpha * opt[2 * e + i]);
        const double a = vec[4 * e + 2 * i], b = vec[4 * e + 2 * i + 1];
        for (int c = 0; c < 3; ++c) dirs[3 * i + c] = a * frame[3 + c] + b * frame[6 + c];
      }
      double nu = tumu3(n, &htri[6 * e]);
      nu = std::min(std::max(nu, sc.omin), sc.omax);
      logs[2] = std::log(nu);
      std::copy(n, n + 3, dirs + 6);
      double L[6];
      getmet3(logs, dirs, L);
      for (int k = 0; k < 3; ++k) {
        const int v = Tri[4 * e + k] - 1;
        // Only flat triangles around a vertex: no share to give it.
        if (!(around[v] > 0.0)) continue;
        const double share = SrfTri[e] / around[v];
        for (int c = 0; c < 6; ++c) Met[6 * v + c] += share * L[c];
      }
    }
    const int six = 6, nver = static_cast<int>(nv);
    getexpmet(&six, &nver, Met);
  });
  return 0;
}

void kr_setlpmet(const int* nbrVer, const double* Vol, const double* hes, double* Met,
                 const double* lp, const double* cmp, const double* err, const double* rmax,
                 const double* hmax, int* ierro) {
  *ierro = dravik_LpMetricNew3(*nbrVer, Vol, hes, Met, *lp, *cmp, *err, *rmax, *hmax);
}

void kr_setlpmetsrf(const int* nbrVer, const int* nbrTri, const double* srfTri,
                    const double* norTri, const int* Tri, const int* TriRef, const double* hes,
                    double* Met, const double* lp, const double* cmp, const double* err,
                    const double* rmax, const double* hmax, int* ierro) {
  *ierro = dravik_LpMetricNewSurf(*nbrVer, *nbrTri, srfTri, norTri, Tri, TriRef, hes, Met, *lp,
                                  *cmp, *err, *rmax, *hmax);
}

}  // extern "C"
