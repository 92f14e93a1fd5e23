#include "core/kernel/metric/estimate/fields_to_metric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/estimate/euler_flux_metric.h"
#include "core/kernel/metric/estimate/flow_variables.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "core/kernel/metric/estimate/lp_driver.h"
#include "core/kernel/services/metric_algebra/density.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/topology/topology.h"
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

namespace dravik::detail {

void fields_to_metric(int64_t* izor, const ReadOnly<Options>& opt, const ReadOnly<Solution>& sol,
                      const ReadOnly<VolumeMesh>& mesh, const HessianHook& hook,
                      const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                      const Stamps& stamps, const Metric& metric, const EdgeWork& edges, int nedge,
                      const ReadOnly<Measures>& meas, const ReadOnly<VertexWork>& wall,
                      const FieldWork& work) {
  auto io = [&opt](int k) { return opt.iopt[k - 1]; };
  auto dp = [&opt](int k) { return opt.dopt[k - 1]; };
  const int np = std::max(*mesh.npoin, 0), nd = std::max(*lines.ndomn, 0);

  double lpnrm = dp(DRAVIK_DOPT_NORM), lpcmp = dp(DRAVIK_DOPT_COMPLEXITY);
  double lperr = dp(DRAVIK_DOPT_ERROR), csurf = dp(DRAVIK_DOPT_CORNER_CORRECTION);
  double usrhmax = dp(DRAVIK_DOPT_HMAX), usrhmin = dp(DRAVIK_DOPT_HMIN);
  double usrgrad = dp(DRAVIK_DOPT_GRADATION);
  const double target = lpcmp;
  int aniso = io(DRAVIK_IOPT_ANISOTROPIC), hestype = io(DRAVIK_IOPT_HESSIAN_METHOD);
  // The largest size ratio of each field's metric: the run's, or the field's own.
  double rmax = dp(DRAVIK_DOPT_MAX_RATIO);
  int doit = 0, nfields = 0, nintersections = 0;

  // The last box is not examined.
  const auto box = dravik::table<3>(sol.lhrbx);
  for (int b = 1; b <= *sol.nhrbx - 1; ++b) {
    if (box(1, b) != kMachConeBox) continue;
    say("  SUPERSONIC MACH CONE-CONTROL ").write();
    break;
  }

  int ndomn_ = nd;
  kro_resethessiandomn(izor, &ndomn_, edges.ledg1);
  const int ndisdom = static_cast<int>(std::count(edges.ledg1, edges.ledg1 + nd, 1));

  say(" fields2met : setting base  ").write();
  std::fill(stamps.base, stamps.base + np, 0);
  const int stamp = ++*stamps.mark;
  int npcor = 0;
  const auto tet = dravik::table(mesh.intmat, mesh.nnode);
  if (ndisdom > 0) {
    dravik::kernel::for_each_live_tet(tet, *mesh.nelem, [&](int e) {
      const int c = meas.coltet[e - 1];
      const bool discarded = c >= 1 && c <= nd && edges.ledg1[c - 1] == 1;
      for (int k = 1; k <= 4; ++k) {
        if (discarded) stamps.pmark[tet(k, e) - 1] = stamp;
        stamps.base[tet(k, e) - 1] = e;
      }
    });
  }
  for (int v = 1; v <= np; ++v)
    if (stamps.pmark[v - 1] == stamp && stamps.base[v - 1] != 0) edges.ledg2[npcor++] = v;

  if (dp(DRAVIK_DOPT_YPLUS) > 0.0 && dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE) > 0.0) {
    const double yplusdis = dp(DRAVIK_DOPT_YPLUS) * dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE);
    (say("  Yplus Hessian discarded distance ") << yplusdis).write();
    for (int v = 1; v <= np; ++v) {
      if (wall.dispw[v - 1] > yplusdis || stamps.pmark[v - 1] == stamp) continue;
      stamps.pmark[v - 1] = stamp;
      edges.ledg2[npcor++] = v;
    }
    dravik::kernel::for_each_live_tet(tet, *mesh.nelem, [&](int e) {
      for (int k = 1; k <= 4; ++k)
        if (stamps.pmark[tet(k, e) - 1] == stamp) {
          stamps.tmark[e - 1] = stamp;
          return;
        }
    });
  }

  // The correction edges live in the free part of inpoed for this call only.
  int room = std::max(edges.medge - nedge, 0), necor = 0, ierro = 0;
  int* corr = edges.inpoed + 2 * static_cast<std::ptrdiff_t>(std::max(nedge, 0));
  getedge3_elvomrk(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, &room, &necor, bnd.lpoib,
                   mesh.intmat, mesh.esuel, stamps.tmark, stamps.mark, corr, edges.ledg3, &ierro);
  (say(" for hessian corrections : necor ") << necor << " npcor " << npcor << " ierro " << ierro)
      .write();

  // A solution has one time level.
  const int nsolu = 1, idiag = 1;
  const double conin[3] = {0.0, 0.0, 0.0};
  // The field's estimate writes the Hessian and the metric of the field into the metric's work
  // and weighs the vertices in the edge work.
  const FieldEstimate est{.unkno = work.field,
                          .grads = work.gradf,
                          .d2dep = metric.hessf,
                          .unggp = metric.mettmp,
                          .d0dep = edges.vedge,
                          .d2dea = edges.vedg1,
                          .grapw = work.grapw,
                          .hespw = work.hespw};
  const HessianCorrection cor{.npcor = npcor, .lpcor = edges.ledg2, .necor = necor, .inpoc = corr};
  const ReadOnly<EdgeWork> edges_read = edges;
  auto field_metric = [&](int ihess) {
    field_lp_metric(opt,
                    {.ihess = ihess,
                     .norm = lpnrm,
                     .error = lperr,
                     .complexity = lpcmp,
                     .hmax = usrhmax,
                     .aniso = aniso,
                     .ratio = rmax},
                    mesh, hook, bnd, lines, stamps, edges_read, nedge, cor, wall, est);
  };
  const auto values = dravik::table(sol.unkno, std::max(*sol.netot, 1));
  for (int i = 1; i <= *sol.nuref; ++i) {
    const int iaref = sol.luref[i - 1];
    if (iaref == kEulerFluxes) {
      say("  Euler-fluxes as adaptation variable").write();
      getmeteuler(&hestype, &lpnrm, &lperr, &lpcmp, &csurf, &usrhmin, &usrhmax, &usrgrad,
                  &mesh.ndimn, &mesh.nnode, &metric.nnmet, &mesh.nconi, &mesh.nconr, sol.netot,
                  mesh.nelem, mesh.npoin, mesh.nboun, mesh.nface, &nedge, mesh.coord, bnd.lpoib,
                  bnd.bconi, bnd.bconr, mesh.intmat, bnd.bface, bnd.lfasu, edges.inpoed, sol.unkno,
                  work.field, work.gradf, metric.hessf, metric.mettmp, edges.vedge, edges.vedg1);
      // The summed absolute flux Hessians are the Hessians this metric is built from; a
      // recovery of `field` would only see the last flux component.
      std::copy(metric.mettmp, metric.mettmp + 6 * static_cast<std::ptrdiff_t>(np), metric.hessf);
      field_metric(KRO_HESS_GIVEN);
    } else {
      if (iaref < 0 && -iaref <= *sol.netot) {
        const double ref = sol.ruref[i - 1];
        const double s = std::fabs(ref) > 0.0 ? 1.0 / ref : 1.0;
        for (int p = 1; p <= np; ++p) work.field[p - 1] = (values(-iaref, p) - ref) * s;
      } else if (iaref < 0 || derived_variable(iaref)) {
        kr_seleun(&mesh.ndimn, &iaref, sol.ntype, sol.neqns, sol.netot, sol.nttur, mesh.npoin,
                  conin, sol.unkno, sol.untur, work.gradf, work.field, &idiag);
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
      field_metric(hestype);
      if (io(DRAVIK_IOPT_VERBOSITY) >= kDebugVerbosity) {
        // Each field replaces what the one before wrote.
        const int ite = 0, one = 1;
        // The writers add ".solb" to the stem dump_name keeps.
        auto stem = [](const char* file) {
          std::string name = dravik::detail::dump_name(file);
          if (!name.empty()) name.resize(name.size() - 5);
          return name;
        };
        if (const std::string n = stem("field.solb"); !n.empty())
          zmfwrtsolite(n.c_str(), &ite, &mesh.ndimn, &one, mesh.npoin, work.field,
                       static_cast<int>(n.size()));
        if (const std::string n = stem("gradiant.solb"); !n.empty())
          zmfwrtvecite(n.c_str(), &ite, &mesh.ndimn, mesh.npoin, work.gradf,
                       static_cast<int>(n.size()));
        if (const std::string n = stem("hessian.solb"); !n.empty())
          zmfwrtmetite(n.c_str(), &ite, &mesh.ndimn, mesh.npoin, metric.hessf,
                       static_cast<int>(n.size()));
        if (const std::string n = stem("metric.solb"); !n.empty())
          zmfwrtmetite(n.c_str(), &ite, &mesh.ndimn, mesh.npoin, metric.mettmp,
                       static_cast<int>(n.size()));
      }
    }
    const auto m = dravik::table<6>(metric.met);
    const auto mf = dravik::table<6>(metric.mettmp);
    for (int p = 1; p <= np; ++p) {
      int iinc = 0;
      intermet3(m.col(p), mf.col(p), m.col(p), &iinc);
    }
    ++nfields;
    ++nintersections;
  }

  if (*sol.nuref >= 2 && target > 0.0) {
    lpcmp = target;
    const double dens =
        metdens(&mesh.ndimn, &mesh.nnode, &metric.nnmet, mesh.npoin, mesh.nelem, mesh.nface,
                mesh.intmat, bnd.bface, bnd.lfasu, mesh.coord, metric.met);
    (say(" dens ") << lpcmp << target).write();
    if (dens > 0.0 && std::isfinite(dens)) {
      const double factor = *mesh.nelem > 0 ? std::pow(lpcmp / dens, 2.0 / 3.0) : lpcmp / dens;
      for (std::ptrdiff_t k = 0; k < 6 * static_cast<std::ptrdiff_t>(np); ++k)
        metric.met[k] *= factor;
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

}  // namespace dravik::detail

extern "C" {

void kr_fields2met(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                   const int* nuref, const int* luref, const double* ruref, const int* nhrbx,
                   const int* lhrbx, const double* chrbx, int* ndimn, const int* nnode,
                   const int* nconi, const int* nconr, const int* nnmet, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, const int* nboun, double* coord, int* intmat, const int* esuel,
                   int* bface, int* lfasu, const int* fsufa, const double* rface, const int* bconi,
                   const double* bconr, const int*, const int* nsurf, const int* ndomn,
                   const int* bsurf, const int* lpoib, int* base, const int*, int* pmark,
                   int* tmark, const int*, int* mark, const int* ntype, const int* neqns,
                   const int* netot, const int* nttur, const double* unkno, const double* untur,
                   double* field, double* gradf, double* hessf, double* met, const double*,
                   const double* vpoin, const double*, const int* medge, const int* nedge,
                   int* inpoed, const int*, int* ledg1, int* ledg2, int* ledg3, double* vedge,
                   double* vedg1, const int*, const int* coltet, const double* dispw,
                   const int* facwp, double* grapw, double* hespw, double* mettmp) {
  dravik::detail::fields_to_metric(
      izor, {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.nuref = nuref,
       .luref = luref,
       .ruref = ruref,
       .nhrbx = nhrbx,
       .lhrbx = lhrbx,
       .chrbx = chrbx,
       .ntype = ntype,
       .neqns = neqns,
       .netot = netot,
       .nttur = nttur,
       .unkno = unkno,
       .untur = untur,
       .field = field,
       .gradf = gradf},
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
      {.npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .coord = coord,
       .intmat = intmat,
       .bface = bface,
       .lfasu = lfasu},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .rface = rface,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf, .bsurf = bsurf, .ndomn = ndomn},
      {.base = base, .pmark = pmark, .tmark = tmark, .mark = mark},
      {.nnmet = *nnmet, .met = met, .hessf = hessf, .mettmp = mettmp},
      {.medge = *medge,
       .inpoed = inpoed,
       .ledg1 = ledg1,
       .ledg2 = ledg2,
       .ledg3 = ledg3,
       .vedge = vedge,
       .vedg1 = vedg1},
      *nedge, {.coltet = coltet}, {.vpoin = vpoin, .dispw = dispw, .facwp = facwp},
      {.field = field, .gradf = gradf, .grapw = grapw, .hespw = hespw});
}

}  // extern "C"
