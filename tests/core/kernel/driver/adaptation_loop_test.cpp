// The adaptation loop on cube.mesh set up as for a run: the metric preparation (normalisation,
// ratios, the fields path, gradation and truncation) on the report-only branch, the metric-file
// failures, and the dumps each verbosity writes.
#include "core/kernel/driver/adaptation_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "kernel_run.h"
#include "tests/core/io/section_reader.h"
#include "trellio/trellio.h"

namespace dravik::test {
namespace {

// The number printed after the first occurrence of label; NaN when absent.
double printed(const std::string& out, const std::string& label) {
  const auto at = out.find(label);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(out.c_str() + at + label.size(), nullptr);
}

// The cube read for a run with usrmet1 = lambda I, remeshing switched off (report only).
struct Prepared : KernelRun {
  std::string out;
  explicit Prepared(double lambda = 100.0, int points = 20000) : KernelRun(points) {
    EXPECT_EQ(read("cube.mesh", &out), 0) << out;
    set_metric(lambda);
    iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
    iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 0;
    iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 0;
  }
  int go() { return run(&out); }
  // The eigenvalues of usrmet1 at vertex ip (1-based), ascending.
  std::vector<double> eigen(int ip) const {
    double val[3], vec[9];
    eigen3(msh.usrmet1[ip - 1], val, vec);
    return {val[0], val[1], val[2]};
  }
  // Largest relative gap between usrmet1 and lambda I over every vertex.
  double off_iso(double lambda) const {
    double worst = 0;
    for (int ip = 0; ip < msh.npoin; ++ip) {
      const double* m = msh.usrmet1[ip];
      const double want[6] = {lambda, 0, 0, lambda, 0, lambda};
      for (int c = 0; c < 6; ++c) worst = std::max(worst, std::fabs(m[c] - want[c]) / lambda);
    }
    return worst;
  }
};

struct Normalisation {
  const char* what;
  double complexity, maxdens, ratio, aniso;
  double lambda;      // usrmet1 afterwards, lambda I everywhere
  const char* label;  // a printed line that must appear ("" none)
  double value;       // its value
};

// 100 I on the unit cube has density 1000.
TEST(AdaptationLoopMetric, NormalisesAndScalesAGivenMetric) {
  const double f = std::pow(0.5, 2.0 / 3.0);
  const Normalisation cases[] = {
      {"complexity 8000", 8000, 0, 0, 0, 400, "  normalized density        ", 8000},
      {"maximal density alone", 0, 500, 2, 0, 100 * f, "  maximal density reached ", 500},
      {"isotropic ratio 2", 0, 0, 2, 0, 25, "  applying ratio ", 2},
      {"ratio 1 changes nothing", 0, 0, 1, 1, 100, "", 0},
      {"nothing asked", 0, 0, 0, 0, 100, "  user input metric density ", 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prepared p;
    p.par.Verbose = 3;
    p.iopt(DRAVIK_IOPT_VERBOSITY) = 3;
    p.dopt(DRAVIK_DOPT_COMPLEXITY) = c.complexity;
    p.dopt(DRAVIK_DOPT_MAX_COMPLEXITY) = c.maxdens;
    p.dopt(DRAVIK_DOPT_SIZE_FACTOR) = c.ratio;
    p.dopt(DRAVIK_DOPT_ANISO_FACTOR) = c.aniso;
    p.dopt(DRAVIK_DOPT_GRADATION) = 1.0;
    ASSERT_EQ(p.go(), 0) << p.out;
    EXPECT_LT(p.off_iso(c.lambda), 1e-12);
    if (*c.label != '\0') {
      EXPECT_NEAR(printed(p.out, c.label), c.value, 1e-6 * c.value) << p.out;
    }
  }
}

// The anisotropic ratio divides the largest eigenvalue by r^2 and caps the others by it.
TEST(AdaptationLoopMetric, AnisotropicRatioCapsTheEigenvalues) {
  Prepared p;
  for (int ip = 0; ip < p.msh.npoin; ++ip) {
    double* m = p.msh.usrmet1[ip];
    m[0] = 1, m[3] = 4, m[5] = 16;
    m[1] = m[2] = m[4] = 0;
  }
  p.dopt(DRAVIK_DOPT_ANISO_FACTOR) = 2;
  p.dopt(DRAVIK_DOPT_GRADATION) = 1.0;
  p.dopt(DRAVIK_DOPT_HMAX) = 10;  // no truncation at these sizes
  p.dopt(DRAVIK_DOPT_HMIN) = 0.01;
  p.dopt(DRAVIK_DOPT_MAX_RATIO) = 0;
  ASSERT_EQ(p.go(), 0) << p.out;
  for (int ip : {1, p.msh.npoin}) {
    const auto e = p.eigen(ip);
    EXPECT_NEAR(e[0], 1, 1e-12);
    EXPECT_NEAR(e[1], 4, 1e-12);
    EXPECT_NEAR(e[2], 4, 1e-12);
  }
}

// Fields selected without a field: the isotropic metric of size hmax everywhere.
TEST(AdaptationLoopMetric, FieldsPathWithoutAFieldTakesHmax) {
  Prepared p(100.0);
  p.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 1;
  p.iopt(DRAVIK_IOPT_METRIC_INPUT) = 0;
  p.msh.nuref = 0;
  p.dopt(DRAVIK_DOPT_HMAX) = 0.5;
  ASSERT_EQ(p.go(), 0) << p.out;
  EXPECT_NE(p.out.find("  no solution field selected for adaptation "), std::string::npos);
  EXPECT_LT(p.off_iso(4.0), 1e-12);
}

// Gradation 1.0 skips the gradation; the final truncation still reports its two lines.
TEST(AdaptationLoopMetric, GradationOneSkipsGradationNotTruncation) {
  Prepared p;
  p.iopt(DRAVIK_IOPT_VERBOSITY) = 3;
  p.dopt(DRAVIK_DOPT_GRADATION) = 1.0;
  ASSERT_EQ(p.go(), 0) << p.out;
  EXPECT_EQ(p.out.find(" (3) computing edge "), std::string::npos);
  EXPECT_NE(p.out.find(" truncated for min size  "), std::string::npos);
  EXPECT_NE(p.out.find(" truncated for max size  "), std::string::npos);
  EXPECT_LT(p.off_iso(100.0), 1e-12);
}

// The mapped gradation needs the error estimate's gradients: without them it warns and the
// standard gradation runs (a uniform metric stays as it is).
TEST(AdaptationLoopMetric, MappedGradationWithoutEstimateFallsBack) {
  Prepared p;
  p.iopt(DRAVIK_IOPT_GRADATION_MAPPED) = 1;
  p.dopt(DRAVIK_DOPT_GRADATION) = 1.5;
  ASSERT_EQ(p.go(), 0) << p.out;
  EXPECT_NE(p.out.find("  ## WARNING: MAPPED GRADATION DEACTIVATED ! ERROR ESTIMATE SHOULD BE "
                       "ACTIVATED "),
            std::string::npos);
  EXPECT_LT(p.off_iso(100.0), 1e-12);
}

// A null metric cannot be normalised: code 11 rather than infinities.
TEST(AdaptationLoopMetric, NullMetricEndsWithTheMetricCode) {
  Prepared p(0.0);
  p.dopt(DRAVIK_DOPT_COMPLEXITY) = 8000;
  EXPECT_EQ(p.go(), 11) << p.out;
}

// A boundary vertex whose metric cannot be intersected with its surface metric (here a null
// one, which has no square root) keeps its metric; the truncation to the size bounds then makes
// it the isotropic metric of size hmax. It never receives another vertex's metric or stack
// garbage.
TEST(AdaptationLoopMetric, FailedBoundaryIntersectionKeepsTheMetric) {
  Prepared p;
  const int ib = p.msh.bconi[0][0];
  for (double& c : p.msh.usrmet1[ib - 1]) c = 0.0;
  ASSERT_EQ(p.go(), 0) << p.out;
  const double hmax = p.dopt(DRAVIK_DOPT_HMAX), want = 1.0 / (hmax * hmax);
  const double* m = p.msh.usrmet1[ib - 1];
  const double iso[6] = {want, 0, 0, want, 0, want};
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(m[c], iso[c], 1e-12 * want) << c;
  // The others are untouched by it.
  for (int ip = 1; ip <= p.msh.npoin; ++ip) {
    if (ip == ib) continue;
    EXPECT_NEAR(p.msh.usrmet1[ip - 1][0], 100.0, 1e-9) << ip;
  }
}

// A metric asking for far more vertices than the arrays hold ends with the memory code before
// any remeshing: 1e6 I on the unit cube has density 1e9, the record holds 20000 vertices.
TEST(AdaptationLoopMetric, DemandBeyondCapacityEndsWithTheMemoryCode) {
  Prepared p(1.0e6);
  p.iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
  p.iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
  ASSERT_LE(p.msh.mpoin, 100000);
  const int nelem = p.msh.nelem;
  EXPECT_EQ(p.go(), 5) << p.out;
  EXPECT_NE(p.out.find("  ## ERROR: KR_LPADAP: THE METRIC ASKS FOR ABOUT 1.41e+09 VERTICES, THE "
                       "MESH CAN HOLD " +
                       std::to_string(p.msh.mpoin) +
                       " \n  USE -imem TO INCREASE MEMORY OR "
                       "CORRECT THE METRIC \n"),
            std::string::npos)
      << p.out;
  EXPECT_EQ(p.msh.nelem, nelem);
}

// One vertex whose metric asks for sizes of 4e-6 along x (the others 0.1): the log-Euclidean
// interpolation the passes use spreads that over its triangles far less than its vertex value
// suggests. The boundary demand is measured that way (an independent fine quadrature of the same
// interpolation gives a surface density of 4876) and, beyond the boundary records, ends the
// run before remeshing even though the volume demand fits.
TEST(AdaptationLoopMetric, BoundaryDemandBeyondCapacityEndsWithTheMemoryCode) {
  Prepared p(100.0, 100000);
  // The corner (0, 0, 1), wherever the reader put it.
  int corner = -1;
  for (int ip = 0; ip < p.msh.npoin && corner < 0; ++ip) {
    const double* x = p.msh.coord[ip];
    if (x[0] == 0.0 && x[1] == 0.0 && x[2] == 1.0) corner = ip;
  }
  ASSERT_GE(corner, 0);
  p.msh.usrmet1[corner][0] = 5.66e10;
  p.msh.mboun = 1000;
  p.par.Verbose = 3;
  p.iopt(DRAVIK_IOPT_VERBOSITY) = 3;
  p.iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
  p.iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
  const int nelem = p.msh.nelem;
  EXPECT_EQ(p.go(), 5) << p.out;
  EXPECT_NEAR(printed(p.out, "  boundary metric density "), 4876, 0.05 * 4876) << p.out;
  EXPECT_NE(p.out.find("  ## ERROR: KR_LPADAP: THE METRIC ASKS FOR ABOUT "), std::string::npos);
  EXPECT_NE(p.out.find(" VERTICES, THE MESH CAN HOLD 1000 \n  USE -imem TO INCREASE MEMORY OR "
                       "CORRECT THE METRIC \n"),
            std::string::npos)
      << p.out;
  EXPECT_EQ(p.msh.nelem, nelem);
}

// The same spike within the records adapts. Points near it would take surface cavities spanning
// whole sides of the cube; they are refused before any rim check (the pass counts them with its
// cavity refusals), and the mesh that comes back is sound and fills the cube.
TEST(AdaptationLoopMetric, SpikeOfOneEntryAdaptsWithBoundedCavities) {
  Prepared p(100.0, 100000);
  int corner = -1;
  for (int ip = 0; ip < p.msh.npoin && corner < 0; ++ip) {
    const double* x = p.msh.coord[ip];
    if (x[0] == 0.0 && x[1] == 0.0 && x[2] == 1.0) corner = ip;
  }
  ASSERT_GE(corner, 0);
  p.msh.usrmet1[corner][0] = 5.66e10;
  p.par.Verbose = 4;
  p.iopt(DRAVIK_IOPT_VERBOSITY) = 4;
  p.iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
  p.iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
  ASSERT_EQ(p.go(), 0) << p.out.substr(p.out.size() > 4000 ? p.out.size() - 4000 : 0);
  long refused = 0;
  const std::string label = " rejected for geometric app/cavity ";
  for (auto at = p.out.find(label); at != std::string::npos; at = p.out.find(label, at + 1)) {
    const auto line = p.out.rfind('\n', at);
    refused += std::strtol(p.out.c_str() + line + 1, nullptr, 10);
  }
  // Uncapped, 13 candidates are refused for their cavity and the run takes minutes.
  EXPECT_GT(refused, 1000);
  EXPECT_EQ(p.faults(), "");
  EXPECT_EQ(p.non_positive(), 0);
  EXPECT_NEAR(p.volume(), 1.0, 1e-9);
  EXPECT_EQ(p.corners_kept(), 8);
  EXPECT_LT(p.plane_distance(), 1e-9);
}

// A surface pass that fills the boundary records stops there: the run ends with the memory code
// and the advice rather than returning a half-adapted surface as a success. 100 I asks for about
// 700 boundary vertices, within the door's margin of 450 records but beyond them.
TEST(AdaptationLoopMetric, SurfacePassAtCapacityEndsWithTheMemoryCode) {
  Prepared p(100.0);
  p.msh.mboun = 450;
  p.iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
  p.iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
  EXPECT_EQ(p.go(), 5) << p.out;
  EXPECT_NE(p.out.find("  CANNOT INSERT NEW POINT "), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("  USE -imem TO INCREASE MEMORY OR CORRECT THE METRIC \n"),
            std::string::npos)
      << p.out;
  EXPECT_EQ(p.out.find("THE METRIC ASKS FOR ABOUT"), std::string::npos) << p.out;
}

// A volume pass whose new points find every vertex slot taken does not hand the mesh back as
// adapted: the run is marked short of room, which ends it with the memory code, and the log says
// which array was full. 100 I asks for about 1410 vertices, past the 1000 slots of the record
// though within the door's margin.
TEST(AdaptationLoopMetric, VolumePassAtCapacityMarksTheRunShortOfRoom) {
  for (const int points : {20000, 1000}) {
    Prepared p(100.0, points);
    p.iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
    p.iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
    ASSERT_EQ(p.go(), 0) << p.out;
    const bool full = points == 1000;
    EXPECT_EQ(dravik::detail::short_of_room(), full) << points;
    EXPECT_EQ(
        p.out.find("  ## ERROR: LONDGE3_EL: INCREASE MPOIN         1000\n") != std::string::npos,
        full)
        << p.out;
    EXPECT_EQ(p.faults(), "");
  }
}

// The metric-file failures end the run with a code instead of the process.
TEST(AdaptationLoopMetric, MetricFileFailuresEndWithCodes) {
  {
    Prepared p;
    p.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 1;
    p.iopt(DRAVIK_IOPT_METRIC_INPUT) = 1;
    EXPECT_EQ(p.go(), 14);
    EXPECT_NE(p.out.find("  ## ERROR: KR_MESH: ZMFREADMET FAILED "), std::string::npos) << p.out;
  }
  {
    Prepared p;
    p.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 1;
    p.iopt(DRAVIK_IOPT_METRIC_INPUT) = 4;
    EXPECT_EQ(p.go(), 15);
    for (const char* line :
         {"  ## ERROR: KR_MESH: WRONG VALUES ", "  OF INPUT FILE ",
          "  VALID OPTIONS ARE  1 = volume metric ", "                     2 = surface metric ",
          "  CORRECT YOUR DRAVIK.INP.ADAP "})
      EXPECT_NE(p.out.find(line), std::string::npos) << line;
  }
}

// The curved road is built; it adapts plane triangles, which a cube of tetrahedra is not.
TEST(AdaptationLoopModes, TheCurvedRoadRefusesAVolume) {
  Prepared p;
  p.iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 1;
  p.iopt(DRAVIK_IOPT_CURVED_ORDER) = 2;
  EXPECT_EQ(p.go(), 15);
  EXPECT_NE(p.out.find("THE INPUT HAS TETRAHEDRA: NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT "
                       "ITS CAD MODEL (-cad)"),
            std::string::npos)
      << p.out;
}

// Lines of a keyword in a mesh file; -1 when the file cannot be opened.
int64_t count_of(const std::string& path, int kwd) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return -1;
  const int64_t n = ZmfStatKwd(h, kwd);
  ZmfCloseMesh(h);
  return n;
}

// The cubic surrogate mode of the linear loop writes the surrogate three ways beside the output
// (cube.o.mesh, a text mesh as the input) and ends the run: the cube's 254 faces as cubic,
// quadratic and control triangles over the grown point list, the mesh itself untouched.
TEST(AdaptationLoopModes, CubicSurrogateWritesItsMeshesAndEndsTheRun) {
  Prepared p(100.0, 2000);  // room for the control points, no more
  const int npoin = p.msh.npoin, nelem = p.msh.nelem, nface = p.msh.nface;
  p.iopt(DRAVIK_IOPT_PK_GEOMETRY) = 1;
  EXPECT_EQ(p.go(), DRAVIK_EXIT_NORMAL) << p.out;
  EXPECT_NE(p.out.find(" launching kr_cadp3 ! "), std::string::npos) << p.out;
  EXPECT_EQ(p.out.find("IS NOT AVAILABLE"), std::string::npos) << p.out;
  EXPECT_EQ(p.msh.nelem, nelem);
  // Two control points on each side and one in each face, sides shared: V + E2 + F.
  const int grown = p.msh.npoin;
  EXPECT_EQ(grown, npoin + 2 * (3 * nface / 2) + nface);
  EXPECT_EQ(count_of(p.dir + "/cube.o.meshp3.mesh", ZmfVertices), grown);
  EXPECT_EQ(count_of(p.dir + "/cube.o.meshp3.mesh", ZmfTrianglesP3), nface);
  // The quadratic reduction: the original points and one node a side.
  EXPECT_EQ(count_of(p.dir + "/cube.o.meshp2.mesh", ZmfVertices), npoin + 3 * nface / 2);
  EXPECT_EQ(count_of(p.dir + "/cube.o.meshp2.mesh", ZmfTrianglesP2), nface);
  EXPECT_EQ(count_of(p.dir + "/cube.o.meshp3c.mesh", ZmfTriangles), 3 * nface);
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Reeb mode lists the critical points of the field on the surface, then reads the graph: with no
// graph file (its host checks it at the door; the kernel meets it alone here) the run ends with
// the file code, naming it, and writes neither the graph nor bands that would hold nothing.
TEST(AdaptationLoopModes, ReebModeWithoutGraphEndsWithTheFileCode) {
  Prepared p;
  int top = 0;
  for (int ip = 1; ip <= p.msh.npoin; ++ip) {
    const double* x = p.msh.coord[ip - 1];
    p.msh.field[ip - 1] = x[0] + 0.3 * x[1] + 0.1 * x[2];
    if (x[0] == 1 && x[1] == 1 && x[2] == 1) top = ip;
  }
  ASSERT_GT(top, 0);
  p.iopt(DRAVIK_IOPT_REEB) = 1;
  int code = -1;
  const std::string err = dravik::test::capture_stderr([&] { code = p.go(); });
  EXPECT_EQ(code, 14) << p.out;
  const std::string num = std::to_string(top);
  const auto at = p.out.find("  Critical max    point found " + std::string(10 - num.size(), ' ') +
                             num + " iso-value ");
  ASSERT_NE(at, std::string::npos) << p.out;
  EXPECT_LT(at, p.out.find("  reading reeb-graph")) << p.out;
  EXPECT_EQ(
      err, "  ## ERROR: DRAVIK: -reeb: THE REEB GRAPH FILE VeldZMF.reeb.small CANNOT BE OPENED \n");
  for (const char* f : {"reeb-graph.meshb", "reeb.mesh.0.meshb", "iso.meshb", "dbg-reeb.meshb"})
    EXPECT_FALSE(exists(p.dir + "/cube.o." + f)) << f;
  EXPECT_FALSE(exists(p.dir + "/lpadap.out.meshb"));
}

// A metric file beside the mesh: lambda I at each of n vertices.
void write_metric(const std::string& path, int n, double lambda) {
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0) << path;
  int kind = ZmfSymMat;
  ZmfSetKwd(h, ZmfSolAtVertices, n, 1, &kind);
  const double m[6] = {lambda, 0, lambda, 0, 0, lambda};
  for (int i = 0; i < n; ++i) ZmfSetLin(h, ZmfSolAtVertices, m);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

// The metric read from the file named after the input mesh (its name + ".solb"): the corner and
// ridge correction quarters the sizes of line and corner vertices, and writes readmet.solb only at
// verbosity 3.
TEST(AdaptationLoopMetric, MetricFileWithCornerCorrection) {
  for (int verb : {1, 3}) {
    SCOPED_TRACE(verb);
    Prepared p(1.0);
    write_metric(p.dir + "/cube.mesh.solb", p.msh.npoin, 100.0);
    p.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 1;
    p.iopt(DRAVIK_IOPT_METRIC_INPUT) = 3;
    p.iopt(DRAVIK_IOPT_VERBOSITY) = verb;
    p.dopt(DRAVIK_DOPT_CORNER_CORRECTION) = 1;
    p.dopt(DRAVIK_DOPT_GRADATION) = 1.0;
    ASSERT_EQ(p.go(), 0) << p.out;
    int lines = 0;
    for (int ib = 0; ib < p.msh.nboun; ++ib) {
      const int ip = p.msh.bconi[ib][0];
      const double want = p.msh.bconi[ib][3] < 2 ? 400.0 : 100.0;
      lines += want > 100.0;
      EXPECT_NEAR(p.msh.usrmet1[ip - 1][0], want, 1e-9) << ip;
    }
    EXPECT_GE(lines, 8);
    EXPECT_EQ(exists(p.dir + "/readmet.solb"), verb >= 3);
  }
}

// The optimisation-only mode keeps a valid mesh and writes its statistics row, a fixed-name
// file, only when verbosity 3 asks for it.
TEST(AdaptationLoopModes, OptimisationOnly) {
  for (int verb : {1, 3}) {
    SCOPED_TRACE(verb);
    Prepared p;
    p.iopt(DRAVIK_IOPT_OPTIMISE_ONLY) = 1;
    p.iopt(DRAVIK_IOPT_VERBOSITY) = verb;
    ASSERT_EQ(p.go(), 0) << p.out;
    EXPECT_EQ(p.non_positive(), 0);
    EXPECT_EQ(p.faults(), "");
    EXPECT_NEAR(p.volume(), 1.0, 1e-9);
    EXPECT_EQ(exists(p.dir + "/dravik_optim_noreg.txt"), verb >= 3);
    if (verb < 3) continue;
    std::ifstream row(p.dir + "/dravik_optim_noreg.txt");
    std::string first;
    std::getline(row, first);
    EXPECT_EQ(first.rfind("cube.mesh & ", 0), 0u) << first;
  }
}

// Twice the signed area, in the plane, of the polygon through the vertices rows[k][0..n-1].
double twice_area(const section_test::Rows& ver, const section_test::Row& poly, int n) {
  double a = 0;
  for (int k = 0; k < n; ++k) {
    const auto& p = ver[static_cast<std::size_t>(poly[k]) - 1];
    const auto& q = ver[static_cast<std::size_t>(poly[(k + 1) % n]) - 1];
    a += p[0] * q[1] - p[1] * q[0];
  }
  return a;
}

// Reeb mode along arcs from the top of a dome f = -r^2 on square.mesh to a vertex near radius
// 0.3: ten levels walked down (points inserted where no vertex lies on a level), each level line
// closed and resampled to 258 points, a fan of triangles under the top and quadrilateral bands
// below, all turning one way (no band folds over) and covering the disc inside the last level.
TEST(AdaptationLoopModes, ReebModeMeshesBandsAlongTheGraph) {
  KernelRun r(10000);
  std::string out;
  ASSERT_EQ(r.read("square.mesh", &out), 0) << out;
  r.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
  int top = 0, end = 0;
  double best = -1, near = 1;
  for (int ip = 1; ip <= r.msh.npoin; ++ip) {
    const double* x = r.msh.coord[ip - 1];
    const double f = -((x[0] - 0.5) * (x[0] - 0.5) + (x[1] - 0.5) * (x[1] - 0.5));
    r.msh.field[ip - 1] = f;
    if (top == 0 || f > best) best = f, top = ip;
    const double d = std::hypot(x[0] - 0.5, x[1] - 0.2);
    if (d < near) near = d, end = ip;
  }
  {
    std::ofstream graph(r.dir + "/VeldZMF.reeb.small");
    // Six arcs: of the list 8, 7, 7, 5 only the fifth is there. It runs from a saddle to the
    // maximum, so the walk starts at the maximum.
    graph << "2\n" << end << " s\n" << top << " Max\n6\n";
    for (int k = 0; k < 6; ++k) graph << "1 2\n";
  }
  r.iopt(DRAVIK_IOPT_REEB) = 1;
  ASSERT_EQ(r.run(&out), 3) << out;
  // Beside the run's output, square.o, and named after it.
  for (const char* f : {"reeb-graph.meshb", "reeb.5.meshb", "reeb.mesh.0.meshb", "iso.meshb"}) {
    EXPECT_TRUE(exists(r.dir + "/square.o." + f)) << f;
    EXPECT_FALSE(exists(r.dir + "/" + f)) << f;
  }
  for (const char* f : {"dbg-reeb.meshb", "reeb.8.meshb", "reeb.7.meshb"})
    EXPECT_FALSE(exists(r.dir + "/square.o." + f)) << f;
  EXPECT_EQ(out.find("zone not meshed"), std::string::npos) << out;
  std::istringstream walk(out.substr(out.find("***** REMESHING REEB EDGE")));
  std::string line;
  int from = 0, to = 0;
  std::getline(walk, line);
  walk >> from >> to;
  EXPECT_EQ(from, top);
  EXPECT_EQ(to, end);

  // A fan of 257 triangles and nine bands of 257 quads.
  const auto bands = section_test::read_sections(r.dir + "/square.o.reeb.mesh.0.meshb");
  ASSERT_TRUE(bands.opened);
  const auto& ver = bands.of(ZmfVertices);
  const auto& tri = bands.of(ZmfTriangles);
  const auto& quad = bands.of(ZmfQuadrilaterals);
  EXPECT_EQ(tri.size(), 257u);
  EXPECT_EQ(quad.size(), 9u * 257);
  // Each kind turns one way: the fan as its lines, the quads (inner line forward, outer back)
  // against them.
  double abs_sum = 0;
  for (const auto* rows : {&tri, &quad}) {
    double signed_sum = 0, kind_abs = 0;
    for (const auto& e : *rows) {
      const double a = twice_area(ver, e, static_cast<int>(e.size()) - 1);
      signed_sum += a;
      kind_abs += std::fabs(a);
    }
    EXPECT_NEAR(std::fabs(signed_sum), kind_abs, 1e-9 * kind_abs);
    abs_sum += kind_abs;
  }
  const double radius2 = -r.msh.field[end - 1];
  EXPECT_NEAR(abs_sum / 2, M_PI * radius2, 0.05 * M_PI * radius2);
  // The arc files end as the level lines alone, in the plane.
  const auto arc = section_test::read_sections(r.dir + "/square.o.reeb.5.meshb");
  EXPECT_EQ(arc.dim, 2);
  EXPECT_TRUE(arc.of(ZmfQuadrilaterals).empty());
  EXPECT_EQ(arc.of(ZmfEdges).size(), 10u * 257);
}

// What stops the Reeb mode ends the run with its code: a graph vertex the mesh does not have
// (the file is wrong, 14) and an arc whose walk meets no vertex toward its next level (4).
TEST(AdaptationLoopModes, ReebModeFailuresEndWithTheirCodes) {
  const struct {
    const char* what;
    const char* graph;  // "T": the top of the dome
    int code;
    const char* says;
  } cases[] = {
      {"vertex beyond the mesh", "1\n99999 Max\n0\n", 14,
       "  ## ERROR: KRO_XTREMISOMSH: REEB VERTEX "},
      {"arc on one vertex", "1\nT Max\n5\n1 1\n1 1\n1 1\n1 1\n1 1\n", 4,
       "  ## ERROR: KRO_XTREMISOMSH: NO NEIGHBOUR OF "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KernelRun r(2000);
    std::string out;
    ASSERT_EQ(r.read("square.mesh", &out), 0) << out;
    r.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
    int top = 0;
    for (int ip = 1; ip <= r.msh.npoin; ++ip) {
      const double* x = r.msh.coord[ip - 1];
      r.msh.field[ip - 1] = -((x[0] - 0.5) * (x[0] - 0.5) + (x[1] - 0.5) * (x[1] - 0.5));
      if (top == 0 || r.msh.field[ip - 1] > r.msh.field[top - 1]) top = ip;
    }
    std::string text = c.graph;
    if (const auto at = text.find('T'); at != std::string::npos)
      text.replace(at, 1, std::to_string(top));
    std::ofstream(r.dir + "/VeldZMF.reeb.small") << text;
    r.iopt(DRAVIK_IOPT_REEB) = 1;
    EXPECT_EQ(r.run(&out), c.code) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

// Which diagnostic files each verbosity writes on the report-only branch.
TEST(AdaptationLoopDumps, VerbosityChoosesTheFiles) {
  const char* v3_only[] = {"main.in.meshb", "field.solb", "debug.cdl.meshb", "surf.meshb",
                           "surf.solb"};
  for (int verb : {1, 2, 3}) {
    SCOPED_TRACE(verb);
    Prepared p;
    p.iopt(DRAVIK_IOPT_VERBOSITY) = verb;
    ASSERT_EQ(p.go(), 0) << p.out;
    for (const char* f : v3_only) EXPECT_EQ(exists(p.dir + "/" + f), verb >= 3) << f;
    for (const char* f : {"met.solb", "met.meshb"})
      EXPECT_EQ(exists(p.dir + "/" + f), verb >= 2) << f;
    EXPECT_FALSE(exists(p.dir + "/lpadap.out.meshb"));
  }
}

}  // namespace
}  // namespace dravik::test
