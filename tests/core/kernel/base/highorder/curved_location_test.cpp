// Locating points in a curved (P2) version of square.mesh: every edge gets a node, the interior
// ones moved off their midpoints by up to a tenth of the edge, every face kept valid. Points are
// placed in a known face at known weights by the Lagrange form of the map, so the search must
// name that face; the bounded lists are checked with guard entries past their capacities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/highorder/curved_inversion.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "curved_square.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_readback.h"

namespace curved_location_test {

using dravik::test::capture_stdout;
using dravik::test::CurvedSquare;
using dravik::test::host_jump;
using dravik::test::InFolder;
using dravik::test::load_curved_square;
using dravik::test::read_mesh_file;
using dravik::test::temp_dir;

constexpr int kGuard = -777;

const CurvedSquare& square() {
  static const CurvedSquare m = load_curved_square();
  return m;
}

// One search, with stack and cavity lists followed by guard entries.
struct Locate {
  CurvedSquare m = square();
  int mstac = 200, mfsup = 50, nfsup = 0, ifclo = 1, iprt = 0, ngrow = 0, ierro = 0;
  std::vector<int> lstac = std::vector<int>(200 + 16, kGuard);
  std::vector<int> fasup = std::vector<int>(50 + 16, kGuard);
  double bary[3] = {0, 0, 0}, ifdst = 0;
  void set_room(int stack, int cavity) {
    mstac = stack;
    mfsup = cavity;
    lstac.assign(stack + 16, kGuard);
    fasup.assign(cavity + 16, kGuard);
  }
  void run(const double* coop) {
    kr_p2surloc2d(&m.ndimn, &m.nnode, &m.nnodh, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                  m.bfaho.data(), m.fsufa.data(), m.lfasu.data(), &m.mark, m.fmark.data(), &mstac,
                  lstac.data(), &mfsup, &nfsup, fasup.data(), coop, &ifclo, bary, &ifdst, &iprt,
                  &ngrow, &ierro);
  }
  bool guards_intact() const {
    for (int k = mstac; k < mstac + 16; ++k) {
      if (lstac[k] != kGuard) return false;
    }
    for (int k = mfsup; k < mfsup + 16; ++k) {
      if (fasup[k] != kGuard) return false;
    }
    return true;
  }
};

TEST(CurvedLocation, FixtureIsCurvedValidAndConforming) {
  const CurvedSquare& m = square();
  ASSERT_GT(m.nface, 100);
  int moved = 0;
  for (int f = 1; f <= m.nface; ++f) {
    EXPECT_TRUE(m.valid(f)) << f;
    for (int j = 1; j <= 3; ++j) {
      const int n = m.fsufa[3 * (f - 1) + j - 1];
      if (n > 0) {  // the neighbour holds the same node on the shared edge
        bool shared = false;
        for (int k = 1; k <= 3; ++k) shared = shared || m.node(k, n) == m.node(j % 3 + 1, f);
        EXPECT_TRUE(shared) << f;
      }
      const double* a = m.p(m.v(j, f));
      const double* b = m.p(m.v(j % 3 + 1, f));
      const double* q = m.p(m.node(j, f));
      if (std::hypot(q[0] - 0.5 * (a[0] + b[0]), q[1] - 0.5 * (a[1] + b[1])) > 1e-9) ++moved;
    }
  }
  EXPECT_GT(moved, m.nface);  // most interior nodes left their midpoints
}

TEST(CurvedLocation, RandomInteriorPointsAreFoundInTheFaceThatHoldsThem) {
  std::mt19937 gen(31);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  Locate l;
  std::uniform_int_distribution<int> pick(1, l.m.nface);
  int found = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    const int f = pick(gen);
    double u, v;
    do {
      u = uni(gen);
      v = uni(gen);
    } while (u < 0.01 || v < 0.01 || 1.0 - u - v < 0.01);
    const auto x = l.m.at(f, u, v);
    l.ifclo = trial % 7 == 0 ? 0 : pick(gen);  // 0: no start face given
    l.run(x.data());
    EXPECT_LE(l.ierro, 0) << trial;
    EXPECT_LT(l.ifdst, 1.5e-8) << trial;
    for (double b : l.bary) {
      EXPECT_GT(b, -1e-12) << trial;
      EXPECT_LT(b, 1.0 + 1e-12) << trial;
    }
    EXPECT_EQ(l.ifclo, f) << trial;
    if (l.ifclo == f) {
      EXPECT_NEAR(l.bary[0], u, 1e-6) << trial;
      EXPECT_NEAR(l.bary[1], v, 1e-6) << trial;
      ++found;
    }
  }
  EXPECT_EQ(found, 1000);
  EXPECT_EQ(l.nfsup, 0);  // no growth budget, no cavity growth
  EXPECT_TRUE(l.guards_intact());
}

