// The in-sphere tests in a metric: the circumsphere is equidistant in the metric, points on
// the sphere fall inside for the anisotropic test and outside for the unit one, scaling all
// metrics changes nothing, and the mesh checks count the neighbour vertices inside.
#include "core/kernel/volume/volume_services/delaunay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "kernel_rows.h"
#include "text_fields.h"

namespace {

using dravik::test::ndimn, dravik::test::nnode;

// The corner tetrahedron of the unit cube and a fifth point; (1,1,1) lies on its unit sphere.
struct Five {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  std::vector<double> met;
  int npoin = 5;
  std::array<int, 4> tet = {1, 2, 3, 4};
  explicit Five(std::array<double, 6> m = {1, 0, 0, 1, 0, 1}) {
    for (int i = 0; i < 5; ++i) met.insert(met.end(), m.begin(), m.end());
  }
  int crit(const double* p, const double* mp) {
    int in = -1;
    delcrit(&ndimn, &nnode, &npoin, coord.data(), met.data(), p, mp, tet.data(), &in);
    return in;
  }
  int iso(const double* p, const double* mp) {
    int in = -1;
    delcritiso(&ndimn, &nnode, &npoin, coord.data(), met.data(), p, mp, tet.data(), &in);
    return in;
  }
};

double form(const double* m, const double* a, const double* b) {
  const double u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return m[0] * u[0] * u[0] + m[3] * u[1] * u[1] + m[5] * u[2] * u[2] +
         2 * (m[1] * u[0] * u[1] + m[2] * u[0] * u[2] + m[4] * u[1] * u[2]);
}

TEST(DelMeas, CentreEquidistantInTheMetric) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int t = 0; t < 50; ++t) {
    std::vector<double> coord(12);
    for (double& c : coord) c = u(rng);
    // A positive metric A^T A + I.
    double a[9];
    for (double& v : a) v = u(rng);
    double m[6];
    const int ix[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    for (int k = 0; k < 6; ++k) {
      m[k] = (ix[k][0] == ix[k][1]);
      for (int r = 0; r < 3; ++r) m[k] += a[3 * r + ix[k][0]] * a[3 * r + ix[k][1]];
    }
    const int tet[4] = {1, 2, 3, 4}, npoin = 4;
    double c[3], r2;
    delmeas(&ndimn, &nnode, &npoin, coord.data(), nullptr, m, tet, c, &r2);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(form(m, &coord[3 * i], c) / r2, 1.0, 1e-8) << t;
  }
}

TEST(DelCrit, PointOnTheSphereInsideForMetricOutsideForUnit) {
  Five f;
  const double id[6] = {1, 0, 0, 1, 0, 1};
  const double* on = &f.coord[12];
  EXPECT_EQ(f.crit(on, id), 1);
  EXPECT_EQ(f.iso(on, id), 0);
  const double in[3] = {0.99, 0.99, 0.99}, out[3] = {1.01, 1, 1};
  EXPECT_EQ(f.crit(in, id), 1);
  EXPECT_EQ(f.iso(in, id), 1);
  EXPECT_EQ(f.crit(out, id), 0);
  EXPECT_EQ(f.iso(out, id), 0);
  // The full test agrees and hands back what it measured.
  int ins = -1;
  double crit, c[3], r2, mets[6];
  delcritfull(&ndimn, &nnode, &f.npoin, f.coord.data(), f.met.data(), on, id, f.tet.data(), &crit,
              c, &r2, mets, &ins);
  EXPECT_EQ(ins, 1);
  EXPECT_NEAR(crit, 1.0, 1e-14);
  EXPECT_NEAR(c[0], 0.5, 1e-14);
  EXPECT_NEAR(r2, 5 * 0.75, 1e-13);
  EXPECT_EQ(mets[0], 5.0);
  EXPECT_EQ(mets[1], 0.0);
}

