// The square of two triangles the front generator starts from, checked on the boundary of
// square.mesh against hand values: corners, orientation by the shoelace formula, the metric of
// every point, the typed edges in the record's hash, and the capacity checks.
#include "core/kernel/generation/meshers/box_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  // Centred off the middle of the points by (sqrt(2), sqrt(3)) / 100 of their extent.
  const double cx = 0.5 + std::sqrt(2.0) / 100, cy = 0.5 + std::sqrt(3.0) / 100;
  const double corners[4][3] = {
      {cx - 1.5, cy - 1.5, 0}, {cx + 1.5, cy - 1.5, 0}, {cx + 1.5, cy + 1.5, 0}, {cx - 1.5, cy + 1.5, 0}};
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
  // The front's points keep the caller's metric; the corners take (1/9) I: the box side is 3.
  for (int ip = 1; ip <= 40; ++ip)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(b.met[6 * static_cast<std::size_t>(ip - 1) + c], -7.0);
  for (int ip = 41; ip <= 44; ++ip) {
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
  // Centre (1, 0.5, 2) moved by (sqrt(2), sqrt(3)) / 100 of the largest extent 2, half width 3;
  // z extent 2: z0 = 2 - 3 = -1.
  const double cx = 1 + 2 * std::sqrt(2.0) / 100, cy = 0.5 + 2 * std::sqrt(3.0) / 100;
  EXPECT_DOUBLE_EQ(b.x(4, 0), cx - 3);
  EXPECT_DOUBLE_EQ(b.x(4, 1), cy - 3);
  EXPECT_DOUBLE_EQ(b.x(6, 0), cx + 3);
  EXPECT_DOUBLE_EQ(b.x(6, 1), cy + 3);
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

// The volume box around a point set: eight corners, six tetrahedra and the twelve box
// triangles, in caller arrays sized with the given spare capacities.
struct VolumeBox {
  DravikMesh rec;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int mpoin, mboun, melem, mface = 1, mfacg;
  int npoin, nboun, nelem = 9, nface = 0, nfacg = -1, imem = 0, ierro = 0;
  std::vector<double> coord, bconr, met;
  std::vector<int> lpoib, bconi, intmat, esuel, bfacg, fsufg, lfasg;
  std::string out;

  VolumeBox(const std::vector<double>& pts, int extra_poin, int extra_boun, int mel, int mfg) {
    dravik_NullifyMesh(&rec);
    int size = 64, nbobj = 64;
    gloinihashefr(&rec.imsh, &size, &nbobj);
    npoin = static_cast<int>(pts.size() / 3);
    nboun = 3;  // the box's records go after those already there
    mpoin = npoin + extra_poin;
    mboun = nboun + extra_boun;
    melem = mel;
    mfacg = mfg;
    const auto mp = static_cast<std::size_t>(mpoin), mb = static_cast<std::size_t>(mboun);
    coord = pts;
    coord.resize(3 * mp, -7.0);
    met.assign(6 * mp, -7.0);
    lpoib.assign(mp, 0);
    bconi.assign(6 * mb, 0);
    bconr.assign(5 * mb, -7.0);
    intmat.assign(4 * static_cast<std::size_t>(std::max(melem, 1)), 0);
    esuel = intmat;
    bfacg.assign(4 * static_cast<std::size_t>(std::max(mfacg, 1)), 0);
    fsufg = bfacg;
    lfasg.assign(static_cast<std::size_t>(std::max(mfacg, 1)), 0);
  }
  ~VolumeBox() { dravik_FreeMesh(&rec); }

  void run() {
    int idum[4] = {0, 0, 0, 0};
    double ddum[4] = {0, 0, 0, 0};
    out = capture_stdout([&] {
      kr_mshbox(&rec.imsh, &ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &melem, &mface, &npoin,
                &nboun, &nelem, &nface, coord.data(), lpoib.data(), bconi.data(), bconr.data(),
                met.data(), idum, idum, idum, intmat.data(), esuel.data(), idum, idum, idum, idum,
                ddum, ddum, ddum, ddum, ddum, idum, idum, &mfacg, &nfacg, bfacg.data(),
                fsufg.data(), lfasg.data(), idum, ddum, ddum, &imem, &ierro);
    });
  }
  const double* x(int ip) const { return &coord[3 * static_cast<std::size_t>(ip - 1)]; }
  int v(const std::vector<int>& t, int j, int i) const {
    return t[4 * static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1)];
  }
  int type(int a, int b) {
    int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, typ = -1;
    glofndhashefr(&rec.imsh, &lo, &hi, &fnd, &typ);
    return fnd ? typ : -1;
  }
};

