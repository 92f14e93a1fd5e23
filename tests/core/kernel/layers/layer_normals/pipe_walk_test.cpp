// Pipes of tetrahedra along a segment and the normal correction by the wall-distance gradient,
// on cube.mesh with the wall z = 0. Exit faces and containing tetrahedra are checked with signed
// volumes computed here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "signed_volume.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

using dravik::test::wall::vol6;

struct Cube {
  KernelMesh m;
  int nnode = 4, ndimn = 3, mpoin = 0, floor_ref = 0, mark2 = 7;
  std::vector<int> base, pmark, tmark, fmark, lpoib, tmark2;
  Cube() {
    EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
    dravik::test::build_with_hash(m);
    mpoin = m.npoin + 1;
    m.coord.resize(3 * mpoin, 0.0);
    base.assign(m.npoin, 0);
    for (int e = 1; e <= m.nelem; ++e)
      for (int j = 1; j <= 4; ++j) base[m.tet(j, e) - 1] = e;
    pmark.assign(mpoin, 0);
    tmark.assign(m.nelem, 0);
    fmark.assign(m.nface, 0);
    lpoib.assign(m.npoin, 0);
    tmark2.assign(m.nelem, 0);
    for (int f = 1; f <= m.nface; ++f) {
      bool z0 = true;
      for (int j = 1; j <= 3; ++j) z0 &= m.xyz(m.face(j, f))[2] == 0;
      if (z0) floor_ref = m.lfasu[f - 1];
    }
  }
  // The vertex nearest to the centre of the cube (an interior one).
  int central() const {
    const double mid[3] = {0.5, 0.5, 0.5};
    return dravik::test::nearest_vertex(m, m.npoin, mid);
  }
  std::array<double, 3> at(int p) const { return {m.xyz(p)[0], m.xyz(p)[1], m.xyz(p)[2]}; }
};

struct Walk {
  int ierro = -1, icfac = -1, inear = -1, npipe = 0;
  std::vector<int> pipe = std::vector<int>(1000);
  std::vector<double> spipe = std::vector<double>(1000);
};

Walk walk(Cube& c, int is1, std::array<double, 3> coo0, std::array<double, 3> coo1) {
  Walk w;
  int mpipe = 1000, lpoin = 0, is2 = 0;
  double bary[4];
  dravik::test::capture_stdout([&] {
    kr_pipevolsh(&c.ndimn, &c.nnode, &c.mpoin, &c.m.npoin, &c.m.nelem, &c.m.nface, c.m.coord.data(),
                 c.m.intmat.data(), c.m.esuel.data(), c.m.bface.data(), c.m.lfasu.data(),
                 c.m.fsufa.data(), c.lpoib.data(), c.base.data(), &lpoin, c.pmark.data(),
                 c.tmark.data(), c.fmark.data(), &c.m.mark, &is1, &is2, &c.base[is1 - 1],
                 coo0.data(), coo1.data(), &w.inear, bary, &mpipe, &w.npipe, w.pipe.data(),
                 w.spipe.data(), &c.mark2, c.tmark2.data(), &w.icfac, &w.ierro);
  });
  return w;
}

// Consecutive pipe tetrahedra are face neighbours and the exit distances do not decrease.
void expect_connected(const Cube& c, const Walk& w) {
  for (int i = 1; i < w.npipe; ++i) {
    bool neighbours = false;
    for (int l = 1; l <= 4; ++l) neighbours |= c.m.vois(l, w.pipe[i - 1]) == w.pipe[i];
    EXPECT_TRUE(neighbours) << i;
    EXPECT_LE(w.spipe[i - 1], w.spipe[i] + 1e-12) << i;
  }
}

TEST(PipeWalk, LeavesThroughTheFloorFaceUnderTheSegment) {
  Cube c;
  const int p = c.central();
  const std::array<double, 3> from = c.at(p), to{0.61, 0.43, -0.3};
  const Walk w = walk(c, p, from, to);
  ASSERT_EQ(w.ierro, 2);
  ASSERT_GT(w.icfac, 0);
  EXPECT_EQ(c.m.lfasu[w.icfac - 1], c.floor_ref);
  // Where the segment meets z = 0 lies in face icfac: its three sub-triangles are positive.
  const double s = from[2] / (from[2] - to[2]);
  const double hit[3] = {from[0] + s * (to[0] - from[0]), from[1] + s * (to[1] - from[1]), 0};
  const double up[3] = {hit[0], hit[1], 1};
  const int f = w.icfac;
  const double* a = c.m.xyz(c.m.face(1, f));
  const double* b = c.m.xyz(c.m.face(2, f));
  const double* d = c.m.xyz(c.m.face(3, f));
  const double s1 = vol6(hit, b, d, up), s2 = vol6(a, hit, d, up), s3 = vol6(a, b, hit, up);
  EXPECT_TRUE((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0));
  expect_connected(c, w);
  EXPECT_GE(w.npipe, 2);
}

