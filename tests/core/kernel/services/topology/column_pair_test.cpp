// The step that colours the middle and top tetrahedra of a prism column, under the rules of the
// layer-body colouring (any earlier layer is low, links either way) and of the one-layer
// insertion (only the layer itself is low, tops are the base's next points).
#include "core/kernel/services/topology/column_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "prism_column.h"

namespace dravik::test {
namespace {

enum class Rule { body, mono };

// Runs the step from the middle tetrahedron (a, b, c', b') over the base (a, b, c).
std::vector<int> colour_from_middle(PrismColumn& c, int ilayer, Rule rule) {
  const int tri[3] = {1, 2, 3};
  const int top[3] = {c.blnxt[0], c.blnxt[1], c.blnxt[2]};
  int ivoi = 2;
  if (rule == Rule::body) {
    const auto linked = [&](int p) {
      for (int t : tri)
        if (c.blprv[p - 1] == t || c.blnxt[t - 1] == p) return true;
      return false;
    };
    dravik::detail::colour_column_pair(
        &ivoi, c.nnode, ilayer, c.blprv.data(), c.blnxt.data(), c.colpoi.data(), c.intmat.data(),
        c.esuel.data(), c.coltet.data(), false, {.prev_links = true},
        [ilayer](int col) { return col >= 1 && col <= ilayer; }, linked);
  } else {
    dravik::detail::colour_column_pair(
        &ivoi, c.nnode, ilayer, c.blprv.data(), c.blnxt.data(), c.colpoi.data(), c.intmat.data(),
        c.esuel.data(), c.coltet.data(), false, {}, [ilayer](int col) { return col == ilayer; },
        [&top](int p) { return std::find(top, top + 3, p) != top + 3; });
  }
  return c.coltet;
}

TEST(ColumnPair, MiddleAndTopUnderEachRule) {
  struct Case {
    const char* what;
    std::function<void(PrismColumn&)> change;
    int ilayer;
    std::vector<int> body, mono;  // colours of base, middle, top
  };
  const std::vector<Case> cases = {
      {"whole column", [](PrismColumn&) {}, 1, {0, 1, 1}, {0, 1, 1}},
      {"tops reached by their own links only",
       [](PrismColumn& c) { c.blnxt = {0, 0, 0, 0, 0, 0, 0}; },
       1,
       {0, 1, 1},
       {0, 0, 0}},
      {"a and b of an earlier layer",
       [](PrismColumn& c) { c.colpoi = {1, 1, 2, 3, 3, 3, 0}; },
       2,
       {0, 2, 2},
       {0, 0, 0}},
      {"a top that stands over nothing of the base",
       [](PrismColumn& c) { c.blnxt[0] = 7, c.blprv[4 - 1] = 7; },
       1,
       {0, 1, 0},
       {0, 1, 0}},
      {"a middle vertex of a third level",
       [](PrismColumn& c) { c.colpoi[5 - 1] = 3; },
       1,
       {0, 0, 0},
       {0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PrismColumn body, mono;
    k.change(body);
    k.change(mono);
    EXPECT_EQ(colour_from_middle(body, k.ilayer, Rule::body), k.body);
    EXPECT_EQ(colour_from_middle(mono, k.ilayer, Rule::mono), k.mono);
  }
}

TEST(ColumnPair, StepsToTheTopThroughTheFaceOppositeTheLinkedLowVertex) {
  // b' stands over b: the face (a, c', b') opposite b leads to the top tetrahedron.
  PrismColumn c;
  int ivoi = 2;
  dravik::detail::colour_column_pair(
      &ivoi, c.nnode, 1, c.blprv.data(), c.blnxt.data(), c.colpoi.data(), c.intmat.data(),
      c.esuel.data(), c.coltet.data(), false, {}, [](int col) { return col == 1; },
      [](int p) { return p >= 4 && p <= 6; });
  EXPECT_EQ(ivoi, 3);
}

}  // namespace
}  // namespace dravik::test
