#include "core/kernel/layers/layer_prisms/corner_points.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "host_jump.h"

namespace {

// The surface of the unit cube as the wall of a body meshed outside it: triangles oriented into
// the body (out of the domain), a layer point with one outward normal per corner, the cube's
// twelve edges sharp (tag 5) and the face diagonals smooth (0). Neighbours, edge numbers and
// tags are found here by brute force.
struct CubeWall {
  int ndimn = 3, nnode = 4, mpoin = 11, npoin = 8, nface = 12, nedge = 0;
  int mldat = 9, nlcob = 6, nplay = 8, nlnor = 8, nsurf = 1, mark = 0;
  std::vector<double> coord, rface, blnor, blsiz = std::vector<double>(8, 0.1), vedge;
  std::vector<int> bface, fsufa, esufa, lfasu = std::vector<int>(12, 1), inpoed, ledge;
  std::vector<int> pmark = std::vector<int>(11, 0), fmark = std::vector<int>(12, 0);
  std::vector<int> base = std::vector<int>(11, 0), bldat = std::vector<int>(72, 0);
  std::vector<int> blprv = std::vector<int>(11, 0), blcob = std::vector<int>(48, 0);
  std::vector<int> blref = {1}, ledg1 = std::vector<int>(64, 0);

  static int id(int x, int y, int z) { return 1 + x + 2 * y + 4 * z; }

  CubeWall() {
    for (int p = 0; p < 8; ++p) coord.insert(coord.end(), {double(p & 1), double((p >> 1) & 1), double((p >> 2) & 1)});
    coord.resize(3 * mpoin, 0.0);
    // Each side's corners counter-clockwise seen from outside, then split and reversed.
    const std::array<std::array<int, 4>, 6> sides = {{
        {id(0, 0, 0), id(0, 1, 0), id(1, 1, 0), id(1, 0, 0)},
        {id(0, 0, 1), id(1, 0, 1), id(1, 1, 1), id(0, 1, 1)},
        {id(0, 0, 0), id(1, 0, 0), id(1, 0, 1), id(0, 0, 1)},
        {id(0, 1, 0), id(0, 1, 1), id(1, 1, 1), id(1, 1, 0)},
        {id(0, 0, 0), id(0, 0, 1), id(0, 1, 1), id(0, 1, 0)},
        {id(1, 0, 0), id(1, 1, 0), id(1, 1, 1), id(1, 0, 1)},
    }};
    for (const auto& q : sides)
      for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}})
        bface.insert(bface.end(), {t[0], t[2], t[1], 0});
    fsufa.assign(4 * nface, 0);
    esufa.assign(4 * nface, 0);
    std::map<std::pair<int, int>, int> edges;
    for (int f = 1; f <= nface; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int a = bface[4 * (f - 1) + k % 3], b = bface[4 * (f - 1) + (k + 1) % 3];
        const auto key = std::minmax(a, b);
        auto it = edges.find(key);
        if (it == edges.end()) {
          it = edges.emplace(key, ++nedge).first;
          inpoed.insert(inpoed.end(), {key.first, key.second});
          const double* xa = &coord[3 * (a - 1)];
          const double* xb = &coord[3 * (b - 1)];
          int differ = 0;
          for (int d = 0; d < 3; ++d) differ += xa[d] != xb[d];
          ledge.push_back(differ == 1 ? 5 : 0);
        }
        esufa[4 * (f - 1) + k - 1] = it->second;
        for (int g = 1; g <= nface; ++g)
          for (int l = 1; l <= 3 && g != f; ++l) {
            const int c = bface[4 * (g - 1) + l % 3], d = bface[4 * (g - 1) + (l + 1) % 3];
            if (std::minmax(c, d) == key) fsufa[4 * (f - 1) + k - 1] = g;
          }
      }
    vedge.assign(nedge, 0.0);
    // Face normals into the domain: out of the cube.
    for (int f = 1; f <= nface; ++f) {
      const int* t = &bface[4 * (f - 1)];
      const double* a = &coord[3 * (t[0] - 1)];
      const double* b = &coord[3 * (t[1] - 1)];
      const double* c = &coord[3 * (t[2] - 1)];
      double u[3], v[3];
      for (int d = 0; d < 3; ++d) u[d] = b[d] - a[d], v[d] = c[d] - a[d];
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (double x : n) rface.push_back(-x / l);
      for (int k = 0; k < 3; ++k) base[t[k] - 1] = f;
    }
    // Corner p: its record p, type 5, one outward trisector normal p.
    for (int p = 1; p <= 8; ++p) {
      int* rec = &bldat[9 * (p - 1)];
      rec[0] = p, rec[1] = 5, rec[2] = 1, rec[3] = p;
      blprv[p - 1] = p;
      for (int d = 0; d < 3; ++d) blnor.push_back((coord[3 * (p - 1) + d] - 0.5) / std::sqrt(0.75));
    }
  }
  std::string mark_corners() {
    return dravik::test::capture_stdout([&] {
      markcor5(&ndimn, &nnode, &mpoin, &npoin, &nface, &nedge, coord.data(), bface.data(),
               lfasu.data(), fsufa.data(), esufa.data(), &mark, pmark.data(), fmark.data(),
               base.data(), inpoed.data(), ledge.data(), vedge.data(), &mldat, &nlcob, &nplay,
               &nlnor, bldat.data(), blprv.data(), blnor.data(), blsiz.data(), blcob.data(),
               rface.data(), &nsurf, blref.data());
    });
  }
  std::string correct(int* ncor5) {
    int mcor5 = 10, lcor5[10] = {};
    return dravik::test::capture_stdout([&] {
      correct_cor5(&ndimn, &nnode, &mpoin, &npoin, &nface, &nedge, coord.data(), bface.data(),
                   lfasu.data(), fsufa.data(), esufa.data(), &mark, pmark.data(), fmark.data(),
                   base.data(), inpoed.data(), ledge.data(), vedge.data(), &mldat, &nlcob, &nplay,
                   &nlnor, bldat.data(), blprv.data(), blnor.data(), blsiz.data(), blcob.data(),
                   rface.data(), &nsurf, blref.data(), &mcor5, ncor5, lcor5, ledg1.data());
    });
  }
  int type(int p) const { return bldat[9 * (p - 1) + 1]; }
};

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(CornerPoints, TheEightCubeCornersAreCornerFivePoints) {
  CubeWall w;
  ASSERT_EQ(w.nedge, 18);
  const std::string out = w.mark_corners();
  EXPECT_EQ(count(out, " is a corner-5 "), 8);
  EXPECT_NE(out.find("number of corner-5 detected"), std::string::npos);
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(w.type(p), 6) << p;
}

