#include "core/input/solution_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/input/mesh_input.h"
#include "core/kernel/metric/estimate/analytic_fields.h"
#include "input_fixture.h"
#include "mesh_fixtures.h"
#include "tests/core/mesh/mesh_input_fixture.h"

namespace {

using namespace dravik::test;

// A record of n vertices on a line, identity numbering, ready for a solution.
struct Points : InputRun {
  explicit Points(int n) : InputRun(100, 10, 10, 10) {
    msh.npoin = n;
    msh.iodim = 3;
    for (int i = 1; i <= n; ++i) {
      msh.lpoin[i - 1] = i;
      msh.coord[i - 1][0] = 0.1 * i;
      msh.coord[i - 1][1] = 0.2;
      msh.coord[i - 1][2] = -0.3;
    }
  }
  int read(std::string* out = nullptr, std::string* err = nullptr) {
    return run_captured([&] { dravik_ReadSol(&par, &msh); }, out, err);
  }
};

std::vector<std::vector<double>> rows(int n, std::vector<double> line) {
  return std::vector<std::vector<double>>(static_cast<size_t>(n), line);
}

TEST(ReadSol, NanInEveryLinePrintsNineErrorsAndEndsWithCode14) {
  const std::string dir = temp_dir();
  write_solution(dir + "/nan.solb", {ZmfSca}, rows(12, {std::numeric_limits<double>::quiet_NaN()}));
  Points p(12);
  InputRun::set(p.par.SolNam, dir + "/nan.solb");
  std::string out, err;
  EXPECT_EQ(p.read(&out, &err), 14);
  EXPECT_EQ(count_of(err, "  ## ERROR: DRAVIK_READSOL: INVALID 1th SOLUTION FOR POINT"), 9) << err;
  EXPECT_EQ(count_of(err, "  -- NO MORE ERROR PRINTED \n"), 1) << err;
  EXPECT_NE(out.find("   % Input " + dir + "/nan.solb sol ndimn=3, netot=1, mpoin=12\n"),
            std::string::npos)
      << out;
}

TEST(ReadSol, FileFailuresEndWithCode14) {
  const std::string dir = temp_dir();
  write_solution(dir + "/short.sol", {ZmfSca}, rows(11, {1.0}));
  write_solution(dir + "/dim2.sol", {ZmfSca}, rows(12, {1.0}), 2);
  const std::map<std::string, std::string> cases = {
      {dir + "/short.sol", "  ## ERROR: WRONG NUMBER OF SOLUTIONS AT VERTICES IN " + dir +
                               "/short.sol, PROVIDED 11 MESH NBR. OF VERTICES 12 \n"},
      {dir + "/dim2.sol", "  ## ERROR: WRONG DIMENSION NUMBER. IGNORED\n"},
      {dir + "/none", ""}};
  for (const auto& [name, message] : cases) {
    Points p(12);
    InputRun::set(p.par.SolNam, name);
    std::string out, err;
    EXPECT_EQ(p.read(&out, &err), 14) << name;
    const std::string none = "  ## ERROR: CANNOT OPEN SOLUTION FILE " + name + ".sol \n";
    if (message.empty()) {
      EXPECT_NE(out.find(none), std::string::npos) << out;
    } else {
      EXPECT_NE(err.find(message), std::string::npos) << err;
    }
  }
}

TEST(ReadSol, WithoutErrorTargetEndsWithCode15AndTheThreeValues) {
  const std::string dir = temp_dir();
  write_solution(dir + "/u.solb", {ZmfSca}, rows(12, {1.0}));
  Points p(12);
  InputRun::set(p.par.SolNam, dir + "/u");
  p.par.nrm = 2;
  p.par.cmp = -1;
  p.par.err = -1;
  std::string out, err;
  EXPECT_EQ(p.read(&out, &err), 15);
  // With the refusal, where errors go.
  EXPECT_NE(err.find("  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE \n"
                     "  RUN dravik with -p -c or -p -err options provided -p 2 -c -1 -err -1\n"),
            std::string::npos)
      << err;
}

TEST(ReadSol, SymmetricMatrixFieldGivesItsNormAndTheMetric) {
  const std::string dir = temp_dir();
  std::vector<std::vector<double>> lines;
  for (int i = 1; i <= 5; ++i) lines.push_back({1.0 * i, 2, 3, 4, 5, 6});
  // The bare name opens the binary file when both forms exist.
  write_solution(dir + "/m.solb", {ZmfSymMat}, lines);
  write_solution(dir + "/m.sol", {ZmfSca}, rows(5, {0.0}));
  Points p(5);
  InputRun::set(p.par.SolNam, dir + "/m");
  p.par.nrm = 2;
  p.par.cmp = 10000;
  ASSERT_EQ(p.read(), 0);
  EXPECT_EQ(p.par.HesTyp, 10);
  EXPECT_EQ(p.msh.netot, 1);
  for (int v = 1; v <= 5; ++v) {
    const double norm = std::sqrt(v * v + 4.0 + 9 + 16 + 25 + 36);
    EXPECT_DOUBLE_EQ(p.msh.unkno[v - 1], norm);
    EXPECT_DOUBLE_EQ(p.msh.field[v - 1], norm);
    const double* m = p.msh.usrmet3[v - 1];
    EXPECT_EQ(std::vector<double>(m, m + 6), (std::vector<double>{1.0 * v, 2, 4, 3, 5, 6}));
  }
}

TEST(ReadSol, LinesOfMoreThanAThousandReals) {
  const std::string dir = temp_dir();
  const std::vector<int> kinds(300, ZmfSymMat);
  std::vector<std::vector<double>> lines(2);
  for (int v = 0; v < 2; ++v)
    for (int k = 0; k < 1800; ++k) lines[v].push_back(v + (k % 6 == 0 ? k / 6 : 0));
  write_solution(dir + "/wide.solb", kinds, lines);
  Points p(2);
  InputRun::set(p.par.SolNam, dir + "/wide.solb");
  p.par.nrm = 2;
  p.par.cmp = 100;
  ASSERT_EQ(p.read(), 0);
  ASSERT_EQ(p.msh.netot, 300);
  for (int v = 0; v < 2; ++v)
    for (int k = 0; k < 300; ++k) {
      // v + k in the first slot, v in the five others.
      const double a = v + k;
      EXPECT_DOUBLE_EQ(p.msh.unkno[300 * v + k], std::sqrt(a * a + 5.0 * v * v)) << v << " " << k;
    }
}

TEST(ReadSol, AnalyticFunctionNeedsATarget) {
  Points p(4);
  p.par.Fun = 14;
  std::string out;
  EXPECT_EQ(p.read(&out), 3);
  EXPECT_NE(out.find("  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE\n"),
            std::string::npos);
  Points q(4);
  q.par.Fun = 14;
  q.par.nrm = 1;
  q.par.err = 0.01;
  ASSERT_EQ(q.read(), 0);
  for (int v = 1; v <= 4; ++v) {
    double f = 0;
    kr_evalfun(&q.par.Fun, q.msh.coord[v - 1], &f);
    EXPECT_DOUBLE_EQ(q.msh.unkno[v - 1], f);
  }
}

// Tetrahedron line k holds the value k. The tetrahedra are reordered at input: every one still
// takes the line it was read from. (A tetrahedron naming a vertex that is not there ends the
// read with code 8, as the host tests show.)
TEST(ReadSol, ElementSolutionLinesFollowTheirTetrahedra) {
  const std::string dir = temp_dir();
  KernelMesh k;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), k), "");
  FileMesh f;
  for (int i = 1; i <= k.npoin; ++i) f.add_vertex(k.xyz(i)[0], k.xyz(i)[1], k.xyz(i)[2]);
  for (int e = 1; e <= k.nelem; ++e)
    f.add(ZmfTetrahedra, {k.tet(1, e), k.tet(2, e), k.tet(3, e), k.tet(4, e), 1});
  for (int t = 1; t <= k.nface; ++t)
    f.add(ZmfTriangles, {k.face(1, t), k.face(2, t), k.face(3, t), k.lfasu[t - 1]});
  f.write(dir, "cut.meshb");
  std::vector<std::vector<double>> lines;
  for (int line = 1; line <= k.nelem; ++line) lines.push_back({1.0 * line});
  write_solution(dir + "/cut.solb", {ZmfSca}, lines, 3, nullptr, nullptr, ZmfSolAtTetrahedra);

  InputRun run;
  InputRun::set(run.par.InpNam, dir + "/cut");
  InputRun::set(run.par.SolNam, dir + "/cut.solb");
  run.par.nrm = 2;
  run.par.cmp = 1000;
  std::string err;
  ASSERT_EQ(run_captured([&] { dravik_ReadMesh(&run.par, &run.msh, 0, nullptr); }, nullptr, &err),
            0)
      << err;
  const DravikMesh& m = run.msh;
  ASSERT_EQ(m.nelem, k.nelem);
  // The expected average at each vertex, from the file's tetrahedra (value = line).
  std::vector<double> sum(m.npoin + 1, 0.0), wsum(m.npoin + 1, 0.0);
  for (int e = 1; e <= k.nelem; ++e) {
    const double v = std::fabs(tet_volume6(k, e)) / 6;
    for (int j = 1; j <= 4; ++j) {
      const int w = m.lpoin[k.tet(j, e) - 1];
      sum[w] += v * e;
      wsum[w] += v;
    }
  }
  for (int w = 1; w <= m.npoin; ++w) EXPECT_NEAR(m.unkno[w - 1], sum[w] / wsum[w], 1e-9) << w;
}

