#include "core/kernel/layer_insertion_mono/column_colours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "prism_column.h"

namespace dravik::test {
namespace {

TEST(ColumnColoursNext, MiddleAndTopOfAColumn) {
  struct Case {
    const char* what;
    std::function<void(PrismColumn&)> change;
    std::vector<int> want;  // colours of base, middle, top
  };
  const std::vector<Case> cases = {
      {"whole column", [](PrismColumn&) {}, {0, 1, 1}},
      {"three base points under one apex",
       [](PrismColumn& c) { c.blnxt = {6, 6, 6, 0, 0, 0, 0}; },
       {0, 0, 0}},
      {"a top at a third level", [](PrismColumn& c) { c.colpoi[5 - 1] = 3; }, {0, 0, 0}},
      {"three lower points in the middle", [](PrismColumn& c) { c.colpoi[5 - 1] = 1; }, {0, 0, 0}},
      {"a top outside the column", [](PrismColumn& c) { c.blnxt[0] = 7; }, {0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PrismColumn c;
    k.change(c);
    const int ilayer = 1, ie = 1, ivoy = c.local(1, 6), idiag = 0;
    blcolortetnxt(&c.nnode, &ilayer, &c.npoin, &c.nelem, c.blprv.data(), c.blnxt.data(),
                  c.colpoi.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(), &ie, &ivoy,
                  &idiag);
    EXPECT_EQ(c.coltet, k.want);
  }
}

TEST(ColumnColoursNext, DeletedNeighbourIsReported) {
  PrismColumn c;
  c.intmat[4 * 2] = -c.intmat[4 * 2];  // the top tetrahedron deleted
  const int ilayer = 1, ie = 1, ivoy = c.local(1, 6), idiag = 0;
  const std::string out = capture_stdout([&] {
    blcolortetnxt(&c.nnode, &ilayer, &c.npoin, &c.nelem, c.blprv.data(), c.blnxt.data(),
                  c.colpoi.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(), &ie, &ivoy,
                  &idiag);
  });
  EXPECT_EQ(c.coltet, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(out, "  ## ERROR: BLCOLORTET: WRONG DATA BASE            3\n  INVALID NEIGBHOR \n");
}

}  // namespace
}  // namespace dravik::test
