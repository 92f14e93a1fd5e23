// New boundary points: the metric middle of an edge, the projection onto the geometry with the
// boundary record, and the placement of a generated point at unit length from its germ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/surface/operators/edge_point.h"
#include "core/kernel/surface/operators/point_projection.h"
#include "core/kernel/surface/operators/surface_point_placement.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

// Two points on the x axis with their metrics, a slot for the new point, no background germ.
struct Edge {
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, mpoin = 3, mboun = 3;
  std::vector<int> iopt = std::vector<int>(500, 0), lpoib = {1, 2, 0},
                   bconi = std::vector<int>(18, 0);
  std::vector<double> dopt = std::vector<double>(500, 0.0), coord = {0, 0, 0, 1, 0, 0, 9, 9, 9};
  std::vector<double> bconr = std::vector<double>(15, 0.0), met = std::vector<double>(18, 0.0);
  std::vector<int> gerbk = std::vector<int>(3, 0), ints = std::vector<int>(8, 0);
  std::vector<double> reals = std::vector<double>(8, 0.0);
  double normal[3] = {0, 0, 0};
  int zero = 0, marbk = 0;
  Edge(double h1, double h2) {
    for (int c : {0, 3, 5}) met[c] = 1 / (h1 * h1), met[6 + c] = 1 / (h2 * h2);
  }
  int run(int ipnew = 3, int ibnew = 3) {
    const int ipoi1 = 1, ipoi2 = 2, isur = 1;
    const double norm1[3] = {0, 0, 1}, norm2[3] = {0, 1, 0};
    int ierro = -1;
    edgnewpsurf(&nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun,
                coord.data(), lpoib.data(), bconi.data(), bconr.data(), met.data(), &ipoi1, &ipoi2,
                &isur, &isur, norm1, norm2, &ipnew, &ibnew, normal, &zero, &zero, &zero, &zero,
                reals.data(), ints.data(), ints.data(), reals.data(), reals.data(), gerbk.data(),
                ints.data(), ints.data(), ints.data(), ints.data(), ints.data(), reals.data(),
                &marbk, ints.data(), ints.data(), &ierro);
    return ierro;
  }
};

