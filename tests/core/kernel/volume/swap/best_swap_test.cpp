// The best edge swap of one tetrahedron on the jittered cube: rings improved and replaced,
// the database kept whole, rings refused, an inconsistent ring refused before anything is
// written, and the rejection-table file.
#include "core/kernel/volume/swap/best_swap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "core/kernel/base/common/numbering.h"
#include "host_jump.h"
#include "kernel_rows.h"
#include "swap_cases.h"

namespace dravik::test {
namespace {

using dravik::test::ndimn, dravik::test::nnode;

struct Best {
  int ityp = -1, imem = -1, ierro = -1, nerng = -1;
  std::vector<int> lerng = std::vector<int>(101);
};

Best best_swap(SwapMesh& s, int ie, int melem = -1) {
  Best b;
  const int m = melem < 0 ? s.melem : melem, merng = 101, icrit = 1;
  const double htar2 = -1.0;
  int npos = 0, mark = 0;
  swapallbest2(&ndimn, &nnode, &m, &s.k.nface, &s.k.npoin, &s.k.npoin, &s.k.nelem, &s.k.nface,
               s.k.coord.data(), s.met.data(), s.k.im(), s.k.ev(), s.coltet.data(), s.k.bf(),
               s.k.fs(), s.k.lfasu.data(), s.velem.data(), s.qelem.data(), s.helem.data(), &mark,
               s.k.tmark.data(), s.leswp.data(), &ie, &b.ityp, &npos, &merng, &b.nerng,
               b.lerng.data(), &icrit, &htar2, &b.imem, &b.ierro);
  return b;
}

TEST(BestSwap, WorstTetrahedraImproveTheirRings) {
  SwapMesh s = jittered_cube(4000);
  const double v0 = s.volume();
  int applied = 0, refused = 0;
  for (int ie : s.worst_first()) {
    if (!s.live(ie)) continue;
    const int nele0 = s.k.nelem;
    const double q0 = s.qelem[ie - 1];
    const Best b = best_swap(s, ie);
    EXPECT_EQ(b.imem, 0);
    if (b.ityp != 2) {
      EXPECT_EQ(b.ierro, 1);
      EXPECT_EQ(s.k.nelem, nele0);
      ++refused;
      continue;
    }
    ++applied;
    EXPECT_EQ(b.ierro, 0);
    double ring_worst = 0, new_worst = 0;
    for (int k = 0; k < b.nerng; ++k) {
      ring_worst = std::max(ring_worst, s.qelem[b.lerng[k] - 1]);
      EXPECT_EQ(s.k.tet(1, b.lerng[k]), 0);
    }
    EXPECT_EQ(ring_worst, q0);  // ielem is the worst of its ring
    for (int e = nele0 + 1; e <= s.k.nelem; ++e) new_worst = std::max(new_worst, s.qelem[e - 1]);
    EXPECT_LT(new_worst, ring_worst);
    EXPECT_EQ(s.k.nelem - nele0, 2 * (b.nerng - 2));
    if (applied >= 80) break;
  }
  EXPECT_GT(applied, 10);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(s.check(), "");
  EXPECT_NEAR(s.volume(), v0, 1e-12 * v0);
  EXPECT_EQ(s.measures_current(), "");
}

TEST(BestSwap, RingsRefused) {
  // A lone tetrahedron: every ring is open.
  KernelMesh one = topo::unit_tet();
  SwapMesh s1(one, 10);
  s1.score();
  Best b = best_swap(s1, 1);
  EXPECT_EQ(b.ityp, 0);
  EXPECT_EQ(b.ierro, 1);
  // Every other tetrahedron flagged out, or of another colour: nothing to swap.
  SwapMesh s = jittered_cube(1000);
  const int ie = s.worst_first()[0];
  for (int pass = 0; pass < 2; ++pass) {
    SwapMesh t = s;
    for (int e = 1; e <= t.k.nelem; ++e)
      if (e != ie) (pass == 0 ? t.leswp[e - 1] : t.coltet[e - 1]) = pass == 0 ? -1 : 3;
    b = best_swap(t, ie);
    EXPECT_EQ(b.ierro, 1);
    EXPECT_EQ(t.k.nelem, s.k.nelem);
  }
  // No room: nothing written.
  SwapMesh t = s;
  b = best_swap(t, ie, t.k.nelem + 1);
  EXPECT_EQ(b.imem, 1);
  EXPECT_EQ(t.k.intmat, s.k.intmat);
}

// An improving ring of the worst tetrahedra, recorded as swapallbest2 records it.
struct Recorded {
  int icomb = 0, nsid2 = 0, nerng = 0, nfacl = 0, nelel = 0;
  std::vector<int> lerng = std::vector<int>(101), bside = std::vector<int>(202),
                   bfacl = std::vector<int>(1010), lpoil = std::vector<int>(350),
                   intmal = std::vector<int>(1400), iroff = std::vector<int>(350);
  std::vector<double> v = std::vector<double>(350), q = std::vector<double>(350),
                      h = std::vector<double>(350);
  int bface(int j, int f) const { return bfacl[5 * (f - 1) + j - 1]; }
};

// kro_checkring on local edge iedel of ie into r; returns its ierro.
int check_ring(SwapMesh& s, int ie, int iedel, int isswp, Recorded& r, int* iopen, int* nside) {
  int ierro = -1;
  const int icrit = 1, merng = 101, mside = 101, mface = 202;
  double hloc2 = -1.0;
  kro_checkring(&ndimn, &nnode, &s.k.nelem, &s.k.npoin, &ie, &iedel, &isswp, iopen, &icrit, &hloc2,
                s.k.im(), s.k.ev(), s.leswp.data(), s.coltet.data(), s.k.coord.data(), s.met.data(),
                s.velem.data(), s.qelem.data(), s.helem.data(), &merng, &mside, &mface, &r.nerng,
                nside, &r.nfacl, r.lerng.data(), r.bside.data(), r.bfacl.data(), &ierro);
  return ierro;
}

// A ring that meets the boundary away from ielem (both faces of ielem on the edge are inner
// ones) is open all the same, and refused without isswp.
TEST(BestSwap, RingOpenAwayFromTheTetrahedron) {
  KernelMesh m = fan(5, true);
  SwapMesh s(m, 10);
  s.score();
  std::fill(s.qelem.begin(), s.qelem.end(), 1.0);  // congruent, up to rounding
  const int ie = 3;
  int iedel = 0;
  for (int e = 1; e <= 6; ++e) {
    const int* row = kernel::lnoed_oriented[e - 1];
    const std::set<int> v{s.k.tet(row[0], ie), s.k.tet(row[1], ie)};
    if (v == std::set<int>{1, 2}) iedel = e;
  }
  ASSERT_GT(iedel, 0);
  for (int isswp : {0, 1}) {
    Recorded r;
    int iopen = -1, nside = 0;
    const int ierro = check_ring(s, ie, iedel, isswp, r, &iopen, &nside);
    EXPECT_EQ(iopen, 1);
    EXPECT_EQ(ierro, isswp == 0 ? 1 : 0);
  }
}

bool record_ring(SwapMesh& s, int ie, Recorded& r) {
  for (int iedel = 1; iedel <= 6; ++iedel) {
    int iopen = 0, nside = 0;
    if (check_ring(s, ie, iedel, 0, r, &iopen, &nside) != 0) continue;
    const int icrit = 1, merng = 101, mside = 101, mface = 202, melel = 350;
    const int* row = kernel::lnoed_oriented[iedel - 1];
    const int p1 = s.k.tet(row[0], ie), p2 = s.k.tet(row[1], ie), nungg = 6, iprt = 0;
    int iswap = 0;
    double qbest = s.qelem[ie - 1];
    const double none = -1.0;
    kro_testswapedge(&ndimn, &nnode, &nungg, &icrit, &none, &s.k.npoin, &p1, &p2, &iopen, &iprt,
                     s.k.coord.data(), s.met.data(), &merng, &mside, &mface, &r.nerng, &nside,
                     &r.nfacl, r.lerng.data(), r.bside.data(), r.bfacl.data(), &iswap, &r.icomb,
                     &r.nsid2, &r.nelel, &qbest, &melel, &melel, r.lpoil.data(), r.intmal.data(),
                     r.v.data(), r.q.data(), r.h.data(), r.iroff.data());
    if (iswap != 1) continue;
    // Keep the chosen configuration's candidates only, first one first.
    const int off = (r.icomb - 1) * r.nelel;
    std::copy(r.intmal.begin() + 4 * off, r.intmal.begin() + 4 * (off + r.nelel), r.intmal.begin());
    std::copy(r.v.begin() + off, r.v.begin() + off + r.nelel, r.v.begin());
    std::copy(r.q.begin() + off, r.q.begin() + off + r.nelel, r.q.begin());
    std::copy(r.h.begin() + off, r.h.begin() + off + r.nelel, r.h.begin());
    return true;
  }
  return false;
}

int apply(SwapMesh& s, Recorded& r, int* imem) {
  int ierro = 0;
  kro_doswapedge(&ndimn, &nnode, &s.melem, &s.k.npoin, &s.k.nelem, &s.k.nface, s.k.coord.data(),
                 s.met.data(), s.k.im(), s.k.ev(), s.k.bf(), s.k.fs(), s.k.lfasu.data(),
                 s.velem.data(), s.qelem.data(), s.helem.data(), &r.icomb, &r.nsid2, &r.nerng,
                 &r.nfacl, &r.nelel, r.lerng.data(), r.bfacl.data(), r.intmal.data(), r.v.data(),
                 r.q.data(), r.h.data(), imem, &ierro);
  return ierro;
}

// A ring record that disagrees with the mesh (an outer neighbour that does not hold the face,
// or a boundary face that is another triangle) is refused with the mesh as it was.
TEST(BestSwap, InconsistentRingWritesNothing) {
  SwapMesh s = jittered_cube(1000);
  Recorded r;
  int ie = 0;
  for (int cand : s.worst_first())
    if (record_ring(s, cand, r)) {
      ie = cand;
      break;
    }
  ASSERT_GT(ie, 0);
  // Which ring faces have a tetrahedron beyond, which a boundary face.
  int inner = 0, outer = 0;
  for (int f = 1; f <= r.nfacl; ++f) (r.bface(5, f) > 0 ? inner : outer) = f;
  ASSERT_GT(inner, 0);
  for (int which = 0; which < 2; ++which) {
    if (which == 1 && outer == 0) continue;
    SwapMesh t = s;
    Recorded bad = r;
    const int f = which == 0 ? inner : outer;
    // A tetrahedron far away, or a boundary face elsewhere.
    bad.bfacl[5 * (f - 1) + 4] =
        which == 0 ? t.worst_first().back() : -((-r.bface(5, f)) % t.k.nface + 1);
    int imem = -1;
    std::string out;
    const int ierro = [&] {
      int e = 0;
      out = capture_stdout([&] { e = apply(t, bad, &imem); });
      return e;
    }();
    EXPECT_EQ(ierro, 1);
    EXPECT_EQ(imem, 0);
    EXPECT_NE(out.find("INVALID TOPO"), std::string::npos) << out;
    EXPECT_EQ(t.k.nelem, s.k.nelem);
    EXPECT_EQ(t.k.intmat, s.k.intmat);
    EXPECT_EQ(t.k.esuel, s.k.esuel);
    EXPECT_EQ(t.k.bface, s.k.bface);
    EXPECT_EQ(t.k.fsufa, s.k.fsufa);
  }
  // The record itself applies cleanly.
  int imem = 0;
  EXPECT_EQ(apply(s, r, &imem), 0);
  EXPECT_EQ(s.check(), "");
}

// The closed ring of 7 around the edge of fan(7), recorded with its first configuration that
// scores (any does: no quality bar), as a record of the largest ring the tables hold.
Recorded seven_ring(SwapMesh& s) {
  Recorded r;
  const int ie = 1;
  for (int iedel = 1; iedel <= 6; ++iedel) {
    const int* row = kernel::lnoed_oriented[iedel - 1];
    const int p1 = s.k.tet(row[0], ie), p2 = s.k.tet(row[1], ie);
    if (std::min(p1, p2) != 1 || std::max(p1, p2) != 2) continue;
    int iopen = 0, nside = 0;
    EXPECT_EQ(check_ring(s, ie, iedel, 0, r, &iopen, &nside), 0);
    const int icrit = 1, merng = 101, mside = 101, mface = 202, melel = 350, nungg = 6, iprt = 0;
    int iswap = 0;
    double qbest = 1e300;
    const double none = -1.0;
    kro_testswapedge(&ndimn, &nnode, &nungg, &icrit, &none, &s.k.npoin, &p1, &p2, &iopen, &iprt,
                     s.k.coord.data(), s.met.data(), &merng, &mside, &mface, &r.nerng, &nside,
                     &r.nfacl, r.lerng.data(), r.bside.data(), r.bfacl.data(), &iswap, &r.icomb,
                     &r.nsid2, &r.nelel, &qbest, &melel, &melel, r.lpoil.data(), r.intmal.data(),
                     r.v.data(), r.q.data(), r.h.data(), r.iroff.data());
    EXPECT_EQ(iswap, 1);
    break;
  }
  return r;
}

// A record that is not one stored configuration (more tetrahedra than a ring of 7 gives, a
// ring of 8 sides, an odd count, a configuration or face the record lacks, a ring tetrahedron
// that is no slot) is refused before anything is written, even in the free slots.
TEST(BestSwap, RecordBeyondTheTablesWritesNothing) {
  KernelMesh m = fan(7, false);
  SwapMesh s(m, 40);
  s.score();
  std::fill(s.qelem.begin(), s.qelem.end(), 1.0);
  const Recorded r = seven_ring(s);
  ASSERT_EQ(r.nsid2, 5);
  ASSERT_EQ(r.nelel, 10);
  ASSERT_EQ(r.nerng, 7);
  struct Case {
    const char* what;
    void (*spoil)(Recorded&);
  };
  const Case cases[] = {
      {"12 tetrahedra", [](Recorded& b) { b.nelel = 12; }},
      {"ring of 8", [](Recorded& b) { b.nsid2 = 6, b.nelel = 12; }},
      {"odd count", [](Recorded& b) { b.nelel = 11; }},
      {"too few", [](Recorded& b) { b.nelel = 8; }},
      {"configuration 0", [](Recorded& b) { b.icomb = 0; }},
      {"configuration 36", [](Recorded& b) { b.icomb = 36; }},
      {"faces missing", [](Recorded& b) { b.nfacl = 4; }},
      {"ring slot", [](Recorded& b) { b.lerng[3] = 1000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SwapMesh t = s;
    Recorded bad = r;
    c.spoil(bad);
    int imem = -1;
    int ierro = -1;
    const std::string out = capture_stdout([&] { ierro = apply(t, bad, &imem); });
    EXPECT_EQ(ierro, 1);
    EXPECT_EQ(imem, 0);
    EXPECT_NE(out.find("## ERROR: KRO_"), std::string::npos) << out;
    EXPECT_EQ(t.k.nelem, s.k.nelem);
    EXPECT_EQ(t.k.intmat, s.k.intmat);
    EXPECT_EQ(t.k.esuel, s.k.esuel);
    EXPECT_EQ(t.k.bface, s.k.bface);
    EXPECT_EQ(t.k.fsufa, s.k.fsufa);
    EXPECT_EQ(t.qelem, s.qelem);
  }
  // The record itself applies: 7 tetrahedra become 10.
  SwapMesh t = s;
  Recorded good = r;
  int imem = 0;
  EXPECT_EQ(apply(t, good, &imem), 0);
  EXPECT_EQ(t.k.nelem, s.k.nelem + 10);
  EXPECT_EQ(t.check(), "");
}

TEST(BestSwap, RejectionTableFile) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string dir = temp_dir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const std::string out = capture_stdout([] { kro_swaprejcomb(); });
  std::ifstream in(dir + "/kro_rejswap.h");
  std::string line, first, last;
  int triangles = 0, zeros = 0;
  while (std::getline(in, line)) {
    if (first.empty()) first = line;
    last = line;
    triangles += line.rfind("     &   ", 0) == 0 && line.size() == 9 + 12 * 4;
    zeros += line.find("*0,") != std::string::npos;
  }
  EXPECT_EQ(first, "         data  rejcmb /");
  EXPECT_EQ(last, "     &    /");
  EXPECT_EQ(triangles, 1 + 4 + 15 + 36 + 175);
  EXPECT_EQ(zeros, 4);
  EXPECT_NE(out.find(" size written   : "), std::string::npos);
  EXPECT_EQ(out.find(" size written   :        10500"), out.find(" size written   : "));
  // A directory that takes no file: the write fails and says so.
  ASSERT_EQ(chdir("/proc"), 0);
  int code = 0;
  capture_stdout([&] { code = host_jump([] { kro_swaprejcomb(); }); });
  EXPECT_EQ(code, 14);
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
}  // namespace dravik::test
