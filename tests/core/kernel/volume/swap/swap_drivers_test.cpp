// The one-tetrahedron swap drivers on the jittered cube under cube.sol's metric: face swaps
// asked for alone never fall through to edges, the edge test changes nothing, and a sweep of
// the full driver leaves a sound mesh whose boundary faces are owned by live tetrahedra
// holding them.
#include "core/kernel/volume/swap/swap_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/volume/swap/aniso_swap.h"
#include "host_jump.h"
#include "kernel_rows.h"
#include "swap_cases.h"

namespace dravik::test {
namespace {

using dravik::test::ndimn, dravik::test::nnode;
constexpr int driver_groups = 6;

SwapMesh driver_cube() {
  SwapMesh s = jittered_cube(4000);
  s.met = read_sol_metric(data_path("cube.sol"));
  s.score();
  return s;
}

struct Out {
  int ityp = 0, imem = -1, ierro = -1;
  int npos[3] = {0, 0, 0};
};

Out drive_all(SwapMesh& s, int ie, int ityp) {
  Out o;
  o.ityp = ityp;
  const int icrit = 1;
  const double htar2 = -1.0;
  swapall(&ndimn, &nnode, &s.melem, &s.k.nface, &s.k.npoin, &s.k.nface, &ie, &s.k.npoin, &s.k.nelem,
          &s.k.nface, s.k.coord.data(), s.met.data(), s.k.im(), s.k.ev(), s.k.bf(), s.k.fs(),
          s.k.lfasu.data(), s.k.tmark.data(), s.velem.data(), s.qelem.data(), s.helem.data(),
          s.leswp.data(), &o.ityp, o.npos, &icrit, &htar2, &o.imem, &o.ierro);
  return o;
}

int edge_test(SwapMesh& s, int ie, int p1, int p2, int& imem) {
  int ierro = -1;
  const int icrit = 1;
  const double htar2 = -1.0;
  ::swap(&ndimn, &nnode, &s.melem, &s.k.nface, &s.k.npoin, &s.k.nface, &p1, &p2, &ie, &s.k.npoin,
         &s.k.nelem, &s.k.nface, s.k.coord.data(), s.met.data(), s.k.im(), s.k.ev(), s.k.bf(),
         s.k.fs(), s.k.lfasu.data(), s.k.tmark.data(), s.velem.data(), s.qelem.data(),
         s.helem.data(), s.leswp.data(), &icrit, &htar2, &imem, &ierro);
  return ierro;
}

// What the operators themselves would do on ie, in test mode.
int would_face(SwapMesh& s, int ie, int kfael = 0, double* q = nullptr) {
  int iswap = 0, imem = 0, npos[3];
  const int itest = 1, icrit = 1;
  const double hloc2 = -1.0;
  double qbest = 0;
  aisoswap3d23(&ndimn, &nnode, &driver_groups, &s.melem, &s.k.nelem, &s.k.npoin, &ie, &kfael,
               &itest, &icrit, &hloc2, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(),
               s.met.data(), s.velem.data(), s.qelem.data(), s.helem.data(), npos, &iswap, &qbest,
               &imem);
  if (q != nullptr) *q = qbest;
  return iswap;
}
int would_edge(SwapMesh& s, int ie, int kedel = 0, double* q = nullptr) {
  int iswap = 0, imem = 0, nerng = 0;
  const int itest = 1, isswp = 0, icrit = 1;
  const double hloc2 = -1.0;
  double qbest = 0;
  aisoswap3def(&ndimn, &nnode, &driver_groups, &s.melem, &s.k.nelem, &s.k.npoin, &ie, &kedel,
               &itest, &isswp, &icrit, &hloc2, s.k.im(), s.k.ev(), s.leswp.data(), s.k.coord.data(),
               s.met.data(), s.velem.data(), s.qelem.data(), s.helem.data(), &iswap, &qbest, &nerng,
               &imem);
  if (q != nullptr) *q = qbest;
  return iswap;
}

// "" or the first boundary face whose owner is dead or does not hold it.
std::string owners_sound(SwapMesh& s) {
  for (int f = 1; f <= s.k.nface; ++f) {
    const int o = s.k.face(4, f);
    if (o < 1 || !s.live(o)) return "face " + std::to_string(f) + " owned by a dead tetrahedron";
    int hit = 0;
    for (int j = 1; j <= 4; ++j) hit += s.k.vois(j, o) == -f;
    if (hit != 1) return "face " + std::to_string(f) + " not named by its owner";
    std::array<int, 3> a{s.k.face(1, f), s.k.face(2, f), s.k.face(3, f)};
    for (int v : a)
      if (std::count(&s.k.intmat[4 * (o - 1)], &s.k.intmat[4 * o], v) != 1)
        return "face " + std::to_string(f) + " vertex not in its owner";
  }
  return "";
}

double worst_quality(const SwapMesh& s) {
  double q = 0;
  for (int e = 1; e <= s.k.nelem; ++e)
    if (s.k.tet(1, e) > 0) q = std::max(q, s.qelem[e - 1]);
  return q;
}

TEST(SwapDrivers, FacesAloneNeverTryEdges) {
  SwapMesh s = driver_cube();
  int found = 0;
  for (int ie : s.worst_first()) {
    if (would_face(s, ie) != 0 || would_edge(s, ie) == 0) continue;
    const auto before = s.k.intmat;
    const int nele0 = s.k.nelem;
    const Out o = drive_all(s, ie, 1);
    EXPECT_EQ(o.ierro, 1);
    EXPECT_EQ(o.ityp, 1);
    EXPECT_EQ(s.k.nelem, nele0);
    EXPECT_EQ(s.k.intmat, before);
    if (++found == 5) break;
  }
  EXPECT_GT(found, 0);
}

TEST(SwapDrivers, EdgeTestChangesNothing) {
  SwapMesh s = driver_cube();
  int yes = 0, no = 0;
  for (int ie : s.worst_first()) {
    const auto im = s.k.intmat;
    const auto ev = s.k.esuel;
    const auto bf = s.k.bface;
    const int nele0 = s.k.nelem, expect = would_edge(s, ie) != 0 ? 0 : 1;
    int imem = -1;
    EXPECT_EQ(edge_test(s, ie, 0, 0, imem), expect) << ie;
    // The edge named by its vertices, given in reverse order.
    if (expect == 0) {
      EXPECT_EQ(edge_test(s, ie, s.k.tet(2, ie), s.k.tet(1, ie), imem),
                edge_test(s, ie, s.k.tet(1, ie), s.k.tet(2, ie), imem));
    }
    EXPECT_EQ(s.k.intmat, im);
    EXPECT_EQ(s.k.esuel, ev);
    EXPECT_EQ(s.k.bface, bf);
    EXPECT_EQ(s.k.nelem, nele0);
    (expect == 0 ? yes : no)++;
    if (yes >= 5 && no >= 5) break;
  }
  EXPECT_GT(yes, 0);
  EXPECT_GT(no, 0);
}

TEST(SwapDrivers, EdgeNotInTetrahedronEndsTheRun) {
  SwapMesh s = driver_cube();
  const int ie = 1;
  int p = 1;
  while (std::count(&s.k.intmat[0], &s.k.intmat[4], p) != 0) ++p;
  const int p2 = s.k.tet(1, ie);
  int code = 0, imem = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { edge_test(s, ie, p, p2, imem); }); });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("  ## ERROR: SWAP: EDGE "), std::string::npos) << out;
  EXPECT_NE(out.find(" NOT FOUND IN TET "), std::string::npos) << out;
}

