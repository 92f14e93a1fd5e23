// The metric mode run as a user runs it: the metric file it writes, read back and measured by
// brute force, its refusals with their statuses, and the metric file reader.
#include "ruzarezo/tool/metric_driver.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "tool_run.h"

namespace {

using namespace ruzarezo_test;

class MetricMode : public ToolRun {};

TEST_F(MetricMode, SquareFunctionAtComplexity) {
  write_square_2d(at("sq.meshb"));
  const Result r = run("-in sq.meshb -fun 3 -pk 2 -c 5000");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  Complexity                   5000 \n"), std::string::npos);
  EXPECT_NE(r.out.find("\n  % sq.o.met.solb CREATED \n"), std::string::npos);
  const Field f = read_field(at("sq.o.met.solb"), ZmfSolAtVertices);
  ASSERT_EQ(f.rec.size(), 145u);
  EXPECT_EQ(f.typ0, ZmfSymMat);
  for (const auto& m : f.rec) EXPECT_TRUE(positive_definite(m));
  const Mesh sq = read_mesh(at("sq.meshb"), ZmfTriangles, 3);
  EXPECT_NEAR(complexity(sq, f.rec), 5000, 1e-6 * 5000);
  // Function 3 is symmetric in x and y: the field too, vertex for mirrored vertex.
  // No file the run was not asked for.
  EXPECT_EQ(files(), (std::set<std::string>{"sq.meshb", "sq.o.met.solb"}));
}

TEST_F(MetricMode, CubeFileOrderAndReader) {
  copy_data("cube.mesh");
  const Result r = run("-in cube.mesh -fun 5 -pk 2 -c 10000 -out cm.sol");
  ASSERT_EQ(r.status, 0) << r.out;
  const Field f = read_field(at("cm.sol"), ZmfSolAtVertices);
  ASSERT_EQ(f.rec.size(), 141u);
  std::vector<double> met(6 * 141);
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(gpk_loadMetTab3(const_cast<char*>(at("cm.sol").c_str()), 141, met.data()), 1);
  });
  std::vector<std::vector<double>> packed;
  for (int v = 0; v < 141; ++v) {
    const std::vector<double>& file = f.rec[v];
    const double* m = &met[6 * v];
    EXPECT_EQ(m[0], file[0]);
    EXPECT_EQ(m[1], file[1]);
    EXPECT_EQ(m[2], file[3]);
    EXPECT_EQ(m[3], file[2]);
    EXPECT_EQ(m[4], file[4]);
    EXPECT_EQ(m[5], file[5]);
    packed.emplace_back(m, m + 6);
    EXPECT_TRUE(positive_definite(packed.back())) << v;
  }
  const Mesh cube = read_mesh(at("cube.mesh"), ZmfTetrahedra, 4);
  EXPECT_NEAR(complexity(cube, packed), 10000, 1e-6 * 10000);
}

TEST(MetricReader, CubeSolution) {
  std::vector<double> met(6 * 141);
  const std::string name = dravik::test::data_path("cube.sol");
  std::string out = dravik::test::capture_stdout(
      [&] { EXPECT_EQ(gpk_loadMetTab3(const_cast<char*>(name.c_str()), 141, met.data()), 1); });
  EXPECT_EQ(out, "  % " + name + " OPENED\n");
  const double first[6] = {11.2623703087, 0, 0, 100, 0, 100};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(met[i], first[i]);
  std::string err = dravik::test::capture_stderr([&] {
    dravik::test::capture_stdout([&] {
      EXPECT_EQ(dravik::catch_exit(
                    [&] { gpk_loadMetTab3(const_cast<char*>(name.c_str()), 140, met.data()); }),
                DRAVIK_EXIT_IO);
    });
  });
  EXPECT_EQ(err, "  ## ERROR: WRONG SOLUTION NUMBER. IGNORED\n");
  // Without its extension the name is tried with .solb, then .sol.
  std::string base = name.substr(0, name.size() - 4);
  dravik::test::capture_stdout(
      [&] { EXPECT_EQ(gpk_loadMetTab3(const_cast<char*>(base.c_str()), 141, met.data()), 1); });
  err = dravik::test::capture_stderr([&] {
    EXPECT_EQ(dravik::catch_exit(
                  [&] { gpk_loadMetTab3(const_cast<char*>("no-such-metric"), 141, met.data()); }),
              DRAVIK_EXIT_IO);
  });
  EXPECT_EQ(err, " Metric data file no-such-metric.sol[b] not found ! \n");
}

