// The metric of several solution fields: each field's Lp metric intersected into the caller's,
// the scaling to the target, the per-field options, the correction lists near walls and in
// discarded domains, the Euler fluxes, and the codes that end the run.
#include "core/kernel/metric/estimate/fields_to_metric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/estimate/euler_flux_metric.h"
#include "core/kernel/services/metric_algebra/density.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/mesh/field_options.h"
#include "core/mesh/mesh_record.h"
#include "field_case.h"
#include "host_jump.h"

using dravik::test::capture_stdout;
using dravik::test::count_after;
using dravik::test::count_before;
using dravik::test::FieldCase;
using dravik::test::host_jump;

namespace {

double smooth_field(const double* p) { return std::exp(2.0 * p[0]) + std::sin(3.0 * p[1]) * p[2]; }
double bump(const double* p) {
  const double dx = p[0] - 0.3, dy = p[1] - 0.6, dz = p[2] - 0.5;
  return std::exp(-10.0 * (dx * dx + dy * dy + dz * dz));
}

// kr_fields2met on a cube, with a mesh record that carries the per-field options.
struct Fields {
  FieldCase c;
  DravikMesh msh{};
  std::vector<int> luref, doref, coltet, ledg1, ledg2, ledg3, lhrbx{0, 0, 0};
  std::vector<double> ruref, unkno, untur{0, 0}, field, gradf, hessf, met, mettmp, vedge, vedg1,
      vpoin;
  std::vector<std::function<double(const double*)>> funs;
  int ntype = 0, neqns = 0, netot = 0, nttur = 0, ndomn = 1, nhrbx = 0;
  std::vector<int> map_ref_dom;  // (reference, flags) per domain

  explicit Fields(int n) : Fields(FieldCase(n)) {}
  explicit Fields(const std::string& mesh) : Fields(FieldCase(mesh)) {}
  explicit Fields(FieldCase fc) : c(std::move(fc)) {
    dravik_NullifyMesh(&msh);
    const size_t np = c.m.npoin;
    coltet.assign(c.m.nelem, 1);
    ledg1.assign(8, 0);
    ledg2.assign(np, 0);
    ledg3.assign(np + 1, 0);
    field.assign(np, 0.0);
    gradf.assign(3 * np, 0.0);
    hessf.assign(6 * np, 0.0);
    mettmp.assign(6 * np, 0.0);
    vedge.assign(np, 0.0);
    vedg1.assign(np, 0.0);
    vpoin.assign(np, 0.0);
    set_metric(1e-6);
    c.grapw.assign(3 * np, 0.0);
    c.hespw.assign(6 * np, 0.0);
  }
  double& dopt(int k) { return c.dopt[k - 1]; }
  // A deleted tetrahedron slot whose stale vertex numbers lie far outside the mesh: every
  // loop over elements must pass over it.
  void add_deleted_slot() {
    c.m.intmat.insert(c.m.intmat.end(), {0, 1 << 28, 1 << 28, 1 << 28});
    c.m.esuel.insert(c.m.esuel.end(), {0, 0, 0, 0});
    ++c.m.nelem;
    c.m.tmark.push_back(0);
    coltet.push_back(2);
  }
  void set_metric(double l) {
    met.assign(6 * static_cast<size_t>(c.m.npoin), 0.0);
    for (int v = 0; v < c.m.npoin; ++v) met[6 * v] = met[6 * v + 3] = met[6 * v + 5] = l;
  }
  // A field given as one more raw component of unkno, code -(its number).
  void add_field(std::function<double(const double*)> f, double ref = 0.0, int code = 0) {
    funs.push_back(std::move(f));
    luref.push_back(code != 0 ? code : -static_cast<int>(funs.size()));
    ruref.push_back(ref);
    doref.push_back(1);
  }
  // unkno from the fields added, unless the test filled it (netot set).
  std::string run(int* code = nullptr) {
    if (netot == 0) {
      netot = static_cast<int>(std::max<size_t>(funs.size(), 1));
      unkno.assign(static_cast<size_t>(netot) * c.m.npoin, 0.0);
      for (int v = 1; v <= c.m.npoin; ++v)
        for (size_t k = 0; k < funs.size(); ++k) unkno[netot * (v - 1) + k] = funs[k](c.m.xyz(v));
    }
    msh.nuref = static_cast<int>(luref.size());
    msh.doref = doref.data();
    if (!map_ref_dom.empty()) {
      msh.MapRefDom = reinterpret_cast<kro_int2*>(map_ref_dom.data());
      msh.mdomn = static_cast<int>(map_ref_dom.size() / 2);
    }
    int64_t* izor = &msh.imsh;
    const int nuref = msh.nuref;
    const int nboun = static_cast<int>(c.bconi.size() / 6), nline = 0;
    int rc = 0;
    const std::string out = capture_stdout([&] {
      rc = host_jump([&] {
        kr_fields2met(izor, &c.nopt, c.iopt.data(), c.dopt.data(), &nuref, luref.data(),
                      ruref.data(), &nhrbx, lhrbx.data(), nullptr, &c.ndimn, &c.nnode, &c.nconi,
                      &c.nconr, &c.nnmet, &c.m.npoin, &c.m.nelem, &c.m.nface, &nboun, &c.m.npoin,
                      &c.m.nelem, &c.m.nface, &nboun, c.m.coord.data(), c.m.intmat.data(),
                      c.m.esuel.data(), c.m.bface.data(), c.m.lfasu.data(), c.m.fsufa.data(),
                      c.rface.data(), c.bconi.data(), c.bconr.data(), &nline, &c.nsurf, &ndomn,
                      c.bsurf.data(), c.lpoib.data(), c.base.data(), nullptr, c.m.pmark.data(),
                      c.m.tmark.data(), c.m.fmark.data(), &c.m.mark, &ntype, &neqns, &netot, &nttur,
                      unkno.data(), untur.data(), field.data(), gradf.data(), hessf.data(),
                      met.data(), nullptr, vpoin.data(), nullptr, &c.medge, &c.nedge,
                      c.inpoed.data(), nullptr, ledg1.data(), ledg2.data(), ledg3.data(),
                      vedge.data(), vedg1.data(), nullptr, coltet.data(), c.dispw.data(),
                      c.facwp.data(), c.grapw.data(), c.hespw.data(), mettmp.data());
      });
    });
    if (code) *code = rc;
    EXPECT_TRUE(code != nullptr || rc == 0) << out;
    return out;
  }
};

bool has_text(const std::string& out, const std::string& what) {
  return out.find(what) != std::string::npos;
}

}  // namespace

