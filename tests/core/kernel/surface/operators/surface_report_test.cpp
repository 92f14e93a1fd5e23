// The surface reports: the quality histogram of one surface (extremes, rows, face list), the
// boundary points no live face holds, and the count of boundary points without germ.
#include "core/kernel/surface/operators/surface_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/fortran_format.h"
#include "surface_fixture.h"

namespace {

using dravik::test::capture_stdout;
namespace ffmt = dravik::ffmt;

constexpr double kTriangle = 3.4641016151377544;  // raw quality of the equilateral triangle

// Faces 1..n on points 1..3, each of quality q(i) (normalised), surface ref(i).
struct Faces {
  std::vector<int> bface, lfasu, lefro;
  std::vector<double> qface;
  int npoin = 3;
  void add(double q, int ref = 1, bool live = true) {
    bface.insert(bface.end(), {live ? 1 : 0, 2, 3, 0});
    lfasu.push_back(ref);
    qface.push_back(q * kTriangle);
  }
  std::string report(int isurf, std::vector<int> front = {}) {
    const int nface = static_cast<int>(lfasu.size()), nefro = static_cast<int>(front.size());
    if (front.empty()) front.push_back(0);
    return capture_stdout([&] {
      histfacquaisurf(&npoin, &nface, nullptr, qface.data(), bface.data(), lfasu.data(), &isurf,
                      &nefro, front.data());
    });
  }
};

std::string row(const char* label, int count, const std::string& percent) {
  return std::string(label) + ffmt::I(count, 15) + "       " + percent + " %\n";
}

TEST(HistFacQuaISurf, OneFaceIsBothExtremesAndAllOfRowOne) {
  Faces f;
  f.add(1.5);
  const std::string out = f.report(1);
  EXPECT_NE(out.find("  -- Surface element quality"), std::string::npos);
  EXPECT_NE(out.find("     Maximum  "), std::string::npos) << out;
  EXPECT_NE(out.find("     Minimum  "), std::string::npos) << out;
  EXPECT_EQ(dravik::test::occurrences(out, " Elem. " + ffmt::I(1, 12)), 2) << out;
  EXPECT_NE(out.find(row("         1  < Q < 2     ", 1, "100.00")), std::string::npos) << out;
  EXPECT_EQ(dravik::test::occurrences(out, " %\n"), 1);
}

TEST(HistFacQuaISurf, RowsByClass) {
  struct Case {
    double q;
    const char* label;
  };
  // Classes are closed above; row 15 keeps the label of row 14; nothing below 0 or past 1e20
  // escapes row 18.
  const std::vector<Case> cases = {
      {2.0, "         1  < Q < 2     "}, {3.0, "         2  < Q < 3     "},
      {50, "        10  < Q < 100   "},  {3e6, "      10^5  < Q < 10^6  "},
      {3e7, "      10^6  < Q < 10^8  "}, {0.0, "      10^9  < Q < 10^10 "},
      {-1, "      10^9  < Q < 10^10 "},  {1e21, "      10^9  < Q < 10^10 "},
      {1e15, "      10^10 < Q         "}};
  for (const Case& c : cases) {
    Faces f;
    f.add(c.q);
    const std::string out = f.report(1);
    EXPECT_NE(out.find(row(c.label, 1, "100.00")), std::string::npos) << c.q << "\n" << out;
    // Row 1 always, even empty.
    if (c.q > 2) {
      EXPECT_NE(out.find(row("         1  < Q < 2     ", 0, "  0.00")), std::string::npos);
    }
  }
}

TEST(HistFacQuaISurf, OnlyLiveFacesOfTheSurfaceOrOfTheList) {
  Faces f;
  f.add(1.5);            // 1
  f.add(4.5, 2);         // 2: another surface
  f.add(9.5, 1, false);  // 3: deleted
  f.add(2.5);            // 4
  EXPECT_EQ(f.report(3), "");
  std::string out = f.report(1);
  EXPECT_NE(out.find(row("         1  < Q < 2     ", 1, " 50.00")), std::string::npos) << out;
  EXPECT_NE(out.find(row("         2  < Q < 3     ", 1, " 50.00")), std::string::npos) << out;
  EXPECT_EQ(dravik::test::occurrences(out, " %\n"), 2);
  out = f.report(1, {2, 3, 4});
  EXPECT_NE(out.find(row("         2  < Q < 3     ", 1, "100.00")), std::string::npos) << out;
  EXPECT_NE(out.find(" Elem. " + ffmt::I(4, 12)), std::string::npos);
  EXPECT_EQ(f.report(1, {2, 3}), "");
}

TEST(SurfaceChecks, DisconnectedBoundaryPointsAndNullGerms) {
  // Two tetrahedra (1,2,3,4) and (2,3,4,5); the faces of the first only, one of them deleted.
  const int nnode = 4, nconi = 6, npoin = 6, nelem = 2;
  std::vector<int> intmat{1, 2, 3, 4, 2, 3, 4, 5};
  std::vector<int> bface{1, 2, 3, 1, 0, 2, 4, 1, 1, 3, 4, 1};
  const int nface = 3;
  // Boundary points 1, 5, 6 (kinds 0, 2, 1); germs of 1 and 6 missing.
  std::vector<int> bconi{1, 0, 0, 0, 0, 0, 5, 0, 0, 2, 0, 9, 6, 0, 0, 1, 0, 0};
  const int nboun = 3;
  std::vector<int> base(npoin, -1), fbase(npoin, -1);
  std::string out = capture_stdout([&] {
    kr_chksrf(&nnode, &nconi, &npoin, &nboun, &nface, bconi.data(), bface.data(), base.data());
  });
  const std::string text = "  ## internal check: boundary point disconnected  from surface ";
  EXPECT_EQ(out, text + ffmt::I(5, 10) + " type " + ffmt::I(2, 3) + "\n" + text + ffmt::I(6, 10) +
                     " type " + ffmt::I(1, 3) + "\n");
  out = capture_stdout([&] {
    kr_chksrf2(&nnode, &nconi, &npoin, &nboun, &nface, &nelem, bconi.data(), bface.data(),
               intmat.data(), base.data(), fbase.data());
  });
  // Point 6 lies on no tetrahedron: not reported.
  EXPECT_EQ(out, text + ffmt::I(5, 10) + " type " + ffmt::I(2, 3) + " but in element " +
                     ffmt::I(2, 12) + " = " + ffmt::I(2, 10) + ffmt::I(3, 10) + ffmt::I(4, 10) +
                     ffmt::I(5, 10) + "\n");
  out = capture_stdout([&] { kr_chkbkge(&nconi, &nboun, bconi.data()); });
  EXPECT_EQ(out, " number of null germs " + ffmt::I(2, 12) + "\n");
}

}  // namespace
