// The most visible point of a cavity: the incentre of one tetrahedron, a point that sees every
// hull face of a vertex ball (signed volumes), and the refusal of a hull above 200 faces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "signed_volume.h"
#include "tests/support/capture.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

constexpr int kFace[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

using dravik::test::wall::vol6;

struct Visible {
  int ierro = -1;
  std::array<double, 3> x{7, 7, 7};
  std::string out;
};

Visible most_visible(KernelMesh& m, std::vector<int> cavity) {
  Visible r;
  int64_t izor = 0;
  int ndimn = 3, nnode = 4, nesup = static_cast<int>(cavity.size()), mesup = nesup;
  m.tmark.assign(m.nelem, 0);
  m.pmark.assign(m.npoin, 0);
  r.out = dravik::test::capture_stdout([&] {
    kr_mostvisible(&izor, &ndimn, &m.npoin, &m.nelem, &nnode, &m.nelem, m.coord.data(),
                   m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(), m.tmark.data(), &mesup,
                   &nesup, cavity.data(), r.x.data(), &r.ierro);
  });
  return r;
}

TEST(MostVisible, OneTetrahedronGivesItsIncentre) {
  const std::vector<std::array<double, 12>> tets = {
      {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
      {0.3, -1, 2, 4, 0.5, 2.2, 1, 3, 1.5, 1.2, 0.7, 5},
      {10, 10, 10, 10.1, 10, 10, 10, 10.2, 10, 10, 10, 10.05}};
  for (const auto& t : tets) {
    KernelMesh m;
    for (int i = 0; i < 4; ++i) m.add_point(t[3 * i], t[3 * i + 1], t[3 * i + 2]);
    m.add_tet(1, 2, 3, 4);
    m.esuel.assign(4, 0);
    // Incentre: vertices weighted by the areas of the faces opposite them.
    double w[4], sum = 0, want[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const double* a = m.xyz(m.tet(kFace[i][0], 1));
      const double* b = m.xyz(m.tet(kFace[i][1], 1));
      const double* c = m.xyz(m.tet(kFace[i][2], 1));
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      w[i] = std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                        u[0] * v[1] - u[1] * v[0]);
      sum += w[i];
    }
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) want[k] += w[i] / sum * m.xyz(m.tet(i + 1, 1))[k];
    const Visible r = most_visible(m, {1});
    EXPECT_EQ(r.ierro, 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.x[k], want[k], 1e-9) << k;
  }
}

TEST(MostVisible, BallOfAnInteriorVertexSeesEveryHullFace) {
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
  dravik::test::build_with_hash(m);
  const auto balls = dravik::test::brute_vertex_lists(m);
  int tried = 0;
  for (int p = 1; p <= m.npoin && tried < 5; ++p) {
    const double* x = m.xyz(p);
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside &= x[k] > 0 && x[k] < 1;
    if (!inside) continue;
    ++tried;
    const std::vector<int>& ball = balls[p];  // indexed by vertex
    const Visible r = most_visible(m, ball);
    ASSERT_EQ(r.ierro, 0) << p;
    // Every hull face, seen from the point, bounds a positive tetrahedron.
    for (int e : ball)
      for (int l = 0; l < 4; ++l) {
        if (m.tet(l + 1, e) != p) continue;
        const double v = vol6(m.xyz(m.tet(kFace[l][0], e)), m.xyz(m.tet(kFace[l][1], e)),
                              m.xyz(m.tet(kFace[l][2], e)), r.x.data());
        EXPECT_GT(v, 0) << "vertex " << p << " tetrahedron " << e;
      }
  }
  EXPECT_EQ(tried, 5);
}

TEST(MostVisible, HullAboveTwoHundredFacesIsRefused) {
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
  dravik::test::build_with_hash(m);
  ASSERT_GT(m.nface, 200);
  std::vector<int> all(m.nelem);
  for (int e = 1; e <= m.nelem; ++e) all[e - 1] = e;
  const Visible r = most_visible(m, all);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.out, "kr_mostvisible :increase maximal number of faces for simplex problem\n");
  EXPECT_EQ(r.x, (std::array<double, 3>{7, 7, 7}));
}

}  // namespace
