// Layer metric sources: the layer law across the wall on a background box, the wall metric
// along it, the size-ratio rescaling and the layer direction at a point.
#include "core/kernel/layers/layer_body/metric_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/layer_law.h"
#include "tests/support/mesh_fixtures.h"

namespace metric_sources_test {

namespace {

using namespace dravik::test;

// Metrics are stored xx, xy, xz, yy, yz, zz.
void from_frame(const double r[3][3], const double l[3], double* m) {  // sum l_k r_k r_k^T
  const int ij[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
  for (int e = 0; e < 6; ++e) {
    m[e] = 0;
    for (int k = 0; k < 3; ++k) m[e] += l[k] * r[k][ij[e][0]] * r[k][ij[e][1]];
  }
}

TEST(LayerMetric, HeightFollowsTheLayerLawAcrossTheWall) {
  // Box 1 x 1 x 3.7, wall z = 0, dispw = z: a linear field whose gradient (0, 0, 1) is exact.
  KernelMesh m = make_box(1, 1, 37, 1, 1, 3.7);
  const int np = m.npoin;
  std::vector<double> dispw(np), ptmet(6 * np), ptgra(3 * np), fshwp(3 * np), vpoin(np);
  std::vector<int> facwp(np, 1);
  for (int p = 0; p < np; ++p) {
    dispw[p] = m.coord[3 * p + 2];
    const double iso[6] = {1e-8, 0, 0, 1e-8, 0, 1e-8};
    for (int e = 0; e < 6; ++e) ptmet[6 * p + e] = iso[e];
    fshwp[3 * p] = 2;
    fshwp[3 * p + 1] = -1;
    fshwp[3 * p + 2] = 2;
  }
  int lone = 0;  // no wall face reached it
  for (int p = 1; p <= np && lone == 0; ++p)
    if (std::fabs(m.coord[3 * p - 1] - 1.5) < 1e-9) lone = p;
  ASSERT_GT(lone, 0);
  facwp[lone - 1] = 0;
  // The wall: one face, sizes 100 along it and a null normal eigenvalue, in log form.
  const int npobo = 3, nfabo = 1, nnmet = 6, ndimn = 3, nnode = 4;
  const std::vector<int> bfabo = {1, 2, 3, 0};
  std::vector<double> metsrf;
  for (int k = 0; k < 3; ++k)
    metsrf.insert(metsrf.end(), {std::log(1e-4), 0, 0, std::log(1e-4), 0, std::log(1e-6)});
  const double blsiz = 1, blfac = 1.2;
  int ierro = 77;
  capture_stdout([&] {
    kr_hnormetbak(&ndimn, &nnode, &nnmet, &np, &m.nface, &m.nelem, m.coord.data(), m.bface.data(),
                  m.intmat.data(), dispw.data(), ptmet.data(), ptgra.data(), &blsiz, &blfac, &npobo,
                  &nfabo, bfabo.data(), metsrf.data(), fshwp.data(), facwp.data(), vpoin.data(),
                  &ierro);
  });
  EXPECT_EQ(ierro, 77);
  struct Hand {
    double d, h;
  };
  const Hand hand[] = {{0, 1}, {2.3, 1.2}, {3.7, 1.44}};
  for (const Hand& c : hand) EXPECT_NEAR(layer_height(c.d, 1, 1.2), c.h, 1e-12) << c.d;
  int seen = 0;
  for (int p = 0; p < np; ++p) {
    if (p + 1 == lone) continue;
    const double z = m.coord[3 * p + 2];
    double h = layer_height(z, blsiz, blfac);
    // Layer tops s (f^m - 1) / (f - 1): skip points that sit on one, where rounding decides.
    bool on_top = false;
    for (int k = 1; k < 10; ++k)
      on_top |= std::fabs(z - (std::pow(blfac, k) - 1) / (blfac - 1)) < 1e-9;
    if (on_top) continue;
    for (const Hand& c : hand)
      if (std::fabs(z - c.d) < 1e-12) {
        EXPECT_NEAR(h, c.h, 1e-12);
        ++seen;
      }
    const double* pm = &ptmet[6 * p];
    EXPECT_NEAR(pm[5], 1 / (h * h), 1e-9) << "z " << z;
    EXPECT_NEAR(pm[0], 1e-4, 1e-9);
    EXPECT_NEAR(pm[3], 1e-4, 1e-9);
    EXPECT_NEAR(pm[1], 0, 1e-9);
    EXPECT_NEAR(pm[2], 0, 1e-9);
    EXPECT_NEAR(pm[4], 0, 1e-9);
    EXPECT_NEAR(fshwp[3 * p], 0.5, 1e-15);
    EXPECT_EQ(fshwp[3 * p + 1], 0);
    EXPECT_NEAR(ptgra[3 * p + 2], 1, 1e-9);
  }
  EXPECT_EQ(seen, 4 * 3);
  EXPECT_EQ(ptmet[6 * (lone - 1)], 1e-8);
  EXPECT_EQ(ptmet[6 * (lone - 1) + 5], 1e-8);
}

TEST(LayerMetric, ScalingKeepsOrHalvesTheSmallestSize) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};  // the directions of h1, h2, h3
  struct Case {
    double h[3], want[3];
    std::vector<double> ratios;
  };
  const std::vector<Case> cases = {
      {{4, 2, 1}, {4, 2, 1}, {4, 2, 2}},
      {{4, 2, 0.2}, {4, 2, 1}, {20, 10, 2}},
  };
  for (const Case& k : cases) {
    double l[3], lw[3], in[6], want[6], out[6];
    for (int i = 0; i < 3; ++i) {
      l[i] = 1 / (k.h[i] * k.h[i]);
      lw[i] = 1 / (k.want[i] * k.want[i]);
    }
    from_frame(r, l, in);
    from_frame(r, lw, want);
    const int idiag = 0, ilog = 0;
    const std::string out_text = capture_stdout([&] { kr_scaleblmetric(&idiag, &ilog, in, out); });
    for (int e = 0; e < 6; ++e) EXPECT_NEAR(out[e], want[e], 1e-12);
    std::istringstream lines(out_text);
    std::string word;
    std::vector<double> printed;
    double v = 0;
    while (lines >> word >> v) {
      EXPECT_EQ(word, "ratio");
      printed.push_back(v);
    }
    ASSERT_EQ(printed.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(printed[i], k.ratios[i], 1e-9);
  }
}

TEST(LayerMetric, AlignTurnsTheNormalEigenvalueOntoTheNormal) {
  const double surf[6] = {2, 0, 0, 3, 0, 5};  // 5 along z, the flattened normal
  const double n[3] = {1, 0, 0};
  double met[6];
  kr_alignsurfmet(n, surf, met);
  EXPECT_NEAR(met[0], 5, 1e-12);                     // the normal eigenvalue, now along x
  EXPECT_NEAR(met[3], 3, 1e-12);                     // y is the axis of the turn
  EXPECT_NEAR(met[0] + met[3] + met[5], 10, 1e-12);  // trace
  EXPECT_NEAR(met[1], 0, 1e-12);
  EXPECT_NEAR(met[2], 0, 1e-12);
}

struct Wall {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<int> bfabo = {1, 2, 3, 0}, fsubo = {0, 0, 0, 0};
  std::vector<double> rfabo = {0, 0, 1};
  std::vector<double> metsrf;
  Wall() {
    for (int k = 0; k < 3; ++k)
      metsrf.insert(metsrf.end(), {std::log(4.0), 0, 0, std::log(9.0), 0, std::log(1e-6)});
  }
};

TEST(LayerMetric, PointMetricTakesTheWallAlongAndTheLayerSizeAcross) {
  Wall w;
  const int ndimn = 3, nnode = 4, npoin = 3, nfabo = 1, ipoin = 12;
  int mark = 0, fmark = 0, ifclo = -1, ierro = -1;
  double dispo = 0, norpo[3], metpo[6];
  const double coopo[3] = {0.2, 0.2, 0.5};
  int ifoge = 1;
  kr_setblmet(&ndimn, &nnode, &npoin, &nfabo, w.coord.data(), w.metsrf.data(), w.bfabo.data(),
              w.fsubo.data(), w.rfabo.data(), &mark, &fmark, &ifoge, &ipoin, coopo, &dispo, &ifclo,
              norpo, metpo, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(ifclo, 1);
  EXPECT_NEAR(dispo, 0.5, 1e-14);
  EXPECT_NEAR(norpo[2], 1, 1e-14);
  const double want[6] = {4, 0, 0, 9, 0, 99.99999999999999};
  for (int e = 0; e < 6; ++e) EXPECT_NEAR(metpo[e], want[e], 1e-10);

  ifoge = nfabo + 1;
  const std::string out = capture_stdout([&] {
    kr_setblmet(&ndimn, &nnode, &npoin, &nfabo, w.coord.data(), w.metsrf.data(), w.bfabo.data(),
                w.fsubo.data(), w.rfabo.data(), &mark, &fmark, &ifoge, &ipoin, coopo, &dispo,
                &ifclo, norpo, metpo, &ierro);
  });
  EXPECT_NE(out.find(" kr_setblmet : invalid germ for "), std::string::npos);
  EXPECT_NE(out.find(" ifoge "), std::string::npos);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(dispo, -1);
  EXPECT_EQ(ifclo, 0);
  for (double v : metpo) EXPECT_EQ(v, 0);
}

TEST(LayerMetric, DirectionIsTheBoundaryNormalOrTheInterpolatedGradient) {
  // Points: 1 on the boundary, 2 inside background tetrahedron 1, 3 without one.
  const std::vector<double> coord = {0, 0, 0, 0.1, 0.2, 0.3, 0.5, 0.5, 0.5};
  const std::vector<int> lpoib = {1, 0, 0}, gerbk = {1, 1, 0};
  const int nconr = 5;
  const std::vector<double> bconr = {9, 9, 0.6, 0, 0.8};
  const std::vector<double> coobk = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<int> intbk = {1, 2, 3, 4};
  const std::vector<double> grabk = {1, 0, 0, 0, 2, 0, 0, 0, 3, 4, 4, 4};
  const int ndimn = 3, nnode = 4, npoin = 3, nboun = 1, npobk = 4, nelbk = 1, nfabk = 0;
  const int zero = 0;
  const double dzero = 0;
  auto dir = [&](int ip) {
    std::vector<double> n(3, 7);
    kr_bldir(&ndimn, &nnode, &nconr, &npoin, &nboun, coord.data(), lpoib.data(), bconr.data(),
             &dzero, &dzero, &npobk, &nelbk, &nfabk, coobk.data(), &dzero, gerbk.data(),
             intbk.data(), &zero, &zero, &zero, &zero, &dzero, &zero, &zero, &zero, &dzero,
             grabk.data(), &ip, n.data());
    return n;
  };
  EXPECT_EQ(dir(1), (std::vector<double>{0.6, 0, 0.8}));
  // Barycentric weights of (0.1, 0.2, 0.3): 0.4, 0.1, 0.2, 0.3.
  const std::vector<double> g = dir(2);
  const double want[3] = {0.4 * 1 + 0.3 * 4, 0.1 * 2 + 0.3 * 4, 0.2 * 3 + 0.3 * 4};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(g[i], want[i], 1e-14);
  std::vector<double> z;
  const std::string out = capture_stdout([&] { z = dir(3); });
  EXPECT_NE(out.find(" invalid back "), std::string::npos);
  EXPECT_EQ(z, (std::vector<double>{0, 0, 0}));
}

}  // namespace
}  // namespace metric_sources_test
