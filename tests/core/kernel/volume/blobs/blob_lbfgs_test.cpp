// Blob optimisation on a 2x2x2 lattice whose interior vertex is pulled towards a corner,
// in a background box with the metric 4I: the cost falls, the mesh holds what a
// recomputation gives, nothing inverts; the copy that is not written back; the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../placement/placement_fixture.h"
#include "blob_fixture.h"
#include "capture.h"

namespace {

using namespace dravik::test;
using namespace dravik::test::place;

constexpr double kScale = 4.0;  // metric 4I: cells of size 0.5 have unit edges

struct PulledLattice {
  KernelMesh m;
  Background bak;
  int centre = 0;
  std::vector<double> met, velem, qelem;
  std::vector<int> gerbk, ledge;
  // The blob.
  int meopt = 200, mpopt = 20, neopt = 0, npopt = 0;
  std::vector<int> leopt, lpopt, opmat;
  std::vector<double> weigh;
  // Options and the two copies.
  int nopt = 30;
  std::vector<int> iopt = std::vector<int>(30, 0);
  std::vector<double> dopt = std::vector<double>(30, 0.0);
  std::vector<double> x2opt, me2op, vo2op, qua2op, hopt, gopt, rwork;
  std::vector<int> gb2op;

  explicit PulledLattice(const std::array<double, 3>& to)
      : m(topo::cube_mesh(2)), bak(background_box(2, 0.0, 1.0, 1.0 / std::sqrt(kScale))) {
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (interior(m, ip, 0.0, 1.0)) centre = ip;
    for (int d = 0; d < 3; ++d) m.coord[3 * (centre - 1) + d] = to[d];
    for (int ip = 1; ip <= m.npoin; ++ip) {
      const auto mi = identity_metric(kScale);
      met.insert(met.end(), mi.begin(), mi.end());
      gerbk.push_back(bak.holder(m.xyz(ip)));
    }
    for (int ie = 1; ie <= m.nelem; ++ie) {
      velem.push_back(volume(m, ie) * 6.0);
      qelem.push_back(quality(m, ie));
    }
    ledge.assign(m.nelem, 0);
    leopt.assign(meopt, 0);
    lpopt.assign(mpopt, 0);
    opmat.assign(4 * meopt, 0);
    lbfgsopset_std(&nopt, iopt.data(), dopt.data());
  }

