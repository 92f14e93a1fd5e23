// The kernel entry on cube.mesh set up as for a run: the ordinary road end to end, its one-shot
// stops, the option changes it makes and the modes this build refuses.
#include "core/kernel/driver/kernel_entry.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/options/option_slots.h"
#include "kernel_run.h"

namespace dravik::test {
namespace {

// The cube read for a run with usrmet1 = 100 I (size 0.1), the metric taken as given.
struct Cube : KernelRun {
  std::string out;
  Cube() {
    EXPECT_EQ(read("cube.mesh", &out), 0) << out;
    set_metric(100.0);
    iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
  }
};

// usrmet1 = 100 I (size 0.1) on the unit cube: the adapted mesh is valid, fills the cube, keeps
// its planes and corners and has unit edges.
TEST(KernelEntry, AdaptsTheCubeToAUniformSize) {
  Cube r;
  ASSERT_EQ(r.run(&r.out), 0) << r.out;
  EXPECT_EQ(r.non_positive(), 0);
  EXPECT_EQ(r.faults(), "");
  EXPECT_NEAR(r.volume(), 1.0, 1e-9);
  EXPECT_LT(r.plane_distance(), 1e-9);
  EXPECT_EQ(r.corners_kept(), 8);
  long long edges = 0;
  const double share = r.unit_share(0.7, 1.4, &edges);
  EXPECT_GE(share, 0.9) << edges << " edges";
  EXPECT_GT(r.live_tets(), 1000);
}

// The cube read for a run with usrmet1 = 100 I and remeshing switched off (report only).
struct ReportOnly : Cube {
  ReportOnly() {
    iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 0;
    iopt(DRAVIK_IOPT_ADAPT_VOLUME) = 0;
  }
  std::vector<double> metric(kro_double6* m) const { return {&m[0][0], &m[0][0] + 6 * msh.npoin}; }
  std::vector<double> coords() const {
    return {&msh.coord[0][0], &msh.coord[0][0] + 3 * msh.npoin};
  }
};

// iopt(72) >= 1 stops after the initialisation: nothing is written or changed, and a step mode
// of 1 does not wait for a key (the test would hang on its standard input otherwise).
TEST(KernelEntry, InitialisationOnlyChangesNothing) {
  ReportOnly r;
  r.iopt(DRAVIK_IOPT_BACKUP) = 1;
  r.iopt(DRAVIK_IOPT_CURVED_ORDER) = 1;
  r.iopt(DRAVIK_IOPT_VERBOSITY) = 3;
  const auto x = r.coords();
  const auto m1 = r.metric(r.msh.usrmet1), m2 = r.metric(r.msh.usrmet2);
  const int nelem = r.msh.nelem;
  ASSERT_EQ(r.run(&r.out), 0) << r.out;
  EXPECT_EQ(r.coords(), x);
  EXPECT_EQ(r.metric(r.msh.usrmet1), m1);
  EXPECT_EQ(r.metric(r.msh.usrmet2), m2);
  EXPECT_EQ(r.msh.nelem, nelem);
  EXPECT_FALSE(std::ifstream(r.dir + "/main.in.meshb").good());
}

// One-shot mode numbers outside 1..4 take the full road; with no surface flagged for the
// surface metric (ntag 0) both metrics reach the loop unchanged.
TEST(KernelEntry, OtherModesTakeTheFullRoad) {
  for (int mode : {5, -1}) {
    SCOPED_TRACE(mode);
    ReportOnly r;
    r.iopt(DRAVIK_IOPT_PREPROCESSING) = mode;
    r.dopt(DRAVIK_DOPT_GRADATION) = 1.0;
    const auto m1 = r.metric(r.msh.usrmet1), m2 = r.metric(r.msh.usrmet2);
    ASSERT_EQ(r.run(&r.out), 0) << r.out;
    EXPECT_NE(r.out.find(" truncated for max size  "), std::string::npos);
    EXPECT_EQ(r.metric(r.msh.usrmet1), m1);
    EXPECT_EQ(r.metric(r.msh.usrmet2), m2);
  }
}

// Mode 2 turns the metric source to "given" and the boundary-layer kind to 3 in the caller's
// block before anything runs.
TEST(KernelEntry, ModeTwoRewritesTwoSlots) {
  ReportOnly r;
  r.imod = 2;
  r.iopt(DRAVIK_IOPT_BACKUP) = 1;
  r.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 1;
  r.iopt(DRAVIK_IOPT_BL_KIND) = 0;
  ASSERT_EQ(r.run(&r.out), 0) << r.out;
  EXPECT_EQ(r.iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS), 0);
  EXPECT_EQ(r.iopt(DRAVIK_IOPT_BL_KIND), 3);
}

// Zero process and chunk counts become 1; set ones are kept.
TEST(KernelEntry, ProcessCountsOfZeroBecomeOne) {
  const MppInfo was = mpp_info;
  for (int n : {0, 4}) {
    ReportOnly r;
    r.iopt(DRAVIK_IOPT_BACKUP) = 1;
    mpp_info.nproc = n;
    mpp_info.nprol = n;
    ASSERT_EQ(r.run(&r.out), 0) << r.out;
    EXPECT_EQ(mpp_info.nproc, n == 0 ? 1 : n);
    EXPECT_EQ(mpp_info.nprol, n == 0 ? 1 : n);
  }
  mpp_info = was;
}

// The run of a record whose vertex capacity is vast, with room left for the run's own small
// needs only: its exit code.
int run_out_of_memory() {
  ReportOnly r;
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t bytes = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256u << 20);
  const rlimit lim{bytes, bytes};
  setrlimit(RLIMIT_AS, &lim);
  r.msh.mpoin = 400000000;
  return r.run(&r.out);
}

// A work array that cannot be had ends the run with the memory code, not the process.
TEST(KernelEntryDeathTest, WorkArraysThatCannotBeHadEndWithCodeFive) {
  EXPECT_EXIT(std::_Exit(run_out_of_memory()), ::testing::ExitedWithCode(5), "");
}

// A volume stage due with an edge capacity below mpoin + melem ends with code 2.
TEST(KernelEntry, SmallEdgeCapacityEndsWithTheBufferCode) {
  Cube r;
  r.msh.medge = r.msh.mpoin + r.msh.melem - 1;
  EXPECT_EQ(r.run(&r.out), 2);
  EXPECT_NE(r.out.find("RE-COMPILATION NEEDED"), std::string::npos) << r.out;
}

// Verbosity 3 writes the loop's output files after the optimisation of the remesh branch.
TEST(KernelEntry, VerbosityThreeWritesTheLoopOutputs) {
  Cube r;
  r.set_metric(25.0);
  r.iopt(DRAVIK_IOPT_VERBOSITY) = 3;
  ASSERT_EQ(r.run(&r.out), 0) << r.out;
  for (const char* f :
       {"main.in.meshb", "field.solb", "debug.cdl.meshb", "surf.meshb", "surf.solb", "met.solb",
        "met.meshb", "lpadap.out.met.solb", "lpadap.out.meshb", "lpadap.out.solb"})
    EXPECT_TRUE(std::ifstream(r.dir + "/" + f).good()) << f;
  EXPECT_EQ(r.non_positive(), 0);
}

}  // namespace
}  // namespace dravik::test
