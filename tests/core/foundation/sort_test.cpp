#include "core/foundation/sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

using dravik::test::capture_stdout;

// ---------------------------------------------------------------- comparators

struct CmpCase {
  const char* what;
  int (*cmp)(const void*, const void*);
  const void* a;
  const void* b;
  int expected;  // exact result
};

const int kRowA[4] = {3, 1, 0, 0}, kRowB[4] = {3, 2, 0, 0}, kRowC[4] = {2, 9, 0, 0};
const int kFasuFlag[4] = {5, 0, 0, -1}, kFasu2[4] = {1, 0, 0, 2}, kFasu7[4] = {4, 0, 0, 7};
const sort_bucket kB1{1, 0.5}, kB2{2, 0.5}, kB3{3, 1.0}, kB4{4, 2.0}, kB5{5, 3.0}, kB6{6, 0.25};
const sort_bucket kNaN{7, std::nan("")};
const ic_tuple kT1{1, 1.0}, kT2{2, 2.0};
const i2c_tuple kG3short{1, 3, 1.0}, kG3long{2, 3, 2.0}, kG1{3, 1, 0.5};
const double kD1 = 1.0, kD2 = 2.0;

TEST(Comparators, TableOfCases) {
  const CmpCase cases[] = {
      {"idx: smaller first integer first", cmp_idx, kRowC, kRowA, -1},
      {"idx: equal first integers are equal", cmp_idx, kRowA, kRowB, 0},
      {"idx2: second integer breaks the tie", cmp_idx2, kRowA, kRowB, -1},
      {"idx2: larger second integer after", cmp_idx2, kRowB, kRowA, 1},
      {"idx2: equal rows answer -1", cmp_idx2, kRowA, kRowA, -1},
      {"idx_2: first integer only", cmp_idx_2, kRowB, kRowA, 0},
      {"idx_2: larger first after", cmp_idx_2, kRowA, kRowC, 1},
      {"fasu: flagged row first", cmp_idx_fasu, kFasuFlag, kFasu2, -1},
      {"fasu: unflagged after flagged", cmp_idx_fasu, kFasu2, kFasuFlag, 1},
      {"fasu: ascending within a group", cmp_idx_fasu, kFasu2, kFasu7, -1},
      {"fasu: equal rows", cmp_idx_fasu, kFasu2, kFasu2, 0},
      {"bucket: ascending", cmp_bucket, &kB1, &kB4, -1},
      {"bucket: descending pair", cmp_bucket, &kB4, &kB1, 1},
      {"bucket: equal values answer -1", cmp_bucket, &kB1, &kB2, -1},
      {"double_inc: ascending", cmp_double_inc, &kT1, &kT2, -1},
      {"double_inc: equal answer -1", cmp_double_inc, &kT1, &kT1, -1},
      {"double_dec: larger first", cmp_double_dec, &kT2, &kT1, -1},
      {"double_dec: smaller after", cmp_double_dec, &kT1, &kT2, 1},
      {"i2c: larger gain first", cmp_i2c, &kG3long, &kG1, -1},
      {"i2c: smaller gain after", cmp_i2c, &kG1, &kG3short, 1},
      {"i2c: equal gains, shorter first", cmp_i2c, &kG3short, &kG3long, -1},
      {"i2c: equal gains, longer after", cmp_i2c, &kG3long, &kG3short, 1},
      {"len: equal values by index", cmp_len, &kB1, &kB2, -1},
      {"len: equal values by index, reversed", cmp_len, &kB2, &kB1, 1},
      {"len: unit first", cmp_len, &kB3, &kB6, -1},
      {"len: unit first, reversed", cmp_len, &kB4, &kB3, 1},
      {"len: short before long", cmp_len, &kB1, &kB4, -1},
      {"len: long after short", cmp_len, &kB5, &kB1, 1},
      {"len: shortest first among short", cmp_len, &kB6, &kB1, -1},
      {"len: longest first among long", cmp_len, &kB5, &kB4, -1},
      {"len: not a number goes after", cmp_len, &kNaN, &kB1, 1},
      {"len2: descending", cmp_len2, &kD2, &kD1, -1},
      {"len2: ascending pair", cmp_len2, &kD1, &kD2, 1},
      {"len2: equal", cmp_len2, &kD1, &kD1, 0},
  };
  for (const CmpCase& c : cases) EXPECT_EQ(c.cmp(c.a, c.b), c.expected) << c.what;
}

