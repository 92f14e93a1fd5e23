#include "core/foundation/hash_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

// Caller arrays sized exactly, so that a write past the end shows under the address sanitizer.
struct EdgeTable {
  int nhash, mlist, nlist = -1, nlifa = -1;
  std::vector<int> head, list, lifa;
  EdgeTable(int nh, int ml) : nhash(nh), mlist(ml), head(nh, -1), list(6 * ml), lifa(3 * ml) {}
  int add(int a, int b, int ifa, int ie, int* icnt) {
    int ierro = -1;
    kr_addhshefr(&a, &b, &ifa, &ie, &nhash, &mlist, &nlist, head.data(), list.data(), icnt, &ierro);
    return ierro;
  }
  int find(int a, int b) {
    int icnt = -1, ierro = -1;
    kr_findhshefr(&a, &b, &nhash, &nlist, head.data(), list.data(), &icnt, &ierro);
    EXPECT_EQ(ierro, 0);
    return icnt;
  }
  int add2(int a, int b, int ifa, int ie, int ityp, int* icnt) {
    int ierro = -1;
    kr_addhshefr2(&a, &b, &ifa, &ie, &ityp, &nhash, &mlist, &nlist, &nlifa, head.data(),
                  list.data(), lifa.data(), icnt, &ierro);
    return ierro;
  }
  int addface(int a, int b, int c, int ie, int ifa, int* icnt) {
    int ierro = -1;
    kr_addhshbfa(&a, &b, &c, &ie, &ifa, &nhash, &mlist, &nlist, head.data(), list.data(), icnt,
                 &ierro);
    return ierro;
  }
  int row(int r, int k) const { return list[6 * (k - 1) + r - 1]; }
};

TEST(KernelHash, RandomEdgesAgainstAModelIncludingAFullList) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> v(1, 60);
  EdgeTable t(64, 400);
  kr_inihshefr(&t.nhash, &t.nlist, t.head.data());
  EXPECT_EQ(t.nlist, 0);
  std::map<std::pair<int, int>, std::pair<int, int>> model;  // edge -> (index, count)
  int overflows = 0;
  std::string out = capture_stdout([&] {
    for (int i = 0; i < 5000; ++i) {
      int a = v(rng), b = v(rng), icnt = -1;
      const auto key = std::minmax(a, b);
      const int ierro = t.add(a, b, i, -i, &icnt);
      auto it = model.find(key);
      if (it != model.end()) {
        ASSERT_EQ(ierro, 0);
        ASSERT_EQ(icnt, it->second.first);
        ++it->second.second;
      } else if (static_cast<int>(model.size()) < t.mlist) {
        ASSERT_EQ(ierro, 0);
        model[key] = {icnt, 1};
      } else {
        ASSERT_EQ(ierro, DRAVIK_HASH_LIST_FULL);
        ASSERT_EQ(icnt, 0);
        ++overflows;
      }
      ASSERT_LE(t.nlist, t.mlist);
    }
  });
  EXPECT_GT(overflows, 0);
  EXPECT_EQ(t.nlist, t.mlist);
  for (const auto& [e, ic] : model) {
    EXPECT_EQ(t.find(e.second, e.first), ic.first);
    EXPECT_EQ(t.row(3, ic.first), ic.second);
  }
  EXPECT_EQ(t.find(61, 62), 0);
}

TEST(KernelHash, EdgeCountsAndTheOverflowMessage) {
  EdgeTable t(8, 1);
  kr_inihshefr(&t.nhash, &t.nlist, t.head.data());
  int i1, i2, i3;
  t.add(4, 9, 1, 1, &i1);
  t.add(4, 9, 2, 2, &i2);
  t.add(9, 4, 3, 3, &i3);
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(i2, 1);
  EXPECT_EQ(i3, 1);
  EXPECT_EQ(t.row(3, 1), 3);
  EXPECT_EQ(t.row(4, 1), 1);
  int icnt = -1, ierro = 0;
  const std::string out = capture_stdout([&] { ierro = t.add(1, 2, 4, 4, &icnt); });
  EXPECT_EQ(ierro, 101);
  EXPECT_EQ(icnt, 0);
  EXPECT_EQ(t.nlist, 1);  // never one above the capacity
  EXPECT_EQ(out,
            "  ## ERROR: KR_ADDHSHEFR: INCREASE MLIST(1)            1\n"
            "  EDGE            1           2\n"
            "  RE-COMPILATION NEEDED \n");
  // (4 + 9) and (5 + 8) share a chain: the message says the chain was not empty.
  EXPECT_NE(capture_stdout([&] { t.add(5, 8, 0, 0, &icnt); }).find("MLIST(2)"), std::string::npos);
}

