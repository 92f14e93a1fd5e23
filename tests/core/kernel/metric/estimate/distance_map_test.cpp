// Vertex levels from surfaces, the distance-map Hessian, directional finite differences and
// the layer metric of a wall distance, on tests/data/cube.mesh.
#include "core/kernel/metric/estimate/distance_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/metric/estimate/wall_layer_metric.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;

struct Cube {
  KernelMesh m;
  std::vector<int> edges, lhead, lpsup;
  Cube() {
    dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m);
    for (const auto& e : dravik::test::Brute(m).edges(m)) edges.insert(edges.end(), {e[0], e[1]});
    const int two = 2, npoi1 = m.npoin + 1, nedge = static_cast<int>(edges.size() / 2);
    const int mpsup = 2 * nedge + 1;
    lhead.assign(m.npoin + 1, 0);
    lpsup.assign(mpsup, 0);
    std::vector<int> help(m.npoin);
    int npsup = 0, ierro = 0;
    kr_psupoin(&two, &npoi1, &m.npoin, &nedge, &mpsup, &npsup, edges.data(), lhead.data(),
               lpsup.data(), help.data(), &ierro);
  }
  // An interior vertex well inside, and the tetrahedra around it with its local index.
  int interior() const {
    for (int ip = 1; ip <= m.npoin; ++ip) {
      const double* x = m.xyz(ip);
      if (m.lpoib[ip - 1] <= 0 && x[0] > 0.3 && x[0] < 0.7 && x[1] > 0.3 && x[1] < 0.7 &&
          x[2] > 0.3 && x[2] < 0.7)
        return ip;
    }
    return 0;
  }
  void ball(int ip, std::vector<int>& elsup, std::vector<int>& ilsup) const {
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (int k = 1; k <= 4; ++k)
        if (m.tet(k, ie) == ip) {
          elsup.push_back(ie);
          ilsup.push_back(k);
        }
  }
};

TEST(TopologicalLevels, LevelsFromTheFloor) {
  Cube c;
  std::vector<int> lhelp(c.m.npoin), lfron(c.m.npoin);
  const int ndimn = 3, nnode = 4, nsurf = 6, npoi1 = c.m.npoin + 1, npsup = 0;
  const std::vector<int> tagsrf = {0, 0, 0, 0, 1, 0};
  int npfro = -1;
  const std::string out = capture_stdout([&] {
    kro_votopolentag(&ndimn, &nnode, &nsurf, tagsrf.data(), &c.m.npoin, &c.m.nface, c.m.bf(),
                     c.m.lfasu.data(), c.m.coord.data(), &npoi1, &npsup, c.lhead.data(),
                     c.lpsup.data(), &npfro, lhelp.data(), lfron.data());
  });
  EXPECT_EQ(npfro, 141);
  int floor = 0;
  for (int ip = 1; ip <= c.m.npoin; ++ip) {
    floor += lhelp[ip - 1] == 0;
    EXPECT_EQ(lhelp[ip - 1] == 0, c.m.xyz(ip)[2] == 0.0) << ip;
  }
  EXPECT_EQ(floor, 30);
  EXPECT_EQ(out.find(" isurf "), std::string::npos);
  EXPECT_NE(out.find(" level "), std::string::npos);
  // Levels grow by one along every edge.
  for (size_t e = 0; e < c.edges.size(); e += 2)
    EXPECT_LE(std::abs(lhelp[c.edges[e] - 1] - lhelp[c.edges[e + 1] - 1]), 1);

  const int absent = 9;
  const std::string none = capture_stdout([&] {
    kro_votopolen(&ndimn, &nnode, &absent, &c.m.npoin, &c.m.nface, c.m.bf(), c.m.lfasu.data(),
                  c.m.coord.data(), &npoi1, &npsup, c.lhead.data(), c.lpsup.data(), &npfro,
                  lhelp.data(), lfron.data());
  });
  EXPECT_EQ(npfro, 0);
  EXPECT_EQ(none, " isurf            9\n level            0           1\n");
  for (int l : lhelp) EXPECT_EQ(l, -1);
}

