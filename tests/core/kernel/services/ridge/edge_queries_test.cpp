// Queries that consult the mesh record's edge hash: the ridge test, the face ball that
// crosses only typed edges within one reference, and the ridge edges at a vertex.
#include "core/kernel/services/ridge/edge_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "capture.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/hash_ridges.h"
#include "surface_fixture.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

// The 2x2x2 cube with a mesh record whose edge hash holds every surface edge with type 0,
// except the edges of `typed`, which get type 1. Every boundary vertex is a line point.
struct HashedCube : ::testing::Test {
  KernelMesh m = cube_mesh(2);
  Brute brute{m};
  DravikMesh rec;
  int nnode = 4, nconi = 6;
  std::vector<int> bconi;
  std::vector<int> fa = std::vector<int>(100), il = std::vector<int>(100);

  void SetUp() override {
    dravik_NullifyMesh(&rec);
    int size = 1024, nbobj = 1000;
    gloinihashefr(&rec.imsh, &size, &nbobj);
    bconi.assign(nconi * m.nboun, 0);
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (int ib = m.lpoib[ip - 1]) {
        bconi[nconi * (ib - 1)] = ip;
        bconi[nconi * (ib - 1) + 3] = 1;
      }
  }
  void TearDown() override { dravik_FreeMesh(&rec); }

