#include "core/kernel/services/metric_algebra/density.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

struct Args {
  int ndimn = 3, nnode = 4, nnmet = 6;
};

std::vector<double> isotropic(int npoin, double l) {
  std::vector<double> met(6 * npoin, 0.0);
  for (int ip = 0; ip < npoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = l;
  return met;
}

double density(KernelMesh& m, const std::vector<double>& met, int nelem) {
  Args a;
  double d = 0;
  dravik::test::capture_stdout([&] {
    d = metdens(&a.ndimn, &a.nnode, &a.nnmet, &m.npoin, &nelem, &m.nface, m.im(), m.bf(),
                m.lfasu.data(), m.coord.data(), met.data());
  });
  return d;
}

TEST(Density, VolumeOfTheIdentityAndOfASize) {
  KernelMesh m = dravik::test::make_box(3, 2, 2, 2.0, 1.0, 0.5);
  EXPECT_NEAR(density(m, isotropic(m.npoin, 1.0), m.nelem), 1.0, 1e-12);
  // Size h everywhere: volume / h^3.
  EXPECT_NEAR(density(m, isotropic(m.npoin, 1.0 / (0.1 * 0.1)), m.nelem), 1000.0, 1e-9);
  // The determinant of a packed metric, anisotropic and rotated.
  const double met[6] = {2, 1, 0, 2, 0, 5};
  EXPECT_DOUBLE_EQ(getdet3(met), 15.0);
}

TEST(Density, DeletedTetrahedraAreNotPartOfTheMesh) {
  KernelMesh m = dravik::test::make_cube(2);
  const std::vector<double> id = isotropic(m.npoin, 1.0);
  // A deleted slot keeps stale vertex numbers after its sign-flipped first one.
  m.intmat.insert(m.intmat.end(), {-1, 2, 5, 20});
  EXPECT_NEAR(density(m, id, m.nelem + 1), 1.0, 1e-12);
}

TEST(Density, NormalisingToEightTimesScalesTheMetric) {
  Args a;
  KernelMesh m = dravik::test::make_cube(3);
  std::vector<double> met = isotropic(m.npoin, 9.0);
  met[1] = 1.0;  // one anisotropic vertex
  const std::vector<double> before = met;
  const double cmp = 8.0 * density(m, met, m.nelem);
  const std::string out = dravik::test::capture_stdout([&] {
    kr_normalizemetdens(&a.ndimn, &a.nnode, &a.nnmet, &m.npoin, &m.nelem, &m.nface, m.im(), m.bf(),
                        m.lfasu.data(), m.coord.data(), met.data(), &cmp);
  });
  for (size_t k = 0; k < met.size(); ++k) EXPECT_NEAR(met[k], 4.0 * before[k], 1e-12) << k;
  EXPECT_NE(out.find(" normalizedensity input density   : "), std::string::npos) << out;
  EXPECT_NE(out.find(" normalizedensity output density  : "), std::string::npos);

  // Without tetrahedra the boundary surface carries the density: scaled by 8.
  int none = 0;
  met = before;
  const double area = density(m, isotropic(m.npoin, 1.0), none);
  EXPECT_NEAR(area, 6.0, 1e-12);
  const double cmps = 8.0 * density(m, met, none);
  dravik::test::capture_stdout([&] {
    kr_normalizemetdens(&a.ndimn, &a.nnode, &a.nnmet, &m.npoin, &none, &m.nface, m.im(), m.bf(),
                        m.lfasu.data(), m.coord.data(), met.data(), &cmps);
  });
  for (size_t k = 0; k < met.size(); ++k) EXPECT_NEAR(met[k], 8.0 * before[k], 1e-12) << k;
}

TEST(Density, NoDensityLeavesTheMetricAlone) {
  Args a;
  KernelMesh m = dravik::test::make_cube(1);
  std::vector<double> met(6 * m.npoin, 0.0);
  const double cmp = 100.0;
  const std::string out = dravik::test::capture_stdout([&] {
    kr_normalizemetdens(&a.ndimn, &a.nnode, &a.nnmet, &m.npoin, &m.nelem, &m.nface, m.im(), m.bf(),
                        m.lfasu.data(), m.coord.data(), met.data(), &cmp);
  });
  for (double v : met) EXPECT_EQ(v, 0.0);
  EXPECT_NE(out.find("NO DENSITY"), std::string::npos) << out;
}

TEST(Density, SurfaceDensitySkipsDegenerateAndDeletedTriangles) {
  Args a;
  // Unit right triangle in z = 0, a triangle with three collinear vertices, a deleted slot.
  KernelMesh m;
  m.npoin = 5;
  m.coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0};
  m.nface = 3;
  m.bface = {1, 2, 3, 0, 2, 4, 5, 0, 0, 1, 2, 0};
  m.lfasu = {1, 1, 1};
  // Sizes 0.5 in x, 0.25 in y: density 8 per unit area.
  std::vector<double> met(6 * 5, 0.0);
  for (int ip = 0; ip < 5; ++ip) met[6 * ip] = 4, met[6 * ip + 3] = 16, met[6 * ip + 5] = 1;
  int none = 0;
  double dens = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    dens = metdenssurf(&a.ndimn, &a.nnode, &a.nnmet, &m.npoin, &m.nface, m.bf(), m.lfasu.data(),
                       m.coord.data(), met.data());
  });
  EXPECT_NEAR(dens, 0.5 * 8.0, 1e-12);
  EXPECT_EQ(out.rfind(" Computing surface density \n", 0), 0u) << out;
  EXPECT_NE(out.find(" total air "), std::string::npos);
  EXPECT_NEAR(density(m, met, none), dens, 1e-12);
}

}  // namespace
