#include "core/kernel/services/search/heaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

struct Heap {
  int m, n = 0;
  std::vector<int> item;
  std::vector<double> key;
  explicit Heap(int cap) : m(cap), item(cap + 1, -7), key(cap + 1, -7.0) {}
  void add(int i, double k) { adhefa(&m, &n, &i, &k, item.data(), key.data()); }
  void remove(int pos) { rehefa(&m, &n, &pos, item.data(), key.data()); }
  // No child below its parent, over positions 1..n.
  bool ordered() const {
    for (int p = 2; p <= n; ++p)
      if (key[p - 1] < key[p / 2 - 1]) return false;
    return true;
  }
};

TEST(Heaps, RootIsTheSmallestAndRemovalsComeOutInOrder) {
  Heap h(8);
  h.add(30, 3.0);
  h.add(10, 1.0);
  h.add(20, 2.0);
  EXPECT_EQ(h.item[0], 10);
  std::vector<int> out;
  while (h.n > 0) {
    out.push_back(h.item[0]);
    h.remove(1);
  }
  EXPECT_EQ(out, (std::vector<int>{10, 20, 30}));
}

TEST(Heaps, ANewEntryRisesAboveAnEqualKey) {
  Heap h(4);
  h.add(1, 5.0);
  h.add(2, 5.0);
  EXPECT_EQ(h.n, 2);
  EXPECT_EQ(h.item[0], 2);
  EXPECT_EQ(h.item[1], 1);
}

TEST(Heaps, RemovingFromTwoEntriesMovesTheLastWithoutComparing) {
  // Deliberately out of order: with two entries the moved one is not sunk.
  int m = 2, n = 2, pos = 1;
  std::vector<int> item{7, 8};
  std::vector<double> key{5.0, 1.0};
  rehefat(&m, &n, &pos, item.data(), key.data());
  EXPECT_EQ(n, 1);
  EXPECT_EQ(item[0], 8);
  EXPECT_EQ(key[0], 1.0);
}

TEST(Heaps, TheLeftChildWinsTiesAndAnEqualKeySinksPastIt) {
  // Root 0 removed: the last entry (key 2) replaces it and trades places with the left child
  // of equal key; the right child has the same key and loses the tie.
  int m = 4, n = 4, pos = 1;
  std::vector<int> item{1, 2, 3, 4};
  std::vector<double> key{0.0, 2.0, 2.0, 2.0};
  rordvrehefa(&m, &n, &pos, item.data(), key.data());
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::vector<int>(item.begin(), item.begin() + 3), (std::vector<int>{2, 4, 3}));
}

TEST(Heaps, RandomInsertionsAndRemovalsKeepTheOrderAgainstASortedOracle) {
  Heap h(600);
  std::vector<std::pair<double, int>> oracle;
  std::uint32_t s = 12345;
  auto next = [&] { return s = s * 1664525u + 1013904223u; };
  for (int step = 0; step < 3000; ++step) {
    if (h.n < 600 && (oracle.empty() || next() % 3 != 0)) {
      const int id = step + 1;
      const double k = static_cast<double>(next() % 1000);
      h.add(id, k);
      oracle.emplace_back(k, id);
    } else {
      const auto low = std::min_element(oracle.begin(), oracle.end());
      EXPECT_EQ(h.key[0], low->first);
      const int id = h.item[0];
      const auto it =
          std::find_if(oracle.begin(), oracle.end(), [&](const auto& e) { return e.second == id; });
      ASSERT_NE(it, oracle.end());
      EXPECT_EQ(it->first, low->first);
      oracle.erase(it);
      h.remove(1);
    }
    ASSERT_TRUE(h.ordered()) << "step " << step;
    ASSERT_EQ(h.n, static_cast<int>(oracle.size()));
  }
}

TEST(Heaps, RemovalOutsideTheHeapChangesNothing) {
  Heap h(4);
  h.add(1, 1.0);
  h.add(2, 2.0);
  for (int pos : {0, 3, -1}) {
    h.remove(pos);
    EXPECT_EQ(h.n, 2);
  }
  Heap empty(2);
  empty.remove(1);
  EXPECT_EQ(empty.n, 0);
}

struct OrderCase {
  std::vector<double> values;
  int na;
  std::vector<int> expected;
};

TEST(Heaps, RordvListsTheSmallestFirst) {
  const std::vector<OrderCase> cases = {
      {{4.0, -1.0, 3.5, 0.0, 9.0}, 5, {2, 4, 3, 1, 5}},
      {{4.0, -1.0, 3.5, 0.0, 9.0}, 2, {2, 4}},
      {{2.0}, 1, {1}},
      {{1.0, 2.0}, 0, {}},
      // na beyond n is taken as n.
      {{3.0, 1.0}, 4, {2, 1}},
  };
  for (const auto& c : cases) {
    int n = static_cast<int>(c.values.size()), na = c.na;
    std::vector<int> lva(std::max(n, na) + 1, -9), lvb(n);
    std::vector<double> rvb(n);
    rordv(&n, &na, c.values.data(), lva.data(), lvb.data(), rvb.data());
    const int got = std::min(n, na);
    EXPECT_EQ(std::vector<int>(lva.begin(), lva.begin() + got), c.expected);
    EXPECT_EQ(lva[got], -9);
  }
}

TEST(Heaps, RordvSortsAWholeVectorLikeASort) {
  std::vector<double> v;
  std::uint32_t s = 99;
  for (int i = 0; i < 500; ++i) v.push_back((s = s * 1103515245u + 12345u) % 100000 * 0.5);
  int n = static_cast<int>(v.size()), na = n;
  std::vector<int> lva(n), lvb(n);
  std::vector<double> rvb(n);
  rordv(&n, &na, v.data(), lva.data(), lvb.data(), rvb.data());
  std::vector<double> sorted = v, got;
  std::sort(sorted.begin(), sorted.end());
  for (int i : lva) got.push_back(v[i - 1]);
  EXPECT_EQ(got, sorted);
  std::sort(lva.begin(), lva.end());
  for (int i = 0; i < n; ++i) ASSERT_EQ(lva[i], i + 1);
}

// Every insertion variant refuses a full heap: the buffer code, and nothing past mhefa.
TEST(Heaps, AFullHeapEndsTheRunWithTheBufferCodeAndWritesNothingPastIt) {
  using Insert = void (*)(const int*, int*, const int*, const double*, int*, double*);
  const std::vector<std::pair<Insert, std::string>> variants = {
      {adhefa, "adhefa"}, {adhefat, "adhefat"}, {rordvadhefa, "rordvadhefa"}};
  for (const auto& [insert, name] : variants) {
    int m = 2, n = 2, id = 5;
    double k = -1.0;
    std::vector<int> item{1, 2, 77};
    std::vector<double> key{1.0, 2.0, 77.0};
    int code = 0;
    const std::string out = capture_stdout(
        [&] { code = host_jump([&] { insert(&m, &n, &id, &k, item.data(), key.data()); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_BUFFER) << name;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(item[2], 77);
    EXPECT_EQ(key[2], 77.0);
    EXPECT_NE(out.find(" error in " + name + ": please increase mhefa,"), std::string::npos) << out;
    EXPECT_NE(out.find(" ==> stopped"), std::string::npos);
  }
}

}  // namespace
