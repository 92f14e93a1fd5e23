// The memo of pure results: a kept value comes back only for the same bits, a key that shares
// a slot replaces the older one, and each thread keeps its own.
#include "core/foundation/result_memo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Key {
  double x[2];
};
struct Value {
  double y;
};
using Memo = dravik::detail::ResultMemo<Key, Value, 1>;  // two slots: collisions are certain

TEST(ResultMemo, AnswersTheSameBitsOnly) {
  Memo memo;
  EXPECT_EQ(memo.find({{1.0, 0.0}}), nullptr);
  memo.keep({{1.0, 0.0}}, {3.0});
  ASSERT_NE(memo.find({{1.0, 0.0}}), nullptr);
  EXPECT_EQ(memo.find({{1.0, 0.0}})->y, 3.0);
  // Equal as numbers is not enough: -0 is another key.
  const Value* v = memo.find({{1.0, -0.0}});
  EXPECT_TRUE(v == nullptr || v->y != 3.0);
}

TEST(ResultMemo, ANewKeyReplacesTheOneInItsSlotAndNeverAnswersForIt) {
  Memo memo;
  for (int k = 0; k < 50; ++k) {
    const Key key = {{double(k), 0.5 * k}};
    memo.keep(key, {double(k)});
    for (int j = 0; j <= k; ++j) {
      const Value* v = memo.find({{double(j), 0.5 * j}});
      if (v != nullptr) {
        EXPECT_EQ(v->y, double(j)) << j << " after " << k;
      }
    }
    ASSERT_NE(memo.find(key), nullptr);
  }
}

// At namespace scope, as the engine keeps its memos: each thread that uses it builds its own
// and releases it when it ends.
thread_local Memo per_thread;

TEST(ResultMemo, EachThreadKeepsItsOwn) {
  Memo& memo = per_thread;
  memo.keep({{2.0, 2.0}}, {4.0});
  bool seen = true;
  std::thread([&] { seen = per_thread.find({{2.0, 2.0}}) != nullptr; }).join();
  EXPECT_FALSE(seen);
  EXPECT_NE(memo.find({{2.0, 2.0}}), nullptr);
}

}  // namespace
