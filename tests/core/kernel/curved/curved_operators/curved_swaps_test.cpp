// Swaps of curved edges: the better diagonal of a convex quadrilateral is taken once, an equal
// one never, a reference border is never crossed, and sweeps on the curved square in a stretched
// metric keep the mesh sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_operators/curved_operators.h"
#include "core/mesh/hash_ridges.h"
#include "curved_run.h"
#include "tests/core/io/work_dir.h"

namespace {

using dravik::test::CurvedRun;
using dravik::test::straight_p2;

struct Sweep {
  std::vector<int> iopt = std::vector<int>(400, 0), lffro, lfwrk, swper = std::vector<int>(1100);
  std::vector<double> dopt = std::vector<double>(400, 0.0);
  std::vector<int> tagvol = {1}, coltet = {1}, fxsurf = std::vector<int>(8, 0);
  int nswa = 0, nop = 0, nrej = 0, nffro = 0, nfwrk = 0, imem = 0, icrit = 0, iprt = 0;
  std::vector<int> memspa = std::vector<int>(16, 0);

  void run(CurvedRun& r, int ufro) {
    lffro.resize(r.mface);
    lfwrk.resize(r.mface);
    dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1] = 0.5;
    const int nopt = 400, zero = 0, merror = 1100, three = 3, four = 4, nsurf = 8;
    int gerbk = 0, markb = 0, ibk = 0, nvb = r.nvert, nfb = static_cast<int>(r.lfabk.size());
    double dummy = 0;
    swpsrfedgep2(&r.rec.imsh, &nopt, iopt.data(), dopt.data(), &r.m.ndimn, &four, &three,
                 &CurvedRun::kNconi, &CurvedRun::kNconr, &r.mpoin, &zero, &r.mface, &r.mboun,
                 &r.npoin, &zero, &r.m.nface, &r.nboun, r.m.coord.data(), &ibk, &ibk,
                 r.bface.data(), r.m.bfaho.data(), r.m.lfasu.data(), r.fsufa.data(), r.bconi.data(),
                 r.bconr.data(), r.fbase.data(), r.lpoib.data(), &ibk, &ibk, r.pmark.data(), &ibk,
                 r.m.fmark.data(), &r.m.mark, r.met.data(), &dummy, &dummy, &dummy, r.aface.data(),
                 r.qface.data(), &nsurf, fxsurf.data(), &ibk, &zero, tagvol.data(), &icrit, &dummy,
                 &dummy, &dummy, &dummy, &dummy, &dummy, &dummy, &zero, &ibk, coltet.data(), &zero,
                 &zero, &zero, &zero, &dummy, &ibk, &ibk, &ibk, &dummy, &ibk, &ibk, &dummy, &markb,
                 &ibk, &ibk, &ibk, &nvb, &nfb, r.bfabk.data(), r.lfabk.data(), r.fsubk.data(),
                 r.marbk.data(), r.fmrbk.data(), r.coobk.data(), r.metbk.data(), &gerbk, &nswa,
                 &nop, &nrej, &merror, swper.data(), &ufro, &nffro, lffro.data(), &nfwrk,
                 lfwrk.data(), memspa.data(), &imem, &iprt);
  }
};

bool hashed(CurvedRun& r, int a, int b) {
  int p = std::min(a, b), q = std::max(a, b), fnd = 0, typ = 0;
  glofndhashefr(&r.rec.imsh, &p, &q, &fnd, &typ);
  return fnd != 0;
}

