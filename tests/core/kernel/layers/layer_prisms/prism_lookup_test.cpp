#include "core/kernel/layers/layer_prisms/prism_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_prisms/height_optimisation.h"
#include "host_jump.h"
#include "in_folder.h"

namespace {

// One prism over the wall face (1, 3, 2) of z = 0 (oriented out of the domain), tops 4, 5, 6 over
// 1, 2, 3, split into the wall tetrahedron 1 (1,2,3,4), the two-two tetrahedron 3 (4,2,3,5) and
// the one-three tetrahedron 2 (5,3,4,6); face 2 is the column's cap (reference 1 + irefnew).
struct PrismColumn {
  int nnode = 4, npoin = 6, nface = 2, nelem = 3, nsurf = 11, irefnew = 10;
  std::vector<double> coord;
  std::vector<int> intmat = {1, 2, 3, 4, 5, 3, 4, 6, 4, 2, 3, 5};
  // Neighbours across the faces opposite each vertex: 0 on the prism's sides.
  std::vector<int> esuel = {3, 0, 0, -1, 0, -2, 0, 3, 0, 2, 0, 1};
  std::vector<int> bface = {1, 3, 2, 1, 5, 4, 6, 2};
  std::vector<int> fsufa = std::vector<int>(8, 0);
  std::vector<int> lfasu = {1, 11};
  std::vector<int> blref = std::vector<int>(11, 0);
  std::vector<int> coltet = {1, 1, 1};
  std::vector<int> colpoi = {1, 1, 1, 2, 2, 2};

