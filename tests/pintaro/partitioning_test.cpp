// The partitioning entry and its stages, checked against recounts and breadth-first searches.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "fixture.h"
#include "host_jump.h"
#include "pintaro/pintaro.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::host_jump;
using pintaro_test::Mesh;

// A partition record over a given assignment, as the stages find it after the colouring.
struct Record {
  std::vector<int> col;
  std::vector<double> wrk;
  MeshPart* m = nullptr;
  Record(int dim, int npar, std::vector<int> parts, std::vector<double> works = {})
      : col(std::move(parts)), wrk(std::move(works)) {
    const int n = static_cast<int>(col.size()) - 1;
    const double sum = wrk.empty() ? n : std::accumulate(wrk.begin() + 1, wrk.end(), 0.0);
    m = Pnt_AllocMeshPartition(dim, npar, n, col.data(), sum, wrk.empty() ? nullptr : wrk.data());
    for (int e = 1; e <= n; e++) {
      m->Par[col[e]].NbrElt++;
      if (!wrk.empty()) m->Par[col[e]].SumWrk += wrk[e];
    }
    Pnt_SetPartitionsElementsList(0, m);
  }
  ~Record() { Pnt_FreeMeshPartition(m); }
};

// Three surface triangles around edge (1,2), linked in a cycle: local edge 2 of the first two,
// edge 1 (vertices 2 and 0) of the third.
Mesh three_around_an_edge() {
  Mesh m;
  m.dim = 3, m.nnod = 3;
  m.add_element(1, 2, 3, 0);
  m.add_element(2, 1, 4, 0);
  m.add_element(1, 5, 2, 0);
  m.v(1)[2] = -2, m.v(2)[2] = -3, m.v(3)[1] = -1;
  return m;
}

std::vector<int> parts_of(const std::vector<int>& col) { return {col.begin() + 1, col.end()}; }

// ---------------------------------------------------------------- the entry on a lattice

struct EntryCase {
  int mode;
  bool random_work;
};