// ---------------------------------------------------------------- index sorts

TEST(IndexSorts, SortIncReturnsPermutationAndKeepsValues) {
  double qua[] = {3.0, 1.0, 2.0};
  int order[3] = {0, 0, 0}, n = 3, ierro = -1;
  c_sort_inc(&n, order, qua, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(std::vector<double>(qua, qua + 3), (std::vector<double>{3.0, 1.0, 2.0}));
}

TEST(IndexSorts, SortLenDropsUnitValues) {
  double qua[] = {0.5, 1.0, 2.0, 0.25, 3.0};
  int order[5] = {}, n = 5, nlist = -1, ierro = -1;
  c_sort_len(&n, order, qua, &nlist, &ierro);
  EXPECT_EQ(ierro, 0);
  ASSERT_EQ(nlist, 4);
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{4, 1, 5, 3}));
  EXPECT_EQ(std::vector<double>(qua, qua + 4), (std::vector<double>{0.25, 0.5, 3.0, 2.0}));
}

TEST(IndexSorts, SortLenKeepsEqualValuesInIndexOrder) {
  std::vector<double> qua(50, 0.75);
  qua[10] = 1.0;
  std::vector<int> order(50);
  int n = 50, nlist = 0, ierro = 0;
  c_sort_len(&n, order.data(), qua.data(), &nlist, &ierro);
  ASSERT_EQ(nlist, 49);
  for (int k = 0; k < nlist; ++k) EXPECT_EQ(order[k], k < 10 ? k + 1 : k + 2);
}

TEST(IndexSorts, SortLenAgreesWithItsComparatorOnRandomLengths) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> len(0.1, 3.0);
  const int n = 300;
  std::vector<double> qua(n);
  for (double& q : qua) q = (rng() % 5 == 0) ? 1.0 : std::round(len(rng) * 8) / 8;
  std::vector<sort_bucket> ref(n);
  for (int k = 0; k < n; ++k) ref[k] = {k + 1, qua[k]};
  qsort(ref.data(), n, sizeof(sort_bucket), cmp_len);
  std::vector<int> order(n);
  int nn = n, nlist = 0, ierro = 0;
  c_sort_len(&nn, order.data(), qua.data(), &nlist, &ierro);
  std::vector<int> expected;
  for (const sort_bucket& b : ref)
    if (b.Fun != 1.0) expected.push_back(b.Num);
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + nlist), expected);
}

TEST(IndexSorts, SortlenIsDescendingInPlace) {
  double len[] = {1.0, 3.0, 2.0};
  int n = 3;
  sortlen(len, &n);
  EXPECT_EQ(std::vector<double>(len, len + 3), (std::vector<double>{3.0, 2.0, 1.0}));
}

TEST(IndexSorts, RsortAscendingAndDescending) {
  double val[] = {0.3, -1.0, 7.5, 0.3, 2.0};
  const double copy[] = {0.3, -1.0, 7.5, 0.3, 2.0};
  int order[5], n = 5, up = 0, down = 1;
  rsort(&up, &n, val, order);
  EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{2, 1, 4, 5, 3}));
  rsort(&down, &n, val, order);
  EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{3, 5, 1, 4, 2}));
  EXPECT_TRUE(std::equal(val, val + 5, copy));
}

TEST(IndexSorts, IndexSortsPutNotANumberLast) {
  double qua[] = {2.0, std::nan(""), 1.0};
  int order[3], n = 3, ierro = 0, up = 0;
  c_sort_inc(&n, order, qua, &ierro);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{3, 1, 2}));
  rsort(&up, &n, qua, order);
  EXPECT_EQ(order[2], 2);
}

TEST(IndexSorts, Mersort12OrdersByGainThenLength) {
  int gain[] = {1, 3, 3}, order[3], n = 3;
  double len[] = {0.5, 2.0, 1.0};
  mersort12(&n, gain, len, order);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{3, 2, 1}));
}