double det3(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

std::vector<double> cube_points() { return read_front("cube.mesh", 141).coord; }

TEST(MshBox, CubePointsGetASixTetrahedronBox) {
  VolumeBox b(cube_points(), 8, 8, 6, 12);
  b.run();
  ASSERT_EQ(b.ierro, 0);
  EXPECT_EQ(b.imem, 0);
  EXPECT_EQ(b.npoin, 149);
  EXPECT_EQ(b.nboun, 11);
  EXPECT_EQ(b.nelem, 6);
  EXPECT_EQ(b.nfacg, 12);
  EXPECT_EQ(b.out.rfind(" npoin ", 0), 0u) << b.out;
  // The unit cube's box runs from -1 to 2 on every axis; P1 low-low-low, P6 high-high-high.
  const int sides[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                           {1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {0, 1, 0}};
  for (int k = 1; k <= 8; ++k) {
    const int ip = 141 + k;
    for (int c = 0; c < 3; ++c)
      EXPECT_DOUBLE_EQ(b.x(ip)[c], sides[k - 1][c] ? 2.0 : -1.0) << ip << " " << c;
    EXPECT_EQ(b.lpoib[ip - 1], 3 + k);
    EXPECT_EQ(b.bconi[6 * static_cast<std::size_t>(2 + k)], ip);
    for (int j = 1; j < 6; ++j) EXPECT_EQ(b.bconi[6 * static_cast<std::size_t>(2 + k) + j], 0);
    // Metric (1/9) I: the smallest box side is 3.
    const double* m = &b.met[6 * static_cast<std::size_t>(ip - 1)];
    const double want[6] = {1.0 / 9, 0, 0, 1.0 / 9, 0, 1.0 / 9};
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(m[c], want[c], 1e-15) << ip;
    // Normal: sum of the unit normals of the corner's triangles, normalised.
    double n[3] = {0, 0, 0};
    for (int f = 1; f <= 12; ++f)
      for (int j = 1; j <= 3; ++j)
        if (b.v(b.bfacg, j, f) == ip) {
          const int side = b.lfasg[static_cast<std::size_t>(f - 1)];
          const int axis[7] = {0, 0, 1, 1, 2, 0, 2};
          n[axis[side]] += (side <= 2 || side == 4) ? 1.0 : -1.0;
        }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(b.bconr[5 * static_cast<std::size_t>(2 + k) + 2 + c], n[c] / len, 1e-15) << ip;
  }
  const double r6 = 1.0 / std::sqrt(6.0);
  EXPECT_NEAR(b.bconr[5 * 3 + 2], -r6, 1e-15);
  EXPECT_NEAR(b.bconr[5 * 3 + 3], -r6, 1e-15);
  EXPECT_NEAR(b.bconr[5 * 3 + 4], -2 * r6, 1e-15);

  // Positive tetrahedra filling the 3 x 3 x 3 box, with symmetric neighbour links.
  double vol = 0;
  for (int ie = 1; ie <= 6; ++ie) {
    const double d = det3(b.x(b.v(b.intmat, 1, ie)), b.x(b.v(b.intmat, 2, ie)),
                          b.x(b.v(b.intmat, 3, ie)), b.x(b.v(b.intmat, 4, ie))) /
                     6;
    EXPECT_GT(d, 0) << ie;
    vol += d;
    for (int j = 1; j <= 4; ++j) {
      const int je = b.v(b.esuel, j, ie);
      if (je > 0) {
        int back = 0;
        for (int l = 1; l <= 4; ++l) back += b.v(b.esuel, l, je) == ie;
        EXPECT_EQ(back, 1) << ie << " " << j;
      } else {
        EXPECT_LT(je, 0) << ie << " " << j;
        EXPECT_EQ(b.v(b.bfacg, 4, -je), ie);
      }
    }
  }
  EXPECT_NEAR(vol, 27.0, 1e-12);

  // Each triangle outward (its normal points away from the box centre), on its side, and owned
  // by the tetrahedron that holds its three vertices.
  const int owner[12] = {5, 3, 4, 1, 6, 3, 4, 3, 2, 1, 6, 2};
  const double ctr[3] = {0.5, 0.5, 0.5};
  for (int f = 1; f <= 12; ++f) {
    EXPECT_EQ(b.lfasg[static_cast<std::size_t>(f - 1)], (f + 1) / 2);
    EXPECT_EQ(b.v(b.bfacg, 4, f), owner[f - 1]) << f;
    EXPECT_GT(det3(ctr, b.x(b.v(b.bfacg, 1, f)), b.x(b.v(b.bfacg, 2, f)), b.x(b.v(b.bfacg, 3, f))),
              0)
        << f;
    int held = 0;
    for (int j = 1; j <= 3; ++j)
      for (int l = 1; l <= 4; ++l) held += b.v(b.bfacg, j, f) == b.v(b.intmat, l, owner[f - 1]);
    EXPECT_EQ(held, 3) << f;
    for (int j = 1; j <= 3; ++j) EXPECT_GT(b.v(b.fsufg, j, f), 0) << f;
  }

  // Line-edge hash: the twelve box edges (corners differing on one axis) type 1, the six
  // side diagonals type 0, nothing across the box.
  int ridges = 0, plain = 0;
  for (int p = 1; p <= 8; ++p)
    for (int q = p + 1; q <= 8; ++q) {
      int diff = 0;
      for (int c = 0; c < 3; ++c) diff += sides[p - 1][c] != sides[q - 1][c];
      const int t = b.type(141 + p, 141 + q);
      if (diff == 1) {
        EXPECT_EQ(t, 1) << p << "-" << q;
      }
      if (t == 0) ++plain;
      if (t == 1) ++ridges;
      if (diff == 3) {
        EXPECT_EQ(t, -1) << p << "-" << q;
      }
    }
  EXPECT_EQ(ridges, 12);
  EXPECT_EQ(plain, 6);
}

TEST(MshBox, ShortCapacitiesBuildNothing) {
  const struct {
    int extra_poin, extra_boun, melem, mfacg;
    const char* first;
    int needed;
  } cases[] = {
      {7, 8, 6, 12, "  ## ERROR: KR_MSHBOX: INCREASE MPOIN ", 149},
      {8, 7, 6, 12, "  ## ERROR: KR_MSHBOX: INCREASE MBOUN ", 11},
      {8, 8, 6, 11, "  ## ERROR: KR_MSHBOX: INCREASE MFACG ", 12},
      {8, 8, 5, 12, "  ## ERROR: KR_MSHBOX: INCREASE MELEM ", 6},
  };
  for (const auto& k : cases) {
    VolumeBox b(cube_points(), k.extra_poin, k.extra_boun, k.melem, k.mfacg);
    const std::vector<double> coord0 = b.coord;
    const std::vector<int> lpoib0 = b.lpoib, intmat0 = b.intmat;
    b.run();
    EXPECT_EQ(b.ierro, 1);
    EXPECT_EQ(b.imem, 1);
    EXPECT_EQ(b.npoin, 141);
    EXPECT_EQ(b.nboun, 3);
    EXPECT_EQ(b.nelem, 0);
    EXPECT_EQ(b.nfacg, 0);
    EXPECT_EQ(b.coord, coord0);
    EXPECT_EQ(b.lpoib, lpoib0);
    EXPECT_EQ(b.intmat, intmat0);
    EXPECT_EQ(b.out.rfind(k.first, 0), 0u) << b.out;
    EXPECT_NE(b.out.find("\n  NEEDED " + std::string(12 - std::to_string(k.needed).size(), ' ') +
                         std::to_string(k.needed)),
              std::string::npos)
        << b.out;
  }
}

TEST(MshBox, FlatOrSinglePointSetsGetASolidBox) {
  const std::vector<std::vector<double>> sets = {
      {0.5, 0.5, 0.5},                       // one point
      {0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0},  // planar: no z extent
  };
  for (const auto& pts : sets) {
    VolumeBox b(pts, 8, 8, 6, 12);
    b.run();
    ASSERT_EQ(b.ierro, 0);
    double vol = 0;
    for (int ie = 1; ie <= 6; ++ie) {
      const double d = det3(b.x(b.v(b.intmat, 1, ie)), b.x(b.v(b.intmat, 2, ie)),
                            b.x(b.v(b.intmat, 3, ie)), b.x(b.v(b.intmat, 4, ie))) /
                       6;
      EXPECT_GT(d, 0) << ie;
      vol += d;
    }
    // Every corner is a box point that holds all the given points inside.
    const int np = static_cast<int>(pts.size() / 3);
    const double* lo = b.x(np + 1);
    const double* hi = b.x(np + 6);
    double box = 1;
    for (int c = 0; c < 3; ++c) box *= hi[c] - lo[c];
    EXPECT_NEAR(vol, box, 1e-12 * box);
    const double* m = &b.met[6 * static_cast<std::size_t>(np)];
    EXPECT_TRUE(std::isfinite(m[0]) && m[0] > 0) << m[0];
  }
}

}  // namespace
}  // namespace dravik::test
