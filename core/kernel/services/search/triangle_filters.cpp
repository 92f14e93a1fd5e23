#include "core/kernel/services/search/triangle_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/range_checks.h"
#include "core/kernel/services/search/point3.h"

namespace {

using dravik::detail::reject_bad_entry;
using dravik::detail::say;
using dravik::kernel::tri_lnoed;

using dravik::detail::cross;
using dravik::detail::dot;
using dravik::detail::P3;

// Divided, not multiplied by the reciprocal: the filters' thresholds are compared exactly.
P3 operator/(const P3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
double amax(const P3& a) { return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}); }

// Coordinates of the kernel's points; components past ndimn read as 0.
struct Points {
  const double* coord;
  int ndimn;
  P3 operator()(int ip) const {
    const double* c = coord + static_cast<std::ptrdiff_t>(ndimn) * (ip - 1);
    return {c[0], ndimn > 1 ? c[1] : 0.0, ndimn > 2 ? c[2] : 0.0};
  }
};

P3 unit_normal(const Points& xyz, const int* tri) {
  const P3 p1 = xyz(tri[0]);
  const P3 n = cross(xyz(tri[1]) - p1, xyz(tri[2]) - p1);
  return n / std::max(std::sqrt(dot(n, n)), 1e-12);
}

// Sine of the angle between a and b, each length floored at 1e-7.
double corner_sine(const P3& a, const P3& b) {
  const P3 n = cross(a, b);
  return std::sqrt(dot(n, n) / (std::max(dot(a, a), 1e-14) * std::max(dot(b, b), 1e-14)));
}

// Both splits of the quadrilateral ip1, ip4, ip2, ip3 into two triangles face the same way.
bool convex(const P3& p1, const P3& p2, const P3& p3, const P3& p4) {
  P3 b = p1 - p2, c = p3 - p2, a = p4 - p2;
  const double s = std::max({amax(a), amax(b), amax(c), amax(a - c), amax(b - c), 1e-14});
  a = a / s;
  b = b / s;
  c = c / s;
  const P3 n[4] = {cross(c, b), cross(b, a), cross(b - c, a - c), cross(c, a)};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (!(dot(n[i], n[j]) > 1e-14)) return false;
  return true;
}

// The largest number of faces around one vertex the face walk of fiesue2 takes.
constexpr int kMaxFacesAround = 2001;

struct FacesAround : dravik::WorkUse<int> {
  static constexpr char name[] = "FIESUE2 FACES";
};

}  // namespace

