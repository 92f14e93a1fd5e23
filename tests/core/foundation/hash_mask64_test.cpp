#include "core/foundation/hash_mask64.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

struct MaskTable {
  explicit MaskTable(int m) : mhash(m), head(64, -7), hash(5 * m, -7) {}
  int64_t htag = 0;
  int mhash, nhash = 0;
  std::vector<int> head, hash;
  int field(int j, int e) const { return hash[5 * (e - 1) + j - 1]; }

  int add(int a, int b, int ie) {
    int ih = -1;
    addhsh64(&htag, head.data(), &mhash, &nhash, hash.data(), &a, &b, &ie, &ih);
    return ih;
  }
  int add_nchk(int a, int b, int ie) {
    int ih = -1;
    addhsh64nchk(&htag, head.data(), &mhash, &nhash, hash.data(), &a, &b, &ie, &ih);
    return ih;
  }
  int find(int a, int b) const {
    int ih = -1;
    inhsh64(&htag, head.data(), &mhash, &nhash, hash.data(), &a, &b, &ih);
    return ih;
  }
  int add3(int a, int b, int c, int ifo, bool checked_name = false) {
    int ih = -1;
    if (checked_name)
      addhshifo64(&htag, head.data(), &mhash, &nhash, hash.data(), &a, &b, &c, &ifo, &ih);
    else
      addhifo64nchk(&htag, head.data(), &mhash, &nhash, hash.data(), &a, &b, &c, &ifo, &ih);
    return ih;
  }
  int find3(int a, int b, int c) const {
    int ifo = -1;
    inhshifo64(&htag, head.data(), &mhash, &nhash, hash.data(), &a, &b, &c, &ifo);
    return ifo;
  }
  void clear() { htag = nhash = 0; }
};

TEST(MaskHash, EmptyMaskAnswersWithoutReadingTheArrays) {
  // Null arrays: any read of head or hash would fault.
  const int64_t htag = 0;
  const int m = 512, n = 0;
  for (auto [a, b, c] : {std::tuple{3, 7, 0}, {1, 1, 1}, {64, 128, 5}}) {
    int ih = -1, ifo = -1;
    inhsh64(&htag, nullptr, &m, &n, nullptr, &a, &b, &ih);
    inhshifo64(&htag, nullptr, &m, &n, nullptr, &a, &b, &c, &ifo);
    EXPECT_EQ(ih, 0);
    EXPECT_EQ(ifo, 0);
  }
}

TEST(MaskHash, PairsMatchInOrderAndShareBucketsBySum) {
  MaskTable t(512);
  EXPECT_EQ(t.add(3, 7, 40), 1);
  EXPECT_EQ(t.htag, int64_t{1} << 10);  // 3 + 7
  EXPECT_EQ(t.find(3, 7), 1);
  EXPECT_EQ(t.find(7, 3), 0);
  // 2 + 72 = 74 = 64 + 10: the same bucket, told apart by the walk.
  EXPECT_EQ(t.add(2, 72, 41), 2);
  EXPECT_EQ(t.htag, int64_t{1} << 10);
  EXPECT_EQ(t.find(3, 7), 1);
  EXPECT_EQ(t.find(2, 72), 2);
  EXPECT_EQ(t.find(72, 2), 0);
  EXPECT_EQ(t.find(5, 5), 0);
}

TEST(MaskHash, FindOrAddCountsWhileAddsWithoutSearchStack) {
  MaskTable t(512);
  ASSERT_EQ(t.add(4, 9, 11), 1);
  ASSERT_EQ(t.add(1, 2, 12), 2);
  EXPECT_EQ(t.add(4, 9, 99), 1);
  EXPECT_EQ(t.nhash, 2);
  EXPECT_EQ(t.field(4, 1), 2);
  EXPECT_EQ(t.field(3, 1), 11);  // the payload stays the first one

  MaskTable u(512);
  EXPECT_EQ(u.add_nchk(4, 9, 11), 1);
  EXPECT_EQ(u.add_nchk(4, 9, 22), 2);
  EXPECT_EQ(u.nhash, 2);
  EXPECT_EQ(u.find(4, 9), 2);

  MaskTable f(512);
  EXPECT_EQ(f.add3(2, 5, 9, 7), 1);
  EXPECT_EQ(f.add3(2, 5, 9, 8), 2);
  EXPECT_EQ(f.add3(1, 5, 74, 3), 3);  // sum 80, bucket 16 like 2 + 5 + 9
  EXPECT_EQ(f.find3(2, 5, 9), 8);
  EXPECT_EQ(f.find3(1, 5, 74), 3);
  EXPECT_EQ(f.find3(9, 5, 2), 0);
}

