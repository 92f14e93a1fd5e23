// Checks of the new face set: neighbours and closure, connectivity around the point,
// qualities, and the vertices that vanish with a cavity.
#include "core/kernel/volume/cavity/surface_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::test {
namespace {

using namespace dravik::cavity;

// The four faces of tetrahedron (1, 2, 3, 4), pointing out of it: (fanew(4, n) is unused here).
const std::vector<int> kTetFaces = {1, 3, 2, 0, 1, 2, 4, 0, 2, 3, 4, 0, 3, 1, 4, 0};

struct Topo {
  std::vector<int> fanew, fsnew, mknew, head = std::vector<int>(64), ledge, lifa;
  int nfnew, nhash = 0, nedge = 0, nlifa = 0, ierro = -1, istop = -1;
  explicit Topo(std::vector<int> faces)
      : fanew(std::move(faces)),
        fsnew(fanew.size()),
        mknew(fanew.size() / 4),
        ledge(6 * 64),
        lifa(3 * 64),
        nfnew(static_cast<int>(fanew.size() / 4)) {}
  int run(int ipoi1, int nesup) {
    const int nnode = 4, mhash = 64, medge = 64, nline = 0, linep[2] = {0, 0};
    cavtopo(&ipoi1, &nesup, &nnode, &nfnew, &nfnew, fanew.data(), fsnew.data(), mknew.data(),
            &nline, linep, &mhash, &nhash, head.data(), &medge, &nedge, &nlifa, ledge.data(),
            lifa.data(), &ierro, &istop);
    return ierro;
  }
  int nb(int j, int s) const { return fsnew[4 * (s - 1) + j - 1]; }
};

TEST(Cavtopo, ClosedSetGetsEveryNeighbour) {
  Topo t(kTetFaces);
  ASSERT_EQ(t.run(9, 1), 0);
  EXPECT_EQ(t.nhash, 4);
  for (int s = 1; s <= 4; ++s)
    for (int j = 1; j <= 3; ++j) {
      const int n = t.nb(j, s);
      ASSERT_GE(n, 1);
      ASSERT_NE(n, s);
      // The neighbour names s back.
      EXPECT_TRUE(t.nb(1, n) == s || t.nb(2, n) == s || t.nb(3, n) == s);
    }
}

TEST(Cavtopo, OpenSetsByWhereTheyOpen) {
  const std::vector<int> three(kTetFaces.begin() + 4, kTetFaces.end());  // around vertex 4
  struct Case {
    std::vector<int> faces;
    int ipoi1, nesup, code;
  };
  std::vector<int> four_on_edge = kTetFaces;
  four_on_edge.insert(four_on_edge.end(), {1, 2, 7, 0});  // a third face on edge (1, 2)
  const Case cases[] = {
      {three, 4, 1, kInsOpenNewEdge},  // the base edges have one face, off the point
      {three, 4, 0, 0},                // a surface operation accepts an open set
      {four_on_edge, 9, 1, kInsNewFaceTopology},
  };
  for (const Case& c : cases) {
    Topo t(c.faces);
    std::string out = capture_stdout([&] { t.run(c.ipoi1, c.nesup); });
    EXPECT_EQ(t.ierro, c.code);
  }
  // A single face: one bucket.
  Topo one({1, 2, 3, 0});
  EXPECT_EQ(one.run(1, 0), 0);
  EXPECT_EQ(one.nhash, 1);
}

TEST(Chkcavconn, NewTrianglesMeetingOnlyAtThePointAreRefused) {
  // Faces 1 and 2 share edge (1, 9); face 3 touches them only at the point 9.
  const std::vector<int> fanew = {1, 2, 9, 0, 3, 1, 9, 0, 5, 6, 9, 0};
  const std::vector<int> lfnew = {1, 1, 1};
  for (const bool linked : {true, false}) {
    std::vector<int> fsnew = {0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    if (linked) {
      fsnew[4 * 2 + 2] = 1;
      fsnew[0] = 3;
    }
    std::vector<int> work(3);
    const int ip = 9, nnode = 4, nconi = 6, zero = 0, nfnew = 3, iprt = 0;
    int ierro = -1;
    chkcavconn(&ip, &nnode, &nconi, &zero, &zero, &nfnew, &nfnew, nullptr, nullptr, fanew.data(),
               fsnew.data(), lfnew.data(), work.data(), &iprt, &ierro);
    EXPECT_EQ(ierro, linked ? 0 : kInsDisconnected);
  }
}

TEST(CavityQualities, WorstFaceAndTetAgainstTheirBounds) {
  // The regular tetrahedron of edge 1, unit metric; vertex 4 is the point.
  const double h = std::sqrt(3.0) / 2, z = std::sqrt(2.0 / 3.0);
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0.5, h, 0, 0.5, h / 3, z};
  std::vector<double> met(24, 0.0);
  for (int i = 0; i < 4; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = 1;
  const int ndimn = 3, nnode = 4, npoin = 4, nstat = 3, ip = 4;
  const double htar2 = -1;
  // Face 1: the base seen from the point; face 2: a new triangle through the point.
  std::vector<int> fanew = {1, 3, 2, -1, 1, 2, 4, 0};
  const std::vector<int> lfnew = {0, 1};
  const int nfnew = 2;
  for (const double qmax : {4.0, 3.0}) {
    std::vector<double> rstat(3, 0.0);
    int ierro = -1;
    cavqltysrf(&ndimn, &nnode, &npoin, &nfnew, coord.data(), met.data(), &qmax, fanew.data(),
               lfnew.data(), &nstat, rstat.data(), &ierro);
    EXPECT_EQ(ierro, qmax > 3.5 ? 0 : kInsSurfaceQuality);
    if (ierro != 0) {
      EXPECT_NEAR(rstat[1], 2 * std::sqrt(3.0), 1e-9);
    }
  }
  for (const double qmax : {21.0, 20.0}) {  // 12 sqrt(3) = 20.78
    std::vector<double> rstat(3, 0.0);
    int ierro = -1;
    cavqltyvol(&ip, &ndimn, &nnode, &npoin, &nfnew, coord.data(), met.data(), &htar2, &qmax,
               fanew.data(), lfnew.data(), &nstat, rstat.data(), &ierro);
    EXPECT_EQ(ierro, qmax > 21 - 0.1 ? 0 : kInsVolumeQuality);
  }
  // Turned over, the base scores as inverted.
  std::swap(fanew[1], fanew[2]);
  const double qmax = 1e6;
  std::vector<double> rstat(3, 0.0);
  int ierro = -1;
  cavqltyvol(&ip, &ndimn, &nnode, &npoin, &nfnew, coord.data(), met.data(), &htar2, &qmax,
             fanew.data(), lfnew.data(), &nstat, rstat.data(), &ierro);
  EXPECT_EQ(ierro, kInsVolumeQuality);
  EXPECT_EQ(rstat[2], 1e30);
}

TEST(Cavrempts, CountsWhatVanishesAndRefusesCorners) {
  // Tetrahedron (1, 2, 3, 4) and face (1, 2, 3) in the cavity; the new faces keep 1, 2, 3.
  const std::vector<int> intmat = {1, 2, 3, 4}, bface = {1, 2, 3, 1};
  const std::vector<int> fanew = {1, 2, 9, 0, 2, 3, 9, 0, 3, 1, 9, 0};
  const int nnode = 4, nconi = 6, ip = 9, npoin = 9, nboun = 1, nelem = 1, nface = 1, nfnew = 3;
  const int nesup = 1, nfsup = 1, elsup = 1, fasup = 1, mark = 7;
  for (const int kind : {-99, 2, 0}) {  // vertex 4: interior, surface point, corner
    std::vector<int> lpoib(9, 0), bconi(6, 0), colpoi(9, 0), pmark(9, 0);
    if (kind != -99) {
      lpoib[3] = 1;
      bconi[3] = kind;
    }
    colpoi[3] = 5;
    int nrems = -1, nremv = -1, nremc = -1, nreml = -1, ierro = -1;
    cavrempts(&nnode, &nconi, &ip, &npoin, &nboun, &nelem, &nface, &nfnew, &nfnew, lpoib.data(),
              bconi.data(), colpoi.data(), intmat.data(), bface.data(), fanew.data(), &nesup,
              &elsup, &nfsup, &fasup, &mark, pmark.data(), &nrems, &nremv, &nremc, &nreml, &ierro);
    for (int v = 1; v <= 4; ++v) EXPECT_EQ(pmark[v - 1], mark) << v;
    EXPECT_EQ(nremc, 1);
    if (kind == 0) {
      EXPECT_EQ(ierro, kInsRemovesCorner);
      EXPECT_EQ(nrems + nremv, 0);
    } else {
      EXPECT_EQ(ierro, 0);
      EXPECT_EQ(nremv, kind < 0 ? 1 : 0);
      EXPECT_EQ(nrems, kind < 0 ? 0 : 1);
    }
  }
}

}  // namespace
}  // namespace dravik::test
