// Volumes and heights: the regular tetrahedron, the limit on reported inverted elements, the
// cavity test's rounding guard, and the feet of the altitudes.
#include "core/kernel/services/quality/volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "regular_elements.h"

namespace {

using dravik::test::regular_tet;

int count_lines(const std::string& s) {
  int n = 0;
  for (char ch : s) n += ch == '\n';
  return n;
}

TEST(Volume, RegularTetrahedronVolumeHeightAndFeet) {
  const auto c = regular_tet();
  const int three = 3, four = 4, np = 4, is[4] = {1, 2, 3, 4};
  double v6 = 0, h = 0;
  int iroff = -1;
  voltetloc0(&three, &four, &np, is, c.data(), &v6, &h, &iroff);
  EXPECT_NEAR(v6, 1 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(h, 2.0 / 3.0, 1e-12);
  EXPECT_EQ(iroff, 0);
  EXPECT_DOUBLE_EQ(volsimp(&c[0], &c[3], &c[6], &c[9]), v6);

  double ledge[18], lnorm[12], feet[12];
  int ierro = -1;
  tetheight(&np, c.data(), is, ledge, lnorm, feet, &ierro);
  EXPECT_EQ(ierro, 0);
  for (int i = 0; i < 4; ++i) {
    double len = 0;
    for (int k = 0; k < 3; ++k) {
      double centroid = 0;
      for (int v = 0; v < 4; ++v)
        if (v != i) centroid += c[3 * v + k] / 3;
      EXPECT_NEAR(feet[3 * i + k], centroid, 1e-12) << "face " << i + 1;
      len += lnorm[3 * i + k] * lnorm[3 * i + k];
    }
    EXPECT_NEAR(len, 1.0, 1e-14);
  }

  // Heights below the target move the feet to 1.05 htar from their vertex.
  int ltry[4];
  const double htar = 1.0;
  optheight(&np, c.data(), is, lnorm, feet, ltry, &htar, &ierro);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ltry[i], 1);
    double d = 0;
    for (int k = 0; k < 3; ++k) d += std::pow(feet[3 * i + k] - c[3 * i + k], 2);
    EXPECT_NEAR(std::sqrt(d), 1.05, 1e-12);
  }
  const double low = 0.5;
  optheight(&np, c.data(), is, lnorm, feet, ltry, &low, &ierro);
  EXPECT_EQ(ltry[0], 0);
  EXPECT_NEAR(feet[0], (c[3] + c[6] + c[9]) / 3, 1e-12);
}

TEST(Volume, InvertedElementsReportedNineInFull) {
  const auto c = regular_tet();
  const int three = 3, four = 4, np = 4, one = 1;
  const struct { int nneg, lines; } cases[] = {{9, 18}, {10, 19}, {11, 21}, {12, 21}};
  for (const auto& cs : cases) {
    std::vector<int> tets;
    for (int k = 0; k < cs.nneg; ++k) tets.insert(tets.end(), {1, 3, 2, 4});
    tets.insert(tets.end(), {1, 2, 3, 4});  // one valid element after them
    const int ne = tets.size() / 4, idiag = 1;
    std::vector<double> velem(ne);
    double vmin = 1e30, vmax = -1;
    int iroff = -1;
    const std::string out = dravik::test::capture_stdout([&] {
      voltet(&three, &four, &four, &np, &ne, &one, &ne, tets.data(), c.data(), velem.data(), &vmin,
             &vmax, &idiag, &iroff);
    });
    EXPECT_EQ(count_lines(out), cs.lines) << cs.nneg;
    EXPECT_EQ(iroff, 0);
    EXPECT_NEAR(vmin, 1 / std::sqrt(2.0), 1e-12) << "only positive volumes count";
    EXPECT_EQ(vmin, vmax);
    if (cs.nneg >= 11) {
      const auto at = out.find("  ## ERROR: VOLTET: ");
      ASSERT_NE(at, std::string::npos) << out;
      EXPECT_EQ(std::stoi(out.substr(at + 19)), cs.nneg);
      EXPECT_NE(out.find("  TOTAL ERRORS OVER "), std::string::npos);
    }
    const std::string loc = dravik::test::capture_stdout([&] {
      voltetloc(&three, &four, &np, &ne, &one, &ne, tets.data(), c.data(), velem.data(), &idiag,
                &iroff);
    });
    EXPECT_EQ(count_lines(loc), cs.lines);
    EXPECT_EQ(iroff, 1);
  }
  // A range of inverted elements only: the extremes keep their incoming values.
  const std::vector<int> bad = {1, 3, 2, 4};
  double vmin = 7, vmax = -7, velem = 0;
  int iroff = 0;
  const int idiag = 0;
  voltet(&three, &four, &four, &np, &one, &one, &one, bad.data(), c.data(), &velem, &vmin, &vmax,
         &idiag, &iroff);
  EXPECT_EQ(vmin, 7);
  EXPECT_EQ(vmax, -7);
}