TEST(FiniteDifferences, LinearFieldGivesItsGradient) {
  Cube c;
  const int ip = c.interior();
  ASSERT_GT(ip, 0);
  std::vector<int> elsup, ilsup;
  c.ball(ip, elsup, ilsup);
  // Two fields: u = 2x - y + 3z and its negative.
  std::vector<double> u(2 * c.m.npoin);
  for (int p = 1; p <= c.m.npoin; ++p) {
    const double* x = c.m.xyz(p);
    u[2 * (p - 1)] = 2 * x[0] - x[1] + 3 * x[2];
    u[2 * (p - 1) + 1] = -u[2 * (p - 1)];
  }
  const double s = 1 / std::sqrt(3.0);
  const std::vector<double> dirs = {1, 0, 0, 0, 0, 1, s, s, s, 0.6, -0.8, 0};
  const int ndir = 4, nesol = 2, ndimn = 3, nnode = 4, nesup = static_cast<int>(elsup.size());
  std::vector<int> ierdir(ndir, -1);
  std::vector<double> df(ndir * nesol), d2f(ndir * nesol, -1);
  int ierro = -1;
  kro_fdgradient(&ndimn, &nnode, &c.m.npoin, &c.m.nelem, &nesol, c.m.coord.data(), u.data(),
                 c.m.im(), &ip, &ndir, dirs.data(), ierdir.data(), df.data(), d2f.data(), &nesup,
                 elsup.data(), ilsup.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  for (int k = 0; k < ndir; ++k) {
    const double* h = &dirs[3 * k];
    const double want = 2 * h[0] - h[1] + 3 * h[2];
    EXPECT_EQ(ierdir[k], 0) << k;
    EXPECT_NEAR(df[k], want, 1e-9) << k;
    EXPECT_NEAR(df[ndir + k], -want, 1e-9) << k;
    EXPECT_NEAR(d2f[k], 0.0, 1e-8) << k;
  }
  const int many = 10;
  const std::string out = capture_stdout([&] {
    kro_fdgradient(&ndimn, &nnode, &c.m.npoin, &c.m.nelem, &nesol, c.m.coord.data(), u.data(),
                   c.m.im(), &ip, &many, dirs.data(), ierdir.data(), df.data(), d2f.data(),
                   &nesup, elsup.data(), ilsup.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, " ## ERROR: KRO_FDGRADIENT: NUMBER OF SOLUTION TOO LARGE \n");
}

TEST(FiniteDifferences, RaysThatNeverLeaveTheBallFail) {
  Cube c;
  const int ip = c.interior();
  std::vector<int> elsup, ilsup;
  c.ball(ip, elsup, ilsup);
  // Only the first tetrahedron of the ball: most rays cross nothing, or one side only.
  std::vector<double> u(c.m.npoin, 1.0);
  const std::vector<double> dirs = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int ndir = 3, nesol = 1, ndimn = 3, nnode = 4, nesup = 1;
  std::vector<int> ierdir(ndir, -1);
  std::vector<double> df(ndir, -1), d2f(ndir, -1);
  int ierro = -1;
  kro_fdgradient(&ndimn, &nnode, &c.m.npoin, &c.m.nelem, &nesol, c.m.coord.data(), u.data(),
                 c.m.im(), &ip, &ndir, dirs.data(), ierdir.data(), df.data(), d2f.data(), &nesup,
                 elsup.data(), ilsup.data(), &ierro);
  for (int k = 0; k < ndir; ++k) {
    EXPECT_TRUE(ierdir[k] == 0 || ierdir[k] == 1);
    EXPECT_TRUE(std::isfinite(df[k]) && std::isfinite(d2f[k])) << k;
    if (ierdir[k] == 0) {
      EXPECT_EQ(df[k], 0.0) << "a constant field";
    }
  }
}

TEST(DistanceMapHessian, ChainRuleThroughTheDistance) {
  Cube c;
  const int np = c.m.npoin;
  // Wall z = 0: distance z, gradient z, a given distance Hessian; u = 3z + 1, so that the
  // first difference along the distance is 3 and the second 0: d2dep = 3 hespw.
  const double hes[6] = {1, 0.5, 0, 2, 0, 0.25};
  std::vector<double> dispw(np), grapw(3 * np, 0.0), hespw(6 * np), u(np), grads(3 * np, 0.0);
  for (int p = 0; p < np; ++p) {
    const double z = c.m.coord[3 * p + 2];
    dispw[p] = z;
    grapw[3 * p + 2] = 1.0;
    u[p] = 3 * z + 1;
    grads[3 * p + 2] = 3;
    std::copy(hes, hes + 6, &hespw[6 * p]);
  }
  // A vertex whose solution gradient turns away from the wall normal is left alone.
  const int ip = c.interior();
  grads[3 * (ip - 1)] = 10.0;
  std::vector<double> d2dep(6 * np, -7.0), d2dea(np);
  std::vector<int> base(np), tmark(c.m.nelem, 0);
  const int ndimn = 3, nnode = 4, nnmet = 6;
  capture_stdout([&] {
    kro_mapdisthess(nullptr, &ndimn, &nnode, &nnmet, nullptr, nullptr, &c.m.nelem, &np, nullptr,
                    nullptr, nullptr, c.m.coord.data(), c.m.lpoib.data(), nullptr, nullptr,
                    c.m.im(), c.m.ev(), nullptr, nullptr, nullptr, u.data(), grads.data(),
                    d2dep.data(), nullptr, nullptr, d2dea.data(), nullptr, nullptr, base.data(),
                    nullptr, nullptr, tmark.data(), dispw.data(), grapw.data(), hespw.data());
  });
  int written = 0;
  for (int p = 1; p <= np; ++p) {
    EXPECT_GE(base[p - 1], 1);
    const double* h = &d2dep[6 * (p - 1)];
    if (h[0] == -7.0) {
      EXPECT_TRUE(c.m.lpoib[p - 1] > 0 || p == ip || c.m.xyz(p)[2] == 0.0) << p;
      continue;
    }
    ++written;
    EXPECT_EQ(c.m.lpoib[p - 1], 0) << p;
    for (int s = 0; s < 6; ++s) EXPECT_NEAR(h[s], 3 * hes[s], 1e-9) << p << " slot " << s;
  }
  EXPECT_GT(written, 0);
  EXPECT_EQ(d2dep[6 * (ip - 1)], -7.0);
  EXPECT_LT(d2dea[ip - 1], 0.9);
}

TEST(WallLayerMetric, GeometricLayersAndSurfaceSize) {
  Cube c;
  const int np = c.m.npoin;
  std::vector<double> dispw(np), met(6 * np), grad(3 * np), w1(np), w2(np);
  for (int p = 0; p < np; ++p) dispw[p] = c.m.coord[3 * p + 2];
  const int ndimn = 3, nnode = 4, nnmet = 6, nedge = 0;
  const double blsiz = 0.001, blfac = 1.2, hmax = 0.5, hsrf = 0.1, cutoff = 0.4;
  int ierro = -1;
  capture_stdout([&] {
    kr_iblmet3(&ndimn, &nnode, &nnmet, &np, &c.m.nface, &c.m.nelem, &nedge, c.m.coord.data(),
               c.m.lpoib.data(), c.m.bf(), c.m.im(), nullptr, dispw.data(), met.data(),
               grad.data(), &blsiz, &blfac, &hmax, &hsrf, &cutoff, w1.data(), w2.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  for (int p = 1; p <= np; ++p) {
    const double z = dispw[p - 1];
    const double* m = &met[6 * (p - 1)];
    // Layer j spans 0.001 (1.2^j - 1) / 0.2 .. : z in layer j gets 0.001 * 1.2^(j-1) (j >= 1).
    const int j = static_cast<int>(std::log(1 + 0.2 * z / 0.001) / std::log(1.2));
    const double hbl = 0.001 * std::pow(1.2, std::max(j - 1, 0));
    double h = hsrf;
    if (z >= cutoff) {
      const int k = static_cast<int>(std::log(1 + 0.2 * (z - cutoff) / hsrf) / std::log(1.2));
      h = std::min(hmax, hsrf * std::pow(1.2, std::max(k - 1, 0)));
    }
    const double hn = std::min(h, hbl);
    EXPECT_NEAR(m[5], 1 / (hn * hn), 1e-9 / (hn * hn)) << p << " z " << z;
    EXPECT_NEAR(m[0], 1 / (h * h), 1e-9 / (h * h)) << p;
    EXPECT_NEAR(m[3], 1 / (h * h), 1e-9 / (h * h)) << p;
    EXPECT_NEAR(grad[3 * (p - 1) + 2], 1.0, 1e-9) << "the recovered gradient of z";
  }
}

}  // namespace