TEST(FieldsToMetric, TwoFieldsAreScaledToTheTargetDensity) {
  Fields f(5);
  f.add_deleted_slot();
  f.dopt(DRAVIK_DOPT_COMPLEXITY) = 20000.0;
  f.add_field(smooth_field);
  f.add_field(bump);
  const std::string out = f.run();
  EXPECT_NEAR(f.c.density(f.met), 20000.0, 20000.0 * 1e-6);
  EXPECT_TRUE(has_text(out, " dens ")) << out;
  EXPECT_EQ(count_before(out, "  Solutions fields     "), 2) << out;
  EXPECT_EQ(count_before(out, "  Solutions in time    "), 1) << out;
  EXPECT_EQ(count_before(out, "  Metric-intersections "), 2) << out;
  EXPECT_TRUE(has_text(out, "  Metric(s) computation total cpu\n")) << out;
  for (int v = 0; v < f.c.m.npoin; ++v) EXPECT_GT(getdet3(&f.met[6 * v]), 0.0);
}

TEST(FieldsToMetric, OneFieldIsIntersectedAndNotScaled) {
  Fields f(4);
  f.dopt(DRAVIK_DOPT_COMPLEXITY) = 20000.0;
  f.set_metric(4.0);
  const std::vector<double> met0 = f.met;
  f.add_field(smooth_field);
  const std::string out = f.run();
  EXPECT_FALSE(has_text(out, " dens ")) << out;
  for (int v = 0; v < f.c.m.npoin; ++v) {
    double want[6];
    int iinc = 0;
    intermet3(&met0[6 * v], &f.mettmp[6 * v], want, &iinc);
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(f.met[6 * v + k], want[k]) << v;
  }
  EXPECT_EQ(count_before(out, "  Metric-intersections "), 1) << out;
}

