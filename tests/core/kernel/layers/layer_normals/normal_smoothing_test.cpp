// Smoothing of the first layer normals on a generated front patch: the visibility bound, held
// normals, a front where nothing may move, the skipped call, and the pass budget. Visibilities
// are recomputed here from the face normals of the patch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"

namespace {

constexpr int kRows = 9, kCob = 6;

// An n x n grid patch z = h(x, y) as the layer front, one layer point per vertex.
struct Front {
  int n, npoin, nfabo, nplay, nlnor, mlnor, nnode = 4, ndimn = 3, mldat = kRows, nlcob = kCob;
  int mark = 1, nsurf = 1, nface = 0, nboun = 0, medge = 0;
  std::vector<double> coord, rfabo, blnor, vpoin, blfac, blsiz, blsrf;
  std::vector<int> bfabo, fsubo, bldat, blcob, bllnk, lopen, lclose, base, pmark, fmark, ledg1,
      ledg2, lfabo;
  std::vector<std::vector<int>> faces_at;

  Front(int cells, double bump, double tilt) : n(cells) {
    const int m = n + 1;
    npoin = m * m;
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        const double x = double(i) / n, y = double(j) / n;
        coord.insert(
            coord.end(),
            {x, y, bump * (std::sin(3 * x) * std::cos(4 * y) + 0.6 * std::sin(7 * x + 2 * y))});
      }
    auto id = [&](int i, int j) { return 1 + i + m * j; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        add(id(i, j), id(i + 1, j), id(i + 1, j + 1));
        add(id(i, j), id(i + 1, j + 1), id(i, j + 1));
      }
    nfabo = static_cast<int>(bfabo.size() / 4);
    // Neighbours across the side opposite each vertex.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> sides;
    for (int f = 1; f <= nfabo; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int a = face(k % 3 + 1, f), b = face((k + 1) % 3 + 1, f);
        sides[std::minmax(a, b)].push_back({f, k});
      }
    fsubo.assign(4 * nfabo, 0);
    for (auto& [e, l] : sides)
      if (l.size() == 2) {
        fsubo[4 * (l[0].first - 1) + l[0].second - 1] = l[1].first;
        fsubo[4 * (l[1].first - 1) + l[1].second - 1] = l[0].first;
      }
    faces_at.assign(npoin + 1, {});
    rfabo.assign(3 * nfabo, 0);
    for (int f = 1; f <= nfabo; ++f) {
      const double *a = xyz(face(1, f)), *b = xyz(face(2, f)), *c = xyz(face(3, f));
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double r[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      const double l = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
      for (int k = 0; k < 3; ++k) rfabo[3 * (f - 1) + k] = r[k] / l;
      for (int k = 1; k <= 3; ++k) faces_at[face(k, f)].push_back(f);
    }
    nplay = npoin;
    nlnor = nplay;
    mlnor = 2 * nlnor;
    bldat.assign(kRows * nplay, 0);
    blcob.assign(kCob * mlnor, 0);
    blnor.assign(3 * mlnor, 0);
    bllnk.resize(npoin);
    for (int p = 1; p <= npoin; ++p) {
      bllnk[p - 1] = p;
      bldat[kRows * (p - 1)] = p;
      bldat[kRows * (p - 1) + 2] = 1;
      bldat[kRows * (p - 1) + 3] = p;
      // The mean face normal, tilted by a pattern that changes from point to point.
      double d[3] = {0, 0, 0};
      for (int f : faces_at[p])
        for (int k = 0; k < 3; ++k) d[k] += rfabo[3 * (f - 1) + k];
      d[0] += tilt * std::sin(5.0 * p);
      d[1] += tilt * std::cos(3.0 * p);
      const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int k = 0; k < 3; ++k) blnor[3 * (p - 1) + k] = d[k] / l;
    }
    lopen.assign(nplay, 0);
    lclose.assign(nplay, 0);
    base.assign(npoin, 0);
    pmark.assign(npoin, 0);
    fmark.assign(nfabo, 0);
    vpoin.assign(npoin, -7);
    ledg1.assign(nplay, -1);
    ledg2.assign(nplay, -1);
    blfac.assign(mlnor, 1);
    blsiz.assign(mlnor, 1);
    blsrf.assign(1, 1);
    lfabo.assign(nfabo, 0);
  }
  void add(int a, int b, int c) { bfabo.insert(bfabo.end(), {a, b, c, 0}); }
  int face(int k, int f) const { return bfabo[4 * (f - 1) + k - 1]; }
  const double* xyz(int p) const { return &coord[3 * (p - 1)]; }
  const double* normal(int p) const { return &blnor[3 * (p - 1)]; }
  double vis(const double* d, int f) const {
    const double* r = &rfabo[3 * (f - 1)];
    return d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
  }
  // The starting visibility of each point's first normal, capped at 1.
  std::vector<double> reference() const {
    std::vector<double> ref(npoin + 1, 1);
    for (int p = 1; p <= npoin; ++p)
      for (int f : faces_at[p]) ref[p] = std::min(ref[p], vis(normal(p), f));
    return ref;
  }
  void call() {
    int lpoin = 0, ledg3 = 0, lpoib = 0, bface = 0, fsufa = 0, lfasu = 0, blref = 1;
    norsmo(&ndimn, &nnode, &npoin, &nface, &nboun, coord.data(), &bface, &lfasu, &fsufa, &lpoib,
           base.data(), &lpoin, pmark.data(), fmark.data(), &mark, &nfabo, bfabo.data(),
           lfabo.data(), fsubo.data(), rfabo.data(), &mldat, &nlcob, &nplay, &mlnor, &nlnor,
           bldat.data(), lopen.data(), lclose.data(), bllnk.data(), blnor.data(), blfac.data(),
           blsiz.data(), blcob.data(), &nsurf, &blref, blsrf.data(), vpoin.data(), &medge,
           ledg1.data(), ledg2.data(), &ledg3);
  }
  std::string run() {
    return dravik::test::capture_stdout([&] { call(); });
  }
};

