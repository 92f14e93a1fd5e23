#include "core/kernel/metric/surface_metric/surface_metric_driver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/table.h"
#include "core/io/selection_files.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/metric/surface_metric/curvature_metric.h"
#include "core/kernel/metric/surface_metric/metric_propagation.h"
#include "core/kernel/metric/surface_metric/quadric_fit.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/references.h"

namespace {

namespace ffmt = dravik::ffmt;
using dravik::detail::say;
using dravik::detail::sized_or_exit;

// The gradation of the surface metric: factor, law (mixed), passes, factor step per pass.
constexpr double kGradation = 2.0;
constexpr int kGradationLaw = 3;
constexpr int kGradationPasses = 50;
constexpr double kGradationStep = 0.1;
constexpr int kInvalidFacesShown = 5;

using Ints = dravik::DynTable<const int>;
using Reals6 = dravik::Table<double, 6>;

// The largest extent of the box of point 1 and the boundary vertices.
double boundary_extent(int npoin, int nboun, int nconi, const double* coord, const int* bconi) {
  if (npoin < 1) return 0.0;
  const auto crd = dravik::table<3>(coord);
  const auto con = dravik::table(bconi, nconi);
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) lo[i] = hi[i] = crd(i + 1, 1);
  for (int ib = 1; ib <= nboun; ++ib) {
    const int ip = con(1, ib);
    if (ip < 1 || ip > npoin) continue;
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], crd(i + 1, ip));
      hi[i] = std::max(hi[i], crd(i + 1, ip));
    }
  }
  return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

void scaled_identity(double l, double* met) {
  met[0] = met[3] = met[5] = l;
  met[1] = met[2] = met[4] = 0.0;
}

// Prints, when talk, the runs of consecutive references r (1..nsurf) with flagged(r), one line
// each, and returns how many references they hold.
template <class Flagged>
int list_surfaces(int nsurf, Flagged&& flagged, const char* what, bool talk) {
  int count = 0;
  for (int r = 1; r <= nsurf; ++r) {
    if (!flagged(r)) continue;
    const int first = r;
    while (r < nsurf && flagged(r + 1)) ++r;
    std::string line;
    if (first == r)
      line = "  surface  " + ffmt::I(first, 10) + ffmt::X(30) + what;
    else
      line = "  surfaces " + ffmt::I(first, 10) + ffmt::A("-", 10) + ffmt::I(r, 10) + ffmt::X(10) +
             what;
    if (talk) say(line.c_str()).write();
    count += r - first + 1;
  }
  return count;
}

// Adds, at the three vertices of every live face that keep(f) accepts, the face's area
// weight to vedge and the weighted face log-metric to the sum, and calls mark(v, f).
template <class Keep, class Mark>
void add_face_logs(int ndimn, int nnode, int npoin, int nface, const double* coord,
                   const int* bface, const double* logs, double* sum, double* vedge, Keep&& keep,
                   Mark&& mark) {
  const Ints bf = dravik::table(bface, nnode);
  const auto lg = dravik::table<6>(logs);
  const Reals6 acc = dravik::table<6>(sum);
  for (int f = 1; f <= nface; ++f) {
    if (bf(1, f) <= 0 || !keep(f)) continue;
    const double a = airtri3(&ndimn, &nnode, &npoin, coord, bf.col(f));
    for (int k = 1; k <= 3; ++k) {
      const int v = bf(k, f);
      vedge[v - 1] += a;
      for (int s = 1; s <= 6; ++s) acc(s, v) += a * lg(s, f);
      mark(v, f);
    }
  }
}

// The mean of the summed logs at a point with weight w, back to a metric.
void mean_metric(double w, double* m) {
  for (int s = 0; s < 6; ++s) m[s] /= w;
  const int six = 6, one = 1;
  getexpmet(&six, &one, m);
}