TEST(CornerPoints, TwoSharpNeighboursDoNotMakeACorner) {
  CubeWall w;
  // Smooth the edge (0,0,0)-(1,0,0): its two ends keep two sharp neighbours only.
  for (int e = 1; e <= w.nedge; ++e) {
    const int a = w.inpoed[2 * (e - 1)], b = w.inpoed[2 * (e - 1) + 1];
    if (std::minmax(a, b) == std::minmax(CubeWall::id(0, 0, 0), CubeWall::id(1, 0, 0))) w.ledge[e - 1] = 0;
  }
  w.mark_corners();
  EXPECT_EQ(w.type(CubeWall::id(0, 0, 0)), 5);
  EXPECT_EQ(w.type(CubeWall::id(1, 0, 0)), 5);
  EXPECT_EQ(w.type(CubeWall::id(1, 1, 1)), 6);
}

TEST(CornerPoints, ValidCornersAreListedLeftAloneAndTheRoutineReturns) {
  CubeWall w;
  const std::vector<int> blcob0 = w.blcob;
  int ncor5 = -1;
  const std::string out = w.correct(&ncor5);
  EXPECT_EQ(ncor5, 8);
  EXPECT_EQ(count(out, " no problemo "), 8) << out;
  EXPECT_EQ(w.blcob, blcob0);
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(w.ledg1[p - 1], 0) << "the local numbering is cleared";
}

TEST(CornerPoints, ALineOfSharpEdgesStopsAtTheCorners) {
  CubeWall w;
  int face = 0, edge = 0;
  for (int f = 1; f <= w.nface && edge == 0; ++f)
    for (int k = 1; k <= 3 && edge == 0; ++k)
      if (w.ledge[w.esufa[4 * (f - 1) + k - 1] - 1] == 5) face = f, edge = w.esufa[4 * (f - 1) + k - 1];
  const int dir = 1, mline = 10;
  int nline = 0, line5[10], edge5[10];
  dravik::test::capture_stdout([&] {
    getline5(&w.ndimn, &w.nnode, &w.mpoin, &w.npoin, &w.nface, &w.nedge, w.bface.data(),
             w.lfasu.data(), w.fsufa.data(), w.esufa.data(), w.inpoed.data(), w.ledge.data(),
             w.ledg1.data(), &w.mark, w.pmark.data(), w.fmark.data(), &face, &edge, &dir, &mline,
             &nline, line5, edge5);
  });
  // Its far end is a corner with two more sharp edges: a branch, where the line stops.
  EXPECT_EQ(nline, 2);
  EXPECT_EQ(line5[0], w.inpoed[2 * (edge - 1)]);
  EXPECT_EQ(line5[1], w.inpoed[2 * (edge - 1) + 1]);
}