  int worst_blob() {
    int ierro = -1, nbext = 1;
    capture_stdout([&] {
      blobworst(&m.npoin, &m.nelem, &m.nnode, m.im(), m.ev(), qelem.data(), m.pmark.data(),
                m.tmark.data(), &m.mark, m.lpoib.data(), m.base.data(), &meopt, &mpopt, &neopt,
                &npopt, leopt.data(), lpopt.data(), opmat.data(), ledge.data(), &nbext, &ierro);
    });
    weigh.assign(neopt, 1.0);
    x2opt.assign(6 * npopt, 0.0);
    me2op.assign(12 * npopt, 0.0);
    gb2op.assign(2 * npopt, 0);
    vo2op.assign(2 * neopt, 0.0);
    qua2op.assign(2 * neopt, 0.0);
    hopt.assign(neopt, 0.0);
    gopt.assign(3 * npopt, 0.0);
    return ierro;
  }
  int work_size() const {
    int mhess = 0;
    lbfgsopget_mhess(&nopt, iopt.data(), dopt.data(), &mhess);
    return 3 * npopt * (2 * mhess + 1) + 2 * mhess;
  }
  int move(int nwork, std::string* out = nullptr) {
    rwork.assign(std::max(nwork, 1), 0.0);
    const int ndimn = 3, nnode = 4;
    int ierro = -1;
    KernelMesh& b = bak.mesh;
    const std::string said = capture_stdout([&] {
      kr_lbfgsmov(&ndimn, &nnode, &m.npoin, &m.nelem, m.coord.data(), m.im(), met.data(),
                  velem.data(), qelem.data(), nullptr, &b.npoin, &b.nface, &b.nelem, b.coord.data(),
                  b.bface.data(), b.fsufa.data(), b.im(), b.ev(), bak.logmet.data(), gerbk.data(),
                  b.tmark.data(), &b.mark, &neopt, leopt.data(), &npopt, lpopt.data(), opmat.data(),
                  weigh.data(), x2opt.data(), me2op.data(), vo2op.data(), gb2op.data(),
                  qua2op.data(), hopt.data(), gopt.data(), &nopt, iopt.data(), dopt.data(), &nwork,
                  rwork.data(), &ierro);
    });
    if (out != nullptr) *out = said;
    return ierro;
  }
  // The blob's cost (power 1, weights 1) for the mesh with the moving vertices at x.
  double blob_cost_at(const double* x) const {
    KernelMesh t = m;
    for (int i = 0; i < npopt; ++i)
      for (int d = 0; d < 3; ++d) t.coord[3 * (lpopt[i] - 1) + d] = x[3 * i + d];
    double f = 0;
    for (int e = 0; e < neopt; ++e) f += quality(t, leopt[e]);
    return f;
  }
  std::vector<double> moving_positions() const {
    std::vector<double> x;
    for (int i = 0; i < npopt; ++i)
      for (int d = 0; d < 3; ++d) x.push_back(m.xyz(lpopt[i])[d]);
    return x;
  }
  int inverted() const {
    int n = 0;
    for (int ie = 1; ie <= m.nelem; ++ie) n += volume(m, ie) <= 0.0 ? 1 : 0;
    return n;
  }
};

const std::array<double, 3> kPull = {0.78, 0.74, 0.8};

TEST(BlobLbfgs, MoveLowersTheCostAndTheMeshHoldsARecomputation) {
  PulledLattice t(kPull);
  ASSERT_EQ(t.inverted(), 0);
  ASSERT_EQ(t.worst_blob(), 0);
  ASSERT_EQ(t.npopt, 1);
  ASSERT_EQ(t.lpopt[0], t.centre);
  const double before = t.blob_cost_at(t.moving_positions().data());
  std::string out;
  EXPECT_EQ(t.move(t.work_size(), &out), 0) << out;
  const double after = t.blob_cost_at(t.moving_positions().data());
  EXPECT_LT(after, 0.9 * before);
  EXPECT_EQ(t.inverted(), 0);
  for (int e = 0; e < t.neopt; ++e) {
    const int ie = t.leopt[e];
    EXPECT_NEAR(t.velem[ie - 1], 6.0 * volume(t.m, ie), 1e-14);
    EXPECT_NEAR(t.qelem[ie - 1], quality(t.m, ie), 1e-10 * quality(t.m, ie));
  }
  for (int c = 0; c < 6; ++c)
    EXPECT_NEAR(t.met[6 * (t.centre - 1) + c], identity_metric(kScale)[c], 1e-12);
  const int g = t.gerbk[t.centre - 1];
  EXPECT_GT(g, 0);
  EXPECT_EQ(t.bak.holder(t.m.xyz(t.centre)) > 0, true);
  EXPECT_TRUE(out.empty()) << out;  // iverb 0 says nothing
}

TEST(BlobLbfgs, WithoutWriteBackTheMeshIsUntouchedAndTheCopyHoldsTheResult) {
  PulledLattice t(kPull);
  ASSERT_EQ(t.worst_blob(), 0);
  const int no = 0;
  lbfgsopset_doupdt(&t.nopt, t.iopt.data(), t.dopt.data(), &no);
  const auto coord = t.m.coord;
  const auto met = t.met, velem = t.velem, qelem = t.qelem;
  const auto gerbk = t.gerbk;
  const double before = t.blob_cost_at(t.moving_positions().data());
  EXPECT_EQ(t.move(t.work_size()), 0);
  EXPECT_EQ(t.m.coord, coord);
  EXPECT_EQ(t.met, met);
  EXPECT_EQ(t.velem, velem);
  EXPECT_EQ(t.qelem, qelem);
  EXPECT_EQ(t.gerbk, gerbk);
  int kopt = 0;
  lbfgsopget_doupdt(&t.nopt, t.iopt.data(), t.dopt.data(), &kopt);
  ASSERT_TRUE(kopt == 1 || kopt == 2) << kopt;
  const double* x = &t.x2opt[3 * t.npopt * (kopt - 1)];
  EXPECT_LT(t.blob_cost_at(x), 0.9 * before);
  // qua2op(:, kopt): the qualities at the copy's positions.
  KernelMesh moved = t.m;
  for (int d = 0; d < 3; ++d) moved.coord[3 * (t.centre - 1) + d] = x[d];
  for (int e = 0; e < t.neopt; ++e) {
    const double q = quality(moved, t.leopt[e]);
    EXPECT_NEAR(t.qua2op[t.neopt * (kopt - 1) + e], q, 1e-10 * q);
  }
}

TEST(BlobLbfgs, WorkSpaceOneShortIsRefused) {
  PulledLattice t(kPull);
  ASSERT_EQ(t.worst_blob(), 0);
  const int nwork = t.work_size() - 1;
  // One cycle alone.
  std::vector<double> x(t.moving_positions()), metop(6 * t.npopt), volop(t.neopt), qualop(t.neopt),
      dhess(3 * t.npopt), rwork(nwork);
  for (int i = 0; i < 6; ++i) metop[i] = identity_metric(kScale)[i];
  const int ndimn = 3, nnode = 4;
  double fop0 = -1, fopt = -1;
  int ierro = -1;
  const std::string out = capture_stdout([&] {
    kr_lbfgsqual(&ndimn, &nnode, &t.m.npoin, &t.m.nelem, t.m.coord.data(), t.m.im(), t.met.data(),
                 &t.neopt, t.leopt.data(), &t.npopt, t.lpopt.data(), t.opmat.data(), t.weigh.data(),
                 x.data(), metop.data(), volop.data(), qualop.data(), t.hopt.data(), &fop0, &fopt,
                 t.gopt.data(), dhess.data(), &nwork, rwork.data(), &t.nopt, t.iopt.data(),
                 t.dopt.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("work insufficient for lbfgs call, nwork, npopt"), std::string::npos);
  EXPECT_EQ(fopt, -1.0) << "no evaluation before the refusal";
  // The whole move.
  const auto coord = t.m.coord;
  EXPECT_EQ(t.move(nwork), 3);
  EXPECT_EQ(t.m.coord, coord);
}

TEST(BlobLbfgs, NotANumberMetricWhereTheVertexGoesIsRefused) {
  PulledLattice t(kPull);
  ASSERT_EQ(t.worst_blob(), 0);
  // The background metric is not a number at its centre, where the vertex is drawn.
  KernelMesh& b = t.bak.mesh;
  for (int ip = 1; ip <= b.npoin; ++ip)
    if (interior(b, ip, 0.0, 1.0))
      for (int c = 0; c < 6; ++c) t.bak.logmet[6 * (ip - 1) + c] = std::nan("");
  const auto coord = t.m.coord;
  const int code = t.move(t.work_size());
  EXPECT_NE(code, 0);
  for (double c : t.m.coord) EXPECT_FALSE(std::isnan(c));
  for (double c : t.met) EXPECT_FALSE(std::isnan(c));
  for (double q : t.qelem) EXPECT_FALSE(std::isnan(q));
  EXPECT_EQ(t.m.coord, coord);
}

}  // namespace
