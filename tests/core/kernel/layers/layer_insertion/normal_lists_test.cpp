#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "host_jump.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

using namespace dravik::layer;

// Hand-made records: singles, multi-normal points, two merge chains, a dropped normal.
struct Records {
  LayerStorage store{layer_capacities(10, 1, 1), 40, 10, 1};
  LayerArrays& la = store.arrays();
  void point(int v, std::vector<int> normals) {
    const int ipl = ++*la.nplay;
    la.point(kPointVertex, ipl) = v;
    la.point(kPointNormalCount, ipl) = static_cast<int>(normals.size());
    for (size_t i = 0; i < normals.size(); ++i) {
      la.point(kPointFirstNormal + static_cast<int>(i), ipl) = normals[i];
      if (normals[i] > 0) la.normal(kNormalBase, normals[i]) = v;
    }
  }
  void chain(int a, int b) {
    la.normal(kNormalNext, a) = b;
    la.normal(kNormalPrev, b) = a;
  }
  Records() {
    *la.nlnor = 8;
    point(11, {1});        // single, free
    point(12, {2});        // single, head of the chain 2-3
    point(13, {3});        // single, tail of it
    point(14, {4, 5, 0});  // multi: first free, second listed by kind 3, third dropped
    point(15, {6, 7});     // multi: first heads the chain 6-8
    point(16, {8});        // single, tail of the chain 6-8
    point(17, {});         // no normal
    point(18, {0});        // single, dropped
    chain(2, 3);
    chain(6, 8);
  }
  std::vector<int> list(int kind, int idiag, std::string* out, int* count) {
    std::vector<int> l(8, 0);
    int n = 77, npoin = 40;
    *out = capture_stdout([&] {
      kr_norlist(&kind, &la.mldat, &npoin, la.nplay, la.bldat, &la.nlcob, la.nlnor, la.blcob, &n,
                 l.data(), &idiag);
    });
    *count = n;
    l.resize(n >= 0 && n <= 8 ? n : 0);
    return l;
  }
};

TEST(KrNorlist, KindsTable) {
  struct Case {
    int kind;
    std::vector<int> expect;
    int count;
    const char* line;  // the idiag line, or ""
  };
  const std::vector<Case> cases = {
      {0, {1}, 1, ""},
      {1, {4}, 1, ""},
      {2, {2, 6}, 2, "merged-normals"},
      {3, {5, 7}, 2, "multi-normals"},
      {4, {}, 77, ""},
      {-1, {}, 77, ""},
  };
  for (const Case& c : cases) {
    Records r;
    std::string out;
    int n = 0;
    const auto got = r.list(c.kind, 1, &out, &n);
    EXPECT_EQ(n, c.count) << "kind " << c.kind;
    if (c.count != 77) {
      EXPECT_EQ(got, c.expect) << "kind " << c.kind;
    }
    if (*c.line != '\0') {
      EXPECT_NE(out.find(std::to_string(c.expect.size())), std::string::npos) << out;
      EXPECT_EQ(occurrences(out, c.line), 1) << out;
    } else {
      EXPECT_EQ(out, "") << "kind " << c.kind;
    }
    // Kinds 0 and 1 never list a chain member.
    if (c.kind == 0 || c.kind == 1)
      for (int inor : got) {
        EXPECT_EQ(r.la.normal(kNormalPrev, inor), 0);
        EXPECT_EQ(r.la.normal(kNormalNext, inor), 0);
      }
  }
}

TEST(KrNorlist, QuietWithoutDiagnostics) {
  Records r;
  std::string out;
  int n = 0;
  r.list(2, 0, &out, &n);
  EXPECT_EQ(out, "");
  EXPECT_EQ(n, 2);
}

TEST(Findnorpoin, ListsAChainFromItsHeadOnly) {
  Records r;
  std::vector<int> lp(4), ln(4);
  int np = 0, ierro = -1, mp = 4;
  int head = 6;
  findnorpoin(&r.la.nlcob, r.la.nlnor, &head, r.la.blcob, &mp, &np, lp.data(), ln.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  ASSERT_EQ(np, 2);
  EXPECT_EQ(ln[0], 6);
  EXPECT_EQ(ln[1], 8);
  EXPECT_EQ(lp[0], 15);
  EXPECT_EQ(lp[1], 16);
  int tail = 8;
  const std::string out = capture_stdout([&] {
    findnorpoin(&r.la.nlcob, r.la.nlnor, &tail, r.la.blcob, &mp, &np, lp.data(), ln.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## ERROR: FINNORPOIN: FIRST NORMAL "), std::string::npos);
}

TEST(Findnorpoin, AChainLongerThanTheListIsACapacityExit) {
  // 600 normals in one chain; the list holds 512.
  const int n = 600;
  LayerStorage store(layer_capacities(n, 1, 1), n + 1, n, 1);
  LayerArrays& la = store.arrays();
  *la.nlnor = n;
  for (int i = 1; i <= n; ++i) {
    la.normal(kNormalBase, i) = i;
    if (i > 1) la.normal(kNormalPrev, i) = i - 1;
    if (i < n) la.normal(kNormalNext, i) = i + 1;
  }
  std::vector<int> lp(512, -7), ln(512, -7);
  int np = 0, ierro = 0, mp = 512, head = 1;
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      findnorpoin(&la.nlcob, la.nlnor, &head, la.blcob, &mp, &np, lp.data(), ln.data(), &ierro);
    });
  });
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("  ## ERROR: FINNORPOIN: INCREASE MPOIL "), std::string::npos) << out;
  EXPECT_LE(np, 512);
}

}  // namespace
}  // namespace dravik::test
