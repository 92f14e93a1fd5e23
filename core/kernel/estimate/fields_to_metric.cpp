#include "core/kernel/estimate/fields_to_metric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/solution_writers.h"
#include "core/kernel/common/array_operations.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/live_entities.h"
#include "core/kernel/estimate/euler_flux_metric.h"
#include "core/kernel/estimate/flow_variables.h"
#include "core/kernel/estimate/hessian_recovery.h"
#include "core/kernel/estimate/lp_driver.h"
#include "core/kernel/metric/density.h"
#include "core/kernel/metric/intersection.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/topology/topology.h"
#include "core/mesh/field_options.h"
#include "core/mesh/references.h"

namespace {

using dravik::detail::say;

constexpr int kEulerFluxes = 33;
constexpr int kMachConeBox = 10;
constexpr int kDebugVerbosity = 3;
constexpr int kStdout = 6;

// Codes of the derived variables of a flow solution.
bool derived_variable(int code) {
  return (code >= 0 && code <= 30) || (code >= 101 && code <= 298);
}

template <std::size_t N>
constexpr int length(const char (&)[N]) {
  return static_cast<int>(N - 1);
}

}  // namespace

extern "C" {

void kr_fields2met(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                   const int* nuref, const int* luref, const double* ruref, const int* nhrbx,
                   const int* lhrbx, const double*, int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* nnmet, const int*, const int*, const int*,
                   const int*, int* npoin, int* nelem, int* nface, const int* nboun, double* coord,
                   int* intmat, const int* esuel, int* bface, int* lfasu, const int*,
                   const double* rface, const int* bconi, const double* bconr, const int*,
                   const int* nsurf, const int* ndomn, const int* bsurf, const int* lpoib,
                   int* base, const int*, int* pmark, int* tmark, const int* fmark, int* mark,
                   const int* ntype, const int* neqns, const int* netot, const int* nttur,
                   const double* unkno, const double* untur, double* field, double* gradf,
                   double* hessf, double* met, const double*, const double* vpoin, const double*,
                   const int* medge, const int* nedge, int* inpoed, const int*, int* ledg1,
                   int* ledg2, int* ledg3, double* vedge, double* vedg1, const int*,
                   const int* coltet, const double* dispw, const int* facwp, double* grapw,
                   double* hespw, double* mettmp) {
  auto io = [iopt](int k) { return iopt[k - 1]; };
  auto dp = [dopt](int k) { return dopt[k - 1]; };
  const int np = std::max(*npoin, 0), nd = std::max(*ndomn, 0);

  double lpnrm = dp(DRAVIK_DOPT_NORM), lpcmp = dp(DRAVIK_DOPT_COMPLEXITY);
  double lperr = dp(DRAVIK_DOPT_ERROR), csurf = dp(DRAVIK_DOPT_CORNER_CORRECTION);
  double usrhmax = dp(DRAVIK_DOPT_HMAX), usrhmin = dp(DRAVIK_DOPT_HMIN);
  double usrgrad = dp(DRAVIK_DOPT_GRADATION);
  const double target = lpcmp;
  int aniso = io(DRAVIK_IOPT_ANISOTROPIC), hestype = io(DRAVIK_IOPT_HESSIAN_METHOD);
  // rmax is looked up with the other per-field values; the Lp driver takes its own.
  double rmax = 0.0;
  int doit = 0, nfields = 0, nintersections = 0;

  // The last box is not examined.
  int dobox = 0;
  const auto box = dravik::table<3>(lhrbx);
  for (int b = 1; b <= *nhrbx - 1; ++b) {
    if (box(1, b) != kMachConeBox) continue;
    say("  SUPERSONIC MACH CONE-CONTROL ").write();
    dobox = 1;
    break;
  }

  int ndomn_ = nd;
  kro_resethessiandomn(izor, &ndomn_, ledg1);
  const int ndisdom = static_cast<int>(std::count(ledg1, ledg1 + nd, 1));

  say(" fields2met : setting base  ").write();
  std::fill(base, base + np, 0);
  const int stamp = ++*mark;
  int npcor = 0;
  const auto tet = dravik::table(intmat, *nnode);
  if (ndisdom > 0) {
    dravik::kernel::for_each_live_tet(tet, *nelem, [&](int e) {
      const int c = coltet[e - 1];
      const bool discarded = c >= 1 && c <= nd && ledg1[c - 1] == 1;
      for (int k = 1; k <= 4; ++k) {
        if (discarded) pmark[tet(k, e) - 1] = stamp;
        base[tet(k, e) - 1] = e;
      }
    });
  }
  for (int v = 1; v <= np; ++v)
    if (pmark[v - 1] == stamp && base[v - 1] != 0) ledg2[npcor++] = v;

  if (dp(DRAVIK_DOPT_YPLUS) > 0.0 && dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE) > 0.0) {
    const double yplusdis = dp(DRAVIK_DOPT_YPLUS) * dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE);
    (say("  Yplus Hessian discarded distance ") << yplusdis).write();
    for (int v = 1; v <= np; ++v) {
      if (dispw[v - 1] > yplusdis || pmark[v - 1] == stamp) continue;
      pmark[v - 1] = stamp;
      ledg2[npcor++] = v;
    }
    dravik::kernel::for_each_live_tet(tet, *nelem, [&](int e) {
      for (int k = 1; k <= 4; ++k)
        if (pmark[tet(k, e) - 1] == stamp) {
          tmark[e - 1] = stamp;
          return;
        }
    });
  }

  // The correction edges live in the free part of inpoed for this call only.
  int room = std::max(*medge - *nedge, 0), necor = 0, ierro = 0;
  int* corr = inpoed + 2 * static_cast<std::ptrdiff_t>(std::max(*nedge, 0));
  getedge3_elvomrk(ndimn, nnode, npoin, nelem, &room, &necor, lpoib, intmat, esuel, tmark, mark,
                   corr, ledg3, &ierro);
  (say(" for hessian corrections : necor ") << necor << " npcor " << npcor << " ierro " << ierro)
      .write();

  // A solution has one time level.
  const int nsolu = 1, idiag = 1;
  const double conin[3] = {0.0, 0.0, 0.0};
  auto field_metric = [&](int* ihess) {
    getmetlp(izor, nopt, iopt, dopt, ihess, &lpnrm, &lperr, &lpcmp, &csurf, &usrhmin, &usrhmax,
             &usrgrad, &aniso, ndimn, nnode, nnmet, nconi, nconr, nelem, npoin, nboun, nface, nedge,
             coord, lpoib, bconi, bconr, intmat, esuel, bface, lfasu, rface, inpoed, field, gradf,
             hessf, mettmp, vedge, vedg1, &dobox, vpoin, base, mark, pmark, fmark, tmark, nsurf,
             bsurf, &npcor, ledg2, &necor, corr, dispw, facwp, grapw, hespw);
  };
  const auto sol = dravik::table(unkno, std::max(*netot, 1));
  for (int i = 1; i <= *nuref; ++i) {
    const int iaref = luref[i - 1];
    if (iaref == kEulerFluxes) {
      say("  Euler-fluxes as adaptation variable").write();
      getmeteuler(&hestype, &lpnrm, &lperr, &lpcmp, &csurf, &usrhmin, &usrhmax, &usrgrad, ndimn,
                  nnode, nnmet, nconi, nconr, netot, nelem, npoin, nboun, nface, nedge, coord,
                  lpoib, bconi, bconr, intmat, bface, lfasu, inpoed, unkno, field, gradf, hessf,
                  mettmp, vedge, vedg1);
      // The summed absolute flux Hessians are the Hessians this metric is built from; a
      // recovery of `field` would only see the last flux component.
      std::copy(mettmp, mettmp + 6 * static_cast<std::ptrdiff_t>(np), hessf);
      int given = KRO_HESS_GIVEN;
      field_metric(&given);
    } else {
      if (iaref < 0 && -iaref <= *netot) {
        const double ref = ruref[i - 1];
        const double s = std::fabs(ref) > 0.0 ? 1.0 / ref : 1.0;
        for (int p = 1; p <= np; ++p) field[p - 1] = (sol(-iaref, p) - ref) * s;
      } else if (iaref < 0 || derived_variable(iaref)) {
        kr_seleun(ndimn, &iaref, ntype, neqns, netot, nttur, npoin, conin, unkno, untur, gradf,
                  field, &idiag);
      } else {
        (say("  ## ERROR: VARIABLE ") << iaref << " NOT IMPLEDMENTED FOR ANISO. ADAPT.").write();
        std::fflush(stdout);
        dravik_invalidusage();
        return;
      }
      int ifld = std::abs(iaref);
      kro_fields2metoptions(izor, &ifld, &lpcmp, &lperr, &lpnrm, &usrhmax, &usrhmin, &rmax, &doit);
      if (doit <= 0) {
        say("    ").write();
        (say("  Solution ") << ifld << " is skipped ").write();
        say("    ").write();
        continue;
      }
      field_metric(&hestype);
      if (io(DRAVIK_IOPT_VERBOSITY) >= kDebugVerbosity) {
        // Each field replaces what the one before wrote.
        const int ite = 0, one = 1;
        zmfwrtsolite("field", &ite, ndimn, &one, npoin, field, length("field"));
        zmfwrtvecite("gradiant", &ite, ndimn, npoin, gradf, length("gradiant"));
        zmfwrtmetite("hessian", &ite, ndimn, npoin, hessf, length("hessian"));
        zmfwrtmetite("metric", &ite, ndimn, npoin, mettmp, length("metric"));
      }
    }
    const auto m = dravik::table<6>(met);
    const auto mf = dravik::table<6>(mettmp);
    for (int p = 1; p <= np; ++p) {
      int iinc = 0;
      intermet3(m.col(p), mf.col(p), m.col(p), &iinc);
    }
    ++nfields;
    ++nintersections;
  }

  if (*nuref >= 2 && target > 0.0) {
    lpcmp = target;
    const double dens =
        metdens(ndimn, nnode, nnmet, npoin, nelem, nface, intmat, bface, lfasu, coord, met);
    (say(" dens ") << lpcmp << target).write();
    if (dens > 0.0 && std::isfinite(dens)) {
      const double factor = *nelem > 0 ? std::pow(lpcmp / dens, 2.0 / 3.0) : lpcmp / dens;
      for (std::ptrdiff_t k = 0; k < 6 * static_cast<std::ptrdiff_t>(np); ++k) met[k] *= factor;
    } else {
      // A field of no density has no scale that reaches the target.
      (say("  ## WARNING: FIELDS2MET: NO DENSITY TO SCALE, METRIC UNCHANGED ") << dens).write();
    }
  }

  say("  ").write();
  say("  ").write();
  (dravik::ffmt::List() << nfields << "  Solutions fields     ").write();
  (dravik::ffmt::List() << nsolu << "  Solutions in time    ").write();
  (dravik::ffmt::List() << nintersections << "  Metric-intersections ").write();
  say("  Metric(s) computation total cpu").write();
  myflush(&kStdout);
  say("  ").write();
  say("  ").write();
}

}  // extern "C"