TEST(CurvedLocation, PointsOutsideTheSquareEndAsNotFound) {
  const double points[][2] = {{1.3, 0.5}, {-0.2, -0.2}, {0.5, 1.05}, {-0.01, 0.4}, {3.0, 3.0}};
  for (const auto& po : points) {
    for (int ngrow : {0, 3}) {
      Locate l;
      l.ngrow = ngrow;
      l.ifclo = 5;
      l.run(po);
      EXPECT_TRUE(l.ierro == 3 || l.ierro == 4) << po[0] << " " << po[1] << " " << l.ierro;
      EXPECT_GT(l.ifdst, 1e-3);
      EXPECT_LE(l.nfsup, ngrow);
      EXPECT_TRUE(l.guards_intact());
    }
  }
}

// A face a few edges away from f along its neighbours.
int faces_away(const CurvedSquare& m, int f, int steps, std::mt19937& gen) {
  for (int s = 0; s < steps; ++s) {
    int n = 0;
    for (int tries = 0; n <= 0 && tries < 10; ++tries) {
      n = m.fsufa[3 * (f - 1) + static_cast<int>(gen() % 3)];
    }
    if (n > 0) f = n;
  }
  return f;
}

TEST(CurvedLocation, CavityGrowsByNoMoreThanItsBudget) {
  std::mt19937 gen(8);
  std::uniform_real_distribution<double> uni(0.05, 0.3);
  Locate l;
  std::uniform_int_distribution<int> pick(1, l.m.nface);
  for (int ngrow : {0, 1, 2, 5}) {
    int grown = 0;
    for (int trial = 0; trial < 30; ++trial) {
      const int f = pick(gen);
      const auto x = l.m.at(f, uni(gen), uni(gen));
      l.nfsup = 0;
      l.ngrow = ngrow;
      l.ifclo = faces_away(l.m, f, 3, gen);
      l.run(x.data());
      EXPECT_LE(l.nfsup, ngrow) << ngrow << " " << trial;
      std::set<int> distinct(l.fasup.begin(), l.fasup.begin() + l.nfsup);
      EXPECT_EQ(static_cast<int>(distinct.size()), l.nfsup);
      for (int k = 0; k < l.nfsup; ++k) {
        EXPECT_GE(l.fasup[k], 1);
        EXPECT_LE(l.fasup[k], l.m.nface);
      }
      if (l.ierro <= 0) {
        EXPECT_EQ(l.ifclo, f);
      }
      grown += l.nfsup;
    }
    if (ngrow == 0) {
      EXPECT_EQ(grown, 0);
    } else {
      EXPECT_GT(grown, 0);
    }
    EXPECT_TRUE(l.guards_intact());
  }
}

// The search called directly from face f with the point po.
struct Search {
  Locate l;
  int ndimw = 2, nfmax = 10;
  double nrm0 = 1.0, epsi = 2.220446049250313e-16, ps[3] = {0, 0, 0};
  void run(const double* po) {
    Locate& a = l;
    kr_ginvp2eval_bktrk(&a.m.ndimn, &ndimw, &a.m.nnode, &a.m.nnodh, &a.m.npoin, &a.m.nface,
                        a.m.coord.data(), a.m.bface.data(), a.m.fsufa.data(), a.m.bfaho.data(),
                        &a.m.mark, a.m.fmark.data(), &a.mstac, a.lstac.data(), &nfmax, &a.mfsup,
                        &a.nfsup, a.fasup.data(), po, &a.ifclo, a.bary, ps, &nrm0, &epsi, &a.ngrow,
                        &a.iprt, &a.ierro);
  }
};

