#include "core/input/final_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/background/background_record.h"
#include "core/input/mesh_input.h"
#include "core/input/preprocessing.h"
#include "core/input/quality_entries.h"
#include "core/kernel/base/options/option_slots.h"
#include "input_fixture.h"
#include "mesh_fixtures.h"
#include "tests/core/mesh/mesh_input_fixture.h"

namespace {

using namespace dravik::test;

double field(const double* x) { return x[0] + 2 * x[1] + 3 * x[2]; }

// cube.mesh read from a folder of its own.
struct Cube : InputRun {
  std::string dir = temp_dir();
  int code = -1;
  std::string out, err;
  explicit Cube(const std::function<void(DravikParser&)>& options = nullptr) {
    copy_data("cube.mesh", dir);
    set(par.InpNam, dir + "/cube");
    if (options) options(par);
    code = run_captured([&] { dravik_ReadMesh(&par, &msh, 0, nullptr); }, &out, &err);
  }
};

// The linear field at the vertices of cube.mesh, in the file's order.
std::vector<std::vector<double>> linear_field() {
  KernelMesh k;
  EXPECT_EQ(read_mesh(data_path("cube.mesh"), k), "");
  std::vector<std::vector<double>> lines;
  for (int i = 1; i <= k.npoin; ++i) lines.push_back({field(k.xyz(i))});
  return lines;
}

TEST(ItpSolution, CarriesALinearFieldOverWithItsTimeAndIterations) {
  Cube c;
  ASSERT_EQ(c.code, 0) << c.err;
  ASSERT_EQ(run_captured([&] { dravik_setBakVol(&c.par, &c.msh, nullptr); }), 0);
  const double time = 2.5;
  const int iter = 7;
  write_solution(c.dir + "/state.solb", {ZmfSca}, linear_field(), 3, &time, &iter);
  write_solution(c.dir + "/plain.sol", {ZmfSca}, linear_field());
  std::string out;
  ASSERT_EQ(
      run_captured([&] { dravik_ItpSolution((c.dir + "/state.solb").c_str(), &c.msh); }, &out), 0)
      << out;
  ASSERT_EQ(run_captured([&] { dravik_ItpSolution((c.dir + "/plain.sol").c_str(), &c.msh); }), 0);

  const SolLines s = read_solution(c.dir + "/state.itp.solb");
  ASSERT_TRUE(s.ok);
  ASSERT_EQ(s.lines.size(), 141u);
  for (int v = 1; v <= 141; ++v) EXPECT_NEAR(s.lines[v - 1][0], field(c.msh.coord[v - 1]), 1e-12);
  EXPECT_EQ(s.time, 2.5);
  EXPECT_EQ(s.iter, 7);
  const SolLines p = read_solution(c.dir + "/plain.itp.sol");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.lines.size(), 141u);
  EXPECT_EQ(p.time, 0.0);
  EXPECT_EQ(p.iter, 0);
}

TEST(ItpSolution, AFileOfAnotherVertexCountEndsWithCode14) {
  Cube c;
  ASSERT_EQ(c.code, 0) << c.err;
  ASSERT_EQ(run_captured([&] { dravik_setBakVol(&c.par, &c.msh, nullptr); }), 0);
  auto lines = linear_field();
  lines.pop_back();
  write_solution(c.dir + "/short.solb", {ZmfSca}, lines);
  // Built outside the jump, which skips the destructors of what the lambda makes.
  const std::string name = c.dir + "/short.solb";
  std::string out;
  EXPECT_EQ(run_captured([&] { dravik_ItpSolution(name.c_str(), &c.msh); }, &out), 14);
  EXPECT_NE(out.find("  ## ERROR: ZMFREADSOL: WRONG NUMBER OF POINTS 140 141\n"), std::string::npos)
      << out;
}

TEST(IoPost, AnOutputThatCannotBeWrittenEndsWithCode14) {
  Cube c;
  ASSERT_EQ(c.code, 0) << c.err;
  const std::string name = c.dir + "/missing/out.meshb";
  EXPECT_EQ(run_captured([&] { dravik_iopost(name.c_str(), nullptr, &c.msh); }), 14);
}

