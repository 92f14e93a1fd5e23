// The surface metric carried into the volume: one point at a time against one triangle, then
// whole meshes on the pool with 1 and 8 threads, and an invalid metric met on a worker.
#include "core/kernel/metric/surface_metric/metric_propagation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "surface_run.h"

namespace dravik::test {
namespace {

using M6 = std::array<double, 6>;

// The triangle (0,0,0), (1,0,0), (0,1,0) with normal z, and volume points after it.
struct OneTriangle {
  std::vector<double> coord{0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<double> met;
  std::vector<int> lpoib{1, 2, 3}, facwp{0, 0, 0};
  std::vector<double> dispw{0, 0, 0};
  std::vector<int> bface{1, 2, 3, 0};
  std::vector<double> rface{0, 0, 1};
  OneTriangle(const M6& m1, const M6& m2, const M6& m3) {
    for (const M6* m : {&m1, &m2, &m3}) met.insert(met.end(), m->begin(), m->end());
  }
  int add(double x, double y, double z, int face = 1, int boundary = 0) {
    coord.insert(coord.end(), {x, y, z});
    met.insert(met.end(), {-5, -5, -5, -5, -5, -5});  // a mark: never read, only written
    lpoib.push_back(boundary);
    facwp.push_back(face);
    dispw.push_back(std::fabs(z));
    return static_cast<int>(lpoib.size());
  }
  void run() {
    const int first = 1, last = static_cast<int>(lpoib.size()), thread = 0, ndimn = 3, nnode = 4,
              nface = 1, ilaw = 2;
    const double logbet = std::log(1.5);
    kr_propalsrfmet(&first, &last, &thread, &ndimn, &nnode, &last, &nface, coord.data(), met.data(),
                    lpoib.data(), bface.data(), rface.data(), dispw.data(), facwp.data(), &ilaw,
                    &logbet);
  }
  M6 at(int ip) const {
    M6 m;
    std::copy(&met[6 * (ip - 1)], &met[6 * ip], m.begin());
    return m;
  }
  // The log-Euclidean mean of the vertex metrics with these weights.
  M6 mean(std::array<double, 3> w) const {
    M6 m;
    const int n = 3, tri[3] = {1, 2, 3};
    interpmet(&n, &n, tri, met.data(), w.data(), m.data());
    return m;
  }
};

void expect_near(const M6& a, const M6& b, double rel) {
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(a[s], b[s], rel * (1 + std::fabs(b[s]))) << s;
}

const M6 kA{1, 0, 0, 4, 0, 9}, kB{4, 0.5, 0, 1, 0, 1}, kC{2, 0, 0.3, 2, 0, 2};

TEST(MetricPropagation, PointOnItsFootTakesTheInterpolatedMetric) {
  OneTriangle t(kA, kB, kC);
  const int p = t.add(0.2, 0.3, 0);
  t.run();
  expect_near(t.at(p), t.mean({0.5, 0.2, 0.3}), 1e-12);
}

TEST(MetricPropagation, UnitMetricDistanceGrowsSizesByOnePlusLogOfOneAndAHalf) {
  const M6 m{1, 0, 0, 2, 0, 16};  // unit distance along z is 0.25
  OneTriangle t(m, m, m);
  const int p = t.add(0.2, 0.3, 0.25);
  t.run();
  const double g = 1.4054651081081644;
  expect_near(t.at(p), {1 / (g * g), 0, 0, 2 / (g * g), 0, 16 / (g * g)}, 1e-13);
}

TEST(MetricPropagation, FootOutsideTheTriangleIsClampedToIt) {
  OneTriangle t(kA, kB, kC);
  // Beyond the edge (1,0,0)-(0,1,0): the nearest point is (0.5, 0.5, 0).
  const int p = t.add(2, 2, 0.5);
  t.run();
  const M6 at = t.mean({0, 0.5, 0.5});
  const int ilaw = 2;
  const double logbet = std::log(1.5), e[3] = {1.5, 1.5, 0.5}, d = 0.5, alpha = logbet * d;
  double val[3], vec[9], valbig[3];
  M6 grown;
  int ierro = 0;
  kr_growmetric(&ilaw, &logbet, &d, &alpha, e, at.data(), val, vec, grown.data(), valbig, &ierro);
  ASSERT_EQ(ierro, 0);
  expect_near(t.at(p), grown, 1e-12);
}

TEST(MetricPropagation, PointsLeftAlone) {
  OneTriangle t(kA, kB, kC);
  const int unreached = t.add(0.2, 0.2, 1, 0);
  const int boundary = t.add(0.2, 0.2, 1, 1, 4);
  t.run();
  for (int p : {unreached, boundary}) EXPECT_EQ(t.at(p), (M6{-5, -5, -5, -5, -5, -5}));
  // A triangle whose stored normal is not a unit vector gives no foot.
  OneTriangle bad(kA, kB, kC);
  bad.rface = {0, 0, 1.1};
  const int q = bad.add(0.2, 0.2, 1);
  bad.run();
  EXPECT_EQ(bad.at(q), (M6{-5, -5, -5, -5, -5, -5}));
}

KernelMesh sphere() {
  KernelMesh m;
  EXPECT_EQ(read_mesh(data_path("sphere.mesh"), m), "");
  return m;
}

// The propagation stage alone on the arrays of a run, with the thread count given.
void propagate(SurfaceRun& r, int threads, const std::vector<int>& tag) {
  const int ndimn = 3, nnode = 4;
  r.io(DRAVIK_IOPT_THREADS) = threads;
  detail::propagate_surface_metric(
      r.iopt.data(), &ndimn, &nnode, &r.m.npoin, &r.m.nelem, &r.m.nface, r.m.coord.data(),
      r.m.intmat.data(), r.m.esuel.data(), r.m.bface.data(), r.m.fsufa.data(), r.m.lfasu.data(),
      r.rface.data(), r.lm.lpoib.data(), static_cast<int>(tag.size()), tag.data(), &r.mark,
      r.pmark.data(), r.fmark.data(), r.metsurf.data(), &r.medge, r.inpoed.data(), r.ledg1.data(),
      r.ledg2.data(), r.vedge.data(), r.ledg3.data());
}

TEST(MetricPropagation, RunReachesEveryVolumePoint) {
  SurfaceRun r(sphere());
  r.approximate_all();
  r.io(DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC) = 1;
  ASSERT_EQ(r.run(), 0);
  EXPECT_NE(r.text.find("  propagating surface metric to volume \n  implicit distance \n"),
            std::string::npos);
  EXPECT_NE(r.text.find("  volume propagation  \n"), std::string::npos);
  const double lb = 1 / (r.dp(DRAVIK_DOPT_HMAX) * r.dp(DRAVIK_DOPT_HMAX));
  for (int ip = 1; ip <= r.m.npoin; ++ip) {
    if (r.boundary(ip)) continue;
    EXPECT_GT(r.ledg3[ip - 1], 0) << ip;
    EXPECT_GT(r.met(ip)[0], lb) << ip;  // finer than the fallback near the wall
  }
}

TEST(MetricPropagation, OneAndEightThreadsGiveTheSameField) {
  SurfaceRun r(sphere());
  r.approximate_all();
  ASSERT_EQ(r.run(), 0);  // the graded surface field, propagated: the sphere is curved
  // Volume points back at the fallback, to propagate again.
  std::vector<double> start = r.metsurf;
  const double lb = 1 / (r.dp(DRAVIK_DOPT_HMAX) * r.dp(DRAVIK_DOPT_HMAX));
  for (int ip = 1; ip <= r.m.npoin; ++ip)
    if (!r.boundary(ip))
      for (int s = 0; s < 6; ++s) start[6 * (ip - 1) + s] = s == 0 || s == 3 || s == 5 ? lb : 0;
  std::vector<double> fields[2];
  const int threads[2] = {1, 8};
  for (int k = 0; k < 2; ++k) {
    r.metsurf = start;
    capture_stdout([&] { propagate(r, threads[k], {2}); });
    fields[k] = r.metsurf;
  }
  EXPECT_NE(fields[0], start);
  EXPECT_EQ(std::memcmp(fields[0].data(), fields[1].data(), fields[0].size() * sizeof(double)), 0);
}

TEST(MetricPropagation, InvalidMetricOnAWorkerEndsTheRunOnTheCaller) {
  SurfaceRun r(sphere());
  std::fill(r.metsurf.begin(), r.metsurf.end(), 0.0);
  for (int ip = 1; ip <= r.m.npoin; ++ip)
    for (int s : {0, 3, 5}) r.metsurf[6 * (ip - 1) + s] = 1;
  for (int f = 1; f <= r.m.nface; ++f) r.metsurf[6 * (r.m.face(1, f) - 1)] = -1;  // many bad
  // Nothing the jump back passes over may own memory: the list lives outside the call.
  const std::vector<int> tag{1};
  auto run = [&] { propagate(r, 8, tag); };
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump(run); });
  EXPECT_EQ(code, 11);
  EXPECT_NE(out.find("INTERPMET: INVALID METRIC"), std::string::npos);
  // The pool was released: a second run starts a new one and ends the same way.
  capture_stdout([&] { code = host_jump(run); });
  EXPECT_EQ(code, 11);
}

}  // namespace
}  // namespace dravik::test