TEST(CurvedSwaps, TheBetterDiagonalOnceAndNeverAnEqualOne) {
  // P, Q, F, N: the diagonal PQ is long and flat, FN short.
  CurvedRun flat(straight_p2({{4, 5}, {6, 5}, {5, 5.3}, {5, 4.7}}, {3, 1, 2, 4, 2, 1}));
  const double worse = std::max(flat.quality(1), flat.quality(2));
  Sweep s;
  s.run(flat, 0);
  EXPECT_EQ(s.nswa, 1);
  EXPECT_EQ(s.nrej, 0);
  EXPECT_EQ(s.icrit, 1);
  const std::vector<int> live = flat.live();
  ASSERT_EQ(live.size(), 2u);
  for (int f : live) {
    EXPECT_GT(f, 2);
    EXPECT_LT(flat.quality(f), worse);
    EXPECT_TRUE(std::count(s.lffro.begin(), s.lffro.begin() + s.nffro, f) == 1);
    EXPECT_TRUE(std::count(s.lfwrk.begin(), s.lfwrk.begin() + s.nfwrk, f) == 1);
  }
  EXPECT_TRUE(hashed(flat, 3, 4));
  EXPECT_FALSE(hashed(flat, 1, 2));
  EXPECT_EQ(flat.invariants(0.6), "");

  // A square: both diagonals give the same quality, so nothing is done.
  CurvedRun square(straight_p2({{5, 5}, {6, 5}, {6, 6}, {5, 6}}, {1, 2, 3, 1, 3, 4}));
  Sweep t;
  t.run(square, 0);
  EXPECT_EQ(t.nswa, 0);
  EXPECT_EQ(square.live(), (std::vector<int>{1, 2}));

  // The flat pair on two references, or on a fixed surface, is left alone.
  for (int variant = 0; variant < 2; ++variant) {
    CurvedRun split(straight_p2({{4, 5}, {6, 5}, {5, 5.3}, {5, 4.7}}, {3, 1, 2, 4, 2, 1}));
    Sweep u;
    if (variant == 0) split.m.lfasu[1] = 2;
    if (variant == 1) u.fxsurf[0] = 1;
    u.run(split, 0);
    EXPECT_EQ(u.nswa, 0);
    EXPECT_EQ(split.live(), (std::vector<int>{1, 2}));
  }
}

// From print level 4 of the sweep (3 of the tries it makes) each tried edge writes its two
// triangles and the two that would replace them; below, nothing.
TEST(CurvedSwaps, TriedSwapsAreWrittenFromPrintLevelFour) {
  for (int iprt : {3, 4}) {
    SCOPED_TRACE(iprt);
    CurvedRun flat(straight_p2({{4, 5}, {6, 5}, {5, 5.3}, {5, 4.7}}, {3, 1, 2, 4, 2, 1}));
    Sweep s;
    s.iprt = iprt;
    dravik::test::WorkDir dir;
    ASSERT_TRUE(dir.entered());
    dravik::test::capture_stdout([&] { s.run(flat, 0); });
    EXPECT_EQ(s.nswa, 1);
    for (const char* name : {"p2swap0.meshb", "p2swap1.meshb"})
      EXPECT_EQ(std::filesystem::exists(name), iprt == 4) << name;
  }
}

// With ufro 0 the first sweep visits the faces, not the positions of a front list that holds
// one entry of this sweep and stale ones beyond it (one above nface).
TEST(CurvedSwaps, StaleFrontListIsNotReadWithoutUfro) {
  CurvedRun flat(straight_p2({{4, 5}, {6, 5}, {5, 5.3}, {5, 4.7}}, {3, 1, 2, 4, 2, 1}));
  Sweep s;
  s.lffro.assign(flat.mface, 0);
  s.lffro[0] = 0;
  s.lffro[1] = 9999;
  s.nffro = 1;
  s.run(flat, 0);
  EXPECT_EQ(s.nswa, 1);
  EXPECT_EQ(flat.invariants(0.6), "");
}

// In a metric nine times stronger across y, the swaps turn the curved square's diagonals; the
// mesh stays sound and each reference keeps its area.
TEST(CurvedSwaps, SweepsOnTheCurvedSquareKeepItSound) {
  CurvedRun r(dravik::test::load_curved_square());
  for (int p = 0; p < r.mpoin; ++p) r.met[6 * p + 3] = 9.0;
  for (int p = 0; p < r.nvert; ++p) r.metbk[6 * p + 3] = std::log(9.0);
  double area[2] = {0, 0};
  for (int f : r.live()) {
    double cx = 0;
    for (int j = 1; j <= 3; ++j) cx += r.x(r.v(j, f))[0] / 3;
    r.m.lfasu[f - 1] = cx > 0.5 ? 2 : 1;
    area[r.m.lfasu[f - 1] - 1] += r.curved_area(f);
  }
  for (int f : r.live()) r.qface[f - 1] = r.quality(f);
  double worst0 = 0;
  for (int f : r.live()) worst0 = std::max(worst0, r.qface[f - 1]);
  Sweep s;
  s.run(r, 0);
  EXPECT_GT(s.nswa, 10);
  EXPECT_EQ(r.invariants(), "");
  double after[2] = {0, 0}, worst1 = 0;
  for (int f : r.live()) {
    after[r.m.lfasu[f - 1] - 1] += r.curved_area(f);
    worst1 = std::max(worst1, r.quality(f));
  }
  EXPECT_NEAR(after[0], area[0], 1e-12);
  EXPECT_NEAR(after[1], area[1], 1e-12);
  EXPECT_LE(worst1, worst0);
}

}  // namespace
