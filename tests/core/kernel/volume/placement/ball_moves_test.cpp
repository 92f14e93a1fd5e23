// Moves of vertices over their balls on a jittered lattice, located in an unjittered
// background box with the metric I: the ball's cost never rises, nothing inverts, the worst
// element does not get worse, the mesh keeps the volumes, metrics and germs of the final
// positions; and the failures of the drivers.
#include <gtest/gtest.h>

#include "capture.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/placement/placement.h"
#include "placement_fixture.h"

namespace {

using namespace dravik::test;
using namespace dravik::test::place;

// The mesh's unit of velem: the plain triple product, whatever the metric.
double triple_of(const KernelMesh& m, int ie) {
  return triple(m.xyz(m.tet(1, ie)), m.xyz(m.tet(2, ie)), m.xyz(m.tet(3, ie)), m.xyz(m.tet(4, ie)));
}

struct Lattice {
  KernelMesh m;
  Background bak;
  std::vector<double> met, velem, qelem;
  std::vector<int> gerbk;

  // size: the background's metric is I / size^2.
  Lattice(unsigned seed, double lo = 0.0, double hi = 1.0, double size = 1.0)
      : m(jittered_cube(3, 0.2, seed)), bak(background_box(3, lo, hi, size)) {
    for (int ip = 1; ip <= m.npoin; ++ip) {
      const auto mi = identity_metric(1.0 / (size * size));
      met.insert(met.end(), mi.begin(), mi.end());
      const int h = bak.holder(m.xyz(ip));
      gerbk.push_back(h > 0 ? h : 1);
    }
    for (int ie = 1; ie <= m.nelem; ++ie) {
      velem.push_back(triple_of(m, ie));
      qelem.push_back(quality(m, ie));
    }
  }
  std::vector<int> interior_vertices() const {
    std::vector<int> v;
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (interior(m, ip, 0, 1)) v.push_back(ip);
    return v;
  }
  double ball_cost(int ip) const {
    double s = 0;
    for (int ie : ball_of(m, ip)) {
      const double l = edge_sum(m, ie);
      s += l * std::sqrt(l) / volume(m, ie);
    }
    return s;
  }
  double worst(int ip) const {
    double w = 0;
    for (int ie : ball_of(m, ip)) w = std::max(w, quality(m, ie));
    return w;
  }
  int optball(int ip, int base, std::string* out, int maxit = 50) {
    const int ndimn = 3, nnode = 4, meopt = 200;
    std::vector<int> leopt(meopt);
    double xopt[3], metop[6];
    const double ftol = 1e-12, hmin = 0.0;
    int neopt = 0, ierro = -5;
    KernelMesh& b = bak.mesh;
    *out = capture_stdout([&] {
      kr_optball(&ndimn, &nnode, &m.npoin, &m.nelem, m.coord.data(), m.intmat.data(),
                 m.esuel.data(), m.tmark.data(), &m.mark, met.data(), velem.data(), qelem.data(),
                 &b.npoin, &b.nface, &b.nelem, b.coord.data(), b.bface.data(), b.fsufa.data(),
                 b.intmat.data(), b.esuel.data(), bak.logmet.data(), gerbk.data(), b.tmark.data(),
                 &b.mark, &ip, &base, &meopt, &neopt, leopt.data(), xopt, metop, &ftol, &maxit,
                 &hmin, &ierro);
    });
    return ierro;
  }
};

TEST(BallMoves, OptballImprovesEveryInteriorBall) {
  for (unsigned seed : {11u, 12u}) {
    Lattice t(seed);
    int moved = 0;
    for (int ip : t.interior_vertices()) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " vertex " + std::to_string(ip));
      const std::vector<int> ball = ball_of(t.m, ip);
      const double before = t.ball_cost(ip), worst_before = t.worst(ip);
      const std::array<double, 3> x0 = {t.m.xyz(ip)[0], t.m.xyz(ip)[1], t.m.xyz(ip)[2]};
      std::string out;
      const int ierro = t.optball(ip, ball.front(), &out);
      EXPECT_TRUE(ierro == 1 || ierro == 13) << ierro;
      for (int ie : ball) EXPECT_GT(volume(t.m, ie), 0.0);
      EXPECT_LE(t.ball_cost(ip), before * (1 + 1e-12));
      EXPECT_LE(t.worst(ip), worst_before * (1 + 1e-12));
      // The mesh holds the volumes, metric and germ of the final position.
      for (int ie : ball) EXPECT_NEAR(t.velem[ie - 1], triple_of(t.m, ie), 1e-14);
      for (int c = 0; c < 6; ++c) EXPECT_NEAR(t.met[6 * (ip - 1) + c], identity_metric()[c], 1e-12);
      const int g = t.gerbk[ip - 1];
      EXPECT_EQ(t.bak.holder(t.m.xyz(ip)) > 0, true);
      double bary_ok = 1;
      {
        const KernelMesh& b = t.bak.mesh;
        const double* p[4] = {b.xyz(b.tet(1, g)), b.xyz(b.tet(2, g)), b.xyz(b.tet(3, g)),
                              b.xyz(b.tet(4, g))};
        const double* x = t.m.xyz(ip);
        const double v = triple(p[0], p[1], p[2], p[3]);
        for (double bi : {triple(x, p[1], p[2], p[3]), triple(p[0], x, p[2], p[3]),
                          triple(p[0], p[1], x, p[3]), triple(p[0], p[1], p[2], x)})
          bary_ok = std::min(bary_ok, bi / v);
      }
      EXPECT_GE(bary_ok, -1e-9) << "germ " << g << " does not hold the vertex";
      double d = 0;
      for (int k = 0; k < 3; ++k) d += std::fabs(t.m.xyz(ip)[k] - x0[k]);
      moved += d > 1e-9;
    }
    EXPECT_GT(moved, 3);  // the lattice is jittered enough for most vertices to move
  }
}