// Replaces every live face metric by its logarithm; a face whose metric is not positive
// definite is reported (the first few) and counts as the identity.
void face_logs(int nnode, int nface, const int* bface, double* metfabo) {
  const Ints bf = dravik::table(bface, nnode);
  const Reals6 met = dravik::table<6>(metfabo);
  int nbad = 0;
  for (int f = 1; f <= nface; ++f) {
    if (bf(1, f) <= 0) continue;
    double val[3], vec[9];
    eigen3(met.col(f), val, vec);
    const double* bad = std::find_if(val, val + 3, [](double l) { return !(l > 0); });
    if (bad != val + 3) {
      if (++nbad <= kInvalidFacesShown) {
        (say("  ## ERROR: GETLOGMET: INVALID METRIC FIELD AT FACE ") << f).write();
        (say("            EIG-VAL < 0 ") << *bad).write();
      }
      std::fill(met.col(f), met.col(f) + 6, 0.0);
      continue;
    }
    for (double& l : val) l = std::log(l);
    getmet3(val, vec, met.col(f));
  }
  if (nbad > 0)
    (say("  ## WARNING : KR_SURF: ") << nbad << " INVALID/SLIVER TRIANGLE DETECTED").write();
}

// The border: per vertex its two neighbours along the edges of a single face whose surface
// keep(ref) accepts; 0 where it has none, -1 where it has more than two.
template <class Keep>
void border_neighbours(int nnode, int nface, const int* bface, const int* fsufa, const int* lfasu,
                       std::vector<int>& next, Keep&& keep) {
  const Ints bf = dravik::table(bface, nnode), fs = dravik::table(fsufa, nnode);
  auto link = [&](int a, int b) {
    int* n = &next[2 * static_cast<std::size_t>(a - 1)];
    if (n[0] == -1 || n[0] == b || n[1] == b) return;
    if (n[0] == 0)
      n[0] = b;
    else if (n[1] == 0)
      n[1] = b;
    else
      n[0] = n[1] = -1;
  };
  for (int f = 1; f <= nface; ++f) {
    if (bf(1, f) <= 0 || (fs(1, f) > 0 && fs(2, f) > 0 && fs(3, f) > 0) || !keep(lfasu[f - 1]))
      continue;
    for (int j = 1; j <= 3; ++j) {
      if (fs(j, f) > 0) continue;
      const int a = bf(dravik::kernel::tri_lnoed[j - 1][0], f),
                b = bf(dravik::kernel::tri_lnoed[j - 1][1], f);
      link(a, b);
      link(b, a);
    }
  }
}

// The curvature of the border at v: the turning of the border at v and at its smooth
// neighbours over the length they stand for (half of each edge at each), so that a vertex a
// remeshing put on a straight chord between two turning ones still sees the curve. 0 at a
// corner, at an end and where the border branches.
double border_curvature(int v, const double* coord, const std::vector<int>& next, const int* lpoib,
                        const Ints& con) {
  auto smooth = [&](int u) {
    const int* n = &next[2 * static_cast<std::size_t>(u - 1)];
    const int ib = lpoib[u - 1];
    return n[0] > 0 && n[1] > 0 && ib >= 1 && (con(4, ib) == 1 || con(4, ib) == -1);
  };
  auto at = [&](int u) { return coord + 3 * static_cast<std::ptrdiff_t>(u - 1); };
  double turn = 0, length = 0;
  auto add = [&](int u) {
    const int* n = &next[2 * static_cast<std::size_t>(u - 1)];
    double in[3], out[3];
    for (int c = 0; c < 3; ++c) in[c] = at(u)[c] - at(n[0])[c], out[c] = at(n[1])[c] - at(u)[c];
    const double li = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]),
                 lo = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (!(li > 0 && lo > 0)) return;
    const double c = (in[0] * out[0] + in[1] * out[1] + in[2] * out[2]) / (li * lo);
    turn += std::acos(std::clamp(c, -1.0, 1.0));
    length += 0.5 * (li + lo);
  };
  if (!smooth(v)) return 0;
  add(v);
  for (int s = 0; s < 2; ++s) {
    const int u = next[2 * static_cast<std::size_t>(v - 1) + s];
    if (smooth(u)) add(u);
  }
  return length > 0 ? turn / length : 0;
}

}  // namespace

