#include "core/kernel/metric/estimate/lp_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/user_hooks.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/estimate/analytic_fields.h"
#include "core/kernel/metric/estimate/boundary_corrections.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "core/kernel/metric/estimate/l2_projection.h"
#include "core/kernel/metric/estimate/least_squares.h"
#include "core/kernel/metric/estimate/lp_metric.h"
#include "core/kernel/metric/estimate/recovery_detail.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/triangle_quality.h"

namespace {

using dravik::detail::say;

constexpr int kStdout = 6;
// The anisotropy the builder allows, as a floor on the eigenvalue ratio. A front resolved
// across has a Hessian of rank one; without a floor its tangential sizes run to the largest
// size, wall to wall, and each solve-adapt cycle spends the target thinning the front further.
// Tetrahedra hold a size ratio of 100: at 300 the cycles on a box minus a ball still grew by a
// third and emptied the inside. Triangles hold 1000: there the cycles settle, and a wake loses
// a quarter of its accuracy at 100.
constexpr double kIsotropicRatio = 1.0, kVolumeRatio = 1e-4, kPlaneRatio = 1e-6;
constexpr double kDefaultComplexity = 1000.0;
constexpr char kHookLibrary[] = "adap.so";

void flush_stdout() { myflush(&kStdout); }

// Whether the hook library is there: a bare name is looked for in the working folder alone.
bool hook_library_present() {
  const std::string path = std::string("./") + kHookLibrary;
  return ::access(path.c_str(), F_OK) == 0;
}

// A listed vertex still to rebuild has flag 1; an outside or rebuilt one -1.
constexpr double kPending = 1.0, kDone = -1.0;

// Every listed vertex that gathered contributions takes their mean and is done; returns how
// many did.
int average_gathered(int npcor, const int* lpcor, double* d2dep, double* flag, double* count) {
  const auto hes = dravik::table<6>(d2dep);
  int done = 0;
  for (int k = 0; k < npcor; ++k) {
    const int v = lpcor[k];
    if (!(count[v - 1] > 0.0)) continue;
    for (int c = 1; c <= 6; ++c) hes(c, v) /= count[v - 1];
    count[v - 1] = 0.0;
    flag[v - 1] = kDone;
    ++done;
  }
  return done;
}

// Listed vertices on the wall still to rebuild.
int pending_on_wall(int npcor, const int* lpcor, const double* flag, const double* dispw) {
  int n = 0;
  for (int k = 0; k < npcor; ++k) {
    const int v = lpcor[k];
    if (flag[v - 1] > 0.0 && dispw[v - 1] <= 0.0) ++n;
  }
  return n;
}

void add_hessian(double* to, const double* from) {
  for (int c = 0; c < 6; ++c) to[c] += from[c];
}

// The binary exponent of the largest finite magnitude among n values; 0 when there is none.
int magnitude_exponent(std::size_t n, const double* x) {
  double top = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(x[i])) top = std::max(top, std::fabs(x[i]));
  return top > 0.0 ? std::ilogb(top) : 0;
}

// x times 2^e, in place: exact while the results stay normal numbers.
void scale_by_power_of_two(std::size_t n, double* x, int e) {
  if (e == 0) return;
  for (std::size_t i = 0; i < n; ++i) x[i] = std::scalbn(x[i], e);
}

}  // namespace

extern "C" {

void kr_scalesrfhessian(const int*, const double* factor, const double* pnorm, double* inphes) {
  const double* n = pnorm;
  if (std::fabs(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] - 1.0) > 1e-6) return;
  const double c = *factor * tumu3(n, inphes);
  inphes[0] += c * n[0] * n[0];
  inphes[1] += c * n[0] * n[1];
  inphes[2] += c * n[0] * n[2];
  inphes[3] += c * n[1] * n[1];
  inphes[4] += c * n[1] * n[2];
  inphes[5] += c * n[2] * n[2];
}

