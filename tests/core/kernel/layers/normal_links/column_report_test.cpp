#include "core/kernel/layers/normal_links/column_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dravik::layer::short_columns_line;

// The line by the layers the columns reached: nothing while 90 % reach the count asked; else
// the stops by layer and the largest count that 90 % reach, when there is one.
TEST(ColumnReport, SaysTheStopsAndTheLayersNinetyPercentReach) {
  const struct {
    std::vector<long> reached;  // per layer count 0..asked
    int asked;
    const char* line;
  } cases[] = {
      {{0, 0, 0, 100}, 3, ""},
      {{0, 0, 10, 90}, 3, ""},
      {{0, 0, 11, 89},
       3,
       "  ## WARNING: K: 11 OF 100 WALL COLUMNS STOP SHORT OF THE 3 LAYERS ASKED: 11 AT LAYER 2; "
       "100 REACH 2: GIVE FEWER LAYERS (-bl-max-layer 2) "},
      {{2, 0, 8, 5, 85},
       4,
       "  ## WARNING: K: 15 OF 100 WALL COLUMNS STOP SHORT OF THE 4 LAYERS ASKED: 2 AT LAYER 0, "
       "8 AT LAYER 2, 5 AT LAYER 3; 90 REACH 3: GIVE FEWER LAYERS (-bl-max-layer 3) "},
      {{20, 80},
       1,
       "  ## WARNING: K: 20 OF 100 WALL COLUMNS STOP SHORT OF THE 1 LAYERS ASKED: 20 AT LAYER 0; "
       "FEWER THAN 90 % OF THEM GROW A LAYER "},
      {{0, 0}, 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(short_columns_line("K", c.reached, c.asked), c.line) << c.asked;
}

}  // namespace