// Under I and under 4I the ball keeps the triple product of its final tetrahedra in velem, not
// a volume measured in the metric.
TEST(BallMoves, OptballStoresTheTripleProductUnderAnyMetric) {
  for (double size : {1.0, 0.5}) {
    Lattice t(17, 0.0, 1.0, size);
    int checked = 0;
    for (int ip : t.interior_vertices()) {
      const std::vector<int> ball = ball_of(t.m, ip);
      std::string out;
      t.optball(ip, ball.front(), &out);
      for (int ie : ball) {
        const double v6 = triple_of(t.m, ie);
        EXPECT_NEAR(t.velem[ie - 1] / v6, 1.0, 1e-12) << "size " << size << " element " << ie;
        ++checked;
      }
    }
    EXPECT_GT(checked, 20);
  }
}

TEST(BallMoves, OptballRefusesABadBase) {
  Lattice t(5);
  const int ip = t.interior_vertices().front();
  std::string out;
  EXPECT_EQ(t.optball(ip, 0, &out), 1);
  EXPECT_EQ(out.rfind("  ## ERROR: OPTBALL: INVALID BASE FOR POINT ", 0), 0u) << out;
  EXPECT_NE(out.find("\n  BASE "), std::string::npos) << out;

  // A base that does not hold the vertex: ball3's own code, before anything moves.
  const std::vector<int> ball = ball_of(t.m, ip);
  int base = 1;
  while (std::find(ball.begin(), ball.end(), base) != ball.end()) ++base;
  const int nnode = 4, mesup = 200;
  std::vector<int> elsup(mesup), ilsup(mesup);
  int nesup = 0, code = 0;
  ball3(&nnode, &t.m.npoin, &t.m.nelem, t.m.intmat.data(), t.m.esuel.data(), t.m.tmark.data(),
        &t.m.mark, &ip, &base, &mesup, &nesup, elsup.data(), ilsup.data(), &code);
  ASSERT_NE(code, 0);
  const std::vector<double> coord = t.m.coord;
  EXPECT_EQ(t.optball(ip, base, &out), code);
  EXPECT_NE(out.find("  ## ERROR: OPTBALL: BALL3 FAILED FOR POINT "), std::string::npos) << out;
  EXPECT_NE(out.find("\n  BASE "), std::string::npos) << out;
  EXPECT_NE(out.find(" = "), std::string::npos) << out;
  EXPECT_EQ(t.m.coord, coord);
}