  void fill_hash(const std::set<std::pair<int, int>>& typed) {
    for (const auto& e : brute.edges(m)) {
      if (!brute.boundary_edge(m, e[0], e[1])) continue;
      int a = e[0], b = e[1], typ = typed.count({a, b}) ? 1 : 0, ierro = 0;
      gloaddhashefr(&rec.imsh, &a, &b, &typ, &ierro);
      ASSERT_EQ(ierro, 0);
    }
  }
  int ridge(int a, int b) {
    return isridge(&rec.imsh, &nconi, &m.npoin, &m.nboun, m.lpoib.data(), bconi.data(), &a, &b);
  }
  std::vector<int> ballcon(int v, int germ, int& ierro) {
    int ip = v, f0 = germ, mfsup = 100, n = 0;
    ballfrcon(&rec.imsh, &nnode, &nconi, &m.npoin, &m.nboun, &m.nface, m.lpoib.data(), bconi.data(),
              m.bf(), m.fs(), m.lfasu.data(), m.fmark.data(), &m.mark, &ip, &f0, &mfsup, &n,
              fa.data(), il.data(), &ierro);
    std::vector<int> out(fa.begin(), fa.begin() + n);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::set<std::pair<int, int>> edges_at(int v) const {
    std::set<std::pair<int, int>> s;
    for (int f : brute.faces_of[v])
      for (int j = 1; j <= 3; ++j)
        if (m.face(j, f) != v) s.insert({std::min(v, m.face(j, f)), std::max(v, m.face(j, f))});
    return s;
  }
};

TEST_F(HashedCube, RidgeTestReadsTheHashAndTheVertexKinds) {
  const int v = 1 + 1 + 3 * 1;  // inside the face z = 0
  const auto at = edges_at(v);
  fill_hash({*at.begin()});
  const auto [a, b] = *at.begin();
  EXPECT_EQ(ridge(a, b), 1);
  EXPECT_EQ(ridge(b, a), 1);
  EXPECT_EQ(ridge(std::next(at.begin())->first, std::next(at.begin())->second), 0);
  // A surface point at one end hides the type.
  bconi[nconi * (m.lpoib[v - 1] - 1) + 3] = 2;
  EXPECT_EQ(ridge(a, b), 0);
  // An interior vertex, or an edge missing from the hash.
  const int centre = 1 + 1 + 3 * (1 + 3 * 1);
  EXPECT_EQ(ridge(centre, a), 0);
  int ierro = -1, c = 1, d = 27;  // two corners, not an edge
  std::string msg = capture_stdout([&] {
    EXPECT_EQ(isridgedbg(&rec.imsh, &nconi, &m.npoin, &m.nboun, m.lpoib.data(), bconi.data(), &c,
                         &d, &ierro),
              0);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(msg.rfind("  ## ERROR: ISRIDGEDBG: CANNOT FIND BDY EDGE ", 0), 0u);
  EXPECT_NE(msg.find("\n  GLOBAL HASH TAB IS INCOMPLETE \n"), std::string::npos);
  std::string out = capture_stdout([&] {
    int z = 0;
    EXPECT_EQ(ridge(z, a), 0);
  });
  EXPECT_EQ(out.rfind(" gros pb isridge ip1 = ", 0), 0u);
}

TEST_F(HashedCube, SurfaceEdgeAndStoredPlainType) {
  const int v = 1 + 1 + 3 * 1;  // inside the face z = 0
  const auto at = edges_at(v);
  fill_hash({});
  const int centre = 1 + 1 + 3 * (1 + 3 * 1);
  auto srf = [&](int a, int b) {
    return issrfedge(&rec.imsh, &nconi, &m.npoin, &m.nboun, m.lpoib.data(), bconi.data(), &a,
                     &b);
  };
  const auto [a, b] = *at.begin();
  EXPECT_EQ(srf(a, b), 1);
  EXPECT_EQ(srf(b, a), 1);
  EXPECT_EQ(srf(centre, a), 0);  // an interior end
  EXPECT_EQ(srf(1, 27), 0);      // two boundary vertices, no edge
  // The kinds play no part: a surface point still has its edges.
  bconi[nconi * (m.lpoib[v - 1] - 1) + 3] = 2;
  EXPECT_EQ(srf(a, b), 1);
  bconi[nconi * (m.lpoib[v - 1] - 1) + 3] = 1;
  // A stored type 0 is answered as 0, without an error.
  int ierro = -1, p = a, q = b;
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(isridgedbg(&rec.imsh, &nconi, &m.npoin, &m.nboun, m.lpoib.data(), bconi.data(), &p,
                         &q, &ierro),
              0);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(out, "");
}

// The faces round v in walking order from one of them: each shares an edge at v with the next.
std::vector<int> fan_order(const KernelMesh& m, const std::vector<int>& fan, int v) {
  std::vector<int> order = {fan[0]};
  while (order.size() < fan.size()) {
    const int cur = order.back();
    int next = 0;
    for (int j = 1; j <= 3 && next == 0; ++j) {
      const int g = m.link(j, cur);
      if (m.face(j, cur) != v && std::find(order.begin(), order.end(), g) == order.end()) next = g;
    }
    if (next == 0) break;
    order.push_back(next);
  }
  return order;
}

TEST_F(HashedCube, FindridgeWalksRoundTheVertex) {
  const int v = 1 + 1 + 3 * 1;  // inside the face z = 0: a closed fan
  const auto fan = fan_order(m, brute.faces_of[v], v);
  ASSERT_EQ(fan.size(), brute.faces_of[v].size());
  ASSERT_GE(fan.size(), 4u);
  // The edge between the second and third faces of the fan.
  int shared[2], ns = 0;
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 3; ++k)
      if (m.face(j, fan[1]) == m.face(k, fan[2])) shared[ns++] = m.face(j, fan[1]);
  ASSERT_EQ(ns, 2);
  std::vector<int> fmark(m.nface, 0);
  for (int f : fan) fmark[f - 1] = 42;
  struct Run {
    int typ;
    std::string out;
  };
  auto run = [&](int from, int to, std::vector<int> ipcomp) {
    Run r{-1, ""};
    int ip = v, nipcmp = static_cast<int>(ipcomp.size()), mark = 0;
    r.out = capture_stdout([&] {
      findridge(&rec.imsh, &nnode, &nconi, &m.npoin, &m.nboun, &m.nface, m.lpoib.data(),
                bconi.data(), m.bf(), m.fs(), m.lfasu.data(), &mark, fmark.data(), &nipcmp,
                ipcomp.data(), &ip, &from, &to, &r.typ);
    });
    return r;
  };
  int elsewhere = 1;
  while (std::find(fan.begin(), fan.end(), elsewhere) != fan.end()) ++elsewhere;
  fill_hash({{std::min(shared[0], shared[1]), std::max(shared[0], shared[1])}});
  // Whichever way it turns from fan[0], the walk meets the ridge before it is back.
  Run r = run(fan[0], elsewhere, {42});
  EXPECT_EQ(r.out.rfind(" findridge: ip    ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" findridge: face1 "), std::string::npos);
  EXPECT_NE(r.out.find(" iedg "), std::string::npos);
  EXPECT_EQ(r.typ, 1) << r.out;
  r = run(fan[0], fan[0], {7});
  EXPECT_EQ(r.typ, 0);
  EXPECT_EQ(r.out.find("testing edge"), std::string::npos);
  // No ridge round the vertex and a goal outside the fan: the walk ends where it began.
  HashedCube::TearDown();
  HashedCube::SetUp();
  fill_hash({});
  r = run(fan[0], elsewhere, {42});
  EXPECT_EQ(r.typ, 0);
  EXPECT_EQ(occurrences(r.out, " findridge: testing edge "), static_cast<int>(fan.size()));
  // A start face without the vertex.
  r = run(elsewhere, fan[0], {42});
  EXPECT_EQ(r.typ, 0);
  EXPECT_NE(r.out.find("  ## ERROR: FINDRIDGE: POINT "), std::string::npos);
  EXPECT_NE(r.out.find("  NOT IN FACE "), std::string::npos);
}

TEST_F(HashedCube, BallCrossesTypedEdgesOfOneReferenceOnly) {
  const int v = 1 + 1 + 3 * 1;  // inside the face z = 0 (reference 5)
  const auto fan = brute.faces_of[v];
  const auto at = edges_at(v);
  fill_hash({});
  int ierro = -1;
  EXPECT_EQ(ballcon(v, fan[0], ierro), std::vector<int>{fan[0]});
  EXPECT_EQ(ierro, 0);

  // All edges at v but one typed: the fan is still reached round the other way.
  HashedCube::TearDown();
  HashedCube::SetUp();
  fill_hash(std::set<std::pair<int, int>>(std::next(at.begin()), at.end()));
  EXPECT_EQ(ballcon(v, fan[0], ierro), fan);
  EXPECT_EQ(ierro, 0);
}

TEST_F(HashedCube, BallStopsAtAChangeOfReference) {
  const int v = 2;  // on the cube edge y = z = 0: faces of references 3 and 5
  std::set<std::pair<int, int>> all;
  for (const auto& e : edges_at(v)) all.insert(e);
  fill_hash(all);
  const int germ = brute.faces_of[v][0];
  std::vector<int> same;
  for (int f : brute.faces_of[v])
    if (m.lfasu[f - 1] == m.lfasu[germ - 1]) same.push_back(f);
  int ierro = -1;
  EXPECT_EQ(ballcon(v, germ, ierro), same);
  EXPECT_LT(same.size(), brute.faces_of[v].size());
}

TEST_F(HashedCube, RidgeEdgesAtAVertex) {
  const int v = 1 + 1 + 3 * 1;
  const auto at = edges_at(v);
  const std::set<std::pair<int, int>> typed(at.begin(), std::next(at.begin(), 3));
  fill_hash(typed);
  auto faces = brute.faces_of[v];
  int ip = v, nf = static_cast<int>(faces.size()), mline = 10, nline = -1, ierro = -1;
  std::vector<int> linep(20);
  lineedge(&rec.imsh, &nnode, &nconi, &m.nboun, &m.npoin, &m.nface, bconi.data(), m.lpoib.data(),
           m.bf(), m.fs(), &ip, &nf, faces.data(), &mline, &nline, linep.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  ASSERT_EQ(nline, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(linep[2 * k + 1], v);
    EXPECT_TRUE(typed.count({std::min(v, linep[2 * k]), std::max(v, linep[2 * k])}));
  }
  mline = 2;
  lineedge(&rec.imsh, &nnode, &nconi, &m.nboun, &m.npoin, &m.nface, bconi.data(), m.lpoib.data(),
           m.bf(), m.fs(), &ip, &nf, faces.data(), &mline, &nline, linep.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nline, 2);
}

}  // namespace
}  // namespace dravik::test::topo