TEST(CornerLines, TwoHalvesFromOneEdgeJoinAndTheirEdgesAreFlagged) {
  const int lin1[5] = {10, 11, 12, 13, 14}, edg1[5] = {1, 1, 2, 3, 4};
  const int lin2[4] = {11, 10, 20, 21}, edg2[4] = {1, 1, 5, 6};
  int ledg1[8] = {}, line[16], nline = 0;
  const int mline = 16, nedge = 8, n1 = 5, n2 = 4;
  mergline5(&mline, &nedge, &n1, &n2, lin1, lin2, edg1, edg2, ledg1, &nline, line);
  ASSERT_EQ(nline, 7);
  EXPECT_EQ((std::vector<int>(line, line + 7)), (std::vector<int>{21, 20, 10, 11, 12, 13, 14}));
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(ledg1[e - 1], 1) << e;
  EXPECT_EQ(ledg1[6], 0);

  const int small = 8;
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump(
        [&] { mergline5(&small, &nedge, &n1, &n2, lin1, lin2, edg1, edg2, ledg1, &nline, line); });
  });
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("## ERROR: MEERGLINE5: INCREASE MLINE"), std::string::npos);
}

TEST(CornerSize, LengthKeepsTheHeightAboveTheLayerFaces) {
  // One layer face of normal (0, 0, 1); a normal at 60 degrees from it.
  const int nnode = 4, nface = 2, nsurf = 2, ip = 1, nfsup = 2, one = 1;
  const std::vector<int> bface = {1, 2, 3, 0, 1, 3, 4, 0}, lfasu = {1, 2}, blref = {1, 0};
  const std::vector<double> rface = {0, 0, 1, 1, 0, 0};
  const int fasup[2] = {1, 2};
  const double nor[3] = {std::sqrt(0.75), 0.0, 0.5}, height = 0.3;
  double size = 0;
  int ierro = -1;
  corsiz(&one, &nnode, &one, &nface, nullptr, bface.data(), lfasu.data(), rface.data(), &nsurf,
         blref.data(), &ip, &nfsup, fasup, nor, &height, &size, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(size, 0.6, 1e-15);

  const double away[3] = {0, 0, -1};
  const std::string out = dravik::test::capture_stdout([&] {
    corsiz(&one, &nnode, &one, &nface, nullptr, bface.data(), lfasu.data(), rface.data(), &nsurf,
           blref.data(), &ip, &nfsup, fasup, away, &height, &size, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(size, height);
  EXPECT_NE(out.find("## ERROR: SIZCOR: A SIZE CORRECTION FAILED"), std::string::npos);
}

}  // namespace

namespace {

TEST(CornerPoints, AnInvalidTrialPrismIsRepairedByMovingOrMergingTops) {
  CubeWall w;
  // The top over (1, 0, 0) leans back over the corner (0, 0, 0), across its neighbours' prisms.
  const int q = CubeWall::id(1, 0, 0);
  const double lean[3] = {-0.95, 0.0, -0.3};
  const double l = std::sqrt(lean[0] * lean[0] + lean[1] * lean[1] + lean[2] * lean[2]);
  for (int d = 0; d < 3; ++d) w.blnor[3 * (q - 1) + d] = lean[d] / l;
  w.blsiz[q - 1] = 0.9;
  int ncor5 = -1;
  const std::string out = w.correct(&ncor5);
  EXPECT_EQ(ncor5, 8);
  // The corners next to the leaning point are not all left alone.
  EXPECT_LT(count(out, " no problemo "), 8) << out;
  EXPECT_GT(count(out, " ==> merge ") + count(out, "forbidden corssing"), 0) << out;
  // A merged top points its normal's record at the corner that took it.
  for (int m = 1; m <= 8; ++m) {
    const int* rec = &w.blcob[6 * (m - 1)];
    if (rec[2] != 0) {
      EXPECT_GE(rec[2], 1);
      EXPECT_LE(rec[2], 8);
      EXPECT_EQ(rec[1], rec[2]) << "the corner's first normal is its own number here";
    }
  }
}

}  // namespace