TEST(SetSolOptions, ListsOfAnotherCountKeepTheDefaults) {
  InputRun run;
  run.par.NbrCmpSol = 1;
  run.par.CmpSol = static_cast<double*>(std::malloc(sizeof(double)));
  run.par.CmpSol[0] = 100.0;
  run.par.NbrErrSol = 2;
  run.par.ErrSol = static_cast<double*>(std::malloc(2 * sizeof(double)));
  run.par.ErrSol[0] = 0.5;
  run.par.ErrSol[1] = 0.25;
  std::string err = capture_stderr([&] { dravik_setsoloptions(2, &run.par, &run.msh); });
  EXPECT_EQ(err,
            "  ## WARNING: DRAVIK: -complexity-fields GIVES 1 VALUE(S) FOR 2 SOLUTION FIELD(S): "
            "THE LIST IS IGNORED \n");
  EXPECT_EQ(run.msh.nuref, 2);
  EXPECT_EQ(run.msh.rcref[0], -1.0);
  EXPECT_EQ(run.msh.rcref[1], -1.0);
  EXPECT_EQ(run.msh.reref[0], 0.5);
  EXPECT_EQ(run.msh.reref[1], 0.25);
  EXPECT_EQ(run.msh.luref[1], -2);
  EXPECT_EQ(run.msh.doref[1], 1);
}

