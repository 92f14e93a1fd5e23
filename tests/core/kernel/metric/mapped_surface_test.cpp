// Boundary-face quality with the surface metrics turned to the face: unmapped it is the plain
// face quality; mapped, a metric designed in another tangent plane measures the face as if it
// had been designed in the face's own.
#include "core/kernel/metric/mapped_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"

namespace {

// Three boundary vertices, each with the packed metric m, kind `kind` and unit normal nrm.
struct Face {
  std::vector<double> coord, met, bconr;
  std::vector<int> lpoib = {1, 2, 3}, bconi;
  Face(std::vector<double> c, std::vector<double> m, std::vector<double> nrm, int kind = 2)
      : coord(std::move(c)) {
    for (int v = 1; v <= 3; ++v) {
      met.insert(met.end(), m.begin(), m.end());
      bconi.insert(bconi.end(), {v, 0, 0, kind, 1});
      bconr.insert(bconr.end(), {0, 0, nrm[0], nrm[1], nrm[2]});
    }
  }
  int measure(int imap, double* a, double* q, double* r) const {
    const int icrit = 1, three = 3, four = 4, six = 6, five = 5, np = 3, nb = 3;
    const int tri[3] = {1, 2, 3};
    int ierro = -1;
    kro_quafacmap(&icrit, &imap, &three, &four, &six, &five, &five, &np, &nb, tri, coord.data(),
                  lpoib.data(), bconi.data(), bconr.data(), met.data(), a, q, r, &ierro);
    return ierro;
  }
};

const double kS3 = std::sqrt(3.0);

TEST(MappedSurface, EquilateralAndDegenerateFacesUnmapped) {
  const Face f({0, 0, 0, 1, 0, 0, 0.5, kS3 / 2, 0}, {1, 0, 0, 1, 0, 1}, {0, 0, 1});
  double a = 0, q = 0, r[3];
  EXPECT_EQ(f.measure(0, &a, &q, r), 0);
  EXPECT_NEAR(a, kS3 / 4, 1e-15);
  EXPECT_EQ(q, 3.464101615137755);
  EXPECT_EQ(r[2], 1.0);
  const Face flat({0, 0, 0, 1, 0, 0, 2, 0, 0}, {1, 0, 0, 1, 0, 1}, {0, 0, 1});
  EXPECT_EQ(flat.measure(1, &a, &q, r), 1);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(q, 1e30);
  EXPECT_EQ(r[0], 0.0);
  EXPECT_EQ(r[1], 0.0);
  EXPECT_EQ(r[2], 0.0);
}

TEST(MappedSurface, MetricDesignedForAnotherPlaneIsTurnedToTheFace) {
  // Sizes 1 in the plane z = 0, 0.1 across it; the face is an equilateral triangle in the
  // plane x = 0.
  const std::vector<double> tangent_z = {1, 0, 0, 1, 0, 100};
  const Face f({0, 0, 0, 0, 1, 0, 0, 0.5, kS3 / 2}, tangent_z, {0, 0, 1});
  double a = 0, q0 = 0, q1 = 0, r[3];
  EXPECT_EQ(f.measure(0, &a, &q0, r), 0);
  EXPECT_GT(q0, 10.0) << "seen unturned, the face is squashed";
  EXPECT_EQ(f.measure(1, &a, &q1, r), 0);
  EXPECT_NEAR(q1, 3.464101615137755, 1e-9);
  // Only surface points are turned; an isotropic metric is unchanged by any turn.
  const Face line_points({0, 0, 0, 0, 1, 0, 0, 0.5, kS3 / 2}, tangent_z, {0, 0, 1}, 1);
  EXPECT_EQ(line_points.measure(1, &a, &q1, r), 0);
  EXPECT_EQ(q1, q0);
  const Face iso({0, 0, 0, 0, 1, 0, 0, 0.5, kS3 / 2}, {4, 0, 0, 4, 0, 4}, {0, 0, 1});
  EXPECT_EQ(iso.measure(0, &a, &q0, r), 0);
  EXPECT_EQ(iso.measure(1, &a, &q1, r), 0);
  EXPECT_NEAR(q1, q0, 1e-12);
}

TEST(MappedSurface, FailedTurnIsReportedAndTheStoredMetricUsed) {
  const std::vector<double> tangent_z = {1, 0, 0, 1, 0, 100};
  const Face f({0, 0, 0, 0, 1, 0, 0, 0.5, kS3 / 2}, tangent_z, {0, 0, 2});
  double a = 0, q0 = 0, q1 = 0, r[3];
  f.measure(0, &a, &q0, r);
  int ierro = -1;
  const std::string out = dravik::test::capture_stdout([&] { ierro = f.measure(1, &a, &q1, r); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(q1, q0);
  EXPECT_NE(out.find("  ** internal: alignsurfmet fails in kro_quafacmap ! "), std::string::npos)
      << out;
  EXPECT_NE(out.find(" new nrm "), std::string::npos);
}

}  // namespace
