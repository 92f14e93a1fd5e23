// Reports of a curved mesh: each edge measured once along its curve, the gain over the straight
// edge read off a background metric, and the ranges of the element and face qualities.
// Oracles: closed-form lengths in a constant metric, the arc length of a parabola by a fine
// Simpson sum, tetrahedron volumes by determinants.
#include "core/kernel/services/report/curved_reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/report/length_report.h"
#include "mesh_fixtures.h"

namespace {

using dravik::detail::CurvedLengths;
using dravik::detail::LengthReport;

// The unit square as two faces (1, 2, 3), (1, 3, 4) with a node on every edge (points 5 to 9:
// edges 1-2, 2-3, 3-1, 3-4, 4-1) and the metric a I at every point; its background is the same
// two faces holding log(a I).
struct CurvedSquare2 {
  int nnode = 4, nnodh = 3, nface = 2, npoin = 9, mark = 3;
  std::vector<double> coord = {0, 0, 0,   1, 0,   0,   1, 1,   0, 0, 1, 0,   0.5, 0,
                               0, 1, 0.5, 0, 0.5, 0.5, 0, 0.5, 1, 0, 0, 0.5, 0};
  std::vector<int> bface = {1, 2, 3, 0, 1, 3, 4, 0};
  std::vector<int> bfaho = {5, 6, 7, 7, 8, 9};
  // Across the edge opposite each vertex.
  std::vector<int> fsufa = {0, 2, 0, 0, 0, 0, 1, 0};
  std::vector<int> fmark = {0, 0};
  std::vector<double> met;
  int npobk = 4, nfabk = 2, marbk = 0;
  std::vector<int> lfabk = {1, 1}, fmrbk = {0, 0};
  std::vector<double> metbk;

