// The statistics row of the optimisation-only mode, the box and element-field files, the
// line-point classification by face references, and the retired entries' ends.
#include "core/io/kernel_diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/timer.h"
#include "core/io/optim_statistics.h"
#include "host_jump.h"
#include "tests/core/dumps/dump_readback.h"
#include "work_dir.h"
#include "writer_fixture.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(OptimisationRow, EachCallLeavesItsOwnRowOnly) {
  dravik::test::WorkDir wd;
  writer_test::Record rec;
  const double qua[5] = {0.5, 1e-3, 12.5, 2.0, 3.0}, len[4] = {0.9, 1.1, 0.25, 75.0};
  const int nq = 5, nl = 4;
  int64_t none = 0;
  // Only the first len characters of the name count.
  const std::string first = "first-run", second = "second-runXYZ";
  EXPECT_EQ(dravik_voloptimnoreg(rec.izor(), first.c_str(), &none, &nq, qua, &nl, len,
                                 static_cast<int>(first.size())),
            DRAVIK_WRITE_OK);
  EXPECT_EQ(dravik_voloptimnoreg(rec.izor(), second.c_str(), &none, &nq, qua, &nl, len, 10),
            DRAVIK_WRITE_OK);
  const auto rows = lines_of("dravik_optim_noreg.txt");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0],
            "second-run &  none  &     0.5000 & 1.00e-03 & 12.50 \\% & 2.00e+00 & 3.00e+00 & "
            "9.00e-01 & 1.10e+00 &  0.25 \\% & 75.00 \\% &  {\\color{blue} 0 }\\\\");
  EXPECT_EQ(rows[1], "\\hline");
}

TEST(OptimisationRow, NothingWithoutARecordAndSilentWhenNotCreated) {
  dravik::test::WorkDir wd;
  const double q[5] = {}, l[4] = {};
  const int n5 = 5, n4 = 4;
  int64_t none = 0, zero = 0;
  EXPECT_EQ(dravik_voloptimnoreg(&zero, "x", &none, &n5, q, &n4, l, 1), DRAVIK_WRITE_OK);
  EXPECT_FALSE(std::filesystem::exists("dravik_optim_noreg.txt"));
  // A folder in the way of the file: not created, and nothing printed.
  std::filesystem::create_directory("dravik_optim_noreg.txt");
  writer_test::Record rec;
  int rc = -1;
  const std::string out =
      capture_stdout([&] { rc = dravik_voloptimnoreg(rec.izor(), "x", &none, &n5, q, &n4, l, 1); });
  EXPECT_EQ(rc, DRAVIK_WRITE_NOT_CREATED);
  EXPECT_EQ(out, "");
}

TEST(BoxAndTriangle, ElevenVerticesOneTriangleSixSides) {
  const std::string path = dravik::test::temp_dir() + "/boxtri.meshb";
  std::vector<double> hex;
  for (int k = 0; k < 8; ++k) hex.insert(hex.end(), {double(k), 0.0, 0.0});
  const double a[3] = {1, 1, 1}, b[3] = {2, 2, 2}, c[3] = {3, 3, 3};
  const int dim = 3;
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtboxtri(path.c_str(), &dim, hex.data(), a, b, c, static_cast<int>(path.size())),
              DRAVIK_WRITE_OK);
  });
  const auto back = dump_test::read_back(path);
  EXPECT_EQ(back.order, (std::vector<int>{ZmfVertices, ZmfTriangles, ZmfQuadrilaterals}));
  ASSERT_EQ(back.of(ZmfVertices).size(), 11u);
  EXPECT_EQ(back.of(ZmfVertices)[9], (std::vector<double>{2, 2, 2, 1}));
  EXPECT_EQ(back.of(ZmfTriangles), (dump_test::Rows{{9, 10, 11, 1}}));
  ASSERT_EQ(back.of(ZmfQuadrilaterals).size(), 6u);
  EXPECT_EQ(back.of(ZmfQuadrilaterals)[4], (std::vector<double>{3, 7, 8, 4, 2}));
}