TEST(KernelHash, EdgesWithFaceLists) {
  EdgeTable t(16, 4);
  kr_inihshefr2(&t.nhash, &t.nlist, &t.nlifa, t.head.data());
  int icnt = -1;
  EXPECT_EQ(t.add2(3, 8, 11, 21, 0, &icnt), 0);
  EXPECT_EQ(icnt, 1);
  EXPECT_EQ(t.add2(8, 3, 12, 22, 1, &icnt), 0);
  EXPECT_EQ(icnt, 1);
  EXPECT_EQ(t.row(3, 1), 1);
  EXPECT_EQ(t.row(4, 1), 2);
  // The face list of the edge, most recent first.
  std::vector<int> faces;
  for (int f = t.row(5, 1); f != 0; f = t.lifa[3 * (f - 1) + 2])
    faces.push_back(t.lifa[3 * (f - 1)]);
  EXPECT_EQ(faces, (std::vector<int>{12, 11}));
}

TEST(KernelHash, FaceListsRefuseOverflowWithoutChangingCounts) {
  EdgeTable t(16, 3);
  kr_inihshefr2(&t.nhash, &t.nlist, &t.nlifa, t.head.data());
  int icnt;
  t.add2(1, 2, 1, 1, 0, &icnt);
  t.add2(1, 2, 2, 2, 0, &icnt);
  t.add2(3, 4, 3, 3, 0, &icnt);  // nlifa now 3 = mlist
  // A known edge with no room for its face.
  EXPECT_EQ(t.add2(2, 1, 4, 4, 0, &icnt), 101);
  EXPECT_EQ(icnt, 0);
  EXPECT_EQ(t.row(3, 1), 2);
  EXPECT_EQ(t.row(4, 1), 2);
  // A new edge with room in the list but none for its face: not added at all.
  EXPECT_EQ(t.add2(5, 6, 5, 5, 0, &icnt), 101);
  EXPECT_EQ(t.nlist, 2);
  EXPECT_EQ(t.nlifa, 3);
  EXPECT_EQ(t.find(5, 6), 0);
  // Random use with both counts bounded.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> v(1, 10);
  EdgeTable r(8, 50);
  kr_inihshefr2(&r.nhash, &r.nlist, &r.nlifa, r.head.data());
  capture_stdout([&] {
    for (int i = 0; i < 500; ++i) {
      r.add2(v(rng), v(rng), i, i, i % 2, &icnt);
      ASSERT_LE(r.nlist, r.mlist);
      ASSERT_LE(r.nlifa, r.mlist);
    }
  });
  EXPECT_EQ(r.nlifa, r.mlist);
}

