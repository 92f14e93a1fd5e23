#include "core/kernel/driver/size_composition.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/metric/background_metric/background_metric.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/gradation_variants.h"
#include "core/kernel/services/metric_algebra/interpolated_density.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/layer_blending.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/references.h"

namespace {

// Within this share of the complexity asked the composition is taken: the mesh that follows it
// misses its complexity by more than that anyway.
constexpr double kComplexityTolerance = 0.02;
constexpr int kMostEvaluations = 8;
// The acquired metric keeps at least this share of the complexity, whatever the bound asks: a
// field squeezed out by the walls' sizes would be followed nowhere.
constexpr double kLeastAcquiredShare = 0.5;
// ... and takes at most this many times it, where -hmin holds the sizes back.
constexpr double kMostAcquiredShare = 4.0;

// One composition: the acquired metric and the bound kept apart, so that the acquired part can
// be scaled and the whole composed again.
class Composer {
 public:
  Composer(dravik::detail::MeshView& v, const dravik::detail::SizeTargets& t)
      : v(v), t(t), np(std::max(*v.mesh.npoin, 0)) {}

  dravik::detail::ComposedSizes run();

 private:
  int& io(int k) const { return v.opt.iopt[k - 1]; }
  double& dp(int k) const { return v.opt.dopt[k - 1]; }
  double* at(double* m, int ip) const { return m + 6 * static_cast<std::ptrdiff_t>(ip - 1); }
  void edges();
  void prepare_directions();
  void grade(double* met);
  void build_bound();
  double density(const double* met) const;
  double compose(const double* from, double s, double* out, bool graded);
  template <class F>
  double root(double x, double y, double slope0, double tol, double lo, double hi, F&& f) const;
  void say_unmet(double dens, bool least) const;