void hessblcor(const int*, const int* npoin, const int*, const int* nedge, const int* nface,
               const double*, const int*, const int* inpoed, const int* bface, const double*,
               const int* npcor, const int* lpcor, double* d2dep, double* d0dep, double* d2dea,
               const double* dispw, const int* facwp, int* mark, int* pmark) {
  say("  BL Hessian volume correction ").write();
  flush_stdout();
  const int np = std::max(*npoin, 0), nl = std::max(*npcor, 0), ne = std::max(*nedge, 0);
  std::fill(d0dep, d0dep + np, kDone);
  const int stamp = ++*mark;
  const auto hes = dravik::table<6>(d2dep);
  const auto edge = dravik::table<2>(inpoed);
  const auto fac = dravik::table<4>(bface);
  for (int k = 0; k < nl; ++k) {
    const int v = lpcor[k];
    d0dep[v - 1] = kPending;
    d2dea[v - 1] = 0.0;
    pmark[v - 1] = stamp;
    std::fill(hes.col(v), hes.col(v) + 6, 0.0);
  }
  if (nl == 0 || ne == 0) return;
  auto listed = [&](int v) { return pmark[v - 1] == stamp; };
  // The wall face of a vertex, when it names one; only listed vertices take contributions,
  // so that a face outside the list cannot spoil a Hessian that was not to be rebuilt.
  auto wall_face = [&](int v) {
    const int f = facwp[v - 1];
    return f >= 1 && f <= *nface && fac(1, f) > 0 ? f : 0;
  };

  // Fed from outside: each outside end of an edge into the list gives its Hessian to the
  // vertices of its wall face.
  for (int e = 1; e <= ne; ++e) {
    const int a = edge(1, e), b = edge(2, e);
    if (listed(a) == listed(b)) continue;
    const int f = listed(a) ? b : a;
    const int wf = wall_face(f);
    if (wf == 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int w = fac(k, wf);
      if (!listed(w)) continue;
      add_hessian(hes.col(w), hes.col(f));
      d2dea[w - 1] += 1.0;
    }
  }
  const int done = average_gathered(nl, lpcor, d2dep, d0dep, d2dea);
  int remaining = pending_on_wall(nl, lpcor, d0dep, dispw);
  (dravik::ffmt::List() << nl << " hessian nullified  ").write();
  (dravik::ffmt::List() << done << " hessian corected on surface ").write();
  (dravik::ffmt::List() << remaining << " remaining on surface ").write();

  // Along the wall, one ring of pending wall vertices a pass. A pass that resolves nothing
  // ends it: the vertices left have no wall path to a rebuilt one.
  while (remaining > 0) {
    for (int e = 1; e <= ne; ++e) {
      const int a = edge(1, e), b = edge(2, e);
      if (!listed(a) && !listed(b)) continue;
      if (dispw[a - 1] > 0.0 || dispw[b - 1] > 0.0) continue;
      int from = 0, to = 0;
      if (d0dep[a - 1] < 0.0 && d0dep[b - 1] > 0.0) from = a, to = b;
      if (d0dep[b - 1] < 0.0 && d0dep[a - 1] > 0.0) from = b, to = a;
      if (to == 0) continue;
      add_hessian(hes.col(to), hes.col(from));
      d2dea[to - 1] += 1.0;
    }
    const int resolved = average_gathered(nl, lpcor, d2dep, d0dep, d2dea);
    remaining = pending_on_wall(nl, lpcor, d0dep, dispw);
    (dravik::ffmt::List() << remaining << " ... remaining on surface ").write();
    if (resolved == 0) break;
  }

  // Into the layer: a pending vertex takes the Hessians of its wall face.
  for (int k = 0; k < nl; ++k) {
    const int v = lpcor[k];
    if (d0dep[v - 1] < 0.0) continue;
    const int wf = wall_face(v);
    if (wf == 0) continue;
    for (int j = 1; j <= 3; ++j) {
      add_hessian(hes.col(v), hes.col(fac(j, wf)));
      d2dea[v - 1] += 1.0;
    }
  }
  average_gathered(nl, lpcor, d2dep, d0dep, d2dea);
}

}  // extern "C"

