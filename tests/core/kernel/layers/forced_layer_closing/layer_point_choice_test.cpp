// Candidate bookkeeping and target of a layer point's successor, the repair of flipped layer
// triangles and the colours between two layers, on hand-made fixtures whose answers are
// computed here from the geometry.
#include "core/kernel/layers/forced_layer_closing/layer_point_choice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

TEST(LayerPointChoice, ColoursBetweenTwoLayers) {
  // Vertex colours: 1..4 in layer 2, 5 in layer 3, 6 in layer 4, 7 free.
  const std::vector<int> ptcol = {2, 2, 2, 2, 3, 4, 0};
  const struct {
    std::array<int, 4> tet;
    int before, after, counted;
  } cases[] = {
      {{1, 2, 3, 4}, 0, 2, 0},    // all in ilayer
      {{1, 2, 3, 5}, 7, 2, 0},    // ilayer and ilayer + 1 only
      {{1, 2, 3, 6}, 0, 100, 1},  // one vertex two layers up
      {{1, 2, 3, 7}, 9, 9, 1},    // a colour already there stays
      {{5, 6, 7, 5}, 100, 0, 0},  // no vertex in ilayer drops 100
      {{5, 6, 7, 5}, 8, 8, 0},    // but no other colour
  };
  for (const auto& c : cases) {
    std::vector<int> intmat(c.tet.begin(), c.tet.end());
    int elcol = c.before, nrem = 5;
    const int ndimn = 3, nnode = 4, npoin = 7, melem = 1, one = 1, ilayer = 2, mlayer = 9;
    colortet(&ndimn, &nnode, &npoin, &melem, &one, &one, intmat.data(), ptcol.data(), &elcol,
             &ilayer, &mlayer, &nrem);
    EXPECT_EQ(elcol, c.after) << c.tet[0] << c.tet[1] << c.tet[2] << c.tet[3];
    EXPECT_EQ(nrem, 5 + c.counted);
  }
}

TEST(LayerPointChoice, ColoursOnlyTheLiveTetrahedraOfTheRange) {
  const std::vector<int> ptcol = {1, 1, 1, 1};
  std::vector<int> intmat = {1, 2, 3, 4, 0, 2, 3, 4, 1, 2, 3, 4};
  std::vector<int> elcol = {0, 0, 0};
  const int ndimn = 3, nnode = 4, npoin = 4, melem = 3, ilayer = 1, mlayer = 9;
  int nrem = 0;
  const int from = 2, to = 3;
  colortet(&ndimn, &nnode, &npoin, &melem, &from, &to, intmat.data(), ptcol.data(), elcol.data(),
           &ilayer, &mlayer, &nrem);
  EXPECT_EQ(elcol, (std::vector<int>{0, 0, 1}));
  const int empty_from = 3, empty_to = 1;
  elcol.assign(3, 0);
  colortet(&ndimn, &nnode, &npoin, &melem, &empty_from, &empty_to, intmat.data(), ptcol.data(),
           elcol.data(), &ilayer, &mlayer, &nrem);
  EXPECT_EQ(elcol, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(nrem, 0);
}

// Point 1 at the origin on a sloped boundary face (1, 2, 3); points 1, 2 are ridge points
// (kind 1), 3 a surface point (kind 2), 4 interior. grapw(1) leans off the face.
struct Candidate {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 1, 0.2, 0.1, 2};
  std::vector<double> grapw = {0.6, 0, 0.8, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  std::vector<int> bface = {1, 2, 3, 1};
  std::vector<int> lpoib = {1, 2, 3, 0};
  std::vector<int> bconi = {1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 2};
  std::vector<int> pedge = {4, 2, 3};
  std::vector<int> pedfr = {0, 1, 1};
  std::vector<int> eledg = {11, 12, 13};
  std::vector<double> sizlay = {0.5, 0.25};
  int ismin = 7, iedmin = 8, iemin = 9, ismin0 = 0, iedmin0 = 0, iemin0 = 0;
  double nrmmin = 3.0, lmin = 0.5, nrmmin0 = 0, lmin0 = 1e30;
  std::array<double, 3> coop{};

  double offer(int ie, bool old) {
    const int is = pedge[ie - 1];
    const double* q = &coord[3 * (is - 1)];
    double nrm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    const double edg[3] = {q[0] / nrm, q[1] / nrm, q[2] / nrm};
    double dot = std::fabs(1.0 - (edg[0] * 0.6 + edg[2] * 0.8));
    const int i3 = 3, i4 = 4, n = 4, z = 0, ip = 1, npedg = 3, ilay1 = 2, nlay = 2, nconi = 4;
    int iz = 0;
    double dz = 0;
    if (old) {
      blsetoptold(&i3, &i4, &nconi, &z, &z, &n, &n, &n, &n, &n, &n, &z, &z, coord.data(), &iz, &iz,
                  bface.data(), &iz, &iz, bconi.data(), &dz, lpoib.data(), &iz, &iz, &iz, &iz, &iz,
                  &iz, &iz, &iz, &dz, grapw.data(), &dz, &dz, &ip, &is, &ie, &dot, &nrm, &npedg,
                  pedge.data(), pedfr.data(), eledg.data(), &ismin, &iedmin, &nrmmin, &lmin, &iemin,
                  coop.data(), &ismin0, &iedmin0, &nrmmin0, &lmin0, &iemin0, &ilay1, &nlay,
                  sizlay.data(), &z, &z, &iz, &iz);
    } else {
      blsetopt(&i3, &i4, &nconi, &z, &z, &n, &n, &n, &n, &n, &n, &z, &z, coord.data(), &iz, &iz,
               bface.data(), &iz, &iz, bconi.data(), &dz, lpoib.data(), &iz, &iz, &iz, &iz, &iz,
               &iz, &iz, &iz, &dz, grapw.data(), &dz, &ip, &is, &ie, &dot, &nrm, edg, &npedg,
               pedge.data(), pedfr.data(), eledg.data(), &ismin, &iedmin, &nrmmin, &lmin, &iemin,
               coop.data(), &ismin0, &iedmin0, &nrmmin0, &lmin0, &iemin0, &ilay1, &nlay,
               sizlay.data(), &z);
    }
    return dot;
  }
};

TEST(LayerPointChoice, ABetterEdgeTakesFirstPlaceAndPushesTheOldOneDown) {
  Candidate c;
  c.offer(1, false);
  EXPECT_EQ(c.ismin, 4);
  EXPECT_EQ(c.iedmin, 1);
  EXPECT_EQ(c.iemin, 11);
  EXPECT_NEAR(c.nrmmin, std::sqrt(4.05), 1e-14);
  EXPECT_EQ(c.ismin0, 7);
  EXPECT_EQ(c.iedmin0, 8);
  EXPECT_EQ(c.iemin0, 9);
  EXPECT_EQ(c.nrmmin0, 3.0);
  EXPECT_EQ(c.lmin0, 0.5);
  // An interior edge aims straight up the gradient by sizlay(ilay1).
  EXPECT_NEAR(c.coop[0], 0.25 * 0.6, 1e-15);
  EXPECT_NEAR(c.coop[1], 0.0, 1e-15);
  EXPECT_NEAR(c.coop[2], 0.25 * 0.8, 1e-15);
}

TEST(LayerPointChoice, ARidgeEdgeCarriesTheTargetAlongItself) {
  Candidate c;
  c.offer(2, false);
  EXPECT_EQ(c.ismin, 2);
  EXPECT_NEAR(c.coop[0], 0.25, 1e-15);
  EXPECT_NEAR(c.coop[1], 0.0, 1e-15);
  EXPECT_NEAR(c.coop[2], 0.0, 1e-15);
  Candidate old;
  old.offer(2, true);
  EXPECT_EQ(old.coop, (std::array<double, 3>{0, 0, 0}));
}

TEST(LayerPointChoice, ASurfaceEdgeProjectsTheTargetOntoItsFace) {
  for (bool old : {false, true}) {
    Candidate c;
    const double dot = c.offer(3, old);
    // Face (0,0,0), (1,0,0), (0,1,1): unit normal (0, -1, 1)/sqrt 2.
    const double n[3] = {0, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)};
    const double g[3] = {0.25 * 0.6, 0, 0.25 * 0.8};
    const double gn = g[1] * n[1] + g[2] * n[2];
    EXPECT_NEAR(dot, gn, 1e-15);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.coop[k], g[k] - gn * n[k], 1e-15);
    EXPECT_NEAR(c.coop[1] * n[1] + c.coop[2] * n[2], 0.0, 1e-15);
  }
}