TEST(EdgNewPSurf, TheMetricMiddle) {
  Edge equal(0.1, 0.1);
  ASSERT_EQ(equal.run(), 0);
  EXPECT_EQ(equal.coord[6], 0.5);
  EXPECT_EQ(equal.coord[7], 0.0);
  EXPECT_NEAR(equal.normal[1], 1 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(equal.normal[2], 1 / std::sqrt(2.0), 1e-15);
  EXPECT_EQ(equal.bconi[17], 0);  // no germ face at either end
  EXPECT_NEAR(equal.met[12], 100, 1e-9);

  // Finer at the first end: nearer to it, where half the metric length lies.
  Edge graded(0.1, 0.2);
  ASSERT_EQ(graded.run(), 0);
  EXPECT_NEAR(graded.coord[6], std::log2(4.0 / 3.0), 1e-4);

  // The insertion gradation keeps the metric at least that of either end grown along the way.
  Edge grown(0.1, 0.4);
  grown.iopt[DRAVIK_IOPT_SRF_INSERT_GRADATION - 1] = 1;
  ASSERT_EQ(grown.run(), 0);
  const double t = grown.coord[6];
  const double limit =
      std::fmin(std::pow(0.1 + std::log(1.5) * t, -2), std::pow(0.4 + std::log(1.5) * (1 - t), -2));
  EXPECT_GE(grown.met[12] * (1 + 1e-9), limit);
}

TEST(EdgNewPSurf, RefusesWhatItCannotPlace) {
  Edge degenerate(0.1, 0.1);
  degenerate.coord[3] = 0;
  std::string out = capture_stdout([&] { EXPECT_EQ(degenerate.run(), 1); });
  EXPECT_NE(out.find("  ## ERROR: EDGNEWPSURF: INVALID TRIANGLES "), std::string::npos) << out;
  EXPECT_NE(out.find("  REPORT CASE "), std::string::npos);

  // No slot for the point: nothing written.
  Edge full(0.1, 0.1);
  out = capture_stdout([&] { EXPECT_EQ(full.run(4, 3), 2); });
  EXPECT_NE(out.find("  *** error inserting surface point "), std::string::npos) << out;
  EXPECT_EQ(full.coord[6], 9.0);

  // A null metric at an end: no position to give.
  Edge null(0.1, 0.1);
  for (int c = 0; c < 6; ++c) null.met[c] = 0;
  out = capture_stdout([&] { EXPECT_EQ(null.run(), 3); });
  EXPECT_NE(out.find("  **** invalid bary "), std::string::npos) << out;
  EXPECT_EQ(null.coord[6], 9.0);
}

// crenewpsurf for a point placed in slot npoin+1 on edge (a, b).
int project(SurfaceStage& s, int a, int b, int iconi, int iline, const double* norm0, int ibnew = 0,
            int isur0 = 0, int isur1 = 0) {
  KernelMesh& k = s.m();
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, iucad = 0, iface = 0, iback = 1;
  const int ipnew = k.npoin + 1;
  if (ibnew == 0) ibnew = s.c.d.nboun + 1;
  if (isur0 == 0) isur0 = isur1 = s.con(5, a);
  int ierro = -1, imem = -1;
  crenewpsurf(s.c.izor(), &iucad, &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin, &s.c.mboun, &k.npoin,
              &s.c.d.nboun, &k.nface, k.coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(),
              s.c.bconr.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &iback, &s.npoib,
              &s.nboub, &s.nfacb, &s.nedgb, &s.np2ed, s.coorb.data(), s.bfacb.data(),
              s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(),
              s.hp2ed.data(), s.lp2ed.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(),
              &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(), s.fbasb.data(), &s.nnodh,
              &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &a, &b, &iface, &iconi, &isur0, &isur1,
              &iline, norm0, &ipnew, &ibnew, &ierro, &imem);
  EXPECT_EQ(imem, 0);
  return ierro;
}

// Places slot npoin+1 at the middle of (a, b); returns the mean normal of the ends.
std::vector<double> middle(SurfaceStage& s, int a, int b) {
  KernelMesh& k = s.m();
  std::vector<double> n(3);
  for (int c = 0; c < 3; ++c) {
    k.coord[3 * k.npoin + c] = 0.5 * (k.xyz(a)[c] + k.xyz(b)[c]);
    n[c] = 0.5 * (s.normal(a)[c] + s.normal(b)[c]);
  }
  return n;
}

TEST(CreNewPSurf, EverySurfaceEdgeMiddleOfTheSphere) {
  SurfaceStage s(mesh_file("sphere.mesh"), 2, 0.2);
  KernelMesh& k = s.m();
  const int ipnew = k.npoin + 1, ibnew = s.c.d.nboun + 1;
  int edges = 0;
  for (int f = 1; f <= k.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int a = k.face(j % 3 + 1, f), b = k.face((j + 1) % 3 + 1, f);
      if (a > b) continue;
      const std::vector<double> n = middle(s, a, b);
      ASSERT_EQ(project(s, a, b, 2, -1, n.data()), 0) << a << " " << b;
      ++edges;
      const double* r = &s.c.bconr[5 * (ibnew - 1)];
      EXPECT_NEAR(r[2] * r[2] + r[3] * r[3] + r[4] * r[4], 1, 1e-12);
      const int* con = &s.c.d.bconi[6 * (ibnew - 1)];
      EXPECT_EQ(con[0], ipnew);
      EXPECT_GT(con[1], 0);
      EXPECT_GT(con[2], 0);
      EXPECT_EQ(con[3], 2);
      EXPECT_EQ(s.c.d.lpoib[ipnew - 1], ibnew);
    }
  EXPECT_GT(edges, 500);

  // Ends without germ: the point stays where it was, with the caller's normal.
  const int a = k.face(1, 1), b = k.face(2, 1);
  const std::vector<double> n = middle(s, a, b);
  const std::vector<double> at(k.coord.begin() + 3 * k.npoin, k.coord.begin() + 3 * k.npoin + 3);
  const int germ_a = s.con(2, a), germ_b = s.con(2, b);
  s.c.d.bconi[6 * (s.c.d.lpoib[a - 1] - 1) + 1] = 0;
  s.c.d.bconi[6 * (s.c.d.lpoib[b - 1] - 1) + 1] = 0;
  EXPECT_EQ(project(s, a, b, 2, -1, n.data()), 4);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(k.coord[3 * k.npoin + c], at[c]);
    EXPECT_EQ(s.c.bconr[5 * (ibnew - 1) + 2 + c], n[c]);
  }
  s.c.d.bconi[6 * (s.c.d.lpoib[a - 1] - 1) + 1] = germ_a;
  s.c.d.bconi[6 * (s.c.d.lpoib[b - 1] - 1) + 1] = germ_b;

  // A record that cannot be written is refused.
  s.c.d.lpoib[ipnew - 1] = 0;
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(project(s, a, b, 2, -1, n.data(), -1), 5); });
  EXPECT_NE(out.find("  ## FATAL ERROR: INVALID LINK TO BOUNDARY POINT "), std::string::npos);
  EXPECT_EQ(s.c.d.lpoib[ipnew - 1], 0);
}

