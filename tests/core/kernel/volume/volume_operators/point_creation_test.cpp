// Point creation on cube.mesh under a constant metric: points placed on long edges (how many,
// where, each edge measured once, the list and table kept apart and within their capacities),
// the compaction of accepted candidates, the direction heap, and the frontal generator (unit
// steps from the parent, the spacing of the filter, the stop at the last point slot, and its
// files only when asked).
#include "core/kernel/volume/volume_operators/point_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_body/layer_front.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "remesh_fixture.h"
#include "tests/core/io/work_dir.h"

namespace point_creation_test {

namespace {

using dravik::test::KernelMesh;
using dravik::test::RemeshCube;

const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, npoci = 11, npocr = 6, merror = 1024;
const int niopt = 500;

constexpr int kEdge[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int kOpposite[6][2] = {{3, 4}, {1, 4}, {2, 4}, {2, 3}, {3, 1}, {1, 2}};

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Every tetrahedron in the list.
void all_tets(RemeshCube& r) {
  r.nefro = 0;
  for (int e = 1; e <= r.m().nelem; ++e)
    if (r.m().tet(1, e) > 0) r.lefro[r.nefro++] = e;
}

// The edges of an edge table, walked from each vertex stamped `stamp` along its chain of
// records: every record reached once, no edge entered twice.
std::set<std::pair<int, int>> table_edges(const RemeshCube& r, const int* table, int nedge,
                                          const std::vector<int>& lhelp, int stamp) {
  std::vector<std::pair<int, int>> out;
  for (int ip = 1; ip <= static_cast<int>(lhelp.size()); ++ip) {
    if (r.c.pmark[ip - 1] != stamp) continue;
    for (int e = lhelp[ip - 1]; e != 0; e = table[2 * (e - 1)]) {
      EXPECT_TRUE(e >= 1 && e <= nedge) << e;
      if (e < 1 || e > nedge) break;
      out.emplace_back(ip, table[2 * (e - 1) + 1]);
    }
  }
  EXPECT_EQ(static_cast<int>(out.size()), nedge);
  const std::set<std::pair<int, int>> once(out.begin(), out.end());
  EXPECT_EQ(once.size(), out.size());
  return once;
}

// londge3_el over every tetrahedron with the table in the second half of inpoed (capacity
// medg2) and the list in the first.
void call_londge(RemeshCube& r, int medg2, std::vector<double>& velon, std::vector<int>& lhelp,
                 int& nedge, int& nelon, int& ierro) {
  KernelMesh& k = r.m();
  all_tets(r);
  const double upsiz = 1.41;
  londge3_el(&r.nopt, r.iopt.data(), r.c.izor(), &ndimn, &nnode, &nconi, &r.c.mpoin, &k.npoin,
             &r.c.d.nboun, &k.nelem, k.coord.data(), r.c.d.lpoib.data(), r.c.met.data(),
             r.c.d.bconi.data(), k.intmat.data(), k.esuel.data(), &r.c.mark, r.c.pmark.data(),
             &r.nefro, r.lefro.data(), &upsiz, &medg2, &nedge, r.inpoed.data() + 2 * medg2, &nelon,
             r.inpoed.data(), velon.data(), lhelp.data(), &r.npobk, &r.nelbk, &r.nfabk,
             r.coobk.data(), r.metbk.data(), r.gerbk.data(), r.intbk.data(), r.esubk.data(),
             r.bfabk.data(), r.fsubk.data(), &r.marbk, r.tmrbk.data(), r.fmrbk.data(), &ierro);
}

// The same; returns the output.
std::string list_long_edges(RemeshCube& r, int medg2, std::vector<double>& velon,
                            std::vector<int>& lhelp, int& nedge, int& nelon, int& ierro) {
  return dravik::test::capture_stdout(
      [&] { call_londge(r, medg2, velon, lhelp, nedge, nelon, ierro); });
}

// One londge3_el call over the whole cube in the pass's layout, with what it returned.
struct LongEdgeRun {
  int medg2, npoi0, nedge = 0, nelon = 0, ierro = -1;
  std::vector<double> velon;
  std::vector<int> lhelp;
  std::string out;
  explicit LongEdgeRun(RemeshCube& r)
      : medg2(r.medge / 2), npoi0(r.m().npoin), velon(medg2), lhelp(r.c.mpoin, 0) {
    out = list_long_edges(r, medg2, velon, lhelp, nedge, nelon, ierro);
  }
  // The table's edges, each entered once.
  std::set<std::pair<int, int>> edges(const RemeshCube& r) const {
    return table_edges(r, r.inpoed.data() + 2 * medg2, nedge, lhelp, r.c.mark);
  }
};

// The edges londge3_el must measure: seen from a tetrahedron with no boundary face on them,
// and not a surface edge of the hash.
std::set<std::pair<int, int>> measurable_edges(RemeshCube& r) {
  KernelMesh& k = r.m();
  std::set<std::pair<int, int>> s;
  for (int e = 1; e <= k.nelem; ++e) {
    for (int j = 0; j < 6; ++j) {
      if (k.vois(kOpposite[j][0], e) < 1 || k.vois(kOpposite[j][1], e) < 1) continue;
      int a = k.tet(kEdge[j][0], e), b = k.tet(kEdge[j][1], e), fnd = 0, typ = 0;
      if (a > b) std::swap(a, b);
      if (r.c.d.lpoib[a - 1] != 0 && r.c.d.lpoib[b - 1] != 0) {
        glofndhashefr(r.c.izor(), &a, &b, &fnd, &typ);
        if (fnd) continue;
      }
      s.emplace(a, b);
    }
  }
  return s;
}

// ---- points on one edge ---------------------------------------------------------------------

struct Split {
  RemeshCube r{40, 100};
  double mid[3], mmid[6];
  int germ = 0;

  // The edge x1 -> x1 + (len / 10, 0, 0) of metric length len, measured through its midpoint.
  double measure(const double* x1, const double* x3) {
    const int g1 = r.c.locate(x1), g3 = r.c.locate(x3);
    int ierro = -1;
    const double* m = r.c.met.data();
    const double len = getlonlenedg3back(
        &ndimn, &nnode, x1, m, &g1, x3, m, &g3, mid, mmid, &germ, &r.npobk, &r.nfabk, &r.nelbk,
        r.coobk.data(), r.metbk.data(), r.bfabk.data(), r.fsubk.data(), r.intbk.data(),
        r.esubk.data(), &r.marbk, r.fmrbk.data(), r.tmrbk.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    return len;
  }
  int split(const double* x1, const double* x3, double len, int melon, int& nelon,
            std::vector<int>& lelon, std::vector<double>& velon) {
    KernelMesh& k = r.m();
    const int ielem = 7, ie = 3;
    const double* m = r.c.met.data();
    int ierro = -1;
    splitedgpo(r.c.izor(), &ndimn, &nnode, &r.c.mpoin, &k.npoin, k.coord.data(), r.c.met.data(),
               r.c.d.lpoib.data(), r.gerbk.data(), r.c.pmark.data(), x1, m, mid, mmid, &germ, x3, m,
               &len, &ielem, &ie, &melon, &nelon, lelon.data(), velon.data(), &r.npobk, &r.nfabk,
               &r.nelbk, r.coobk.data(), r.metbk.data(), r.bfabk.data(), r.fsubk.data(),
               r.intbk.data(), r.esubk.data(), &r.marbk, r.fmrbk.data(), r.tmrbk.data(), &ierro);
    return ierro;
  }
};

TEST(SplitEdgPo, PointsByEdgeLength) {
  struct Case {
    double len;
    std::vector<double> from_first;  // expected metric distances from the first end
  };
  const std::vector<Case> cases = {
      {1.5, {0.75}}, {2.5, {1.0}}, {3.5, {1.0, 2.5}}, {5.0, {1.0, 2.5, 4.0}}};
  for (const Case& c : cases) {
    Split s;
    KernelMesh& k = s.r.m();
    const double x1[3] = {0.5 - c.len / 20, 0.45, 0.55}, x3[3] = {0.5 + c.len / 20, 0.45, 0.55};
    EXPECT_NEAR(s.measure(x1, x3), c.len, 1e-9);
    const int npoi0 = k.npoin;
    int nelon = 0;
    std::vector<int> lelon(2 * 10);
    std::vector<double> velon(10);
    EXPECT_EQ(s.split(x1, x3, c.len, 10, nelon, lelon, velon), 0);
    ASSERT_EQ(nelon, static_cast<int>(c.from_first.size())) << c.len;
    ASSERT_EQ(k.npoin, npoi0 + nelon);
    std::vector<double> got;
    for (int i = 1; i <= nelon; ++i) {
      const int p = npoi0 + i;
      const double* x = k.xyz(p);
      EXPECT_NEAR(x[1], 0.45, 1e-12);
      EXPECT_NEAR(x[2], 0.55, 1e-12);
      got.push_back(10 * dist(x1, x));
      EXPECT_EQ(lelon[2 * (i - 1)], 7);
      EXPECT_EQ(lelon[2 * (i - 1) + 1], 3);
      EXPECT_EQ(velon[i - 1], c.len);
      EXPECT_EQ(s.r.c.d.lpoib[p - 1], 0);
      const int g = s.r.gerbk[p - 1];
      EXPECT_EQ(g, s.r.c.locate(x)) << c.len;
    }
    std::sort(got.begin(), got.end());
    // Each point within the placement band of its target, measured from its own end.
    for (size_t i = 0; i < got.size(); ++i) {
      const double want = c.from_first[i];
      const double target = want <= c.len / 2 ? want : c.len - want;
      const double from_end = want <= c.len / 2 ? got[i] : c.len - got[i];
      EXPECT_GE(from_end, 0.9 * target - 1e-9) << c.len;
      EXPECT_LE(from_end, 1.1 * target + 1e-9) << c.len;
    }
  }
}

TEST(SplitEdgPo, AFullListTakesNoMorePoint) {
  Split s;
  KernelMesh& k = s.r.m();
  const double x1[3] = {0.25, 0.5, 0.5}, x3[3] = {0.75, 0.5, 0.5};
  const double len = s.measure(x1, x3);
  const int npoi0 = k.npoin;
  int nelon = 0;
  std::vector<int> lelon(2);
  std::vector<double> velon(1);
  EXPECT_EQ(s.split(x1, x3, len, 1, nelon, lelon, velon), 2);
  EXPECT_EQ(nelon, 1);
  EXPECT_EQ(k.npoin, npoi0 + 1);
  // No slot left for a point: nothing is tried, nothing is reported.
  s.r.c.mpoin = k.npoin;
  nelon = 0;
  EXPECT_EQ(s.split(x1, x3, len, 1, nelon, lelon, velon), 0);
  EXPECT_EQ(nelon, 0);
  EXPECT_EQ(k.npoin, npoi0 + 1);
}

// ---- long-edge lists ------------------------------------------------------------------------

TEST(LondGe3El, EveryEdgeMeasuredOnceAndSplitOnItself) {
  RemeshCube r(3000, 100);
  KernelMesh& k = r.m();
  const LongEdgeRun run(r);
  const int npoi0 = run.npoi0;
  int nelon = run.nelon;
  EXPECT_EQ(run.ierro, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.edges(r), measurable_edges(r));
  ASSERT_GT(nelon, 100);
  ASSERT_EQ(k.npoin, npoi0 + nelon);
  for (int i = 0; i < nelon; ++i) EXPECT_GT(run.velon[i], 1.41);
  // As vertex pairs: each new point lies on its edge, the first end is its germ and both ends
  // have a base that holds them.
  std::vector<int> lgerm(r.c.mpoin, 0);
  edgegermins0(&nnode, &npoi0, &k.npoin, &k.nelem, &nelon, k.base.data(), lgerm.data(),
               k.intmat.data(), r.inpoed.data());
  for (int i = 1; i <= nelon; ++i) {
    const int a = r.inpoed[2 * (i - 1)], b = r.inpoed[2 * (i - 1) + 1], p = npoi0 + i;
    EXPECT_EQ(lgerm[p - 1], a);
    for (int v : {a, b}) {
      const int e = k.base[v - 1];
      EXPECT_NE(std::find(&k.intmat[4 * (e - 1)], &k.intmat[4 * e], v), &k.intmat[4 * e]);
    }
    const double ab = dist(k.xyz(a), k.xyz(b)), ap = dist(k.xyz(a), k.xyz(p)),
                 pb = dist(k.xyz(p), k.xyz(b));
    EXPECT_NEAR(ap + pb, ab, 1e-9 * ab) << p;
  }
}

// The long list fills before the table: it stops there, apart from the table.
TEST(LondGe3El, AFullListStopsAtItsCapacity) {
  RemeshCube probe(0, 2500);
  const int nedges = static_cast<int>(measurable_edges(probe).size());
  std::set<std::pair<int, int>> all;
  for (int e = 1; e <= probe.m().nelem; ++e)
    for (const auto& ed : kEdge) {
      const int a = probe.m().tet(ed[0], e), b = probe.m().tet(ed[1], e);
      all.emplace(std::min(a, b), std::max(a, b));
    }
  const int ecount = static_cast<int>(all.size());
  ASSERT_GE(ecount, nedges);
  RemeshCube r(3 * ecount, 2500, 2 * (ecount + 10));
  const LongEdgeRun run(r);
  EXPECT_EQ(run.ierro, 1);
  EXPECT_NE(run.out.find("  ## ERROR: LONDGE3_EL: INCREASE MEDGE "), std::string::npos) << run.out;
  EXPECT_EQ(run.nelon, run.medg2);
  EXPECT_EQ(r.m().npoin, run.npoi0 + run.nelon);
  run.edges(r);
  for (int i = 0; i < run.nelon; ++i) {
    EXPECT_GE(r.inpoed[2 * i], 1);
    EXPECT_LE(r.inpoed[2 * i + 1], 6);
  }
}

TEST(LondGe3El, AnInconsistentTableEndsTheRunWithCode4) {
  RemeshCube r(100, 100);
  const int medg2 = r.medge / 2;
  std::vector<double> velon(medg2);
  std::vector<int> lhelp(r.c.mpoin, 0);
  // Every vertex says its chain is valid in the coming call, but no chain has a head.
  std::fill(r.c.pmark.begin(), r.c.pmark.end(), r.c.mark + 1);
  int nedge = 0, nelon = 0, ierro = -1, code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code =
        dravik::test::host_jump([&] { call_londge(r, medg2, velon, lhelp, nedge, nelon, ierro); });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find(" invalid iedge "), std::string::npos) << out;
}

// The short-edge table in the pass's layout fills with short edges: the list stays apart.
TEST(Shodge3El, ATableFullOfShortEdgesStopsAtItsCapacity) {
  RemeshCube r(0, 0.01, 40);
  KernelMesh& k = r.m();
  const int medg2 = r.medge / 2;
  std::vector<double> vesho(medg2);
  std::vector<int> lhelp(r.c.mpoin, 0), lhel2(r.c.mpoin, 0);
  all_tets(r);
  int nedge = 0, nesho = 0, ierro = -1;
  const double lnsho = 0.9;
  const std::string out = dravik::test::capture_stdout([&] {
    shodge3_el(r.c.izor(), &ndimn, &nnode, &k.npoin, &k.nelem, k.coord.data(), r.c.d.lpoib.data(),
               r.c.met.data(), k.intmat.data(), k.esuel.data(), &r.c.mark, r.c.pmark.data(),
               &r.nefro, r.lefro.data(), &lnsho, &medg2, &nedge, r.inpoed.data() + 2 * medg2,
               &nesho, r.inpoed.data(), vesho.data(), lhelp.data(), lhel2.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## ERROR: SHODGE3_EL: INCREASE MEDGE "), std::string::npos) << out;
  EXPECT_EQ(nedge, medg2);
  EXPECT_LE(nesho, nedge);
  EXPECT_GT(nesho, 0);
  table_edges(r, r.inpoed.data() + 2 * medg2, nedge, lhelp, r.c.mark);
  for (int i = 0; i < nesho; ++i) {
    EXPECT_TRUE(r.inpoed[2 * i] >= 1 && r.inpoed[2 * i] <= k.nelem);
    EXPECT_TRUE(r.inpoed[2 * i + 1] >= 1 && r.inpoed[2 * i + 1] <= 6);
    EXPECT_LT(vesho[i], 0.9);
  }
}

// ---- compaction of candidates ---------------------------------------------------------------

TEST(CmpNewPoint, KeepsTheStampedCandidatesInOrder) {
  for (bool any : {true, false}) {
    RemeshCube r(4, 100);
    KernelMesh& k = r.m();
    const int npoi0 = k.npoin;
    std::vector<int> edlon, conpo(r.c.mpoin, 0);
    for (int i = 1; i <= 3; ++i) {
      const double x[3] = {0.2 * i, 0.5, 0.5};
      r.c.add_point(x);
      r.gerbk[k.npoin - 1] = 100 + i;
      edlon.push_back(10 + i);
      edlon.push_back(i);
    }
    const int stamp = ++r.c.mark;
    // One root leaf holding the accepted candidates.
    int nocta = 0, mocta = 16, ierro = 0;
    std::vector<int> locta(npoci * mocta, 0);
    std::vector<double> rocta(npocr * mocta, 0.0);
    const double bb[6] = {0, 1, 0, 1, 0, 1};
    emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb, &ierro);
    for (int ip : {npoi0 + 1, npoi0 + 3}) {
      if (!any) continue;
      r.c.pmark[ip - 1] = stamp;
      inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &k.npoin, &ip, k.coord.data(),
                   locta.data(), rocta.data(), &ierro);
    }
    int nelon = 3;
    cmpnewpoint(&nelon, edlon.data(), &k.npoin, &npoi0, k.coord.data(), r.c.met.data(),
                r.c.d.lpoib.data(), r.c.lpoin.data(), r.gerbk.data(), r.c.colpoi.data(),
                conpo.data(), &stamp, r.c.pmark.data(), &npoci, &npocr, &nocta, locta.data(),
                rocta.data());
    if (!any) {
      EXPECT_EQ(nelon, 0);
      EXPECT_EQ(k.npoin, npoi0);
      continue;
    }
    ASSERT_EQ(nelon, 2);
    ASSERT_EQ(k.npoin, npoi0 + 2);
    EXPECT_DOUBLE_EQ(k.xyz(npoi0 + 2)[0], 0.2 * 3);
    EXPECT_EQ(r.gerbk[npoi0 + 1], 103);
    EXPECT_EQ(std::vector<int>(edlon.begin(), edlon.begin() + 4), (std::vector<int>{11, 1, 13, 3}));
    EXPECT_EQ(conpo[npoi0], 1);
    EXPECT_EQ(conpo[npoi0 + 1], 1);
    std::vector<int> stored(locta.begin(), locta.begin() + locta[npoci - 1]);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<int>{npoi0 + 1, npoi0 + 2}));
    for (int ip = npoi0 + 1; ip <= npoi0 + 3; ++ip) EXPECT_EQ(r.c.lpoin[ip - 1], ip);
  }
}

// ---- direction heap -------------------------------------------------------------------------

TEST(DirectionHeap, PopsKeysInOrderAndRefusesWhenFull) {
  const int mhdir = 64;
  std::vector<int> lhdir(mhdir);
  std::vector<double> rhdir(4 * mhdir);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> u(1, 20);  // many equal keys
  int nhdir = 0, ierro = 0;
  for (int i = 1; i <= mhdir; ++i) {
    const double entry[4] = {static_cast<double>(u(rng)), static_cast<double>(i), 0, 0};
    adhedir4(&mhdir, &nhdir, &i, entry, lhdir.data(), rhdir.data(), &ierro);
    ASSERT_EQ(ierro, 0);
  }
  const int extra = 99;
  const double entry[4] = {0, 0, 0, 0};
  adhedir4(&mhdir, &nhdir, &extra, entry, lhdir.data(), rhdir.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nhdir, mhdir);
  double last = -1;
  std::set<int> popped;
  const int top = 1;
  while (nhdir > 0) {
    EXPECT_GE(rhdir[0], last);
    last = rhdir[0];
    // The point travels with its record.
    EXPECT_EQ(rhdir[1], lhdir[0]);
    popped.insert(lhdir[0]);
    rehdir4(&mhdir, &nhdir, &top, lhdir.data(), rhdir.data());
  }
  EXPECT_EQ(static_cast<int>(popped.size()), mhdir);
}

TEST(DirectionHeap, DirectionsOfAPoint) {
  struct Case {
    int icart;
    std::vector<double> met;
    std::vector<double> keys;  // sorted
  };
  const std::vector<Case> cases = {
      {3, {25, 0, 0, 25, 0, 25}, std::vector<double>(7, 0.2)},
      {1, {25, 0, 0, 25, 0, 25}, std::vector<double>(3, 0.2)},
      {2, {4, 0, 0, 100, 0, 25}, {0.1, 0.2, 0.5}},
  };
  for (const Case& c : cases) {
    const int mhdir = 16, ip = 5;
    std::vector<int> lhdir(mhdir);
    std::vector<double> rhdir(4 * mhdir);
    int nhdir = 0, ierro = -1, zero = 0;  // the unread arguments
    const double hnor = -1, norm[3] = {0, 0, 0};
    double dzero = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      adddirlistvol(&c.icart, &ip, &hnor, norm, c.met.data(), c.met.data(), &mhdir, &nhdir,
                    rhdir.data(), lhdir.data(), nullptr, &ndimn, &nnode, &zero, &dzero, &dzero,
                    &zero, &zero, &zero, &zero, &zero, &dzero, &zero, &zero, &zero, &dzero, &dzero,
                    &zero, &zero, &zero, &zero, &zero, &zero, &zero, &ierro);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(ierro, 0);
    ASSERT_EQ(nhdir, static_cast<int>(c.keys.size()));
    std::vector<double> keys;
    for (int k = 0; k < nhdir; ++k) {
      EXPECT_EQ(lhdir[k], ip);
      const double* d = &rhdir[4 * k + 1];
      EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1, 1e-12);
      // A step of the key along its direction has unit length in the metric.
      const double step[3] = {rhdir[4 * k] * d[0], rhdir[4 * k] * d[1], rhdir[4 * k] * d[2]};
      const double* m = c.met.data();
      const double q =
          m[0] * step[0] * step[0] + m[3] * step[1] * step[1] + m[5] * step[2] * step[2];
      EXPECT_NEAR(q, 1, 1e-12);
      keys.push_back(rhdir[4 * k]);
    }
    std::sort(keys.begin(), keys.end());
    for (size_t k = 0; k < keys.size(); ++k) EXPECT_NEAR(keys[k], c.keys[k], 1e-12);
  }
  // Room for two of three directions: the message and ierro = 1.
  const int mhdir = 2, ip = 1, icart = 1;
  int zero = 0;
  std::vector<int> lhdir(mhdir);
  std::vector<double> rhdir(4 * mhdir);
  const double met[6] = {1, 0, 0, 1, 0, 1}, hnor = -1, norm[3] = {0, 0, 0};
  double dzero = 0;
  int nhdir = 0, ierro = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    adddirlistvol(&icart, &ip, &hnor, norm, met, met, &mhdir, &nhdir, rhdir.data(), lhdir.data(),
                  nullptr, &ndimn, &nnode, &zero, &dzero, &dzero, &zero, &zero, &zero, &zero, &zero,
                  &dzero, &zero, &zero, &zero, &dzero, &dzero, &zero, &zero, &zero, &zero, &zero,
                  &zero, &zero, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nhdir, 2);
  EXPECT_EQ(out, "  ## no enough memory ... in heap list \n");
}

// ---- frontal generation ---------------------------------------------------------------------

// The cube prepared as the volume pass prepares it before the frontal generation.
struct Frontal {
  RemeshCube r;
  std::vector<int> conpo, conel, lgerm, locta, inser = std::vector<int>(merror, 0);
  std::vector<int> isopt = std::vector<int>(niopt), iiopt = std::vector<int>(niopt);
  std::vector<double> rocta, dsopt = std::vector<double>(niopt), diopt = std::vector<double>(niopt);
  int mocta, nocta = 0, npoi0, nfree = 0, icrit = 1, nins = 0, nop = 0, nrej = 0;
  double htar2 = -1;

