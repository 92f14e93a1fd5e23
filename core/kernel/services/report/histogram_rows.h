// The printed histograms of the quality reports: the fixed-layout row, and the 19-row report
// of a per-element measure (quality, volume ratio) shared by the tetrahedron and surface
// reports. Ranges are open below and closed above; a value outside (0, 1e20] counts in row 18.
#pragma once

#include "core/foundation/fortran_format.h"

namespace dravik::detail {

// The label, the count right-aligned in 15 columns, seven blanks, the percentage in F6.2, " %".
void print_histogram_row(const char* label, int count, double percent);

class MeasureHistogram {
 public:
  static constexpr int kRows = 19;

  MeasureHistogram() = default;
  // independent: every value is examined for both extremes. labels: kRows row labels printed in
  // place of the standard ones (as given, `measure` not substituted).
  MeasureHistogram(bool independent, const char* const* labels)
      : independent_(independent), labels_(labels) {}

  // Counts one taken element: its row, the extremes (a value that lowers the minimum is not
  // examined for the maximum; ties keep the earlier element) and the sum.
  void add(double value, int elem);

  int taken() const { return taken_; }
  double maximum() const { return max_; }
  // Average and row-1 share; 0 over an empty selection.
  double average() const { return taken_ > 0 ? sum_ / taken_ : 0.0; }
  double percent(int row) const { return taken_ > 0 ? count_[row - 1] * 100.0 / taken_ : 0.0; }

  // Nothing for an empty selection; otherwise the header, the extremes, the average and the
  // rows (row 1 always, the others when not empty). `measure` names the value in the labels.
  void print(const ffmt::List& header, char measure = 'Q') const;

 private:
  int taken_ = 0;
  int count_[kRows] = {};
  double min_ = 1e10, max_ = 0.0, sum_ = 0.0;
  int imin_ = 0, imax_ = 0;
  bool independent_ = false;
  const char* const* labels_ = nullptr;
};

}  // namespace dravik::detail