// An interior vertex with its ball, and a point just beyond it from one ball face: the
// search from that face ends at the vertex and must collect the ball.
struct BeyondVertex {
  int face = 0;
  double po[2] = {0, 0};
  int ball = 0;
};
BeyondVertex beyond_vertex(const CurvedSquare& m) {
  for (int f = 1; f <= m.nface; ++f) {
    for (int j = 1; j <= 3; ++j) {
      const int ip = m.v(j, f);
      const double* x = m.p(ip);
      if (x[0] < 0.2 || x[0] > 0.8 || x[1] < 0.2 || x[1] > 0.8) continue;
      int ball = 0;
      for (int g = 1; g <= m.nface; ++g)
        ball += (m.v(1, g) == ip || m.v(2, g) == ip || m.v(3, g) == ip);
      if (ball < 5) continue;
      const auto c = m.at(f, 1.0 / 3, 1.0 / 3);
      BeyondVertex b;
      b.face = f;
      b.ball = ball;
      const double dx = x[0] - c[0], dy = x[1] - c[1], n = std::hypot(dx, dy);
      b.po[0] = x[0] + 0.02 * dx / n;
      b.po[1] = x[1] + 0.02 * dy / n;
      return b;
    }
  }
  return {};
}

TEST(CurvedLocation, BallLargerThanTheRoomFailsWithoutWritingPastIt) {
  const BeyondVertex bv = beyond_vertex(square());
  ASSERT_GT(bv.face, 0);
  {
    Search s;  // with room: found in another face of the ball
    s.l.ifclo = bv.face;
    s.run(bv.po);
    EXPECT_LE(s.l.ierro, 0);
    EXPECT_NE(s.l.ifclo, bv.face);
  }
  Search s;
  s.l.set_room(2, 50);
  s.l.ifclo = bv.face;
  const std::string out = capture_stdout([&] { s.run(bv.po); });
  EXPECT_EQ(s.l.ierro, 1);
  EXPECT_NE(out.find("  INCREASE MFSUP, CURRENT VALUE "), std::string::npos);
  EXPECT_TRUE(s.l.guards_intact());

  // The ball on its own: room for fewer faces than it holds.
  const CurvedSquare& m = square();
  std::vector<int> fmark(m.nface, 0), fasup(3 + 16, kGuard), stack(3 + 16, kGuard);
  int mark = 0, mar0 = 1, mfsup = 3, nfsup = 0, nstac = 0, ierro = 0;
  const int ip = m.v(1, bv.face);
  int vertex = 0;
  for (int j = 1; j <= 3; ++j) {
    const double* x = m.p(m.v(j, bv.face));
    if (std::hypot(x[0] - bv.po[0], x[1] - bv.po[1]) < 0.03) vertex = m.v(j, bv.face);
  }
  ASSERT_GT(vertex, 0);
  (void)ip;
  capture_stdout([&] {
    ballfr_mar0(&m.nnode, &m.npoin, &m.nface, m.bface.data(), m.fsufa.data(), fmark.data(), &mark,
                &mar0, &vertex, &bv.face, &mfsup, &nfsup, &nstac, fasup.data(), stack.data(),
                &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_LE(nfsup, mfsup);
  EXPECT_LE(nstac, mfsup);
  for (int k = mfsup; k < mfsup + 16; ++k) {
    EXPECT_EQ(fasup[k], kGuard);
    EXPECT_EQ(stack[k], kGuard);
  }
  // With room, the whole ball: every face holding the vertex, all of them new to fresh stamps,
  // none of them new to a second call that reads the first one's stamps.
  mfsup = 16;
  int ball = 0;
  for (int g = 1; g <= m.nface; ++g) {
    ball += (m.v(1, g) == vertex || m.v(2, g) == vertex || m.v(3, g) == vertex);
  }
  std::fill(fmark.begin(), fmark.end(), 0);
  mark = 0;
  for (int call = 0; call < 2; ++call) {
    capture_stdout([&] {
      ballfr_mar0(&m.nnode, &m.npoin, &m.nface, m.bface.data(), m.fsufa.data(), fmark.data(), &mark,
                  &mar0, &vertex, &bv.face, &mfsup, &nfsup, &nstac, fasup.data(), stack.data(),
                  &ierro);
    });
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(nstac, ball);
    EXPECT_EQ(nfsup, call == 0 ? ball : 0);
    for (int k = 0; k < nstac; ++k) {
      const int g = stack[k];
      EXPECT_TRUE(m.v(1, g) == vertex || m.v(2, g) == vertex || m.v(3, g) == vertex);
    }
  }
}

TEST(CurvedLocation, FullListsEndTheSearchWithTheirCodes) {
  std::mt19937 gen(3);
  const CurvedSquare& m = square();
  // A point several faces away from the start, a cavity list already full, a budget to grow.
  int checked = 0;
  for (int trial = 0; trial < 20 && checked < 5; ++trial) {
    const int f = 1 + static_cast<int>(gen() % m.nface);
    const auto x = m.at(f, 0.3, 0.3);
    Search s;
    s.l.set_room(200, 4);
    s.l.nfsup = 4;
    for (int k = 0; k < 4; ++k) s.l.fasup[k] = 1 + static_cast<int>(gen() % m.nface);
    s.l.ngrow = 5;
    s.l.ifclo = faces_away(m, f, 4, gen);
    s.run(x.data());
    EXPECT_LE(s.l.nfsup, 4);
    EXPECT_TRUE(s.l.guards_intact());
    if (s.l.ierro == 6) ++checked;
  }
  EXPECT_GT(checked, 0);
  // A stack of two entries and three cavity faces besides the start: the third initial face
  // ends the search with 9, nothing written past the stack.
  Search s;
  s.l.set_room(2, 8);
  s.l.nfsup = 3;
  s.l.fasup[0] = 10;
  s.l.fasup[1] = 20;
  s.l.fasup[2] = 30;
  s.l.ifclo = 40;
  const auto x = m.at(50, 0.3, 0.3);
  s.run(x.data());
  EXPECT_EQ(s.l.ierro, 9);
  EXPECT_EQ(s.l.nfsup, 3);
  EXPECT_TRUE(s.l.guards_intact());
}

TEST(CurvedLocation, BadScaleAndMeshesWithoutAliveFace) {
  const double po[2] = {0.5, 0.5};
  for (double nrm0 : {-1.0, std::nan("")}) {
    Search s;
    s.nrm0 = nrm0;
    s.l.ifclo = 3;
    const std::string out = capture_stdout([&] { s.run(po); });
    EXPECT_EQ(s.l.ierro, 5);
    EXPECT_NE(out.find(" ## ginvp2eval_bktrk given wrong nrm0 : "), std::string::npos);
  }
  for (bool entry : {true, false}) {
    Search s;
    for (int f = 0; f < s.l.m.nface; ++f) s.l.m.bface[3 * f] = 0;
    s.l.ifclo = 0;
    int code = 0;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        if (entry) {
          s.l.run(po);
        } else {
          s.run(po);
        }
      });
    });
    EXPECT_EQ(code, 4) << entry;
    EXPECT_NE(out.find(entry ? " ## empty mesh caught by kr_p2surloc"
                             : " ## invp2eval was given an emtpy mesh !!! "),
              std::string::npos);
  }
}