// Wall faces of reference 1 on z = 0, their layer points above; vertex 5 of face 3 has no
// layer point.
struct FlippedLayer {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 2, 0};
  std::vector<int> bface = {1, 2, 3, 1, 2, 4, 3, 1, 4, 5, 3, 1, 1, 3, 2, 2};
  std::vector<int> lfasu = {1, 1, 1, 2};
  std::vector<int> blref = {1, 0};
  std::vector<double> blcoo = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  std::vector<int> ledge = {1, 2, 3, 4, 0};

  void run() {
    const int i3 = 3, i4 = 4, nface = 4, nplay = 4, npoin = 5, z = 0;
    int iz = 0, ierro = 0;
    double dz = 0;
    blmernoor(&i3, &i4, &i4, &z, &z, &npoin, &z, &nface, &z, &npoin, &z, &nface, &z, coord.data(),
              &iz, &iz, bface.data(), lfasu.data(), &iz, &iz, &dz, &iz, &iz, &iz, &iz, &iz, &iz,
              &iz, &i3, &nplay, &z, &nplay, &z, &iz, &iz, &dz, blcoo.data(), &z, &dz, &z, &z, &z,
              &iz, &iz, &dz, &dz, &dz, &z, &iz, &i3, blref.data(), &dz, &z, &iz, ledge.data(),
              &ierro);
  }
};

TEST(LayerPointChoice, LayerTrianglesThatAgreeWithTheWallStay) {
  FlippedLayer m;
  m.run();
  EXPECT_EQ(m.ledge, (std::vector<int>{1, 2, 3, 4, 0}));
}

TEST(LayerPointChoice, AFlippedLayerTriangleCollapsesOntoItsFirstVertex) {
  FlippedLayer m;
  // Layer points 2 and 3 swapped over face 2 (2, 4, 3): its layer triangle turns downward.
  m.blcoo = {0, 0, 1, 0.2, 1.2, 1, 1.2, 0.2, 1, 1, 1, 1};
  m.run();
  // Face 1 (1, 2, 3) is flipped too; it collapses first, onto layer point 1, and face 2 is then
  // degenerate. Entries of points that are not on a flipped face (4, 5) keep their value.
  EXPECT_EQ(m.ledge, (std::vector<int>{1, 1, 1, 4, 0}));
}

TEST(LayerPointChoice, OnlyTheWallVerticesOfTheFlippedFaceMove) {
  FlippedLayer m;
  // Layer points numbered against the wall (w -> 5 - w), the one over vertex 4 pushed across
  // the wall diagonal: only face 2 (2, 4, 3) turns, and vertex 1, off that face, keeps its own.
  m.ledge = {4, 3, 2, 1, 0};
  m.blcoo = {-1, -1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1};
  m.run();
  EXPECT_EQ(m.ledge, (std::vector<int>{4, 3, 3, 3, 0}));
}

}  // namespace