// A prism layer kept apart under two tetrahedra: the output merges it back, the adapted part
// goes beside it, and the interpolated solution lists the hybrid vertices first.
TEST(IoPost, HybridPartIsMergedAndTheSolutionFollowsTheMergedNumbering) {
  const std::string dir = temp_dir();
  const FileMesh layer = prism_layer();
  layer.write(dir, "layer.mesh");
  InputRun run;
  InputRun::set(run.par.InpNam, dir + "/layer");
  std::string err;
  ASSERT_EQ(run_captured([&] { dravik_ReadMesh(&run.par, &run.msh, 0, nullptr); }, nullptr, &err),
            0)
      << err;
  DravikMesh& m = run.msh;
  ASSERT_EQ(m.npohy, 8);
  ASSERT_EQ(run_captured([&] { dravik_setBakVol(&run.par, &m, nullptr); }), 0);
  std::vector<std::vector<double>> lines;
  for (int i = 0; i < layer.nv(); ++i) lines.push_back({field(&layer.xyz[3 * i])});
  write_solution(dir + "/u.solb", {ZmfSca}, lines);

  const std::string out = dir + "/out.meshb";
  ASSERT_EQ(run_captured([&] { dravik_iopost(out.c_str(), (dir + "/u.solb").c_str(), &m); },
                         nullptr, &err),
            0)
      << err;
  for (const char* f : {"/out.meshb", "/out.part.meshb", "/out.part.solb"})
    EXPECT_TRUE(exists(dir + f)) << f;
  EXPECT_FALSE(exists(dir + "/tmp_part.meshb"));
  // Line k holds the field at vertex k of the merged mesh, the hybrid vertices first (the prism
  // bottom vertices, left in no element of the adapted part, are not compared).
  KernelMesh merged;
  ASSERT_EQ(read_mesh(out, merged), "");
  const SolLines s = read_solution(dir + "/u.itp.solb");
  ASSERT_EQ(static_cast<int>(s.lines.size()), merged.npoin);
  std::vector<bool> used(merged.npoin + 1, false);
  for (int k = 1; k <= 8; ++k) used[k] = true;
  for (int e = 1; e <= merged.nelem; ++e)
    for (int j = 1; j <= 4; ++j) used[merged.tet(j, e)] = true;
  for (int k = 1; k <= merged.npoin; ++k) {
    if (!used[k]) continue;
    EXPECT_NEAR(s.lines[k - 1][0], field(merged.xyz(k)), 1e-12) << k;
  }
  for (int k = 1; k <= 8; ++k)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(merged.xyz(k)[j], m.coohy[k - 1][j]);
}

// ---- preprocessing -----------------------------------------------------------------------

TEST(Prepo, WritesTheBackgroundAndTheOutputThenEndsWithCode3) {
  std::string out_name;
  Cube c([&](DravikParser& p) {
    p.Prepo = 1;
    out_name = temp_dir() + "/out.meshb";
    InputRun::set(p.OutNam, out_name);
  });
  ASSERT_EQ(c.code, 3) << c.err;
  const std::string stem = out_name.substr(0, out_name.size() - 6);
  for (const char* ext : {".back.meshb", ".back.solb", ".meshb", ".solb"})
    EXPECT_TRUE(exists(stem + ext)) << ext;
  EXPECT_EQ(c.msh.coord, nullptr);
  EXPECT_EQ(c.par.InpNam, nullptr);
  EXPECT_EQ(c.par.OutNam, nullptr);

  const std::string back = stem + ".back.meshb";
  EXPECT_EQ(int_lines(back, ZmfVertices, 1).size(), 129u);
  EXPECT_EQ(int_lines(back, ZmfTriangles, 4).size(), 254u);
  EXPECT_EQ(int_lines(back, ZmfEdges, 3).size(), 48u);
  EXPECT_EQ(int_lines(back, ZmfCorners, 1).size(), 8u);
  EXPECT_EQ(int_lines(back, ZmfNormalAtVertices, 2).size(), 129u);
  EXPECT_EQ(read_solution(stem + ".back.solb").lines.size(), 129u);
}