extern "C" {

void tqtifltn(const int* ndimn, const int* nnode, const int* ielem, const int* /*nelem*/,
              const int* /*npoin*/, const int* nfne0, int* nfnei, const int* intmat, int* lfnei,
              const double* coord) {
  const Points xyz{coord, *ndimn};
  auto im = dravik::table(intmat, *nnode);
  auto nei = dravik::table<2>(lfnei, std::max(*nfne0, 0));
  const P3 ref = unit_normal(xyz, im.col(*ielem));
  int kept = 0;
  for (int j = 1; j <= *nfne0; ++j) {
    if (!(dot(ref, unit_normal(xyz, im.col(nei(2, j)))) > 0.8)) continue;
    ++kept;
    nei(1, kept) = nei(1, j);
    nei(2, kept) = nei(2, j);
  }
  *nfnei = kept;
}

void tqtiflta(const int* ndimn, const int* nnode, const int* ielem, const double* told2,
              const int* /*nelem*/, const int* /*npoin*/, const int* nfne0, int* nfnei,
              const int* intmat, int* lfnei, const double* coord, double* rdnei) {
  const Points xyz{coord, *ndimn};
  auto im = dravik::table(intmat, *nnode);
  const int ncand = std::max(*nfne0, 0);
  auto nei = dravik::table<2>(lfnei, ncand);
  auto ratio = dravik::vec(rdnei, ncand);
  const int ie = *ielem;
  int kept = 0;
  for (int j = 1; j <= ncand; ++j) {
    const int k = nei(1, j), je = nei(2, j);
    if (k < 1 || k > 3) continue;
    const int ip1 = im(tri_lnoed[k - 1][0], ie), ip2 = im(tri_lnoed[k - 1][1], ie);
    const int ip3 = im(k, ie);
    int ip4 = 0;
    for (int v = 1; v <= 3 && ip4 == 0; ++v) {
      const int q = im(v, je);
      if (q != ip1 && q != ip2 && q != ip3) ip4 = q;
    }
    if (ip4 == 0) {
      (say(" error in sub tqtiflta: ielem") << ie << " jelem=" << je).write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const P3 p1 = xyz(ip1), p2 = xyz(ip2), p3 = xyz(ip3), p4 = xyz(ip4);

    const P3 d12 = p1 - p2, d43 = p4 - p3;
    double r = dot(d12, d12) / std::max(dot(d43, d43), 1e-14);
    if (r < 1) r = 1 / std::max(r, 1e-14);
    if (r > *told2) continue;

    if (corner_sine(p1 - p4, p2 - p4) < 0.2 || corner_sine(p4 - p2, p3 - p2) < 0.2 ||
        corner_sine(p2 - p3, p1 - p3) < 0.2 || corner_sine(p3 - p1, p4 - p1) < 0.2)
      continue;
    if (!convex(p1, p2, p3, p4)) continue;

    ++kept;
    nei(1, kept) = k;
    nei(2, kept) = je;
    ratio(kept) = r;
  }
  *nfnei = kept;
}

void fiesue2(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
             const int* /*npoi1*/, const int* /*nesup*/, const int* intmat, const int* esup1,
             const int* esup2, int* esuel, int* lppas, int* lpoin) {
  const int nn = *nnode, ne = *nelem, np = *npoin;
  const int edges = std::min(nn, 3);
  auto im = dravik::table(intmat, *nnod1, ne);
  auto nb = dravik::table(esuel, nn, ne);
  auto e1 = dravik::vec(esup1);
  auto e2 = dravik::vec(esup2, np + 1);
  auto degree = dravik::vec(lppas, np);
  auto marked = dravik::vec(lpoin, np);

  for (int f = 1; f <= ne; ++f)
    for (int w = 1; w <= nn; ++w) nb(w, f) = 0;
  for (int f = 1; f <= ne; ++f)
    for (int v = 1; v <= edges; ++v)
      if (im(v, f) < 1 || im(v, f) > np)
        reject_bad_entry("FIESUE2", "VERTEX NUMBER", im(v, f), "FACE", f, v, "NPOIN", np);
  int most = 0;
  for (int p = 1; p <= np; ++p) {
    degree(p) = e2(p + 1) - e2(p);
    most = std::max(most, degree(p));
    marked(p) = 0;
  }
  if (most > kMaxFacesAround) {
    say(" error in fiesue2:").write();
    (say(" please increase mtrel, needed: ") << most).write();
    say(" ==> stopped").write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  if (ne < 1 || np < 1) return;

  int multiple = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<FacesAround> cand_lease(kMaxFacesAround);
    int* cand = cand_lease.data();
    for (int f = 1; f <= ne; ++f)
      for (int w = 1; w <= edges; ++w) {
        if (nb(w, f) != 0) continue;
        const int d = im(tri_lnoed[w - 1][0], f), b = im(tri_lnoed[w - 1][1], f);
        marked(d) = 1;
        marked(b) = 1;
        const int end = degree(b) < degree(d) ? b : d;
        int ncand = 0;
        for (int s = e2(end) + 1; s <= e2(end + 1); ++s) {
          const int g = e1(s);
          if (g < 1 || g > ne)
            reject_bad_entry("FIESUE2", "FACE NUMBER", g, "VERTEX", end, s - e2(end), "NELEM", ne);
          if (g == f) continue;
          int marks = 0;
          for (int v = 1; v <= edges; ++v) marks += marked(im(v, g));
          if (marks == 2) cand[ncand++] = g;
        }
        int matches = 0;
        for (int l = 1; l <= edges; ++l)
          for (int c = 0; c < ncand; ++c) {
            const int g = cand[c];
            if (im(tri_lnoed[l - 1][0], g) != b || im(tri_lnoed[l - 1][1], g) != d) continue;
            if (++matches == 1) {
              nb(w, f) = g;
              nb(l, g) = f;
            }
          }
        if (matches > 1) ++multiple;
        marked(d) = 0;
        marked(b) = 0;
      }
  });
  if (multiple > 0) (say(" warning: faces with multiple neighbours= ") << multiple).write();
}

}  // extern "C"