TEST(FieldsToMetric, RawComponentRelativeToItsReference) {
  Fields f(2);
  f.add_field([](const double*) { return 3.0; }, 2.0);
  f.run();
  for (double v : f.field) EXPECT_DOUBLE_EQ(v, 0.5);
  Fields g(2);
  g.add_field([](const double* p) { return p[0]; }, 0.0);
  g.run();
  for (int v = 1; v <= g.c.m.npoin; ++v) EXPECT_DOUBLE_EQ(g.field[v - 1], g.c.m.xyz(v)[0]);
}

TEST(FieldsToMetric, NoFieldOrASwitchedOffFieldLeavesTheMetric) {
  Fields f(2);
  f.dopt(DRAVIK_DOPT_COMPLEXITY) = 5000.0;
  const std::vector<double> met0 = f.met;
  std::string out = f.run();
  EXPECT_EQ(f.met, met0);
  EXPECT_EQ(count_before(out, "  Solutions fields     "), 0) << out;
  EXPECT_EQ(count_before(out, "  Solutions in time    "), 1) << out;
  EXPECT_EQ(count_before(out, "  Metric-intersections "), 0) << out;

  f.add_field(smooth_field);
  f.doref[0] = 0;
  out = f.run();
  EXPECT_EQ(f.met, met0);
  EXPECT_TRUE(has_text(out, " is skipped \n")) << out;
  EXPECT_EQ(count_before(out, "  Solutions fields     "), 0) << out;
}

TEST(FieldsToMetric, PerFieldComplexityReplacesTheGlobalOne) {
  Fields f(4);
  f.dopt(DRAVIK_DOPT_COMPLEXITY) = 20000.0;
  std::vector<double> rcref{700.0};
  f.msh.rcref = rcref.data();
  f.add_field(smooth_field);
  f.run();
  // Intersected with a negligible metric: the field's own complexity.
  EXPECT_NEAR(f.c.density(f.met), 700.0, 700.0 * 1e-3);
}

TEST(FieldOptions, OwnValuesReplaceTheGlobalOnes) {
  DravikMesh msh{};
  dravik_NullifyMesh(&msh);
  std::vector<double> rc{-1, 900}, re{0.5, -1}, hmax{-1, 2}, lp{0.5, 3};
  std::vector<int> act{1, 0};
  msh.nuref = 2;
  msh.rcref = rc.data();
  msh.reref = re.data();
  msh.hmaxref = hmax.data();
  msh.lpref = lp.data();
  msh.doref = act.data();
  struct Out {
    double cmp = 10, err = 20, p = 2, hmax = 30, hmin = 40, rmax = 50;
    int doit = -7;
  };
  auto ask = [&](int64_t* izor, int ifld) {
    Out o;
    kro_fields2metoptions(izor, &ifld, &o.cmp, &o.err, &o.p, &o.hmax, &o.hmin, &o.rmax, &o.doit);
    return o;
  };
  Out o = ask(&msh.imsh, 1);
  EXPECT_EQ(o.cmp, 10);
  EXPECT_EQ(o.err, 0.5);
  EXPECT_EQ(o.p, 2);  // below 1: none of its own
  EXPECT_EQ(o.hmax, 30);
  EXPECT_EQ(o.hmin, 40);  // absent array
  EXPECT_EQ(o.doit, 1);
  o = ask(&msh.imsh, 2);
  EXPECT_EQ(o.cmp, 900);
  EXPECT_EQ(o.p, 3);
  EXPECT_EQ(o.hmax, 2);
  EXPECT_EQ(o.doit, 0);
  for (int ifld : {0, 3}) EXPECT_EQ(ask(&msh.imsh, ifld).doit, -7) << ifld;
  int64_t none = 0;
  EXPECT_EQ(ask(&none, 1).doit, -7);
}

TEST(FieldsToMetric, UnsupportedVariablesEndWithTheUsageCode) {
  struct Case {
    int code, netot;
    const char* line;
  };
  const Case cases[] = {
      {40, 1, "  ## ERROR: VARIABLE "},
      {31, 1, " NOT IMPLEDMENTED FOR ANISO. ADAPT.\n"},
      {-3, 1, "  ## ERROR:  KR_SELEUN: NTYPE  "},  // past the components: a derived variable
      {33, 1, "  ## ERROR: GETMETEULER: VARIABLE "},
  };
  for (const Case& k : cases) {
    Fields f(2);
    f.add_field(smooth_field, 0.0, k.code);
    int code = 0;
    const std::string out = f.run(&code);
    EXPECT_EQ(code, 15) << k.code;
    EXPECT_TRUE(has_text(out, k.line)) << out;
  }
}