// The ball of one vertex as a placement problem.
struct Problem {
  std::vector<int> leopt, opmat, lpopt;
  std::vector<double> xopt, metop, volop, quaop, gopt, xlin;
  std::vector<int> gbkop;
  int neopt = 0, npopt = 1;
  Problem(Lattice& t, int ip) {
    leopt = ball_of(t.m, ip);
    neopt = static_cast<int>(leopt.size());
    for (int ie : leopt)
      for (int j = 1; j <= 4; ++j) opmat.push_back(t.m.tet(j, ie) == ip ? 1 : -1);
    lpopt = {ip};
    xopt = {t.m.xyz(ip)[0], t.m.xyz(ip)[1], t.m.xyz(ip)[2]};
    const auto mi = identity_metric();
    metop.assign(mi.begin(), mi.end());
    volop.assign(neopt, 0);
    quaop.assign(neopt, 0);
    gopt.assign(3, 0);
    xlin.assign(3, 0);
    gbkop = {t.gerbk[ip - 1]};
  }
};

TEST(BallMoves, MovvolcgLeavesTheVolumesOfTheFinalPositions) {
  Lattice t(21);
  int moved = 0;
  for (int ip : t.interior_vertices()) {
    SCOPED_TRACE("vertex " + std::to_string(ip));
    Problem p(t, ip);
    const double x0 = t.m.xyz(ip)[0], before = t.ball_cost(ip);
    const int ndimn = 3, nnode = 4, totit = 60;
    const double ftol = 1e-12;
    int ierro = -5;
    KernelMesh& b = t.bak.mesh;
    capture_stdout([&] {
      kr_movvolcg(&ndimn, &nnode, &t.m.npoin, &t.m.nelem, t.m.coord.data(), t.m.intmat.data(),
                  t.met.data(), t.velem.data(), t.qelem.data(), &b.npoin, &b.nface, &b.nelem,
                  b.coord.data(), b.bface.data(), b.fsufa.data(), b.intmat.data(), b.esuel.data(),
                  t.bak.logmet.data(), t.gerbk.data(), b.tmark.data(), &b.mark, &p.neopt,
                  p.leopt.data(), &p.npopt, p.lpopt.data(), p.opmat.data(), p.xopt.data(),
                  p.metop.data(), p.volop.data(), p.gbkop.data(), p.quaop.data(), p.xlin.data(),
                  p.gopt.data(), &ftol, &totit, &ierro);
    });
    EXPECT_TRUE(ierro == 1 || ierro == 12) << ierro;
    moved += t.m.xyz(ip)[0] != x0;
    EXPECT_LE(t.ball_cost(ip), before * (1 + 1e-12));
    for (int ie : p.leopt) {
      EXPECT_GT(volume(t.m, ie), 0.0);
      EXPECT_NEAR(t.velem[ie - 1], triple_of(t.m, ie), 1e-14) << "element " << ie;
    }
  }
  EXPECT_GT(moved, 3);
}

TEST(BallMoves, OptpointsResetsAZeroTolerance) {
  Lattice t(3);
  const int ip = t.interior_vertices().front();
  Problem p(t, ip);
  const int ndimn = 3, nnode = 4, no = 0, yes = 1;  // the drivers' inverted cost
  const double a = 1, b = 0;
  double fopt = 0, gnorm = 0, optol = 0.0, unused = 0;
  int maxit = 50, ierro = 0;
  capture_stdout([&] {
    kr_optpoints(&ndimn, &nnode, &t.m.npoin, &t.m.nelem, t.m.coord.data(), t.m.intmat.data(),
                 t.met.data(), &unused, &unused, &p.neopt, p.leopt.data(), &p.npopt, p.lpopt.data(),
                 p.opmat.data(), p.xopt.data(), p.metop.data(), p.volop.data(), &fopt,
                 p.gopt.data(), &gnorm, &maxit, &optol, &yes, &no, &a, &b, &ierro);
  });
  EXPECT_EQ(optol, 0.01);
  EXPECT_EQ(ierro, 0);
  EXPECT_LE(gnorm, 0.01);
  EXPECT_LE(maxit, 51);
}