// A list longer than the fields gives values to fields the run does not have: the run ends with
// the usage code, naming the list and both counts.
TEST(SetSolOptions, ListsLongerThanTheFieldsEndTheRun) {
  InputRun run;
  run.par.NbrRmaxSol = 2;
  run.par.RmaxSol = static_cast<double*>(std::malloc(2 * sizeof(double)));
  run.par.RmaxSol[0] = 3.0;
  run.par.RmaxSol[1] = 4.0;
  std::string err;
  EXPECT_EQ(run_captured([&] { dravik_setsoloptions(1, &run.par, &run.msh); }, nullptr, &err),
            DRAVIK_EXIT_USAGE);
  EXPECT_EQ(err,
            "  ## ERROR: DRAVIK: -rmax-fields GIVES 2 VALUES FOR 1 SOLUTION FIELD(S): GIVE ONE A "
            "FIELD \n");
}

TEST(ConvSolToScalar, OneScalarPerFieldByKindAndDimension) {
  const double line[] = {3, 4, 0, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    int dim;
    std::vector<int> kinds;
    std::vector<double> expect;
  };
  const Case cases[] = {
      {3, {ZmfSca, ZmfVec}, {3, std::sqrt(16.0 + 0 + 1)}},
      {2, {ZmfVec, ZmfVec}, {5, 1}},
      {2, {ZmfSymMat}, {5}},
      {3, {ZmfSymMat}, {std::sqrt(9.0 + 16 + 0 + 1 + 4 + 4)}},
      {2, {ZmfMat, ZmfSca}, {std::sqrt(9.0 + 16 + 0 + 1), 2}},
  };
  for (const Case& c : cases) {
    std::vector<double> got(c.kinds.size());
    convSoltoScalar(c.dim, static_cast<int>(c.kinds.size()), c.kinds.data(), line, got.data());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_DOUBLE_EQ(got[k], c.expect[k]) << c.dim << k;
  }
}

}  // namespace
