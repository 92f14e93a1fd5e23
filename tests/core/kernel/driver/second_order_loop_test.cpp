// The twins of the kernel entry and the adaptation loop on cube.mesh set up as for a run: the
// surface metric the second-order entry picks by the node count and the lines around it; the
// passes of the second-order and the local-work-space loops and when they stop, their early
// modes, and the curved road this build refuses.
#include "core/kernel/driver/second_order_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/background/background_record.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/driver/second_order_entry.h"
#include "kernel_run.h"
#include "trellio/trellio.h"

namespace dravik::test {
namespace {

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The cube read for the second-order entry (or kr_main with the local-work-space loop) with
// usrmet1 = lambda I, the metric taken as given.
struct SecondOrderCube : KernelRun {
  std::string out;
  explicit SecondOrderCube(detail::EntryRoad entry = detail::EntryRoad::kSecondOrder,
                           double lambda = 4.0, const char* mesh = "cube.mesh") {
    EXPECT_EQ(read(mesh, &out), 0) << out;
    road = entry;
    set_metric(lambda);
    iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
  }
  void report_only() {
    iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 0;
    iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 0;
  }
  int go() { return run(&out); }
};

// The lines around the surface metric come whatever the verbosity; the node count picks the
// curved boundary's metric, which reports at any verbosity, or the linear one, which is silent
// at verbosity 0.
TEST(SecondOrderEntry, NodeCountPicksTheSurfaceMetric) {
  for (int nnodh : {0, 3}) {
    SCOPED_TRACE(nnodh);
    SecondOrderCube r;
    r.report_only();
    r.msh.nnodh = nnodh;
    r.iopt(DRAVIK_IOPT_VERBOSITY) = 0;
    ASSERT_EQ(r.go(), 0) << r.out;
    const auto begin = r.out.find(" this routine \n"), end = r.out.find(" end this routine \n");
    ASSERT_NE(begin, std::string::npos) << r.out;
    ASSERT_NE(end, std::string::npos) << r.out;
    const auto estimate = r.out.find("  Surface metric estimate ");
    if (nnodh > 0) {
      EXPECT_TRUE(begin < estimate && estimate < end) << r.out;
    } else {
      EXPECT_EQ(estimate, std::string::npos) << r.out;
    }
  }
}

TEST(SecondOrderEntry, InitialisationOnlyPrintsNothingAroundASurfaceMetric) {
  SecondOrderCube r;
  r.iopt(DRAVIK_IOPT_BACKUP) = 1;
  r.iopt(DRAVIK_IOPT_CURVED_ORDER) = 1;  // kr_main's step pause: never waits
  ASSERT_EQ(r.go(), 0) << r.out;
  EXPECT_EQ(r.out.find("this routine"), std::string::npos);
}

struct Passes {
  const char* what;
  int most;       // iopt(91)
  double target;  // dopt(52)
  int passes;
};

// With the efficiency indices at 0, a positive target runs every pass allowed (at least one),
// and a target of 0 or less exactly one. Each pass runs a volume stage.
TEST(SecondOrderLoop, PassesRunUpToTheLimitWhileTheTargetIsPositive) {
  const Passes cases[] = {
      {"no limit still runs one", 0, 1.0, 1},
      {"two allowed", 2, 1.0, 2},
      {"target 0 stops after one", 3, 0.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SecondOrderCube r;
    r.iopt(DRAVIK_IOPT_ITERATIONS) = c.most;
    r.dopt(DRAVIK_DOPT_UNIT_TARGET) = c.target;
    ASSERT_EQ(r.go(), 0) << r.out;
    EXPECT_EQ(occurrences(r.out, "|         VOLUME MESH ADAPTATION        |"), c.passes);
    EXPECT_EQ(occurrences(r.out, " THIS CALL TO INIBAK"), 1);
    EXPECT_EQ(r.non_positive(), 0);
    EXPECT_EQ(r.faults(), "");
    EXPECT_NEAR(r.volume(), 1.0, 1e-9);
  }
}

// Without a stage the loop only reports: no background, no remeshing, and the twin's final
// report has no truncation counts.
TEST(SecondOrderLoop, NoStageOnlyReports) {
  SecondOrderCube r;
  r.report_only();
  const int nelem = r.msh.nelem;
  ASSERT_EQ(r.go(), 0) << r.out;
  EXPECT_EQ(r.msh.nelem, nelem);
  EXPECT_EQ(r.out.find(" THIS CALL TO INIBAK"), std::string::npos);
  EXPECT_EQ(r.out.find(" truncated for min size  "), std::string::npos);
}

struct EarlyMode {
  const char* what;
  int line_refs, surrogate, curved;  // iopt(111), iopt(115), iopt(70)
  int code;
  const char* says;
  bool grows;  // npoin grows by the surrogate's control points
};

TEST(SecondOrderLoop, EarlyModesAndTheCurvedRoad) {
  const EarlyMode cases[] = {
      {"line references come first", 1, 1, 0, 0, "", false},
      {"surrogate writes its meshes and returns", 0, 1, 0, 0, " launching kr_cadp3 ! ", true},
      {"curved road on tetrahedra", 0, 0, 2, DRAVIK_EXIT_USAGE,
       "NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT ITS CAD MODEL (-cad) ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SecondOrderCube r;
    r.iopt(DRAVIK_IOPT_SET_LINE_REFS) = c.line_refs;
    r.iopt(DRAVIK_IOPT_PK_GEOMETRY) = c.surrogate;
    r.iopt(DRAVIK_IOPT_CURVED_ORDER) = c.curved;
    const int nelem = r.msh.nelem, npoin = r.msh.npoin;
    EXPECT_EQ(r.go(), c.code) << r.out;
    EXPECT_EQ(r.msh.nelem, nelem);
    EXPECT_EQ(r.msh.npoin > npoin, c.grows);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // Beside the output (cube.o.mesh) and in its format, never under the fixed names.
    for (const char* file : {"meshp3", "meshp2", "meshp3c"}) {
      EXPECT_EQ(std::ifstream(r.dir + "/cube.o." + file + ".mesh").good(), c.grows) << file;
      EXPECT_FALSE(std::ifstream(r.dir + "/" + file + ".meshb").good()) << file;
    }
  }
}

// A metric to read that cannot be had ends the run before anything is changed: a missing file
// with the file code, a source the loop does not know with the usage code after its lines.
TEST(SecondOrderLoop, MetricFileFailuresEndTheRun) {
  const struct {
    int source;  // iopt(73)
    int code;
    const char* says;
  } cases[] = {{1, DRAVIK_EXIT_IO, "  ## ERROR: KR_MESH: ZMFREADMET FAILED "},
               {4, DRAVIK_EXIT_USAGE, "  CORRECT YOUR DRAVIK.INP.ADAP "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    SecondOrderCube r;
    r.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 1;
    r.iopt(DRAVIK_IOPT_METRIC_INPUT) = c.source;
    const int nelem = r.msh.nelem;
    EXPECT_EQ(r.go(), c.code) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.msh.nelem, nelem);
  }
}

// Optimisation only on a second-order mesh: the banner and the volume optimisation, no
// background mesh and no remeshing.
TEST(SecondOrderLoop, OptimisationOnlyBuildsNoBackground) {
  SecondOrderCube r;
  r.iopt(DRAVIK_IOPT_OPTIMISE_ONLY) = 1;
  r.iopt(DRAVIK_IOPT_CURVED_ORDER) = 1;
  ASSERT_EQ(r.go(), 0) << r.out;
  EXPECT_NE(r.out.find("--- standalone volume optim module calling sequence    "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("MESH ADAPTATION"), std::string::npos);
  EXPECT_EQ(r.non_positive(), 0);
  EXPECT_NEAR(r.volume(), 1.0, 1e-9);
}

// The twin's surface timer is printed once per pass whatever the verbosity; its final report
// names the mapping of the boundary lengths and has no truncation counts.
TEST(LocalWorkLoop, PassesRunUpToTheLimitWhileTheTargetIsPositive) {
  const Passes cases[] = {
      {"one allowed", 1, 1.0, 1},
      {"two allowed", 2, 1.0, 2},
      {"target 0 stops after one", 3, 0.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SecondOrderCube r(detail::EntryRoad::kMainWithLocalWorkLoop);
    r.iopt(DRAVIK_IOPT_ITERATIONS) = c.most;
    r.dopt(DRAVIK_DOPT_UNIT_TARGET) = c.target;
    ASSERT_EQ(r.go(), 0) << r.out;
    EXPECT_EQ(occurrences(r.out, "   surface remeshing cpu time "), c.passes);
    EXPECT_EQ(occurrences(r.out, "|         VOLUME MESH ADAPTATION"), 0);
    EXPECT_EQ(occurrences(r.out, "|         SURFACE MESH ADAPTATION"), 0);
    EXPECT_NE(r.out.find(" imap "), std::string::npos);
    EXPECT_EQ(r.out.find(" truncated for min size  "), std::string::npos);
    EXPECT_EQ(r.non_positive(), 0);
    EXPECT_EQ(r.faults(), "");
    EXPECT_NEAR(r.volume(), 1.0, 1e-9);
  }
}

// The cubic surrogate appends its control points to the mesh and ends the run.
TEST(LocalWorkLoop, SurrogateModeAppendsControlPointsAndEndsTheRun) {
  SecondOrderCube r(detail::EntryRoad::kMainWithLocalWorkLoop);
  r.iopt(DRAVIK_IOPT_PK_GEOMETRY) = 1;
  const int npoin = r.msh.npoin;
  EXPECT_EQ(r.go(), DRAVIK_EXIT_NORMAL) << r.out;
  EXPECT_NE(r.out.find(" launching kr_cadp3 ! "), std::string::npos) << r.out;
  EXPECT_GT(r.msh.npoin, npoin);
}

TEST(LocalWorkLoop, GradationSweepOneDisablesTheCurvedStep) {
  for (int sweeps : {1, 2}) {
    SCOPED_TRACE(sweeps);
    SecondOrderCube r(detail::EntryRoad::kMainWithLocalWorkLoop);
    r.report_only();
    r.iopt(DRAVIK_IOPT_GRADATION_SWEEPS) = sweeps;
    ASSERT_EQ(r.go(), 0) << r.out;
    EXPECT_EQ(r.out.find(" kr_curvep2 call disabled (2)") != std::string::npos, sweeps == 1);
  }
}

// The record's faces made straight P2 triangles, as a host holding a curved mesh hands them
// over: one node at the middle of every edge, shared by the faces on it, with its boundary
// record and metric (the mesh's own mid-edge node builder), the metric lambda I everywhere.
void add_mid_edge_nodes(KernelRun& r, double lambda) {
  DravikMesh& m = r.msh;
  r.set_metric(lambda);
  std::free(m.bfaho);
  m.bfaho = static_cast<int*>(std::calloc(3 * static_cast<std::size_t>(m.mface), sizeof(int)));
  const int ndimn = 3, nnode = 4, nnodh = 3, nconi = 6, nconr = 5, mwrk1 = 10000;
  std::vector<int> iwrk1(mwrk1), fmark(m.mface, 0);
  int mark = 1, ierro = 0;
  c2d_inihonodes(&ndimn, &nnode, &nnodh, &m.mpoin, &m.mboun, &m.npoin, &m.nboun, &m.nface, &nconi,
                 &nconr, m.coord[0], m.usrmet1[0], m.bface[0], m.bfaho, m.fsufa[0], m.bconi[0],
                 m.bconr[0], m.lpoib, fmark.data(), &mark, &mwrk1, iwrk1.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  m.nnodh = 3;
  r.set_metric(lambda);
  // The background volume is sized to the mesh it is handed, nodes included.
  ASSERT_NE(dravik_iniBakVol(&r.par, &m, nullptr), 0);
  r.bak.nnodh = 3;
}

// The edges of a keyword of a curved mesh file: vertices, node, reference.
std::vector<std::array<int, 4>> p2_edges(const std::string& path, int* dim) {
  std::vector<std::array<int, 4>> out;
  int ver = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, dim);
  if (h == 0) return out;
  const int64_t n = ZmfStatKwd(h, ZmfEdgesP2);
  if (n > 0 && ZmfGotoKwd(h, ZmfEdgesP2))
    for (int64_t i = 0; i < n; ++i) {
      std::array<int, 4> e{};
      if (ZmfGetLin(h, ZmfEdgesP2, &e[0], &e[1], &e[2], &e[3]) != 1) break;
      out.push_back(e);
    }
  ZmfCloseMesh(h);
  return out;
}

// The side of the unit square that a, b and c all lie on; -1 when none.
int common_side(const double* a, const double* b, const double* c) {
  for (int k = 0; k < 2; ++k)
    for (double x : {0.0, 1.0})
      if (std::fabs(a[k] - x) < 1e-12 && std::fabs(b[k] - x) < 1e-12 && std::fabs(c[k] - x) < 1e-12)
        return 2 * k + static_cast<int>(x);
  return -1;
}

// The unit square with its mid-edge nodes under a given metric, kept (no stage on) or remeshed
// on the curved road: the curved mesh goes out as a plane mesh of degree 2 whose line edges
// follow the square's sides, each with its side's reference, after a validity report with no
// invalid triangle; the curved areas of the faces sum to the square's.
TEST(SecondOrderLoop, CurvedOutputOfTheGivenSquare) {
  for (bool remesh : {false, true}) {
    SCOPED_TRACE(remesh);
    SecondOrderCube r(detail::EntryRoad::kSecondOrder, 4.0, "square.mesh");
    add_mid_edge_nodes(r, 25.0);
    if (!remesh) r.report_only();
    r.iopt(DRAVIK_IOPT_CURVED_ORDER) = 2;
    const int nface = r.msh.nface;
    ASSERT_EQ(r.go(), 0) << r.out;
    EXPECT_NE(r.out.find(" skip iopt(70)\n"), std::string::npos) << r.out;
    const auto valid = r.out.find("Number of invalid P2 triangles for 2D mesh");
    ASSERT_NE(valid, std::string::npos) << r.out;
    EXPECT_EQ(std::strtol(r.out.c_str() + valid + 42, nullptr, 10), 0) << r.out;
    int dim = 0;
    const auto edges = p2_edges(r.dir + "/curved.meshb", &dim);
    EXPECT_EQ(dim, 2);
    ASSERT_FALSE(edges.empty());
    double perimeter = 0.0;
    for (const auto& e : edges) {
      const double* a = r.msh.coord[e[0] - 1];
      const double* b = r.msh.coord[e[1] - 1];
      const double* c = r.msh.coord[e[2] - 1];
      const int side = common_side(a, b, c);
      EXPECT_GE(side, 0) << a[0] << " " << a[1] << " " << b[0] << " " << b[1] << " " << c[0] << " "
                         << c[1];
      perimeter += std::hypot(b[0] - a[0], b[1] - a[1]);
      // square.mesh: x = 0 is side 4, x = 1 side 2, y = 0 side 1, y = 1 side 3.
      constexpr int kReference[4] = {4, 2, 1, 3};
      if (side >= 0) {
        EXPECT_EQ(e[3], kReference[side]);
      }
    }
    EXPECT_NEAR(perimeter, 4.0, 1e-12);
    EXPECT_TRUE(std::ifstream(r.dir + "/curved.solb").good());
    const int ndimn = 3, nnode = 4, nnodh = 3;
    double area = 0.0;
    int live = 0;
    for (int f = 1; f <= r.msh.nface; ++f) {
      if (r.msh.bface[f - 1][0] <= 0) continue;
      ++live;
      area += p2_triarea(&ndimn, &nnode, &nnodh, &r.msh.npoin, &r.msh.nface, r.msh.coord[0],
                         r.msh.bface[0], r.msh.bfaho, &f);
    }
    EXPECT_NEAR(std::fabs(area), 1.0, 1e-12);
    if (remesh) {
      EXPECT_NE(live, nface);
      // The cycle dumps of the curved driver are not asked for at this verbosity.
      EXPECT_FALSE(std::ifstream(r.dir + "/p2_adap1.meshb").good());
    }
  }
}

}  // namespace
}  // namespace dravik::test