// The copy onto "currentP1.mesh" is made only when that mesh is there: one record per vertex of
// it, the record of its nearest vertex of the input (here the same mesh, so the same records).
TEST_F(MetricMode, CopyOntoCurrentMeshOnlyWhenPresent) {
  write_square_2d(at("sq.meshb"));
  write_square_2d(at("currentP1.mesh"));
  ASSERT_EQ(run("-in sq.meshb -fun 2 -c 300").status, 0);
  const Field main = read_field(at("sq.o.met.solb"), ZmfSolAtVertices);
  const Field copy = read_field(at("met.p1.sol"), ZmfSolAtVertices);
  ASSERT_EQ(copy.rec.size(), 145u);
  EXPECT_EQ(copy.rec, main.rec);
}

// Refusals before any output: the status says which, and no file is written.
TEST_F(MetricMode, Refusals) {
  write_square_2d(at("sq.meshb"));
  copy_data("cube.mesh");
  {
    // A 3D mesh of triangles only, a 2D mesh of no triangles.
    const int64_t h = ZmfOpenMesh(at("tri3.mesh").c_str(), ZmfWrite, 2, 3);
    ZmfSetKwd(h, ZmfVertices, 3);
    ZmfSetLin(h, ZmfVertices, 0.0, 0.0, 0.0, 0);
    ZmfSetLin(h, ZmfVertices, 1.0, 0.0, 0.0, 0);
    ZmfSetLin(h, ZmfVertices, 0.0, 1.0, 0.0, 0);
    ZmfSetKwd(h, ZmfTriangles, 1);
    ZmfSetLin(h, ZmfTriangles, 1, 2, 3, 0);
    ZmfCloseMesh(h);
    const int64_t g = ZmfOpenMesh(at("pts.mesh").c_str(), ZmfWrite, 2, 2);
    ZmfSetKwd(g, ZmfVertices, 2);
    ZmfSetLin(g, ZmfVertices, 0.0, 0.0, 0);
    ZmfSetLin(g, ZmfVertices, 1.0, 0.0, 0);
    ZmfCloseMesh(g);
    // Vertex solutions of the square: a scalar and a vector field.
    for (int typ : {ZmfSca, ZmfVec}) {
      const int64_t f = ZmfOpenMesh(at(typ == ZmfSca ? "v.sol" : "w.sol").c_str(), ZmfWrite, 2, 2);
      ZmfSetKwd(f, ZmfSolAtVertices, 145, 1, &typ);
      const double val[2] = {1.0, 2.0};
      for (int v = 0; v < 145; ++v) ZmfSetLin(f, ZmfSolAtVertices, val);
      ZmfCloseMesh(f);
    }
  }
  const std::set<std::string> inputs = files();
  // The program's statuses: a refused run, a run ended with its code.
  Result r = run("-in sq.meshb");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nusage : ruzarezo -in file [options..]\n"), std::string::npos);
  r = run("-in sq.meshb -fun 11");
  EXPECT_EQ(r.status, 15);
  EXPECT_EQ(files(), inputs);
  // A missing input ends with the file code, and the errors of a run that ends with a code are
  // said on standard error too, where its callers look (the program's own test: the driver calls
  // below see standard output alone).
  r = run("-in missing.meshb -fun 1");
  EXPECT_EQ(r.status, DRAVIK_EXIT_IO);
  EXPECT_NE(r.err.find("  ## ERROR: RUZAREZO: Cannot open mesh file missing.meshb"),
            std::string::npos)
      << r.err;
  r = run("-in sq.meshb -fun 3 -pk 2 -c 1e308");
  EXPECT_EQ(r.status, DRAVIK_EXIT_METRIC);
  EXPECT_NE(r.err.find("cannot be scaled to complexity 1e+308"), std::string::npos) << r.err;
  r = run("-in sq.meshb -fun 1 -lp 0");
  EXPECT_EQ(r.status, 15);
  EXPECT_NE(r.err.find("  ## ERROR: RUZAREZO: -lp TAKES A NORM EXPONENT IN [1, 100], NOT 0 \n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("-lp TAKES"), std::string::npos) << r.out;
  EXPECT_EQ(files(), inputs);
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"", 1, "\nusage : ruzarezo -in file [options..]\n"},
      {"-in missing.meshb -fun 1", 14, "  ## ERROR: RUZAREZO: Cannot open mesh file missing.meshb"},
      {"-in sq.meshb", 1, "NO SOLUTION FILE PROVIDED OR ANALYTICAL FUNCTION"},
      {"-in sq.meshb -fun 1 -sol s.sol", 15, "NO FUNCTION OR SOLUTION NAME NEEDED"},
      {"-in sq.meshb -fun 11", 15, "UNKNOWN ANALYTICAL FUNCTION 11"},
      {"-in sq.meshb -fun x", 15, "UNKNOWN ANALYTICAL FUNCTION x"},
      // Degrees the solution files cannot hold are refused by the parser: 1300 overflowed the
      // node count of a tetrahedron, on the metric and the solution writer's roads alike.
      {"-in sq.meshb -fun 1 -pk 0", 15, "-pk TAKES A DEGREE IN [1, 10], NOT 0"},
      {"-in sq.meshb -fun 1 -pk 1300", 15, "-pk TAKES A DEGREE IN [1, 10], NOT 1300"},
      {"-in sq.meshb -fun 1 -pk 1300 -solwrite", 15, "-pk TAKES A DEGREE IN [1, 10], NOT 1300"},
      {"-in sq.meshb -fun 1 -c -5", 15, "-c TAKES A COMPLEXITY > 0, NOT -5"},
      {"-in sq.meshb -fun 1 -hmax nan", 15, "-hmax TAKES A FINITE SIZE >= 1e-30, NOT nan"},
      {"-in tri3.mesh -fun 1", 1, "THE MESH HAS NOT VOLUME ELEMENTS"},
      {"-in pts.mesh -fun 1", 1, "THE MESH HAS NOT SURFACE ELEMENTS"},
      {"-in cube.mesh -surf g.brep", 15, "IN SURFACE MODE, THE INPUT MESH MUST BE"},
      {"-in sq.meshb -surf missing.brep", 14, " CANNOT OPEN CAD AND ASSIGN SURFACE ID "},
      {"-in sq.meshb -sol missing.sol", 14, "unable to open solution file missing.sol"},
      {"-in sq.meshb -sol v.sol -pk 2", 15, "CANNOT BE OF DEGREE 2 ON A MESH OF DEGREE 1"},
      {"-in sq.meshb -sol w.sol", 14, "THE SOLUTION AT VERTICES IS NOT A SCALAR FIELD"},
      {"-in sq.meshb -fun 1 -out nodir/x.sol", 14, "CANNOT WRITE SOLUTION FILE  nodir/x.sol"},
      // Requests whose sizes the doubles cannot hold: they overflowed to a field of complexity
      // nan, or vanished to one of complexity 0, and the run ended with success.
      {"-in sq.meshb -fun 3 -pk 2 -c 1e308", 11, "cannot be scaled to complexity 1e+308"},
      {"-in sq.meshb -fun 3 -pk 2 -c 1e-300", 11, "cannot be scaled to complexity 1e-300"},
      // Shock mode on a field with no known shock, or on a P1 field, would give the metric of
      // the run without it.
      {"-in sq.meshb -fun 1 -pk 2 -shkMod 1", 15, "-shkMod 1 FINDS NO SHOCK IN THE MESH"},
      {"-in cube.mesh -fun 5 -pk 2 -shkMod 1", 15, "-shkMod 1 FINDS NO SHOCK IN THE MESH"},
      {"-in sq.meshb -fun 4 -shkMod 1", 15, "IT NEEDS A SOLUTION OF DEGREE 2 OR MORE (-pk)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::vector<std::string> words;
    std::istringstream in(c.args);
    for (std::string w; in >> w;) words.push_back(w);
    const Result r = call(words, gpk_buildpkmet);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // The usage text on standard output; a refusal once, on standard error.
    const bool usage = std::string(c.says).find("usage :") != std::string::npos;
    EXPECT_NE((usage ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
    if (!usage) {
      EXPECT_EQ(r.out.find(c.says), std::string::npos) << r.out;
    }
    EXPECT_EQ(files(), inputs);
  }
}

// Shock mode on a field that jumps: the elements the jump crosses take the P1 metric, so the
// field differs from the one of the same run without it.
TEST_F(MetricMode, ShockModeChangesTheMetricWhereTheFieldJumps) {
  write_square_2d(at("sq.meshb"));
  const Result plain = run("-in sq.meshb -fun 4 -pk 2 -c 2000 -out plain.solb");
  ASSERT_EQ(plain.status, 0) << plain.out;
  const Result shock = run("-in sq.meshb -fun 4 -pk 2 -c 2000 -shkMod 1 -out shock.solb");
  ASSERT_EQ(shock.status, 0) << shock.out;
  const Field a = read_field(at("plain.solb"), ZmfSolAtVertices);
  const Field b = read_field(at("shock.solb"), ZmfSolAtVertices);
  ASSERT_EQ(a.rec.size(), b.rec.size());
  size_t changed = 0;
  for (size_t v = 0; v < a.rec.size(); ++v) {
    EXPECT_TRUE(positive_definite(b.rec[v])) << v;
    double d = 0;
    for (size_t i = 0; i < a.rec[v].size(); ++i)
      d = std::max(d, std::fabs(a.rec[v][i] - b.rec[v][i]) / std::fabs(a.rec[v][0]));
    changed += d > 1e-6;
  }
  EXPECT_GT(changed, 0u);
}

// No run writes over a file it reads. A solution written by "-solwrite" under the default name
// is read back by a metric run without "-out": the metric takes a name of its own, and the
// solution is still there, whole, for the next run.
TEST_F(MetricMode, NoOutputOverAnInput) {
  write_square_2d(at("sq.meshb"));
  ASSERT_EQ(run("-in sq.meshb -solwrite -fun 1 -pk 2").status, 0);
  const std::string solution = slurp(at("sq.o.solb"));
  for (int pass = 0; pass < 2; ++pass) {
    const Result r = call({"-in", "sq.meshb", "-sol", "sq.o.solb", "-pk", "2", "-c", "5000"},
                          gpk_buildpkmet);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\n  % sq.o.met.solb CREATED \n"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(at("sq.o.solb")), solution);
  }
  fs::create_hard_link(at("sq.o.solb"), at("link.solb"));
  fs::copy_file(at("sq.o.solb"), at("s.solb"));
  fs::create_directory(at("sub"));
  const std::set<std::string> inputs = files();
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"-in sq.meshb -sol sq.o.solb -pk 2 -out sq.o.solb", "OUTPUT FILE sq.o.solb WOULD OVERWRITE "
                                                           "THE INPUT FILE sq.o.solb"},
      // The base name takes the extension of the input.
      {"-in sq.meshb -sol s.solb -pk 2 -out s", "OUTPUT FILE s.solb WOULD OVERWRITE"},
      // The same file under another name.
      {"-in sq.meshb -sol sq.o.solb -pk 2 -out link.solb",
       "OUTPUT FILE link.solb WOULD OVERWRITE THE INPUT FILE sq.o.solb"},
      {"-in sq.meshb -sol sub/../sq.o.solb -pk 2 -out sq.o.solb", "WOULD OVERWRITE"},
      // The solution writer and the error mode write beside their base name.
      {"-in sq.meshb -solwrite -fun 1 -pk 2 -sol sq.o.solb -out sq.o", "WOULD OVERWRITE"},
      {"-in sq.meshb -fun 1 -errlp 2 -out sq", "OUTPUT FILE sq.meshb WOULD OVERWRITE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, DRAVIK_EXIT_USAGE) << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(files(), inputs);
    EXPECT_EQ(slurp(at("sq.o.solb")), solution);
  }
}

// A solution of another degree is named by its degree, not by its node count.
TEST_F(MetricMode, SolutionOfAnotherDegree) {
  write_square_2d(at("sq.meshb"));
  ASSERT_EQ(run("-in sq.meshb -solwrite -fun 1 -pk 2").status, 0);
  for (const char* pk : {"3", "10"}) {
    const Result r = call({"-in", "sq.meshb", "-sol", "sq.o.solb", "-pk", pk}, gpk_buildpkmet);
    EXPECT_EQ(r.status, DRAVIK_EXIT_USAGE) << r.out;
    EXPECT_NE(r.err.find(std::string(" ## ERROR: INVALID DEGREE OF SOLUTION, PROVIDED ") + pk +
                         ", READ IN SOLUTION FILE 2 \n"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
