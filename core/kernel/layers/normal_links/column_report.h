// What a layer run says of its wall columns when too many stop short of the layers asked.
#pragma once

#include <string>
#include <vector>

namespace dravik::layer {

// Share of the wall columns that must reach the layers asked for a run to have grown them.
inline constexpr double kGrownShare = 0.9;

// reached[k]: the wall vertices whose column reached k layers, k = 0..asked. Empty when at
// least kGrownShare of them reach `asked`; else the warning line of `who` (without its end of
// line): how many stop short and at which layer, and the fewer layers that this share of the
// columns reaches, the count to give instead (the layers below it grow as they grew here).
std::string short_columns_line(const char* who, const std::vector<long>& reached, int asked);

}  // namespace dravik::layer
