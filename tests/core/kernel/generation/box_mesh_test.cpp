// The square of two triangles the front generator starts from, checked on the boundary of
// square.mesh against hand values: corners, orientation by the shoelace formula, the metric of
// every point, the typed edges in the record's hash, and the capacity checks.
#include "core/kernel/generation/box_mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/hash_ridges.h"
#include "front_fixture.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

struct Boxed {
  DravikMesh rec;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int mpoin, mboun, melem = 1, mface;
  int npoin, nboun, nelem = 5, nface = 0, imem = 0, ierro = 0;
  std::vector<double> coord, bconr, met;
  std::vector<int> lpoib, bconi, bface, fsufa, lfasu;
  std::string out;

  Boxed(const Front& f, int extra_poin, int extra_boun, int mfac) {
    dravik_NullifyMesh(&rec);
    int size = 64, nbobj = 64;
    gloinihashefr(&rec.imsh, &size, &nbobj);
    npoin = nboun = f.npoin();
    mpoin = npoin + extra_poin;
    mboun = nboun + extra_boun;
    mface = mfac;
    const auto mp = static_cast<std::size_t>(mpoin), mb = static_cast<std::size_t>(mboun);
    coord = f.coord;
    coord.resize(3 * mp, -7.0);
    met.assign(6 * mp, -7.0);
    lpoib.assign(mp, 0);
    bconi.assign(6 * mb, 0);
    bconr.assign(5 * mb, 0.0);
    for (int ip = 1; ip <= npoin; ++ip) {
      lpoib[ip - 1] = ip;
      bconi[6 * (ip - 1)] = ip;
    }
    const auto mf = static_cast<std::size_t>(std::max(mface, 2));
    bface.assign(4 * mf, 0);
    fsufa.assign(4 * mf, 0);
    lfasu.assign(mf, 0);
  }
  ~Boxed() { dravik_FreeMesh(&rec); }

  void run() {
    int idum[4] = {0, 0, 0, 0};
    double ddum[4] = {0, 0, 0, 0};
    out = capture_stdout([&] {
      kr_mshboxfr(&rec.imsh, &ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &melem, &mface, &npoin,
                  &nboun, &nelem, &nface, coord.data(), lpoib.data(), bconi.data(), bconr.data(),
                  met.data(), bface.data(), fsufa.data(), lfasu.data(), idum, idum, idum, idum,
                  idum, idum, ddum, ddum, ddum, ddum, ddum, idum, idum, &imem, &ierro);
    });
  }
  double x(int ip, int c) const { return coord[3 * static_cast<std::size_t>(ip - 1) + c]; }
  int type(int a, int b) {
    int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, typ = -1;
    glofndhashefr(&rec.imsh, &lo, &hi, &fnd, &typ);
    return fnd ? typ : -1;
  }
};

const Front& square_front() {
  static const Front f = read_front("square.mesh", 40);
  return f;
}

TEST(MshBoxFr, SquareBoundaryGetsAThreeTimesWiderBox) {
  Boxed b(square_front(), 8, 8, 2);
  b.run();
  ASSERT_EQ(b.ierro, 0);
  EXPECT_EQ(b.imem, 0);
  EXPECT_EQ(b.npoin, 44);
  EXPECT_EQ(b.nboun, 44);
  EXPECT_EQ(b.nface, 2);
  EXPECT_EQ(b.nelem, 0);
  const double corners[4][3] = {{-1, -1, 0}, {2, -1, 0}, {2, 2, 0}, {-1, 2, 0}};
  for (int k = 0; k < 4; ++k) {
    const int ip = 41 + k;
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(b.x(ip, c), corners[k][c]) << ip;
    EXPECT_EQ(b.lpoib[ip - 1], ip);
    EXPECT_EQ(b.bconi[6 * (ip - 1)], ip);
    EXPECT_EQ(b.bconi[6 * (ip - 1) + 3], 0);  // kind 0
    // The unit normal of the plane, seen from +z.
    EXPECT_DOUBLE_EQ(b.bconr[5 * (ip - 1) + 4], 1.0);
  }
  // Counter-clockwise, and the two halves cover the 3 x 3 square.
  double area = 0;
  for (int f = 0; f < 2; ++f) {
    const int* v = &b.bface[4 * static_cast<std::size_t>(f)];
    double s = 0;
    for (int j = 0; j < 3; ++j) {
      const int p = v[j], q = v[(j + 1) % 3];
      s += b.x(p, 0) * b.x(q, 1) - b.x(q, 0) * b.x(p, 1);
    }
    EXPECT_GT(s, 0) << f;
    area += 0.5 * s;
    EXPECT_EQ(b.lfasu[static_cast<std::size_t>(f)], 1);
  }
  EXPECT_DOUBLE_EQ(area, 9.0);
  EXPECT_EQ((std::vector<int>(b.bface.begin(), b.bface.begin() + 8)),
            (std::vector<int>{41, 42, 43, 0, 43, 44, 41, 0}));
  // Each is the other's neighbour across the diagonal 41-43, and nothing else.
  EXPECT_EQ(b.fsufa[1], 2);
  EXPECT_EQ(b.fsufa[4 + 1], 1);
  EXPECT_EQ(b.fsufa[0] + b.fsufa[2] + b.fsufa[4] + b.fsufa[6], 0);
  // (1/9) I everywhere: the box side is 3.
  for (int ip = 1; ip <= 44; ++ip) {
    const double* m = &b.met[6 * static_cast<std::size_t>(ip - 1)];
    EXPECT_NEAR(m[0], 1.0 / 9.0, 1e-15) << ip;
    EXPECT_NEAR(m[5], 1.0 / 9.0, 1e-15) << ip;
    EXPECT_NEAR(m[3], 1.0 / 9.0, 1e-15) << ip;  // packed m11 m12 m13 m22 m23 m33
    EXPECT_NEAR(std::abs(m[1]) + std::abs(m[2]) + std::abs(m[4]), 0.0, 1e-15) << ip;
  }
  for (const auto& [p, q] : {std::pair{41, 42}, {42, 43}, {43, 44}, {44, 41}})
    EXPECT_EQ(b.type(p, q), 1) << p << "-" << q;
  EXPECT_EQ(b.type(41, 43), 0);
  EXPECT_EQ(b.type(42, 44), -1);
}