TEST(IndexSorts, Mersort12BeyondTwelveIsAFatalBufferExit) {
  int gain[13] = {}, order[13] = {}, n = 13;
  double len[13] = {};
  int code = 0;
  std::string out =
      capture_stdout([&] { code = dravik::catch_exit([&] { mersort12(&n, gain, len, order); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_EQ(out, "  ## ERROR: MERSORT12: ARRAY TOO LARGE MUST BE <= 12 \n");
  for (int o : order) EXPECT_EQ(o, 0);
}

TEST(IndexSorts, SortInt2MovesPairsWhole) {
  int edge[] = {5, 50, 1, 10, 3, 30};
  int n = 3;
  c_sort_int2(edge, &n);
  EXPECT_EQ(std::vector<int>(edge, edge + 6), (std::vector<int>{1, 10, 3, 30, 5, 50}));
}

// ---------------------------------------------------------------- companion quicksorts

// Sizes around every switch of the algorithms: insertion only, plain pivot, median of
// three, median of medians, and one larger array.
const int kSizes[] = {0, 1, 2, 6, 7, 8, 40, 41, 300, 5000};

// Keys drawn with many repeats (small range) or few (large range).
std::vector<int> random_keys(int n, int range, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> k(n);
  for (int& x : k) x = static_cast<int>(rng() % range) - range / 2;
  return k;
}

// Checks that keys are ordered and that every companion slot still describes the element that
// came with the key: companions were built from the original position, so `who(i)` reads that
// position back, which must be a permutation whose keys match.
template <class Key, class Who>
void expect_one_permutation(const std::vector<Key>& before, const Key* after, int n, Who who,
                            bool descending = false) {
  std::vector<char> seen(n, 0);
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      if (descending)
        ASSERT_GE(after[i - 1], after[i]) << "position " << i;
      else
        ASSERT_LE(after[i - 1], after[i]) << "position " << i;
    }
    int from = who(i);
    ASSERT_GE(from, 0);
    ASSERT_LT(from, n);
    ASSERT_FALSE(seen[from]) << "companions of position " << from << " appear twice";
    seen[from] = 1;
    ASSERT_EQ(after[i], before[from]) << "companions left their key at " << i;
  }
}

TEST(CompanionSorts, SortLenDecAndIncCarryVertexPairs) {
  for (int range : {5, 1000000}) {
    for (int n : kSizes) {
      std::vector<int> ik = random_keys(n, range, n + range);
      std::vector<double> key(ik.begin(), ik.end()), a = key;
      std::vector<Integer2> obj(n);
      for (int i = 0; i < n; ++i) obj[i] = {{i, -i}};
      dravik_sortLenDec(a.data(), obj.data(), n);
      auto who = [&](int i) {
        EXPECT_EQ(obj[i].int2[1], -obj[i].int2[0]);
        return obj[i].int2[0];
      };
      expect_one_permutation(key, a.data(), n, who, true);
      dravik_sortLenInc(a.data(), obj.data(), n);
      expect_one_permutation(key, a.data(), n, who);
    }
  }
}

TEST(CompanionSorts, SortLenDecExample) {
  double a[] = {1.0, 3.0, 2.0};
  Integer2 obj[] = {{{1, 2}}, {{3, 4}}, {{5, 6}}};
  dravik_sortLenDec(a, obj, 3);
  EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{3.0, 2.0, 1.0}));
  EXPECT_EQ(obj[0].int2[0], 3);
  EXPECT_EQ(obj[1].int2[0], 5);
  EXPECT_EQ(obj[2].int2[1], 2);
}

TEST(CompanionSorts, SortRankCarriesPointsAndNumbers) {
  for (int n : kSizes) {
    std::mt19937_64 rng(n);
    std::vector<uint64_t> key(n);
    for (uint64_t& k : key) k = rng() % 64 == 0 ? (uint64_t{1} << 63) + rng() % 4 : rng() % 97;
    std::vector<uint64_t> a = key;
    std::vector<Double3> pts(n);
    std::vector<int> ord(n);
    for (int i = 0; i < n; ++i) {
      pts[i] = {{double(i), 2.0 * i, 3.0 * i}};
      ord[i] = i;
    }
    dravik_sortRank(a.data(), pts.data(), ord.data(), n);
    expect_one_permutation(key, a.data(), n, [&](int i) {
      EXPECT_EQ(pts[i].x[0], ord[i]);
      EXPECT_EQ(pts[i].x[2], 3.0 * ord[i]);
      return ord[i];
    });
  }
}

