#include "core/foundation/int_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "capture.h"

namespace {

using dravik::test::capture_stderr;

TEST(IntMap, RandomKeysAgainstAMapModel) {
  DravikHash2Table* tab = dravik_newHash2Table(1 << 12, 1000);
  ASSERT_NE(tab, nullptr);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> key(-50000, 50000);
  std::map<int, int> model;
  for (int i = 0; i < 150000; ++i) {
    const int obj[2] = {key(rng), i};
    const int r = dravik_addHash2Table(tab, obj);
    if (model.count(obj[0])) {
      ASSERT_EQ(r, 2);
    } else {
      ASSERT_EQ(r, 0);
      model[obj[0]] = i;
    }
  }
  EXPECT_EQ(tab->CurSiz, static_cast<int>(model.size()));
  EXPECT_GT(tab->NbrMemBlk, 1);
  for (const auto& [k, v] : model) {
    const int q[2] = {k, -1};
    DravikHash2Bucket* b = dravik_findHash2Table(tab, q);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Obj[1], v);
  }
  const int absent[2] = {60000, 0};
  EXPECT_EQ(dravik_findHash2Table(tab, absent), nullptr);
  EXPECT_EQ(dravik_freeHash2Table(tab), nullptr);
}

TEST(IntMap, FirstValueStaysAndSizesArePowersOfTwo) {
  DravikHash2Table* tab = dravik_newHash2Table(5000000, 0);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->MaxSiz, 4194304);
  const int a[2] = {7, 1}, b[2] = {7, 2}, q[2] = {7, 0};
  EXPECT_EQ(dravik_addHash2Table(tab, a), 0);
  EXPECT_EQ(dravik_addHash2Table(tab, b), 2);
  EXPECT_EQ(dravik_findHash2Table(tab, q)->Obj[1], 1);
  dravik_freeHash2Table(tab);
  tab = dravik_newHash2Table(8388608, 10);
  EXPECT_EQ(tab->MaxSiz, 8388608);
  dravik_freeHash2Table(tab);
  EXPECT_EQ(dravik_newHash2Table(0, 10), nullptr);
  // No table: the pair is not kept, and the caller is told.
  EXPECT_EQ(dravik_addHash2Table(nullptr, a), 1);
}

struct Set {
  int64_t h = 0;
  explicit Set(int nbrEnt) {
    uti_newstatichash(&h);
    uti_inistatichash(&h, &nbrEnt);
  }
  ~Set() { uti_freestatichash(&h); }
  int add(int e) {
    int ierro = -1;
    uti_addstatichash(&h, &e, &ierro);
    return ierro;
  }
  bool has(int e) {
    int fnd = -1;
    uti_findstatichash(&h, &e, &fnd);
    return fnd == 1;
  }
  StaticHash* rec() { return reinterpret_cast<StaticHash*>(static_cast<intptr_t>(h)); }
};

TEST(StaticSet, SwitchesToBitsWhenABucketOverflows) {
  EXPECT_EQ(sizeof(StaticHash), 65552u);
  Set s(20000);
  for (int i = 0; i < 511; ++i) EXPECT_EQ(s.add(32 * i), 0);
  EXPECT_EQ(s.rec()->Bit, nullptr);
  const std::string err = capture_stderr([&] { EXPECT_EQ(s.add(32 * 511), 0); });
  EXPECT_EQ(err,
            "  ## ERROR: STATICHASH: THE HASH STATIC TAB IS FULL: ALLOCATING STANDARD MARK FOR "
            "20000 ENTITIES\n");
  EXPECT_NE(s.rec()->Bit, nullptr);
  for (int e = 0; e <= 20000; ++e) ASSERT_EQ(s.has(e), e % 32 == 0 && e / 32 <= 511) << e;
  // A restart empties the set and goes back to the buckets.
  uti_resstatichash(&s.h);
  int n = 20000;
  uti_inistatichash(&s.h, &n);
  EXPECT_EQ(s.rec()->Bit, nullptr);
  EXPECT_FALSE(s.has(0));
  EXPECT_EQ(s.add(3), 0);
  EXPECT_TRUE(s.has(3));
  EXPECT_EQ(s.rec()->Bit, nullptr);
}

TEST(StaticSet, RandomEntitiesAgainstASetModelInBothModes) {
  for (int nbrEnt : {100, 30000}) {
    Set s(nbrEnt);
    std::mt19937 rng(nbrEnt);
    std::uniform_int_distribution<int> e(-20, nbrEnt + 20);
    std::set<int> model;
    capture_stderr([&] {
      for (int i = 0; i < 20000; ++i) {
        const int v = e(rng);
        const int ierro = s.add(v);
        if (v < 0 || v > nbrEnt) {
          ASSERT_EQ(ierro, 1) << v;  // outside the bound: refused, nothing written
        } else {
          ASSERT_EQ(ierro, 0);
          model.insert(v);
        }
      }
    });
    EXPECT_NE(s.rec()->Bit, nullptr);
    for (int v = -20; v <= nbrEnt + 20; ++v) ASSERT_EQ(s.has(v), model.count(v) == 1) << v;
  }
}

TEST(StaticSet, FreshAndMissingSets) {
  Set s(10);
  EXPECT_FALSE(s.has(0));
  EXPECT_FALSE(s.has(10));
  int64_t none = 0;
  int e = 1, ierro = 0, fnd = 7;
  uti_addstatichash(&none, &e, &ierro);
  EXPECT_EQ(ierro, 1);
  uti_findstatichash(&none, &e, &fnd);
  EXPECT_EQ(fnd, 0);
  uti_freestatichash(&none);
  int n = 5;
  uti_inistatichash(&none, &n);
}

}  // namespace
