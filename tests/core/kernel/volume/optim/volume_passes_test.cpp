// The volume optimisation pass on cube.mesh with its interior vertices jittered, set up as a
// default run: the iterations and reports, the mesh it leaves, the options it reads and sets,
// the domain selection and dumps; the bounded lists of its operators.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/local/checkers.h"
#include "optim_calls.h"
#include "text_fields.h"

namespace dravik::test {
namespace {

constexpr double kMeshSize = 0.25;

// cube.mesh with its interior vertices jittered until some tetrahedra are worse than 2.
struct Jittered {
  OptimMesh o{"cube.mesh", kMeshSize, 400};
  Jittered() { o.jitter_volume(0.45, 7); }
  double worst() {
    double q = 0;
    for (int ie = 1; ie <= o.m().nelem; ++ie)
      if (o.m().tet(1, ie) > 0) q = std::max(q, o.c().qelem[ie - 1]);
    return normalised(q);
  }
};

std::string chkvoi_all(OptimMesh& o) {
  KernelMesh& k = o.m();
  const int ndimn = 3, nnode = 4;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    int ierro = 0;
    const std::string out = capture_stdout([&] {
      chkvoi("TEST", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
             k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &ie, &ierro, 4);
    });
    if (ierro != 0) return "tet " + std::to_string(ie) + ": " + out;
  }
  return "";
}

int count(const std::string& s, const std::string& what) { return occurrences(s, what); }

TEST(KrOptimvol, ImprovesAJitteredCubeAndKeepsItsBoundary) {
  Jittered j;
  OptimMesh& o = j.o;
  const double worst0 = j.worst();
  ASSERT_GT(worst0, 2.0);
  const auto boundary = o.boundary_triangles();
  const std::string out = o.optimvol();

  EXPECT_NE(out.find("  ---------------------------------------\n"
                     " |                                       |\n"
                     " |         VOLUME OPTIMIZATION           |\n"),
            std::string::npos);
  const char* line =
      "    Iteration {4}      {10} swap performed {10} swap rejected {10} removed {10} smoothed ";
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  int first_changes = -1, n = 0;
  for (const std::string& l : lines) {
    std::vector<std::string> m;
    if (!dravik::test::match_fields(l, line, &m)) continue;
    if (++n == 1) first_changes = std::stoi(m[1]) + std::stoi(m[4]);
  }
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 20);
  EXPECT_GT(first_changes, 0);
  EXPECT_EQ(count(out, "          FINAL LENGTH              "), 1);
  EXPECT_EQ(count(out, "           FINAL QUALITY              "), 1);
  EXPECT_EQ(count(out, "  cpu volume optimization "), 1);
  EXPECT_EQ(count(out, " |         END VOLUME OPTIMIZATION       |"), 1);
  EXPECT_NE(out.find(" domain "), std::string::npos);

  EXPECT_GT(o.smallest_volume(), 0);
  EXPECT_EQ(o.c().check(), "");
  EXPECT_EQ(chkvoi_all(o), "");
  EXPECT_NEAR(o.c().volume(), 1.0, 1e-12);
  EXPECT_EQ(o.boundary_triangles(), boundary);
  EXPECT_LT(j.worst(), worst0);
  // The final statistics: the worst quality and the smallest volume after compaction.
  EXPECT_NEAR(o.stat_qua[1], j.worst(), 1e-9);
  EXPECT_GT(o.stat_qua[4], 0);
}

TEST(KrOptimvol, UnsetThresholdsListEveryTetrahedronAndAreSetForTheOperators) {
  Jittered j;
  OptimMesh& o = j.o;
  ASSERT_EQ(o.dp(DRAVIK_DOPT_VOL_SWAP_QUALITY), -2.0);
  ASSERT_EQ(o.dp(DRAVIK_DOPT_VOL_SMOOTH_QUALITY), -2.0);
  // With every operator off the first iteration changes nothing, and the list it started from
  // stays in ledg3.
  o.io(DRAVIK_IOPT_VOL_SWAP) = o.io(DRAVIK_IOPT_VOL_SMOOTH) = o.io(DRAVIK_IOPT_VOL_REINSERT) = 0;
  const int nelem = o.m().nelem;
  std::fill(o.s.ledg3.begin(), o.s.ledg3.end(), 0);
  const std::string out = o.optimvol();
  EXPECT_EQ(count(out, "    Iteration "), 1);
  for (int ie = 1; ie <= nelem; ++ie) ASSERT_EQ(o.s.ledg3[ie - 1], ie);
  EXPECT_EQ(o.dp(DRAVIK_DOPT_VOL_SWAP_QUALITY), 2.0);
  EXPECT_EQ(o.dp(DRAVIK_DOPT_VOL_SMOOTH_QUALITY), 2.0);
}