TEST(ElementField, CosineOfTheCentroid) {
  dravik::test::WorkDir wd;
  std::vector<double> xyz = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 2, 2, 2};
  std::vector<int> tets = {1, 2, 3, 4, 2, 3, 4, 5};
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  msh.ndimn = 3;
  msh.nelem = 2;
  msh.coord = reinterpret_cast<kro_double3*>(xyz.data());
  msh.intmat = reinterpret_cast<kro_int4*>(tets.data());
  capture_stdout([&] { EXPECT_EQ(dravik_createsolet(&msh), DRAVIK_WRITE_OK); });
  const auto sol = writer_test::read_sol("soltet.sol");
  ASSERT_EQ(sol.kwd, ZmfSolAtTetrahedra);
  // Centroids (0.5, 0.5, 0.5) and (1, 1, 1): cos(0.5^2 0.5 0.5) and cos(1).
  ASSERT_EQ(sol.values.size(), 2u);
  EXPECT_NEAR(sol.values[0], std::cos(0.0625), 1e-12);
  EXPECT_NEAR(sol.values[1], std::cos(1.0), 1e-12);
}

// Faces (1,2,3) and (2,5,3) of reference 3, (1,3,4) of reference 7.
struct Refs {
  int mpoin = 6, mface = 3;
  std::vector<int> bface = {1, 2, 3, 0, 1, 3, 4, 0, 2, 5, 3, 0};
  std::vector<int> lfasu = {3, 7, 3};
  std::vector<int> lpoib = {1, 2, 3, 4, 5, 6};
  std::vector<int> bconi;
  explicit Refs(int nb) {
    for (int b = 1; b <= nb; ++b) bconi.insert(bconi.end(), {b, 0, 0, 2, 9, 0});
  }
};

TEST(LinePoints, TwoReferencesMakeALinePoint) {
  Refs r(5);
  const int mb = 5;
  const std::string out = capture_stdout([&] {
    c_setbconi4(&r.mpoin, &mb, &r.mface, r.lpoib.data(), r.bface.data(), r.lfasu.data(),
                r.bconi.data());
  });
  std::vector<int> kinds, lines;
  for (int b = 0; b < 5; ++b) {
    kinds.push_back(r.bconi[6 * b + 3]);
    lines.push_back(r.bconi[6 * b + 4]);
  }
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 1, 2, 2}));
  EXPECT_EQ(lines, (std::vector<int>{1, 9, 1, 9, 9}));
  EXPECT_EQ(out,
            "           3 surface points \n           2 points on lines \n"
            "           0 corner points\n");
}

TEST(LinePoints, ABoundaryVertexInNoFaceEndsTheRunWithCodeEight) {
  Refs r(6);
  const int mb = 6;
  int code = -1;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      c_setbconi4(&r.mpoin, &mb, &r.mface, r.lpoib.data(), r.bface.data(), r.lfasu.data(),
                  r.bconi.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR c_setbconi4 : nref 0 iVer 6\n"), std::string::npos) << out;
}

TEST(RetiredEntries, PrintTheirLinesAndEndWithCodeFifteen) {
  const int three = 3, six = 6, ten = 10;
  int nfacr = 0, ierro = 0;
  struct Retired {
    const char* what;
    std::function<void()> call;
    std::string lines;
  };
  const std::vector<Retired> retired = {
      {"getcrossfaces",
       [&] { getcrossfaces(&ten, nullptr, &ten, nullptr, &nfacr, nullptr, &ierro); },
       "  call of getcrossfaces (slfintrsctfa), allocated 56.46 Mo\n This routine is deprecated "
       "\n"},
      {"getcrossfaces2", [&] { getcrossfaces2(&three, &six, &ten, nullptr, nullptr); },
       "  call of blchkoc, allocated 56.46 Mo\n this feature is depreacted ! \n"},
      {"wrtdomainfile",
       [&] {
         wrtdomainfile(&three, &three, &three, &three, &ten, &ten, &ten, nullptr, nullptr, nullptr,
                       nullptr);
       },
       " this function is deprectad \n"}};
  for (const Retired& r : retired) {
    SCOPED_TRACE(r.what);
    int code = -1;
    const std::string out = capture_stdout([&] { code = host_jump(r.call); });
    EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
    EXPECT_EQ(out, r.lines);
  }
}

}  // namespace
