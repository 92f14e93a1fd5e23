// The aligned column drivers on cube.mesh with one face as the wall and one inward normal per
// wall point (height 0.05): after each driver every tetrahedron is positive by determinant and
// passes chkvoi, the volume stays 1, consecutive column points share an edge and the links
// agree with the records; standard input is never read and no dump is written. Also the edge
// selection against brute force and the point report.
#include "core/kernel/layers/layer_forcing/aligned_insertion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "layer_rig.h"

namespace dravik::test {
namespace {

TEST(AlignedColumns, DriversOnTheCubeKeepTheMeshAndTheColumnsSound) {
  Layer l;
  ASSERT_GT(l.nplay, 10);
  const std::string cwd = std::filesystem::current_path();
  const std::string dir = temp_dir();
  std::filesystem::current_path(dir);
  FedStdin in;
  std::string out = capture_stdout([&] { l.drive(false); });
  int first = 0, after = 0;
  EXPECT_EQ(l.faults(first), "") << out;
  size_t passes = 0;
  for (size_t at = out.find(" CURRENT "); at != std::string::npos;
       at = out.find(" CURRENT ", at + 1))
    ++passes;
  EXPECT_EQ(passes, 3u);
  EXPECT_GT(first, l.nplay / 2) << "most normals get their first point";

  out = capture_stdout([&] { l.drive(true); });
  EXPECT_EQ(l.faults(after), "") << out;
  EXPECT_GE(after, first);
  passes = 0;
  for (size_t at = out.find(" CURRENT "); at != std::string::npos;
       at = out.find(" CURRENT ", at + 1))
    ++passes;
  EXPECT_EQ(passes, 6u);
  // Taller targets: the columns grow from their tops.
  std::fill(l.blsiz.begin(), l.blsiz.end(), 0.4);
  out = capture_stdout([&] { l.drive(true); });
  int taller = 0;
  EXPECT_EQ(l.faults(taller), "") << out;
  EXPECT_GT(taller, after);
  EXPECT_EQ(out.find("blinfo"), std::string::npos) << "no report of fixed points";
  EXPECT_EQ(in.rest(), "x\n");
  EXPECT_FALSE(std::filesystem::exists("edgbl.meshb"));
  EXPECT_FALSE(std::filesystem::exists("distmov.meshb"));
  std::filesystem::current_path(cwd);
}

TEST(AlignedColumns, NoLayerPointPrintsZeroPasses) {
  Layer l(false);
  const std::vector<int> intmat = l.k().intmat;
  const std::string out = capture_stdout([&] { l.drive(false); });
  size_t zeros = 0;
  for (size_t at = out.find("0   INSERTED  "); at != std::string::npos;
       at = out.find("0   INSERTED  ", at + 1))
    ++zeros;
  EXPECT_EQ(zeros, 3u) << out;
  size_t overs = 0;
  for (size_t at = out.find(" over "); at != std::string::npos; at = out.find(" over ", at + 1))
    ++overs;
  EXPECT_EQ(overs, 3u) << out;
  EXPECT_EQ(l.k().intmat, intmat);
}

TEST(AlignedColumns, EdgeSelectionTakesTheTwoBestAlignedEdges) {
  Layer l;
  KernelMesh& m = l.k();
  for (int e = m.nelem; e >= 1; --e)
    for (int i = 1; i <= 4; ++i) l.base[m.tet(i, e) - 1] = e;
  const int ip = l.walls[l.walls.size() / 2], inor = l.walls.size() / 2 + 1;
  // A skew direction so that defects differ.
  const double n[3] = {0.3 / 1.1, 0.4 / 1.1, std::sqrt(1 - 0.25 / 1.21)};
  for (int i = 0; i < 3; ++i) l.blnor[3 * (inor - 1) + i] = n[i];
  l.blcob[inor - 1] = 0;
  std::vector<double> defects;
  for (int q = 1; q <= m.npoin; ++q) {
    if (q == ip || !l.joined(ip, q)) continue;
    double e[3], dot = 0;
    for (int i = 0; i < 3; ++i) e[i] = m.xyz(q)[i] - m.xyz(ip)[i];
    const double len = std::hypot(e[0], e[1], e[2]);
    for (int i = 0; i < 3; ++i) dot += e[i] * n[i] / len;
    defects.push_back(std::abs(1 - dot));
  }
  std::sort(defects.begin(), defects.end());
  ASSERT_GE(defects.size(), 2u);
  const int z = 0, four = 4, mpedg = 500, iv = inor;
  int npedg = 0, ismin = 0, iedmin = 0, iemin = 0, ismin0 = 0, iedmin0 = 0, iemin0 = 0;
  double nrmmin = 0, lmin = 0, nrmmin0 = 0, lmin0 = 0, r = 0;
  std::vector<int> pedge(500), pedfr(500), eledg(500);
  seledg(&z, &four, &z, &z, &z, &z, &z, &z, &z, &m.npoin, &m.nelem, &z, &z, m.coord.data(), m.im(),
         m.ev(), m.bf(), &z, &z, &z, &r, &z, l.base.data(), &z, l.c.pmark.data(), l.c.tmark.data(),
         l.c.fmark.data(), &l.c.mark, &r, &r, &r, &r, &z, &z, &r, &r, &r, &r, &z, &z, &z, &z, &z,
         &z, &z, l.bldat.data(), l.blnor.data(), l.blcob.data(), &z, &z, &z, &z, &z, &z, &z, &iv,
         &ip, &inor, &mpedg, &npedg, pedge.data(), pedfr.data(), eledg.data(), &ismin, &iedmin,
         &nrmmin, &lmin, &iemin, &ismin0, &iedmin0, &nrmmin0, &lmin0, &iemin0, &z, &z, &z, &z);
  EXPECT_EQ(npedg, static_cast<int>(defects.size()));
  EXPECT_NEAR(lmin, defects[0], 1e-14);
  EXPECT_NEAR(lmin0, defects[1], 1e-14);
  EXPECT_EQ(pedge[iedmin - 1], ismin);
  EXPECT_NEAR(nrmmin,
              std::hypot(m.xyz(ismin)[0] - m.xyz(ip)[0], m.xyz(ismin)[1] - m.xyz(ip)[1],
                         m.xyz(ismin)[2] - m.xyz(ip)[2]),
              1e-14);
  int n2 = 0;
  for (int i = 1; i <= 4; ++i) n2 += m.tet(i, iemin) == ip || m.tet(i, iemin) == ismin;
  EXPECT_EQ(n2, 2);
}

// A point on the wall's border has a normal along the side surfaces (a boundary normal); where
// the mesh already has an edge exactly along it (the wall's corners, on the cube's edges), the
// first driver takes that edge's far end as the column's first point. Oracle: the edges found
// by brute force over the mesh's tetrahedra.
TEST(AlignedColumns, ABoundaryEdgeAlongABoundaryNormalIsTaken) {
  Layer l;
  KernelMesh& m = l.k();
  std::vector<std::pair<int, int>> along;  // record, far vertex
  for (int iv = 1; iv <= l.nplay; ++iv) {
    const int w = l.walls[iv - 1];
    if (l.blcob[iv - 1] == 0) continue;
    for (int q = 1; q <= m.npoin; ++q) {
      if (q == w || !l.joined(w, q)) continue;
      double e[3], dot = 0;
      for (int i = 0; i < 3; ++i) e[i] = m.xyz(q)[i] - m.xyz(w)[i];
      const double len = std::hypot(e[0], e[1], e[2]);
      for (int i = 0; i < 3; ++i) dot += e[i] * l.inward[i] / len;
      if (std::abs(1 - dot) < 1e-12) along.emplace_back(iv, q);
    }
  }
  ASSERT_GE(along.size(), 4u) << "the wall's four corners";
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(temp_dir());
  const std::string out = capture_stdout([&] { l.drive(false); });
  std::filesystem::current_path(cwd);
  int first = 0;
  EXPECT_EQ(l.faults(first), "") << out;
  for (const auto& [iv, q] : along)
    EXPECT_EQ(l.bldat[l.mldat * (iv - 1) + 3], q) << "record " << iv << "\n" << out;
}

TEST(AlignedColumns, PointReport) {
  // Record 1: point 1 with normals 4 (column 2, 3) and 6 (none); point 5 hangs under a
  // column point whose normal is not in the record.
  const int nldat = 6, nplay = 1, npoin = 6;
  const std::vector<int> bldat = {1, 2, 4, 2, 6, 0};
  const std::vector<int> blprv = {-1, 1, 2, 0, 6, 1};
  const std::vector<int> blnxt = {0, 3, 0, 0, 0, 5};
  struct Case {
    int ip;
    const char* says;
  };
  const Case cases[] = {
      {4, " not in BL"},
      {1, "  blinfo : ip          1 nnor     2 active     1"},
      {3, "  blinfo: ip          3 --> from          1 normal     1 starting with          2"},
      {5, "starting with none"},
  };
  for (const Case& c : cases) {
    const std::string out = capture_stdout(
        [&] { blinfo(&nldat, &nplay, &npoin, bldat.data(), blprv.data(), blnxt.data(), &c.ip); });
    EXPECT_NE(out.find(c.says), std::string::npos) << c.ip << ": " << out;
  }
}

}  // namespace
}  // namespace dravik::test
