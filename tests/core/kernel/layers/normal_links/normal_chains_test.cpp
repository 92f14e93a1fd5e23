// Chains of boundary-layer normals: heads, tails, membership, merges by priority, vertex lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/normal_links/normal_links.h"

namespace {

// Normal records of n normals: kind, new vertex 100 + i, base vertex 10 + i, no links.
struct Chains {
  int nlcob = 6, nlnor;
  std::vector<int> cob, prio;
  explicit Chains(int n) : nlnor(n), cob(6 * n, 0), prio(n, 0) {
    for (int i = 1; i <= n; ++i) {
      at(3, i) = 100 + i;
      at(6, i) = 10 + i;
    }
  }
  int& at(int r, int i) { return cob[6 * (i - 1) + r - 1]; }
  void merge(int a, int b) {
    int np = 0;
    mergenormal(&np, nullptr, nullptr, &nlcob, &nlnor, cob.data(), prio.data(), &a, &b);
  }
  // The chain of ino walked from its head, checked against the back links on the way.
  std::vector<int> chain(int ino) {
    int head = 0, tail = 0;
    normalhead(&nlcob, &nlnor, cob.data(), &ino, &head);
    normaltail(&nlcob, &nlnor, cob.data(), &ino, &tail);
    std::vector<int> out;
    int prev = 0;
    for (int n = head; n > 0; n = at(5, n)) {
      EXPECT_EQ(at(4, n), prev);
      out.push_back(n);
      prev = n;
    }
    EXPECT_EQ(out.back(), tail);
    return out;
  }
  int linked(int hed, int ino) {
    int ok = -1;
    islinked(&nlcob, &nlnor, cob.data(), &hed, &ino, &ok);
    return ok;
  }
};

TEST(NormalChains, AChainOfOneIsItsOwnHeadAndTail) {
  Chains c(3);
  EXPECT_EQ(c.chain(2), std::vector<int>{2});
  EXPECT_EQ(c.linked(2, 2), 1);
  EXPECT_EQ(c.linked(2, 3), 0);
  int ino = 2, mp = 2, np = -1, ierro = -1, lp[2] = {0, 0};
  normalverlst(&c.nlcob, &c.nlnor, c.cob.data(), &ino, &mp, &np, lp, &ierro);
  EXPECT_EQ(np, 1);
  EXPECT_EQ(lp[0], 12);
  EXPECT_EQ(ierro, 0);
}

TEST(NormalChains, MergeOrderByKindThenPriority) {
  struct Case {
    const char* what;
    int kind1, kind2, prio1, prio2;
    std::vector<int> want;  // merging 1 with 2
  };
  const std::vector<Case> cases = {
      {"surface before volume, as first argument", 2, 0, 0, 0, {1, 2}},
      {"surface before volume, as second argument", 0, 2, 0, 0, {2, 1}},
      {"line before volume", 1, 0, 0, 5, {1, 2}},
      {"equal kinds: the higher priority of ino1", 0, 0, 3, 1, {1, 2}},
      {"equal kinds and priorities: the chain of ino2", 1, 1, 4, 4, {2, 1}},
      {"equal kinds, higher priority of ino2", 0, 0, 1, 3, {2, 1}},
  };
  for (const Case& k : cases) {
    Chains c(2);
    c.at(1, 1) = k.kind1;
    c.at(1, 2) = k.kind2;
    c.prio = {k.prio1, k.prio2};
    c.merge(1, 2);
    EXPECT_EQ(c.chain(1), k.want) << k.what;
    EXPECT_EQ(c.chain(2), k.want) << k.what;
  }
}

TEST(NormalChains, MergingChainsKeepsThemWholeAndTwiceIsOnce) {
  Chains c(5);
  c.at(1, 4) = 2;  // the surface normal leads whatever it is merged with
  c.merge(1, 2);   // -> 2 1
  c.merge(3, 4);   // -> 4 3
  EXPECT_EQ(c.chain(1), (std::vector<int>{2, 1}));
  c.merge(1, 3);  // kinds 0 (head 2) and 2 (head 4): chain of 3 first, then 2 1
  EXPECT_EQ(c.chain(2), (std::vector<int>{4, 3, 2, 1}));
  const std::vector<int> before = c.cob;
  c.merge(2, 3);
  c.merge(4, 1);
  EXPECT_EQ(c.cob, before);
  int ino = 1, ido = 0, iup = 0;
  normalvertex(&c.nlcob, &c.nlnor, c.cob.data(), &ino, &ido, &iup);
  EXPECT_EQ(ido, 11);
  EXPECT_EQ(iup, 104);  // grown by the chain's head
}

TEST(NormalChains, VertexListCapacity) {
  struct Case {
    int length, mp, np, ierro;
    std::vector<int> stored;
  };
  for (const Case& k : {Case{2, 3, 2, 0, {11, 12}}, Case{3, 3, 3, 1, {11, 12}},
                        Case{4, 3, 3, 1, {11, 12}}, Case{4, 5, 4, 0, {11, 12, 13, 14}}}) {
    Chains c(k.length);
    for (int i = 1; i < k.length; ++i) {
      c.at(5, i) = i + 1;
      c.at(4, i + 1) = i;
    }
    int ino = k.length, np = -1, ierro = -1, mp = k.mp;
    std::vector<int> lp(k.mp + 2, 0);
    const std::string out = dravik::test::capture_stdout(
        [&] { normalverlst(&c.nlcob, &c.nlnor, c.cob.data(), &ino, &mp, &np, lp.data(), &ierro); });
    EXPECT_EQ(np, k.np) << k.length << " " << k.mp;
    EXPECT_EQ(ierro, k.ierro);
    for (size_t i = 0; i < k.stored.size(); ++i) EXPECT_EQ(lp[i], k.stored[i]);
    EXPECT_EQ(lp[k.stored.size()], 0) << "nothing stored past the list";
    EXPECT_EQ(out.find("  ## ERROR: NORMALVERLST: INCREASE MP ") != std::string::npos, k.ierro == 1)
        << out;
  }
}

TEST(NormalChains, PrintsTheChainFromItsHead) {
  Chains c(3);
  c.at(5, 3) = 1;
  c.at(4, 1) = 3;
  int ino = 1;
  const std::string out =
      dravik::test::capture_stdout([&] { normallink(&c.nlcob, &c.nlnor, c.cob.data(), &ino); });
  const size_t a = out.find("link :"), b = out.find(" 103 )"), d = out.find(" 101 )");
  ASSERT_NE(a, std::string::npos) << out;
  ASSERT_NE(b, std::string::npos) << out;
  ASSERT_NE(d, std::string::npos) << out;
  EXPECT_LT(a, b);
  EXPECT_LT(b, d);
}

}  // namespace
