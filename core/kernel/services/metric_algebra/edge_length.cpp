#include "core/kernel/services/metric_algebra/edge_length.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/metric_detail.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/element_geometry.h"

namespace {

using dravik::detail::packed_quadratic;
using dravik::detail::say;

// An unknown law leaves the length undefined: the run cannot measure its edges. The line is a
// temporary, so nothing owned is left in this frame when the exit jumps.
[[noreturn]] void wrong_law(const char* line, int law) {
  (say(line) << law).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_METRIC);
}

}  // namespace

namespace dravik::detail {

// One end of length 0 gives 0; the tolerance is relative to the first end.
double log_mean(double l1, double l2) {
  if (std::fabs(l1 - l2) <= 1e-6 * l1) return l1;
  if (l1 == 0.0 || l2 == 0.0) return 0.0;
  return (l1 - l2) / std::log(l1 / l2);
}

}  // namespace dravik::detail

namespace {

using dravik::detail::log_mean;

// The length by law from the end lengths l1, l2 and their squares q1, q2.
double by_law(double l1, double l2, double q1, double q2, int law, const char* wrong_line) {
  if (law <= 1) return log_mean(l1, l2);
  if (law == 2) return 0.5 * (l1 + l2);
  if (law == 3) return (l1 + l2 + 4.0 * std::sqrt(0.5 * (q1 + q2))) / 6.0;
  wrong_law(wrong_line, law);
}

constexpr const char* kWrongLaw = "  ## ERROR: GETLENEDG: WRONG DISTANCE FUNCTION ";

// getlenedg and its twins: squared end lengths clamped at 0.
double clamped_length(const double* x, const double* met1, const double* met2, int law,
                      const char* wrong_line) {
  const double q1 = std::max(0.0, packed_quadratic(met1, x));
  const double q2 = std::max(0.0, packed_quadratic(met2, x));
  return by_law(std::sqrt(q1), std::sqrt(q2), q1, q2, law, wrong_line);
}

void print_vector(const char* label, const double* x) {
  (say(label) << x[0] << x[1] << x[2]).write();
}

// Largest sqrt(lambda_k) |v_k . x| over the eigenpairs of met.
double linf_length(const double* x, const double* met) {
  double val[3], vec[9];
  eigen3(met, val, vec);
  double l = 0.0;
  for (int k = 0; k < 3; ++k)
    l = std::max(l, std::sqrt(val[k]) * std::fabs(dravik::detail::dot3(vec + 3 * k, x)));
  return l;
}

}  // namespace

extern "C" {

double getlenedg(const double* x, const double* met1, const double* met2, const int* idist) {
  return clamped_length(x, met1, met2, *idist, kWrongLaw);
}

double getlenedg3(const double* x1, const double* met1, const double* x2, const double* met2,
                  const int* idist) {
  double x[3];
  dravik::detail::diff3(x1, x2, x);
  return getlenedg(x, met1, met2, idist);
}

double getlenedgquiet(const double* x1, const double* met1, const double* x2, const double* met2,
                      const int* idist) {
  double x[3];
  dravik::detail::diff3(x2, x1, x);
  return clamped_length(x, met1, met2, *idist,
                        "  ## ERROR: GETLENEDGQUIET: WRONG DISTANCE FUNCTION ");
}

double getlenedg4(const double* x1, const double* met1, const double* x2, const double* met2,
                  double* lm1, double* lm2) {
  double x[3];
  dravik::detail::diff3(x1, x2, x);
  *lm1 = std::sqrt(packed_quadratic(met1, x));
  *lm2 = std::sqrt(packed_quadratic(met2, x));
  return log_mean(*lm1, *lm2);
}

double getlenedgfull(const double* x, const double* met1, const double* met2, double* lm1,
                     double* lm2, const int* idist) {
  const double q1 = packed_quadratic(met1, x), q2 = packed_quadratic(met2, x);
  *lm1 = q1;
  *lm2 = q2;
  if (q1 <= 0.0 || q2 <= 0.0) {
    say("  ## ERROR: GETLENEDGFULL: NULL LENGTH IN THE METRIC ").write();
    (say("            ( tx Met x <= 0)") << q2 << q1).write();
    (say("  Met ") << met1[0] << met1[1] << met1[2] << met1[3] << met1[4] << met1[5]).write();
    print_vector("  x   ", x);
    *lm1 = *lm2 = 0.0;
    return 0.0;
  }
  *lm1 = std::sqrt(q1);
  *lm2 = std::sqrt(q2);
  return by_law(*lm1, *lm2, q1, q2, *idist, kWrongLaw);
}

double getlenedg2(const int*, const double* coord, const double* met, const int* ipoi1,
                  const int* ipoi2, double* bary, int* ierro) {
  const auto crd = dravik::table<3>(coord);
  const auto mt = dravik::table<6>(met);
  double x[3];
  dravik::detail::diff3(crd.col(*ipoi2), crd.col(*ipoi1), x);
  const double q1 = packed_quadratic(mt.col(*ipoi1), x);
  const double q2 = packed_quadratic(mt.col(*ipoi2), x);
  if (q1 <= 0.0 || q2 <= 0.0) {
    const bool first = q1 <= 0.0;
    say("  ## ERROR: GETLENEDG2: NULL LENGTH IN THE METRIC ").write();
    (say("            ( tx Met x <= 0)") << (first ? q1 : q2)).write();
    printmetric("Met", mt.col(first ? *ipoi1 : *ipoi2), 3);
    print_vector("  x   ", x);
    *bary = 0.0;
    *ierro = 1;
    return 0.0;
  }
  const double l1 = std::sqrt(q1), l2 = std::sqrt(q2);
  *ierro = 0;
  if (std::fabs(l1 - l2) <= 1e-6 * l1) {
    *bary = 1.0 - 1.0 / l1;
    return l1;
  }
  const double lg = std::log(l1 / l2);
  // Where the metric distance from ipoi1 reaches 1 under the geometric law, if it does.
  if (lg < l1) {
    *bary = 1.0 - std::log(l1 / (l1 - lg)) / lg;
  } else {
    *bary = 0.0;
    *ierro = 1;
  }
  return (l1 - l2) / lg;
}

void aniso2iso(const int* nnmet, const int* npoin, double* met) {
  auto mt = dravik::table(met, *nnmet);
  for (int ip = 1; ip <= *npoin; ++ip) {
    double val[3], vec[9];
    eigen3(mt.col(ip), val, vec);
    double lbd = std::max({std::fabs(val[0]), std::fabs(val[1]), std::fabs(val[2])});
    sethmax3(mt.col(ip), &lbd);
  }
}

void map2linf(const double* x, const double* met1, const double* met2, double* lm1, double* lm2) {
  *lm1 = linf_length(x, met1);
  *lm2 = linf_length(x, met2);
}

}  // extern "C"