TEST(SwapDrivers, SweepKeepsTheMeshSound) {
  SwapMesh s = driver_cube();
  const double v0 = s.volume(), q0 = worst_quality(s);
  int faces = 0, edges = 0;
  for (int ie : s.worst_first()) {
    if (!s.live(ie) || s.leswp[ie - 1] < 0) continue;
    const int nele0 = s.k.nelem;
    const Out o = drive_all(s, ie, 0);
    ASSERT_EQ(o.imem, 0);
    if (o.ierro != 0) {
      EXPECT_EQ(s.k.nelem, nele0);
      continue;
    }
    if (o.ityp == 1) {
      ++faces;
      EXPECT_EQ(s.k.nelem, nele0 + 1);
      EXPECT_EQ(o.npos[0], ie);
      EXPECT_EQ(o.npos[2], nele0 + 1);
    } else {
      ++edges;
      EXPECT_GT(s.k.nelem, nele0);
      for (int t = nele0 + 1; t <= s.k.nelem; ++t) EXPECT_EQ(s.k.tmark[t - 1], 0);
    }
  }
  EXPECT_GT(faces, 0);
  EXPECT_GT(edges, 0);
  EXPECT_EQ(s.check(), "");
  EXPECT_EQ(owners_sound(s), "");
  EXPECT_EQ(s.measures_current(), "");
  EXPECT_NEAR(s.volume(), v0, 1e-12);
  EXPECT_LE(worst_quality(s), q0);
}

Out drive_best(SwapMesh& s, int ie, int& nerng) {
  Out o;
  const int icrit = 1;
  const double htar2 = -1.0;
  swapallbest(&ndimn, &nnode, &s.melem, &s.k.nface, &s.k.npoin, &s.k.nface, &ie, &s.k.npoin,
              &s.k.nelem, &s.k.nface, s.k.coord.data(), s.met.data(), s.k.im(), s.k.ev(), s.k.bf(),
              s.k.fs(), s.k.lfasu.data(), s.k.tmark.data(), s.velem.data(), s.qelem.data(),
              s.helem.data(), s.leswp.data(), &o.ityp, o.npos, &nerng, &icrit, &htar2, &o.imem,
              &o.ierro);
  return o;
}

