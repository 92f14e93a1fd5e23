// The builders run as a user runs them: a degree-2 test solution read back node by node and
// adapted to as the function itself is, curved surface meshes on a sphere whose every node lies
// on it, and the self-test's area of a straight P2 square.
#include "ruzarezo/tool/builders.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/cad_model/model.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/interpolation_error/interpolation_error.h"
#include "ruzarezo/tool/metric_driver.h"
#include "tool_run.h"

namespace {

using namespace ruzarezo_test;

class Builders : public ToolRun {};

double f1(double x, double y) {
  double p[2] = {x, y};
  return gpk_anafun(2, 1, p, nullptr, nullptr);
}

TEST_F(Builders, DegreeTwoSolutionOfAFunction) {
  write_square_2d(at("sq.meshb"));
  const Result r = run("-in sq.meshb -solwrite -fun 1 -pk 2");
  ASSERT_EQ(r.status, 0) << r.out;
  const Field f = read_field(at("sq.o.solb"), ZmfHOSolAtTrianglesP1);
  const Mesh sq = read_mesh(at("sq.meshb"), ZmfTriangles, 3);
  ASSERT_EQ(f.rec.size(), sq.elt.size());
  EXPECT_EQ(f.nbrTyp, 1);
  EXPECT_EQ(f.typ0, ZmfSca);
  for (size_t e = 0; e < sq.elt.size(); ++e) {
    const auto& a = sq.ver[sq.elt[e][0] - 1];
    const auto& b = sq.ver[sq.elt[e][1] - 1];
    const auto& c = sq.ver[sq.elt[e][2] - 1];
    std::vector<double> want = {f1(a[0], a[1]),
                                f1(b[0], b[1]),
                                f1(c[0], c[1]),
                                f1((a[0] + b[0]) / 2, (a[1] + b[1]) / 2),
                                f1((b[0] + c[0]) / 2, (b[1] + c[1]) / 2),
                                f1((c[0] + a[0]) / 2, (c[1] + a[1]) / 2)};
    ASSERT_EQ(f.rec[e].size(), 6u);
    // The three vertex values in place; the midpoint values as a set (the file's node order).
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(f.rec[e][j], want[j], 1e-14);
    std::vector<double> got(f.rec[e].begin() + 3, f.rec[e].end()),
        mid(want.begin() + 3, want.end());
    std::sort(got.begin(), got.end());
    std::sort(mid.begin(), mid.end());
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], mid[j], 1e-14);
  }
  // The metric of the solution file is the metric of the function.
  Result m = call(
      {"-in", "sq.meshb", "-sol", "sq.o.solb", "-pk", "2", "-c", "5000", "-out", "fromsol.solb"},
      gpk_buildpkmet);
  ASSERT_EQ(m.status, 0) << m.out;
  m = call({"-in", "sq.meshb", "-fun", "1", "-pk", "2", "-c", "5000", "-out", "fromfun.solb"},
           gpk_buildpkmet);
  ASSERT_EQ(m.status, 0) << m.out;
  const Field a = read_field(at("fromsol.solb"), ZmfSolAtVertices);
  const Field b = read_field(at("fromfun.solb"), ZmfSolAtVertices);
  ASSERT_EQ(a.rec.size(), 145u);
  ASSERT_EQ(b.rec.size(), 145u);
  for (size_t v = 0; v < 145; ++v)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(a.rec[v][i], b.rec[v][i], 1e-8 * std::fabs(b.rec[v][0])) << v;
  // The default degree does not match the file's.
  m = call({"-in", "sq.meshb", "-sol", "sq.o.solb"}, gpk_buildpkmet);
  EXPECT_EQ(m.status, DRAVIK_EXIT_USAGE);
  EXPECT_NE(
      m.err.find(" ## ERROR: INVALID DEGREE OF SOLUTION, PROVIDED 1, READ IN SOLUTION FILE 2 \n"),
      std::string::npos)
      << m.err;
  // Refused: no function, an unknown one, an output that cannot be written.
  EXPECT_EQ(call({"-in", "sq.meshb", "-solwrite"}, gpk_WriteSol).status, 1);
  EXPECT_EQ(call({"-in", "sq.meshb", "-solwrite", "-fun", "u"}, gpk_WriteSol).status,
            DRAVIK_EXIT_USAGE);
  EXPECT_EQ(call({"-in", "sq.meshb", "-solwrite", "-fun", "1", "-out", "nodir/s.sol"}, gpk_WriteSol)
                .status,
            DRAVIK_EXIT_IO);
  EXPECT_EQ(files(),
            (std::set<std::string>{"sq.meshb", "sq.o.solb", "fromsol.solb", "fromfun.solb"}));
}

class SphereSurface : public ToolRun {
 protected:
  void SetUp() override {
    ToolRun::SetUp();
    ASSERT_EQ(dravik::detail::cad_write_test_model(at("s.brep").c_str(), "sphere 0 0 0 1"),
              CAD_SUCCESS);
    ego context = nullptr, face = nullptr;
    ASSERT_EQ(openCAD(at("s.brep").c_str(), 0, 0, &context, &face), 0);
    double r[4];
    EG_getTopology(face, nullptr, nullptr, nullptr, r, nullptr, nullptr, nullptr);
    closeCAD(&context, &face);
    // A grid of the parameter box, away from its borders.
    const double du = 0.1 * (r[1] - r[0]), dv = 0.1 * (r[3] - r[2]);
    dravik::test::capture_stdout([&] {
      SquareMesh2D(5, 4, r[0] + du, r[1] - du, r[2] + dv, r[3] - dv, at("par.meshb").c_str());
    });
    par_ = read_mesh(at("par.meshb"), ZmfTriangles, 3);
  }
  Mesh par_;
};