int count_of(const std::string& s, const std::string& what) {
  int c = 0;
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++c;
  return c;
}

struct Patch {
  const char* name;
  int cells;
  double bump, tilt;
};

class NormalSmoothing : public ::testing::TestWithParam<Patch> {};

TEST_P(NormalSmoothing, MovedNormalsAreUnitAndKeepTheirVisibility) {
  const Patch c = GetParam();
  Front w(c.cells, c.bump, c.tilt);
  const auto ref = w.reference();
  const std::vector<double> before(w.blnor.begin(), w.blnor.begin() + 3 * w.nlnor);
  const std::string out = w.run();
  int moved = 0;
  for (int p = 1; p <= w.npoin; ++p) {
    EXPECT_NEAR(w.vpoin[p - 1], ref[p], 1e-15) << p;
    const double* d = w.normal(p);
    if (std::equal(d, d + 3, before.begin() + 3 * (p - 1))) {
      EXPECT_EQ(w.ledg1[p - 1], 1) << p;
      continue;
    }
    ++moved;
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0, 1e-12) << p;
    for (int f : w.faces_at[p]) EXPECT_GE(w.vis(d, f), 0.6 * ref[p] - 1e-12) << p << " " << f;
    EXPECT_GE(w.ledg1[p - 1], 1);  // 1 + the stage's last pass that moved it
    EXPECT_LE(w.ledg1[p - 1], 11);
  }
  EXPECT_GT(moved, w.npoin / 2);
  const int lines = count_of(out, "  CORRECTED    RESIDUAL  ");
  EXPECT_GE(lines, 1) << out;
  EXPECT_LE(lines, 8) << out;
  // The visibility of the progress lines never rises.
  double last = 2;
  for (auto at = out.find(" VISIBILITY "); at != std::string::npos;
       at = out.find(" VISIBILITY ", at + 1)) {
    const double v = std::stod(out.substr(at + 12, 12));
    EXPECT_LE(v, last);
    last = v;
  }
}