TEST(KrOptimvol, ReinsertionRunsForAnyNonZeroSwitch) {
  for (int value : {-999, 0}) {
    SCOPED_TRACE(value);
    Jittered j;
    j.o.io(DRAVIK_IOPT_VOL_REINSERT) = value;
    const std::string out = j.o.optimvol();
    EXPECT_EQ(out.find(" number of elements in stack ") != std::string::npos, value != 0);
    EXPECT_EQ(j.o.c().check(), "");
  }
}

TEST(KrOptimvol, NoSelectedDomainSkipsTheOperatorsButCompactsAndReports) {
  Jittered j;
  OptimMesh& o = j.o;
  o.s.tagvol[0] = 0;
  // A deleted slot at the end, which the compaction removes.
  KernelMesh& k = o.m();
  const int nelem = k.nelem;
  k.nelem += 1;
  k.tet(1, k.nelem) = 0;
  const std::vector<double> coord(k.coord.begin(), k.coord.begin() + 3 * k.npoin);
  const std::string out = o.optimvol();
  EXPECT_NE(out.find("  ## WARNING: NO DOMAIN SET FOR OPTIMIZATION \n"
                     "  ... OPTIMIZATION SKIPPED \n"),
            std::string::npos);
  EXPECT_EQ(count(out, "INITIAL LENGTH"), 0);
  EXPECT_EQ(count(out, "    Iteration "), 0);
  EXPECT_EQ(count(out, "           FINAL QUALITY              "), 1);
  EXPECT_EQ(k.nelem, nelem);
  EXPECT_TRUE(std::equal(coord.begin(), coord.end(), k.coord.begin()));
}

TEST(KrOptimvol, WritesItsDumpsOnlyFromVerbosityTwo) {
  const auto here = std::filesystem::current_path();
  for (int verbosity : {1, 2}) {
    SCOPED_TRACE(verbosity);
    const std::string dir = temp_dir();
    Jittered j;
    j.o.io(DRAVIK_IOPT_VERBOSITY) = verbosity;
    std::filesystem::current_path(dir);
    j.o.optimvol();
    std::filesystem::current_path(here);
    for (const char* f : {"dbg_optvol_in.meshb", "dbg_optvol_in.solb", "dbg_optvol_out.meshb",
                          "dbg_optvol_out.solb"})
      EXPECT_EQ(std::filesystem::exists(dir + "/" + f), verbosity >= 2) << f;
  }
}

TEST(KrSwapvol, SwitchedOffZeroesItsCountersAndChangesNothing) {
  Jittered j;
  OptimMesh& o = j.o;
  o.io(DRAVIK_IOPT_VOL_SWAP) = 0;
  const std::vector<int> intmat = o.m().intmat;
  std::vector<int> lefre(o.s.medge), ledg1(o.s.medge), ledg2(o.s.medge);
  const std::array<int, 6> gstat = o.swapvol(o.s.medge, lefre, ledg1, ledg2);
  EXPECT_EQ(gstat, (std::array<int, 6>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(o.m().intmat, intmat);
}

// The lists of the volume operators hold at most medge entries: what lies beyond is untouched.
TEST(VolumeOperators, ListsStopAtTheirCapacity) {
  constexpr int kCap = 5, kGuard = -7, kBeyond = 64;
  auto guarded = [&] { return std::vector<int>(kCap + kBeyond, kGuard); };
  auto untouched = [&](const std::vector<int>& v) {
    return std::all_of(v.begin() + kCap, v.end(), [&](int x) { return x == kGuard; });
  };
  {
    SCOPED_TRACE("kr_swapvol");
    Jittered j;
    std::vector<int> lefre = guarded(), ledg1 = guarded(), ledg2 = guarded();
    const std::array<int, 6> gstat = j.o.swapvol(kCap, lefre, ledg1, ledg2);
    EXPECT_GT(gstat[2], 0);
    EXPECT_TRUE(untouched(lefre));
    EXPECT_TRUE(untouched(ledg1));
    EXPECT_TRUE(untouched(ledg2));
    EXPECT_EQ(j.o.c().check(), "");
  }
  {
    SCOPED_TRACE("kr_reinsopt");
    Jittered j;
    std::vector<int> lefre = guarded(), ledg1 = guarded(), ledg2 = guarded();
    j.o.reinsopt(kCap, lefre, ledg1, ledg2);
    EXPECT_TRUE(untouched(lefre));
    EXPECT_TRUE(untouched(ledg1));
    EXPECT_TRUE(untouched(ledg2));
    EXPECT_EQ(j.o.c().check(), "");
  }
  {
    SCOPED_TRACE("kr_movvol");
    Jittered j;
    std::vector<int> ledge = guarded();
    std::vector<double> vedge(kCap + kBeyond, -7.0);
    EXPECT_GT(j.o.movvol(kCap, ledge, vedge), 0);
    EXPECT_TRUE(untouched(ledge));
    EXPECT_TRUE(std::all_of(vedge.begin() + kCap, vedge.end(), [](double x) { return x == -7.0; }));
    EXPECT_EQ(j.o.c().check(), "");
  }
}

}  // namespace
}  // namespace dravik::test
