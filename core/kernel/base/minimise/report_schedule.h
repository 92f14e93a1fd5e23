// When the minimisers' progress reports write an iteration line: iprint(1) = 0 the first
// iteration and the last, iprint(1) > 0 every iprint(1)-th from the first, and the last.
#pragma once

namespace dravik::detail {

enum class ReportLine { kNone, kLine, kHeadAndLine };

inline ReportLine report_line(const int* iprint, int iter, bool finish) {
  if (iprint[0] == 0) {
    if (iter != 1 && !finish) return ReportLine::kNone;
    return iprint[1] > 1 && finish ? ReportLine::kHeadAndLine : ReportLine::kLine;
  }
  if ((iter - 1) % iprint[0] != 0 && !finish) return ReportLine::kNone;
  return iprint[1] > 1 && iter > 1 ? ReportLine::kHeadAndLine : ReportLine::kLine;
}

}  // namespace dravik::detail
