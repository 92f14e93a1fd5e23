// The edge-length report shared by the length histograms: the metric extremes with their
// edges, the average, the unit share (0.71 < L <= 1.41), nine rows closed above, and the
// Euclidean extremes. An extreme is examined for the minimum only when it did not raise the
// maximum; percentages and the average are over the edges counted, measured or not. Not
// exported.
#pragma once

#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/report/histogram_rows.h"

namespace dravik::detail {

class LengthReport {
 public:
  static constexpr int kRows = 9;
  static constexpr double kUpper[kRows - 1] = {0.2, 0.5, 0.71, 0.9, 1.11, 1.41, 2.0, 5.0};
  static constexpr const char* kLabels[kRows] = {
      "      0.00 < L < 0.20", "      0.20 < L < 0.50", "      0.50 < L < 0.71",
      "      0.71 < L < 0.90", "      0.90 < L < 1.11", "      1.11 < L < 1.41",
      "      1.41 < L < 2.00", "      2.00 < L < 5.00", "      5.   < L       "};

  // Row of a length: row 1 has no lower bound; above 5, or not a number, is row 9.
  static int row_of(double l) {
    for (int k = 1; k < kRows; ++k)
      if (l <= kUpper[k - 1]) return k;
    return kRows;
  }

  int taken = 0;
  int count[kRows] = {};
  double sum = 0.0;

  double percent(int row) const { return count[row - 1] * 100.0 / taken; }
  int unit() const { return count[3] + count[4] + count[5]; }
  double unit_percent() const { return unit() * 100.0 / taken; }
  double lmin() const { return lmin_.value; }
  double lmax() const { return lmax_.value; }

  // Counts the edge ip1 -> ip2 and its Euclidean length; its metric length comes apart.
  void count_edge(const Table<const double, 3>& crd, int ip1, int ip2) {
    ++taken;
    double dx[3];
    diff3(crd.col(ip2), crd.col(ip1), dx);
    const double s = dot3(dx, dx);
    if (s > emax_.value)
      emax_.set(s, ip1, ip2);
    else if (s < emin_.value)
      emin_.set(s, ip1, ip2);
  }

  // The metric length l of a counted edge; a non-positive one is reported with its ends.
  void add_length(const Table<const double, 3>& crd, const Table<const double, 6>& mv, int ip1,
                  int ip2, double l) {
    sum += l;
    if (l > lmax_.value)
      lmax_.set(l, ip1, ip2);
    else if (l < lmin_.value)
      lmin_.set(l, ip1, ip2);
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

  // `length_of`(dx) is the metric length of the edge vector dx = P2 - P1.
  template <class LengthOf>
  void add(const Table<const double, 3>& crd, const Table<const double, 6>& mv, int ip1, int ip2,
           LengthOf&& length_of) {
    count_edge(crd, ip1, ip2);
    double dx[3];
    diff3(crd.col(ip2), crd.col(ip1), dx);
    add_length(crd, mv, ip1, ip2, length_of(dx));
  }

  void print() const {
    if (taken == 0) return;
    say("  -- Riemannian Edges length  ").write();
    if (lmax_.ip1 > 0)
      (say("     Max. R-length  ") << lmax_.value << " Edge " << lmax_.ip1 << lmax_.ip2).write();
    if (lmin_.ip1 > 0)
      (say("     Min. R-length  ") << lmin_.value << " Edge " << lmin_.ip1 << lmin_.ip2).write();
    (say("     Average length  ") << sum / taken).write();
    say("  -- Unit length edges ").write();
    print_histogram_row("      0.71 < L < 1.41", unit(), unit_percent());
    say("  -- histogram ").write();
    for (int k = 1; k <= kRows; ++k)
      if (count[k - 1] >= 1) print_histogram_row(kLabels[k - 1], count[k - 1], percent(k));
    say("  -- Euclidean Edges length  ").write();
    if (emax_.ip1 > 0)
      (say("     Max. E-length  ")
       << std::sqrt(std::fabs(emax_.value)) << " Edge " << emax_.ip1 << emax_.ip2)
          .write();
    if (emin_.ip1 > 0)
      (say("     Min. E-length  ")
       << std::sqrt(std::fabs(emin_.value)) << " Edge " << emin_.ip1 << emin_.ip2)
          .write();
  }

 private:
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
  Extreme lmax_{-1.0}, lmin_{1e30}, emax_{-1.0}, emin_{1e30};
};

}  // namespace dravik::detail
