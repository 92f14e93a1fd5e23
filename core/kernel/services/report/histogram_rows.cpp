#include "core/kernel/services/report/histogram_rows.h"

#include <cstdio>
#include <string>

#include "core/kernel/base/common/list_line.h"

namespace dravik::detail {
namespace {

constexpr double kUpper[MeasureHistogram::kRows] = {
    2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e20};
constexpr const char* kLabels[MeasureHistogram::kRows] = {
    "         1  < Q < 2     ", "         2  < Q < 3     ", "         3  < Q < 4     ",
    "         4  < Q < 5     ", "         5  < Q < 6     ", "         6  < Q < 7     ",
    "         7  < Q < 8     ", "         8  < Q < 9     ", "         9  < Q < 10    ",
    "        10  < Q < 100   ", "       100  < Q < 1000  ", "      1000  < Q < 10^4  ",
    "      10^4  < Q < 10^5  ", "      10^5  < Q < 10^6  ", "      10^6  < Q < 10^7  ",
    "      10^7  < Q < 10^8  ", "      10^8  < Q < 10^9  ", "      10^9  < Q < 10^10 ",
    "      10^10 < Q         "};
constexpr int kOutside = 18;

int row_of(double v) {
  // Also catches a value that is not a number.
  if (!(v > 0.0 && v <= kUpper[MeasureHistogram::kRows - 1])) return kOutside;
  int k = 1;
  while (v > kUpper[k - 1]) ++k;
  return k;
}

}  // namespace

void print_histogram_row(const char* label, int count, double percent) {
  const std::string line =
      std::string(label) + ffmt::I(count, 15) + ffmt::X(7) + ffmt::F(percent, 6, 2) + " %";
  std::puts(line.c_str());
}

void MeasureHistogram::add(double value, int elem) {
  ++taken_;
  ++count_[row_of(value) - 1];
  const bool lowered = value < min_;
  if (lowered) {
    min_ = value;
    imin_ = elem;
  }
  if ((independent_ || !lowered) && value > max_) {
    max_ = value;
    imax_ = elem;
  }
  sum_ += value;
}

void MeasureHistogram::print(const ffmt::List& header, char measure) const {
  if (taken_ == 0) return;
  header.write();
  if (imax_ >= 1) (say("     Maximum  ") << max_ << " Elem. " << imax_).write();
  if (imin_ >= 1) (say("     Minimum  ") << min_ << " Elem. " << imin_).write();
  (say("     Average  ") << sum_ / taken_).write();
  say("  -- histogram ").write();
  for (int k = 1; k <= kRows; ++k) {
    if (k > 1 && count_[k - 1] < 1) continue;
    std::string label = labels_ != nullptr ? labels_[k - 1] : kLabels[k - 1];
    if (labels_ == nullptr) label[label.find('Q')] = measure;
    print_histogram_row(label.c_str(), count_[k - 1], percent(k));
  }
}

}  // namespace dravik::detail
