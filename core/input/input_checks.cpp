#include "core/input/input_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/meshdb/meshdb.h"

namespace dravik::detail {

namespace {

// A pivot below this share of its diagonal entry means extreme eigenvalues more than 1e13
// apart (sizes more than 3e6 apart): no usable size in some direction, or a sign that rounding
// decides.
constexpr double kPivotMargin = 1e-13;
// Six times the volume against the longest edge cubed (0.707 for the regular tetrahedron).
constexpr double kFlatShare = 1e-12;

// The first input number whose record entry is bad, through a map input -> record (1-based),
// when the map is a permutation of 1..n; fallback (the record's own number) otherwise.
template <class Bad>
int first_in_input_order(const int* map, int n, Bad bad, int fallback) {
  if (map == nullptr) return fallback;
  std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const int r = map[i];
    if (r < 1 || r > n || seen[r]) return fallback;
    seen[r] = 1;
  }
  for (int i = 1; i <= n; ++i)
    if (bad(map[i - 1])) return i;
  return fallback;
}

void say(const char* fmt, auto... args) {
  std::fflush(stdout);
  std::fprintf(stderr, fmt, args...);
}

}  // namespace

bool usable_metric(const double* met) {
  for (int c = 0; c < 6; ++c)
    if (!std::isfinite(met[c])) return false;
  const double a = met[0], b = met[1], c = met[2], d = met[3], e = met[4], f = met[5];
  if (!(a > 0.0) || !(d > 0.0) || !(f > 0.0)) return false;
  // The pivots of the symmetric elimination (all positive exactly for a positive definite
  // matrix), each against its diagonal entry: that ratio is at least the ratio of the extreme
  // eigenvalues, and rounding moves it by a few ulps only.
  const double s22 = d - b * (b / a), s23 = e - b * (c / a), s33 = f - c * (c / a);
  if (!(s22 > kPivotMargin * d)) return false;
  const double p3 = s33 - s23 * (s23 / s22);
  return p3 > kPivotMargin * f;
}

void refuse_unusable_metric(const DravikMesh* msh, int first, int last) {
  const DravikMesh& m = *msh;
  if (m.usrmet1 == nullptr) return;
  first = std::max(first, 1);
  last = std::min(last, m.npoin);
  int nbad = 0, internal = 0;
  for (int ip = first; ip <= last; ++ip)
    if (!usable_metric(m.usrmet1[ip - 1]) && nbad++ == 0) internal = ip;
  if (nbad == 0) return;
  const int named = first_in_input_order(
      m.lpoin, m.npoin,
      [&](int ip) { return ip >= first && ip <= last && !usable_metric(m.usrmet1[ip - 1]); },
      internal);
  const double* r = m.usrmet1[internal - 1];
  if (named != internal) {
    // The input numbering named the first one; show that one's values.
    r = m.usrmet1[m.lpoin[named - 1] - 1];
  }
  say("  ## ERROR: DRAVIK: METRIC OF VERTEX %d IS NOT FINITE AND POSITIVE DEFINITE \n", named);
  say("  METRIC %lg %lg %lg %lg %lg %lg \n", r[0], r[1], r[2], r[3], r[4], r[5]);
  if (nbad > 1) say("  %d VERTICES HAVE AN INVALID METRIC \n", nbad);
  raise_exit(DRAVIK_EXIT_METRIC);
}

void refuse_unusable_tetrahedra(const DravikMesh* msh) {
  const DravikMesh& m = *msh;
  if (m.nelem < 1 || m.intmat == nullptr || m.coord == nullptr) return;
  enum Verdict { kSound, kFlat, kInverted };
  auto verdict = [&](int ie) {
    const int* v = m.intmat[ie - 1];
    if (v[0] < 1) return kSound;  // a deleted slot
    double vol = 0.0;
    int iroff = 0;
    chkvoltet(&m.ndimn, &m.nnode, &m.npoin, &m.coord[0][0], v, &vol, &iroff);
    double lmax = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 4; ++j) {
        const double* p = m.coord[v[i] - 1];
        const double* q = m.coord[v[j] - 1];
        const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        lmax = std::max(lmax, dx * dx + dy * dy + dz * dz);
      }
    lmax = std::sqrt(lmax);
    if (iroff != 0 || !(std::fabs(vol) > kFlatShare * lmax * lmax * lmax)) return kFlat;
    return vol < 0.0 ? kInverted : kSound;
  };
  int nflat = 0, ninv = 0, flat_at = 0, inv_at = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    const Verdict w = verdict(ie);
    if (w == kFlat && nflat++ == 0) flat_at = ie;
    if (w == kInverted && ninv++ == 0) inv_at = ie;
  }
  if (nflat == 0 && ninv == 0) return;
  const Verdict worst = nflat > 0 ? kFlat : kInverted;
  // The first in input order: the smallest input line among them (split hybrid elements have
  // none and come after every input line).
  int pick = nflat > 0 ? flat_at : inv_at;
  if (m.leold != nullptr) {
    auto line = [&](int ie) {
      const int l = m.leold[ie - 1];
      return l > 0 ? static_cast<long long>(l) : static_cast<long long>(m.nelem) + ie;
    };
    for (int ie = 1; ie <= m.nelem; ++ie)
      if (line(ie) < line(pick) && verdict(ie) == worst) pick = ie;
  }
  const int named = m.leold != nullptr && m.leold[pick - 1] > 0 ? m.leold[pick - 1] : pick;
  if (worst == kFlat) {
    say("  ## ERROR: DRAVIK: TETRAHEDRON %d IS FLAT \n", named);
    say("  %d FLAT TETRAHEDRA IN THE INPUT MESH \n", nflat);
  } else {
    say("  ## ERROR: DRAVIK: TETRAHEDRON %d HAS A NEGATIVE VOLUME \n", named);
    say("  %d/%d TETRAHEDRA INVERTED: USE -orient-vol TO REORIENT THEM \n", ninv, m.nelem);
  }
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace dravik::detail
