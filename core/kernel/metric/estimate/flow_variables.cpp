#include "core/kernel/metric/estimate/flow_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"

namespace {

namespace ffmt = dravik::ffmt;
using dravik::detail::say;

constexpr double kTiny = 1e-12;

// The lines of a variable that cannot be had, then the usage exit. The lines are written by
// `lines`, whose strings are gone before the exit leaves the frames.
template <class Lines>
[[noreturn]] void fail(Lines&& lines) {
  lines();
  std::fflush(stdout);
  dravik_invalidusage();
  __builtin_unreachable();
}

[[noreturn]] void fail(const char* first, const char* second) {
  fail([&] {
    say(first).write();
    if (second != nullptr) say(second).write();
  });
}

[[noreturn]] void undefined(const char* routine, int iuref) {
  fail([&] {
    (say((std::string("  ## ERROR: ") + routine + ": IUREF=").c_str()) << iuref).write();
    say("  undefined ==> stopped").write();
  });
}

// One derived variable: the components it reads, its announcement and its file.
struct Variable {
  int need, turb;
  const char* line1;
  const char* line2;
  const char* file;
};

// Compressible variables 1 to 13; need 0 marks the variables that are not available.
constexpr Variable kCompressible[13] = {
    {1, 0, "  Density variable selected for adaptation", nullptr, "density.solb"},
    {10, 0, "  Norm of velocity selected for adaptation", nullptr, "vit.solb"},
    {10, 0, "  Energy variable selected for adaptation", nullptr, "eint.solb"},
    {9, 0, "  Pressure variable selected for adaptation", nullptr, "pres.solb"},
    {11, 0, "  Entropy variable selected for adaptation", nullptr, "entr.solb"},
    {11, 0, "  Mach variable selected for adaptation", nullptr, "mach.solb"},
    {10, 0, "  Temperature variable selected for adaptation", nullptr, "temper.solb"},
    {0, 0, nullptr, nullptr, nullptr},
    {0, 1, "  Turbulence (k) variable ", "  selected for adaptation", "turk.solb"},
    {0, 2, "  Turbulence (epsilon) variable", " selected for adaptation", "tureps.solb"},
    {0, 2, "  K-e turbulence variable ", " selected for adaptation", "turke.solb"},
    {0, 0, nullptr, nullptr, nullptr},
    {11, 0, "  Local speed of sound variable", " selected for adaptation", "ssound.solb"},
};

// Components read by the incompressible variables 1 to 12 (flow, turbulence).
constexpr int kIncompressibleNeed[12][2] = {{0, 0}, {4, 0}, {5, 0}, {1, 0}, {0, 0}, {0, 0},
                                            {5, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 2}, {0, 0}};

// The turbulence variables 9 (k), 10 (epsilon) and 11 (k^2 / epsilon) at vertex p of
// untur(nttur, *).
double turbulence(int var, const double* untur, int nttur, int p) {
  const auto tur = dravik::table(untur, nttur);
  if (var == 9) return tur(1, p);
  if (var == 10) return tur(2, p);
  return tur(1, p) * tur(1, p) / std::max(kTiny, tur(2, p));
}

// ucomp(p) = value(u, p, curl) at every vertex p: u its flow state (u[k - 1] is component k)
// and curl its column of curlp.
template <class Value>
void each_vertex(int ndimn, int netot, int npoin, const double* unkno, double* curlp, double* ucomp,
                 Value&& value) {
  const auto sol = dravik::table(unkno, netot);
  const auto curl = dravik::table(curlp, ndimn);
  for (int p = 1; p <= npoin; ++p) ucomp[p - 1] = value(sol.col(p), p, curl.col(p));
}

double speed2(const double* u) { return u[1] * u[1] + u[2] * u[2] + u[3] * u[3]; }

void velocity(int ndimn, double scale, const double* u, double* curl) {
  for (int c = 0; c < std::min(ndimn, 3); ++c) curl[c] = scale * u[1 + c];
}

std::string range_line(const char* what, int iuref, double a) {
  return std::string(what) + ffmt::I(iuref, 4) + " = " + ffmt::E(a, 15, 4);
}

}  // namespace