TEST(FieldsToMetric, WallBandListsTheVerticesNearTheWall) {
  Fields f(4);
  f.add_deleted_slot();
  f.dopt(DRAVIK_DOPT_YPLUS) = 1e-5;
  f.dopt(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE) = 50.0;  // 5e-4: the wall z = 0 itself
  f.add_field(bump);
  const std::string out = f.run();
  EXPECT_TRUE(has_text(out, "  Yplus Hessian discarded distance ")) << out;
  EXPECT_EQ(count_after(out, " npcor "), 25) << out;
  EXPECT_GT(count_after(out, "necor "), 0) << out;
  EXPECT_EQ(count_after(out, " ierro "), 0) << out;
  // The wall Hessians were rebuilt from the vertices above them, not left null.
  for (int v = 1; v <= f.c.m.npoin; ++v) {
    if (f.c.m.xyz(v)[2] != 0.0) continue;
    double sum = 0;
    for (int k = 0; k < 6; ++k) sum += std::fabs(f.hessf[6 * (v - 1) + k]);
    EXPECT_GT(sum, 0.0) << v;
    EXPECT_TRUE(std::isfinite(sum)) << v;
  }
  EXPECT_GT(f.c.nedge, 0);
}

TEST(FieldsToMetric, DiscardedDomainHasNullHessians) {
  Fields f(4);
  f.ndomn = 2;
  f.map_ref_dom = {1, 0, 2, 1};  // the second domain discards its Hessian
  for (int e = 1; e < f.c.m.nelem; ++e) {
    double x = 0;
    for (int k = 1; k <= 4; ++k) x += f.c.m.xyz(f.c.m.tet(k, e))[0] / 4;
    f.coltet[e - 1] = x > 0.5 ? 2 : 1;
  }
  f.add_deleted_slot();
  f.add_field(bump);
  const std::string out = f.run();
  // No wall band: the vertices are listed, no element is, so there is no edge to rebuild them.
  EXPECT_EQ(count_after(out, " for hessian corrections : necor "), 0) << out;
  int nlisted = 0;
  for (int v = 1; v <= f.c.m.npoin; ++v) {
    if (f.c.m.xyz(v)[0] < 0.5) continue;
    ++nlisted;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f.hessf[6 * (v - 1) + k], 0.0) << v;
  }
  EXPECT_EQ(count_after(out, " npcor "), nlisted) << out;
}

namespace {

// A compressible state at every vertex: density, momentum, energy, pressure, 1/rho, gamma.
void flow_state(Fields& f, const std::function<void(const double* p, double* u)>& state) {
  f.netot = 11;
  f.ntype = 3;
  f.unkno.assign(11 * static_cast<size_t>(f.c.m.npoin), 0.0);
  for (int v = 1; v <= f.c.m.npoin; ++v) {
    double* u = &f.unkno[11 * (v - 1)];
    state(f.c.m.xyz(v), u);
    u[9] = 1.0 / u[0];
    u[10] = 1.4;
  }
}

}  // namespace

TEST(EulerFluxMetric, UniformFlowHasNoFluxHessian) {
  Fields f(3);
  flow_state(f, [](const double*, double* u) {
    u[0] = 1.2, u[1] = 0.5, u[2] = 0.1, u[3] = 0.0, u[4] = 2.0, u[8] = 1.0;
  });
  f.add_field(nullptr, 0.0, 33);
  const std::string out = f.run();
  EXPECT_TRUE(has_text(out, "  Euler-fluxes as adaptation variable\n")) << out;
  EXPECT_TRUE(has_text(out, "  Compute flux w(E+p)  \n")) << out;
  EXPECT_TRUE(has_text(out, "     Constant or linear field detected ")) << out;
  for (double h : f.hessf) EXPECT_NEAR(h, 0.0, 1e-9);
}