TEST(PipeWalk, EndsInTheTetrahedronHoldingTheTarget) {
  Cube c;
  const int p = c.central();
  const std::array<double, 3> from = c.at(p), to{0.2, 0.8, 0.3};
  const Walk w = walk(c, p, from, to);
  ASSERT_EQ(w.ierro, 0);
  ASSERT_GE(w.npipe, 1);
  const int e = w.pipe[w.npipe - 1];
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const double* q[4] = {c.m.xyz(c.m.tet(1, e)), c.m.xyz(c.m.tet(2, e)), c.m.xyz(c.m.tet(3, e)),
                          c.m.xyz(c.m.tet(4, e))};
    q[i] = to.data();
    v[i] = vol6(q[0], q[1], q[2], q[3]);
    EXPECT_GE(v[i], -1e-12) << i;
  }
  EXPECT_DOUBLE_EQ(w.spipe[w.npipe - 1],
                   std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]));
  expect_connected(c, w);
}

TEST(PipeWalk, NoSpareColumnForTheTargetEndsTheRun) {
  Cube c;
  c.mpoin = c.m.npoin;
  const int p = c.central();
  int code = 0;
  // The lists live outside the call that the fatal exit leaves.
  std::vector<int> pipe(1000);
  std::vector<double> spipe(1000);
  const auto from = c.at(p);
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      int mark2 = 0, mpipe = 1000, lpoin = 0, is2 = 0, inear = 0, npipe = 0, icfac = 0, ierro = 0;
      double bary[4], to[3] = {from[0], from[1], from[2] - 0.05};
      kr_pipevolsh(&c.ndimn, &c.nnode, &c.mpoin, &c.m.npoin, &c.m.nelem, &c.m.nface,
                   c.m.coord.data(), c.m.intmat.data(), c.m.esuel.data(), c.m.bface.data(),
                   c.m.lfasu.data(), c.m.fsufa.data(), c.lpoib.data(), c.base.data(), &lpoin,
                   c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.m.mark, &p, &is2,
                   &c.base[p - 1], from.data(), to, &inear, bary, &mpipe, &npipe, pipe.data(),
                   spipe.data(), &mark2, c.tmark2.data(), &icfac, &ierro);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find("  ## ERROR: KR_PIPEVOLSH: INCREASE mpoin "), std::string::npos) << out;
}

// Wall points on z = 0 with first normals tilted 10 degrees; every other point kind 1 when
// `mixed`.
struct Correction {
  Cube c;
  int mldat = 9, nplay = 0, nlnor = 0, mlnor = 0, nsurf = 6, medge = 0;
  std::vector<int> bldat, blprv, blref, inpoed, ledge, ledg1, ledg2;
  std::vector<double> blnor, dispw, grapw, vpoin;
  explicit Correction(bool mixed) {
    blprv.assign(c.m.npoin, 0);
    const double tilt = 10 * 3.14159265358979 / 180;
    for (int p = 1; p <= c.m.npoin; ++p) {
      if (c.m.xyz(p)[2] != 0) continue;
      ++nplay;
      blprv[p - 1] = -nplay;
      bldat.insert(bldat.end(), {p, mixed && nplay % 2 == 0 ? 1 : 0, 1, nplay, 0, 0, 0, 0, 0});
      const double phi = 0.7 * p;
      blnor.insert(blnor.end(), {std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi),
                                 std::cos(tilt)});
    }
    nlnor = mlnor = nplay;
    blref.assign(nsurf, 0);
    blref[c.floor_ref - 1] = 1;
    dispw.resize(c.m.npoin);
    for (int p = 1; p <= c.m.npoin; ++p) dispw[p - 1] = c.m.xyz(p)[2];
    grapw.assign(3 * c.m.npoin, 0);
    vpoin.assign(c.m.npoin, 0);
    medge = 8 * c.m.npoin;
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, 0);
    ledg1.assign(c.m.nelem, -5);
    ledg2.assign(c.m.npoin, -5);
  }
  std::string run(double hsize) {
    return dravik::test::capture_stdout([&] { call(hsize); });
  }
  void call(double hsize) {
    {
      int lpoin = 0, ledg3 = 0;
      double blsiz = 0, rface = 0, blsrf = 0;
      distnorm(&c.ndimn, &c.nnode, &c.mpoin, &c.m.npoin, &c.m.nelem, &c.m.nface, c.m.coord.data(),
               c.m.intmat.data(), c.m.esuel.data(), c.m.bface.data(), c.m.lfasu.data(),
               c.m.fsufa.data(), c.lpoib.data(), c.base.data(), &lpoin, c.pmark.data(),
               c.tmark.data(), c.fmark.data(), &c.m.mark, &hsize, dispw.data(), grapw.data(),
               &mldat, &nplay, &mlnor, &nlnor, bldat.data(), blprv.data(), blnor.data(), &blsiz,
               &rface, &nsurf, blref.data(), &blsrf, vpoin.data(), &medge, inpoed.data(),
               ledge.data(), ledg1.data(), ledg2.data(), &ledg3);
    }
  }
};