TEST(CompanionSorts, SortRankComparesUnsigned) {
  uint64_t a[] = {uint64_t{1} << 63, 1};
  Double3 p[] = {{{9, 9, 9}}, {{1, 1, 1}}};
  int ord[] = {2, 1};
  dravik_sortRank(a, p, ord, 2);
  EXPECT_EQ(a[0], 1u);
  EXPECT_EQ(ord[0], 1);
  EXPECT_EQ(p[1].x[0], 9.0);
}

TEST(CompanionSorts, QsortTetFamilyCarriesRowsOrderAndReference) {
  for (int n : kSizes) {
    std::vector<int> key = random_keys(n, 17, n);
    std::vector<Int4> rows(n);
    std::vector<int> ord(n), ref(n);
    for (int i = 0; i < n; ++i) {
      rows[i] = {{key[i], i, 2 * i, 3 * i}};
      ord[i] = i;
      ref[i] = 100 + i;
    }
    std::vector<Int4> rows2 = rows;
    std::vector<int> ord2 = ord;
    dravik_qsortTet2(rows.data(), ord.data(), ref.data(), n);
    dravik_qsortEdg4(rows2.data(), ord2.data(), n);
    std::vector<int> k1(n), k2(n);
    for (int i = 0; i < n; ++i) {
      k1[i] = rows[i].v[0];
      k2[i] = rows2[i].v[0];
    }
    expect_one_permutation(key, k1.data(), n, [&](int i) {
      EXPECT_EQ(rows[i].v[1], ord[i]);
      EXPECT_EQ(rows[i].v[3], 3 * ord[i]);
      EXPECT_EQ(ref[i], 100 + ord[i]);
      return ord[i];
    });
    expect_one_permutation(key, k2.data(), n, [&](int i) {
      EXPECT_EQ(rows2[i].v[2], 2 * ord2[i]);
      return ord2[i];
    });
  }
}

TEST(CompanionSorts, KernelSortsCarryCompanions) {
  for (int range : {3, 1000000}) {
    for (int n : kSizes) {
      std::vector<int> key = random_keys(n, range, 3 * n + range);
      std::vector<int> brr(n), arr = key;
      std::iota(brr.begin(), brr.end(), 0);
      int nn = n;
      qsortii(&nn, arr.data(), brr.data());
      expect_one_permutation(key, arr.data(), n, [&](int i) { return brr[i]; });

      std::vector<int64_t> lkey(key.begin(), key.end());
      for (int64_t& k : lkey) k *= int64_t{1} << 40;
      std::vector<int64_t> larr = lkey;
      std::iota(brr.begin(), brr.end(), 0);
      qsortlii(&nn, larr.data(), brr.data());
      expect_one_permutation(lkey, larr.data(), n, [&](int i) { return brr[i]; });

      std::vector<double> dkey(key.begin(), key.end()), darr = dkey;
      std::vector<double> crr(3 * n);
      for (int i = 0; i < n; ++i) {
        brr[i] = i;
        crr[3 * i] = i, crr[3 * i + 1] = -i, crr[3 * i + 2] = 0.5 * i;
      }
      qsortr3ri(&nn, darr.data(), crr.data(), brr.data());
      expect_one_permutation(dkey, darr.data(), n, [&](int i) {
        EXPECT_EQ(crr[3 * i], brr[i]);
        EXPECT_EQ(crr[3 * i + 1], -brr[i]);
        EXPECT_EQ(crr[3 * i + 2], 0.5 * brr[i]);
        return brr[i];
      });

      std::vector<double> c4(4 * n);
      for (int i = 0; i < n; ++i) {
        brr[i] = i;
        c4[4 * i] = dkey[i], c4[4 * i + 1] = i, c4[4 * i + 2] = 2 * i, c4[4 * i + 3] = 3 * i;
      }
      qsortr4ri(&nn, c4.data(), brr.data());
      std::vector<double> first(n);
      for (int i = 0; i < n; ++i) first[i] = c4[4 * i];
      expect_one_permutation(dkey, first.data(), n, [&](int i) {
        EXPECT_EQ(c4[4 * i + 1], brr[i]);
        EXPECT_EQ(c4[4 * i + 3], 3 * brr[i]);
        return brr[i];
      });

      darr = dkey;
      std::vector<int> b2(2 * n);
      for (int i = 0; i < n; ++i) b2[2 * i] = i, b2[2 * i + 1] = 7 * i;
      qsortrii(&nn, darr.data(), b2.data());
      expect_one_permutation(dkey, darr.data(), n, [&](int i) {
        EXPECT_EQ(b2[2 * i + 1], 7 * b2[2 * i]);
        return b2[2 * i];
      });
    }
  }
}