  dravik::detail::MeshView& v;
  const dravik::detail::SizeTargets& t;
  const int np;
  int nedge = 0;
  bool mapped = false;
  double lbdmin = 0.0;
  // The range of ln s: the acquired metric keeps between its least and its most share.
  double xmin = 0.0, xmax = 0.0;
  std::vector<double> acquired, bound, truncated;
  // The vertices where the bound asks for less than the largest size.
  std::vector<char> active;
};

void Composer::edges() {
  int ierro = 0;
  if (*v.metric.iblmet == 1) {
    getedg3nobl(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nelem, &v.edges.medge, &nedge,
                v.mesh.intmat, v.mesh.esuel, v.meas.coltet, v.stamps.base, v.stamps.pmark,
                v.stamps.tmark, v.stamps.mark, v.edges.inpoed, &ierro);
    return;
  }
  getedge3_el(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.nelem,
              &v.edges.medge, &nedge, v.bnd.bface, v.mesh.intmat, v.edges.inpoed, v.edges.ledge,
              v.edges.ledg1, &ierro);
  if (nedge == 0)
    glogetedges(v.opt.izor, v.mesh.npoin, &v.edges.medge, &nedge, v.edges.inpoed, &ierro);
}

// The mapped gradation turns the metrics along the estimate's gradients, made unit once.
void Composer::prepare_directions() {
  if (io(DRAVIK_IOPT_GRADATION_MAPPED) != 1) return;
  if (t.directions == nullptr) {
    dravik::detail::report_line(
        "  ## WARNING: MAPPED GRADATION DEACTIVATED ! ERROR ESTIMATE SHOULD BE ACTIVATED ");
    return;
  }
  for (int ip = 0; ip < np; ++ip) {
    double* gp = t.directions + static_cast<std::ptrdiff_t>(v.mesh.ndimn) * ip;
    const double n = std::sqrt(gp[0] * gp[0] + gp[1] * gp[1] + gp[2] * gp[2]);
    if (n > 0.0)
      for (int c = 0; c < 3; ++c) gp[c] /= n;
  }
  mapped = true;
}

void Composer::grade(double* met) {
  dravik::detail::Grading g = t.grading.grading;
  if (!(g.factor > 1.0)) return;
  if (mapped) {
    const int one = 1;
    kro_gradation3_p(&io(DRAVIK_IOPT_VERBOSITY), &one, &v.mesh.ndimn, v.mesh.npoin, v.mesh.nboun,
                     &nedge, &g.factor, &g.law, &g.sweeps, &g.growth, v.mesh.coord, v.edges.inpoed,
                     met, v.edges.ledge, t.directions);
    return;
  }
  gradation3_kovala(&v.opt.nopt, v.opt.iopt, &v.mesh.ndimn, v.mesh.npoin, &nedge, &g.factor, &g.law,
                    &g.sweeps, &g.growth, v.mesh.coord, v.edges.inpoed, met, v.edges.ledge);
}

// The bound: the largest size, the walls' sizes at the boundary vertices, the layers' blending,
// the background's and the sources' sizes. Those act on the record's metric, which holds it for
// the time it takes; the acquired metric waits beside it.
void Composer::build_bound() {
  double* met = v.metric.met;
  acquired.assign(met, met + 6 * static_cast<std::ptrdiff_t>(np));
  for (int ip = 1; ip <= np; ++ip) {
    double* m = at(met, ip);
    m[0] = m[3] = m[5] = lbdmin;
    m[1] = m[2] = m[4] = 0.0;
  }
  // Finer than the largest size beyond rounding: the walls' sizes of a flat wall are that size.
  const double above = lbdmin * (1.0 + 1e-9), skew = 1e-9 * lbdmin;
  auto finer = [&](int ip) {
    const double* m = at(met, ip);
    return m[0] > above || m[3] > above || m[5] > above || std::fabs(m[1]) > skew ||
           std::fabs(m[2]) > skew || std::fabs(m[4]) > skew;
  };
  // Beside a given metric only the walls' sizes that ask for less than it reach the volume,
  // graded on their own: the metric is the user's, and the boundary's copy of a background
  // metric (-back) is no wall to grade.
  const bool walls_alone = !t.grading.whole && t.grading.grading.factor > 1.0;
  bool seeded = false;
  if (v.metric.metsrf != nullptr && walls_alone)
    for (int ib = 0; ib < *v.mesh.nboun; ++ib) {
      const int ip = v.bnd.bconi[v.mesh.nconi * ib];
      double both[6];
      int iinc = 0;
      intermet3(at(acquired.data(), ip), at(v.metric.metsrf, ip), both, &iinc);
      if (iinc == 1) continue;
      std::copy(at(v.metric.metsrf, ip), at(v.metric.metsrf, ip) + 6, at(met, ip));
      seeded = seeded || finer(ip);
    }
  if (seeded) grade(met);
  // The boundary vertices meet their walls' sizes whatever they are, as they always have.
  if (v.metric.metsrf != nullptr)
    for (int ib = 0; ib < *v.mesh.nboun; ++ib) {
      const int ip = v.bnd.bconi[v.mesh.nconi * ib];
      double* m = at(met, ip);
      const double* w = at(v.metric.metsrf, ip);
      if (seeded && finer(ip)) {
        int iinc = 0;
        intermet3(w, m, m, &iinc);
      } else {
        std::copy(w, w + 6, m);
      }
    }
  if (*v.lines.ndomn > 0) {
    kro_blendingdomn(v.opt.izor, v.lines.ndomn, v.edges.ledge);
    int ierr = 0;
    kro_blendbltetmet(&v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin, v.mesh.nelem,
                      v.mesh.coord, v.mesh.intmat, v.meas.coltet, met, v.metric.mettmp,
                      v.work.vpoin, v.lines.ndomn, v.edges.ledge, &ierr);
  }
  if (io(DRAVIK_IOPT_BACKGROUND_METRIC) == 1) {
    int ierro = 0;
    dravik::detail::interpolate_background_metric(v, &ierro);
  }
  {
    int ierr = 0;
    dravik_applymshsrc(v.opt.izor, &ierr);
  }
  // Elsewhere the bound is the largest size, which the truncation sets.
  active.assign(static_cast<std::size_t>(np), 0);
  for (int ip = 1; ip <= np; ++ip) active[ip - 1] = finer(ip);
  bound.assign(met, met + 6 * static_cast<std::ptrdiff_t>(np));
}

// As the passes will see it: interpolated between the vertices of the mesh the run is given.
double Composer::density(const double* met) const {
  if (*v.mesh.nelem > 0)
    return dravik::detail::interpolated_volume_density(v.mesh.nnode, *v.mesh.nelem, v.mesh.intmat,
                                                       v.mesh.coord, met);
  return dravik::detail::interpolated_surface_density(v.mesh.nnode, np, *v.mesh.nface, v.bnd.bface,
                                                      v.mesh.coord, met);
}

// The composition with `from` (the acquired metric, or a graded composition) scaled by s, into
// out, graded when `graded` (a given metric's composition holds no gradation of its own); its
// density once truncated to the size bounds, when a complexity is asked (the caller truncates the
// metric itself).
double Composer::compose(const double* from, double s, double* out, bool graded) {
  for (int ip = 1; ip <= np; ++ip) {
    double* m = at(out, ip);
    const double* a = from + 6 * static_cast<std::ptrdiff_t>(ip - 1);
    for (int c = 0; c < 6; ++c) m[c] = s * a[c];
    if (!active[ip - 1]) continue;
    int iinc = 0;
    intermet3(m, at(bound.data(), ip), m, &iinc);
  }
  if (graded && t.grading.whole) grade(out);
  if (!(t.complexity > 0.0)) return 0.0;
  if (out != truncated.data()) truncated.assign(out, out + 6 * static_cast<std::ptrdiff_t>(np));
  int ncutmin = 0, ncutmax = 0;
  double hmin = dp(DRAVIK_DOPT_HMIN), hmax = dp(DRAVIK_DOPT_HMAX), rmax = dp(DRAVIK_DOPT_MAX_RATIO);
  truncsize(&v.mesh.ndimn, v.mesh.npoin, &hmin, &hmax, &rmax, truncated.data(), &ncutmin, &ncutmax);
  return density(truncated.data());
}

// The x in [xlo, xhi] where f(x) = 0, from x and its value y, f increasing: secant steps,
// bisection once both sides are seen, the range's ends standing for the unseen sides.
template <class F>
double Composer::root(double x, double y, double slope0, double tol, double xlo, double xhi,
                      F&& f) const {
  double lo = xlo, hi = xhi, xprev = 0.0, yprev = 0.0;
  bool lo_seen = false, hi_seen = false, have_prev = false;
  for (int n = 0; std::isfinite(y) && std::fabs(y) > tol && n < kMostEvaluations; ++n) {
    if (y > 0.0) {
      if (x <= xlo) break;
      hi = x, hi_seen = true;
    } else {
      if (x >= xhi) break;
      lo = x, lo_seen = true;
    }
    double slope = slope0;
    if (have_prev && x != xprev)
      slope = std::clamp((y - yprev) / (x - xprev), 0.05 * slope0, 2.0 * slope0);
    double next = x - y / slope;
    if (next <= lo) next = lo_seen ? 0.5 * (lo + hi) : xlo;
    if (next >= hi) next = hi_seen ? 0.5 * (lo + hi) : xhi;
    xprev = x, yprev = y, have_prev = true;
    x = next;
    y = f(x);
  }
  return x;
}

void Composer::say_unmet(double dens, bool least) const {
  dravik::detail::flush_stdout();
  if (least)
    std::fprintf(
        stderr,
        "  ## WARNING: THE WALLS' CURVATURE SIZES (-geotol), THE LAYERS', BACKGROUND'S AND "
        "SOURCES' SIZES AND -hmax LEAVE THE %s LESS THAN HALF OF THE COMPLEXITY %g (-c): "
        "IT KEEPS HALF OF IT, AND THE SIZES HAVE COMPLEXITY %.4g; RAISE -c OR -geotol \n",
        t.acquired, t.complexity, dens);
  else
    std::fprintf(stderr,
                 "  ## WARNING: THE SIZES HAVE COMPLEXITY %.4g, BELOW %g (-c): -hmin %g HOLDS "
                 "THEM ABOVE WHAT THE %s ASKS \n",
                 dens, t.complexity, dp(DRAVIK_DOPT_HMIN), t.acquired);
}

dravik::detail::ComposedSizes Composer::run() {
  dravik::detail::ComposedSizes out;
  const double hmax = dp(DRAVIK_DOPT_HMAX);
  lbdmin = 1.0 / (hmax * hmax);
  edges();
  prepare_directions();
  build_bound();
  if (!(t.complexity > 0.0)) {
    compose(acquired.data(), 1.0, v.metric.met, true);
    out.evaluations = 1;
    return out;
  }
  // Solved for x = ln s, y = ln(density / complexity): the acquired part alone would have the
  // slope d/2 (a metric scaled by s has s^(d/2) times its density); the bound flattens it. A
  // gradation costs as much as all the rest: the scale is found on the ungraded composition,
  // the gradation's share of the density taken from the last graded one, and only the scale
  // found is graded.
  const double half_d = *v.mesh.nelem > 0 ? 1.5 : 1.0;
  const double own = density(acquired.data());
  xmin = own > 0.0 ? std::log(kLeastAcquiredShare * t.complexity / own) / half_d : 0.0;
  xmax = own > 0.0 ? std::log(kMostAcquiredShare * t.complexity / own) / half_d : 0.0;
  const double tol = std::log1p(kComplexityTolerance);
  const bool grading = t.grading.whole && t.grading.grading.factor > 1.0;
  double x = 0.0, dens = compose(acquired.data(), 1.0, v.metric.met, true);
  double y = std::log(dens / t.complexity);
  int n = 1;
  // The ungraded compositions are truncated where they are made.
  truncated.resize(acquired.size());
  auto held = [&] { return (y > 0.0 && x <= xmin) || (y < 0.0 && x >= xmax); };
  if (std::isfinite(y) && std::fabs(y) > tol && !held()) {
    // The gradation's share, taken as it was at the graded scale.
    const double share =
        grading ? y - std::log(compose(acquired.data(), std::exp(x), truncated.data(), false) /
                               t.complexity)
                : 0.0;
    auto ungraded = [&](double at) {
      return share + std::log(compose(acquired.data(), std::exp(at), truncated.data(), false) /
                              t.complexity);
    };
    const double next = root(x, y, half_d, 0.25 * tol, xmin, xmax, ungraded);
    if (std::fabs(next - x) > 1e-9) {
      x = next;
      dens = compose(acquired.data(), std::exp(x), v.metric.met, true);
      y = std::log(dens / t.complexity);
      ++n;
    }
  }
  // What the gradation's share missed is trimmed off the graded composition, scaled again and
  // bounded again: a few percent, which moves its gradation by as little.
  if (grading && std::isfinite(y) && std::fabs(y) > tol && !held()) {
    const std::vector<double> graded(v.metric.met, v.metric.met + acquired.size());
    auto trimmed = [&](double z) {
      return std::log(compose(graded.data(), std::exp(z), truncated.data(), false) / t.complexity);
    };
    const double z = root(0.0, y, half_d, 0.25 * tol, xmin - x, xmax - x, trimmed);
    dens = compose(graded.data(), std::exp(z), v.metric.met, false);
    y = std::log(dens / t.complexity);
    x += z;
  }
  out.density = dens;
  out.scale = std::exp(x);
  out.evaluations = n;
  if (std::isfinite(y) && std::fabs(y) > 2.0 * tol) {
    if (y > 0.0 && x <= xmin + 1e-12) say_unmet(dens, true);
    if (y < 0.0 && x >= xmax - 1e-12 && dp(DRAVIK_DOPT_HMIN) > 0.0) say_unmet(dens, false);
  }
  return out;
}

}  // namespace

namespace dravik::detail {

SizeGrading size_gradation(double hgrad, const Grading& asked, bool from_fields) {
  const bool given = hgrad > 0.0;
  if (from_fields)
    return {{given ? hgrad : kFieldGradation.factor, kFieldGradation.sweeps, kFieldGradation.law,
             kFieldGradation.growth},
            true};
  if (given) return {{hgrad, asked.sweeps, asked.law, asked.growth}, true};
  return {kBoundGradation, false};
}

ComposedSizes compose_sizes(MeshView& v, const SizeTargets& t) { return Composer(v, t).run(); }

}  // namespace dravik::detail
