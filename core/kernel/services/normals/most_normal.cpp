#include "core/kernel/services/normals/most_normal.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/search/point3.h"

namespace {

using dravik::detail::say;

constexpr int kMaxNormals = 800;
constexpr double kSeenAll = 0.1;  // rad: a mean this close to every normal is kept
constexpr int kMaxIterations = 500;
constexpr double kStill = 1e-4;  // the reference iteration has stopped moving
constexpr double kTie = 1e-6;    // a candidate must beat the best by this much
constexpr double kWorseThanReference = 0.01;

using dravik::detail::cross;
using dravik::detail::dot;
using V3 = dravik::detail::P3;
double length(V3 a) { return std::sqrt(dot(a, a)); }
// a / |a|, or false for the zero vector.
bool unit(V3 a, V3& u) {
  const double l = length(a);
  if (!(l > 0)) return false;
  u = (1.0 / l) * a;
  return true;
}
double angle(V3 a, V3 b) { return std::acos(std::clamp(dot(a, b), -1.0, 1.0)); }

struct Angles : dravik::WorkUse<double> {
  static constexpr char name[] = "MOSTNORMAL ANGLES";
};
struct Weights : dravik::WorkUse<double> {
  static constexpr char name[] = "MOSTNORMAL WEIGHTS";
};

struct Normals {
  const double* p;
  int ld, n;
  V3 operator[](int i) const {
    return dravik::detail::load3(p + static_cast<std::ptrdiff_t>(ld) * i);
  }  // 0-based
  bool mean(V3& m) const {
    V3 s{0, 0, 0};
    for (int i = 0; i < n; ++i) s = s + (*this)[i];
    return unit(s, m);
  }
  // Angles of direction d to every normal into theta; returns their largest, their sum in sum.
  double spread(V3 d, double* theta, double& sum) const {
    double most = 0;
    sum = 0;
    for (int i = 0; i < n; ++i) {
      theta[i] = angle(d, (*this)[i]);
      most = std::max(most, theta[i]);
      sum += theta[i];
    }
    return most;
  }
  // True when every normal but those in skip has d . p >= s - tie. The normal that failed
  // last is tried first: it usually fails again.
  bool all_within(V3 d, double s, int skip0, int skip1, int skip2, int& last_out) const {
    if (last_out >= 0 && last_out != skip0 && last_out != skip1 && last_out != skip2 &&
        dot(d, (*this)[last_out]) < s - kTie)
      return false;
    for (int k = 0; k < n; ++k) {
      if (k == skip0 || k == skip1 || k == skip2) continue;
      if (dot(d, (*this)[k]) < s - kTie) {
        last_out = k;
        return false;
      }
    }
    return true;
  }
};

// The largest angle to the normals that the weighted iteration reaches; converged is false when
// it has no start (normals summing to zero) or runs out of iterations.
double reference_spread(const Normals& nr, double* theta, double* w, bool& converged) {
  converged = true;
  V3 m;
  if (!nr.mean(m)) {
    converged = false;
    return 0;
  }
  double sum = 0;
  double most = nr.spread(m, theta, sum);
  if (most < kSeenAll) return most;
  for (int i = 0; i < nr.n; ++i) w[i] = 1.0 / nr.n;
  for (int it = 0; it < kMaxIterations; ++it) {
    double total = 0;
    for (int i = 0; i < nr.n; ++i) total += (w[i] *= theta[i] / sum);
    V3 g{0, 0, 0}, next;
    if (!(total > 0)) break;
    for (int i = 0; i < nr.n; ++i) g = g + ((w[i] /= total) * nr[i]);
    if (!unit(g, g) || !unit(0.6 * m + 0.4 * g, next)) break;
    most = nr.spread(next, theta, sum);
    if (most < kSeenAll || length(next - m) < kStill) return most;
    m = next;
  }
  converged = false;
  return most;
}

// The exact most-normal direction: the best cap through two normals (axis their bisector) or
// three (axis equidistant from them) that holds all the others; zero when none does.
V3 exact_search(const Normals& nr) {
  const int n = nr.n;
  double best = -1;
  int last_out = -1;
  V3 d{0, 0, 0};
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      V3 c;
      if (!unit(nr[i] + nr[j], c)) continue;
      const double s = dot(c, nr[i]);
      if (s < best || !nr.all_within(c, s, i, j, -1, last_out)) continue;
      best = s + kTie;
      d = c;
    }
  auto apart = [](V3 a) { return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z) >= kTie; };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const V3 dij = nr[i] - nr[j];
      if (!apart(dij)) continue;
      for (int k = j + 1; k < n; ++k) {
        const V3 djk = nr[j] - nr[k];
        if (!apart(djk) || !apart(nr[k] - nr[i])) continue;
        const V3 e = cross(dij, djk);
        if (std::fabs(e.x) <= 1e-12 && std::fabs(e.y) <= 1e-12 && std::fabs(e.z) <= 1e-12) continue;
        V3 t = (1.0 / length(e)) * e;
        if (dot(t, nr[k]) < 0) t = -1.0 * t;
        const double s = dot(t, nr[k]);
        if (s < best || !nr.all_within(t, s, i, j, k, last_out)) continue;
        best = s + kTie;
        d = t;
      }
    }
  return d;
}

