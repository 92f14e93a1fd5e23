// Optimal-visibility normals and multi-normals on the unit cube meshed inside: the expected
// directions are sums of the inward normals of the cube sides at each point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "cube_wall.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"

namespace {

using namespace dravik::test::wall;

// Faces around each mesh point, compressed by point.
struct PointFaces {
  std::vector<int> esup1, esup2;
  explicit PointFaces(const Wall& w) {
    std::vector<std::vector<int>> at(w.m.npoin + 1);
    for (int f = 1; f <= w.m.nface; ++f)
      for (int j = 1; j <= 3; ++j) at[w.m.face(j, f)].push_back(f);
    esup2.push_back(1);
    for (int p = 1; p <= w.m.npoin; ++p) {
      esup1.insert(esup1.end(), at[p].begin(), at[p].end());
      esup2.push_back(static_cast<int>(esup1.size()) + 1);
    }
  }
};

std::array<double, 3> inward(int code) {
  std::array<double, 3> n{0, 0, 0};
  n[code / 2] = code % 2 == 0 ? 1 : -1;
  return n;
}

void optnorm_of(Wall& w, const PointFaces& pf, int iopt) {
  int mpoin = w.m.npoin, npoi1 = w.m.npoin + 1, lpoin = 0,
      mesup = static_cast<int>(pf.esup1.size());
  optnorm(&iopt, &w.ndimn, &w.nnode, &mpoin, &npoi1, &w.m.npoin, &w.m.nface, &w.nboun,
          w.m.coord.data(), w.m.bface.data(), w.m.lfasu.data(), w.m.fsufa.data(), w.lpoib.data(),
          w.fbase.data(), &lpoin, w.pmark.data(), w.fmark.data(), &w.mark, &w.mldat, &w.nplay,
          &w.mlnor, &w.nlnor, w.bldat.data(), w.blprv.data(), w.blnor.data(), w.blsiz.data(),
          w.rface.data(), &w.nsurf, w.blref.data(), &mesup, pf.esup1.data(), pf.esup2.data());
}

struct OptCase {
  const char* name;
  int iopt;
  std::array<int, 6> kinds;  // by plane code
};

class OptimalNormals : public ::testing::TestWithParam<OptCase> {};

TEST_P(OptimalNormals, AreTheNormalisedSumOfTheSidesCounted) {
  const OptCase c = GetParam();
  Wall probe({1, 1, 1, 1, 1, 1});
  std::array<int, 6> by_ref{};
  for (int code = 0; code < 6; ++code) by_ref[probe.ref_of_plane(code) - 1] = c.kinds[code];
  Wall w(by_ref);
  const PointFaces pf(w);
  w.nlnor = 0;
  const std::string out = dravik::test::capture_stdout([&] { optnorm_of(w, pf, c.iopt); });
  EXPECT_EQ(w.nlnor, w.nplay);
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  for (int iv = 1; iv <= w.nplay; ++iv) {
    const int p = w.bldat[kRows * (iv - 1)];
    std::array<double, 3> s{0, 0, 0};
    for (int r : w.sides_at(p)) {
      const int kind = w.blref[r - 1];
      if (kind == -1 || (kind == 0 && c.iopt == 1)) continue;
      const auto n = inward(w.plane_of.at(r));
      for (int k = 0; k < 3; ++k) s[k] += n[k];
    }
    const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(w.blnor[3 * (iv - 1) + k], s[k] / l, 1e-12) << "point " << p << " " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, OptimalNormals,
                         ::testing::Values(OptCase{"all_layer", 0, {1, 1, 1, 1, 1, 1}},
                                           OptCase{"floor_kept", 0, {1, 1, 1, 1, 0, 1}},
                                           OptCase{"floor_left_out", 1, {1, 1, 1, 1, 0, 1}},
                                           OptCase{"floor_mirrors", 1, {1, 1, 1, 1, -1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptimalNormalsOption, AnUnknownOptionEndsTheRun) {
  Wall w({1, 1, 1, 1, 1, 1});
  const PointFaces pf(w);
  int code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { optnorm_of(w, pf, 2); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_NE(out.find("  ## ERROR: OPTNORM: INVALID OPTIONS "), std::string::npos);
}

TEST(MultiNormals, OnePerFanAtEdgePointsAndCorners) {
  Wall w({1, 1, 1, 1, 1, 1});
  w.run_blcad();
  std::vector<int> lface(w.m.nface, -1);
  const int nlnor0 = w.nlnor;
  const std::string out = dravik::test::capture_stdout([&] {
    int iopt = 0, mpoin = w.m.npoin, lpoin = 0;
    double hsize = 0, blsrf = 0;
    mulnorm(&iopt, &w.ndimn, &w.nnode, &mpoin, &w.m.npoin, &w.m.nface, &w.nboun, &w.nedge,
            w.m.coord.data(), w.rface.data(), w.m.bface.data(), w.m.lfasu.data(), w.m.fsufa.data(),
            w.esufa.data(), w.inpoed.data(), w.ledge.data(), w.vedge.data(), w.lpoib.data(),
            w.fbase.data(), &lpoin, w.pmark.data(), w.fmark.data(), &w.mark, &hsize, &w.mldat,
            &w.nlcob, &w.nplay, &w.mlnor, &w.nlnor, w.bldat.data(), w.blprv.data(), w.blnor.data(),
            w.blsiz.data(), w.blfac.data(), w.blcob.data(), &w.nsurf, w.blref.data(), &blsrf,
            lface.data());
  });
  int added = 0;
  for (int iv = 1; iv <= w.nplay; ++iv) {
    const int p = w.bldat[kRows * (iv - 1)];
    const auto sides = w.sides_at(p);
    const int want = sides.size() >= 2 ? static_cast<int>(sides.size()) : 0;
    const int count = w.bldat[kRows * (iv - 1) + 2];
    ASSERT_EQ(count - 1, want) << "point " << p;
    added += want;
    // Each extra normal is the inward normal of one side, each side once.
    std::set<int> seen;
    for (int k = 2; k <= count; ++k) {
      const int n = w.bldat[kRows * (iv - 1) + 2 + k];
      EXPECT_EQ(w.blsiz[n - 1], w.blsiz[iv - 1]);
      EXPECT_EQ(w.blfac[n - 1], 1.0);
      for (int r : sides) {
        const auto e = inward(w.plane_of.at(r));
        double d = 0;
        for (int j = 0; j < 3; ++j) d += e[j] * w.blnor[3 * (n - 1) + j];
        if (d > 1 - 1e-12) seen.insert(r);
      }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(want)) << "point " << p;
  }
  EXPECT_EQ(added, 12 * 3 * 2 + 8 * 3);
  EXPECT_EQ(w.nlnor, nlnor0 + added);
  EXPECT_NE(out.find(std::to_string(added) + "  normals added "), std::string::npos) << out;
}

struct FacCase {
  const char* name;
  std::vector<std::array<double, 3>> faces;
  std::array<double, 3> normal;
  double clfac;
};

class StretchFactor : public ::testing::TestWithParam<FacCase> {};

TEST_P(StretchFactor, IsTheMeanInverseVisibilityOfTheSeenFaces) {
  const FacCase c = GetParam();
  std::vector<double> rface;
  std::vector<int> esup1;
  for (size_t i = 0; i < c.faces.size(); ++i) {
    rface.insert(rface.end(), c.faces[i].begin(), c.faces[i].end());
    esup1.push_back(static_cast<int>(i) + 1);
  }
  std::vector<int> esup2 = {1, static_cast<int>(esup1.size()) + 1};
  int npoi1 = 2, nface = static_cast<int>(c.faces.size()), mesup = nface, ip = 1;
  double coop[3] = {0, 0, 0}, height = 0.37, clfac = -1;
  getblfac(&npoi1, &nface, &mesup, &ip, coop, &height, c.normal.data(), rface.data(), esup1.data(),
           esup2.data(), &clfac);
  EXPECT_NEAR(clfac, c.clfac, 1e-14);
}

const double kS60 = std::sqrt(3.0) / 2;
INSTANTIATE_TEST_SUITE_P(
    Faces, StretchFactor,
    ::testing::Values(FacCase{"one_at_60", {{0, 0, 1}}, {kS60, 0, 0.5}, 2.0},
                      FacCase{"one_seen_one_not", {{0, 0, 1}, {0, 0, -1}}, {kS60, 0, 0.5}, 2.0},
                      FacCase{"two_seen", {{0, 0, 1}, {kS60, 0, 0.5}}, {kS60, 0, 0.5}, 1.5},
                      FacCase{"none_seen", {{0, 0, 1}, {1, 0, 0}}, {-1, 0, 0}, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