  explicit PrismColumn(std::array<std::array<double, 3>, 3> tops = {
                           {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}) {
    coord = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (const auto& t : tops) coord.insert(coord.end(), t.begin(), t.end());
    blref[0] = 1;
  }
  int lookup(int iface, int* ntet, int* ltet, int* prism, int* pyram) {
    int ierro = -1;
    subtet2(&nnode, &npoin, &nface, &nelem, &iface, &nsurf, blref.data(), bface.data(),
            fsufa.data(), lfasu.data(), &irefnew, intmat.data(), esuel.data(), coltet.data(),
            colpoi.data(), ntet, ltet, prism, pyram, &ierro);
    return ierro;
  }
  double volume(int e) const {
    const double* p[4];
    for (int k = 0; k < 4; ++k) p[k] = coord.data() + 3 * (intmat[4 * (e - 1) + k] - 1);
    double a[3], b[3], c[3];
    for (int d = 0; d < 3; ++d)
      a[d] = p[1][d] - p[0][d], b[d] = p[2][d] - p[0][d], c[d] = p[3][d] - p[0][d];
    return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
           (a[0] * b[1] - a[1] * b[0]) * c[2];
  }
};

TEST(PrismLookup, WallFaceGivesItsColumnFromTheWallUp) {
  PrismColumn c;
  for (int e = 1; e <= 3; ++e) ASSERT_GT(c.volume(e), 0.0) << e;
  int ntet = 0, ltet[3] = {}, prism[6] = {}, pyram[5] = {};
  EXPECT_EQ(c.lookup(1, &ntet, ltet, prism, pyram), 0);
  EXPECT_EQ(ntet, 3);
  EXPECT_EQ((std::array<int, 3>{ltet[0], ltet[1], ltet[2]}), (std::array<int, 3>{1, 3, 2}));
  // Lower triangle pointing into the layer, each top over its own base point.
  EXPECT_EQ((std::array<int, 6>{prism[0], prism[1], prism[2], prism[3], prism[4], prism[5]}),
            (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
}

TEST(PrismLookup, LoneTetrahedronRepeatsItsTop) {
  PrismColumn c;
  c.coltet = {1, 7, 7};  // the other two belong to another column
  int ntet = 0, ltet[3] = {}, prism[6] = {}, pyram[5] = {};
  EXPECT_EQ(c.lookup(1, &ntet, ltet, prism, pyram), 0);
  EXPECT_EQ(ntet, 1);
  EXPECT_EQ(prism[3], 4);
  EXPECT_EQ(prism[4], 4);
  EXPECT_EQ(prism[5], 4);
}

TEST(PrismLookup, FacesWithoutAColumnAreRefusedWithTheirCode) {
  struct Case {
    const char* what;
    void (*change)(PrismColumn&);
    int iface, ierro, ntet;
  };
  const Case cases[] = {
      {"not a layer surface", [](PrismColumn& c) { c.blref[0] = 0; }, 1, 1, 0},
      {"the cap made by the builder", [](PrismColumn&) {}, 2, 1, 0},
      {"deleted face", [](PrismColumn& c) { c.bface[0] = 0; }, 1, 1, 0},
      {"no owner", [](PrismColumn& c) { c.bface[3] = 0; }, 1, 2, 0},
      {"owner without the face", [](PrismColumn& c) { c.esuel[3] = 0; }, 1, 3, 1},
  };
  for (const Case& k : cases) {
    PrismColumn c;
    k.change(c);
    int ntet = -1, ltet[3] = {-5, -5, -5}, prism[6] = {9, 9, 9, 9, 9, 9}, pyram[5] = {};
    std::string out = dravik::test::capture_stdout(
        [&] { EXPECT_EQ(c.lookup(k.iface, &ntet, ltet, prism, pyram), k.ierro) << k.what; });
    EXPECT_EQ(ntet, k.ntet) << k.what;
    EXPECT_EQ(prism[0] | prism[1] | prism[2], 0) << k.what;
    if (k.ierro != 3) {
      EXPECT_EQ(ltet[0], -5) << k.what;
    }
  }
}

TEST(PrismLookup, NeighboursOfOneColourFormThePrismFromAnyOfItsTetrahedra) {
  PrismColumn c;
  for (int start : {1, 2, 3}) {
    int ntet = 0, ltet[3] = {};
    subtet(&c.nnode, &c.nelem, &start, c.intmat.data(), c.esuel.data(), c.coltet.data(), &ntet,
           ltet);
    ASSERT_EQ(ntet, 3) << start;
    EXPECT_EQ(ltet[0], start);
    int order[3] = {ltet[0], ltet[1], ltet[2]};
    ordtet(&c.nnode, &c.npoin, &c.nelem, c.colpoi.data(), c.intmat.data(), &ntet, order);
    EXPECT_EQ((std::array<int, 3>{order[0], order[1], order[2]}), (std::array<int, 3>{1, 3, 2}));
  }
  c.coltet[0] = 0;
  int ntet = -1, ltet[3] = {}, one = 1;
  subtet(&c.nnode, &c.nelem, &one, c.intmat.data(), c.esuel.data(), c.coltet.data(), &ntet, ltet);
  EXPECT_EQ(ntet, 0);
}

// Any level: the lower level is read from the first tetrahedron listed, so a prism between the
// wall and tops of levels 4, 4, 3 is ordered as a first-layer one, from every starting order.
TEST(PrismLookup, ColumnOrderAtAnyLevelPutsTheLowerTriangleFirst) {
  const std::vector<std::vector<int>> colours = {
      {1, 1, 1, 2, 2, 2}, {1, 1, 1, 4, 4, 3}, {3, 3, 3, 5, 6, 5}};
  const int starts[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  for (const auto& colour : colours)
    for (const auto& start : starts) {
      PrismColumn c;
      c.colpoi = colour;
      int ntet = 3, order[3] = {start[0], start[1], start[2]};
      ordtetgen(&c.nnode, &c.npoin, &c.nelem, c.colpoi.data(), c.intmat.data(), &ntet, order);
      EXPECT_EQ((std::array<int, 3>{order[0], order[1], order[2]}), (std::array<int, 3>{1, 3, 2}))
          << colour[3] << " " << start[0] << start[1] << start[2];
      if (colour[3] != 2) continue;
      int old[3] = {start[0], start[1], start[2]};
      ordtet(&c.nnode, &c.npoin, &c.nelem, c.colpoi.data(), c.intmat.data(), &ntet, old);
      EXPECT_EQ((std::array<int, 3>{old[0], old[1], old[2]}),
                (std::array<int, 3>{order[0], order[1], order[2]}));
    }
  // Two tetrahedra: (bottom, top); one or none: untouched.
  PrismColumn c;
  c.colpoi = colours[1];
  for (int n : {2, 1, 0}) {
    int order[3] = {2, 1, 7};
    ordtetgen(&c.nnode, &c.npoin, &c.nelem, c.colpoi.data(), c.intmat.data(), &n, order);
    EXPECT_EQ(order[0], n == 2 ? 1 : 2) << n;
    EXPECT_EQ(order[1], n == 2 ? 2 : 1) << n;
    EXPECT_EQ(order[2], 7);
  }
}

TEST(PrismLookup, ColumnOrderRefusesAColourBelowTheFirstTetrahedron) {
  // Vertex 3 raised to level 3: tetrahedron 2 (5,3,4,6) lies wholly above the wall, and
  // tetrahedron 1 still touches it.
  PrismColumn c;
  c.colpoi = {1, 1, 3, 4, 4, 3};
  int ntet = 3, order[3] = {2, 1, 3};
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      ordtetgen(&c.nnode, &c.npoin, &c.nelem, c.colpoi.data(), c.intmat.data(), &ntet, order);
    });
  });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("  ## ERROR: ORDTET: WRONG POINT COLOR IN BL-TET "), std::string::npos);
  EXPECT_NE(out.find("  TET            1"), std::string::npos) << out;
  EXPECT_EQ(order[0], 2);
  c.colpoi = {0, 1, 1, 2, 2, 2};
  code = 0;
  dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      ordtetgen(&c.nnode, &c.npoin, &c.nelem, c.colpoi.data(), c.intmat.data(), &ntet, order);
    });
  });
  EXPECT_EQ(code, 8);
}