namespace dravik::detail {

// A ratio the run was given bounds the metric inside the normalisation, not after it, where
// the truncation would add to the target what the ratio takes from the front.
double lp_ratio_floor(const LpChoice& lp, bool tetrahedra) {
  if (lp.aniso == 0) return kIsotropicRatio;
  if (lp.ratio >= 1.0) return 1.0 / (lp.ratio * lp.ratio);
  return tetrahedra ? kVolumeRatio : kPlaneRatio;
}

void field_lp_metric(const ReadOnly<Options>& opt, const LpChoice& lp,
                     const ReadOnly<VolumeMesh>& mesh, const HessianHook& hook,
                     const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                     const Stamps& stamps, const ReadOnly<EdgeWork>& edges, int nedge,
                     const HessianCorrection& cor, const ReadOnly<VertexWork>& wall,
                     const FieldEstimate& field) {
  auto io = [&opt](int k) { return opt.iopt[k - 1]; };
  auto dp = [&opt](int k) { return opt.dopt[k - 1]; };
  const int np = std::max(*mesh.npoin, 0), nf = std::max(*mesh.nface, 0);

  double p = lp.norm;
  if (p < 1.0) {
    (say("  ## INFO: GETLPMET: LP NORM CHOICE ") << p << " DOING L2 ").write();
    p = 2.0;
  }
  double complexity = lp.complexity;
  if (lp.error <= 0.0 && lp.complexity <= 0.0) {
    say("  ## INFO: GETLPMET: LP NO COMPLEXITY/ERROR GIVEN ").write();
    (say("  COMPLEXITY  ") << lp.complexity).write();
    (say("  ERROR LEVEL ") << lp.error).write();
    (say("  COMPLEXITY SET TO ") << kDefaultComplexity).write();
    complexity = kDefaultComplexity;
  }
  // An error target wins over a complexity.
  const double err = lp.error > 0.0 ? lp.error : 0.0;
  const double cmp = lp.error > 0.0 ? 0.0 : complexity;
  const double hmax = lp.hmax;

  std::fill(stamps.base, stamps.base + np, 0);
  double umin = 0.0, umax = 0.0;
  rmimav(&np, &umin, &umax, field.unkno);
  (say("  Solution min-max ") << umin << umax).write();

  dravik::run_entry([&] {
    const int ifun = io(DRAVIK_IOPT_ANALYTIC_FUNCTION);
    // -c normalises the metric, so a field in other units (Pa or bar, metres or millimetres)
    // gives the same mesh. The recovery works on the field brought near unit magnitude by a
    // power of two, exact in floating point, so that no Hessian of a huge field overflows and
    // none of a tiny one underflows. Given Hessians and an analytic field's keep their units.
    const bool recovered = *mesh.nelem > 0 ? lp.ihess != KRO_HESS_GIVEN
                                           : io(DRAVIK_IOPT_HESSIAN_METHOD) != KRO_HESS_GIVEN;
    const int unit =
        recovered && ifun <= 0 ? magnitude_exponent(static_cast<std::size_t>(np), field.unkno) : 0;
    std::vector<double> scaled;
    FieldEstimate est = field;
    if (unit != 0) {
      scaled.assign(field.unkno, field.unkno + np);
      scale_by_power_of_two(scaled.size(), scaled.data(), -unit);
      est.unkno = scaled.data();
    }
    const std::size_t nhes = 6 * static_cast<std::size_t>(np);
    const auto crd = dravik::table(mesh.coord, mesh.ndimn);
    const auto gra = dravik::table(est.grads, mesh.ndimn);
    const auto hes = dravik::table<6>(est.d2dep);
    const int imap = io(DRAVIK_IOPT_BOUNDARY_HESSIAN_MAP);
    int igrad = 1;
    bool exact_hessian = false;
    if (ifun > 0) {
      if (io(DRAVIK_IOPT_EXACT_GRADIENT) == 1) {
        (say("  Using exact gradiant ") << ifun).write();
        for (int i = 1; i <= np; ++i) kr_evalgra(&ifun, crd.col(i), gra.col(i));
        igrad = 0;
      }
      if (io(DRAVIK_IOPT_EXACT_HESSIAN) == 1) {
        (say("  Using exact gradiant/hessian for function ") << ifun).write();
        for (int i = 1; i <= np; ++i) {
          kr_evalgra(&ifun, crd.col(i), gra.col(i));
          kr_evalhes(&ifun, crd.col(i), hes.col(i));
        }
        exact_hessian = true;
      }
    }

    // Recovered Hessians of a constant or linear field are round-off, not zero: they go, so
    // that the builder sees the field as it is instead of scaling noise to the complexity.
    auto clear_roundoff = [&] {
      clear_roundoff_hessians(*mesh.nelem, mesh.intmat, nf, bnd.bface, mesh.nnode, np, mesh.coord,
                              est.unkno, 6, est.d2dep);
    };
    const int* ndimn = &mesh.ndimn;
    if (!exact_hessian) {
      if (*mesh.nelem > 0) {
        hessrcvy(&lp.ihess, &igrad, ndimn, mesh.nelem, mesh.npoin, &nedge, mesh.nface, mesh.intmat,
                 edges.inpoed, bnd.bface, mesh.coord, est.unkno, bnd.lpoib, est.grads, est.d2dep,
                 est.d0dep, est.d2dea);
        // The correction mends what a recovery gets wrong at the boundary; Hessians the run was
        // given are right there. The Euler-flux Hessians come in as given but were recovered,
        // so the run's method decides, not this call's.
        if (io(DRAVIK_IOPT_HESSIAN_METHOD) != KRO_HESS_GIVEN) {
          // Only the Green formula leaves every boundary vertex a Hessian without its boundary
          // term. The other methods' one-sided Hessians stay where the interior is far: along
          // an acute edge or across a thin part the front would carry the interior's Hessian
          // there from far off, often from where the field changes.
          const int recovered_by =
              lp.ihess == KRO_HESS_GIVEN ? io(DRAVIK_IOPT_HESSIAN_METHOD) : lp.ihess;
          if (io(DRAVIK_IOPT_BOUNDARY_HESSIAN) == 1)
            rebuild_boundary_hessians(imap, recovered_by == KRO_HESS_GREEN, *mesh.nelem,
                                      *mesh.npoin, nedge, mesh.intmat, edges.inpoed, bnd.lpoib,
                                      est.grads, est.d2dep, est.d0dep, est.d2dea);
          else
            say("  ## INFO: HESSIAN BOUNDARY CORRECTION SKIPPED ").write();
        }
        if (lp.ihess != KRO_HESS_GIVEN) clear_roundoff();
      } else if (*mesh.nface > 0 && io(DRAVIK_IOPT_HESSIAN_METHOD) != KRO_HESS_GIVEN) {
        // A surface's recovery takes no method: Hessians the run was given would be recovered
        // over from the field.
        hessrcvyl2srf(&imap, &igrad, ndimn, &mesh.nnode, &mesh.nconi, &mesh.nconr, mesh.nelem,
                      mesh.npoin, mesh.nboun, &nedge, mesh.nface, mesh.intmat, edges.inpoed,
                      bnd.bface, mesh.coord, est.unkno, bnd.lpoib, bnd.bconi, bnd.bconr, est.grads,
                      est.d2dep, est.d0dep, est.d2dea);
        clear_roundoff();
      }
    }

    // The user's hook sees the Hessians of the field as it was given. Only a hook pays the
    // round trip: the Hessians of a field near the largest double overflow in its unit (those
    // of a tiny one underflow), and would come back infinite (or zero).
    if (hook_library_present()) {
      const int hessian_unit = exact_hessian ? 0 : unit;
      scale_by_power_of_two(nhes, est.d2dep, hessian_unit);
      int ndimn_ = mesh.ndimn;
      hackhess(kHookLibrary, &ndimn_, hook.npoin, hook.nelem, hook.nface, hook.coord, hook.intmat,
               hook.bface, hook.lfasu, est.d2dep, static_cast<int>(sizeof kHookLibrary - 1));
      scale_by_power_of_two(nhes, est.d2dep, -hessian_unit);
    }

    hessblcor(ndimn, mesh.npoin, mesh.nelem, &cor.necor, mesh.nface, mesh.coord, mesh.intmat,
              cor.inpoc, bnd.bface, bnd.rface, &cor.npcor, cor.lpcor, est.d2dep, est.d0dep,
              est.d2dea, wall.dispw, wall.facwp, stamps.mark, stamps.pmark);

    if (io(DRAVIK_IOPT_HESSIAN_MAP) == 1) {
      say("  Re-computing the Hessian (curvature-based) ").write();
      const int one = 1;
      hessrcvymaplsq(&imap, &one, ndimn, mesh.nelem, mesh.npoin, &nedge, mesh.nface, mesh.intmat,
                     edges.inpoed, bnd.bface, mesh.coord, est.unkno, bnd.lpoib, est.grapw,
                     est.hespw, est.d0dep, est.d2dea, wall.dispw, est.grads, est.d2dep);
      const auto rec = dravik::table<6>(est.hespw);
      for (int i = 1; i <= np; ++i) std::copy(rec.col(i), rec.col(i) + 6, hes.col(i));
      clear_roundoff();
    }

    // The weight of each vertex: a quarter of its tetrahedra, or a third of its triangles.
    std::vector<double> areas;
    if (*mesh.nelem > 0) {
      kr_fvvolcell(ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, mesh.coord, mesh.intmat, est.d0dep);
    } else {
      areas.assign(static_cast<std::size_t>(nf), 0.0);
      const int first = 1;
      if (nf > 0)
        airfaloc(ndimn, &mesh.nnode, mesh.npoin, mesh.nface, &first, mesh.nface, bnd.bface,
                 mesh.coord, areas.data());
      std::fill(est.d0dep, est.d0dep + np, 0.0);
      const auto fac = dravik::table(bnd.bface, mesh.nnode);
      dravik::kernel::for_each_live_face(fac, nf, [&](int f) {
        for (int k = 1; k <= 3; ++k) est.d0dep[fac(k, f) - 1] += areas[f - 1] / 3.0;
      });
    }

    kr_staterr(&ifun, mesh.npoin, mesh.coord, bnd.lpoib, est.d0dep, est.d2dep);

    const double blcor = dp(DRAVIK_DOPT_BL_HESSIAN_CORRECTION);
    if (blcor > 0.0) {
      (say("  BL-Hessian normal surface correction ") << blcor).write();
      const double factor = blcor * blcor;
      const int stamp = ++*stamps.mark;
      const auto fac = dravik::table(bnd.bface, mesh.nnode);
      const auto srf = dravik::table<4>(lines.bsurf);
      const auto con = dravik::table(bnd.bconi, mesh.nconi);
      const auto bcr = dravik::table(bnd.bconr, mesh.nconr);
      const int idiag = 0;
      int ncorr = 0;
      dravik::kernel::for_each_live_face(fac, nf, [&](int f) {
        const int r = bnd.lfasu[f - 1];
        if (r < 1 || r > *lines.nsurf || srf(3, r) != 1) return;
        for (int k = 1; k <= 3; ++k) {
          const int v = fac(k, f);
          if (stamps.pmark[v - 1] == stamp) continue;
          stamps.pmark[v - 1] = stamp;
          const int ib = bnd.lpoib[v - 1];
          if (ib < 1 || con(4, ib) != 2) continue;
          kr_scalesrfhessian(&idiag, &factor, bcr.col(ib) + 2, hes.col(v));
          ++ncorr;
        }
      });
      (dravik::ffmt::List() << ncorr << "  vertices corrected ").write();
    }

    double rmax = lp_ratio_floor(lp, *mesh.nelem > 0);
    // The builder sees Hessians of unit magnitude, and an error target in their unit: its
    // products of eigenvalues neither overflow nor underflow, whatever the field's unit.
    const int builder_unit = magnitude_exponent(nhes, est.d2dep);
    scale_by_power_of_two(nhes, est.d2dep, -builder_unit);
    double unit_err = std::scalbn(err, -builder_unit);
    int ierro = 0;
    if (*mesh.nelem > 0) {
      kr_setlpmet(mesh.npoin, est.d0dep, est.d2dep, est.unggp, &p, &cmp, &unit_err, &rmax, &hmax,
                  &ierro);
    } else {
      kr_setlpmetsrf(mesh.npoin, mesh.nface, areas.data(), bnd.rface, bnd.bface, bnd.lfasu,
                     est.d2dep, est.unggp, &p, &cmp, &unit_err, &rmax, &hmax, &ierro);
    }
    scale_by_power_of_two(nhes, est.d2dep, builder_unit);
  });

  say("  Computing solution metric total cpu").write();
  flush_stdout();
}

}  // namespace dravik::detail