namespace dravik::detail {

void require_components(const char* routine, int code, int need, int netot, int turb, int nttur) {
  if (need <= netot && turb <= nttur) return;
  fail([&] {
    (say((std::string("  ## ERROR: ") + routine + ": VARIABLE ").c_str())
     << code << " NEEDS " << need << " FLOW AND " << turb << " TURBULENCE COMPONENTS, SOLUTION HAS "
     << netot << nttur)
        .write();
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_compunk(const int* ndimn, const int*, const int* netot, const int* nttur, const int* iuref,
                const int* npoin, const double*, const double* unkno, const double* untur,
                double* curlp, double* ucomp, const int* idiag) {
  const int var = *iuref;
  if (var < 1 || var > 13) undefined("KR_COMPUNK", var);
  if (var == 8) fail("  ## ERROR: KR_COMPUNK: VORTICITY VARIABLE ", "  NOT YET IMPLEMENTED ");
  if (var == 12)
    fail("  ## ERROR: KR_COMPUNK: SMAGORINSKY TURBULENT ",
         "   VISCOSITY VARIABLE NOT YET IMPLEMENTED ");
  const Variable& v = kCompressible[var - 1];
  dravik::detail::require_components("KR_COMPUNK", var, v.need, *netot, v.turb, *nttur);
  each_vertex(*ndimn, *netot, *npoin, unkno, curlp, ucomp,
              [&](const double* u, int p, double* curl) {
                auto uk = [u](int k) { return u[k - 1]; };
                switch (var) {
                  case 1:
                    return uk(1);
                  case 2:
                    velocity(*ndimn, uk(10), u, curl);
                    return std::sqrt(speed2(u)) * uk(10);
                  case 3:
                    return uk(5) * uk(10);
                  case 4:
                    return uk(9);
                  case 5:
                    return uk(9) * std::pow(uk(10), uk(11));
                  case 6:
                    return std::sqrt(speed2(u) / std::max(kTiny, uk(11) * uk(1) * uk(9)));
                  case 7:
                    return uk(9) * uk(10);
                  case 13:
                    return std::sqrt(uk(11) * uk(9) * uk(10));
                  default:
                    return turbulence(var, untur, *nttur, p);
                }
              });
  if (*idiag >= 1) {
    say(v.line1).write();
    if (v.line2 != nullptr) say(v.line2).write();
  }
  if (*idiag >= 2) {
    const int one = 1;
    zmfwrtsol(v.file, ndimn, &one, npoin, ucomp, static_cast<int>(std::strlen(v.file)));
  }
}

void kr_incounk(const int* ndimn, const int*, const int* netot, const int* nttur, const int* iuref,
                const int* npoin, const double* unkno, const double* untur, double* curlp,
                double* ucomp, const int*) {
  const int var = *iuref;
  if (var < 1 || var > 12) undefined("KR_INCOUNK", var);
  switch (var) {
    case 1:
      fail("  ## ERROR: KR_INCOUK: DENSITY UNDEFINED ", nullptr);
    case 5:
      fail("  ## ERROR: KR_INCOUK: ENTROPY UNDEFINED ", nullptr);
    case 6:
      fail("  ## ERROR: KR_INCOUK: MACH NUMBER UNDEFINED ", nullptr);
    case 8:
      fail("  ## ERROR: KR_INCOUK: VORTICITY VARIABLE ", "  NOT YET IMPLEMENTED ");
    case 12:
      fail("  ## ERROR: KR_INCOUK: SMAGORINSKY TURBULENT",
           "  VISCOSITY VARIABLE NOT YET IMPLEMENTED ");
    default:
      break;
  }
  dravik::detail::require_components("KR_INCOUNK", var, kIncompressibleNeed[var - 1][0], *netot,
                                     kIncompressibleNeed[var - 1][1], *nttur);
  each_vertex(*ndimn, *netot, *npoin, unkno, curlp, ucomp,
              [&](const double* u, int p, double* curl) {
                auto uk = [u](int k) { return u[k - 1]; };
                switch (var) {
                  case 2:
                    velocity(*ndimn, 1.0, u, curl);
                    return std::sqrt(speed2(u));
                  case 3:
                  case 7:
                    return uk(5);
                  case 4:
                    return uk(1);
                  default:
                    return turbulence(var, untur, *nttur, p);
                }
              });
}

void kr_seleun(const int* ndimn, const int* iaref, const int* ntype, const int* neqns,
               const int* netot, const int* nttur, const int* npoin, const double* conin,
               const double* unkno, const double* untur, double* curlp, double* ucomp,
               const int* idiag) {
  // The remainder keeps the sign of the code, so a negative code names no variable.
  const int iuref = *iaref % 100;
  if (*ntype == 2)
    kr_incounk(ndimn, neqns, netot, nttur, &iuref, npoin, unkno, untur, curlp, ucomp, idiag);
  else if (*ntype >= 3 && *ntype <= 6)
    kr_compunk(ndimn, neqns, netot, nttur, &iuref, npoin, conin, unkno, untur, curlp, ucomp, idiag);
  else
    fail([&] {
      (say("  ## ERROR:  KR_SELEUN: NTYPE  ") << *ntype).write();
      say("  undefined ==> stopped").write();
    });

  const int np = std::max(*npoin, 0);
  double umin = 0.0, umax = 0.0;
  rmimav(&np, &umin, &umax, ucomp);
  std::printf("%s%s\n", range_line("  min/max values for iuref= ", iuref, umin).c_str(),
              ffmt::E(umax, 15, 4).c_str());
  if (*iaref <= 100) return;
  double sum = 0.0;
  radv(&np, &sum, ucomp);
  const double umean = np > 0 ? sum / np : 0.0;
  std::printf("%s\n", range_line("  mean value for iuref= ", iuref, umean).c_str());
  const double shift = -umean;
  radcv(&np, ucomp, ucomp, &shift);
  if (*iaref <= 200) return;
  const double scale = 1.0 / std::max(kTiny, std::fabs(umean));
  rmucv(&np, ucomp, ucomp, &scale);
}

}  // extern "C"