TEST(PrismLookup, ColumnCutToAPyramidGivesItsQuadrilateralAndApex) {
  // Tops 4 over 1 and 5 over 2, none over 3: the wall tetrahedron and (4,2,3,5) under the cap
  // (4,3,5) of reference 1 + irefnew.
  PrismColumn c;
  c.nelem = 2;
  c.intmat = {1, 2, 3, 4, 4, 2, 3, 5};
  c.esuel = {2, 0, 0, -1, 0, -2, 0, 1};
  c.bface = {1, 3, 2, 1, 4, 3, 5, 2};
  c.coltet = {1, 1};
  for (int e = 1; e <= 2; ++e) ASSERT_GT(c.volume(e), 0.0) << e;
  int ntet = 0, ltet[3] = {}, prism[6] = {}, pyram[5] = {};
  EXPECT_EQ(c.lookup(1, &ntet, ltet, prism, pyram), 0);
  EXPECT_EQ(ntet, 2);
  EXPECT_EQ((std::array<int, 2>{ltet[0], ltet[1]}), (std::array<int, 2>{1, 2}));
  EXPECT_EQ((std::array<int, 6>{prism[0], prism[1], prism[2], prism[3], prism[4], prism[5]}),
            (std::array<int, 6>{1, 2, 3, 4, 5, 5}));
  // The quadrilateral over side (1, 2) and the wall point without a top as apex.
  EXPECT_EQ((std::array<int, 5>{pyram[0], pyram[1], pyram[2], pyram[3], pyram[4]}),
            (std::array<int, 5>{2, 1, 4, 5, 3}));
}

TEST(PrismLookup, TopOverNoWallPointEndsTheRun) {
  // The wall tetrahedron's neighbour in the column lies across its wall triangle, so its top
  // stands over no wall point.
  PrismColumn c;
  c.esuel = {-1, 0, 0, 3, 0, -2, 0, 3, 0, 2, 0, 1};
  int ntet = 0, ltet[3] = {}, prism[6] = {}, pyram[5] = {}, code = 0, ierro = -1;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] { ierro = c.lookup(1, &ntet, ltet, prism, pyram); });
  });
  EXPECT_EQ(code, 8) << "ierro " << ierro << " prism " << prism[3] << prism[4] << prism[5];
  EXPECT_NE(out.find("SUBTET2: NO NEIGBOR FOUND FOR PRISM"), std::string::npos);
}

// The column with the top over corner 1 leaning across the face: two tetrahedra inverted.
struct LeaningLayer : PrismColumn {
  int ndimn = 3, mpoin = 9, npoi0 = 3, nfac0 = 1, nele0 = 0, mldat = 9, nplay = 3, nlnor = 3,
      mesup = 8;
  std::vector<int> blprv = {1, 2, 3, 1, 2, 3};
  std::vector<int> blnxt = {4, 5, 6, 0, 0, 0};
  std::vector<int> bldat = std::vector<int>(27, 0);
  std::vector<double> blnor = std::vector<double>(9, 0.0);
  std::vector<double> blsiz;
  std::vector<double> rface = {0, 0, 1, 0, 0, -1};
  std::vector<int> esup1 = {1, 1, 1, 2, 2, 2};
  std::vector<int> esup2 = {1, 2, 3, 4, 5, 6, 7};
  std::vector<double> velem, hface = {-1, -1};
  LeaningLayer() : PrismColumn({{{0.8, 0.8, 1}, {1, 0, 1}, {0, 1, 1}}}) {
    for (int iv = 1; iv <= 3; ++iv) {
      bldat[9 * (iv - 1)] = iv;
      bldat[9 * (iv - 1) + 2] = 1;
      bldat[9 * (iv - 1) + 3] = iv;
    }
    for (int k = 0; k < 3; ++k) {
      double l2 = 0;
      for (int d = 0; d < 3; ++d) {
        const double e = coord[3 * (k + 3) + d] - coord[3 * k + d];
        l2 += e * e;
      }
      blsiz.push_back(std::sqrt(l2));
    }
    for (int e = 1; e <= 3; ++e) velem.push_back(volume(e));
    coord.resize(3 * mpoin, 0.0);
  }
  std::string run() {
    int npoi1 = npoin;
    return dravik::test::capture_stdout([&] {
      optlayer_min(&ndimn, &nnode, &mpoin, &npoin, &nface, &nelem, &npoi1, &npoi0, &nfac0, &nele0,
                   coord.data(), intmat.data(), esuel.data(), velem.data(), bface.data(),
                   fsufa.data(), lfasu.data(), rface.data(), &nsurf, blref.data(), &irefnew,
                   blprv.data(), blnxt.data(), colpoi.data(), coltet.data(), &mldat, &nplay, &nlnor,
                   bldat.data(), blnor.data(), blsiz.data(), &mesup, esup1.data(), esup2.data(),
                   hface.data());
    });
  }
};

