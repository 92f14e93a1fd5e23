// A background read from a file holding the input mesh itself: it gets the ridges and corners
// that mesh input finds on that mesh, so that every boundary vertex is tied to a background
// entity where it stands (part.mesh lists only some of its ridges and none of its corners).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "core/background/background_reader.h"
#include "core/background/boundary_localisation.h"
#include "core/input/mesh_input.h"
#include "parse_helper.h"
#include "tests/core/input/input_fixture.h"

namespace {

using namespace dravik::test;

using Point = std::tuple<double, double, double>;

Point at(const double* x) { return {x[0], x[1], x[2]}; }

struct FileBackground : ::testing::Test {
  std::string dir = temp_dir();
  std::unique_ptr<Record> r;
  InputRun run;
  DravikBackMesh bak;
  DravikOctree oct{};
  std::string out;

  void SetUp() override {
    copy_data("part.mesh", dir);
    r = parse({"-in", dir + "/part"});
    r->p.Verbose = 1;
    std::string err;
    ASSERT_EQ(run_captured([&] { dravik_ReadMesh(&r->p, &run.msh, 0, nullptr); }, nullptr, &err), 0)
        << err;
    dravik_IniBackMsh(&bak);
  }
  void TearDown() override {
    dravik_FreeOctree(&oct);
    dravik_FreeBackMsh(&bak);
  }
  void locate(const std::string& name) {
    InputRun::set(r->p.BakNam, name);
    std::string err;
    const int code = run_captured(
        [&] {
          dravik_ReadBackMsh(&r->p, &bak, &run.msh);
          dravik_locateBak(0, &r->p, &oct, &run.msh, &bak);
        },
        &out, &err);
    ASSERT_EQ(code, 0) << err;
  }
  // Positions of the vertices of each kind of the mesh record (corner, line, surface).
  std::set<Point> input_points(int kind) const {
    std::set<Point> s;
    const DravikMesh& m = run.msh;
    for (int ib = 0; ib < m.nboun; ++ib)
      if ((m.bconi[ib][3] < 1 ? 0 : m.bconi[ib][3]) == kind)
        s.insert(at(m.coord[m.bconi[ib][0] - 1]));
    return s;
  }
  std::set<Point> background_points(int kind) const {
    std::set<Point> s;
    for (int ib = 0; ib < bak.nboub; ++ib)
      if ((bak.bboni[ib][3] < 1 ? 0 : bak.bboni[ib][3]) == kind)
        s.insert(at(bak.coorb[bak.bboni[ib][0] - 1]));
    return s;
  }
};

TEST_F(FileBackground, HasTheCornersAndLinesOfTheInput) {
  locate(dir + "/part.mesh");
  // The corners where three ridges meet or references change, as mesh input finds them.
  EXPECT_EQ(background_points(0), input_points(0));
  EXPECT_EQ(background_points(1), input_points(1));
  EXPECT_EQ(input_points(0).size(), 38u);
}

TEST_F(FileBackground, TiesEveryVertexWhereItStands) {
  locate(dir + "/part.mesh");
  for (const char* failure : {"kr_prjpoin", "kr_prjsurf"})
    EXPECT_EQ(out.find(failure), std::string::npos) << out;
  for (const char* zero : {"  Maximal distance corners to corners    0.000000e+00 \n",
                           "  Maximal distance lines   to lines      0.000000e+00 \n",
                           "  Maximal distance to background surface 0 \n"})
    EXPECT_NE(out.find(zero), std::string::npos) << out;
  const DravikMesh& m = run.msh;
  for (int ib = 0; ib < m.nboun; ++ib) {
    const int* row = m.bconi[ib];
    SCOPED_TRACE("vertex " + std::to_string(row[0]) + " kind " + std::to_string(row[3]));
    ASSERT_GE(row[1], 1);
    const double* x = m.coord[row[0] - 1];
    if (row[3] < 1) {
      EXPECT_EQ(at(bak.coorb[row[1] - 1]), at(x));
    } else if (row[3] == 1) {
      // On its background edge: the two ends and the vertex in line, the vertex between them.
      ASSERT_GE(row[2], 1);
      const double* a = bak.coorb[bak.inpoeb[row[2] - 1][0] - 1];
      const double* b = bak.coorb[bak.inpoeb[row[2] - 1][1] - 1];
      double ab = 0, ax = 0, along = 0;
      for (int k = 0; k < 3; ++k) {
        ab += (b[k] - a[k]) * (b[k] - a[k]);
        ax += (x[k] - a[k]) * (x[k] - a[k]);
        along += (x[k] - a[k]) * (b[k] - a[k]);
      }
      EXPECT_NEAR(along * along, ax * ab, 1e-12 * ab * ab);
      EXPECT_GE(along, -1e-12);
      EXPECT_LE(along, ab * (1 + 1e-12));
    }
  }
}

// With ridge detection off the background keeps only the ridges its file lists, as the input
// would.
TEST_F(FileBackground, RidgeDetectionFollowsItsOption) {
  r->p.RdgSrf = 0;
  locate(dir + "/part.mesh");
  EXPECT_LT(background_points(1).size(), input_points(1).size());
}

}  // namespace