TEST(DelCrit, ScalingEveryMetricChangesNoAnswer) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-0.5, 1.5);
  const std::array<double, 6> m = {3, 0.4, -0.2, 1, 0.1, 0.5};
  Five a(m), b;
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 6; ++k) b.met[6 * i + k] = 1e3 * m[k];
  const double ma[6] = {2, 0, 0.3, 1, 0, 1};
  double mb[6];
  for (int k = 0; k < 6; ++k) mb[k] = 1e3 * ma[k];
  int nin = 0;
  for (int t = 0; t < 2000; ++t) {
    const double p[3] = {u(rng), u(rng), u(rng)};
    const int ia = a.crit(p, ma);
    EXPECT_EQ(ia, b.crit(p, mb));
    nin += ia;
  }
  EXPECT_GT(nin, 100);
  EXPECT_LT(nin, 1900);
}

TEST(DelCrit, PointMetricTiltsAndUnitTestIgnoresMetrics) {
  Five f;
  const double id[6] = {1, 0, 0, 1, 0, 1};
  const double p[3] = {1.4, 0.5, 0.5};
  EXPECT_EQ(f.crit(p, id), 0);
  // Stretching x of the point's metric alone pulls the sphere out along x.
  const double mx[6] = {0.01, 0, 0, 40, 0, 40};
  EXPECT_EQ(f.crit(p, mx), 1);
  Five g({50, 1, 2, 0.1, 0, 3});
  for (const double* q : {p, static_cast<const double*>(&f.coord[12])})
    EXPECT_EQ(f.iso(q, id), g.iso(q, mx));
}

TEST(DelChk, CountsNeighbourVerticesInsideFromBothSides) {
  // Two tetrahedra over a shared face; the apex of the second well inside the first's sphere.
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.4, 0.4, 0.4};
  std::vector<int> intmat = {1, 2, 3, 4, 5, 4, 3, 2, -1, 0, 0, 0};
  // Face 1 of tetrahedron 1 is (2,3,4), shared with face 1 of tetrahedron 2.
  std::vector<int> esuel = {2, -1, -2, -3, 1, -4, -5, -6, 0, 0, 0, 0};
  int npoin = 5, nface = 0, nelem = 3, mark = 0, ierro = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    kr_delchk(&ndimn, &nnode, &npoin, &nface, &nelem, coord.data(), nullptr, nullptr, intmat.data(),
              esuel.data(), nullptr, nullptr, nullptr, &mark, nullptr, nullptr, nullptr, &ierro);
  });
  EXPECT_NE(out.find("  -------------------------------- \n       DELAUNAY CHECK              \n"),
            std::string::npos);
  EXPECT_TRUE(dravik::test::find_fields(out, " 2~elements checked \n")) << out;
  // Vertex 5 inside the first sphere, vertex 1 inside the second: one pair, counted twice.
  EXPECT_TRUE(dravik::test::find_fields(out, " 2~points found violating delaunay \n")) << out;
  std::vector<int> lndel = {7, 7, 7};
  int i0 = 1, i1 = 3;
  kr_deltag(&ndimn, &nnode, &npoin, &nface, &nelem, coord.data(), nullptr, intmat.data(),
            esuel.data(), &i0, &i1, lndel.data(), &ierro);
  EXPECT_EQ(lndel, (std::vector<int>{1, 1, 0}));
  std::vector<int> keep = {7, 7, 7};
  i0 = 3, i1 = 2;
  kr_deltag(&ndimn, &nnode, &npoin, &nface, &nelem, coord.data(), nullptr, intmat.data(),
            esuel.data(), &i0, &i1, keep.data(), &ierro);
  EXPECT_EQ(keep, (std::vector<int>{7, 7, 7}));
}

TEST(Criani, InsideOrOnWithoutTolerance) {
  std::vector<double> coor = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 2, 2, 2, 1, 1, 1};
  std::vector<double> poids(36, 0);
  for (int i = 0; i < 6; ++i) poids[6 * i] = poids[6 * i + 3] = poids[6 * i + 5] = 1;
  const int simp[4] = {1, 2, 3, 4};
  int npoin = 6, p = 5, mettre = -1;
  criani(&npoin, &p, simp, coor.data(), poids.data(), &mettre);
  EXPECT_EQ(mettre, 1);  // on the sphere
  p = 6;
  criani(&npoin, &p, simp, coor.data(), poids.data(), &mettre);
  EXPECT_EQ(mettre, 1);
  coor[12] = 2.01;
  p = 5;
  criani(&npoin, &p, simp, coor.data(), poids.data(), &mettre);
  EXPECT_EQ(mettre, 0);
}

}  // namespace
