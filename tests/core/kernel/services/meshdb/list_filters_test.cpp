// Work lists of element numbers purged of what no longer names a live element.
#include "core/kernel/services/meshdb/list_filters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Five elements, the 2nd and 4th deleted (one by 0, one by a negative first entry).
struct Elements {
  int nnode = 4, nelem = 5;
  std::vector<int> intmat{1, 2, 3, 4, 0, 2, 3, 4, 1, 2, 3, 4, -7, 2, 3, 4, 1, 2, 3, 4};
};

std::vector<int> head(const std::vector<int>& l, int n) { return {l.begin(), l.begin() + n}; }

TEST(Cmparray, KeepsLiveEntriesInOrderWithDuplicates) {
  Elements e;
  std::vector<int> l{3, 0, 2, 5, -1, 6, 3, 4, 1};
  int n = static_cast<int>(l.size());
  cmparray(&e.nnode, &e.nelem, &n, e.intmat.data(), l.data());
  EXPECT_EQ(head(l, n), (std::vector<int>{3, 5, 3, 1}));
}

TEST(Cmparray1, HeadCountFollowsWhatItKept) {
  struct Case {
    int nefr0, want_nefr0;
  } cases[] = {{3, 2}, {0, 0}, {6, 4}, {9, 9}, {1, 1}};
  for (const Case& c : cases) {
    Elements e;
    std::vector<int> l{1, 2, 3, 4, 5, 3};
    int n = 6, n0 = c.nefr0;
    cmparray1(&e.nnode, &e.nelem, &n0, &n, e.intmat.data(), l.data());
    EXPECT_EQ(head(l, n), (std::vector<int>{1, 3, 5, 3})) << c.nefr0;
    EXPECT_EQ(n0, c.want_nefr0) << c.nefr0;
  }
}

TEST(Cmparrayidx, MovesTheDistinctLiveTailToTheFront) {
  Elements e;
  std::vector<int> tmark(5, 0);
  std::vector<int> l{1, 3, 5, 3, 2, 7, 1, 5};
  int n = 8, mark = 4;
  const int n0 = 2;
  cmparrayidx(&e.nnode, &e.nelem, &n0, &n, e.intmat.data(), &mark, tmark.data(), l.data());
  EXPECT_EQ(head(l, n), (std::vector<int>{5, 3, 1}));
  EXPECT_EQ(mark, 5);
  EXPECT_EQ(tmark, (std::vector<int>{5, 0, 5, 0, 5}));

  int all = 3, none = 3;  // the whole list is head: nothing left
  cmparrayidx(&e.nnode, &e.nelem, &all, &none, e.intmat.data(), &mark, tmark.data(), l.data());
  EXPECT_EQ(none, 0);
  EXPECT_EQ(mark, 6);
}

TEST(ElementListFilters, EmptyListIsLeftAlone) {
  Elements e;
  std::vector<int> l{9, 9}, tmark(5, 0);
  int n = 0, n0 = 2, mark = 4;
  cmparray(&e.nnode, &e.nelem, &n, e.intmat.data(), l.data());
  cmparray1(&e.nnode, &e.nelem, &n0, &n, e.intmat.data(), l.data());
  cmparrayidx(&e.nnode, &e.nelem, &n0, &n, e.intmat.data(), &mark, tmark.data(), l.data());
  EXPECT_EQ(n, 0);
  EXPECT_EQ(n0, 2);
  EXPECT_EQ(mark, 4);
  EXPECT_EQ(l, (std::vector<int>{9, 9}));
}

}  // namespace
