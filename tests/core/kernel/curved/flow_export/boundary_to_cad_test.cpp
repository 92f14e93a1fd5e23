// The unit cube through mesh input, tied to the cube of "dravik.inp.ggen": corners to the CAD
// points at their place, ridge points to the CAD line along their edge, the rest to the
// surface of their first face; then boundary points first and the domain file.
#include "core/kernel/curved/flow_export/boundary_to_cad.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "in_folder.h"
#include "kernel_run.h"
#include "tests/core/io/cube_ggen.h"
#include "tests/core/io/record_file.h"

namespace dravik::test {
namespace {

using P = std::array<double, 3>;

double volume(const P& a, const P& b, const P& c, const P& d) {
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) u[k] = b[k] - a[k], v[k] = c[k] - a[k], w[k] = d[k] - a[k];
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
          u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}

struct Tied : ::testing::Test {
  KernelRun r{2000};
  DravikMesh& m = r.msh;
  std::string out;
  int code = -1;
  // Before the call: coordinates, the kind of each boundary point and its first face's surface.
  std::vector<P> xyz;
  std::vector<int> kind, first_surface;
  std::vector<double> volumes;
  std::string ggen = CubeFile{}.text();

  P at(int ip) const { return {m.coord[ip - 1][0], m.coord[ip - 1][1], m.coord[ip - 1][2]}; }

  void SetUp() override {
    ASSERT_EQ(r.read("cube.mesh", &out), 0) << out;
    for (int ip = 1; ip <= m.npoin; ++ip) xyz.push_back(at(ip));
    for (int ib = 1; ib <= m.nboun; ++ib) kind.push_back(m.bconi[ib - 1][3]);
    first_surface.assign(m.npoin, 0);
    for (int f = m.nface; f >= 1; --f)
      for (int k = 0; k < 3; ++k) first_surface[m.bface[f - 1][k] - 1] = m.lfasu[f - 1];
    for (int e = 0; e < m.nelem; ++e)
      volumes.push_back(
          volume(at(m.intmat[e][0]), at(m.intmat[e][1]), at(m.intmat[e][2]), at(m.intmat[e][3])));
    InFolder in(r.dir);
    std::ofstream("dravik.inp.ggen") << ggen;
    out = capture_stdout([&] {
      code = host_jump([&] {
        kr_mainoutvik(&m.imsh, &m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr,
                      &m.npoin, &m.nboun, &m.nface, &m.nelem, &m.coord[0][0], m.lpoib,
                      &m.bconi[0][0], &m.bconr[0][0], &m.intmat[0][0], &m.esuel[0][0],
                      &m.bface[0][0], &m.fsufa[0][0], m.lfasu, &m.mark, m.pmark, m.fmark, m.tmark,
                      m.lpoin, m.vpoin);
      });
    });
  }
  int count(const std::string& text) const {
    int n = 0;
    for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
    return n;
  }
};

// The CAD corners of the fixture, by number.
P cad_point(int ip) {
  const int k = ip - 1;
  return {double(k % 4 == 1 || k % 4 == 2), double(k % 4 >= 2), double(k >= 4)};
}
const int kLineEnds[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                              {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

TEST_F(Tied, CornersLinesAndSurfacesTakeTheirCadEntities) {
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(count("\n           8  end-points found \n"), 1) << out;
  EXPECT_EQ(count(" nedge           48\n"), 1) << out;
  EXPECT_EQ(count(" ierro            0  iline "), 12) << out;
  EXPECT_EQ(count(" dist   0.00000000000000000     \n"), 8) << out;
  int corners = 0, on_lines = 0, on_surfaces = 0;
  for (int ib = 1; ib <= m.nboun; ++ib) {
    const int* bc = m.bconi[ib - 1];
    // bconi(1) is the new number; the old one is found through lpoin.
    int old = 0;
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (m.lpoin[ip - 1] == bc[0]) old = ip;
    ASSERT_GT(old, 0);
    const P p = xyz[old - 1];
    EXPECT_EQ(bc[0], ib);  // boundary points first, in the order of their records
    if (kind[ib - 1] == 0) {
      ++corners;
      EXPECT_EQ(bc[3], 0);
      EXPECT_EQ(cad_point(bc[4]), p) << ib;
    } else if (kind[ib - 1] == 1) {
      ++on_lines;
      ASSERT_EQ(bc[3], 1) << ib;
      // Oracle: the point lies on the segment between the line's CAD end points.
      const P a = cad_point(kLineEnds[bc[4] - 1][0]), b = cad_point(kLineEnds[bc[4] - 1][1]);
      for (int k = 0; k < 3; ++k) {
        if (a[k] == b[k]) {
          EXPECT_EQ(p[k], a[k]) << ib;
        }
      }
    } else {
      ++on_surfaces;
      EXPECT_EQ(bc[3], 2);
      EXPECT_EQ(bc[4], first_surface[old - 1]) << ib;
    }
  }
  EXPECT_EQ(corners, 8);
  EXPECT_EQ(on_lines, 36);
  EXPECT_EQ(on_surfaces, m.nboun - 44);
  // The renumbering moves points, not elements.
  for (int e = 0; e < m.nelem; ++e)
    EXPECT_NEAR(
        volume(at(m.intmat[e][0]), at(m.intmat[e][1]), at(m.intmat[e][2]), at(m.intmat[e][3])),
        volumes[e], 1e-15);
}

TEST_F(Tied, DomainFileHoldsTheRenumberedMesh) {
  ASSERT_EQ(code, 0) << out;
  InFolder in(r.dir);
  const auto rec = records("dravik.out.domn.0000");
  ASSERT_EQ(rec.size(), 9u);
  EXPECT_EQ(as<int32_t>(rec[0]), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(as<int32_t>(rec[1].substr(0, 12)), (std::vector<int32_t>{390, 141, 129}));
}

// A CAD description that does not match the mesh ends the run with the code of its fault.
struct Mismatched : Tied {
  static std::string variant(int which) {
    CubeFile f;
    if (which == 0) {
      f.lines.replace(f.lines.find("1 1 2 1 2"), 9, "1 1 2 1 7");
    } else {
      f.header = "unit cube\nsecond title\n 3 8 12 5\n";
      f.surfaces.erase(f.surfaces.find("6 1 4 4 9"));
    }
    return f.text();
  }
};
struct NoLineBetweenCorners : Mismatched {
  NoLineBetweenCorners() { ggen = variant(0); }
};
struct FaceOnMissingSurface : Mismatched {
  FaceOnMissingSurface() { ggen = variant(1); }
};

TEST_F(NoLineBetweenCorners, EndsWithTheOperatorCode) {
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_EQ(count(" ## ERROR:  KR_MAINOUTVIK: CASE NOT TREATED TODO  \n"
                  " CANNOT FIND LINE FROM END-POINTS            1\n"),
            1)
      << out;
  InFolder in(r.dir);
  EXPECT_FALSE(std::ifstream("dravik.out.domn.0000").good());
}

TEST_F(FaceOnMissingSurface, EndsWithTheFileCode) {
  EXPECT_EQ(code, DRAVIK_EXIT_IO);
  EXPECT_EQ(count("OUTSIDE 1 TO           5"), 1) << out;
}

}  // namespace
}  // namespace dravik::test
