#include "core/kernel/layers/layer_body/column_colours.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "prism_column.h"

namespace dravik::test {
namespace {

TEST(ColumnColours, MiddleAndTopLinkedToTheBase) {
  struct Case {
    const char* what;
    std::function<void(PrismColumn&)> change;
    std::vector<int> want;  // colours of base, middle, top
  };
  const std::vector<Case> cases = {
      {"whole column", [](PrismColumn&) {}, {0, 1, 1}},
      {"reached by the top's own link only",
       [](PrismColumn& c) { c.blnxt = {0, 0, 0, 0, 0, 0, 0}; },
       {0, 1, 1}},
      {"three base points share the apex",
       [](PrismColumn& c) { c.blnxt = {6, 6, 6, 0, 0, 0, 0}; },
       {0, 0, 0}},
      {"a middle vertex outside every layer",
       [](PrismColumn& c) { c.colpoi[5 - 1] = 0; },
       {0, 0, 0}},
      {"a top linked to none of the base",
       [](PrismColumn& c) { c.blnxt[0] = 7, c.blprv[4 - 1] = 7; },
       {0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PrismColumn c;
    k.change(c);
    const int ilayer = 1, ie = 1, ivoy = c.local(1, 6), idiag = 0;
    blcolortet(&c.nnode, &ilayer, &c.npoin, &c.nelem, c.blprv.data(), c.blnxt.data(),
               c.colpoi.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(), &ie, &ivoy,
               &idiag);
    EXPECT_EQ(c.coltet, k.want);
  }
}

TEST(ColumnColours, LowVerticesMayComeFromEarlierLayers) {
  // Layer 2 over a base whose points a and b are of layer 1: still two low, two up.
  PrismColumn c;
  c.colpoi = {1, 1, 2, 3, 3, 3, 0};
  const int ilayer = 2, ie = 1, ivoy = c.local(1, 6), idiag = 0;
  blcolortet(&c.nnode, &ilayer, &c.npoin, &c.nelem, c.blprv.data(), c.blnxt.data(), c.colpoi.data(),
             c.intmat.data(), c.esuel.data(), c.coltet.data(), &ie, &ivoy, &idiag);
  EXPECT_EQ(c.coltet, (std::vector<int>{0, 2, 2}));
}

}  // namespace
}  // namespace dravik::test