TEST_P(NormalSmoothing, SmoothingPullsNormalsTowardsTheirNeighbours) {
  const Patch c = GetParam();
  Front w(c.cells, c.bump, c.tilt);
  // Roughness: the sum over patch edges of 1 - n(a) . n(b).
  auto roughness = [&] {
    double r = 0;
    for (int f = 1; f <= w.nfabo; ++f)
      for (int k = 1; k <= 3; ++k) {
        const double *a = w.normal(w.face(k, f)), *b = w.normal(w.face(k % 3 + 1, f));
        r += 1 - (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
      }
    return r;
  };
  const double before = roughness();
  w.run();
  // Points on the gently curved parts of the steep patch lean only a little.
  EXPECT_LT(roughness(), (c.bump > 0.5 ? 0.6 : 0.5) * before);
}

INSTANTIATE_TEST_SUITE_P(Patches, NormalSmoothing,
                         ::testing::Values(Patch{"flat", 6, 0.0, 0.4}, Patch{"bumpy", 8, 0.08, 0.3},
                                           Patch{"rough", 10, 0.15, 0.5},
                                           Patch{"steep", 6, 0.6, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NormalSmoothingHeld, HeldNormalsStayBitForBit) {
  Front w(8, 0.08, 0.3);
  const std::vector<double> before = w.blnor;
  for (int p = 1; p <= w.npoin; p += 3) w.blcob[kCob * (p - 1)] = 1;
  w.run();
  int others_moved = 0;
  for (int p = 1; p <= w.npoin; ++p) {
    const bool same = std::equal(w.normal(p), w.normal(p) + 3, before.begin() + 3 * (p - 1));
    if (p % 3 == 1) {
      EXPECT_TRUE(same) << p;
    } else {
      others_moved += !same;
    }
  }
  EXPECT_GT(others_moved, 0);
}

// A flat wall beside a ridge: the ridge column (x = 0, held, leaning 45 degrees as a bisector
// does) pulls on its flat neighbours, which still stand within 0.995 of the wall's normal, so
// that the first layer keeps its height above the wall. A point on the ridge line itself (two
// ridge edges) keeps as close to its own normal.
TEST(NormalSmoothingHeld, FlatWallNormalsStayNormalBesideALeaningRidge) {
  Front w(8, 0.0, 0.0);
  const double s = std::sqrt(0.5);
  for (int p = 1; p <= w.npoin; ++p) {
    double* d = &w.blnor[3 * (p - 1)];
    if (w.xyz(p)[0] == 0.0) {
      d[0] = -s, d[1] = 0, d[2] = s;
      w.blcob[kCob * (p - 1)] = 1;
    }
  }
  // The column next to the ridge stands on a ridge line of its own, leaning 20 degrees.
  const double c20 = std::cos(20 * M_PI / 180), s20 = std::sin(20 * M_PI / 180);
  for (int p = 1; p <= w.npoin; ++p)
    if (std::fabs(w.xyz(p)[0] - 1.0 / 8) < 1e-12) {
      double* d = &w.blnor[3 * (p - 1)];
      d[0] = -s20, d[1] = 0, d[2] = c20;
      w.lclose[p - 1] = 2;
    }
  const auto ref = w.reference();
  w.run();
  int tilted = 0;
  for (int p = 1; p <= w.npoin; ++p) {
    if (w.xyz(p)[0] == 0.0) continue;
    const double* d = w.normal(p);
    for (int f : w.faces_at[p]) EXPECT_GE(w.vis(d, f), 0.995 * ref[p] - 1e-12) << p;
    tilted += d[2] < 1.0 - 1e-12;
  }
  EXPECT_GT(tilted, 0);  // the wall points still smooth, by a little
}

TEST(NormalSmoothingHeld, AllHeldEndsAfterFourIdlePasses) {
  Front w(6, 0.08, 0.3);
  const std::vector<double> before = w.blnor;
  for (int p = 1; p <= w.npoin; ++p) w.blcob[kCob * (p - 1)] = 1;
  const std::string out = w.run();
  EXPECT_EQ(w.blnor, before);
  EXPECT_EQ(count_of(out, "CORRECTED"), 0) << out;
  for (int v : w.ledg1) EXPECT_EQ(v, 1);
}

TEST(NormalSmoothingHeld, TooFewSlotsSkipWithTheCounts) {
  Front w(4, 0.08, 0.3);
  w.mlnor = 2 * w.nlnor - 1;
  const std::vector<double> before = w.blnor;
  const std::string out = w.run();
  EXPECT_EQ(w.blnor, before);
  EXPECT_NE(out.find("  ## WARNING : SMOOTHING SKIP "), std::string::npos) << out;
  const auto a = out.find("=> INCREASE MLNOR "), b = out.find("  NEEDED ");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(std::stoi(out.substr(a + 18)), w.mlnor);
  EXPECT_EQ(std::stoi(out.substr(b + 9)), 2 * w.nlnor);
  EXPECT_EQ(w.vpoin, std::vector<double>(w.npoin, -7));
}

}  // namespace

namespace {

TEST(NormalSmoothingHeld, NotANumberMeanEndsTheRun) {
  Front w(4, 0.08, 0.3);
  w.blnor[3 * 6] = std::nan("");
  int code = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { w.call(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(out.find("  ** internal : invalid mean normal found ! "), std::string::npos) << out;
}

}  // namespace

namespace {

// A point on a symmetry plane and its three neighbours on the front: two on the plane (one
// of them on its line with a second plane) and one free. The normal record of a symmetry point
// holds its surface reference, here 3, whatever the boundary face that stands in slot 3 at the
// time of the layer: live, deleted by an insertion, or made again flat. The symmetry mean sums
// the neighbours on the plane or its lines, twice each, and leaves the free one out.
TEST(NormalSmoothingSymmetry, TheMeanOfASymmetryPointIgnoresTheFaceInTheSlotOfItsSurface) {
  const int nnode = 4, mldat = kRows, nlcob = kCob, npoin = 4, nplay = 4, nlnor = 4, mlnor = 8;
  const int nsurf = 6, nfabo = 2, nface = 4;
  // Front faces (1, 2, 4) and (1, 4, 3): they share the edge 1-4, across from vertex 2 of the
  // first and vertex 3 of the second.
  const std::vector<int> bfabo = {1, 2, 4, 0, 1, 4, 3, 0};
  const std::vector<int> fsubo = {0, 2, 0, 0, 0, 0, 1, 0};
  std::vector<int> bldat(mldat * nplay, 0), blcob(nlcob * mlnor, 0);
  const std::vector<int> bllnk = {1, 2, 3, 4}, lopen(nplay, 0), lclose(nplay, 0);
  const int kind[4] = {2, 2, 1, 0};
  for (int p = 1; p <= nplay; ++p) {
    bldat[mldat * (p - 1)] = p;
    bldat[mldat * (p - 1) + 2] = 1;
    bldat[mldat * (p - 1) + 3] = p;
    blcob[nlcob * (p - 1)] = kind[p - 1];
    blcob[nlcob * (p - 1) + 1] = kind[p - 1] > 0 ? 3 : 0;
  }
  const std::vector<double> normals = {0, 0.6, 0.8, 0, 0.28, 0.96, 0.6, 0, 0.8, 0.36, 0.48, 0.8};
  const std::vector<int> fasup = {1, 2};
  struct Slot {
    const char* what;
    int face[4];
  } slots[] = {{"live", {1, 2, 3, 1}}, {"deleted", {0, 2, 3, 1}}, {"flat", {5, 5, 6, 1}}};
  for (const Slot& slot : slots) {
    std::vector<int> bface(nnode * nface, 0);
    for (int f = 1; f <= nface; ++f)
      for (int k = 0; k < 4; ++k) bface[nnode * (f - 1) + k] = f == 3 ? slot.face[k] : f + k;
    std::vector<double> blnor = normals;
    blnor.resize(3 * mlnor, -9);
    std::vector<int> ledg2(nplay, -1);
    const int iv = 1, ip = 1, ibak = nlnor + 1, nfsup = 2, ifsym = blcob[1];
    int unused = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      getmeannorm(&nnode, &mldat, &nsurf, &nlcob, &npoin, &nplay, &mlnor, &iv, &ip, &ibak,
                  bldat.data(), lopen.data(), lclose.data(), bllnk.data(), &nfsup, fasup.data(),
                  nullptr, &nfabo, bfabo.data(), fsubo.data(), &unused, &ifsym, &nface,
                  bface.data(), &unused, &unused, &unused, blnor.data(), blcob.data(), ledg2.data(),
                  nullptr);
    });
    EXPECT_EQ(out, "") << slot.what;
    EXPECT_EQ(ledg2[0], 4) << slot.what;
    for (int c = 0; c < 3; ++c)
      EXPECT_DOUBLE_EQ(blnor[3 * (ibak - 1) + c], normals[3 + c] + normals[6 + c]) << slot.what;
  }
}

}  // namespace