TEST(CompanionSorts, QsortliiComparesSigned) {
  int64_t arr[] = {0, -1};
  int brr[] = {1, 2}, n = 2;
  qsortlii(&n, arr, brr);
  EXPECT_EQ(arr[0], -1);
  EXPECT_EQ(brr[0], 2);
}

// Sorted, reversed, constant and organ-pipe inputs: the shapes that drive a quicksort into
// deep recursion or a long fallback. They must finish and sort.
TEST(CompanionSorts, AdversarialShapesFinish) {
  const int n = 200000;
  std::vector<std::vector<int>> shapes(4, std::vector<int>(n));
  for (int i = 0; i < n; ++i) {
    shapes[0][i] = i;
    shapes[1][i] = n - i;
    shapes[2][i] = 42;
    shapes[3][i] = i < n / 2 ? i : n - i;
  }
  for (const std::vector<int>& s : shapes) {
    std::vector<double> a(s.begin(), s.end());
    std::vector<Integer2> obj(n, Integer2{{0, 0}});
    dravik_sortLenInc(a.data(), obj.data(), n);
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    std::vector<int> arr = s, brr(n);
    int nn = n;
    qsortii(&nn, arr.data(), brr.data());
    EXPECT_TRUE(std::is_sorted(arr.begin(), arr.end()));
  }
}

TEST(CompanionSorts, NoMoreThanOneEntryTouchesNothing) {
  for (int n : {std::numeric_limits<int>::min(), -7, -1, 0, 1}) {
    SCOPED_TRACE(n);
    std::vector<int> arr{5, 3}, brr{1, 2};
    std::vector<int64_t> larr{5, 3};
    int nn = n;
    qsortii(&nn, arr.data(), brr.data());
    qsortlii(&nn, larr.data(), brr.data());
    EXPECT_EQ(arr, (std::vector<int>{5, 3}));
    EXPECT_EQ(larr, (std::vector<int64_t>{5, 3}));
    EXPECT_EQ(brr, (std::vector<int>{1, 2}));
    EXPECT_EQ(nn, n);
  }
}

TEST(CompanionSorts, NotANumberKeysStayInBounds) {
  const int n = 1000;
  std::vector<double> a(n), arr(n);
  std::vector<Integer2> obj(n);
  for (int i = 0; i < n; ++i) {
    a[i] = arr[i] = (i % 3 == 0) ? std::nan("") : double(i % 17);
    obj[i] = {{i, i}};
  }
  int nn = n;
  dravik_sortLenDec(a.data(), obj.data(), n);
  std::vector<int> b2(2 * n);
  for (int i = 0; i < n; ++i) b2[2 * i] = i;
  qsortrii(&nn, arr.data(), b2.data());
  std::vector<int> seen(n, 0), seen2(n, 0);
  for (const Integer2& o : obj) ++seen[o.int2[0]];
  for (int i = 0; i < n; ++i) ++seen2[b2[2 * i]];
  EXPECT_EQ(seen, std::vector<int>(n, 1));
  EXPECT_EQ(seen2, std::vector<int>(n, 1));
}

TEST(Rto3r, CopiesThePointRowsOnly) {
  double c3[] = {1, 2, 3, 4, 5, 6};
  double c2[] = {1, 2, 3, 4};
  double x[3] = {9, 9, 9};
  int three = 3, two = 2, np = 2, ip = 2;
  rto3r(&three, &np, c3, &ip, x);
  EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{4, 5, 6}));
  rto3r(&two, &np, c2, &ip, x);
  EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{3, 4, 0}));
}

}  // namespace