int figure(const std::string& out, const std::string& label, int which = 0) {
  const auto at = out.find(label);
  EXPECT_NE(at, std::string::npos) << label;
  if (at == std::string::npos) return -1;
  size_t pos = at + label.size();
  int v = 0;
  for (int k = 0; k <= which; ++k) {
    size_t used = 0;
    v = std::stoi(out.substr(pos), &used);
    pos += used;
  }
  return v;
}

class NormalCorrection : public ::testing::TestWithParam<bool> {};

TEST_P(NormalCorrection, AddsTheGradientOncePerWalkAndRenormalises) {
  Correction w(GetParam());
  const std::vector<double> before = w.blnor;
  const std::string out = w.run(0.3);
  int corrected = 0;
  for (int ib = 1; ib <= w.nplay; ++ib) {
    const int p = w.bldat[9 * (ib - 1)], kind = w.bldat[9 * (ib - 1) + 1];
    const int k = w.ledg2[p - 1];
    const double* n = &w.blnor[3 * (ib - 1)];
    const double* old = &before[3 * (ib - 1)];
    if (kind != 0) {
      EXPECT_EQ(k, 0) << p;
      for (int j = 0; j < 3; ++j) EXPECT_EQ(n[j], old[j]) << p;
      continue;
    }
    corrected += k > 0;
    double want[3] = {old[0], old[1], old[2] + k};
    const double l = std::sqrt(want[0] * want[0] + want[1] * want[1] + want[2] * want[2]);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(n[j], want[j] / l, 1e-12) << p << " " << j;
  }
  EXPECT_GT(corrected, 0);
  const int untouched = figure(out, "  number of untouched normals      ");
  const int renormalised = figure(out, "  number of uncorrected/corrected  ", 1);
  EXPECT_EQ(untouched + renormalised, w.nplay) << out;
  EXPECT_EQ(untouched, GetParam() ? w.nplay / 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NormalCorrection, ::testing::Values(false, true));

TEST(NormalCorrectionLevel, NonPositiveLevelDoesNothing) {
  for (double h : {0.0, -0.3}) {
    Correction w(false);
    const auto before = w.blnor;
    const std::string out = w.run(h);
    EXPECT_EQ(out, "");
    EXPECT_EQ(w.blnor, before);
    EXPECT_EQ(w.ledg2, std::vector<int>(w.c.m.npoin, -5));
    EXPECT_EQ(w.ledg1, std::vector<int>(w.c.m.nelem, -5));
  }
}

}  // namespace

namespace {

TEST(NormalCorrectionLevel, CutEdgeListEndsThePass) {
  Correction w(false);
  w.medge = 10;
  const auto before = w.blnor;
  int code = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { w.call(0.3); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find("  ## ERROR: DISTNORM: GETEDG3 FAILS "), std::string::npos) << out;
  EXPECT_EQ(w.blnor, before);
}

}  // namespace

namespace {

TEST(PipeWalk, AFaceWithoutNeighbourEndsTheWalkAsAFailure) {
  Cube c;
  const int p = c.central();
  const std::array<double, 3> from = c.at(p), to{0.61, 0.43, -0.3};
  const Walk first = walk(c, p, from, to);
  ASSERT_GE(first.npipe, 3);
  // Cut the link between the second and third tetrahedra of the pipe, on both sides.
  const int a = first.pipe[1], b = first.pipe[2];
  for (int l = 1; l <= 4; ++l) {
    if (c.m.vois(l, a) == b) c.m.vois(l, a) = 0;
    if (c.m.vois(l, b) == a) c.m.vois(l, b) = 0;
  }
  const Walk cut = walk(c, p, from, to);
  EXPECT_EQ(cut.ierro, 4);
  EXPECT_EQ(cut.icfac, 0);
  EXPECT_EQ(cut.npipe, 2);
  EXPECT_EQ(cut.pipe[1], a);
}

}  // namespace
