#include "core/foundation/hash_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

TEST(HashPool, FiveSlotsThenNoMore) {
  int size = 64, sizobj = 2, nbrobj = 10, idx[6];
  for (int i = 0; i < 5; ++i) {
    const std::string out = capture_stdout([&] { allochash(&idx[i], &size, &sizobj, &nbrobj); });
    EXPECT_EQ(idx[i], i);
    char expect[64];
    std::snprintf(expect, sizeof expect, "   hashtab %d: allocated 0.00 Mo \n", i + 1);
    EXPECT_EQ(out, expect);
  }
  EXPECT_EQ(capture_stdout([&] { allochash(&idx[5], &size, &sizobj, &nbrobj); }),
            "  ## ERROR: ALLOCHASH: NO MORE FREE HASH TABLES AVAILABLE\n");
  EXPECT_EQ(idx[5], -1);
  freehash(&idx[2]);
  EXPECT_EQ(idx[2], -1);
  int again = -7;
  capture_stdout([&] { allochash(&again, &size, &sizobj, &nbrobj); });
  EXPECT_EQ(again, 2);
  idx[2] = again;
  for (int i = 0; i < 5; ++i) freehash(&idx[i]);
  int bad = 9;
  freehash(&bad);
  EXPECT_EQ(bad, 9);
  int zero = 0;
  EXPECT_EQ(allochash(&idx[0], &zero, &sizobj, &nbrobj), -1);
  EXPECT_EQ(idx[0], -1);
}

TEST(HashPool, TuplesFoundInAnyOrderFromTheCallersArray) {
  int size = 16, sizobj = 2, nbrobj = 10, idx = -1;
  capture_stdout([&] { allochash(&idx, &size, &sizobj, &nbrobj); });
  ASSERT_GE(idx, 0);
  // Column k holds edge (k, 40 + k); column 7 is (12, 40).
  int nnode = 3;
  std::vector<int> objects(3 * 11, 0);
  for (int k = 1; k <= 11; ++k) {
    objects[3 * (k - 1)] = k == 7 ? 12 : k;
    objects[3 * (k - 1) + 1] = k == 7 ? 40 : 40 + k;
  }
  int ierro = -1;
  for (int k = 1; k <= 11; ++k) {
    addhash(&idx, &k, &objects[3 * (k - 1)], &ierro);
    ASSERT_EQ(ierro, 0);
  }
  int twelve = 12;
  int extra[2] = {100, 200};
  EXPECT_EQ(capture_stderr([&] { addhash(&idx, &twelve, extra, &ierro); }),
            "## GENHASHTABLE FATAL ERROR: FULL HASH TABLE " + std::to_string(idx) + " \n");
  EXPECT_EQ(ierro, 1);
  int q[2] = {40, 12}, fnd = -1;
  findhash(&idx, q, &fnd, &nnode, objects.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(fnd, 7);
  int absent[2] = {40, 13};
  findhash(&idx, absent, &fnd, &nnode, objects.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(fnd, 0);
  freehash(&idx);
  findhash(&idx, q, &fnd, &nnode, objects.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  int empty_slot = 4;
  addhash(&empty_slot, &twelve, q, &ierro);
  EXPECT_EQ(ierro, 1);
}

TEST(HashPool, TupleEquality) {
  const int a[3] = {1, 2, 3}, b[3] = {3, 1, 2}, c[3] = {1, 2, 4};
  EXPECT_EQ(cmp_gen(3, a, b), 1);
  EXPECT_EQ(cmp_gen(3, a, c), 0);
}

}  // namespace