extern "C" {

void getmetlp(int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ihess,
              const double* lpnrm, const double* lperr, const double* lpcmp, const double*,
              const double*, const double* usrhmax, const double*, const int* aniso, int* ndimn,
              const int* nnode, const int*, const int* nconi, const int* nconr, int* nelem,
              int* npoin, const int* nboun, int* nface, const int* nedge, double* coord,
              const int* lpoib, const int* bconi, const double* bconr, int* intmat,
              const int* esuel, int* bface, int* lfasu, const double* rface, const int* inpoed,
              const double* unkno, double* grads, double* d2dep, double* unggp, double* d0dep,
              double* d2dea, const int*, const double*, int* base, int* mark, int* pmark,
              const int*, const int*, const int* nsurf, const int* bsurf, const int* npcor,
              const int* lpcor, const int* necor, const int* inpoc, const double* dispw,
              const int* facwp, double* grapw, double* hespw) {
  dravik::detail::field_lp_metric(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ihess = *ihess,
       .norm = *lpnrm,
       .error = *lperr,
       .complexity = *lpcmp,
       .hmax = *usrhmax,
       .aniso = *aniso,
       .ratio = dopt[DRAVIK_DOPT_MAX_RATIO - 1]},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .coord = coord,
       .intmat = intmat,
       .bface = bface,
       .lfasu = lfasu},
      {.bface = bface,
       .lfasu = lfasu,
       .rface = rface,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf, .bsurf = bsurf}, {.base = base, .pmark = pmark, .mark = mark},
      {.inpoed = inpoed}, *nedge,
      {.npcor = *npcor, .lpcor = lpcor, .necor = *necor, .inpoc = inpoc},
      {.dispw = dispw, .facwp = facwp},
      {.unkno = unkno,
       .grads = grads,
       .d2dep = d2dep,
       .unggp = unggp,
       .d0dep = d0dep,
       .d2dea = d2dea,
       .grapw = grapw,
       .hespw = hespw});
}

}  // extern "C"