TEST(BallMoves, LineSearchOutsideTheBackgroundFailsOnTheStep) {
  // The background lies far from the mesh: every trial leaves it.
  Lattice t(4, 5.0, 6.0);
  const int ip = t.interior_vertices().front();
  Problem p(t, ip);
  p.xopt[0] += 0.01;
  p.gbkop = {1};
  std::vector<double> melin(6);
  std::vector<int> gblin(1);
  const int ndimn = 3, nnode = 4, maxit = 10;
  const double fopt0 = 1e30, stpmax = 1.0, stpmin = 1e-20, stpstp = 0.5, ftol = 0, xtol = 0;
  double fopt = 0, linstp = 0;
  int ierro = 0;
  KernelMesh& b = t.bak.mesh;
  opt_linesearch(&ndimn, &nnode, &t.m.npoin, &t.m.nelem, t.m.coord.data(), t.m.intmat.data(),
                 t.met.data(), t.velem.data(), t.qelem.data(), &b.npoin, &b.nface, &b.nelem,
                 b.coord.data(), b.bface.data(), b.fsufa.data(), b.intmat.data(), b.esuel.data(),
                 t.bak.logmet.data(), b.tmark.data(), &b.mark, &p.neopt, p.leopt.data(), &p.npopt,
                 p.lpopt.data(), p.opmat.data(), p.xopt.data(), p.volop.data(), p.gbkop.data(),
                 p.quaop.data(), p.gopt.data(), p.xlin.data(), melin.data(), gblin.data(), &fopt0,
                 &fopt, &linstp, &stpmax, &stpmin, &stpstp, &ftol, &xtol, &maxit, &ierro);
  EXPECT_EQ(ierro, 2);
  EXPECT_LT(linstp, 1e-20);
  EXPECT_GT(linstp, 0.0);
}

TEST(BallMoves, NoMoveWithoutAnAcceptedLineSearchStep) {
  // The background lies far from the mesh: the line search locates no trial, so neither driver
  // may move a vertex to a place it did not locate and score.
  for (bool two_stage : {false, true}) {
    SCOPED_TRACE(two_stage ? "movvolrk" : "movvolcg");
    Lattice t(8, 5.0, 6.0);
    for (int& g : t.gerbk) g = 1;
    const int ip = t.interior_vertices().front();
    Problem p(t, ip);
    const std::vector<double> coord = t.m.coord, met = t.met;
    const std::vector<int> gerbk = t.gerbk;
    const int ndimn = 3, nnode = 4, totit = 40;
    const double ftol = 1e-12;
    int ierro = -5;
    KernelMesh& b = t.bak.mesh;
    capture_stdout([&] {
      if (!two_stage) {
        kr_movvolcg(&ndimn, &nnode, &t.m.npoin, &t.m.nelem, t.m.coord.data(), t.m.intmat.data(),
                    t.met.data(), t.velem.data(), t.qelem.data(), &b.npoin, &b.nface, &b.nelem,
                    b.coord.data(), b.bface.data(), b.fsufa.data(), b.intmat.data(), b.esuel.data(),
                    t.bak.logmet.data(), t.gerbk.data(), b.tmark.data(), &b.mark, &p.neopt,
                    p.leopt.data(), &p.npopt, p.lpopt.data(), p.opmat.data(), p.xopt.data(),
                    p.metop.data(), p.volop.data(), p.gbkop.data(), p.quaop.data(), p.xlin.data(),
                    p.gopt.data(), &ftol, &totit, &ierro);
      } else {
        std::vector<double> xlin2(3), meli1(6), meli2(6);
        std::vector<int> gbli1(1), gbli2(1);
        int doinv = 0, dostd = 1;
        double asum = 3, bstdv = 2;
        kr_movvolrk(&ndimn, &nnode, &t.m.npoin, &t.m.nelem, t.m.coord.data(), t.m.intmat.data(),
                    t.met.data(), t.velem.data(), t.qelem.data(), &b.npoin, &b.nface, &b.nelem,
                    b.coord.data(), b.bface.data(), b.fsufa.data(), b.intmat.data(), b.esuel.data(),
                    t.bak.logmet.data(), t.gerbk.data(), b.tmark.data(), &b.mark, &p.neopt,
                    p.leopt.data(), &p.npopt, p.lpopt.data(), p.opmat.data(), p.xopt.data(),
                    p.metop.data(), p.volop.data(), p.gbkop.data(), p.quaop.data(), p.xlin.data(),
                    xlin2.data(), meli1.data(), meli2.data(), gbli1.data(), gbli2.data(),
                    p.gopt.data(), &doinv, &dostd, &asum, &bstdv, &ftol, &totit, &ierro);
        // Its fixed settings stay in the caller's variables.
        EXPECT_EQ(doinv, 1);
        EXPECT_EQ(dostd, 0);
        EXPECT_EQ(asum, 1.0);
        EXPECT_EQ(bstdv, 0.0);
      }
    });
    EXPECT_EQ(ierro, two_stage ? 13 : 12);
    EXPECT_EQ(t.m.coord, coord);
    EXPECT_EQ(t.met, met);
    EXPECT_EQ(t.gerbk, gerbk);
  }
}

}  // namespace