TEST(Volume, CavityTestTellsRoundingFlatFromInverted) {
  // The fourth vertex 1e-13 off the plane of the others (a plane askew to the axes, so that
  // the products of the expansion are of order 1): positive, yet flat within rounding.
  const double a[3] = {1, 0.2, 0.3}, b[3] = {0.4, 1, 0.1};
  const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  std::vector<double> c = {0, 0, 0, a[0], a[1], a[2], b[0], b[1], b[2]};
  for (int k = 0; k < 3; ++k) c.push_back(0.3 * a[k] + 0.3 * b[k] + 1e-13 * n[k]);
  const std::vector<int> is = {1, 2, 3, 4};
  const int three = 3, four = 4, np = 4, one = 1, zero = 0;
  double velem = 0, vmin = 0;
  int iroff = 0, nneg = 5;
  const double htar2 = 0;
  voltetloc3(&three, &four, &np, &one, &one, &one, is.data(), c.data(), &velem, &iroff, &nneg,
             &vmin, &htar2);
  EXPECT_GT(velem, 0);
  EXPECT_EQ(iroff, 1);
  EXPECT_EQ(nneg, 0);
  EXPECT_EQ(vmin, -1);
  voltetloc3(&three, &four, &np, &one, &one, &zero, is.data(), c.data(), &velem, &iroff, &nneg,
             &vmin, &htar2);
  EXPECT_EQ(iroff, 0);
  EXPECT_EQ(nneg, 0);
  EXPECT_EQ(vmin, -1);

  const auto reg = regular_tet();
  const double high = 0.7;
  voltetloc3(&three, &four, &np, &one, &one, &one, is.data(), reg.data(), &velem, &iroff, &nneg,
             &vmin, &high);
  EXPECT_EQ(iroff, 2);
  EXPECT_NEAR(vmin, 2.0 / 3.0, 1e-12);
  const std::vector<int> inv = {1, 3, 2, 4};
  voltetloc3(&three, &four, &np, &one, &one, &one, inv.data(), reg.data(), &velem, &iroff, &nneg,
             &vmin, &high);
  EXPECT_EQ(iroff, 1);
  EXPECT_EQ(nneg, 1);
}

TEST(Volume, HeightAgainstShortestEdgeAndExtremes) {
  // Element 1 inverted, element 2 a low apex over a unit triangle, element 3 regular.
  auto c = regular_tet();
  for (double x : {0.3, 0.3, 0.01}) c.push_back(x);
  const std::vector<int> tets = {1, 3, 2, 4, 1, 2, 3, 5, 1, 2, 3, 4};
  const int three = 3, four = 4, np = 5, ne = 3, one = 1;
  std::vector<double> velem(3);
  int iroff = 0, nneg = 0;
  double vmin = 0, hmin = 0;
  voltetloc2(&three, &four, &np, &ne, &one, &ne, tets.data(), c.data(), velem.data(), &iroff, &nneg,
             &vmin, &hmin);
  EXPECT_EQ(iroff, 2) << "the last flag raised, though a sound element follows";
  EXPECT_EQ(nneg, 1);
  EXPECT_EQ(vmin, velem[0]);
  EXPECT_NEAR(hmin, 1e-4, 1e-8);
  voltetloc2(&three, &four, &np, &ne, &one, &one, tets.data(), c.data(), velem.data(), &iroff,
             &nneg, &vmin, &hmin);
  EXPECT_EQ(iroff, 1);
  voltetloc2(&three, &four, &np, &ne, &ne, &ne, tets.data(), c.data(), velem.data(), &iroff, &nneg,
             &vmin, &hmin);
  EXPECT_EQ(iroff, 0);
  EXPECT_NEAR(hmin, 2.0 / 3.0, 1e-12);
  voltetloc0(&three, &four, &np, &tets[0], c.data(), &vmin, &hmin, &iroff);
  EXPECT_EQ(iroff, 1);
  EXPECT_EQ(hmin, 0.0);
}

TEST(Volume, NullFaceIsReportedAndTheOthersStillComputed) {
  // Vertices 1, 2, 3 collinear: face 4 has no normal.
  const std::vector<double> c = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 1};
  const int np = 4, is[4] = {1, 2, 3, 4};
  double ledge[18], lnorm[12], feet[12];
  int ierro = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { tetheight(&np, c.data(), is, ledge, lnorm, feet, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, "  ## ERROR: A TET WITH A NULL FACE \n");
  EXPECT_EQ(feet[9], 0.0);
  EXPECT_EQ(feet[10], 0.0);
  EXPECT_EQ(feet[11], 0.0);
  // Face 1 (2, 3, 4): the foot from vertex 1 is its projection on that plane.
  EXPECT_NEAR(feet[0], 0.0, 1e-15);
  EXPECT_NEAR(feet[1], 0.0, 1e-15);
  EXPECT_NEAR(feet[2], 0.0, 1e-15);
}

}  // namespace