TEST(MaskHash, ClearingTheMaskEmptiesTheTable) {
  MaskTable t(16);
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(t.add(i, i + 1, i), i);
  t.clear();
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(t.find(i, i + 1), 0);
  EXPECT_EQ(t.add(30, 31, 5), 1);
  EXPECT_EQ(t.find(30, 31), 1);
  EXPECT_EQ(t.find(1, 2), 0);
}

TEST(MaskHash, FullTableRefusesAndKeepsItsCount) {
  struct Case {
    const char* first;
    int kind;  // 0 addhsh64, 1 addhsh64nchk, 2 addhifo64nchk, 3 addhshifo64
  };
  for (const Case& c : {Case{"  ## ERROR: ADDHSH64: HASH TAB FULL ", 0},
                        Case{"  ## ERROR: ADDHSH64NCHK: HASH TAB FULL ", 1},
                        Case{"  ## ERROR: ADDHSH64NCHK: HASH TAB FULL ", 2},
                        Case{"  ## ERROR: ADDHSHIFO64: HASH TAB FULL ", 3}}) {
    SCOPED_TRACE(c.kind);
    MaskTable t(512);
    auto put = [&](int i) {
      switch (c.kind) {
        case 0:
          return t.add(i, i + 1, i);
        case 1:
          return t.add_nchk(i, i + 1, i);
        case 2:
          return t.add3(i, i + 1, i + 2, i);
        default:
          return t.add3(i, i + 1, i + 2, i, true);
      }
    };
    for (int i = 1; i <= 512; ++i) ASSERT_EQ(put(i), i);
    const std::vector<int> before = t.hash;
    int ih = -1;
    const std::string out = capture_stdout([&] { ih = put(513); });
    EXPECT_EQ(ih, 0);
    EXPECT_EQ(t.nhash, 512);
    EXPECT_EQ(t.hash, before);
    EXPECT_EQ(out, std::string(c.first) + "         512\n  INCREASE MHASH \n");
    // Still usable for look-ups, and a present pair is still counted.
    if (c.kind <= 1) {
      EXPECT_EQ(t.find(512, 513), 512);
    } else {
      EXPECT_EQ(t.find3(512, 513, 514), 512);
    }
    if (c.kind == 0) {
      EXPECT_EQ(t.add(1, 2, 0), 1);
    }
  }
}

TEST(MaskHash, AgreesWithAMapOnRandomKeys) {
  std::mt19937 rng(65);
  std::uniform_int_distribution<int> v(1, 300);
  MaskTable t(512);
  std::map<std::pair<int, int>, std::pair<int, int>> model;  // key -> (entry, count)
  for (int i = 0; i < 400; ++i) {
    int a = v(rng), b = v(rng);
    const int e = t.add(a, b, i);
    auto [it, fresh] = model.try_emplace({a, b}, static_cast<int>(model.size()) + 1, 0);
    ++it->second.second;
    ASSERT_EQ(e, it->second.first);
  }
  EXPECT_EQ(t.nhash, static_cast<int>(model.size()));
  for (auto& [k, ec] : model) {
    EXPECT_EQ(t.find(k.first, k.second), ec.first);
    EXPECT_EQ(t.field(4, ec.first), ec.second);
  }
  for (int a = 1; a <= 300; a += 7)
    for (int b = 1; b <= 300; b += 11)
      if (!model.count({a, b})) {
        EXPECT_EQ(t.find(a, b), 0);
      }
}

TEST(MaskHash, SortsTriples) {
  for (auto [a, b, c] :
       {std::tuple{3, 2, 1}, {1, 2, 3}, {2, 3, 1}, {3, 1, 2}, {5, 5, 1}, {4, 4, 4}}) {
    int p = a, q = b, r = c;
    sortifo3(&p, &q, &r);
    EXPECT_LE(p, q);
    EXPECT_LE(q, r);
    EXPECT_EQ(p + q + r, a + b + c);
    EXPECT_EQ(p * q * r, a * b * c);
  }
}

}  // namespace