// The gradation a run reports: its factor, law, sweeps and growth a sweep ("Mesh-Gradation"
// line); false when it reports none.
bool reported_gradation(const std::string& out, double* hgra, int* law, int* niter, double* fac) {
  const size_t at = out.find("  Mesh-Gradation ");
  return at != std::string::npos &&
         std::sscanf(out.c_str() + at, " Mesh-Gradation %lf law %d iter. max. %d fac. %lf", hgra,
                     law, niter, fac) == 4;
}

// -hgrad grades the metric of the preprocessing road with the gradation the adaptation loop
// runs, as the kernel option block hands it to the loop.
TEST(Prepo, GradesAsTheAdaptationLoopDoes) {
  Cube adapt([](DravikParser& p) { p.hgra = 1.3; });
  ASSERT_EQ(adapt.code, 0) << adapt.err;
  const double* dopt = adapt.msh.dopt;
  const int* iopt = adapt.msh.iopt;
  Cube pre([](DravikParser& p) {
    p.Prepo = 1;
    p.hgra = 1.3;
    InputRun::set(p.OutNam, temp_dir() + "/out.meshb");
  });
  ASSERT_EQ(pre.code, 3) << pre.err;
  double hgra = 0, fac = 0;
  int law = 0, niter = 0;
  ASSERT_TRUE(reported_gradation(pre.out, &hgra, &law, &niter, &fac)) << pre.out;
  EXPECT_EQ(hgra, dopt[DRAVIK_DOPT_GRADATION - 1]);
  EXPECT_EQ(law, iopt[DRAVIK_IOPT_GRADATION_LAW - 1]);
  EXPECT_EQ(niter, iopt[DRAVIK_IOPT_GRADATION_SWEEPS - 1]);
  EXPECT_NEAR(fac, dopt[DRAVIK_DOPT_GRADATION_FACTOR - 1], 1e-15);
}

TEST(Prepo, BackgroundNames) {
  struct Case {
    const char *out, *inp, *mesh, *met;
  };
  const Case cases[] = {{"out.meshb", "in.mesh", "out.back.meshb", "out.back.solb"},
                        {"out.mesh", "in.meshb", "out.back.mesh", "out.back.sol"},
                        {"out", "in.mesh", "in.back.mesh", "in.back.sol"},
                        {nullptr, "in.meshb", "in.back.meshb", "in.back.solb"},
                        {"out", "in", "in.back.meshb", "in.back.solb"}};
  for (const Case& c : cases) {
    std::string mesh, met;
    dravik::detail::background_names(c.out, c.inp, mesh, met);
    EXPECT_EQ(mesh, c.mesh);
    EXPECT_EQ(met, c.met);
  }
}

// ---- single-task entries -----------------------------------------------------------------

TEST(Quality, WritesBothQualityFilesAndEndsWithCode3) {
  Cube c;
  ASSERT_EQ(c.code, 0) << c.err;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(c.dir.c_str()), 0);
  const int code = run_captured([&] { dravik_Quality(&c.msh, &c.msh.usrmet1[0][0]); });
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(read_solution(c.dir + "/quality.tri.solb", ZmfSolAtTriangles).lines.size(), 254u);
  EXPECT_EQ(read_solution(c.dir + "/quality.tet.solb", ZmfSolAtTetrahedra).lines.size(), 390u);
  EXPECT_EQ(run_captured([&] { dravik_Quality(nullptr, nullptr); }), 0);
}

TEST(PrepoBL, BuildsTheVertexElementListsRunsTheLayerMetricThenEnds) {
  Cube c;
  ASSERT_EQ(c.code, 0) << c.err;
  std::string out;
  EXPECT_EQ(run_captured([&] { dravik_PrepoBL(&c.par, "x", &c.msh); }, &out), 3);
  EXPECT_NE(out.find("  --- BL-METRIC BACKGROUND MESH/METRIC "), std::string::npos) << out;
  EXPECT_EQ(c.msh.mesup, 4 * 390);
  ASSERT_NE(c.msh.esup1, nullptr);
  // Each vertex lists exactly the tetrahedra that hold it.
  const DravikMesh& m = c.msh;
  for (int v = 1; v <= m.npoin; ++v) {
    int held = 0;
    for (int e = 0; e < m.nelem; ++e)
      for (int j = 0; j < 4; ++j) held += m.intmat[e][j] == v;
    EXPECT_EQ(m.esup2[v] - m.esup2[v - 1], held) << v;
  }
}

}  // namespace