class EntryOnLattice : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryOnLattice, EveryElementInOnePartEachPartOnePieceAndReportsMatchARecount) {
  static const Mesh mesh = pintaro_test::lattice(15, 15, 15);  // 20 250 tetrahedra
  const int npar = 8, n = mesh.nelt;
  std::vector<double> wrk(n + 1, 1.0);
  if (GetParam().random_work) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.5, 3.0);
    for (int e = 1; e <= n; e++) wrk[e] = u(rng);
  }
  const double sum = std::accumulate(wrk.begin() + 1, wrk.end(), 0.0);
  std::vector<int> col(n + 1, 0);
  const std::string out = capture_stdout([&] {
    Pnt_SetPartitionsFromRenumbering(6, 0, GetParam().mode, npar, 3, 4, mesh.nver, mesh.crd.data(),
                                     n, mesh.elt.data(), mesh.voi.data(), col.data(), sum,
                                     wrk.data());
  });
  std::vector<int> count(npar + 1, 0);
  std::vector<double> work(npar + 1, 0.0);
  for (int e = 1; e <= n; e++) {
    ASSERT_GE(col[e], 1) << e;
    ASSERT_LE(col[e], npar) << e;
    count[col[e]]++;
    work[col[e]] += wrk[e];
  }
  for (int p = 1; p <= npar; p++) EXPECT_EQ(pintaro_test::pieces(mesh, col, p), 1) << "part " << p;
  // The last per-part lines describe the result.
  std::regex line(R"(     Partition\[(\d+)\] contains (\d+) elements and work is (\S+))");
  std::vector<std::smatch> lines;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
    lines.push_back(*it);
  ASSERT_EQ(lines.size(), 3u * npar);
  for (int p = 1; p <= npar; p++) {
    const std::smatch& l = lines[2 * npar + p - 1];
    EXPECT_EQ(std::stoi(l[1]), p);
    EXPECT_EQ(std::stoi(l[2]), count[p]) << "part " << p;
    EXPECT_NEAR(std::stod(l[3]), work[p], 1e-6 * sum) << "part " << p;
  }
  // Balanced within a few percent of the average work.
  const double worst = *std::max_element(work.begin() + 1, work.end());
  EXPECT_LT(worst, 1.05 * sum / npar);
  EXPECT_NE(out.find("  -- Partitioning computation CPU time:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ModesAndWorks, EntryOnLattice,
                         ::testing::Values(EntryCase{1, false}, EntryCase{2, false},
                                           EntryCase{3, false}, EntryCase{1, true},
                                           EntryCase{2, true}, EntryCase{3, true}));

TEST(PintaroEntry, QuietRunStillPrintsTheTimeTableAndOnePartTakesEverything) {
  Mesh mesh = pintaro_test::chain(12);
  std::vector<int> col(13, 0);
  const std::string out = capture_stdout([&] {
    Pnt_SetPartitionsFromRenumbering(0, 0, 2, 1, 3, 4, 0, nullptr, 12, mesh.elt.data(),
                                     mesh.voi.data(), col.data(), 12, nullptr);
  });
  EXPECT_EQ(parts_of(col), std::vector<int>(12, 1));
  for (const char* label : {"\n    Initial              : ", "\n    CCo correction       : ",
                            "\n    Migration            : ", "\n    Total (with stats/IO): "})
    EXPECT_NE(out.find(label), std::string::npos) << label;
  EXPECT_EQ(out.find("statistics"), std::string::npos);
}

// ---------------------------------------------------------------- colouring

TEST(PintaroColouring, InNumberingOrderByCountAndByWork) {
  std::vector<int> col(11, 0);
  {
    Record r(3, 3, std::vector<int>(11, 1));  // records only; the colouring starts afresh
    for (int p = 1; p <= 3; p++) r.m->Par[p].NbrElt = 0;
    capture_stdout([&] { Pnt_BasicColoring(3, 10, r.m->ParWrk, nullptr, col.data(), r.m->Par); });
    EXPECT_EQ(parts_of(col), (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3}));
  }
  std::vector<double> wrk(11, 1.0);
  MeshPart* m = Pnt_AllocMeshPartition(3, 3, 10, col.data(), 10.0, wrk.data());
  capture_stdout([&] { Pnt_BasicColoring(3, 10, m->ParWrk, wrk.data(), col.data(), m->Par); });
  EXPECT_EQ(parts_of(col), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
  EXPECT_EQ(m->Par[1].NbrElt, 4);
  EXPECT_DOUBLE_EQ(m->Par[3].SumWrk, 2.0);
  Pnt_FreeMeshPartition(m);
}

TEST(PintaroColouring, BreadthFirstReachesEveryTriangleAroundANonManifoldEdgeAtOnce) {
  // A fourth triangle hangs off the third, across edge (5,2).
  Mesh m = three_around_an_edge();
  m.add_element(2, 5, 6, 0);
  m.v(3)[0] = 4, m.v(4)[2] = 3;
  std::vector<int> col(5, 0);
  MeshPart* r = Pnt_AllocMeshPartition(3, 2, 4, col.data(), 4, nullptr);
  capture_stdout([&] {
    Pnt_BFSColoring(1, 3, 3, 2, 4, m.elt.data(), m.voi.data(), r->ParWrk, nullptr, col.data(),
                    r->Par);
  });
  // Count mode: parts (2 c) div 5 + 1 in colouring order 1, 2, 3, 4.
  EXPECT_EQ(parts_of(col), (std::vector<int>{1, 1, 2, 2}));
  Pnt_FreeMeshPartition(r);
}

TEST(PintaroColouring, RestartGrowsTheNextPartAroundTheElementThatClosedThePrevious) {
  // Elements 1..9 in a chain seeded at 1: with restart the parts stay contiguous runs.
  Mesh m = pintaro_test::chain(9);
  std::vector<double> wrk(10, 1.0);
  std::vector<int> col(10, 0);
  MeshPart* r = Pnt_AllocMeshPartition(3, 3, 9, col.data(), 9, wrk.data());
  capture_stdout([&] {
    Pnt_BFSColoring(2, 3, 4, 3, 9, m.elt.data(), m.voi.data(), r->ParWrk, wrk.data(), col.data(),
                    r->Par);
  });
  EXPECT_EQ(parts_of(col), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3}));
  Pnt_FreeMeshPartition(r);
}

// ---------------------------------------------------------------- components