TEST(KernelHash, BoundaryFacesInAnyOrder) {
  EdgeTable t(32, 2);
  kr_inihshbfa(&t.nhash, &t.nlist, t.head.data());
  int a = -1, b = -1;
  EXPECT_EQ(t.addface(2, 5, 7, 10, 20, &a), 0);
  EXPECT_EQ(t.addface(7, 2, 5, 11, 21, &b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(t.row(4, a), 10);
  EXPECT_EQ(t.row(5, a), 20);
  EXPECT_EQ(t.addface(1, 2, 3, 0, 0, &a), 0);
  std::string out = capture_stdout([&] { EXPECT_EQ(t.addface(1, 2, 4, 0, 0, &a), 101); });
  EXPECT_EQ(a, 0);
  EXPECT_EQ(t.nlist, 2);
  EXPECT_EQ(out.substr(0, 43), "  ## ERROR: KR_ADDHSHBFA: INCREASE MLIST(1)");
  EXPECT_NE(out.find("  EDGE            1           2           4\n"), std::string::npos);
}

TEST(KernelHash, ElementSetAgainstAModel) {
  int nhash = 16, mesup = 100, nesup = 0, ierro = -1;
  std::vector<int> head(nhash, 5), elsup(mesup), ilsup(mesup);
  kr_inihshmrk(&nhash, head.data());
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> v(1, 300);
  std::vector<int> order;
  std::set<int> seen;
  std::string out = capture_stdout([&] {
    for (int i = 0; i < 2000; ++i) {
      int ie = v(rng);
      kr_addhshmrk(&ie, &nhash, head.data(), &mesup, &nesup, elsup.data(), ilsup.data(), &ierro);
      if (seen.count(ie)) {
        ASSERT_EQ(ierro, 0);
      } else if (static_cast<int>(order.size()) < mesup) {
        ASSERT_EQ(ierro, 0);
        seen.insert(ie);
        order.push_back(ie);
      } else {
        ASSERT_EQ(ierro, 101);
      }
    }
  });
  EXPECT_EQ(nesup, mesup);
  EXPECT_EQ(std::vector<int>(elsup.begin(), elsup.begin() + nesup), order);
  EXPECT_EQ(out.substr(0, 46), "  ## ERROR: KR_ADDHSHMRK: INCREASE MESUP(1)   ");
}

TEST(KernelHash, HeadCountsThatAreNotPositivePowersOfTwoAreRefused) {
  for (int nhash : {0, -1, -8, 3, 6, 12, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(nhash);
    // A head array of one entry: any index the key could reach beyond it shows up.
    EdgeTable t(1, 4);
    t.nhash = nhash;
    t.nlist = 0;
    t.nlifa = 0;
    t.head.assign(1, 0);
    int icnt = -1;
    std::string out;
    out = capture_stdout([&] { EXPECT_EQ(t.add(4, 9, 1, 1, &icnt), DRAVIK_HASH_BAD_SIZE); });
    EXPECT_EQ(icnt, 0);
    EXPECT_EQ(out.rfind("  ## ERROR: KR_ADDHSHEFR: NHASH NOT A POWER OF TWO ", 0), 0u) << out;
    icnt = -1;
    out = capture_stdout([&] { EXPECT_EQ(t.addface(2, 5, 7, 1, 1, &icnt), DRAVIK_HASH_BAD_SIZE); });
    EXPECT_EQ(icnt, 0);
    EXPECT_EQ(out.rfind("  ## ERROR: KR_ADDHSHBFA: NHASH NOT A POWER OF TWO ", 0), 0u) << out;
    icnt = -1;
    capture_stdout([&] { EXPECT_EQ(t.add2(4, 9, 1, 1, 0, &icnt), DRAVIK_HASH_BAD_SIZE); });
    EXPECT_EQ(icnt, 0);
    int a = 4, b = 9, ierro = -1;
    icnt = -1;
    capture_stdout([&] {
      kr_findhshefr(&a, &b, &t.nhash, &t.nlist, t.head.data(), t.list.data(), &icnt, &ierro);
    });
    EXPECT_EQ(ierro, DRAVIK_HASH_BAD_SIZE);
    EXPECT_EQ(icnt, 0);
    EXPECT_EQ(t.nlist, 0);
    EXPECT_EQ(t.nlifa, 0);
    EXPECT_EQ(t.head[0], 0);

    int mesup = 4, nesup = 0, ie = 13;
    std::vector<int> elsup(mesup, 0), ilsup(mesup, 0);
    ierro = -1;
    out = capture_stdout([&] {
      kr_addhshmrk(&ie, &t.nhash, t.head.data(), &mesup, &nesup, elsup.data(), ilsup.data(),
                   &ierro);
    });
    EXPECT_EQ(ierro, DRAVIK_HASH_BAD_SIZE);
    EXPECT_EQ(nesup, 0);
    EXPECT_EQ(t.head[0], 0);
    EXPECT_EQ(out.rfind("  ## ERROR: KR_ADDHSHMRK: NHASH NOT A POWER OF TWO ", 0), 0u) << out;
  }
}

TEST(KernelHash, PrintAndStatistics) {
  EdgeTable t(4, 8);
  kr_inihshefr(&t.nhash, &t.nlist, t.head.data());
  int icnt;
  t.add(1, 2, 0, 0, &icnt);  // key 3
  t.add(2, 5, 0, 0, &icnt);  // key 7 -> 3
  t.add(1, 3, 0, 0, &icnt);  // key 4 -> 0
  EXPECT_EQ(capture_stdout(
                [&] { kr_prthshefr(&t.nhash, &t.mlist, &t.nlist, t.head.data(), t.list.data()); }),
            " hash            0\n"
            " (           1 ,           3 )           1\n"
            " hash            3\n"
            " (           2 ,           5 )           1\n"
            " (           1 ,           2 )           1\n");
  const std::string stats =
      capture_stdout([&] { kr_stathshefr(&t.nhash, &t.nlist, t.head.data(), t.list.data()); });
  EXPECT_EQ(stats.substr(0, 29), "  hash-efr nhash            4");
  EXPECT_NE(stats.find("  max -col                 2\n"), std::string::npos);
  EXPECT_NE(stats.find("  empty box               2\n"), std::string::npos);
  EXPECT_NE(stats.find("  mean-col     "), std::string::npos);
  EXPECT_NE(stats.find(" 1.5"), std::string::npos);
}

TEST(KernelHash, SmallSorts) {
  int a = 3, b = 1, c = 2;
  hshsort3(&a, &b, &c);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  int p = 9, q = 4;
  hshsort2(&p, &q);
  EXPECT_EQ(p, 4);
  EXPECT_EQ(q, 9);
}

}  // namespace
