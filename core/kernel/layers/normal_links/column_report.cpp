#include "core/kernel/layers/normal_links/column_report.h"

namespace dravik::layer {

std::string short_columns_line(const char* who, const std::vector<long>& reached, int asked) {
  const int top = static_cast<int>(reached.size()) - 1;
  if (asked < 1 || top < 0) return {};
  long total = 0;
  for (long n : reached) total += n;
  // From the top down: the columns that reach at least k layers.
  std::vector<long> at_least(static_cast<size_t>(top) + 2, 0);
  for (int k = top; k >= 0; --k) at_least[k] = at_least[k + 1] + reached[k];
  auto enough = [&](int k) { return k <= top && at_least[k] >= kGrownShare * total; };
  if (total == 0 || enough(asked)) return {};
  std::string line = std::string("  ## WARNING: ") + who + ": " +
                     std::to_string(total - (asked <= top ? at_least[asked] : 0)) + " OF " +
                     std::to_string(total) + " WALL COLUMNS STOP SHORT OF THE " +
                     std::to_string(asked) + " LAYERS ASKED:";
  const char* sep = " ";
  for (int k = 0; k < asked && k <= top; ++k) {
    if (reached[k] == 0) continue;
    line += sep + std::to_string(reached[k]) + " AT LAYER " + std::to_string(k);
    sep = ", ";
  }
  int fewer = asked - 1;
  while (fewer >= 1 && !enough(fewer)) --fewer;
  if (fewer < 1)
    return line + "; FEWER THAN " + std::to_string(static_cast<int>(kGrownShare * 100)) +
           " % OF THEM GROW A LAYER ";
  return line + "; " + std::to_string(at_least[fewer]) + " REACH " + std::to_string(fewer) +
         ": GIVE FEWER LAYERS (-bl-max-layer " + std::to_string(fewer) + ") ";
}

}  // namespace dravik::layer