TEST(PintaroComponents, TheLighterPieceMovesWholeToTheLightestNeighbouringPart) {
  // Part 1 in pieces {1..5} (work 5) and {7..9} (work 3); part 2 = {6}, part 3 = {10, 11}.
  Mesh m = pintaro_test::chain(11);
  Record r(3, 3, {0, 1, 1, 1, 1, 1, 2, 1, 1, 1, 3, 3}, std::vector<double>(12, 1.0));
  const std::string out = capture_stdout([&] {
    Pnt_MergePartitionsConnectedComp(0, 4, r.m, m.elt.data(), m.voi.data(), r.wrk.data());
  });
  EXPECT_EQ(parts_of(r.col), (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
  EXPECT_EQ(r.m->Par[1].NbrElt, 5);
  EXPECT_EQ(r.m->Par[2].NbrElt, 4);
  EXPECT_DOUBLE_EQ(r.m->Par[2].SumWrk, 4.0);
  EXPECT_DOUBLE_EQ(r.m->Par[1].SumWrk, 5.0);
  for (int e = 7; e <= 9; e++) EXPECT_EQ(r.m->EltCco[e], r.m->Par[2].PrmCco);
  EXPECT_NE(out.find("      1 connected components merged\t0 connected components skipped"),
            std::string::npos)
      << out;
}

TEST(PintaroComponents, APieceTouchingNoPrimaryComponentIsSkipped) {
  // Parts alternate on a chain of four: {3} of part 1 joins part 2 through {2}; {4} of part 2
  // touches only {3}, a minor piece, in the first pass and is skipped there.
  Mesh m = pintaro_test::chain(4);
  Record r(3, 2, {0, 1, 2, 1, 2});
  const std::string out = capture_stdout(
      [&] { Pnt_MergePartitionsConnectedComp(0, 4, r.m, m.elt.data(), m.voi.data(), nullptr); });
  EXPECT_NE(out.find("      1 connected components merged\t1 connected components skipped"),
            std::string::npos)
      << out;
  for (int p = 1; p <= 2; p++) EXPECT_EQ(pintaro_test::pieces(m, r.col, p), 1) << out;
}

TEST(PintaroComponents, ElementCountsThatDisagreeWithThePartsEndWithTopologyCode) {
  Mesh m = pintaro_test::chain(4);
  Record r(3, 2, {0, 1, 1, 2, 2});
  r.col[2] = 2;  // the lists still say part 1
  int code = 0;
  capture_stdout([&] {
    capture_stderr([&] {
      code = host_jump([&] {
        Pnt_MergePartitionsConnectedComp(0, 4, r.m, m.elt.data(), m.voi.data(), nullptr);
      });
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
}

// ---------------------------------------------------------------- migration

struct MigrationCase {
  int n, m;        // elements of parts 1 and 2 on a chain
  int first_pass;  // elements moved in the first pass
  int final1, final2;
};

class CountModeMigration : public ::testing::TestWithParam<MigrationCase> {};

TEST_P(CountModeMigration, MovesOnlyWhileTheGiverStaysClearlyHeavier) {
  const MigrationCase c = GetParam();
  Mesh mesh = pintaro_test::chain(c.n + c.m);
  std::vector<int> parts(c.n + c.m + 1, 2);
  parts[0] = 0;
  for (int e = 1; e <= c.n; e++) parts[e] = 1;
  Record r(3, 2, parts);
  const std::string out = capture_stdout(
      [&] { Pnt_MigrateElements(0, 3, 4, c.n + c.m, mesh.elt.data(), mesh.voi.data(), r.m); });
  char first[64];
  snprintf(first, sizeof first, "     %d elements have been migrated (", c.first_pass);
  EXPECT_NE(out.find(first), std::string::npos) << out;
  EXPECT_EQ(r.m->Par[1].NbrElt, c.final1);
  EXPECT_EQ(r.m->Par[2].NbrElt, c.final2);
  // 0.98 n > m + 2 fails at the end.
  EXPECT_FALSE(0.98 * c.final1 > c.final2 + 2);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CountModeMigration,
                         ::testing::Values(MigrationCase{7, 3, 1, 6, 4},
                                           MigrationCase{6, 4, 0, 6, 4},
                                           MigrationCase{8, 2, 1, 6, 4},
                                           MigrationCase{5, 5, 0, 5, 5}));

TEST(PintaroMigration, ThreeTrianglesAroundOneEdgeEndInThePartOfTheFirst) {
  Mesh m = three_around_an_edge();
  Record r(3, 3, {0, 2, 3, 1}, {0, 1.0, 2.0, 4.0});
  const std::string out = capture_stdout(
      [&] { Pnt_NoManifoldOnTheSamePartition(0, 3, m.elt.data(), m.voi.data(), r.m); });
  EXPECT_EQ(parts_of(r.col), (std::vector<int>{2, 2, 2}));
  EXPECT_DOUBLE_EQ(r.m->Par[2].SumWrk, 7.0);
  EXPECT_DOUBLE_EQ(r.m->Par[1].SumWrk, 0.0);
  EXPECT_EQ(r.m->Par[2].NbrElt, 3);
  EXPECT_NE(out.find("     2 elements have been migrated for no-manifold constraint"),
            std::string::npos);
  EXPECT_NE(out.find("     0 no-manifold edges share several partitions"), std::string::npos);
}

TEST(PintaroMigration, TheTetrahedraVariantRefusesTrianglesAndAPartMetThroughTwoFaces) {
  Mesh tri = three_around_an_edge();
  Record t(3, 3, {0, 1, 2, 3});
  int code = 0;
  capture_stderr([&] {
    code = host_jump([&] {
      Pnt_MigrateElements3d(0, 3, 3, &t.m->Mrk, 3, tri.elt.data(), tri.voi.data(), t.m->EltMrk,
                            t.m);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  // Element 2, in the heavier part, touches part 2 through two faces (elements 6 and 7).
  Mesh m = pintaro_test::chain(7);
  m.v(2)[2] = 6, m.v(2)[3] = 7, m.v(6)[2] = 2, m.v(7)[2] = 2;
  Record r(3, 2, {0, 1, 1, 1, 1, 1, 2, 2});
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      Pnt_MigrateElements3d(0, 3, 4, &r.m->Mrk, 7, m.elt.data(), m.voi.data(), r.m->EltMrk, r.m);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(out.find("  find a neighboring partition with multiple (=2) neighbors"),
            std::string::npos)
      << out;
}

// ---------------------------------------------------------------- statistics

TEST(PintaroStatistics, OnePartIsBalancedAndCountModeUsesElementCounts) {
  Record one(3, 1, {0, 1, 1, 1});
  EXPECT_EQ(Pnt_PartitionsBalancingStatistics(0, one.m), 1);
  Record even(3, 2, {0, 1, 1, 2, 2});
  EXPECT_EQ(Pnt_PartitionsBalancingStatistics(0, even.m), 1);
  EXPECT_DOUBLE_EQ(even.m->Par[1].SumWrk, 0.0);
  Record odd(3, 2, {0, 1, 1, 1, 2});
  std::string out;
  int bal = -1;
  out = capture_stdout([&] { bal = Pnt_PartitionsBalancingStatistics(1, odd.m); });
  EXPECT_EQ(bal, 0);
  EXPECT_NE(out.find("Theoretical speed-up 1.33 for max 2.00"), std::string::npos) << out;
}

// ---------------------------------------------------------------- refused arguments

TEST(PintaroEntry, BadArgumentsEndWithTheUsageCode) {
  Mesh m = pintaro_test::chain(4);
  std::vector<int> col(5, 0);
  struct Case {
    const char* what;
    int mode, npar, nelt;
    int* col;
  } cases[] = {{"no colour array", 1, 2, 4, nullptr},    {"no parts", 1, 0, 4, col.data()},
               {"negative parts", 1, -3, 4, col.data()}, {"no elements", 1, 2, 0, col.data()},
               {"mode 0", 0, 2, 4, col.data()},          {"mode 4", 4, 2, 4, col.data()}};
  for (const Case& c : cases) {
    int code = 0;
    const std::string err = capture_stderr([&] {
      capture_stdout([&] {
        code = host_jump([&] {
          Pnt_SetPartitionsFromRenumbering(0, 0, c.mode, c.npar, 3, 4, 0, nullptr, c.nelt,
                                           m.elt.data(), m.voi.data(), c.col, 4, nullptr);
        });
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_USAGE) << c.what;
    EXPECT_NE(err.find("  ## ERROR"), std::string::npos) << c.what;
  }
}

TEST(PintaroEntry, WorkAboveTheGivenTotalRunsOutOfPartsWithTheErrorCode) {
  Mesh m = pintaro_test::chain(6);
  std::vector<int> col(7, 0);
  std::vector<double> wrk(7, 1.0);
  int code = 0;
  const std::string err = capture_stderr([&] {
    capture_stdout([&] {
      code = host_jump([&] {
        Pnt_SetPartitionsFromRenumbering(0, 0, 1, 2, 3, 4, 0, nullptr, 6, m.elt.data(),
                                         m.voi.data(), col.data(), 3.0, wrk.data());
      });
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(err.find("  ## ERROR: Partition index out of bound for element"), std::string::npos);
}

}  // namespace