// The choice against every candidate scored on its own: the lowest value strictly below the
// tetrahedron's, the faces before the edges, and the new tetrahedra's worst is that value.
TEST(SwapDrivers, BestAppliesTheLowestCandidateFacesFirst) {
  SwapMesh s = driver_cube();
  const double v0 = s.volume();
  int kinds[3] = {0, 0, 0};
  for (int ie : s.worst_first()) {
    if (!s.live(ie)) continue;
    double best = s.qelem[ie - 1];
    int kind = 0;
    for (int k = 1; k <= 4; ++k) {
      double q = 0;
      if (would_face(s, ie, k, &q) != 0 && q < best) best = q, kind = 1;
    }
    for (int k = 1; k <= 6; ++k) {
      double q = 0;
      if (would_edge(s, ie, k, &q) != 0 && q < best) best = q, kind = 2;
    }
    const int nele0 = s.k.nelem;
    int nerng = -1;
    const Out o = drive_best(s, ie, nerng);
    ASSERT_EQ(o.ityp, kind) << ie;
    ++kinds[kind];
    if (kind == 0) {
      EXPECT_EQ(o.ierro, 1);
      EXPECT_EQ(s.k.nelem, nele0);
      continue;
    }
    EXPECT_EQ(o.ierro, 0);
    double worst = 0;
    if (kind == 1) {
      for (int e : o.npos) worst = std::max(worst, s.qelem[e - 1]);
    } else {
      EXPECT_GE(nerng, 3);
      for (int e = nele0 + 1; e <= s.k.nelem; ++e) worst = std::max(worst, s.qelem[e - 1]);
    }
    EXPECT_EQ(worst, best) << ie;
  }
  EXPECT_GT(kinds[0], 0);
  EXPECT_GT(kinds[1], 0);
  EXPECT_GT(kinds[2], 0);
  EXPECT_EQ(s.check(), "");
  EXPECT_EQ(owners_sound(s), "");
  EXPECT_NEAR(s.volume(), v0, 1e-12);
}

int sweep_local(SwapMesh& s, std::vector<int>& elsup) {
  int iopt[100] = {};
  int nopt = 0, nop = -1, mark = 0;
  double dopt[100] = {};
  const int nconi = 6, nconr = 5, medge = s.melem, nesup = static_cast<int>(elsup.size());
  int nboun = 0;
  kr_swaploc(&nopt, iopt, dopt, &ndimn, &nnode, &nconi, &nconr, &s.k.npoin, &s.melem, &s.k.nface,
             &s.k.nface, &s.k.npoin, &s.k.nelem, &s.k.nface, &nboun, s.k.coord.data(), s.k.im(),
             s.k.ev(), s.k.bf(), s.k.lfasu.data(), s.k.fs(), nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, s.k.tmark.data(), nullptr, &mark, nullptr, s.met.data(),
             s.velem.data(), s.qelem.data(), s.helem.data(), nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &medge, nullptr, s.leswp.data(),
             nullptr, nullptr, &nesup, elsup.data(), &nop);
  return nop;
}

// Every tetrahedron of the list once: the frozen one untouched, the dead slot skipped, each
// examined one either swapped away, flagged failed, or created and flagged new.
TEST(SwapDrivers, LocalSweepOverAList) {
  SwapMesh s = driver_cube();
  const double v0 = s.volume(), q0 = worst_quality(s);
  const int nele0 = s.k.nelem;
  std::fill(s.leswp.begin(), s.leswp.end(), 0);
  const int frozen = s.worst_first()[0];
  s.leswp[frozen - 1] = -2;
  s.leswp[nele0 - 1] = -2;
  const std::array<int, 4> frozen_tet{s.k.tet(1, frozen), s.k.tet(2, frozen), s.k.tet(3, frozen),
                                      s.k.tet(4, frozen)};
  // A blank slot first, then every tetrahedron.
  std::vector<int> elsup{nele0 + 1};
  for (int e = 1; e <= nele0; ++e) elsup.push_back(e);
  const int nop = sweep_local(s, elsup);
  EXPECT_GT(nop, 0);
  EXPECT_GT(s.k.nelem, nele0);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(s.k.tet(j, frozen), frozen_tet[j - 1]);
  EXPECT_EQ(s.leswp[frozen - 1], -2);
  // The last old slot is no new tetrahedron: its frozen flag stays.
  EXPECT_EQ(s.leswp[nele0 - 1], -2);
  for (int e = 1; e <= s.k.nelem; ++e) {
    if (!s.live(e) || e == frozen || e == nele0) continue;
    if (e > nele0) {
      EXPECT_EQ(s.leswp[e - 1], 1) << e;
    } else {
      EXPECT_TRUE(s.leswp[e - 1] == -1 || s.leswp[e - 1] == 1) << e << " " << s.leswp[e - 1];
    }
  }
  EXPECT_EQ(s.check(), "");
  EXPECT_EQ(owners_sound(s), "");
  EXPECT_EQ(s.measures_current(), "");
  EXPECT_NEAR(s.volume(), v0, 1e-12);
  EXPECT_LE(worst_quality(s), q0);
}

