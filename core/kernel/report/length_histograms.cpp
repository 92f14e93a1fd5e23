#include "core/kernel/report/length_histograms.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/metric/edge_length.h"
#include "core/kernel/metric/mapped_surface.h"
#include "core/kernel/metric/metric_print.h"
#include "core/kernel/quality/element_geometry.h"
#include "core/kernel/report/histogram_rows.h"

namespace {

using dravik::detail::print_histogram_row;
using dravik::detail::say;

constexpr int kRows = 9;
constexpr double kUpper[kRows - 1] = {0.2, 0.5, 0.71, 0.9, 1.11, 1.41, 2.0, 5.0};
constexpr const char* kLabels[kRows] = {
    "      0.00 < L < 0.20", "      0.20 < L < 0.50", "      0.50 < L < 0.71",
    "      0.71 < L < 0.90", "      0.90 < L < 1.11", "      1.11 < L < 1.41",
    "      1.41 < L < 2.00", "      2.00 < L < 5.00", "      5.   < L       "};

// Row 1 has no lower bound; above 5, or not a number, is row 9.
int row_of(double l) {
  for (int k = 1; k < kRows; ++k)
    if (l <= kUpper[k - 1]) return k;
  return kRows;
}

// A running extreme with the edge that set it (none: ip1 = 0).
struct Extreme {
  double value;
  int ip1 = 0, ip2 = 0;
  void set(double v, int a, int b) {
    value = v;
    ip1 = a;
    ip2 = b;
  }
};

struct LengthReport {
  int taken = 0;
  int count[kRows] = {};
  double sum = 0.0;
  Extreme lmax{-1.0}, lmin{1e30}, emax{-1.0}, emin{1e30};

  double percent(int row) const { return count[row - 1] * 100.0 / taken; }
  int unit() const { return count[3] + count[4] + count[5]; }
  double unit_percent() const { return unit() * 100.0 / taken; }

  // `length_of`(dx) is the metric length of the edge vector dx = P2 - P1.
  template <class LengthOf>
  void add(const dravik::Table<const double, 3>& crd, const dravik::Table<const double, 6>& mv,
           int ip1, int ip2, LengthOf&& length_of) {
    ++taken;
    double dx[3];
    dravik::detail::diff3(crd.col(ip2), crd.col(ip1), dx);
    const double s = dravik::detail::dot3(dx, dx);
    if (s > emax.value)
      emax.set(s, ip1, ip2);
    else if (s < emin.value)
      emin.set(s, ip1, ip2);
    const double l = length_of(dx);
    sum += l;
    if (l > lmax.value)
      lmax.set(l, ip1, ip2);
    else if (l < lmin.value)
      lmin.set(l, ip1, ip2);
    if (l <= 0.0) {
      say("  ## ERROR : HISTLENEDG: WRONG DISTANCE ").write();
      say("  MUSTE BE > 0").write();
      printcoord("Pt1", crd.col(ip1), 3);
      printcoord("Pt2", crd.col(ip2), 3);
      printmetric("Met1", mv.col(ip1), 4);
      printmetric("Met2", mv.col(ip2), 4);
    }
    ++count[row_of(l) - 1];
  }