void report(int ipoin, double v, V3 d, V3 p) {
  using dravik::ffmt::F;
  using dravik::ffmt::I;
  const std::string line = "  ## POINT " + I(ipoin, 10) + " VISIBILITY " + F(v, 12, 8) +
                           "   PT-NRM. " + F(d.x, 12, 8) + F(d.y, 12, 8) + F(d.z, 12, 8) +
                           "   FA-NRM. " + F(p.x, 12, 8) + F(p.y, 12, 8) + F(p.z, 12, 8);
  say(line.c_str()).write();
}

void mirror(const double* x1, const double* x2, const double* r_, int mnor, int* nnor,
            double* rnorm, const char* who) {
  const V3 r = dravik::detail::load3(r_);
  V3 u = dravik::detail::load3(x2) - dravik::detail::load3(x1);
  if (dot(u, u) > 0) u = (1.0 / length(u)) * u;
  const V3 v = cross(r, u);
  const auto rn = dravik::table<3>(rnorm);
  const int n = *nnor;
  for (int i = 1; i <= n; ++i) {
    if (n + i > mnor) {
      (say("  ## ERROR: ") << who << ": INCREASE MNOR " << mnor).write();
      say("  RECOMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    const V3 a{rn(1, i), rn(2, i), rn(3, i)};
    const V3 m = dot(u, a) * u + dot(v, a) * v - dot(r, a) * r;
    rn(1, n + i) = m.x;
    rn(2, n + i) = m.y;
    rn(3, n + i) = m.z;
  }
  *nnor = 2 * n;
}

}  // namespace

extern "C" {

void mostnormal(const int* ndimn, const int* /*nnode*/, const int* ipoin, const double* /*coop*/,
                const int* nnrmal, const double* rnrmal, double* rnopo, int* ifaer, int* ierro) {
  const int n = *nnrmal;
  rnopo[0] = rnopo[1] = rnopo[2] = 0;
  // The work lists hold 800 normals; a longer list is refused, never written past.
  if (n < 1 || n > kMaxNormals) {
    *ierro = 3;
    return;
  }
  *ierro = 0;
  const Normals nr{rnrmal, *ndimn, n};
  dravik::WorkLease<Angles> theta(kMaxNormals);
  dravik::WorkLease<Weights> w(kMaxNormals);
  bool converged = true;
  const double ref = reference_spread(nr, theta.data(), w.data(), converged);

  V3 d{0, 0, 0}, m;
  double sum = 0;
  if (n == 1)
    d = nr[0];
  else if (nr.mean(m) && nr.spread(m, theta.data(), sum) < kSeenAll)
    d = m;
  else
    d = exact_search(nr);

  double most = 0;
  for (int i = 0; i < n; ++i) {
    const double v = dot(d, nr[i]);
    if (*ipoin == 0) report(*ipoin, v, d, nr[i]);
    if (!(v > 0)) {
      *ierro = 1;
      *ifaer = i + 1;
    }
    most = std::max(most, std::acos(std::clamp(v, -1.0, 1.0)));
  }
  if (most - ref > kWorseThanReference && converged) {
    *ierro = 2;
    return;
  }
  rnopo[0] = d.x;
  rnopo[1] = d.y;
  rnopo[2] = d.z;
}

void addsymnor0(const int* /*nnode*/, const int* /*npoin*/, const double* coord, const int* bfsym,
                const double* rfsym, const int* mnor, int* nnor, double* rnorm) {
  const auto x = dravik::table<3>(coord);
  mirror(x.col(bfsym[0]), x.col(bfsym[1]), rfsym, *mnor, nnor, rnorm, "ADDSYMNOR0");
}

void addsymnor(const int* nnode, const int* /*npoin*/, const int* /*nface*/, const int* bface,
               const double* coord, const double* rface, const int* ifsym, const int* mnor,
               int* nnor, double* rnorm) {
  const auto x = dravik::table<3>(coord);
  const auto bf = dravik::table(bface, *nnode);
  mirror(x.col(bf(1, *ifsym)), x.col(bf(2, *ifsym)), dravik::table<3>(rface).col(*ifsym), *mnor,
         nnor, rnorm, "OPTNORM");
}

}  // extern "C"
