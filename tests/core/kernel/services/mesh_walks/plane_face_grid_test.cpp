// The grid of a plane mesh's faces on crescent-hole.mesh: every face is the germ of its own
// centroid, a walk from the germ of any point of the domain finds it (none stops at the hole,
// as walks from a far face did), deleted faces are never germs, and a mesh without a live face
// has none.
#include "core/kernel/services/mesh_walks/plane_face_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "topology_fixture.h"

namespace {

using dravik::detail::PlaneFaceGrid;
using dravik::test::KernelMesh;

KernelMesh crescent() {
  KernelMesh m;
  EXPECT_TRUE(
      dravik::test::topo::read_mesh(dravik::test::data_path("crescent-hole.mesh").c_str(), m));
  return m;
}

std::array<double, 3> centroid(const KernelMesh& m, int f) {
  std::array<double, 3> c{0, 0, 0};
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a) c[a] += m.coord[3 * (m.bface[4 * (f - 1) + k] - 1) + a] / 3;
  return c;
}

TEST(PlaneFaceGrid, EveryFaceIsTheGermOfItsCentroid) {
  KernelMesh m = crescent();
  ASSERT_GT(m.nface, 1000);
  PlaneFaceGrid g;
  g.build(m.nface, m.bface.data(), m.coord.data());
  for (int f = 1; f <= m.nface; ++f) EXPECT_EQ(g.near(centroid(m, f).data()), f);
}

TEST(PlaneFaceGrid, AWalkFromTheGermFindsEveryPointOfTheDomain) {
  KernelMesh m = crescent();
  PlaneFaceGrid g;
  g.build(m.nface, m.bface.data(), m.coord.data());
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> w(0, 1);
  const int ndimn = 3, nnode = 4, none = 0, quiet = 0;
  for (int i = 0; i < 2000; ++i) {
    // A point of a random face, anywhere in it.
    const int f = 1 + static_cast<int>(w(rng) * m.nface) % m.nface;
    double a = w(rng), b = w(rng);
    if (a + b > 1) a = 1 - a, b = 1 - b;
    double p[3] = {0, 0, 0};
    for (int c = 0; c < 2; ++c)
      p[c] = (1 - a - b) * m.coord[3 * (m.bface[4 * (f - 1)] - 1) + c] +
             a * m.coord[3 * (m.bface[4 * (f - 1) + 1] - 1) + c] +
             b * m.coord[3 * (m.bface[4 * (f - 1) + 2] - 1) + c];
    int germ = g.near(p), ifclo = 0, ierro = 0, iref = m.lfasu[germ - 1];
    double bary[3], coon[3], dist = -1, up[3];
    gnorfa(&m.npoin, m.coord.data(), &m.bface[4 * (germ - 1)], up);
    kr_surloc1(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(), m.lfasu.data(),
               m.fsufa.data(), &m.mark, m.fmark.data(), p, &none, up, &iref, &germ, &ifclo, bary,
               coon, &dist, &quiet, &ierro);
    ASSERT_EQ(ierro, 0) << p[0] << " " << p[1];
    EXPECT_LT(dist, 1e-12) << p[0] << " " << p[1] << " from face " << germ;
  }
}

TEST(PlaneFaceGrid, DeletedFacesAreNoGerms) {
  KernelMesh m = crescent();
  // Every other face deleted; then all of them.
  for (int f = 1; f <= m.nface; f += 2) m.bface[4 * (f - 1)] = 0;
  PlaneFaceGrid g;
  g.build(m.nface, m.bface.data(), m.coord.data());
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> w(-0.5, 1.5);
  for (int i = 0; i < 500; ++i) {
    const double p[3] = {w(rng), w(rng), 0};
    const int f = g.near(p);
    ASSERT_GE(f, 1);
    EXPECT_EQ(f % 2, 0) << f;
  }
  for (int f = 2; f <= m.nface; f += 2) m.bface[4 * (f - 1)] = 0;
  g.build(m.nface, m.bface.data(), m.coord.data());
  const double p[3] = {0.5, 0.5, 0};
  EXPECT_EQ(g.near(p), 0);
}

}  // namespace