struct PassRun {
  int iopt[100] = {};
  double dopt[100] = {};
  double stats[8] = {};
  int strat = 0, iblmet = 0;
  std::string out;
};

void volume_pass(SwapMesh& s, PassRun& r) {
  int nopt = 100, mark = 0, nboun = 0, ifea = 0;
  const int nconi = 6, nconr = 5, medge = s.melem;
  double* st = r.stats;
  std::vector<double> aface(s.k.nface + 1, 1.0), qface(s.k.nface + 1, 1.0);
  r.out = capture_stdout([&] {
    kr_swapvol0(&ifea, &r.strat, &nopt, r.iopt, r.dopt, &ndimn, &nnode, &nconi, &nconr, &s.k.npoin,
                &s.melem, &s.k.nface, &s.k.nface, &s.k.npoin, &s.k.nelem, &s.k.nface, &nboun,
                s.k.coord.data(), s.k.im(), s.k.ev(), s.k.bf(), s.k.lfasu.data(), s.k.fs(), nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s.k.tmark.data(), nullptr,
                &mark, nullptr, s.met.data(), s.velem.data(), s.qelem.data(), s.helem.data(),
                aface.data(), qface.data(), st, st + 1, st + 2, st + 3, st + 4, st + 5, st + 6,
                st + 7, &r.iblmet, nullptr, s.coltet.data(), &medge, nullptr, s.leswp.data(),
                nullptr, nullptr);
  });
}

PassRun switched_on() {
  PassRun r;
  r.iopt[DRAVIK_IOPT_SWAP_STAGE - 1] = 1;
  r.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] = 1;
  r.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 1;
  return r;
}

TEST(SwapVolumePass, BadTetrahedraImproveAndTheMeshStaysSound) {
  SwapMesh s = jittered_cube(4000);
  const double qunchk = 2 / 0.048112522432468816;
  const double v0 = s.volume(), q0 = worst_quality(s);
  ASSERT_GT(q0, qunchk);
  // The last tetrahedron stands in a layer column: frozen, and no swap's to rewrite.
  const int last = s.k.nelem;
  std::fill(s.coltet.begin(), s.coltet.end(), 0);
  s.coltet[last - 1] = 5;
  const std::array<int, 4> last_tet{s.k.tet(1, last), s.k.tet(2, last), s.k.tet(3, last),
                                    s.k.tet(4, last)};
  PassRun r = switched_on();
  r.iblmet = 1;
  volume_pass(s, r);
  EXPECT_EQ(s.coltet[last - 1], 5);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(s.k.tet(j, last), last_tet[j - 1]);
  EXPECT_EQ(r.out.rfind(" \n  Volume swap improvements \n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" swapped         volume"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  height "), std::string::npos) << r.out;
  EXPECT_GT(s.k.nelem, 0);
  EXPECT_EQ(s.check(), "");
  EXPECT_EQ(owners_sound(s), "");
  EXPECT_NEAR(s.volume(), v0, 1e-12);
  EXPECT_LT(worst_quality(s), q0);
}

TEST(SwapVolumePass, SwitchedOffChangesNothing) {
  SwapMesh s = jittered_cube(4000);
  const auto im = s.k.intmat;
  PassRun r = switched_on();
  r.iopt[DRAVIK_IOPT_SWAP_STAGE - 1] = 0;
  volume_pass(s, r);
  EXPECT_EQ(r.out, " \n  Volume swap improvements skipped \n");
  EXPECT_EQ(s.k.intmat, im);
}

TEST(SwapVolumePass, QualityAtTheThresholdIsNotExamined) {
  const double qunchk = 2 / 0.048112522432468816;
  for (double q : {qunchk, std::nextafter(qunchk, 1e300)}) {
    SwapMesh s = jittered_cube(4000);
    for (int e = 1; e <= s.k.nelem; ++e) s.qelem[e - 1] = q;
    const auto im = s.k.intmat;
    PassRun r = switched_on();
    volume_pass(s, r);
    EXPECT_EQ(s.k.intmat == im, q == qunchk) << q;
  }
}

TEST(SwapDrivers, HeightOptimisationReportsItIsSkipped) {
  EXPECT_EQ(capture_stdout([] { kr_movhei(); }), "  Tetrahedra height optimization skipped \n");
}

}  // namespace
}  // namespace dravik::test
