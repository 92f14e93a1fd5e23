// Point renumbering with the boundary points first: a permutation that puts the boundary in
// its own order, keeps every element and face on the same places, and touches nothing when
// it cannot reach every point.
#include "core/kernel/surface/surrogate/boundary_renumbering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"

namespace dravik::test {
namespace {

constexpr int kNconi = 2;

struct Renumbered {
  KernelMesh m;
  int nboun = 0;
  std::vector<int> bconi{}, lpoin{};
  std::vector<double> vpoin{};
  int ierro = -1;
  std::string out{};

  void call() {
    int ndimn = 3, nnode = 4, nnofa = 4, nconi = kNconi;
    lpoin.assign(m.npoin, -7);
    vpoin.assign(m.npoin, 0.0);
    out = capture_stdout([&] {
      renubou(&ndimn, &nnode, &nnofa, &nconi, &nboun, &nboun, &m.npoin, &m.nelem, &m.nface,
              m.intmat.data(), m.bface.data(), bconi.data(), lpoin.data(), m.coord.data(),
              vpoin.data(), &ierro);
    });
  }
};

// The boundary points in the order the faces meet them, row 2 holding a tag to follow.
Renumbered with_boundary(KernelMesh m) {
  Renumbered r{.m = std::move(m)};
  std::vector<bool> seen(r.m.npoin + 1, false);
  for (int f = 1; f <= r.m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int p = r.m.face(j, f);
      if (seen[p]) continue;
      seen[p] = true;
      r.bconi.push_back(p);
      r.bconi.push_back(1000 + p);
      ++r.nboun;
    }
  return r;
}

double six_volume(const KernelMesh& m, int e) {
  const double* a = m.xyz(m.tet(1, e));
  double u[3][3];
  for (int k = 0; k < 3; ++k)
    for (int d = 0; d < 3; ++d) u[k][d] = m.xyz(m.tet(k + 2, e))[d] - a[d];
  return u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
         u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
         u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
}

TEST(BoundaryFirstNumbering, CubeKeepsEveryElementInPlace) {
  KernelMesh m;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), m), "");
  Renumbered r = with_boundary(m);
  const KernelMesh before = r.m;
  const std::vector<int> bconi_before = r.bconi;
  r.call();
  ASSERT_EQ(r.ierro, 0);
  EXPECT_EQ(r.out, "");

  // A permutation of 1..npoin.
  std::vector<int> owner(m.npoin + 1, 0);
  for (int p = 1; p <= m.npoin; ++p) {
    const int q = r.lpoin[p - 1];
    ASSERT_TRUE(q >= 1 && q <= m.npoin) << p;
    ASSERT_EQ(owner[q], 0) << "number " << q << " given twice";
    owner[q] = p;
  }
  // Boundary first, in boundary order; the boundary records keep their other rows.
  for (int k = 1; k <= r.nboun; ++k) {
    EXPECT_EQ(r.bconi[kNconi * (k - 1)], k);
    EXPECT_EQ(r.bconi[kNconi * (k - 1) + 1], bconi_before[kNconi * (k - 1) + 1]);
    EXPECT_EQ(r.lpoin[bconi_before[kNconi * (k - 1)] - 1], k);
  }
  // The others in the order a slot-by-slot sweep of the old elements first meets them.
  int last = r.nboun;
  std::vector<bool> met(m.npoin + 1, false);
  for (int j = 1; j <= 4; ++j)
    for (int e = 1; e <= m.nelem; ++e) {
      const int p = before.tet(j, e), q = r.lpoin[p - 1];
      if (q <= r.nboun || met[p]) continue;
      met[p] = true;
      EXPECT_EQ(q, last + 1) << "point " << p;
      last = q;
    }
  EXPECT_EQ(last, m.npoin);

  // The same points at the same places: every element and face, through its new numbers.
  double total = 0;
  for (int e = 1; e <= m.nelem; ++e) {
    const double v = six_volume(r.m, e);
    EXPECT_NEAR(v, six_volume(before, e), 1e-14) << "element " << e;
    total += v / 6;
    for (int j = 1; j <= 4; ++j)
      for (int d = 0; d < 3; ++d)
        ASSERT_EQ(r.m.xyz(r.m.tet(j, e))[d], before.xyz(before.tet(j, e))[d]);
  }
  EXPECT_NEAR(total, 1.0, 1e-12);
  for (int f = 1; f <= m.nface; ++f) {
    EXPECT_EQ(r.m.face(4, f), before.face(4, f));
    for (int j = 1; j <= 3; ++j)
      for (int d = 0; d < 3; ++d)
        ASSERT_EQ(r.m.xyz(r.m.face(j, f))[d], before.xyz(before.face(j, f))[d]);
  }
}

// One tetrahedron: every point on the boundary, so the boundary order is the whole numbering.
TEST(BoundaryFirstNumbering, AllBoundaryTakesTheBoundaryOrder) {
  KernelMesh m;
  m.npoin = 4;
  m.nelem = 1;
  m.nface = 4;
  m.coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  m.intmat = {1, 2, 3, 4};
  m.bface = {2, 3, 4, 1, 1, 4, 3, 1, 1, 2, 4, 1, 1, 3, 2, 1};
  Renumbered r{.m = m, .nboun = 4, .bconi = {3, 0, 1, 0, 4, 0, 2, 0}};
  r.call();
  ASSERT_EQ(r.ierro, 0);
  EXPECT_EQ(r.lpoin, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(r.m.intmat, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(r.bconi, (std::vector<int>{1, 0, 2, 0, 3, 0, 4, 0}));
  // New point 1 is old point 3.
  EXPECT_EQ(r.m.coord, (std::vector<double>{0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(six_volume(r.m, 1), six_volume(m, 1));
}

// A point in no element and not on the boundary: the call fails and the caller's tables
// stay as they were.
TEST(BoundaryFirstNumbering, IsolatedPointFailsWithTablesUntouched) {
  KernelMesh m;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), m), "");
  m.coord.insert(m.coord.end(), {5.0, 5.0, 5.0});
  ++m.npoin;
  Renumbered r = with_boundary(m);
  const KernelMesh before = r.m;
  const std::vector<int> bconi_before = r.bconi;
  r.call();
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.out, " error in sub renubl, npnew.ne.npoin !\n npnew,npoin=" +
                       std::string(12 - std::to_string(m.npoin - 1).size(), ' ') +
                       std::to_string(m.npoin - 1) +
                       std::string(12 - std::to_string(m.npoin).size(), ' ') +
                       std::to_string(m.npoin) + "\n");
  EXPECT_EQ(r.m.intmat, before.intmat);
  EXPECT_EQ(r.m.bface, before.bface);
  EXPECT_EQ(r.m.coord, before.coord);
  EXPECT_EQ(r.bconi, bconi_before);
}

}  // namespace
}  // namespace dravik::test