TEST(MshBoxFr, ShortCapacitiesBuildNothing) {
  const struct {
    int extra_poin, extra_boun, mface;
    const char* first;
    int needed;
  } cases[] = {
      {7, 8, 2, "  ## ERROR: KR_MSHBOXFR: INCREASE MPOIN ", 48},
      {8, 7, 2, "  ## ERROR: KR_MSHBOXFR: INCREASE MBOUN ", 48},
      {8, 8, 1, "  ## ERROR: KR_MSHBOXFR: INCREASE MFACE ", 2},
  };
  for (const auto& k : cases) {
    Boxed b(square_front(), k.extra_poin, k.extra_boun, k.mface);
    const std::vector<double> coord0 = b.coord;
    b.run();
    EXPECT_EQ(b.ierro, 1);
    EXPECT_EQ(b.imem, 1);
    EXPECT_EQ(b.npoin, 40);
    EXPECT_EQ(b.nboun, 40);
    EXPECT_EQ(b.nface, 0);
    EXPECT_EQ(b.coord, coord0);
    EXPECT_EQ(b.out.rfind(k.first, 0), 0u) << b.out;
    EXPECT_NE(b.out.find("\n  NEEDED " + std::string(12 - std::to_string(k.needed).size(), ' ') +
                         std::to_string(k.needed)),
              std::string::npos)
        << b.out;
  }
}

TEST(MshBoxFr, ExistingTrianglesAreKept) {
  Boxed b(square_front(), 8, 8, 4);
  b.nface = 1;
  b.bface[0] = 1, b.bface[1] = 2, b.bface[2] = 3;
  const std::vector<double> met0 = b.met;
  b.run();
  EXPECT_EQ(b.out, "  ### insertion on a existing surface mesh \n");
  EXPECT_EQ(b.nface, 1);
  EXPECT_EQ(b.npoin, 40);
  EXPECT_EQ(b.nelem, 0);
  EXPECT_EQ(b.met, met0);
  EXPECT_EQ(b.ierro, 0);
}

TEST(MshBoxFr, ANonPlanarSetPutsTheBoxBelowIt) {
  Front f;
  f.coord = {0, 0, 1, 2, 0, 1, 0, 1, 3};
  Boxed b(f, 8, 8, 2);
  b.run();
  ASSERT_EQ(b.npoin, 7);
  // Centre (1, 0.5, 2), largest extent 2, z extent 2: z0 = 2 - 3 = -1.
  EXPECT_DOUBLE_EQ(b.x(4, 0), -2.0);
  EXPECT_DOUBLE_EQ(b.x(4, 1), -2.5);
  EXPECT_DOUBLE_EQ(b.x(6, 0), 4.0);
  EXPECT_DOUBLE_EQ(b.x(6, 1), 3.5);
  for (int ip = 4; ip <= 7; ++ip) EXPECT_DOUBLE_EQ(b.x(ip, 2), -1.0);
}

TEST(MshBoxFr, CoincidentPointsReportUnconnectedCorners) {
  Front f;
  f.coord = {1, 1, 0, 1, 1, 0};
  Boxed b(f, 8, 8, 2);
  b.run();
  EXPECT_EQ(occurrences(b.out, "  ## ERROR: KR_MSHBOX: UNCONNECTED BOUNDARY POINT ? \n"), 4);
  EXPECT_EQ(occurrences(b.out, "  => CHECK SURFACE ORIENTATION \n"), 4);
}

}  // namespace
}  // namespace dravik::test
