// The forced layer through the kernel entry on cube.mesh: the floor's points listed with
// targets raised by 0.01 from a copy of the mesh, the displacement file, the colours, the
// measure of the moves that ends the run; and the run ended without a body or a target.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/base/options/option_slots.h"
#include "tests/support/kernel_run.h"
#include "trellio/trellio.h"

namespace forced_layers_test {

namespace {

using dravik::test::KernelRun;

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// cube.mesh read for a run in the forced mode; floor_ref is the reference of its faces z = 0.
struct Forced : KernelRun {
  std::string out;
  int floor_ref = 0;
  Forced() {
    EXPECT_EQ(read("cube.mesh", &out), 0) << out;
    iopt(DRAVIK_IOPT_PREPROCESSING) = 4;
    for (int f = 0; f < msh.nface; ++f) {
      double z = 0;
      for (int j = 0; j < 3; ++j) z += std::fabs(msh.coord[msh.bface[f][j] - 1][2]);
      if (z < 1e-12) floor_ref = msh.lfasu[f];
    }
    EXPECT_GT(floor_ref, 0);
  }
  bool on_floor(int ip) const { return std::fabs(msh.coord[ip - 1][2]) < 1e-12; }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name) << text;
  }
  // A copy of the vertices with the floor raised by dz, as the target mesh.
  void target(const std::string& name, double dz) const {
    const int64_t h = ZmfOpenMesh((dir + "/" + name).c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    ZmfSetKwd(h, ZmfVertices, msh.npoin);
    for (int ip = 1; ip <= msh.npoin; ++ip) {
      const double* x = msh.coord[ip - 1];
      ZmfSetLin(h, ZmfVertices, x[0], x[1], x[2] + (on_floor(ip) ? dz : 0.0), 0);
    }
    ASSERT_EQ(ZmfCloseMesh(h), 1);
  }
  int go() { return run(&out); }
};

// The vector field of a .solb file, three reals a vertex.
std::vector<double> read_vectors(const std::string& path) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return {};
  int nt = 0, siz = 0, typ[8] = {};
  const int64_t n = ZmfStatKwd(h, ZmfSolAtVertices, &nt, &siz, typ);
  std::vector<double> v;
  if (nt == 1 && typ[0] == ZmfVec && siz == 3 && ver >= 2 && ZmfGotoKwd(h, ZmfSolAtVertices) == 1)
    for (int64_t i = 0; i < n; ++i) {
      double s[3];
      if (ZmfGetLin(h, ZmfSolAtVertices, s) != 1) break;
      v.insert(v.end(), s, s + 3);
    }
  ZmfCloseMesh(h);
  return v;
}

TEST(ForcedLayer, FloorPointsGetTheirTargetsAndTheRunEndsAfterTheMeasure) {
  Forced r;
  r.put("body.surf", std::to_string(r.floor_ref) + " 1\n");
  r.target("target.mesh", 0.01);
  r.put("dravik.inp.file", "target.mesh\n");
  // Colours left by an earlier use, which the mode resets.
  for (int ip = 0; ip < r.msh.npoin; ++ip) r.msh.colpoi[ip] = 7;
  for (int ie = 0; ie < r.msh.nelem; ++ie) r.msh.coltet[ie] = 7;
  EXPECT_EQ(r.go(), 3) << r.out;
  for (const char* line :
       {"  FORCE BOUNDARY LAYER MESH ", "  computing distance map from the bodies ",
        " points in layer 1", "  Number of target points read ", " Volume min-max ",
        " Minimal Max-displacement ", " bl-point "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  const std::size_t at = r.out.find(" points in layer 1");
  ASSERT_NE(at, std::string::npos);
  const std::size_t start = r.out.rfind('\n', at) + 1;
  EXPECT_EQ(std::stoi(r.out.substr(start, at - start)), 30) << r.out.substr(start, at - start);
  const std::size_t read_at = r.out.find("  Number of target points read ");
  EXPECT_EQ(std::stoi(r.out.substr(read_at + 31)), 30);
  int floor = 0;
  for (int ip = 1; ip <= r.msh.npoin; ++ip) {
    EXPECT_EQ(r.msh.colpoi[ip - 1], r.on_floor(ip) ? 1 : 0) << ip;
    floor += r.on_floor(ip);
  }
  EXPECT_EQ(floor, 30);
  for (int ie = 0; ie < r.msh.nelem; ++ie) EXPECT_EQ(r.msh.coltet[ie], 0) << ie + 1;
  // The wall distance is the height above the floor.
  for (int ip = 1; ip <= r.msh.npoin; ++ip)
    EXPECT_NEAR(r.msh.dispw[ip - 1], r.msh.coord[ip - 1][2], 1e-12) << ip;
  const std::vector<double> disp = read_vectors(r.dir + "/kesh-disp.solb");
  ASSERT_EQ(disp.size(), 3u * r.msh.npoin);
  for (int ip = 1; ip <= r.msh.npoin; ++ip) {
    EXPECT_EQ(disp[3 * (ip - 1)], 0.0) << ip;
    EXPECT_EQ(disp[3 * (ip - 1) + 1], 0.0) << ip;
    EXPECT_NEAR(disp[3 * (ip - 1) + 2], r.on_floor(ip) ? 0.01 : 0.0, 1e-15) << ip;
  }
  // The distance picture is not asked for at verbosity 1.
  EXPECT_FALSE(exists(r.dir + "/dist.solb"));
}

TEST(ForcedLayer, VerbosityThreeWritesTheDistance) {
  Forced r;
  r.iopt(DRAVIK_IOPT_VERBOSITY) = 3;
  r.put("body.surf", std::to_string(r.floor_ref) + " 1\n");
  r.target("target.mesh", 0.01);
  r.put("dravik.inp.file", "target.mesh\n");
  EXPECT_EQ(r.go(), 3) << r.out;
  EXPECT_TRUE(exists(r.dir + "/dist.solb"));
}

TEST(ForcedLayer, NoBodyEndsTheRunWithCode14) {
  Forced r;
  EXPECT_EQ(r.go(), 14) << r.out;
  for (const char* line :
       {"  ## INFO: KR_MOVBL: NO BODY DEFINED: NO DISTANCE MAP COMPUTED \n",
        "  MODIFY dravik.inp.ggen FILE WITH cad OR CREATE FILE body.surf \n", "  AND RE-RUN \n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_FALSE(exists(r.dir + "/kesh-disp.solb"));
  EXPECT_FALSE(exists(r.dir + "/dist.solb"));
}

TEST(ForcedLayer, NoTargetEndsTheRunWithCode14) {
  Forced r;
  r.put("body.surf", std::to_string(r.floor_ref) + " 1\n");
  r.put("dravik.inp.file", "missing.mesh\n");
  EXPECT_EQ(r.go(), 14) << r.out;
  EXPECT_NE(r.out.find("  ## ERROR: GFREADDISP: CANNOT READ TARGET SURFACE "), std::string::npos)
      << r.out;
  EXPECT_FALSE(exists(r.dir + "/kesh-disp.solb"));
}

}  // namespace
}  // namespace forced_layers_test