TEST(LayerHeightOptimisation, InvertedPrismIsLoweredUntilItsTetrahedraArePositive) {
  LeaningLayer l;
  ASSERT_LT(l.velem[1], 0.0);
  ASSERT_LT(l.velem[2], 0.0);
  const std::vector<double> start = l.coord, h0 = l.blsiz;
  const std::string out = l.run();
  EXPECT_NE(out.find("Number of negative tetraehdra"), std::string::npos);
  const double t = l.hface[0];
  ASSERT_GT(t, 0.0);
  ASSERT_LT(t, 1.0);
  for (int e = 1; e <= 3; ++e) EXPECT_GT(l.volume(e), 0.0) << e;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(l.blsiz[k], t * h0[k], 1e-14);
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(l.coord[3 * (k + 3) + d],
                  start[3 * k + d] + t * (start[3 * (k + 3) + d] - start[3 * k + d]), 1e-14);
  }
  EXPECT_NE(out.find("Number of negative tetraehdra            0"), std::string::npos) << out;
}

TEST(LayerHeightOptimisation, ValidPrismKeepsItsPoints) {
  LeaningLayer l;
  l.coord[9] = 0.0, l.coord[10] = 0.0;  // the top back over its corner
  for (int e = 1; e <= 3; ++e) l.velem[e - 1] = l.volume(e);
  const std::vector<double> start = l.coord, h0 = l.blsiz;
  l.run();
  EXPECT_EQ(l.hface[0], 1.0);
  EXPECT_EQ(l.coord, start);
  EXPECT_EQ(l.blsiz, h0);
}

}  // namespace

namespace {

// The numbers after `head` on its line.
std::vector<double> numbers_after(const std::string& out, const std::string& head) {
  std::vector<double> v;
  const auto at = out.find(head);
  if (at == std::string::npos) return v;
  std::istringstream line(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
  for (std::string w; line >> w;)
    if (w != "]") v.push_back(std::stod(w));
  return v;
}

TEST(LayerPrismDiagnostics, SamplesAreTheMovedVolumesAndNoFileIsWritten) {
  LeaningLayer l;
  l.coord[9] = 0.0, l.coord[10] = 0.0;  // upright edges: fraction 1 is the edge itself
  for (int e = 1; e <= 3; ++e) l.velem[e - 1] = l.volume(e);
  const std::string dir = dravik::test::temp_dir();
  std::string out;
  {
    dravik::test::InFolder in(dir);
    out = dravik::test::capture_stdout([&] {
      histprism(&l.ndimn, &l.nnode, &l.npoin, &l.nface, &l.nelem, &l.npoi0, &l.nfac0, &l.nele0,
                l.coord.data(), l.intmat.data(), l.esuel.data(), l.velem.data(), l.bface.data(),
                l.fsufa.data(), l.lfasu.data(), l.rface.data(), &l.nsurf, l.blref.data(),
                &l.irefnew, l.blprv.data(), l.colpoi.data(), l.coltet.data());
    });
  }
  // The one-three tetrahedron is sampled first: at t = 1 it stands where it is.
  const std::vector<double> v = numbers_after(out, " v = [");
  ASSERT_EQ(v.size(), 14u) << out;
  EXPECT_NEAR(v.back(), l.volume(2), 1e-9);
  EXPECT_NEAR(numbers_after(out, " velem ").at(0), l.volume(1), 1e-9);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