TEST(TessellationDump, PoolAndExtraPointAreWrittenUnderTheirCount) {
  int ndimw = 2, mfacl = 16, mpool = 16, nfacl = 0, npool = 0, iprt = 0, ierro = 0, nspli = 0;
  std::vector<double> coorl(32), weigh(16);
  std::vector<int> bfacl(48), lspli(16);
  aux_initessel(&ndimw, &mfacl, &nfacl, &mpool, &npool, coorl.data(), bfacl.data(), weigh.data(),
                &iprt, &ierro);
  weigh[0] = 1.0;
  weigh[1] = 2.0;
  weigh[2] = 3.0;
  tesselweight(&ndimw, &mfacl, &nfacl, &mpool, &npool, coorl.data(), bfacl.data(), &nspli,
               lspli.data(), weigh.data(), &iprt, &ierro);
  ASSERT_EQ(npool, 6);
  const double barex[2] = {0.2, 0.3};
  const std::string dir = temp_dir();
  {
    InFolder here(dir);
    capture_stdout([&] {
      aux_wrttessel(&ndimw, &nfacl, &npool, coorl.data(), bfacl.data(), weigh.data(), &iprt, barex,
                    &ierro);
    });
  }
  EXPECT_EQ(ierro, 0);
  const auto mesh = read_mesh_file(dir + "/tess6.meshb");
  ASSERT_TRUE(mesh.ok);
  ASSERT_EQ(mesh.ver.size(), 7u);
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(mesh.ver[p][0], coorl[2 * p]);
    EXPECT_EQ(mesh.ver[p][1], coorl[2 * p + 1]);
    EXPECT_EQ(mesh.ver[p][2], 0.0);
  }
  EXPECT_EQ(mesh.ver[6][0], 0.2);
  EXPECT_EQ(mesh.ver[6][1], 0.3);
  ASSERT_EQ(mesh.tri.size(), 4u);
  for (int f = 0; f < 4; ++f) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(mesh.tri[f][j], bfacl[3 * f + j]);
  }
  std::ifstream sol(dir + "/tess6.solb", std::ios::binary | std::ios::ate);
  EXPECT_TRUE(sol.good());
  EXPECT_GT(static_cast<long>(sol.tellg()), 7 * 8);
}

}  // namespace curved_location_test