  explicit CurvedSquare2(double a = 1.0) {
    for (int i = 0; i < npoin; ++i) met.insert(met.end(), {a, 0, 0, a, 0, a});
    const double l = std::log(a);
    for (int i = 0; i < npobk; ++i) metbk.insert(metbk.end(), {l, 0, 0, l, 0, l});
  }
  dravik::detail::CurvedBackground background() {
    return {.npobk = npobk,
            .nfabk = nfabk,
            .bfabk = bface.data(),
            .lfabk = lfabk.data(),
            .fsubk = fsufa.data(),
            .marbk = &marbk,
            .fmrbk = fmrbk.data(),
            .coobk = coord.data(),
            .metbk = metbk.data()};
  }
  CurvedLengths measure() {
    return dravik::detail::measure_curved_edges({.nnode = nnode,
                                                 .nnodh = nnodh,
                                                 .nface = nface,
                                                 .npoin = npoin,
                                                 .bface = bface.data(),
                                                 .bfaho = bfaho.data(),
                                                 .fsufa = fsufa.data(),
                                                 .coord = coord.data(),
                                                 .met = met.data()},
                                                fmark.data(), &mark, background());
  }
  void histlenedgp2_call() {
    ::histlenedgp2(&nnode, &nnodh, &nface, &npoin, bface.data(), bfaho.data(), fsufa.data(),
                   fmark.data(), &mark, coord.data(), met.data(), &npobk, &nfabk, bface.data(),
                   lfabk.data(), fsufa.data(), &marbk, fmrbk.data(), coord.data(), metbk.data());
  }
};

TEST(CurvedEdgeLengths, EachEdgeOnceAndStraightEdgesGainNothing) {
  CurvedSquare2 s;
  const CurvedLengths r = s.measure();
  EXPECT_EQ(r.nedg, 5);  // the diagonal is shared
  EXPECT_EQ(s.mark, 4);
  EXPECT_EQ(s.fmark, (std::vector<int>{4, 4}));
  // Sides of length 1 and the diagonal sqrt 2 in the unit metric.
  EXPECT_NEAR(r.lsum, 4 + std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(r.lmax.value, std::sqrt(2.0), 1e-12);
  EXPECT_EQ(std::make_pair(r.lmax.a, r.lmax.b), std::make_pair(3, 1));
  EXPECT_NEAR(r.lmin.value, 1.0, 1e-12);
  EXPECT_EQ(r.unit(), 4);
  EXPECT_EQ(r.length_rows[6], 1);  // 1.41 < sqrt 2 <= 2
  EXPECT_EQ(r.gain_rows[5], 5);    // -1e-12 < G <= 0.04
  EXPECT_EQ(r.positive_gain(), 5);
  EXPECT_NEAR(r.gmax.value, 0.0, 1e-12);
  EXPECT_NEAR(r.gmin.value, 0.0, 1e-12);
  EXPECT_NEAR(std::sqrt(r.emax.value), std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(std::sqrt(r.emin.value), 1.0, 1e-15);
}

TEST(CurvedEdgeLengths, ABentEdgeIsLongerThanItsChord) {
  CurvedSquare2 s(4.0);      // unit edges of length 1/2
  s.coord[3 * 4 + 1] = 0.2;  // node 5 of edge 1-2 lifted to (0.5, 0.2)
  // The curve (t, 0.8 t (1 - t)): its arc length by Simpson on 20000 intervals, times 2.
  const int n = 20000;
  double arc = 0;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, d = 0.8 * (1 - 2 * t);
    arc += (i == 0 || i == n ? 1 : i % 2 ? 4 : 2) * std::sqrt(1 + d * d);
  }
  arc *= 2.0 / (3.0 * n);
  const CurvedLengths r = s.measure();
  ASSERT_EQ(r.nedg, 5);
  EXPECT_NEAR(r.lmax.value, 2 * std::sqrt(2.0), 1e-9);
  // The bent edge is the one the gain is lowest on: (2 - arc) / 2.
  EXPECT_EQ(std::make_pair(r.gmin.a, r.gmin.b), std::make_pair(1, 2));
  EXPECT_NEAR(r.gmin.value, (2.0 - arc) / 2.0, 1e-4);
  EXPECT_LT(r.gmin.value, -1e-3);
  EXPECT_EQ(r.positive_gain(), 4);
}

TEST(CurvedEdgeLengths, RowsAreClosedAbove) {
  struct LengthCase {
    double l;
    int row;
  };
  for (const auto& c : {LengthCase{0.71, 3}, LengthCase{0.7100001, 4}, LengthCase{1.41, 6},
                        LengthCase{1.4100001, 7}, LengthCase{5.0, 8}, LengthCase{7.0, 9}})
    EXPECT_EQ(LengthReport::row_of(c.l), c.row) << c.l;
  struct GainCase {
    double g;
    int row;
  };
  for (const auto& c :
       {GainCase{-0.9, 1}, GainCase{-0.8, 1}, GainCase{-1e-12, 5}, GainCase{0.0, 6},
        GainCase{0.04, 6}, GainCase{0.0400001, 7}, GainCase{0.8, 13}, GainCase{0.81, 14}})
    EXPECT_EQ(CurvedLengths::gain_row(c.g), c.row) << c.g;
}

TEST(CurvedEdgeLengths, ReportRows) {
  CurvedSquare2 s;
  const std::string out = dravik::test::capture_stdout([&] { s.histlenedgp2_call(); });
  EXPECT_NE(out.find("  ------------------------ P2-Riemannian Edges length \n"), std::string::npos)
      << out;
  // Label, count in 15 columns, seven blanks, percentage as F6.2, " %".
  const auto row = [](const char* label, int n, double pct) {
    char line[128];
    std::snprintf(line, sizeof line, "%s%15d%7s%6.2f %%\n", label, n, "", pct);
    return std::string(line);
  };
  for (const std::string& r :
       {row("      0.71 < L < 1.41", 4, 80), row("      0.90 < L < 1.11", 4, 80),
        row("      1.41 < L < 2.00", 1, 20), row("      0 < (Ls-LP2)/L2", 5, 100),
        row("    -1e-12 < G < 0.04  ", 5, 100)})
    EXPECT_NE(out.find(r), std::string::npos) << r << "\n" << out;
  // Empty rows are not printed.
  EXPECT_EQ(out.find("      0.00 < L < 0.20"), std::string::npos);
}

TEST(CurvedEdgeLengths, AnEmptyBackgroundEndsTheRun) {
  CurvedSquare2 s;
  s.bface[0] = 0;
  s.bface[4] = 0;
  std::string out;
  int code = 0;
  out = dravik::test::capture_stdout(
      [&] { code = dravik::catch_exit([&] { s.histlenedgp2_call(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_EQ(out, " empty backmesh caught by histlenedgp2\n");
}

// ---- qualities ----

struct QualityCall {
  int nopt = 200, icrit = 1, ndimn = 3, nnode = 4, nnodh = 3, nconi = 6, nconr = 5;
  int npoin = 0, nelem = 0, nface = 0, nboun = 0, nlayer = 0, iblmet = 0;
  std::vector<int> iopt = std::vector<int>(200, 0);
  std::vector<double> coord, met, velem, qelem, helem, aface, qface, rface, bconr;
  std::vector<int> intmat, esuel, bface, bfaho, lfasu, fsufa, lpoib, bconi, colpoi, coltet;
  double vmin = 7, vmax = 7, qemin = 7, qemax = 7, amin = 7, amax = 7, qfmin = 7, qfmax = 7;

  // A mesh with a straight node at the middle of each face edge and the unit metric.
  explicit QualityCall(const dravik::test::KernelMesh& m) {
    npoin = m.npoin;
    nelem = m.nelem;
    nface = m.nface;
    coord = m.coord;
    intmat = m.intmat;
    bface = m.bface;
    lfasu = m.lfasu;
    std::map<std::pair<int, int>, int> node;
    for (int f = 1; f <= nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int a = m.face(j, f), b = m.face(j % 3 + 1, f);
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        if (!node.count(key)) {
          for (int i = 0; i < 3; ++i) coord.push_back(0.5 * (m.xyz(a)[i] + m.xyz(b)[i]));
          node[key] = ++npoin;
        }
        bfaho.push_back(node[key]);
      }
    for (int i = 0; i < npoin; ++i) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
    esuel.assign(4 * (nelem + 1), 0);
    fsufa.assign(4 * (nface + 1), 0);
    lpoib.assign(npoin, 0);
    colpoi.assign(npoin, 0);
    coltet.assign(nelem + 1, 0);
    velem.assign(nelem + 1, -7);
    qelem.assign(nelem + 1, -7);
    helem.assign(nelem + 1, -7);
    aface.assign(nface + 1, -7);
    qface.assign(nface + 1, -7);
    rface.assign(3 * (nface + 1), 0);
    bconi.assign(6, 0);
    bconr.assign(5, 0);
  }
  std::string run(int verbosity) {
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
    return dravik::test::capture_stdout([&] {
      kr_quality_p2(&nopt, iopt.data(), &icrit, &ndimn, &nnode, &nnodh, &nconi, &nconr, &npoin,
                    &nelem, &nface, &nboun, &npoin, &nelem, &nface, &nboun, coord.data(),
                    intmat.data(), esuel.data(), bface.data(), bfaho.data(), lfasu.data(),
                    fsufa.data(), lpoib.data(), bconi.data(), bconr.data(), &nlayer, &iblmet,
                    colpoi.data(), coltet.data(), met.data(), velem.data(), qelem.data(),
                    helem.data(), &vmin, &vmax, &qemin, &qemax, aface.data(), qface.data(),
                    rface.data(), &amin, &amax, &qfmin, &qfmax);
    });
  }
};

TEST(CurvedQuality, SurfaceAloneAtVerbosityZero) {
  dravik::test::KernelMesh sq;
  for (const auto& p : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
    sq.add_point(p[0], p[1], p[2]);
  sq.add_face(1, 2, 3, 1);
  sq.add_face(1, 3, 4, 1);
  QualityCall q(sq);
  EXPECT_EQ(q.run(0), "");
  for (int f = 0; f < 2; ++f) {
    EXPECT_NEAR(q.aface[f], 0.5, 1e-15);
    EXPECT_TRUE(std::isfinite(q.qface[f]) && q.qface[f] > 0) << q.qface[f];
  }
  // Both faces are the same right triangle.
  EXPECT_NEAR(q.qface[0], q.qface[1], 1e-12);
  EXPECT_EQ(q.qfmin, q.qface[0]);
  EXPECT_EQ(q.amin, 0.5);
  EXPECT_EQ(q.amax, 0.5);
  EXPECT_EQ(q.qemin, 1e30);
  EXPECT_EQ(q.qemax, -1);
  EXPECT_EQ(q.vmin, 1e30);
  EXPECT_EQ(q.vmax, -1);
  const std::string out = q.run(1);
  EXPECT_NE(out.find(" -- Input mesh quality \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Surface quality ["), std::string::npos) << out;
  EXPECT_EQ(out.find("Volume"), std::string::npos) << out;
  EXPECT_EQ(out.find("Height"), std::string::npos) << out;
}

// The curved quality is 1 for the equilateral triangle whatever the criterion: the printed
// range is the range itself. Oracle: the right isosceles triangle of legs 1, straight, in the
// unit metric, (1 + 1 + 2) / (2 sqrt 3 * 1) = 2 / sqrt 3 at every point.
TEST(CurvedQuality, TheSurfaceRangeIsPrintedOnTheCurvedScaleForEveryCriterion) {
  dravik::test::KernelMesh tri;
  for (const auto& p : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
    tri.add_point(p[0], p[1], p[2]);
  tri.add_face(1, 2, 3, 1);
  const double want = 2 / std::sqrt(3.0);
  for (const int icrit : {1, 2}) {
    QualityCall q(tri);
    q.icrit = icrit;
    const std::string out = q.run(1);
    EXPECT_NEAR(q.qfmax, want, 1e-12) << icrit;
    const std::string label = "Surface quality [";
    const size_t at = out.find(label);
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream in(out.substr(at + label.size()));
    double lo = 0, hi = 0;
    in >> lo >> hi;
    EXPECT_NEAR(lo, want, 1e-12) << icrit << out;
    EXPECT_NEAR(hi, want, 1e-12) << icrit << out;
  }
}

TEST(CurvedQuality, TetrahedraVolumesAndTheirRange) {
  QualityCall q(dravik::test::make_cube(1));
  const std::string out = q.run(1);
  // velem is six times the volume: the determinant of each tetrahedron.
  double lo = 1e30, hi = -1;
  for (int e = 0; e < q.nelem; ++e) {
    const double* p[4];
    for (int j = 0; j < 4; ++j) p[j] = &q.coord[3 * (q.intmat[4 * e + j] - 1)];
    double u[3], v[3], w[3];
    for (int i = 0; i < 3; ++i) {
      u[i] = p[1][i] - p[0][i];
      v[i] = p[2][i] - p[0][i];
      w[i] = p[3][i] - p[0][i];
    }
    const double det = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                       u[2] * (v[0] * w[1] - v[1] * w[0]);
    EXPECT_NEAR(q.velem[e], det, 1e-15) << e;
    lo = std::min(lo, det);
    hi = std::max(hi, det);
  }
  EXPECT_NEAR(q.vmin, lo, 1e-15);
  EXPECT_NEAR(q.vmax, hi, 1e-15);
  EXPECT_LE(q.qemin, q.qemax);
  EXPECT_LT(q.qemax, 1e30);
  EXPECT_NE(out.find(" Volume  quality ["), std::string::npos) << out;
  EXPECT_NE(out.find("         Height "), std::string::npos) << out;
}

}  // namespace
