// The error modes: interpolation errors that converge at the rates of their degree on refined
// squares, with one "dof error" line per run; the geometric error of a plane, which is zero;
// their refusals. And the surface metric mode on a plane, which is one isotropic metric.
#include "ruzarezo/tool/error_drivers.h"

#include <sstream>

#include "core/cad_model/model.h"
#include "ruzarezo/interpolation_error/interpolation_error.h"
#include "ruzarezo/tool/metric_driver.h"
#include "tool_run.h"

namespace {

using namespace ruzarezo_test;

class ErrorMode : public ToolRun {
 protected:
  // The n x n square of [0, 1]^2 as gN.meshb.
  std::string square(int n) const {
    const std::string name = "g" + std::to_string(n) + ".meshb";
    dravik::test::capture_stdout([&] { SquareMesh2D(n + 1, n + 1, 0, 1, 0, 1, at(name).c_str()); });
    return name;
  }
  void box() const {
    ASSERT_EQ(dravik::detail::cad_write_test_model(at("box.brep").c_str(), "box 0 0 0 1 2 3"),
              CAD_SUCCESS);
  }
  std::vector<std::pair<int, double>> lines(const std::string& name) const {
    std::vector<std::pair<int, double>> out;
    std::istringstream in(slurp(at(name)));
    int dof;
    double err;
    while (in >> dof >> err) out.emplace_back(dof, err);
    return out;
  }
};

// Least-squares slope of log y against log x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double a = std::log(x[i]), b = std::log(y[i]);
    sx += a, sy += b, sxx += a * a, sxy += a * b;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

TEST_F(ErrorMode, RatesOfConvergence) {
  const int sizes[4] = {4, 8, 16, 32};
  for (int n : sizes) square(n);
  for (int k : {1, 2}) {
    const std::string out = "conv" + std::to_string(k);
    for (int n : sizes) {
      const Result r = call({"-in", "g" + std::to_string(n) + ".meshb", "-errlp", "2", "-fun", "3",
                             "-pk", std::to_string(k), "-out", out},
                            gpk_ErrorLp);
      ASSERT_EQ(r.status, 0) << r.out;
    }
    const auto runs = lines(out + ".txt");
    ASSERT_EQ(runs.size(), 4u);  // one line per run, appended
    std::vector<double> h, dof, err;
    for (size_t i = 0; i < 4; ++i) {
      const int n = sizes[i];
      EXPECT_EQ(runs[i].first, (k * n + 1) * (k * n + 1));  // Lagrange nodes of the square
      h.push_back(1.0 / n);
      dof.push_back(runs[i].first);
      err.push_back(runs[i].second);
    }
    EXPECT_NEAR(slope(h, err), k + 1, 0.3) << k;
    EXPECT_NEAR(slope(dof, err), -(k + 1) / 2.0, 0.15) << k;
  }
  // The program: the same run, its status.
  const Result r = run("-in g4.meshb -errlp 2 -fun 3 -pk 2 -out prog");
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(lines("prog.txt").size(), 1u);
  EXPECT_EQ(lines("prog.txt")[0].second, lines("conv2.txt")[0].second);
}

TEST_F(ErrorMode, Refusals) {
  square(4);
  box();
  const std::set<std::string> inputs = files();
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"-errlp", "2", "-fun", "1"}, 1, "  ## ERROR: RUZAREZO: MISSING INPUT NAME "},
      {{"-in", "g4.meshb", "-errlp", "2", "-sol", "s.sol"}, 1, "NO SOLUTION FILE PROVIDED"},
      {{"-in", "g4.meshb", "-errlp", "2"}, 1, "NO SOLUTION FILE PROVIDED"},
      {{"-in", "missing.meshb", "-errlp", "2", "-fun", "1"}, 14, "  ## ERROR: RUZAREZO: "},
      {{"-in", "g4.meshb", "-errlp", "2", "-fun", "1", "-sol", "s.sol"}, 3, "NO FUNCTION OR"},
      {{"-surf", "box.brep", "-errlp", "2", "-in", "g4.meshb", "-fun", "1"}, 3, "NO FUNCTION OR"},
      {{"-surf", "missing.brep", "-errlp", "2", "-in", "g4.meshb"}, 2, "CANNOT OPEN CAD"},
      {{"-in", "g4.meshb", "-errlp", "2", "-fun", "12"}, 15, "UNKNOWN ANALYTICAL FUNCTION 12"},
      {{"-in", "g4.meshb", "-errlp", "2", "-fun", "1", "-pk", "0"},
       15,
       "-pk TAKES A DEGREE IN [1, 10], NOT 0"},
      {{"-in", "g4.meshb", "-errlp", "2", "-fun", "1", "-out", "nodir/e"}, 14, "nodir/e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Result r = call(c.args, gpk_ErrorLp);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Once, on standard error.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(files(), inputs);
  }
  EXPECT_EQ(gpk_ErrorLp(nullptr), 1);
  EXPECT_EQ(gpk_SurfError(nullptr), -1.0);
  // The surface error of a mesh that cannot be read is no error value: the run ends with the
  // file code.
  Result r = call({"-in", "missing.meshb", "-errlp", "2", "-surf", "box.brep"},
                  [](RuZarezoParser* p) { return gpk_SurfError(p) < 0 ? 1 : 0; });
  EXPECT_EQ(r.status, DRAVIK_EXIT_IO);
  r = call({"-in", "g4.meshb", "-errlp", "2", "-surf", "missing.brep"},
           [](RuZarezoParser* p) { return gpk_SurfError(p) < 0 ? 1 : 0; });
  EXPECT_EQ(r.status, DRAVIK_EXIT_IO);
  EXPECT_EQ(files(), inputs);
}

// A plane is its own interpolant: no geometric error, and the surface metric is the same
// isotropic metric at every vertex, fixed by the complexity over the unit parameter square.
TEST_F(ErrorMode, PlaneFace) {
  square(4);
  box();
  Result r = run("-in g4.meshb -errlp 2 -surf box.brep -out se");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  Interpolation error             0\n"), std::string::npos) << r.out;
  EXPECT_EQ(slurp(at("se")), "25            0\n");
  const Mesh lifted = read_mesh(at("se.meshb"), ZmfTrianglesP2, 6);
  ASSERT_EQ(lifted.ver.size(), 25u);
  int flat = 0;  // the coordinate that is the same at every lifted vertex
  for (int c = 0; c < 3; ++c) {
    bool same = true;
    for (const auto& x : lifted.ver) same = same && std::fabs(x[c] - lifted.ver[0][c]) < 1e-12;
    flat += same;
  }
  EXPECT_EQ(flat, 1);
  r = call({"-in", "g4.meshb", "-surf", "box.brep", "-c", "100", "-pk", "2"}, gpk_buildpkmet);
  ASSERT_EQ(r.status, 0) << r.out;
  const Field f = read_field(at("g4.o.met.solb"), ZmfSolAtVertices);
  ASSERT_EQ(f.rec.size(), 25u);
  for (const auto& m : f.rec) {
    EXPECT_NEAR(m[0], 100, 1e-9);
    EXPECT_NEAR(m[1], 0, 1e-9);
    EXPECT_NEAR(m[2], 100, 1e-9);
  }
  // Surface mode takes its values from the face: a function is refused.
  r = call({"-in", "g4.meshb", "-surf", "box.brep", "-fun", "1"}, gpk_buildpkmet);
  EXPECT_EQ(r.status, DRAVIK_EXIT_USAGE);
}

}  // namespace
