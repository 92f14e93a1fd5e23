#include "core/kernel/metric/estimate/euler_flux_metric.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/metric/estimate/flow_variables.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "core/kernel/metric/estimate/recovery_detail.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using dravik::detail::say;

// The highest component of unkno a flux reads (the inverse density).
constexpr int kFluxComponents = 10;
// The code under which the fluxes are requested as adaptation variable.
constexpr int kEulerCode = 33;

// u is the state of one vertex, 0-based: u[k - 1] is component k.
double speed2(const double* u) { return u[1] * u[1] + u[2] * u[2] + u[3] * u[3]; }
double enthalpy_flux(const double* u, int m) {
  return u[9] * u[m] * (u[8] + u[4] + 0.5 * speed2(u) * u[9]);
}

struct Flux {
  const char* message;
  double (*value)(const double* u);
};

// The mixed momentum fluxes appear once each: twelve components for the fifteen entries.
constexpr Flux kFluxes[12] = {
    {"  Compute flux rho*u", [](const double* u) { return u[1]; }},
    {"  Compute flux rho*u^2 + p", [](const double* u) { return u[1] * u[1] * u[9] + u[8]; }},
    {"  Compute flux rho*u*v ", [](const double* u) { return u[9] * u[1] * u[2]; }},
    {"  Compute flux rho*u*w ", [](const double* u) { return u[9] * u[1] * u[3]; }},
    {"  Compute flux u(E+p) ", [](const double* u) { return enthalpy_flux(u, 1); }},
    {"  Compute flux rho*v ", [](const double* u) { return u[2]; }},
    {"  Compute flux rho*v^2 + p ", [](const double* u) { return u[2] * u[2] * u[9] + u[8]; }},
    {"  Compute flux rho*v*w  ", [](const double* u) { return u[9] * u[2] * u[3]; }},
    {"  Compute flux v(E+p)  ", [](const double* u) { return enthalpy_flux(u, 2); }},
    {"  Compute flux rho*w  ", [](const double* u) { return u[3]; }},
    {"  Compute flux rho*w^2 + p  ", [](const double* u) { return u[3] * u[3] * u[9] + u[8]; }},
    {"  Compute flux w(E+p)  ", [](const double* u) { return enthalpy_flux(u, 3); }},
};

}  // namespace

extern "C" {

void getmeteuler(const int* ihess, const double*, const double*, const double*, const double*,
                 const double*, const double*, const double*, const int* ndimn, const int*,
                 const int* nnmet, const int*, const int*, const int* netot, const int* nelem,
                 const int* npoin, const int*, const int* nface, const int* nedge,
                 const double* coord, const int* lpoib, const int*, const double*,
                 const int* intmat, const int* bface, const int*, const int* inpoed,
                 const double* unkno, double* field, double* grads, double* d2dep, double* unggp,
                 double* d0dep, double* d2dea) {
  dravik::detail::require_components("GETMETEULER", kEulerCode, kFluxComponents, *netot, 0, 0);
  const int np = std::max(*npoin, 0);
  const auto sol = dravik::table(unkno, *netot);
  const auto hes = dravik::table(d2dep, *nnmet);
  const auto sum = dravik::table(unggp, *nnmet);
  for (int p = 1; p <= np; ++p) std::fill(sum.col(p), sum.col(p) + 6, 0.0);
  const int igrad = 1;
  for (const Flux& flux : kFluxes) {
    say(flux.message).write();
    for (int p = 1; p <= np; ++p) field[p - 1] = flux.value(sol.col(p));
    hessrcvy(ihess, &igrad, ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord, field,
             lpoib, grads, d2dep, d0dep, d2dea);
    // Each flux against its own round-off: a constant or linear one adds nothing.
    if (*ihess != KRO_HESS_GIVEN)
      dravik::detail::clear_roundoff_hessians(*nelem, intmat, *nface, bface, 4, np, coord, field,
                                              *nnmet, d2dep);
    for (int p = 1; p <= np; ++p) {
      double val[3], vec[9];
      eigen3(hes.col(p), val, vec);
      for (double& l : val) l = std::fabs(l);
      getmet3(val, vec, hes.col(p));
      for (int c = 1; c <= 6; ++c) sum(c, p) += hes(c, p);
    }
  }
}

void geteulerfluxes(const int* netot, const double* unkno, double* fx, double* fy, double* fz) {
  dravik::detail::require_components("GETEULERFLUXES", kEulerCode, kFluxComponents, *netot, 0, 0);
  const double* u = unkno;
  const double rho = u[0], vel[3] = {u[1], u[2], u[3]}, p = u[8];
  const double h = p + rho * (0.5 * speed2(u) + u[4] * u[9]);
  double* f[3] = {fx, fy, fz};
  for (int d = 0; d < 3; ++d) {
    f[d][0] = rho * vel[d];
    for (int k = 0; k < 3; ++k) f[d][1 + k] = rho * vel[d] * vel[k] + (k == d ? p : 0.0);
    f[d][4] = vel[d] * h;
  }
}

}  // extern "C"
