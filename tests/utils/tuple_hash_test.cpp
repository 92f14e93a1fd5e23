#include "utils/tuple_hash.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "capture.h"

namespace {

struct Hash {
  UtiHybridHashTable* t;
  Hash(int size, int nbrobj) : t(uti_NewHybridHashTable(size, nbrobj)) {}
  ~Hash() { uti_FreeHybridHashTable(t); }
};

TEST(TupleHash, RandomTuplesAgainstAModel) {
  Hash h(256, 100);
  ASSERT_NE(h.t, nullptr);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> v(0, 40), typ(1, 3);
  // (type, key) -> data of the most recent entry
  std::map<std::pair<int, std::vector<int>>, std::vector<int>> model;
  for (int i = 0; i < 30000; ++i) {
    const int nkey = 1 + i % 3, n = nkey + i % 4;
    std::vector<int> obj(n);
    for (int& x : obj) x = v(rng);
    obj[n - 1] = i;
    const int t = typ(rng);
    UtiHybridHashBucket* b = uti_AddHybridHashTab(h.t, static_cast<int8_t>(t), n, nkey, obj.data());
    ASSERT_NE(b, nullptr);
    model[{t, std::vector<int>(obj.begin(), obj.begin() + nkey)}] = obj;
  }
  EXPECT_EQ(h.t->CurSiz, 30000);
  EXPECT_GT(h.t->NbrMemBlk, 1);
  for (const auto& [k, data] : model) {
    UtiHybridHashBucket* b = uti_HybridHashTabFind(
        h.t, static_cast<int8_t>(k.first), static_cast<int>(k.second.size()), k.second.data());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(std::vector<int>(b->Dat, b->Dat + b->SizDat), data);
  }
  // Removing one type leaves every entry of the others findable.
  const int removed = uti_HybridHashFreeTyp(h.t, 2);
  EXPECT_GT(removed, 0);
  for (const auto& [k, data] : model) {
    UtiHybridHashBucket* b = uti_HybridHashTabFind(
        h.t, static_cast<int8_t>(k.first), static_cast<int>(k.second.size()), k.second.data());
    ASSERT_EQ(b != nullptr, k.first != 2);
  }
}

TEST(TupleHash, TypesKeysAndOrder) {
  Hash h(16, 10);
  const int a[2] = {5, 9}, b[2] = {9, 5};
  ASSERT_NE(uti_AddHybridHashTab(h.t, 3, 2, 2, a), nullptr);
  EXPECT_NE(uti_HybridHashTabFind(h.t, 0, 2, a), nullptr);
  EXPECT_EQ(uti_HybridHashTabFind(h.t, 2, 2, a), nullptr);
  EXPECT_EQ(uti_HybridHashTabFind(h.t, 3, 2, b), nullptr);
  EXPECT_EQ(uti_HybridHashTabFind(h.t, 3, 1, a), nullptr);  // key length differs
  // Sizes beyond what a bucket records are refused.
  std::vector<int> big(200, 1);
  EXPECT_EQ(uti_AddHybridHashTab(h.t, 1, 200, 1, big.data()), nullptr);
  EXPECT_EQ(uti_AddHybridHashTab(h.t, 1, 1, 2, a), nullptr);
  EXPECT_EQ(uti_AddHybridHashTab(nullptr, 1, 2, 1, a), nullptr);
  EXPECT_EQ(uti_NewHybridHashTable(0, 10), nullptr);
}

TEST(TupleHash, DataBlocksGrowWhenTheFirstIsUsedUp) {
  Hash h(16, 10);
  const int obj[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) ASSERT_NE(uti_AddHybridHashTab(h.t, 1, 3, 1, obj), nullptr);
  EXPECT_EQ(h.t->MemDat->Nxt, nullptr);
  ASSERT_NE(uti_AddHybridHashTab(h.t, 1, 3, 1, obj), nullptr);
  ASSERT_NE(h.t->MemDat->Nxt, nullptr);
  EXPECT_EQ(h.t->MemDat->NbrFreeDat, 200000 - 3);
  EXPECT_EQ(h.t->ncall_data, 2);
}

TEST(TupleHash, AttachedListsAreReleasedWithTheirEntries) {
  Hash h(16, 4);
  const int key[1] = {42};
  UtiHybridHashBucket* b = uti_AddHybridHashTab(h.t, 1, 1, 1, key);
  for (int i = 0; i < 3000; ++i) b->Tup = uti_AddTuple(i, b->Tup);
  UtiHybridHashBucket* c = uti_AddHybridHashTab(h.t, 2, 1, 1, key);
  c->Tup = uti_AddTuple(1, nullptr);
  EXPECT_EQ(uti_HybridHashFreeTyp(h.t, 2), 1);
  EXPECT_EQ(uti_HybridHashTabFind(h.t, 0, 1, key), b);
}

TEST(TupleHash, KernelWrappers) {
  int64_t p = 0;
  int size = 64, nbrobj = 8, ierro = -1;
  utif_newhybridhashtable(&p, &size, &nbrobj, &ierro);
  ASSERT_EQ(ierro, 0);
  ASSERT_NE(p, 0);
  int typ = 4, n = 3, nkey = 2, obj[3] = {7, 8, 99};
  utif_addhybridhashtab(&p, &typ, &n, &nkey, obj, &ierro);
  EXPECT_EQ(ierro, 0);
  int any = 0, fnd = -1, out[3] = {0, 0, 0};
  utif_hybridhashtabfind(&p, &any, &n, &nkey, obj, &fnd, out, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(fnd, 1);
  EXPECT_EQ(out[2], 99);
  int other = 5;
  utif_hybridhashtabfind(&p, &other, &n, &nkey, obj, &fnd, out, &ierro);
  EXPECT_EQ(fnd, 0);
  utif_freehybridhashtable(&p, &ierro);
  EXPECT_EQ(p, 0);
  ierro = 0;
  utif_freehybridhashtable(&p, &ierro);
  EXPECT_EQ(ierro, 1);
  utif_addhybridhashtab(&p, &typ, &n, &nkey, obj, &ierro);
  EXPECT_EQ(ierro, 1);
  utif_hybridhashtabfind(&p, &typ, &n, &nkey, obj, &fnd, out, &ierro);
  EXPECT_EQ(ierro, 1);
  int zero = 0;
  const std::string msg =
      dravik::test::capture_stdout([&] { utif_newhybridhashtable(&p, &zero, &nbrobj, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(msg, "  ## ERROR: UTIF_NEWHYBRIDHASHTABLE FAILS SIZE = 0  NBROBJ = 8\n");
  int a = 3, b = 1, c = 2;
  utif_isort3(&a, &b, &c);
  EXPECT_EQ(a * 100 + b * 10 + c, 123);
}

TEST(TupleHash, Statistics) {
  Hash h(4, 8);
  for (int k : {0, 4, 8, 1}) {
    const int key[1] = {k};
    uti_AddHybridHashTab(h.t, 1, 1, 1, key);
  }
  // Keys are 4 * k: all land on head 0.
  EXPECT_EQ(dravik::test::capture_stdout([&] { uti_HybridHashTableStat(h.t); }),
            "    Number of objects    4 Table size 4\n"
            "    Number of collisions 3\n"
            "    Number of empty box  3\n"
            "    Maximum number of collisons for a key 3\n"
            "    Mean    number of collisons for a key 3.00\n");
}

}  // namespace