// On a real mesh the recovered flux Hessians of a uniform flow are round-off: the metric is
// the bound one.
TEST(EulerFluxMetric, UniformFlowOnARealMeshGivesTheBoundMetric) {
  Fields f("part.mesh");
  flow_state(f, [](const double*, double* u) {
    u[0] = 1.2, u[1] = 0.5, u[2] = 0.1, u[3] = -0.3, u[4] = 2.0, u[8] = 1.0;
  });
  f.dopt(DRAVIK_DOPT_HMAX) = 0.5;
  f.dopt(DRAVIK_DOPT_COMPLEXITY) = 20000.0;
  f.add_field(nullptr, 0.0, 33);
  const std::string out = f.run();
  EXPECT_TRUE(has_text(out, "     Constant or linear field detected ")) << out;
  for (int v = 0; v < f.c.m.npoin; ++v) {
    const double want[6] = {4, 0, 0, 4, 0, 4};
    for (int s = 0; s < 6; ++s) ASSERT_EQ(f.mettmp[6 * v + s], want[s]) << v;
  }
}

TEST(EulerFluxMetric, SumOfAbsoluteFluxHessiansIsPositiveSemiDefinite) {
  FieldCase c(4);
  const int np = c.m.npoin, netot = 11, ihess = 1;
  std::vector<double> unkno(11 * static_cast<size_t>(np)), field(np), grads(3 * np), d2dep(6 * np),
      unggp(6 * np, -1.0), d0dep(np), d2dea(np);
  for (int v = 1; v <= np; ++v) {
    const double* p = c.m.xyz(v);
    double* u = &unkno[11 * (v - 1)];
    u[0] = 1.0 + 0.3 * p[0] * p[0];
    u[1] = std::sin(2 * p[1]), u[2] = p[0] * p[2], u[3] = 0.2;
    u[4] = 2.0 + p[1], u[8] = 1.0 + p[2] * p[2], u[9] = 1.0 / u[0];
  }
  const double zero = 0;
  const int nboun = static_cast<int>(c.bconi.size() / 6);
  capture_stdout([&] {
    getmeteuler(&ihess, &zero, &zero, &zero, &zero, &zero, &zero, &zero, &c.ndimn, &c.nnode,
                &c.nnmet, &c.nconi, &c.nconr, &netot, &c.m.nelem, &np, &nboun, &c.m.nface, &c.nedge,
                c.m.coord.data(), c.lpoib.data(), c.bconi.data(), c.bconr.data(), c.m.intmat.data(),
                c.m.bface.data(), c.m.lfasu.data(), c.inpoed.data(), unkno.data(), field.data(),
                grads.data(), d2dep.data(), unggp.data(), d0dep.data(), d2dea.data());
  });
  double biggest = 0;
  for (int v = 0; v < np; ++v) {
    double val[3], vec[9];
    eigen3(&unggp[6 * v], val, vec);
    biggest = std::max(biggest, val[2]);
    EXPECT_GE(val[0], -1e-9 * std::max(1.0, val[2])) << v;
  }
  EXPECT_GT(biggest, 0.0);
  // The field holds the last flux component, w (rho E + p).
  const double* u = &unkno[11 * 5];
  EXPECT_DOUBLE_EQ(
      field[5],
      u[9] * u[3] * (u[8] + u[4] + 0.5 * (u[1] * u[1] + u[2] * u[2] + u[3] * u[3]) * u[9]));
}

TEST(EulerFluxMetric, FieldsToMetricBuildsTheMetricFromTheSummedHessians) {
  Fields f(4);
  flow_state(f, [](const double* p, double* u) {
    u[0] = 1.0 + 0.5 * std::exp(-8 * (p[0] - 0.5) * (p[0] - 0.5));
    u[1] = 0.8, u[2] = 0.0, u[3] = 0.0, u[4] = 2.0, u[8] = 1.0;
  });
  f.dopt(DRAVIK_DOPT_COMPLEXITY) = 3000.0;
  f.add_field(nullptr, 0.0, 33);
  f.run();
  // Only rho u^2 + p and u(E + p) vary, both along x: the metric refines x only.
  for (int v = 0; v < f.c.m.npoin; ++v) {
    const double* m = &f.mettmp[6 * v];
    EXPECT_GE(m[0], m[3] * (1 - 1e-9)) << v;
    EXPECT_GT(getdet3(m), 0.0) << v;
  }
  EXPECT_NEAR(f.c.density(f.mettmp), 3000.0, 3.0);
}