  Frontal(int points, double lambda, int medge = 0) : r(points, lambda, medge) {
    KernelMesh& k = r.m();
    conpo.assign(r.c.mpoin, 0);
    conel.assign(r.c.melem, 0);
    lgerm.assign(r.c.mpoin, 0);
    for (int ip = 1; ip <= k.npoin; ++ip)
      conpo[ip - 1] = r.c.d.lpoib[ip - 1] != 0 || r.c.colpoi[ip - 1] != 0;
    mocta = r.c.mpoin + 8;
    locta.assign(npoci * static_cast<size_t>(mocta), 0);
    rocta.assign(npocr * static_cast<size_t>(mocta), 0.0);
    int ierro = 0;
    inipoifilterbb(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &k.npoin,
                   k.coord.data(), conpo.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    npoi0 = k.npoin;
    inssetopt(&niopt, isopt.data(), dsopt.data());
  }
  std::string run(int icart, int verbose) {
    KernelMesh& k = r.m();
    r.iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbose;
    const int medg2 = r.medge / 2;
    int* table = r.inpoed.data() + 2 * medg2;
    return dravik::test::capture_stdout([&] {
      kr_cart3d(&icart, r.c.izor(), &r.nopt, r.iopt.data(), r.dopt.data(), &niopt, iiopt.data(),
                diopt.data(), isopt.data(), dsopt.data(), &ndimn, &nnode, &nconi, &nconr,
                &r.c.mpoin, &r.c.melem, &r.c.mface, &r.c.mboun, &k.npoin, &k.nelem, &k.nface,
                &r.c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                k.lfasu.data(), k.fsufa.data(), r.c.d.bconi.data(), r.c.bconr.data(),
                r.c.d.lpoib.data(), k.base.data(), r.c.lpoin.data(), r.c.pmark.data(),
                r.c.tmark.data(), r.c.fmark.data(), &r.c.mark, r.c.met.data(), r.metsrf.data(),
                r.c.velem.data(), r.c.qelem.data(), r.c.helem.data(), r.c.aface.data(),
                r.c.qface.data(), r.rface.data(), &r.nsurf, r.bsurf.data(), r.fxsurf.data(),
                &r.ndomn, r.tagvol.data(), &icrit, &htar2, &r.iblmet, r.c.colpoi.data(),
                r.c.coltet.data(), conel.data(), lgerm.data(), conpo.data(), &r.npfro,
                r.lpfro.data(), &r.nefro, r.lefro.data(), &nfree, r.ledg2.data(), &medg2, table,
                r.inpoed.data(), r.vedge.data(), conel.data(), &npoci, &npocr, &mocta, &nocta,
                locta.data(), rocta.data(), &r.iback, &r.npobk, &r.nelbk, &r.nfabk, r.coobk.data(),
                r.metbk.data(), r.gerbk.data(), r.intbk.data(), r.esubk.data(), r.bfabk.data(),
                r.fsubk.data(), r.lfabk.data(), r.rfabk.data(), &r.marbk, r.tmrbk.data(),
                r.fmrbk.data(), &nins, &nop, &nrej, &merror, inser.data(), &r.imem);
    });
  }
};

// Generated points lie a unit step from their parent, no closer than 0.71 to one another or
// to a boundary point, nor than 0.7 to a wall; those that went in leave a sound mesh with the
// same boundary.
TEST(Cart3d, UnitStepsFromParentsAndApart) {
  // A heap with room for all directions, and one so small that it is compacted again and again.
  for (int medge : {0, 256}) {
    Frontal f(3000, 100, medge);
    KernelMesh& k = f.r.m();
    const auto faces = f.r.boundary();
    dravik::test::WorkDir dir;
    const std::string out = f.run(1, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a verbosity-0 run writes no file";
    EXPECT_EQ(out.find(" icart = "), std::string::npos) << out;
    if (medge > 0) {
      EXPECT_NE(out.find(" potential compression "), std::string::npos);
    }
    const int ngen = k.npoin - f.npoi0;
    ASSERT_GT(ngen, 300);
    std::vector<int> spaced;
    for (int ip = 1; ip <= k.npoin; ++ip)
      if (ip > f.npoi0 || f.r.c.d.lpoib[ip - 1] != 0) spaced.push_back(ip);
    for (int p = f.npoi0 + 1; p <= k.npoin; ++p) {
      const int parent = f.lgerm[p - 1];
      ASSERT_TRUE(parent >= 1 && parent < p);
      double lm1 = 0, lm2 = 0;
      const double len = getlenedg4(k.xyz(parent), &f.r.c.met[6 * (parent - 1)], k.xyz(p),
                                    &f.r.c.met[6 * (p - 1)], &lm1, &lm2);
      EXPECT_GE(len, 0.9 - 1e-9);
      EXPECT_LE(len, 1.1 + 1e-9);
      // Steps along a wall land on it: a generated point keeps 0.7 (0.07 under 100 I) off.
      double wall = 1;
      for (int a = 0; a < 3; ++a) wall = std::min({wall, k.xyz(p)[a], 1 - k.xyz(p)[a]});
      EXPECT_GT(wall, 0.07) << p;
    }
    for (size_t i = 0; i < spaced.size(); ++i)
      for (size_t j = i + 1; j < spaced.size(); ++j) {
        const int a = spaced[i], b = spaced[j];
        if (a <= f.npoi0 && b <= f.npoi0) continue;
        ASSERT_GT(f.r.length(a, b), 0.71 - 1e-9) << a << " " << b;
      }
    EXPECT_GT(f.nins, ngen / 2);
    EXPECT_EQ(f.r.faults(), "");
    EXPECT_NEAR(f.r.c.volume(), 1.0, 1e-12);
    EXPECT_EQ(f.r.boundary(), faces);
  }
}

TEST(Cart3d, OnlyItsValueWhenSwitchedOff) {
  Frontal f(10, 100);
  const int nelem = f.r.m().nelem, npoin = f.r.m().npoin;
  EXPECT_EQ(f.run(0, 3), " icart =            0\n");
  EXPECT_EQ(f.r.m().nelem, nelem);
  EXPECT_EQ(f.r.m().npoin, npoin);
}

TEST(Cart3d, FilesOnlyFromVerbosityTwo) {
  Frontal f(3000, 36);
  dravik::test::WorkDir dir;
  f.run(3, 2);
  for (const char* name : {"cart3d.meshb", "cart3d.solb", "point_fr.meshb", "point_fr.solb"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

// With room for five points, the advance stops at the fifth, says so and sets imem.
TEST(PoiFrontalSort, StopsWhenNoPointSlotIsLeft) {
  Frontal f(5, 100);
  KernelMesh& k = f.r.m();
  std::vector<int> front;
  for (int ip = 1; ip <= k.npoin; ++ip)
    if (f.r.c.d.lpoib[ip - 1] != 0) front.push_back(ip);
  int npfro = static_cast<int>(front.size());
  setbase(&nnode, &k.npoin, &k.nelem, k.intmat.data(), k.base.data());
  const int mhdir = f.r.medge / 8, icart = 1;
  std::vector<int> lhdir(mhdir);
  std::vector<double> rhdir(4 * mhdir);
  int imem = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    kr_poifrontalsort(
        &icart, f.r.c.izor(), &f.r.nopt, f.r.iopt.data(), f.r.dopt.data(), &ndimn, &nnode, &nconi,
        &nconr, &f.r.c.mpoin, &k.npoin, &k.nelem, &k.nface, &f.r.c.d.nboun, k.coord.data(),
        k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
        f.r.c.d.bconi.data(), f.r.c.bconr.data(), f.r.c.d.lpoib.data(), k.base.data(), &f.r.ndomn,
        f.r.tagvol.data(), f.r.c.lpoin.data(), f.r.c.pmark.data(), f.r.c.tmark.data(),
        f.r.c.fmark.data(), &f.r.c.mark, f.r.c.met.data(), f.r.metsrf.data(), f.r.c.velem.data(),
        f.r.c.qelem.data(), f.r.c.helem.data(), f.r.c.aface.data(), f.r.c.qface.data(), &f.r.iblmet,
        f.r.c.colpoi.data(), f.r.c.coltet.data(), f.lgerm.data(), &npfro, front.data(),
        f.conpo.data(), &mhdir, lhdir.data(), rhdir.data(), &npoci, &npocr, &f.mocta, &f.nocta,
        f.locta.data(), f.rocta.data(), &f.r.iback, &f.r.npobk, &f.r.nelbk, &f.r.nfabk,
        f.r.coobk.data(), f.r.metbk.data(), f.r.gerbk.data(), f.r.intbk.data(), f.r.esubk.data(),
        f.r.bfabk.data(), f.r.fsubk.data(), f.r.lfabk.data(), f.r.rfabk.data(), &f.r.marbk,
        f.r.tmrbk.data(), f.r.fmrbk.data(), nullptr, nullptr, &imem);
  });
  EXPECT_EQ(k.npoin, f.npoi0 + 5);
  EXPECT_EQ(k.npoin, f.r.c.mpoin);
  EXPECT_EQ(imem, 1);
  EXPECT_NE(out.find("  ## ERROR: KR_POIFRONTALSORT: NOT ENOUGH MEMORY "), std::string::npos);
  EXPECT_NE(out.find("  NEEDED "), std::string::npos);
  // The heap compaction needs the same slot: it keeps the heap as it is.
  const int mh = 3;
  std::vector<int> lh = {1, 2, 3};
  std::vector<double> rh = {0.1, 1, 0, 0, 0.2, 0, 1, 0, 0.3, 0, 0, 1};
  int nh = 3, nrem = -1;
  imem = 0;
  const std::string again = dravik::test::capture_stdout([&] {
    kr_filterheap(&icart, f.r.c.izor(), &f.r.nopt, f.r.iopt.data(), f.r.dopt.data(), &ndimn, &nnode,
                  &nconi, &nconr, &f.r.c.mpoin, &k.npoin, &k.nelem, &k.nface, &f.r.c.d.nboun,
                  k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                  k.fsufa.data(), f.r.c.d.bconi.data(), f.r.c.bconr.data(), f.r.c.d.lpoib.data(),
                  k.base.data(), f.r.c.lpoin.data(), f.r.c.pmark.data(), f.r.c.tmark.data(),
                  f.r.c.fmark.data(), &f.r.c.mark, f.r.c.met.data(), f.r.c.velem.data(),
                  f.r.c.qelem.data(), f.r.c.helem.data(), f.r.c.aface.data(), f.r.c.qface.data(),
                  &f.r.iblmet, f.r.c.colpoi.data(), f.r.c.coltet.data(), f.lgerm.data(), &npfro,
                  front.data(), f.conpo.data(), &mh, &nh, lh.data(), rh.data(), &npoci, &npocr,
                  &f.mocta, &f.nocta, f.locta.data(), f.rocta.data(), &f.r.iback, &f.r.npobk,
                  &f.r.nelbk, &f.r.nfabk, f.r.coobk.data(), f.r.metbk.data(), f.r.gerbk.data(),
                  f.r.intbk.data(), f.r.esubk.data(), f.r.bfabk.data(), f.r.fsubk.data(),
                  f.r.lfabk.data(), f.r.rfabk.data(), &f.r.marbk, f.r.tmrbk.data(),
                  f.r.fmrbk.data(), &nrem, &imem);
  });
  EXPECT_EQ(imem, 1);
  EXPECT_EQ(nrem, 0);
  EXPECT_EQ(nh, 3);
  EXPECT_EQ(lh, (std::vector<int>{1, 2, 3}));
  EXPECT_NE(again.find("  ## ERROR: KR_FILTERHEAP: NOT ENOUGH MEMORY "), std::string::npos);
}

// ---- one-layer and boundary-layer fronts ----------------------------------------------------

// The generators' calls on a Frontal cube, with the base of every vertex set.
struct Layers {
  Frontal f;
  int imem = 0, nlnor = 0;
  std::vector<int> lpnor;
  std::vector<double> blnor, blsiz;

  Layers(int points, double lambda) : f(points, lambda) {
    KernelMesh& k = f.r.m();
    setbase(&nnode, &k.npoin, &k.nelem, k.intmat.data(), k.base.data());
  }
  KernelMesh& k() { return f.r.m(); }
  // The boundary vertices, in number order.
  std::vector<int> boundary_points() {
    std::vector<int> b;
    for (int ip = 1; ip <= k().npoin; ++ip)
      if (f.r.c.d.lpoib[ip - 1] != 0) b.push_back(ip);
    return b;
  }
  std::string one_layer(std::vector<int> front) {
    const int npfro = static_cast<int>(front.size());
    RemeshCube& r = f.r;
    return dravik::test::capture_stdout([&] {
      kr_poifrontal(r.c.izor(), &r.nopt, r.iopt.data(), r.dopt.data(), &ndimn, &nnode, &nconi,
                    &nconr, &r.c.mpoin, &k().npoin, &k().nelem, &k().nface, &r.c.d.nboun,
                    k().coord.data(), k().intmat.data(), k().esuel.data(), k().bface.data(),
                    k().lfasu.data(), k().fsufa.data(), r.c.d.bconi.data(), r.c.bconr.data(),
                    r.c.d.lpoib.data(), k().base.data(), r.c.lpoin.data(), r.c.pmark.data(),
                    r.c.tmark.data(), r.c.fmark.data(), &r.c.mark, r.c.met.data(), r.c.velem.data(),
                    r.c.qelem.data(), r.c.helem.data(), r.c.aface.data(), r.c.qface.data(),
                    &r.iblmet, r.c.colpoi.data(), r.c.coltet.data(), f.lgerm.data(), &npfro,
                    front.data(), f.conpo.data(), &nlnor, lpnor.data(), blnor.data(), blsiz.data(),
                    &npoci, &npocr, &f.mocta, &f.nocta, f.locta.data(), f.rocta.data(), &r.iback,
                    &r.npobk, &r.nelbk, &r.nfabk, r.coobk.data(), r.metbk.data(), r.gerbk.data(),
                    r.intbk.data(), r.esubk.data(), r.bfabk.data(), r.fsubk.data(), r.lfabk.data(),
                    r.rfabk.data(), &r.marbk, r.tmrbk.data(), r.fmrbk.data(), &imem);
    });
  }
  std::string layer_step(std::vector<int>& front) {
    const int npfbl = static_cast<int>(front.size()), npfro = -1;
    RemeshCube& r = f.r;
    return dravik::test::capture_stdout([&] {
      kr_poifrontbl(r.c.izor(), &r.nopt, r.iopt.data(), r.dopt.data(), &ndimn, &nnode, &nconi,
                    &nconr, &r.c.mpoin, &k().npoin, &k().nelem, &k().nface, &r.c.d.nboun,
                    k().coord.data(), k().intmat.data(), k().esuel.data(), k().bface.data(),
                    k().lfasu.data(), k().fsufa.data(), r.c.d.bconi.data(), r.c.bconr.data(),
                    r.c.d.lpoib.data(), k().base.data(), r.c.lpoin.data(), r.c.pmark.data(),
                    r.c.tmark.data(), r.c.fmark.data(), &r.c.mark, r.c.met.data(), r.c.velem.data(),
                    r.c.qelem.data(), r.c.helem.data(), r.c.aface.data(), r.c.qface.data(),
                    &r.iblmet, r.c.colpoi.data(), r.c.coltet.data(), f.lgerm.data(), &npfro, &npfbl,
                    front.data(), f.conpo.data(), &nlnor, lpnor.data(), blnor.data(), blsiz.data(),
                    &npoci, &npocr, &f.mocta, &f.nocta, f.locta.data(), f.rocta.data(), &r.iback,
                    &r.npobk, &r.nelbk, &r.nfabk, r.coobk.data(), r.metbk.data(), r.gerbk.data(),
                    r.intbk.data(), r.esubk.data(), r.bfabk.data(), r.fsubk.data(), r.lfabk.data(),
                    r.rfabk.data(), &r.marbk, r.tmrbk.data(), r.fmrbk.data(), &imem);
    });
  }
};

// Six slots a front point are enough; one front point more and nothing is made. What is made
// lies a unit step from its front point and 0.71 from every point of the filter (brute force).
TEST(PoiFrontal, OneLayerWithinItsRoomAndApart) {
  const int n = 40;
  Layers l(6 * n, 100);
  // Boundary vertices inside a face: a step along the face would land on it.
  std::vector<int> front;
  for (int ip : l.boundary_points()) {
    int on = 0;
    for (int a = 0; a < 3; ++a) on += l.k().xyz(ip)[a] == 0 || l.k().xyz(ip)[a] == 1;
    if (on == 1) front.push_back(ip);
  }
  ASSERT_GT(static_cast<int>(front.size()), n);
  front.resize(n + 1);
  const int npoi0 = l.k().npoin;
  std::string out = l.one_layer(front);
  EXPECT_EQ(l.imem, 1);
  EXPECT_EQ(l.k().npoin, npoi0);
  EXPECT_NE(out.find("  ## ERROR: KR_POIFRONTAL: NOT ENOUGH MEMORY "), std::string::npos) << out;
  const std::string needed = std::to_string(npoi0 + 6 * (n + 1));
  EXPECT_NE(out.find("  NEEDED " + std::string(12 - needed.size(), ' ') + needed + "\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("  front npoi0-npoin "), std::string::npos) << out;
  front.resize(n);
  l.imem = 0;
  out = l.one_layer(front);
  EXPECT_EQ(l.imem, 0);
  EXPECT_NE(out.find(" number of point in front "), std::string::npos) << out;
  const int ngen = l.k().npoin - npoi0;
  ASSERT_GT(ngen, 0);
  const std::set<int> from(front.begin(), front.end());
  for (int p = npoi0 + 1; p <= l.k().npoin; ++p) {
    const int parent = l.f.lgerm[p - 1];
    ASSERT_TRUE(from.count(parent)) << p;
    // Under 100 I a metric length is ten times the distance.
    const double len = 10 * dist(l.k().xyz(parent), l.k().xyz(p));
    EXPECT_GE(len, 0.9 - 1e-9) << p;
    EXPECT_LE(len, 1.1 + 1e-9) << p;
    EXPECT_EQ(l.f.conpo[p - 1], 1);
    EXPECT_EQ(l.f.r.c.d.lpoib[p - 1], 0);
  }
  std::vector<int> filtered = l.boundary_points();
  for (int p = npoi0 + 1; p <= l.k().npoin; ++p) filtered.push_back(p);
  for (int p = npoi0 + 1; p <= l.k().npoin; ++p)
    for (int q : filtered)
      if (q != p) {
        ASSERT_GT(10 * dist(l.k().xyz(p), l.k().xyz(q)), 0.71) << p << " " << q;
      }
}

// A filter with no room for another octant refuses the points a split would need: the message
// each time, the filter written to "octree.meshb" only from verbosity 2, and no pause.
TEST(PoiFrontal, AFullFilterIsWrittenOnlyWhenAsked) {
  for (int verbose : {0, 2}) {
    SCOPED_TRACE(verbose);
    Layers l(600, 100);
    std::vector<int> front;
    for (int ip : l.boundary_points()) {
      int on = 0;
      for (int a = 0; a < 3; ++a) on += l.k().xyz(ip)[a] == 0 || l.k().xyz(ip)[a] == 1;
      if (on == 1) front.push_back(ip);
    }
    l.f.mocta = l.f.nocta;
    l.f.r.iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbose;
    dravik::test::WorkDir dir;
    const std::string out = l.one_layer(front);
    EXPECT_NE(out.find("  ## insertion failed "), std::string::npos) << out;
    EXPECT_EQ(std::filesystem::exists("octree.meshb"), verbose == 2);
  }
}

// A boundary vertex inside the face z = 0 of the cube.
int bottom_point(Layers& l) {
  for (int ip : l.boundary_points()) {
    const double* x = l.k().xyz(ip);
    if (x[2] == 0 && x[0] > 0.3 && x[0] < 0.7 && x[1] > 0.3 && x[1] < 0.7) return ip;
  }
  return 0;
}

// One entry along the inward normal of z = 0 under 100 I (size 0.1): a step of exactly
// 1.41 / hn advances, one ulp longer stays; each call takes an entry one layer further.
TEST(PoiFrontBl, StepsUpToTheSizeLimitOneLayerACall) {
  const double limit = 1.41 / std::sqrt(100.0);
  for (double height : {limit, std::nextafter(limit, 1.0), 0.1}) {
    SCOPED_TRACE(height);
    Layers l(20, 100);
    const int ip = bottom_point(l);
    ASSERT_GT(ip, 0);
    l.nlnor = 1;
    l.blnor = {0, 0, 1};
    l.blsiz = {height};
    l.lpnor = {1};
    std::vector<int> front = {ip};
    const int npoi0 = l.k().npoin;
    const std::string out = l.layer_step(front);
    EXPECT_NE(out.find(" npoifronbl "), std::string::npos) << out;
    EXPECT_EQ(l.lpnor[0], 1);
    if (height > limit) {
      EXPECT_EQ(l.k().npoin, npoi0);
      EXPECT_EQ(front[0], ip);
      continue;
    }
    ASSERT_EQ(l.k().npoin, npoi0 + 1) << out;
    EXPECT_EQ(front[0], npoi0 + 1);
    EXPECT_EQ(l.f.r.c.colpoi[npoi0], l.f.r.c.colpoi[ip - 1] + 1);
    EXPECT_EQ(l.f.lgerm[npoi0], ip);
    EXPECT_NEAR(dist(l.k().xyz(npoi0 + 1), l.k().xyz(ip)), height, 1e-15);
    if (height == limit) continue;
    const std::string again = l.layer_step(front);
    ASSERT_EQ(l.k().npoin, npoi0 + 2) << again;
    EXPECT_EQ(front[0], npoi0 + 2);
    EXPECT_EQ(l.f.lgerm[npoi0 + 1], npoi0 + 1);
    EXPECT_EQ(l.f.r.c.colpoi[npoi0 + 1], l.f.r.c.colpoi[ip - 1] + 2);
    EXPECT_NEAR(l.k().xyz(npoi0 + 2)[2], 2 * height, 1e-15);
    EXPECT_EQ(l.k().xyz(npoi0 + 2)[0], l.k().xyz(ip)[0]);
  }
}

// Retired entries make nothing; a step onto a point just stored retires its entry; a front
// with too little room makes nothing.
TEST(PoiFrontBl, RetiredRefusedAndShortOfRoom) {
  Layers l(20, 100);
  const int ip = bottom_point(l);
  l.nlnor = 1;
  l.blnor = {0, 0, 1};
  l.blsiz = {0.1};
  l.lpnor = {0, 0};
  std::vector<int> front = {ip, ip};
  const int npoi0 = l.k().npoin;
  std::string out = l.layer_step(front);
  EXPECT_EQ(l.k().npoin, npoi0);
  EXPECT_NE(out.find(" nkeep            0 "), std::string::npos) << out;
  l.lpnor = {1, 1};
  out = l.layer_step(front);
  EXPECT_EQ(l.k().npoin, npoi0 + 1);
  EXPECT_EQ(l.lpnor, (std::vector<int>{1, 0}));
  EXPECT_EQ(front, (std::vector<int>{npoi0 + 1, ip}));
  EXPECT_NE(out.find(" nkeep            1 "), std::string::npos) << out;
  l.lpnor = {1, 1, 1, 1};
  front = std::vector<int>(4, ip);
  out = l.layer_step(front);
  EXPECT_EQ(l.imem, 1);
  EXPECT_EQ(l.k().npoin, npoi0 + 1);
  EXPECT_NE(out.find("  ## ERROR: KR_POIFRONTAL: NOT ENOUGH MEMORY "), std::string::npos) << out;
}

// The heap record test: both senses out of the background refuse the record, a unit step in
// keeps it; the relaxation stays put with no neighbour or one at unit length.
TEST(FrontalHelpers, HeapRecordTestAndRelaxation) {
  Layers l(4, 64);
  RemeshCube& r = l.f.r;
  const int ip = bottom_point(l);
  for (const auto& [h, expected] : {std::pair{5.0, 0}, std::pair{0.125, 1}}) {
    const double locdir[4] = {h, 0, 0, 1};
    int insert = -1;
    kr_filaddheap(r.c.izor(), &ndimn, &nnode, &l.k().npoin, l.k().coord.data(), r.c.met.data(), &ip,
                  locdir, &npoci, &npocr, &l.f.mocta, &l.f.nocta, l.f.locta.data(),
                  l.f.rocta.data(), &r.npobk, &r.nelbk, &r.nfabk, r.coobk.data(), r.metbk.data(),
                  r.gerbk.data(), r.intbk.data(), r.esubk.data(), r.bfabk.data(), r.fsubk.data(),
                  &r.marbk, r.tmrbk.data(), &insert);
    EXPECT_EQ(insert, expected) << h;
  }
  // An interior vertex and a neighbour in slot npoin + 1 at 0.125 along x: length 1 under 64 I.
  int iv = 0;
  for (int p = 1; p <= l.k().npoin && iv == 0; ++p)
    if (r.c.d.lpoib[p - 1] == 0) iv = p;
  ASSERT_GT(iv, 0);
  const int j = l.k().npoin + 1, npoin = j;
  const double x0[3] = {l.k().xyz(iv)[0], l.k().xyz(iv)[1], l.k().xyz(iv)[2]};
  for (int a = 0; a < 3; ++a) l.k().coord[3 * (j - 1) + a] = x0[a] + (a == 0 ? 0.125 : 0);
  for (int a = 0; a < 6; ++a) r.c.met[6 * (j - 1) + a] = r.c.met[6 * (iv - 1) + a];
  for (int npoil : {0, 1}) {
    int igebk = r.gerbk[iv - 1], ierro = -1;
    smoopos(r.c.izor(), &ndimn, &nnode, &r.npobk, &r.nelbk, r.coobk.data(), r.metbk.data(),
            r.intbk.data(), r.esubk.data(), &r.marbk, r.tmrbk.data(), &npoin, l.k().coord.data(),
            r.c.met.data(), &iv, &igebk, &npoil, &j, &ierro);
    EXPECT_EQ(ierro, 0);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(l.k().xyz(iv)[a], x0[a], 1e-15) << npoil;
    EXPECT_NEAR(r.c.met[6 * (iv - 1)], 64, 1e-9);
  }
}

// ---- the boundary-layer front ----------------------------------------------------------------

// kr_cart3dbl on a Layers cube whose six surfaces have the given layer setting, nlay layers of
// first height 0.01.
std::string layer_front(Layers& l, int setting, int nlay) {
  RemeshCube& r = l.f.r;
  KernelMesh& k = l.k();
  r.nsurf = 6;
  r.bsurf.assign(4 * 6, 0);
  for (int s = 0; s < 6; ++s) r.bsurf[4 * s + 2] = setting;
  r.iopt[DRAVIK_IOPT_BL_LAYERS - 1] = nlay;
  r.dopt[DRAVIK_DOPT_BL_FIRST_HEIGHT - 1] = 0.01;
  const int medg2 = r.medge / 2;
  Frontal& f = l.f;
  return dravik::test::capture_stdout([&] {
    kr_cart3dbl(
        r.c.izor(), &r.nopt, r.iopt.data(), r.dopt.data(), &niopt, f.iiopt.data(), f.diopt.data(),
        f.isopt.data(), f.dsopt.data(), &ndimn, &nnode, &nconi, &nconr, &r.c.mpoin, &r.c.melem,
        &r.c.mface, &r.c.mboun, &k.npoin, &k.nelem, &k.nface, &r.c.d.nboun, k.coord.data(),
        k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
        r.c.d.bconi.data(), r.c.bconr.data(), r.c.d.lpoib.data(), k.base.data(), r.c.lpoin.data(),
        r.c.pmark.data(), r.c.tmark.data(), r.c.fmark.data(), &r.c.mark, r.c.met.data(),
        r.c.velem.data(), r.c.qelem.data(), r.c.helem.data(), r.c.aface.data(), r.c.qface.data(),
        &r.nsurf, r.bsurf.data(), r.fxsurf.data(), &r.ndomn, r.tagvol.data(), &f.icrit, &f.htar2,
        &r.iblmet, r.c.colpoi.data(), r.c.coltet.data(), f.conel.data(), f.lgerm.data(),
        f.conpo.data(), &r.npfro, r.lpfro.data(), &r.nefro, r.lefro.data(), &f.nfree,
        r.ledg2.data(), &medg2, r.inpoed.data(), r.inpoed.data(), r.vedge.data(), r.ledge.data(),
        &npoci, &npocr, &f.mocta, &f.nocta, f.locta.data(), f.rocta.data(), &r.iback, &r.npobk,
        &r.nelbk, &r.nfabk, r.coobk.data(), r.metbk.data(), r.gerbk.data(), r.intbk.data(),
        r.esubk.data(), r.bfabk.data(), r.fsubk.data(), r.lfabk.data(), r.rfabk.data(), &r.marbk,
        r.tmrbk.data(), r.fmrbk.data(), &f.nins, &f.nop, &f.nrej, &merror, f.inser.data(), &l.imem);
  });
}

// Every wall point of the layered surfaces gives one run of consecutive entries, one per normal
// (one to six); with no layered surface the front stays empty.
TEST(Cart3dBl, OneEntryPerNormalOfEachWallPoint) {
  for (int setting : {1, 0}) {
    SCOPED_TRACE(setting);
    Layers l(10, 100);
    l.f.r.npfro = -1;
    const int mark = l.f.r.c.mark;
    const std::string out = layer_front(l, setting, 3);
    EXPECT_EQ(l.imem, 0);
    EXPECT_GE(l.f.r.c.mark, mark + 1);
    EXPECT_NE(out.find(" nlay            3\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" blfrontbody "), std::string::npos) << out;
    const std::string npoin = std::to_string(l.k().npoin);
    const std::string entry = " kr_blfrontbdy            0  npoin = ";
    ASSERT_NE(out.find(entry), std::string::npos) << out;
    if (setting == 0) {
      EXPECT_EQ(l.f.r.npfro, 0);
      EXPECT_NE(out.find(entry, out.find(entry) + 1), std::string::npos) << out;
      continue;
    }
    const int npfro = l.f.r.npfro;
    ASSERT_GT(npfro, 0);
    std::vector<int> runs;
    std::set<int> seen;
    for (int i = 0; i < npfro; ++i) {
      const int p = l.f.r.lpfro[i];
      ASSERT_TRUE(p >= 1 && p <= l.k().npoin);
      EXPECT_NE(l.f.r.c.d.lpoib[p - 1], 0) << p;
      if (i > 0 && l.f.r.lpfro[i - 1] == p) {
        ++runs.back();
        continue;
      }
      EXPECT_TRUE(seen.insert(p).second) << "point " << p << " in two runs";
      runs.push_back(1);
    }
    EXPECT_EQ(seen.size(), l.boundary_points().size());
    for (int n : runs) EXPECT_TRUE(n >= 1 && n <= 6) << n;
    EXPECT_NE(out.find(" kr_blfrontbdy " + std::string(12 - std::to_string(npfro).size(), ' ') +
                       std::to_string(npfro) + "  npoin = "),
              std::string::npos)
        << out;
  }
}

// More layers than the set-up holds, or none, and a front beyond its room are refused whole.
TEST(Cart3dBl, RefusesWhatItCannotHold) {
  for (int nlay : {1025, 0}) {
    Layers l(10, 100);
    l.f.r.npfro = 7;
    const std::string out = layer_front(l, 1, nlay);
    EXPECT_EQ(l.imem, 1);
    EXPECT_EQ(l.f.r.npfro, 7);
    EXPECT_NE(out.find("  ## ERROR: KR_CART3DBL: NUMBER OF LAYERS OUT OF 1 TO "), std::string::npos)
        << out;
    EXPECT_EQ(out.find(" blfrontbody "), std::string::npos) << out;
  }
  Layers l(10, 100);
  RemeshCube& r = l.f.r;
  KernelMesh& k = l.k();
  int nsurf = 6, nlayer = 2, npfro = 0, nlnor = 0, nd = ndimn, nn = nnode, nci = nconi, ncr = nconr;
  const int mpfro = 5, mlnor = 2 * k.npoin;
  std::vector<int> blref(6, 1), lpnor(mpfro, 0), lpfro(mpfro, 0);
  std::vector<double> sizlay = {0.01, 0.012}, blnor(3 * mlnor);
  const std::string out = dravik::test::capture_stdout([&] {
    kr_blfrontbdy(r.c.izor(), &nd, &nn, &nci, &ncr, &k.npoin, &r.c.d.nboun, &k.nface, &k.nelem,
                  k.coord.data(), r.c.d.bconi.data(), r.c.bconr.data(), r.c.met.data(),
                  k.bface.data(), k.fsufa.data(), k.lfasu.data(), nullptr, k.intmat.data(),
                  k.esuel.data(), &nsurf, blref.data(), &r.ndomn, r.tagvol.data(),
                  r.c.d.lpoib.data(), r.c.colpoi.data(), r.c.coltet.data(), &r.c.mark,
                  r.c.pmark.data(), r.c.tmark.data(), r.c.fmark.data(), &nlayer, sizlay.data(),
                  &mpfro, &npfro, lpfro.data(), nullptr, &mlnor, &nlnor, blnor.data(), lpnor.data(),
                  &r.iback, &r.npobk, &r.nelbk, &r.nfabk, r.coobk.data(), r.metbk.data(),
                  r.gerbk.data(), r.intbk.data(), r.esubk.data(), r.bfabk.data(), r.fsubk.data(),
                  r.lfabk.data(), r.rfabk.data(), &r.marbk, r.tmrbk.data(), r.fmrbk.data());
  });
  EXPECT_EQ(npfro, 0);
  EXPECT_EQ(lpfro, std::vector<int>(mpfro, 0));
  EXPECT_GT(nlnor, 0);
  EXPECT_NE(out.find("  ## ERROR: KR_BLFRONTBDY: INCREASE MPFRO "), std::string::npos) << out;
}

}  // namespace
}  // namespace point_creation_test