namespace dravik::detail {

double surface_tolerance(double err, double angle) {
  // err is the sagitta of a chord relative to the radius: squaring it asked a unit sphere for
  // 10^8 vertices at -geotol 0.001, where a chord of 0.09 keeps within it.
  double tol = err > 0 ? std::min(1.0, err) : 1.0;
  if (angle > 0) tol = std::min(tol, (1.0 - std::fabs(std::cos(3.14 * angle / 180.0))) / 4.0);
  return tol;
}

}  // namespace dravik::detail

namespace dravik::detail {

void surface_metric(const Options& opt, int64_t* ipar, const ReadOnly<VolumeMesh>& mesh,
                    const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                    const Stamps& stamps, const Metric& surf, double* metfabo,
                    const EdgeWork& edges, int* ntagsrf, SurfaceMetricRoad road) {
  const bool curved = road == SurfaceMetricRoad::kCurved;
  *ntagsrf = 0;
  const int np = std::max(*mesh.npoin, 0), nf = std::max(*mesh.nface, 0),
            ns = std::max(*lines.nsurf, 0);
  dravik::run_entry([&] {
    std::vector<int> tagsurf;
    std::vector<double> rsurf, mettmp;
    sized_or_exit(tagsurf, static_cast<std::size_t>(ns), "kr_surfm tagsurf");
    sized_or_exit(rsurf, static_cast<std::size_t>(ns), "kr_surfm rsurf");
    sized_or_exit(mettmp, 6 * static_cast<std::size_t>(np), "kr_surfm mettmp");
    if (curved) {
      // The boundary the metric is read from, as the step found it: a fixed name, so only
      // when asked.
      if (opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3) {
        const int zero = 0;
        if (zmfwrtmsh("bkdbg.meshb", &mesh.ndimn, mesh.npoin, &zero, mesh.nface, mesh.coord,
                      mesh.intmat, bnd.bface, 11) != 0)  // 0: the file is complete
          dravik::raise_exit(DRAVIK_EXIT_IO);
      }
      const int stamp = ++*stamps.mark;
      const Ints bf = dravik::table(bnd.bface, mesh.nnode);
      for (int f = 1; f <= nf; ++f)
        if (bf(1, f) > 0)
          for (int k = 1; k <= 3; ++k) stamps.pmark[bf(k, f) - 1] = stamp;
    }
    int nsurf_ = ns;
    if (ns > 0) kro_tagsurfmetric(ipar, &nsurf_, tagsurf.data());
    auto tag = [&](int r) { return r >= 1 && r <= ns ? tagsurf[r - 1] : 0; };

    double bbox = boundary_extent(np, *mesh.nboun, mesh.nconi, mesh.coord, bnd.bconi);
    if (!(bbox > 0)) bbox = 1.0;
    // Unset, the tolerance is the one every wall is kept within by default.
    const double given = opt.dopt[DRAVIK_DOPT_SURFACE_TOLERANCE - 1];
    const double err = given > 0 ? given : kDefaultSurfaceTolerance,
                 angle = opt.dopt[DRAVIK_DOPT_SURFACE_DEVIATION - 1];
    const int ityp = opt.iopt[DRAVIK_IOPT_SURFACE_METRIC_TYPE - 1],
              aniso = opt.iopt[DRAVIK_IOPT_ANISOTROPIC - 1];
    const double usrhmax = opt.dopt[DRAVIK_DOPT_HMAX - 1], usrhmin = opt.dopt[DRAVIK_DOPT_HMIN - 1],
                 usrrmax = opt.dopt[DRAVIK_DOPT_MAX_RATIO - 1];
    const double usrlbdmin = usrhmax > 0 ? 1.0 / (usrhmax * usrhmax) : 1.0 / (bbox * bbox);
    // The curvature sizes never exceed the fallback size, also when dopt(20) is not set.
    const double hmax = usrhmax > 0 ? usrhmax : bbox;
    // An unset factor (0) would divide by zero: no factor then.
    const double cfac =
        opt.dopt[DRAVIK_DOPT_SIZE_FACTOR - 1] > 0 ? opt.dopt[DRAVIK_DOPT_SIZE_FACTOR - 1] : 1.0;
    std::fill(rsurf.begin(), rsurf.end(), cfac);
    ++*stamps.mark;

    const Reals6 met = dravik::table<6>(surf.met);
    const Reals6 tmp = dravik::table<6>(mettmp.data());
    for (int ip = 1; ip <= np; ++ip) {
      scaled_identity(usrlbdmin, met.col(ip));
      edges.vedge[ip - 1] = edges.vedg1[ip - 1] = 0.0;
      edges.ledge[ip - 1] = 0;
    }
    const bool talk = curved || dravik_reports_progress(opt.iopt);
    if (talk) {
      say("   ").write();
      say("  Surface metric estimate ").write();
      (say("  Metric-growth factor   ") << cfac).write();
      (say("  global tolerance  used  ") << err).write();
      if (angle > 0) (say("  angular tolerance  used ") << angle).write();
    }
    const double tol = dravik::detail::surface_tolerance(err, angle);

    // Curvature of the surfaces flagged for geometric approximation.
    const Ints bf = dravik::table(bnd.bface, mesh.nnode);
    const int napprox = list_surfaces(
        ns, [&](int r) { return tag(r) >= 2; }, " surface-approximation ", talk);
    if (napprox == 0) {
      if (talk) say("  no surface flagged for surface approximation ").write();
    } else {
      int nprt = 0;
      const int npoly = 3;
      const double qpoly[1] = {0.0};
      for (int f = 1; f <= nf; ++f) {
        if (bf(1, f) <= 0 || tag(bnd.lfasu[f - 1]) < 2) continue;
        for (int k = 1; k <= 3; ++k) {
          const int ip = bf(k, f);
          if (edges.ledge[ip - 1] >= 1) continue;
          double resmax = 0, zmax = 0;
          int ierro = 0;
          surfqm0(opt.izor, &mesh.ndimn, &mesh.nnode, &mesh.nconi, &mesh.nconr, &surf.nnmet,
                  mesh.npoin, mesh.nface, mesh.nboun, mesh.coord, bnd.bface, bnd.lfasu, bnd.fsufa,
                  bnd.rface, bnd.bconi, bnd.bconr, bnd.lpoib, stamps.pmark, stamps.fmark,
                  stamps.mark, &nsurf_, tagsurf.data(), &ip, &f, &npoly, qpoly, met.col(ip),
                  &usrlbdmin, &ityp, &err, &resmax, &zmax, &tol, &usrhmin, &hmax, &aniso, &usrrmax,
                  &nprt, &ierro);
          edges.vedg1[ip - 1] = zmax;
          edges.vedge[ip - 1] = resmax;
          edges.ledge[ip - 1] = bnd.lfasu[f - 1];
        }
      }
      // The border of a surface (a plane mesh's, an open surface's) by its own curvature: the
      // surface's says nothing of how its border turns.
      std::vector<int> next;
      sized_or_exit(next, 2 * static_cast<std::size_t>(np), "kr_surfm border");
      border_neighbours(mesh.nnode, nf, bnd.bface, bnd.fsufa, bnd.lfasu, next,
                        [&](int r) { return tag(r) >= 2; });
      const Ints con = dravik::table(bnd.bconi, mesh.nconi);
      for (int ip = 1; ip <= np; ++ip) {
        const double kappa = border_curvature(ip, mesh.coord, next, bnd.lpoib, con);
        if (!(kappa > 0)) continue;
        const double* x = mesh.coord + 3 * static_cast<std::ptrdiff_t>(ip - 1);
        const double* a = mesh.coord + 3 * static_cast<std::ptrdiff_t>(next[2 * (ip - 1)] - 1);
        const double* b = mesh.coord + 3 * static_cast<std::ptrdiff_t>(next[2 * (ip - 1) + 1] - 1);
        // The curve metric reads the tangent and a second direction off it; any will do, the
        // sizes across the tangent being alike.
        double eval[9] = {x[0], x[1], x[2], b[0] - a[0], b[1] - a[1], b[2] - a[2], 0, 0, 0};
        const double lt = std::sqrt(eval[3] * eval[3] + eval[4] * eval[4] + eval[5] * eval[5]);
        if (!(lt > 0)) continue;
        const int least = std::fabs(eval[3]) <= std::fabs(eval[4])
                              ? (std::fabs(eval[3]) <= std::fabs(eval[5]) ? 0 : 2)
                              : (std::fabs(eval[4]) <= std::fabs(eval[5]) ? 1 : 2);
        eval[6 + least] = 1.0;
        const double curv[4] = {kappa, eval[3] / lt, eval[4] / lt, eval[5] / lt};
        double linmet[6];
        int ierro = 0;
        kr_linmetcurv(&ip, &tol, &usrhmin, &hmax, eval, curv, linmet, &ierro);
        if (ierro != 0) continue;
        int iinc = 0;
        intermet3(met.col(ip), linmet, met.col(ip), &iinc);
      }
      // Walls without curvature keep the metric of untagged ones, bit for bit: a run on flat
      // walls is the run it was without the bound.
      const double exact = 1e-9 * usrlbdmin;
      int ncurved = 0, nheld = 0;
      for (int ip = 1; ip <= np; ++ip) {
        if (edges.ledge[ip - 1] <= 0) continue;
        const double* m = met.col(ip);
        const bool bounded = std::fabs(m[0] - usrlbdmin) > exact ||
                             std::fabs(m[3] - usrlbdmin) > exact ||
                             std::fabs(m[5] - usrlbdmin) > exact || std::fabs(m[1]) > exact ||
                             std::fabs(m[2]) > exact || std::fabs(m[4]) > exact;
        if (!bounded) {
          scaled_identity(usrlbdmin, met.col(ip));
          continue;
        }
        ++ncurved;
        if (usrhmin > 0) {
          double eval[3], evec[9];
          int ierro = 0;
          eigen3e(m, eval, evec, &ierro);
          if (ierro == 0 && eval[2] * usrhmin * usrhmin >= 1.0 - 1e-6) ++nheld;
        }
      }
      if (talk) (say("  vertices sized by curvature ") << ncurved).write();
      if (nheld > 0) {
        // -hmin raised the curvature size there: those chords leave the wall by more than the
        // tolerance, which the run would otherwise keep silently.
        std::fflush(stdout);
        std::fprintf(
            stderr,
            "  ## WARNING: DRAVIK: -hmin %g HOLDS %d VERTICES OF CURVED WALLS OR BORDERS ABOVE THE "
            "SIZE THEIR CURVATURE ASKS WITHIN -geotol %g: THERE THEIR CHORDS LEAVE THEM "
            "BY MORE; LOWER -hmin OR RAISE -geotol \n",
            usrhmin, nheld, err);
      }
      if (ncurved > 0) {
        *ntagsrf += napprox;
        for (int ip = 1; ip <= np; ++ip) {
          if (edges.ledge[ip - 1] <= 0) continue;
          const double r = rsurf[edges.ledge[ip - 1] - 1];
          for (int s = 1; s <= 6; ++s) met(s, ip) /= r * r;
        }
      }
    }

    // Recovery from the triangles of the surfaces flagged for it.
    const double hnor = opt.dopt[DRAVIK_DOPT_SURFACE_HMAX - 1];
    if (talk) {
      say("    ").write();
      say("  Recovering surface metric ").write();
      (say("  Metric-growth factor   ") << cfac).write();
      if (hnor > 0)
        (say(" Normal size ") << hnor).write();
      else if (hnor <= -3)
        say("  Mean size on normal direction ").write();
      else if (hnor <= -2)
        say("  Maximal size on normal direction ").write();
      else
        say("  Minimal size on normal direction ").write();
    }
    auto recovered = [&](int r) { return tag(r) == 1 || tag(r) == 3; };
    const int nrecov = list_surfaces(ns, recovered, " recovered ", talk);
    *ntagsrf += nrecov;
    if (nrecov == 0) {
      if (talk) say("  no surface flagged for surface metric recovery  ").write();
    } else {
      int ierro = 0;
      bfacemet(&mesh.ndimn, &mesh.nnode, &surf.nnmet, mesh.npoin, mesh.nface, mesh.coord, bnd.bface,
               metfabo, &hnor, &ierro);
      if (curved && ierro > 0) {
        // A sliver has no metric to average: the curved road has no identity to put in its
        // place without distorting its neighbours.
        (say(" BFACEMET IERRO > 0 ") << ierro).write();
        dravik::raise_exit(DRAVIK_EXIT_METRIC);
      }
      std::fill(mettmp.begin(), mettmp.end(), 0.0);
      std::fill(edges.vedge, edges.vedge + np, 0.0);
      if (curved)
        getlogmet(&surf.nnmet, mesh.nface, metfabo);
      else
        face_logs(mesh.nnode, nf, bnd.bface, metfabo);
      add_face_logs(
          mesh.ndimn, mesh.nnode, np, nf, mesh.coord, bnd.bface, metfabo, mettmp.data(),
          edges.vedge, [&](int f) { return recovered(bnd.lfasu[f - 1]); },
          [&](int v, int f) { edges.ledge[v - 1] = bnd.lfasu[f - 1]; });
      for (int ip = 1; ip <= np; ++ip) {
        if (!(edges.vedge[ip - 1] > 0)) continue;
        mean_metric(edges.vedge[ip - 1], tmp.col(ip));
        const double r = rsurf[edges.ledge[ip - 1] - 1];
        for (int s = 1; s <= 6; ++s) met(s, ip) = tmp(s, ip) / (r * r);
      }
      // Applied once: a later call must not grow the metric again.
      if (opt.dopt[DRAVIK_DOPT_SIZE_FACTOR - 1] != 1.0) opt.dopt[DRAVIK_DOPT_SIZE_FACTOR - 1] = 1.0;
    }

    if (curved) {
      if (*ntagsrf > 0)
        say(" *********************** GRADATION REMOVED ***************** ").write();
    } else if (*ntagsrf > 0) {
      setbase(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, stamps.base);
      int nedge = 0, ierro = 0;
      getedgfr_fa(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, &edges.medge, &nedge, bnd.bface,
                  edges.inpoed, edges.ledge, &ierro);
      // A list cut short is graded as far as it goes: every edge in it is a boundary edge.
      if (ierro != 0)
        (say("  ## WARNING: KR_SURFM: GRADATION ON THE FIRST EDGES ONLY ") << nedge).write();
      if (talk) (say("  kr_surf: gradation of surface metric  ") << nedge).write();
      const double sizgra = kGradation, facgra = kGradationStep;
      const int ilaw = kGradationLaw;
      int niter = kGradationPasses;
      gradation3_kovala(&opt.nopt, opt.iopt, &mesh.ndimn, mesh.npoin, &nedge, &sizgra, &ilaw,
                        &niter, &facgra, mesh.coord, edges.inpoed, surf.met, edges.ledge);
      int doit = 0;
      kr_getpropasrfmet(&opt.nopt, opt.iopt, opt.dopt, &doit);
      if (doit >= 1)
        dravik::detail::propagate_surface_metric(
            opt.iopt, &mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, mesh.nface, mesh.coord,
            mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu, bnd.rface, bnd.lpoib, ns,
            tagsurf.data(), stamps.mark, stamps.pmark, stamps.fmark, surf.met, &edges.medge,
            edges.inpoed, edges.ledg1, edges.ledg2, edges.vedge, edges.ledg3);
    }
  });
  if (opt.iopt[DRAVIK_IOPT_ANISOTROPIC - 1] == 0) aniso2iso(&surf.nnmet, mesh.npoin, surf.met);
  if (curved || dravik_reports_progress(opt.iopt)) {
    say("  kr_surf: end of module ").write();
    say(" ").write();
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_surfm(const char* /*inpnam*/, int64_t* izor, int64_t* ipar, const int* nopt, int* iopt,
              double* dopt, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* nnmet, const int* mpoin, const int* melem, const int* mface,
              const int* mboun, const int* npoin, const int* nelem, const int* nface,
              const int* nboun, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* lfasu, const int* fsufa, const double* rface,
              const int* bconi, const double* bconr, const int* /*npoli*/, const int* /*nstol*/,
              const int* /*nline*/, const int* /*nstos*/, const int* nsurf, const int* /*llin1*/,
              const int* /*llin2*/, const int* /*lsur1*/, const int* /*lsur2*/,
              const int* /*bsurf*/, const int* lpoib, int* base, const int* /*lpoin*/, int* pmark,
              int* tmark, int* fmark, int* mark, const int* /*mfabo*/, const int* /*nfabo*/,
              const int* /*bfabo*/, double* metsurf, double* metfabo, const int* medge, int* inpoed,
              int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1,
              int* ntagsrf, int /*inpnam_len*/) {
  dravik::detail::surface_metric(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt}, ipar,
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .melem = *melem,
       .mface = *mface,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .rface = rface,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf},
      {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.nnmet = *nnmet, .met = metsurf}, metfabo,
      {.medge = *medge,
       .inpoed = inpoed,
       .ledge = ledge,
       .ledg1 = ledg1,
       .ledg2 = ledg2,
       .ledg3 = ledg3,
       .vedge = vedge,
       .vedg1 = vedg1},
      ntagsrf);
}

void kr_psurf(int*, int*, double* dopt, const int* ndimn, const int* nnode, const int* nconi,
              const int*, const int* nnmet, const int* npoin, const int* nface, const int* nboun,
              int* nsurf, const double* coord, const int* bface, const int* lfasu, const int*,
              const int* bconi, const double*, int* bsurf, const int*, int*, double* metfa,
              double* metsrf, const int*, double* vedge) {
  const int np = std::max(*npoin, 0), nf = std::max(*nface, 0), ns = std::max(*nsurf, 0);
  double lbdmin;
  if (dopt[DRAVIK_DOPT_SURFACE_HMAX - 1] > 0) {
    lbdmin = 1.0 / (dopt[DRAVIK_DOPT_SURFACE_HMAX - 1] * dopt[DRAVIK_DOPT_SURFACE_HMAX - 1]);
  } else {
    const double h = boundary_extent(np, *nboun, *nconi, coord, bconi) / 10.0;
    lbdmin = h > 0 ? 1.0 / (h * h) : 1.0;
  }
  const double hnor = -1.0;
  int ierro = 0;
  bfacemet(ndimn, nnode, nnmet, npoin, nface, coord, bface, metfa, &hnor, &ierro);
  std::fill(metsrf, metsrf + 6 * static_cast<std::ptrdiff_t>(np), 0.0);
  std::fill(vedge, vedge + np, 0.0);
  getlogmet(nnmet, nface, metfa);
  int ntag = 0;
  readbodysurf(nsurf, bsurf, &ntag);
  const auto body = dravik::table<4>(bsurf);
  add_face_logs(
      *ndimn, *nnode, np, nf, coord, bface, metfa, metsrf, vedge,
      [&](int f) {
        const int r = lfasu[f - 1];
        return r >= 1 && r <= ns && body(3, r) == 1;
      },
      [](int, int) {});
  getexpmet(nnmet, nface, metfa);
  const Reals6 out = dravik::table<6>(metsrf);
  for (int ip = 1; ip <= np; ++ip) {
    if (vedge[ip - 1] > 0)
      mean_metric(vedge[ip - 1], out.col(ip));
    else
      sethmax3(out.col(ip), &lbdmin);
  }
}

}  // extern "C"