TEST(CreNewPSurf, ARidgeMiddleStaysOnItsLine) {
  SurfaceStage s(mesh_file("cube.mesh"), 2, 0.25);
  KernelMesh& k = s.m();
  int done = 0;
  for (const auto& [a, b] : s.c.ridges) {
    const std::vector<double> n = middle(s, a, b);
    int iline = -1;
    for (int e = 0; e < s.nedgb; ++e)
      if ((s.inpoeb[4 * e] == a && s.inpoeb[4 * e + 1] == b)) iline = s.ledgb[e];
    // The two surfaces of the ridge.
    int refs[2] = {0, 0}, nref = 0;
    for (int f = 1; f <= k.nface && nref < 2; ++f)
      for (int j = 1; j <= 3; ++j)
        if (k.face(j % 3 + 1, f) + k.face((j + 1) % 3 + 1, f) == a + b &&
            (k.face(j % 3 + 1, f) == a || k.face(j % 3 + 1, f) == b))
          refs[nref++] = k.lfasu[f - 1];
    ASSERT_EQ(nref, 2);
    ASSERT_EQ(project(s, a, b, 1, iline, n.data(), 0, refs[0], refs[1]), 0) << a << " " << b;
    const int ibnew = s.c.d.nboun + 1;
    const double* x = &k.coord[3 * k.npoin];
    const double* d = &s.c.bconr[5 * (ibnew - 1) + 2];
    int on = 0, along = 0;
    for (int c = 0; c < 3; ++c) {
      on += std::fabs(x[c]) < 1e-12 || std::fabs(x[c] - 1) < 1e-12;
      along += std::fabs(std::fabs(d[c]) - 1) < 1e-12;
    }
    EXPECT_EQ(on, 2) << x[0] << " " << x[1] << " " << x[2] << " from " << a << " " << b << " kinds "
                     << s.con(4, a) << s.con(4, b) << " edge " << s.c.d.bconi[6 * (ibnew - 1) + 2];
    EXPECT_EQ(along, 1) << d[0] << " " << d[1] << " " << d[2];
    EXPECT_EQ(s.c.d.bconi[6 * (ibnew - 1) + 4], iline);
    if (++done == 10) break;
  }
  EXPECT_EQ(done, 10);
}

