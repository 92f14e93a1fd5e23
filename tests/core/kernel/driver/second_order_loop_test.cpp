// The twins of the kernel entry and the adaptation loop on cube.mesh set up as for a run: the
// surface metric the second-order entry picks by the node count and the lines around it; the
// passes of the second-order and the local-work-space loops and when they stop, their early
// modes, and the curved road this build refuses.
#include "core/kernel/driver/second_order_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "core/foundation/exit.h"
#include "core/kernel/driver/second_order_entry.h"
#include "core/kernel/options/option_slots.h"
#include "kernel_run.h"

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
                           double lambda = 4.0) {
    EXPECT_EQ(read("cube.mesh", &out), 0) << out;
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
};

TEST(SecondOrderLoop, EarlyModesAndTheCurvedRoad) {
  const EarlyMode cases[] = {
      {"line references come first", 1, 1, 0, 0, ""},
      {"surrogate files need their writers", 0, 1, 0, DRAVIK_EXIT_USAGE,
       "zmfwrtmshp3 IS NOT AVAILABLE IN THIS BUILD"},
      {"curved road", 0, 0, 2, DRAVIK_EXIT_USAGE, "p2_unitmsh2d IS NOT AVAILABLE IN THIS BUILD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SecondOrderCube r;
    r.iopt(DRAVIK_IOPT_SET_LINE_REFS) = c.line_refs;
    r.iopt(DRAVIK_IOPT_PK_GEOMETRY) = c.surrogate;
    r.iopt(DRAVIK_IOPT_CURVED_ORDER) = c.curved;
    const int nelem = r.msh.nelem;
    EXPECT_EQ(r.go(), c.code) << r.out;
    EXPECT_EQ(r.msh.nelem, nelem);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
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

}  // namespace
}  // namespace dravik::test
