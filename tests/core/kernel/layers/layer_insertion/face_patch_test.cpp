#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "host_jump.h"
#include "layer_fixture.h"

namespace dravik::test {
namespace {

constexpr int kEnds[3][2] = {{2, 3}, {3, 1}, {1, 2}};

struct Patch {
  std::vector<int> list = std::vector<int>(512), itedg = std::vector<int>(3 * 256);
  int nlist = 0, nited = 0, ierro = -1, mark_before = 0, mark_after = 0;
  std::string out;
};

// One call of findfalist with everything it reads set up beforehand, so that a call ended by a
// fatal exit leaves nothing allocated behind it.
struct PatchCall {
  LayerFixture& x;
  std::vector<int> chain, lnorl;
  int npoil = 0, mlist = 512, mited = 256, nnode = 4, iprt = 0;
  Patch p;
  PatchCall(LayerFixture& fixture, const std::vector<int>& points) : x(fixture), chain(points) {
    for (int v : chain) lnorl.push_back(x.la.point(layer::kPointFirstNormal, x.la.bllnk[v - 1]));
    npoil = static_cast<int>(chain.size());
    p.mark_before = x.c.mark;
  }
  void call() {
    Interface& itf = x.itf;
    layer::LayerArrays& la = x.la;
    findfalist(x.c.izor(), &nnode, &x.m().npoin, &itf.nfabo, itf.bfabo.data(), itf.fsubo.data(),
               &x.c.mark, x.c.fmark.data(), la.nplay, &la.mldat, la.bldat, la.bllnk, x.base.data(),
               itf.fbabo.data(), la.nlnor, &la.nlcob, la.blcob, &npoil, chain.data(), lnorl.data(),
               &mlist, &p.nlist, p.list.data(), &mited, &p.nited, p.itedg.data(), &iprt, &p.ierro);
  }
};

Patch patch_of(LayerFixture& x, const std::vector<int>& chain) {
  PatchCall c(x, chain);
  c.p.out = capture_stdout([&] { c.call(); });
  c.p.mark_after = x.c.mark;
  c.p.list.resize(std::max(c.p.nlist, 0));
  return c.p;
}

// Brute force: the live interface faces holding one of the points.
std::set<int> faces_at(const Interface& itf, const std::vector<int>& pts) {
  std::set<int> out;
  for (int f = 1; f <= itf.nfabo; ++f) {
    if (itf.b(1, f) <= 0) continue;
    for (int p : pts)
      for (int s = 1; s <= 3; ++s)
        if (itf.b(s, f) == p) out.insert(f);
  }
  return out;
}

// Brute force: the edges the patch must record: those of two patch faces, by the larger face,
// and the open ones touching a chain point, by their face.
std::set<std::array<int, 3>> expected_edges(const Interface& itf, const std::set<int>& patch,
                                            const std::vector<int>& chain) {
  std::map<std::pair<int, int>, std::vector<int>> around;
  for (int f = 1; f <= itf.nfabo; ++f) {
    if (itf.b(1, f) <= 0) continue;
    for (auto& e : kEnds) {
      const int a = itf.b(e[0], f), b = itf.b(e[1], f);
      around[{std::min(a, b), std::max(a, b)}].push_back(f);
    }
  }
  std::set<std::array<int, 3>> out;
  for (const auto& [edge, faces] : around) {
    std::vector<int> in;
    for (int f : faces)
      if (patch.count(f)) in.push_back(f);
    if (in.size() == 2) out.insert({edge.first, edge.second, std::max(in[0], in[1])});
    const bool at_chain = std::count(chain.begin(), chain.end(), edge.first) ||
                          std::count(chain.begin(), chain.end(), edge.second);
    if (faces.size() == 1 && in.size() == 1 && at_chain)
      out.insert({edge.first, edge.second, in[0]});
  }
  return out;
}

// Deletes face h from the interface, opening the edges around it.
void delete_face(Interface& itf, int h) {
  for (int k = 1; k <= 3; ++k) {
    const int g = itf.s(k, h);
    for (int kk = 1; g > 0 && kk <= 3; ++kk)
      if (itf.s(kk, g) == h) itf.s(kk, g) = 0;
  }
  itf.b(1, h) = 0;
}

// Two wall points two edges apart whose fans share no edge.
std::pair<int, int> vertex_only_contact(const LayerFixture& x) {
  for (int p : x.front)
    for (int r : x.front) {
      if (r <= p) continue;
      const auto fp = faces_at(x.itf, {p}), fr = faces_at(x.itf, {r});
      std::set<int> vp, vr;
      for (int f : fp)
        for (int s = 1; s <= 3; ++s) vp.insert(x.itf.b(s, f));
      for (int f : fr)
        for (int s = 1; s <= 3; ++s) vr.insert(x.itf.b(s, f));
      if (vp.count(r)) continue;
      std::vector<int> shared;
      std::set_intersection(vp.begin(), vp.end(), vr.begin(), vr.end(), std::back_inserter(shared));
      if (shared.size() != 1) continue;
      return {p, r};
    }
  return {0, 0};
}

TEST(Findfalist, PatchAndEdgesAgainstBruteForce) {
  struct Case {
    const char* name;
    int hole;   // a face deleted first (0: none), chosen by the chain below
    int which;  // 0: one point; 1: two neighbours; 2: a point on the hole; 3: a point across it
  };
  const std::vector<Case> cases = {{"one point", 0, 0},
                                   {"two neighbours", 0, 1},
                                   {"beside a hole", 1, 2},
                                   {"across a hole", 1, 3}};
  for (const Case& c : cases) {
    LayerFixture x(0.05);
    const int p = x.front[10];
    const auto fan = faces_at(x.itf, {p});
    const int h = *fan.begin();
    std::vector<int> chain;
    if (c.which == 0) chain = {p};
    if (c.which == 1) chain = {p, x.itf.b(1, h) == p ? x.itf.b(2, h) : x.itf.b(1, h)};
    int a = 0, b = 0;
    for (int k = 1; k <= 3; ++k)
      if (x.itf.b(k, h) == p) {
        a = x.itf.b(k % 3 + 1, h);
        b = x.itf.b((k + 1) % 3 + 1, h);
      }
    // The face across the edge of h opposite p, and its third point.
    int across = 0, z = 0;
    for (int k = 1; k <= 3; ++k) {
      const int g = x.itf.s(k, h);
      bool has_p = false;
      for (int s = 1; s <= 3; ++s) has_p |= x.itf.b(s, g) == p;
      if (!has_p) across = g;
    }
    for (int s = 1; s <= 3; ++s)
      if (x.itf.b(s, across) != a && x.itf.b(s, across) != b) z = x.itf.b(s, across);
    if (c.hole) {
      const int hv[3] = {x.itf.b(1, h), x.itf.b(2, h), x.itf.b(3, h)};
      delete_face(x.itf, h);
      for (int v : hv)
        if (x.itf.fbabo[v - 1] == h) x.itf.fbabo[v - 1] = across;
      x.itf.fbabo[p - 1] = *std::next(fan.begin());
    }
    if (c.which == 2) chain = {a};
    if (c.which == 3) chain = {z};
    const Patch got = patch_of(x, chain);
    ASSERT_EQ(got.ierro, 0) << c.name << "\n" << got.out;
    const std::set<int> listed(got.list.begin(), got.list.end());
    EXPECT_EQ(listed.size(), got.list.size()) << c.name << ": a face listed twice";
    EXPECT_EQ(listed, faces_at(x.itf, chain)) << c.name;
    std::set<std::array<int, 3>> edges;
    for (int k = 0; k < got.nited; ++k)
      edges.insert({got.itedg[3 * k], got.itedg[3 * k + 1], got.itedg[3 * k + 2]});
    EXPECT_EQ(static_cast<int>(edges.size()), got.nited) << c.name << ": an edge twice";
    EXPECT_EQ(edges, expected_edges(x.itf, listed, chain)) << c.name;
    EXPECT_EQ(got.mark_after - got.mark_before, 3) << c.name;
    for (int f : got.list) EXPECT_EQ(x.c.fmark[f - 1], got.mark_after) << c.name;
  }
}

TEST(Findfalist, BallsTouchingAtAVertexAreNotOnePatch) {
  LayerFixture x(0.05);
  const auto [p, r] = vertex_only_contact(x);
  ASSERT_NE(p, 0);
  EXPECT_EQ(patch_of(x, {p, r}).ierro, 10);
}

TEST(Findfalist, MorePatchEdgesThanTheListHoldIsACapacityExit) {
  // The whole wall as one patch: its 570 edges do not fit in 256.
  LayerFixture x(0.05);
  PatchCall whole(x, x.front);
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { whole.call(); }); });
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("  ## ERROR: FINDFALIST: INCREASE MITED "), std::string::npos);
}

TEST(Chkconn, ConnectedAndSplitPatches) {
  LayerFixture x(0.05);
  const auto [p, r] = vertex_only_contact(x);
  const auto fp = faces_at(x.itf, {p}), both = faces_at(x.itf, {p, r});
  for (const auto& [set, expect] :
       std::vector<std::pair<std::set<int>, int>>{{fp, 0}, {both, 10}, {{}, 0}}) {
    std::vector<int> list(set.begin(), set.end());
    int n = static_cast<int>(list.size()), ierro = -1, nnode = 4, m0 = x.c.mark;
    chkconn(&nnode, &x.itf.nfabo, x.itf.bfabo.data(), x.itf.fsubo.data(), &x.c.mark,
            x.c.fmark.data(), &n, list.data(), &ierro);
    EXPECT_EQ(ierro, expect);
    EXPECT_EQ(x.c.mark - m0, n > 0 ? 2 : 0);
  }
}

}  // namespace
}  // namespace dravik::test