  void print() const {
    if (taken == 0) return;
    say("  -- Riemannian Edges length  ").write();
    if (lmax.ip1 > 0)
      (say("     Max. R-length  ") << lmax.value << " Edge " << lmax.ip1 << lmax.ip2).write();
    if (lmin.ip1 > 0)
      (say("     Min. R-length  ") << lmin.value << " Edge " << lmin.ip1 << lmin.ip2).write();
    (say("     Average length  ") << sum / taken).write();
    say("  -- Unit length edges ").write();
    print_histogram_row("      0.71 < L < 1.41", unit(), unit_percent());
    say("  -- histogram ").write();
    for (int k = 1; k <= kRows; ++k)
      if (count[k - 1] >= 1) print_histogram_row(kLabels[k - 1], count[k - 1], percent(k));
    say("  -- Euclidean Edges length  ").write();
    if (emax.ip1 > 0)
      (say("     Max. E-length  ")
       << std::sqrt(std::fabs(emax.value)) << " Edge " << emax.ip1 << emax.ip2)
          .write();
    if (emin.ip1 > 0)
      (say("     Min. E-length  ")
       << std::sqrt(std::fabs(emin.value)) << " Edge " << emin.ip1 << emin.ip2)
          .write();
  }
};

// The report over the edges whose two ends `taken` accepts; `length_of`(ie, dx) measures
// edge ie of vector dx, by default between its two end metrics.
template <class Taken, class LengthOf>
LengthReport measure(int nedge, const double* coord, const double* met, const int* inpoed,
                     Taken&& taken, LengthOf&& length_of) {
  const auto crd = dravik::table<3>(coord);
  const auto mv = dravik::table<6>(met);
  const auto edg = dravik::table<2>(inpoed);
  LengthReport r;
  for (int i = 1; i <= nedge; ++i) {
    const int ip1 = edg(1, i), ip2 = edg(2, i);
    if (taken(ip1, ip2))
      r.add(crd, mv, ip1, ip2, [&](const double* dx) { return length_of(i, dx); });
  }
  return r;
}

template <class Taken>
LengthReport measure(int nedge, const double* coord, const double* met, const int* inpoed,
                     const int* idist, Taken&& taken) {
  const auto mv = dravik::table<6>(met);
  const auto edg = dravik::table<2>(inpoed);
  return measure(nedge, coord, met, inpoed, taken, [&](int ie, const double* dx) {
    return getlenedg(dx, mv.col(edg(1, ie)), mv.col(edg(2, ie)), idist);
  });
}

}  // namespace

extern "C" {

void histlenedg(const int*, const int* nedge, const double* coord, const double* met,
                const int* inpoed, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [](int, int) { return true; }).print();
}

void histlenedgstat(const int*, const int* nedge, const double* coord, const double* met,
                    const int* inpoed, const int* idist, const int* nstat, double* rstat) {
  if (*nedge < 1) return;
  const LengthReport r = measure(*nedge, coord, met, inpoed, idist, [](int, int) { return true; });
  const double stat[4] = {r.lmin.value, r.lmax.value, r.unit_percent(), r.percent(5)};
  // The caller's array is only as long as it says.
  std::copy_n(stat, std::clamp(*nstat, 0, 4), rstat);
  r.print();
}

void histlenedgvol(const int*, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* lpoib, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [&](int a, int b) {
    return lpoib[a - 1] <= 0 || lpoib[b - 1] <= 0;
  }).print();
}

void histlenedgsrf(const int*, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* lpoib, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [&](int a, int b) {
    return lpoib[a - 1] > 0 && lpoib[b - 1] > 0;
  }).print();
}

void histlenedgcon(const int*, const int* nedge, const double* coord, const double* met,
                   const int* inpoed, const int* conpo, const int* idist) {
  measure(*nedge, coord, met, inpoed, idist, [&](int a, int b) {
    return conpo[a - 1] > 0 && conpo[b - 1] > 0;
  }).print();
}

void kro_histlenedgmap(const int* idist, const int* imap, const int* nconi, const int* nconr,
                       const int*, const int*, const int* lpoib, const int* bconi,
                       const double* bconr, const int* nedge, const double* coord,
                       const double* met, const int* inpoed, const int* ledge) {
  const auto crd = dravik::table<3>(coord);
  const auto mv = dravik::table<6>(met);
  const auto edg = dravik::table<2>(inpoed);
  const auto ci = dravik::table(bconi, *nconi);
  const auto cr = dravik::table(bconr, *nconr);
  const auto taken = [](int, int) { return true; };
  measure(*nedge, coord, met, inpoed, taken, [&](int ie, const double* dx) {
    const int p1 = edg(1, ie), p2 = edg(2, ie);
    const int ib1 = lpoib[p1 - 1], ib2 = lpoib[p2 - 1];
    // Surface edges are measured in their end metrics turned to the edge; a failed measure
    // shows as a non-positive length with its report.
    if (ledge[ie - 1] < 0 && ib1 != 0 && ib2 != 0) {
      int ierro = 0;
      return kro_getlenedgmap(idist, imap, &ci(4, ib1), cr.col(ib1) + 2, crd.col(p1),
                              mv.col(p1), &ci(4, ib2), cr.col(ib2) + 2, crd.col(p2), mv.col(p2),
                              &ierro);
    }
    return getlenedg(dx, mv.col(p1), mv.col(p2), idist);
  }).print();
}

}  // extern "C"