TEST_F(SphereSurface, CurvedMeshesOnTheFace) {
  std::set<std::pair<int, int>> edges;
  for (const auto& t : par_.elt)
    for (int j = 0; j < 3; ++j) edges.insert(std::minmax(t[j], t[(j + 1) % 3]));
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    const std::string out = "shape" + std::to_string(k), pp = "pp" + std::to_string(k);
    const Result r = k == 2 ? run("-in par.meshb -buildSurf s.brep -pk 2 -par pp2 -out shape2")
                            : call({"-in", "par.meshb", "-buildSurf", "s.brep", "-pk",
                                    std::to_string(k), "-par", pp, "-out", out},
                                   gpk_BuildPkSurf);
    ASSERT_EQ(r.status, 0) << r.out;
    const int kwd = k == 1 ? ZmfTriangles : k == 2 ? ZmfTrianglesP2 : ZmfTrianglesP3;
    const int nn = (k + 1) * (k + 2) / 2;
    const Mesh shape = read_mesh(at(out + ".meshb"), kwd, nn);
    // Vertices, then k - 1 nodes per edge and (k - 1)(k - 2) / 2 inside each triangle.
    const size_t nodes =
        par_.ver.size() + (k - 1) * edges.size() + (k - 1) * (k - 2) / 2 * par_.elt.size();
    ASSERT_EQ(shape.ver.size(), nodes);
    ASSERT_EQ(shape.elt.size(), par_.elt.size());
    for (const auto& x : shape.ver)
      EXPECT_NEAR(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 1.0, 1e-12);
    for (const auto& t : shape.elt)
      for (int n : t) EXPECT_TRUE(n >= 1 && n <= static_cast<int>(nodes));
    if (k == 1) {
      EXPECT_FALSE(fs::exists(at(pp + ".meshb")));
      continue;
    }
    const Mesh param = read_mesh(at(pp + ".meshb"), kwd, nn);
    EXPECT_EQ(param.ver.size(), nodes);
    EXPECT_EQ(param.elt, shape.elt);
  }
  // Refused: degree 4, a 3D mesh, a face the model does not have.
  EXPECT_EQ(call({"-in", "par.meshb", "-buildSurf", "s.brep", "-pk", "4"}, gpk_BuildPkSurf).status,
            DRAVIK_EXIT_USAGE);
  Result r = call({"-in", "par.meshb", "-buildSurf", "s.brep", "-face", "3", "-out", "no"},
                  gpk_BuildPkSurf);
  EXPECT_EQ(r.status, DRAVIK_EXIT_IO);
  EXPECT_FALSE(fs::exists(at("no.meshb")));
  fs::copy_file(dravik::test::data_path("cube.mesh"), dir_ / "cube.mesh");
  r = call({"-in", "cube.mesh", "-buildSurf", "s.brep"}, gpk_BuildPkSurf);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("THE INPUT MESH MUST BE OF DIMENSION 2"), std::string::npos);
}

// Two straight P2 triangles of the unit square: the self-test's total is its area.
// An ASCII mesh gives its name whole to the outputs (cube.mesh.o.sol): the solution written is
// read back under that name, and adapted to as the function it holds.
TEST_F(Builders, SolutionOfAnAsciiMeshIsReadBackUnderItsName) {
  copy_data("cube.mesh");
  Result r = call({"-in", "cube.mesh", "-fun", "5", "-pk", "2", "-solwrite"}, gpk_WriteSol);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(fs::exists(at("cube.mesh.o.sol")));
  r = call({"-in", "cube.mesh", "-sol", "cube.mesh.o.sol", "-pk", "2", "-c", "1000", "-out",
            "fromsol.sol"},
           gpk_buildpkmet);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_field(at("fromsol.sol"), ZmfSolAtVertices).rec.size(), 141u);
}

TEST_F(Builders, SelfTestOnAStraightP2Square) {
  EXPECT_EQ(run("-pktests").status, DRAVIK_EXIT_IO);
  const int64_t h = ZmfOpenMesh(at("CarreP2.mesh").c_str(), ZmfWrite, 2, 2);
  const double x[9][2] = {{0, 0},   {1, 0},   {1, 1},   {0, 1},    {0.5, 0},
                          {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0.5}};
  ZmfSetKwd(h, ZmfVertices, 9);
  for (const auto& p : x) ZmfSetLin(h, ZmfVertices, p[0], p[1], 0);
  ZmfSetKwd(h, ZmfTrianglesP2, 2);
  ZmfSetLin(h, ZmfTrianglesP2, 1, 2, 3, 5, 6, 9, 0);
  ZmfSetLin(h, ZmfTrianglesP2, 1, 3, 4, 9, 7, 8, 0);
  ZmfCloseMesh(h);
  const int64_t s = ZmfOpenMesh(at("CarreP2.sol").c_str(), ZmfWrite, 2, 2);
  int typ = ZmfSca;
  ZmfSetKwd(s, ZmfSolAtVertices, 9, 1, &typ);
  for (int v = 0; v < 9; ++v) {
    const double val = v;
    ZmfSetLin(s, ZmfSolAtVertices, &val);
  }
  ZmfCloseMesh(s);
  const Result r = run("-pktests");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  volume 0.5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Total volume 1\n"), std::string::npos) << r.out;
}

}  // namespace