// A background whose vertices carry no normal (a face) or no tangent (a line) leaves nothing to
// interpolate: every point of the pass would fail alike, so the run ends at the first, code 4,
// with one report.
TEST(CreNewPSurf, ABackgroundWithoutDirectionsEndsTheRunAtTheFirstPoint) {
  struct Case {
    const char* mesh;
    int iconi;
    const char* report;
  };
  for (const Case& c : {Case{"sphere.mesh", 2, "INVALID INTERPOLTED NORMAL (2)"},
                        Case{"cube.mesh", 1, "INVALID INTERPOLTED NORMAL(1)"}}) {
    SurfaceStage s(mesh_file(c.mesh), 2, 0.25);
    std::fill(s.bbonr.begin(), s.bbonr.end(), 0.0);
    int a = 0, b = 0, iline = -1, isur0 = 0;
    if (c.iconi == 1) {
      std::tie(a, b) = *s.c.ridges.begin();
      for (int e = 0; e < s.nedgb; ++e)
        if (s.inpoeb[4 * e] == a && s.inpoeb[4 * e + 1] == b) iline = s.ledgb[e];
      isur0 = s.con(5, a);
    } else {
      a = s.m().face(1, 1), b = s.m().face(2, 1);
    }
    const std::vector<double> n = middle(s, a, b);
    int code = -1;
    const std::string out = capture_stdout([&] {
      code = dravik::catch_exit([&] { project(s, a, b, c.iconi, iline, n.data(), 0, isur0); });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR) << c.mesh << out;
    size_t seen = 0;
    for (size_t at = out.find(c.report); at != std::string::npos; at = out.find(c.report, at + 1))
      ++seen;
    EXPECT_EQ(seen, 1u) << c.mesh << out;
    EXPECT_NE(out.find("  ## ERROR: CRENEWPSURF: THE BACKGROUND CARRIES NO NORMAL OR TANGENT "),
              std::string::npos)
        << c.mesh << out;
  }
}

TEST(AdapSrfLen2, ACandidateAtHalfLengthIsBroughtToUnitLength) {
  SurfaceStage s(mesh_file("sphere.mesh"), 2, 0.05);
  KernelMesh& k = s.m();
  const int g = k.face(1, 1), q = k.face(2, 1);
  const double len = s.length(g, q);
  ASSERT_GT(len, 1.0);
  // The candidate on the chord at metric length 0.5, projected from the germ's records.
  std::vector<double> x(3), met(6);
  for (int c = 0; c < 3; ++c) x[c] = k.xyz(g)[c] + 0.5 / len * (k.xyz(q)[c] - k.xyz(g)[c]);
  int con[6] = {0, s.con(2, g), s.con(3, g), 2, s.con(5, g), s.con(6, g)};
  double rec[5] = {0, 0, s.normal(g)[0], s.normal(g)[1], s.normal(g)[2]};
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, ip = 0;
  int ifabb = con[2], ierro = -1;
  const int ifabk = con[5], ipobb = con[1];
  auto update = [&] {
    updatesrfpos(s.c.izor(), &ndimn, &nnode, &nconi, &nconr, &s.npoib, &s.nboub, &s.nfacb,
                 s.coorb.data(), s.bfacb.data(), s.lfasb.data(), s.fsufb.data(), s.rfacb.data(),
                 s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(),
                 s.fmarb.data(), s.fbasb.data(), &s.npobk, &s.nbobk, &s.nfabk, s.coobk.data(),
                 s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.bfabk.data(),
                 s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.fmrbk.data(), &ip,
                 x.data(), met.data(), con, rec, &ifabk, &ipobb, &ifabb, &ierro);
  };
  update();
  ASSERT_EQ(ierro, 0);
  double lm1 = 0, lm2 = 0;
  const double* mg = &s.c.met[6 * (g - 1)];
  EXPECT_NEAR(getlenedg4(k.xyz(g), mg, x.data(), met.data(), &lm1, &lm2), 0.5, 0.05);
  const double ltar = 1;
  const int* none = nullptr;
  adapsrflen2(s.c.izor(), &ndimn, &nnode, &nconi, &nconr, &s.npoib, &s.nboub, &s.nfacb,
              s.coorb.data(), s.bfacb.data(), s.lfasb.data(), s.fsufb.data(), s.rfacb.data(),
              s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(),
              s.fmarb.data(), s.fbasb.data(), &s.npobk, &s.nbobk, &s.nfabk, s.coobk.data(),
              s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.bfabk.data(),
              s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.fmrbk.data(), &ltar,
              k.xyz(g), mg, x.data(), met.data(), none, nullptr, con, rec, &ierro);
  ASSERT_EQ(ierro, 0);
  const double l = getlenedg4(k.xyz(g), mg, x.data(), met.data(), &lm1, &lm2);
  EXPECT_GE(l, 0.9);
  EXPECT_LE(l, 1.1);
  EXPECT_NEAR(rec[2] * rec[2] + rec[3] * rec[3] + rec[4] * rec[4], 1, 1e-12);
  EXPECT_GT(con[1], 0);
  EXPECT_GT(con[2], 0);

  // A record that is not a surface point is refused and left alone.
  con[3] = 1;
  update();
  EXPECT_EQ(ierro, 1);
}

// A new point from its germ: placed on the background with a surface-point record, then brought
// to unit length from the germ only when asked.
TEST(CreSurfPoin, ANewPointGetsItsRecordAndUnitLengthFromItsGerm) {
  SurfaceStage s(mesh_file("sphere.mesh"), 2, 0.05);
  KernelMesh& k = s.m();
  const int g = k.face(1, 1), q = k.face(2, 1);
  const double len = s.length(g, q);
  ASSERT_GT(len, 1.0);
  const double* mg = &s.c.met[6 * (g - 1)];
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, isurf = s.con(5, g), ipnew = 77;
  const int ipobb = s.con(2, g), ifbak = s.con(6, g);
  const int* none = nullptr;
  for (const int igerm : {0, 1}) {
    SCOPED_TRACE(igerm);
    std::vector<double> x(3), met(6), rec(nconr, 9.0);
    for (int c = 0; c < 3; ++c) x[c] = k.xyz(g)[c] + 0.5 / len * (k.xyz(q)[c] - k.xyz(g)[c]);
    int con[6] = {-1, -1, -1, -1, -1, -1}, ifabb = s.con(3, g), ierro = -1;
    kr_cresurfpoin(s.c.izor(), &ndimn, &nnode, &nconi, &nconr, &isurf, &ipnew, x.data(),
                   s.normal(g), con, rec.data(), met.data(), &igerm, &g, k.xyz(g), none, nullptr,
                   mg, &ipobb, &ifabb, &ifbak, &s.npoib, &s.nboub, &s.nfacb, s.coorb.data(),
                   nullptr, s.bfacb.data(), s.lfasb.data(), s.fsufb.data(), s.rfacb.data(),
                   s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(),
                   s.fmarb.data(), s.fbasb.data(), &s.npobk, &s.nbobk, &s.nfabk, s.coobk.data(),
                   s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.bfabk.data(),
                   s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.fmrbk.data(),
                   &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(con[0], ipnew);
    EXPECT_EQ(con[3], 2);
    EXPECT_EQ(con[4], isurf);
    EXPECT_GT(con[1], 0);
    EXPECT_GT(con[2], 0);
    EXPECT_GT(con[5], 0);
    EXPECT_EQ(rec[0], 0.0);
    EXPECT_EQ(rec[1], 0.0);
    EXPECT_NEAR(rec[2] * rec[2] + rec[3] * rec[3] + rec[4] * rec[4], 1, 1e-12);
    double lm1 = 0, lm2 = 0;
    const double l = getlenedg4(k.xyz(g), mg, x.data(), met.data(), &lm1, &lm2);
    if (igerm == 0) {
      EXPECT_NEAR(l, 0.5, 0.05);
    } else {
      EXPECT_GE(l, 0.9);
      EXPECT_LE(l, 1.1);
    }
  }
}

}  // namespace
