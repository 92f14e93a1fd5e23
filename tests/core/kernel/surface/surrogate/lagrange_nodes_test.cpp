// Lagrange nodes of the surrogate: cubic nodes at the Bezier weights, quadratic mid nodes
// shared by every element on their edge.
#include "core/kernel/surface/surrogate/lagrange_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "surrogate_fixture.h"

namespace dravik::test {
namespace {

SurrogateBoundary built(const char* file, bool lines, bool cubic) {
  SurrogateBoundary s = SurrogateBoundary::from_file(file, lines);
  capture_stdout([&] { cubic ? s.cadp3() : s.cadp1(); });
  EXPECT_EQ(s.ierro, 0);
  return s;
}

std::vector<double> p3lag(SurrogateBoundary& s) {
  std::vector<double> coola(3 * static_cast<size_t>(s.npoin), -1.0);
  std::vector<int> pmark(s.npoin, 0);
  int mark = 0, nline = s.nline, nface = s.nface;
  kr_p3bez2p3lag(&s.ndimn, &s.nnode, &s.nnoeh, &s.nnodh, &s.npoin, &nline, &nface, s.coord.data(),
                 s.bline.data(), s.bliho.data(), s.bface.data(), s.bfaho.data(), s.lfasu.data(),
                 coola.data(), &mark, pmark.data());
  EXPECT_EQ(mark, 1);
  return coola;
}

TEST(CubicLagrangeNodes, NodesAtTheBezierWeights) {
  static constexpr double face_w[7][3] = {{2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {0, 1, 2},
                                          {1, 0, 2}, {2, 0, 1}, {1, 1, 1}};
  static constexpr double line_w[2][2] = {{2, 1}, {1, 2}};
  for (const char* file : {"sphere.mesh", "cube.mesh"}) {
    SurrogateBoundary s = built(file, std::string(file) == "cube.mesh", true);
    const std::vector<double> coola = p3lag(s);
    std::set<int> nodes;
    double worst = 0;
    for (int f = 1; f <= s.nface; ++f) {
      const std::vector<int> v = s.net(f);
      for (int j = 0; j < 7; ++j) {
        double p[3], n[3];
        kr_p3eval(&s.npoin, &face_w[j][0], &face_w[j][1], &face_w[j][2], s.coord.data(), &v[0],
                  &v[3], p, n);
        worst = std::max(worst, distance(p, &coola[3 * (v[3 + j] - 1)]));
        nodes.insert(v[3 + j]);
      }
    }
    for (int e = 1; e <= s.nline; ++e)
      for (int j = 0; j < 2; ++j) {
        double p[3], t[3];
        kr_p3evallin(&s.npoin, &line_w[j][0], &line_w[j][1], s.coord.data(), &s.bline[4 * (e - 1)],
                     &s.bliho[2 * (e - 1)], p, t);
        worst = std::max(worst, distance(p, &coola[3 * (s.lslot(j + 1, e) - 1)]));
        nodes.insert(s.lslot(j + 1, e));
      }
    EXPECT_LE(worst, 1e-14) << file;
    // Every other point keeps its coordinates.
    for (int ip = 1; ip <= s.npoin; ++ip) {
      if (nodes.count(ip)) continue;
      EXPECT_EQ(distance(s.x(ip), &coola[3 * (ip - 1)]), 0.0) << ip;
    }
  }
}

TEST(CubicLagrangeNodes, RemovedFaceKeepsItsBezierPoints) {
  SurrogateBoundary s = built("sphere.mesh", false, true);
  const int interior = s.slot(7, 5);
  s.bface[4 * 4] = -s.bface[4 * 4];
  const std::vector<double> coola = p3lag(s);
  EXPECT_EQ(distance(s.x(interior), &coola[3 * (interior - 1)]), 0.0);
}

struct P2 {
  int npop1 = 129, npop2 = -1, mark = 0, nnoe2 = 1, nnod2 = 3;
  std::vector<double> coola;
  std::vector<int> blih2, bfah2, pmark;
  int run(SurrogateBoundary& s, int mpoin) {
    coola.assign(3 * static_cast<size_t>(mpoin), -1.0);
    blih2.assign(s.nline, -9);
    bfah2.assign(3 * static_cast<size_t>(s.nface), -9);
    pmark.assign(s.npoin, 0);
    int code = 0;
    capture_stdout([&] {
      code = catch_exit([&] {
        kr_p3bez2p2lag(&s.ndimn, &s.nnode, &s.nnoeh, &s.nnodh, &mpoin, &s.npoin, &s.nline, &s.nface,
                       s.coord.data(), s.bline.data(), s.bliho.data(), s.bface.data(),
                       s.bfaho.data(), s.lfasu.data(), &npop1, &npop2, coola.data(), &nnoe2, &nnod2,
                       blih2.data(), bfah2.data(), &mark, pmark.data());
      });
    });
    return code;
  }
};

TEST(QuadraticLagrangeNodes, FlatCubeMidNodes) {
  SurrogateBoundary s = built("cube.mesh", true, false);
  s.bface[4 * 7] = 0;  // face 8 removed
  P2 q;
  ASSERT_EQ(q.run(s, 129 + 381), 0);
  EXPECT_EQ(q.npop2 - q.npop1, 381);
  // Line edges first, in order.
  for (int e = 1; e <= s.nline; ++e) EXPECT_EQ(q.blih2[e - 1], 129 + e);
  std::set<std::pair<int, int>> edges;
  std::set<int> nodes;
  for (int f = 1; f <= s.nface; ++f)
    for (int k = 1; k <= 3; ++k) {
      const int node = q.bfah2[3 * (f - 1) + k - 1];
      if (f == 8) {
        EXPECT_EQ(node, -9);
        continue;
      }
      const int a = s.face(k, f), b = s.face(k % 3 + 1, f);
      double m[3];
      for (int i = 0; i < 3; ++i) m[i] = (s.x(a)[i] + s.x(b)[i]) / 2;
      EXPECT_LE(distance(m, &q.coola[3 * (node - 1)]), 1e-15);
      edges.insert({std::min(a, b), std::max(a, b)});
      nodes.insert(node);
    }
  EXPECT_EQ(edges.size(), nodes.size());  // one node per distinct edge
  for (int ip = 1; ip <= 129; ++ip) EXPECT_EQ(distance(s.x(ip), &q.coola[3 * (ip - 1)]), 0.0);
}

TEST(QuadraticLagrangeNodes, NodesBeyondTheCapacityEndTheRun) {
  SurrogateBoundary s = built("cube.mesh", true, false);
  P2 q;
  EXPECT_EQ(q.run(s, 129 + 380), DRAVIK_EXIT_BUFFER);
  EXPECT_EQ(q.coola.size(), 3u * (129 + 380));  // nothing written past it (ASan would say)
}

}  // namespace
}  // namespace dravik::test
