// The kernel-callable mesh, solution, direction and displacement readers.
#include "core/io/kernel_readers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "tests/core/io/sol_fixture.h"
#include "tests/core/io/work_dir.h"
#include "trellio/trellio.h"

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::WorkDir;
using dravik::test::write_sol;

namespace {


// nv vertices (i, 10 i, 100 i), one tetrahedron, one triangle, in dimension dim.
void write_mesh(const std::string& path, int nv, int dim = 3) {
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, dim);
  ASSERT_NE(h, 0) << path;
  ZmfSetKwd(h, ZmfVertices, nv);
  for (int i = 1; i <= nv; ++i) {
    if (dim == 3)
      ZmfSetLin(h, ZmfVertices, 1.0 * i, 10.0 * i, 100.0 * i, 0);
    else
      ZmfSetLin(h, ZmfVertices, 1.0 * i, 10.0 * i, 0);
  }
  if (dim == 3 && nv >= 4) {
    ZmfSetKwd(h, ZmfTetrahedra, 1);
    ZmfSetLin(h, ZmfTetrahedra, 1, 2, 3, 4, 0);
    ZmfSetKwd(h, ZmfTriangles, 1);
    ZmfSetLin(h, ZmfTriangles, 1, 2, 3, 7);
  }
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

void redirect_to(const std::string& mesh) { std::ofstream("dravik.inp.file") << mesh << "\n"; }

TEST(KernelReaders, MeshNameRuleTriesMeshbThenMesh) {
  WorkDir wd;
  ASSERT_TRUE(wd.entered());
  write_mesh("box.mesh", 5);
  write_mesh("box.meshb", 6);
  int nv = 0, ne = 0, nf = 0, ok = 0;
  zmfmeshsize("box", &nv, &ne, &nf, &ok, 3);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(nv, 6);
  zmfmeshsize("box.mesh", &nv, &ne, &nf, &ok, 8);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(nv, 5);
  std::remove("box.meshb");
  zmfmeshsize("box", &nv, &ne, &nf, &ok, 3);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(nv, 5);
  EXPECT_EQ(ne, 1);
  EXPECT_EQ(nf, 1);

  int ndimn = 3, mpoin = 5, melem = 1, mface = 1;
  std::vector<double> coord(15);
  std::vector<int> intmat(4), bface(4, -1), lfasu(1);
  zmfreadmesh("box", &ndimn, &mpoin, &melem, &mface, coord.data(), intmat.data(), bface.data(),
              lfasu.data(), &ok, 3);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(coord[14], 500.0);
  EXPECT_EQ(intmat, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(bface, (std::vector<int>{1, 2, 3, -1}));
  EXPECT_EQ(lfasu[0], 7);
}

TEST(KernelReaders, FlatMeshRefused) {
  WorkDir wd;
  write_mesh("flat.meshb", 4, 2);
  int nv = 0, ne = 0, nf = 0, ok = 1;
  const std::string err = capture_stderr([&] { zmfmeshsize("flat", &nv, &ne, &nf, &ok, 4); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(err, "  ## ERROR: ZMFREADMESH: WRONG DIMENSION NUMBER. IGNORED, 2\n");
}

TEST(KernelReaders, DirectionsRenumbered) {
  WorkDir wd;
  write_sol("dir.solb", 2, 3, {ZmfSymMat}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  std::vector<int> lpnew{2, 1};
  std::vector<double> dir(12, 0.0);
  int ndimn = 3, mpoin = 2, ok = 0;
  const std::string out = capture_stdout(
      [&] { zmfreaddirname2("dir", &ndimn, &mpoin, lpnew.data(), dir.data(), &ok, 3); });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(dir, (std::vector<double>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(out, "  % dir.solb OPENED netot=6, npoin=2\n");
}

// Lines shorter than six reals used to be read as six, past the line buffer.
TEST(KernelReaders, DirectionsRefuseShortLinesAndBadCounts) {
  struct Case {
    const char* what;
    std::vector<int> types;
    std::vector<std::vector<double>> lines;
    std::vector<int> lpnew;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"vector line",
       {ZmfVec},
       {{1, 2, 3}, {4, 5, 6}},
       {1, 2},
       "  ## ERROR: ZMFREADDIR2: TOO FEW VALUES PER LINE 3 (6 NEEDED)\n"},
      {"scalar line",
       {ZmfSca},
       {{1}, {2}},
       {1, 2},
       "  ## ERROR: ZMFREADDIR2: TOO FEW VALUES PER LINE 1 (6 NEEDED)\n"},
      {"count",
       {ZmfSymMat},
       {{1, 2, 3, 4, 5, 6}},
       {1, 2},
       "  ## ERROR: ZMFREADDIR2: WRONG NUMBER OF POINTS 1 2\n"},
      {"renumbering",
       {ZmfSymMat},
       {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
       {1, 3},
       "  ## ERROR: ZMFREADDIR2: INVALID VERTEX NUMBER 3 AT LINE 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir wd;
    write_sol("d.sol", 2, 3, c.types, c.lines);
    std::vector<double> dir(12, -1.0);
    int ndimn = 3, mpoin = 2, ok = 1;
    std::vector<int> lpnew = c.lpnew;
    const std::string out = capture_stdout(
        [&] { zmfreaddirname2("d", &ndimn, &mpoin, lpnew.data(), dir.data(), &ok, 1); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(dir, std::vector<double>(12, -1.0));
  }
}

TEST(KernelReaders, DisplacementsAppendedInVertexOrder) {
  WorkDir wd;
  write_mesh("disp.meshb", 6);
  redirect_to("disp.meshb");
  int mpoin = 6, mlnor = 3, nlnor = 1, ok = 0;
  std::vector<int> ledg1{0, 1, 0, 0, 4, 0};
  std::vector<int> bldat(9 * 4, 0);
  std::vector<double> blnor(9, -1.0);
  zmfreaddisp(&mpoin, ledg1.data(), bldat.data(), &mlnor, &nlnor, blnor.data(), &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(nlnor, 3);
  EXPECT_EQ(bldat[2], 1);
  EXPECT_EQ(bldat[3], 2);
  EXPECT_EQ(bldat[27 + 2], 1);
  EXPECT_EQ(bldat[27 + 3], 3);
  EXPECT_EQ(blnor, (std::vector<double>{-1, -1, -1, 2, 20, 200, 5, 50, 500}));
}

// A target mesh with more vertices than the mesh: the extra ones name no layer point and are
// not read, even where the caller's list would seem to go on.
TEST(KernelReaders, DisplacementsIgnoreTargetVerticesBeyondTheMesh) {
  WorkDir wd;
  write_mesh("d.meshb", 8);
  redirect_to("d.meshb");
  int mpoin = 6, mlnor = 9, nlnor = 0, ok = 0;
  // One entry past mpoin that a reader must not take for vertex 7's layer point.
  std::vector<int> ledg1{0, 1, 0, 0, 2, 0, 3};
  std::vector<int> bldat(9 * 3, 0);
  std::vector<double> blnor(3 * 9, -1.0);
  const std::string out = capture_stdout(
      [&] { zmfreaddisp(&mpoin, ledg1.data(), bldat.data(), &mlnor, &nlnor, blnor.data(), &ok); });
  EXPECT_EQ(ok, 1) << out;
  EXPECT_EQ(nlnor, 2);
  EXPECT_EQ(bldat[9 + 3], 2);
  EXPECT_EQ(bldat[18 + 2], 0);
  EXPECT_EQ(bldat[18 + 3], 0);
  EXPECT_EQ(std::vector<double>(blnor.begin(), blnor.begin() + 7),
            (std::vector<double>{2, 20, 200, 5, 50, 500, -1}));
}

// Records of the forced mode: eight integers each.
TEST(KernelReaders, DisplacementsInRecordsOfEight) {
  WorkDir wd;
  write_mesh("d.meshb", 6);
  redirect_to("d.meshb");
  int mpoin = 6, mlnor = 3, nlnor = 0, ok = 0;
  std::vector<int> ledg1{0, 1, 0, 0, 2, 0};
  std::vector<int> bldat(8 * 2, 0);
  std::vector<double> blnor(9, -1.0);
  capture_stdout([&] {
    dravik::detail::read_displacements(&mpoin, ledg1.data(), bldat.data(), 8, &mlnor, &nlnor,
                                       blnor.data(), &ok);
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(bldat, (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0}));
}

// The count of vectors used to pass mlnor unchecked.
TEST(KernelReaders, DisplacementsRefuseOverflow) {
  struct Case {
    const char* what;
    int file_vertices, mpoin, mlnor, nlnor;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"vectors", 6, 6, 2, 1, "  ## ERROR: ZMFREADDISP: TOO MANY DISPLACEMENTS 3 2\n"},
      {"vectors full", 6, 6, 0, 0, "  ## ERROR: ZMFREADDISP: TOO MANY DISPLACEMENTS 2 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir wd;
    write_mesh("d.meshb", c.file_vertices);
    redirect_to("d.meshb");
    int mpoin = c.mpoin, mlnor = c.mlnor, nlnor = c.nlnor, ok = 1;
    // Sized exactly to the caller's capacities, so a write past them shows under the sanitizer.
    std::vector<int> ledg1(c.mpoin, 0);
    ledg1[1] = 1;
    ledg1[4] = 2;
    std::vector<int> bldat(9 * 2, 0);
    std::vector<double> blnor(3 * static_cast<size_t>(c.mlnor) + 1, -1.0);
    const std::string out = capture_stdout([&] {
      zmfreaddisp(&mpoin, ledg1.data(), bldat.data(), &mlnor, &nlnor, blnor.data(), &ok);
    });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(nlnor, c.nlnor);
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(bldat, std::vector<int>(18, 0));
  }
}

TEST(KernelReaders, DisplacementsWithoutRedirectFile) {
  WorkDir wd;
  int mpoin = 1, mlnor = 1, nlnor = 0, ok = 1, ledg1 = 0, bldat[9] = {};
  double blnor[3] = {};
  const std::string out =
      capture_stdout([&] { zmfreaddisp(&mpoin, &ledg1, bldat, &mlnor, &nlnor, blnor, &ok); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(out, "  ## ERROR: CANNOT OPEN FILE dravik.inp.file IN ZMFREADDISP\n");
}

TEST(KernelReaders, IntegerSolutionTruncated) {
  WorkDir wd;
  write_sol("ref.solb", 2, 3, {ZmfSca}, {{3.9}, {-2.7}, {7}});
  std::vector<int> unkno(3, 0);
  int ndimn = 3, npoin = 3, ierro = 1;
  capture_stdout([&] { zmfredsoli("ref.solb", &ndimn, &npoin, unkno.data(), &ierro, 8); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(unkno, (std::vector<int>{3, -2, 7}));
  npoin = 2;
  capture_stdout([&] { zmfredsoli("ref.solb", &ndimn, &npoin, unkno.data(), &ierro, 8); });
  EXPECT_EQ(ierro, 1);
  ndimn = 2;
  npoin = 3;
  zmfredsoli("ref.solb", &ndimn, &npoin, unkno.data(), &ierro, 8);
  EXPECT_EQ(ierro, 1);
}

TEST(KernelReaders, NumberedSolution) {
  struct Case {
    int ite;
    const char* file;
  };
  for (const Case& c : std::vector<Case>{{12, "u.12.solb"}, {0, "u.0.solb"}, {3, "u.3.solb"}}) {
    SCOPED_TRACE(c.file);
    WorkDir wd;
    write_sol(c.file, 2, 3, {ZmfVec}, {{1, 2, 3}, {4, 5, 6}});
    std::vector<double> unkno(6, 0.0);
    int ndimn = 3, ite = c.ite, netot = 3, mpoin = 2, ok = 0;
    const std::string name = "uvw";
    capture_stdout(
        [&] { zmfreadsol(name.c_str(), &ndimn, &ite, &netot, &mpoin, unkno.data(), &ok, 1); });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(unkno, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    netot = 2;
    const std::string out = capture_stdout(
        [&] { zmfreadsol(name.c_str(), &ndimn, &ite, &netot, &mpoin, unkno.data(), &ok, 1); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(out, "  ## ERROR: ZMFREADSOL: WRONG NUMBER OF SOLUTION FIELDS 3 2\n");
  }
}

}  // namespace
