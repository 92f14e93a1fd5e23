#include "core/kernel/layers/layer_insertion_mono/steiner_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/mesh/mesh_record.h"
#include "core/mesh/normal_faces.h"

namespace dravik::test {
namespace {
namespace steiner_normals_test {

// A fan of n triangles around point 1 at the origin, in the plane through the origin with
// unit normal `up`, each face listed so that (P3 - P1) x (P2 - P1) is along `up`.
struct Fan {
  std::vector<double> coord;
  std::vector<int> bfabo, list;
  Fan(int n, const double* up, const double* a) {
    // b = up x a completes the frame of the plane.
    const double b[3] = {up[1] * a[2] - up[2] * a[1], up[2] * a[0] - up[0] * a[2],
                         up[0] * a[1] - up[1] * a[0]};
    coord = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
      const double t = 2 * M_PI * k / n, c = std::cos(t), s = std::sin(t);
      for (int i = 0; i < 3; ++i) coord.push_back(c * a[i] + s * b[i]);
    }
    for (int k = 0; k < n; ++k) {
      const int p = 2 + k, q = 2 + (k + 1) % n;
      // Counter-clockwise about up is (1, p, q); the face is stored (1, q, p).
      bfabo.insert(bfabo.end(), {1, q, p, 0});
      list.push_back(k + 1);
    }
  }
};

TEST(Revalnor0, FlatPatchGivesItsNormal) {
  const double s = 1 / std::sqrt(2.0);
  struct Case {
    double up[3], a[3];
  };
  for (const Case& c :
       {Case{{0, 0, 1}, {1, 0, 0}}, Case{{0, 0, -1}, {0, 1, 0}}, Case{{s, 0, s}, {0, 1, 0}}}) {
    Fan f(7, c.up, c.a);
    const int ndimn = 3, nnode = 4, nsurf = 0, npoin = 8, nface = 0, nfabo = 7, ip = 1;
    const int npoi1 = 0, ifage = 0, ibdry = 0, nlist = 7;
    int mark = 1, ierro = -1;
    double rnewn[3] = {9, 9, 9}, dotm = 9;
    revalnor0(&ndimn, &nnode, &nsurf, &npoin, &nface, &nfabo, &ip, &npoi1, &ifage, &ibdry,
              f.coord.data(), nullptr, nullptr, nullptr, nullptr, &mark, nullptr, f.bfabo.data(),
              &nlist, f.list.data(), rnewn, &dotm, &ierro);
    ASSERT_EQ(ierro, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rnewn[i], c.up[i], 1e-12) << i;
    EXPECT_NEAR(dotm, 1.0, 1e-12);
    EXPECT_LE(dotm, 1.0);
  }
}

TEST(Revalnor0, TooManyFacesReturnsAtOnce) {
  const int ndimn = 3, nnode = 4, zero = 0, ip = 1, nlist = 513;
  int mark = 1, ierro = 0;
  double rnewn[3] = {4, 5, 6}, dotm = 7;
  // Null arrays: nothing may be read.
  revalnor0(&ndimn, &nnode, &zero, &zero, &zero, &zero, &ip, &zero, &zero, &zero, nullptr, nullptr,
            nullptr, nullptr, nullptr, &mark, nullptr, nullptr, &nlist, nullptr, rnewn, &dotm,
            &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(dotm, 7);
  EXPECT_EQ(rnewn[0], 4);
  EXPECT_EQ(rnewn[2], 6);
}

}  // namespace steiner_normals_test
}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {
namespace steiner_normals_test {

// A tetrahedron split at its centroid (point 5) into four, each positively oriented: a ball
// whose outer faces are the big tetrahedron's faces.
struct SplitTet {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.25, 0.25, 0.25};
  std::vector<int> intmat = {5, 2, 3, 4, 1, 5, 3, 4, 1, 2, 5, 4, 1, 2, 3, 5};
  // Neighbour across the face opposite local vertex j; outer faces have none.
  std::vector<int> esuel = {0, 2, 3, 4, 1, 0, 3, 4, 1, 2, 0, 4, 1, 2, 3, 0};
};

TEST(KrNorinsteiner0, BallOfBoundaryPointsIsRefusedUntouched) {
  SplitTet m;
  const std::vector<int> intmat0 = m.intmat, esuel0 = m.esuel;
  // All five points on the boundary: no vertex may be the centre of the ball.
  std::vector<int> lpoib = {1, 2, 3, 4, 5}, pmark(5, 0), tmark(4, 0), fmark(1, 0);
  std::vector<int> elsup = {1, 2, 3, 4}, fasup(8, 0);
  const int ndimn = 3, nnode = 4, nconi = 0, nconr = 0, mpoin = 5, mboun = 5, mface = 0;
  const int melem = 4, npoin = 5, nboun = 5, nsurf = 0, ipins = 0, mfsup = 8, mesup = 4;
  const double htar2 = 0;
  int nface = 0, nelem = 4, mark = 0, nfsup = 3, nesup = 4, ierro = -1;
  // Everything the cavity operator alone would read is absent: reaching it would crash.
  kr_norinsteiner0(nullptr, &ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &npoin,
                   &nboun, &nface, &nelem, m.coord.data(), nullptr, lpoib.data(), nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, m.intmat.data(), m.esuel.data(), nullptr,
                   nullptr, nullptr, nullptr, nullptr, pmark.data(), fmark.data(), tmark.data(),
                   &mark, &nsurf, nullptr, nullptr, nullptr, nullptr, &ipins, &htar2, &mfsup,
                   &nfsup, fasup.data(), &mesup, &nesup, elsup.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(m.intmat, intmat0);
  EXPECT_EQ(m.esuel, esuel0);
  EXPECT_EQ(nelem, 4);
  EXPECT_EQ(nface, 0);
  EXPECT_EQ(nesup, 4);
  EXPECT_EQ(nfsup, 3);
}

}  // namespace steiner_normals_test
}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {
namespace steiner_normals_test {

TEST(DebugWedgSeq, SkipsNumbersPastTheCountsAndBoundsThePointList) {
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  int mlnor = 80, mface = 200, ierro = -1;
  kr_ininor2fa(&msh.imsh, &mlnor, &mface, &ierro);
  ASSERT_EQ(ierro, 0);
  msh.nface = 105;
  const int npoin = 460, nlcob = 5, nlnor = 72, mpmul = 5;
  std::vector<int> blnxt(npoin, 0), blprv(npoin, 0), bllnk(npoin), ledge(80, 0);
  std::vector<int> blcob(nlcob * 80, 0), ledg2(mpmul + 1, -7);
  for (int p = 1; p <= npoin; ++p) bllnk[p - 1] = 1000 + p;
  ledge[70 - 1] = 5;  // normal 70 leads its merge with 10
  ledge[2 - 1] = 3;   // normal 2 leads its merge with 1
  int npmul = -1;
  debug_wedg_seq(&msh.imsh, &mpmul, &npmul, ledg2.data(), &npoin, blnxt.data(), blprv.data(),
                 bllnk.data(), &nlcob, &nlnor, blcob.data(), ledge.data());

  const auto faces = [&](int nor) {
    std::vector<int> l(20);
    int n = -1, mlist = 20, err = -1;
    kr_hshgefa(&msh.imsh, &nor, &mlist, &n, l.data(), &err);
    l.resize(n);
    return l;
  };
  // Most recent first; 109 is past the 105 faces, normal 74 past the 72 normals.
  EXPECT_EQ(faces(10), (std::vector<int>{8, 9, 13, 102}));
  EXPECT_EQ(faces(11), (std::vector<int>{105, 11, 10, 8}));
  EXPECT_EQ(faces(71), (std::vector<int>{103}));
  EXPECT_EQ(faces(74), (std::vector<int>{}));
  // Chains 70 -> 10 and 2 -> 1: row 4 the previous normal, row 5 the next.
  const auto cob = [&](int row, int n) { return blcob[nlcob * (n - 1) + row - 1]; };
  EXPECT_EQ(cob(5, 70), 10);
  EXPECT_EQ(cob(4, 10), 70);
  EXPECT_EQ(cob(5, 2), 1);
  EXPECT_EQ(cob(4, 1), 2);
  // The first mpmul positions within npoin: 1, 2, 17, 450, 13; nothing past mpmul.
  EXPECT_EQ(npmul, 5);
  EXPECT_EQ(std::vector<int>(ledg2.begin(), ledg2.begin() + 5),
            (std::vector<int>{1001, 1002, 1017, 1450, 1013}));
  EXPECT_EQ(ledg2[5], -7);
  dravik_FreeMesh(&msh);
}

}  // namespace steiner_normals_test
}  // namespace
}  // namespace dravik::test
