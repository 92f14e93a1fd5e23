// Tetrahedron quality in the metric: the regular tetrahedron's values, invariance under a
// change of unit, the order of the validity flags, the cached edge table and the undefined
// criterion, which ends the run.
#include "core/kernel/services/quality/tet_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "regular_elements.h"

namespace {

using dravik::test::metrics;
using dravik::test::regular_tet;

const double kRaw = 12.0 * std::sqrt(3.0);

struct Scored {
  std::vector<double> velem, quael, helem;
  int iroff = -7;
};

// qualtet over slots iele0..iele1 of intmat(4,*), outputs preset to -5 to see what is written.
Scored run_qualtet(const std::vector<int>& intmat, const std::vector<double>& coord,
                   const std::vector<double>& met, int icrit, double htar2, int iele0 = 1,
                   int iele1 = -1) {
  const int nelem = static_cast<int>(intmat.size() / 4), npoin = coord.size() / 3;
  if (iele1 < 0) iele1 = nelem;
  Scored s{std::vector<double>(nelem, -5), std::vector<double>(nelem, -5),
           std::vector<double>(nelem, -5)};
  const int three = 3, four = 4, six = 6;
  qualtet(&three, &four, &six, &npoin, &nelem, &iele0, &iele1, intmat.data(), coord.data(),
          met.data(), s.velem.data(), s.quael.data(), s.helem.data(), &s.iroff, &icrit, &htar2);
  return s;
}

TEST(TetQuality, RegularTetrahedronOfUnitEdges) {
  const auto c = regular_tet();
  const auto s = run_qualtet({1, 2, 3, 4}, c, metrics(4), 1, -1.0);
  EXPECT_NEAR(s.velem[0], 1.0 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(s.quael[0], 20.784609690826528, 1e-12);
  EXPECT_NEAR(s.helem[0], 2.0 / 3.0, 1e-12);
  EXPECT_EQ(s.iroff, 0);
  double nrm = 0;
  kr_invquaelem(&nrm);
  EXPECT_DOUBLE_EQ(nrm, 0.048112522432468816);
  EXPECT_NEAR(s.quael[0] * nrm, 1.0, 1e-12);
  const auto d = run_qualtet({1, 2, 3, 4}, c, metrics(4), 2, -1.0);
  EXPECT_NEAR(d.quael[0], -1.0 / 3.0, 1e-12);
  EXPECT_EQ(d.helem[0], -5) << "criterion 2 writes no height";
}

TEST(TetQuality, InvariantUnderCoordinatesTimesSAndMetricTimesInverseSquare) {
  for (double s : {1e-3, 0.37, 3.0, 250.0}) {
    const auto r =
        run_qualtet({1, 2, 3, 4}, regular_tet(s),
                    metrics(4, {1 / (s * s), 0, 0, 1 / (s * s), 0, 1 / (s * s)}), 1, -1.0);
    EXPECT_NEAR(r.quael[0] / kRaw, 1.0, 1e-12) << s;
  }
  // A tetrahedron stretched tenfold along z is regular in the metric that shrinks z tenfold.
  auto c = regular_tet();
  for (int v = 0; v < 4; ++v) c[3 * v + 2] *= 10;
  const auto r = run_qualtet({1, 2, 3, 4}, c, metrics(4, {1, 0, 0, 1, 0, 0.01}), 1, -1.0);
  EXPECT_NEAR(r.quael[0] / kRaw, 1.0, 1e-12);
  // Unequal vertex metrics are averaged: (I/2 + 3I/2)/2 = I.
  std::vector<double> m = metrics(2, {0.5, 0, 0, 0.5, 0, 0.5});
  for (double x : metrics(2, {1.5, 0, 0, 1.5, 0, 1.5})) m.push_back(x);
  EXPECT_NEAR(run_qualtet({1, 2, 3, 4}, regular_tet(), m, 1, -1.0).quael[0] / kRaw, 1.0, 1e-12);
}

// Slot 1 inverted, slot 2 valid but flat against the height target, slot 3 dead.
const std::vector<double> kPair = [] {
  auto c = regular_tet();
  for (double x : {0.3, 0.3, 0.01}) c.push_back(x);  // vertex 5: a low apex
  return c;
}();

TEST(TetQuality, FlagIsTheLastRaisedInSlotOrder) {
  const auto met = metrics(5);
  // Inverted then flat: 2. Flat then inverted: 1.
  auto s = run_qualtet({1, 3, 2, 4, 1, 2, 3, 5, 0, 0, 0, 0}, kPair, met, 1, 0.1);
  EXPECT_EQ(s.iroff, 2);
  EXPECT_LT(s.velem[0], 0);
  EXPECT_EQ(s.quael[0], 1e30);
  EXPECT_EQ(s.helem[0], -5) << "no height for an inverted element";
  EXPECT_GT(s.velem[1], 0);
  EXPECT_LT(s.helem[1], 0.1);
  EXPECT_EQ(s.velem[2], -5) << "dead slot untouched";
  s = run_qualtet({1, 2, 3, 5, 1, 3, 2, 4}, kPair, met, 1, 0.1);
  EXPECT_EQ(s.iroff, 1);
  // Empty range: nothing written, no flag.
  s = run_qualtet({1, 3, 2, 4}, kPair, met, 1, 0.1, 2, 1);
  EXPECT_EQ(s.iroff, 0);
  EXPECT_EQ(s.velem[0], -5);
}

TEST(TetQuality, SingularMeanMetricScoresWorstButKeepsTheHeight) {
  const auto s = run_qualtet({1, 2, 3, 4}, regular_tet(), metrics(4, {1, 0, 0, 1, 0, 0}), 1, 1.0);
  EXPECT_EQ(s.quael[0], 1e30);
  EXPECT_NEAR(s.helem[0], 2.0 / 3.0, 1e-12);
  EXPECT_EQ(s.iroff, 2);
}

TEST(TetQuality, SingleElementSwapAndValidityTwins) {
  const auto met = metrics(5);
  const int three = 3, four = 4, six = 6, np = 5, one = 1, crit = 1;
  const double htar2 = 0.1;
  double v = 0, q = 0, h = 0;
  int iroff = -1;
  const int flat[4] = {1, 2, 3, 5}, dead[4] = {0, 2, 3, 5};
  qualtet0(&three, &four, &np, flat, kPair.data(), met.data(), &v, &q, &h, &iroff, &crit, &htar2);
  EXPECT_EQ(iroff, 2);
  const auto ref = run_qualtet({1, 2, 3, 5}, kPair, met, 1, htar2);
  EXPECT_EQ(q, ref.quael[0]);
  EXPECT_EQ(h, ref.helem[0]);
  v = q = -3;
  qualtet0(&three, &four, &np, dead, kPair.data(), met.data(), &v, &q, &h, &iroff, &crit, &htar2);
  EXPECT_EQ(iroff, 0);
  EXPECT_EQ(q, -3);

  // One flag per element, criterion 1 only.
  const std::vector<int> tets = {1, 3, 2, 4, 1, 2, 3, 5, 1, 2, 3, 4};
  std::vector<double> ve(3), qe(3), he(3);
  std::vector<int> flags(3, 9);
  const int n = 3;
  qualtetswap(&three, &four, &six, &np, &n, &one, &n, tets.data(), kPair.data(), met.data(),
              ve.data(), qe.data(), he.data(), flags.data(), &crit, &htar2);
  EXPECT_EQ(flags, (std::vector<int>{1, 2, 0}));
  EXPECT_NEAR(qe[2], kRaw, 1e-12);

  // Validity only: quality 0 for a valid element, the metric never read.
  int fl = -1;
  qualtetcav(&three, &four, &six, &np, &n, &one, &n, tets.data(), kPair.data(), nullptr, ve.data(),
             qe.data(), he.data(), &fl, &crit, &htar2);
  EXPECT_EQ(fl, 2) << "the last flag raised, though a valid element follows";
  EXPECT_EQ(qe[0], 1e30);
  EXPECT_EQ(qe[1], 0.0);
  EXPECT_EQ(qe[2], 0.0);
  EXPECT_NEAR(he[2], 2.0 / 3.0, 1e-12);
}

struct EdgeTable {
  int mhead, mnext, nhead = 0, nnext = 0;
  std::vector<int> hed, edg, nxt;
  std::vector<double> len;
  EdgeTable(int mh, int mn) : mhead(mh), mnext(mn), hed(2 * mh), edg(mn), nxt(mn), len(mn) {}
  double score(const std::vector<int>& intmat, int ie, const std::vector<double>& coord,
               const std::vector<double>& met, int* iroff) {
    const int three = 3, four = 4, six = 6, np = coord.size() / 3, ne = intmat.size() / 4;
    double v = 0, q = 0;
    qualtetlochsh(&three, &four, &six, &np, &ne, &ie, intmat.data(), coord.data(), met.data(), &v,
                  &q, &mhead, &nhead, hed.data(), &mnext, &nnext, edg.data(), nxt.data(),
                  len.data(), nullptr, iroff);
    return q;
  }
};

TEST(TetQuality, CachedEdgeTableIsFilledOnceAndReused) {
  EdgeTable t(8, 12);
  const auto c = regular_tet();
  const auto met = metrics(4);
  int iroff = -1;
  const double q1 = t.score({1, 2, 3, 4}, 1, c, met, &iroff);
  EXPECT_NEAR(q1, kRaw, 1e-12);
  EXPECT_EQ(iroff, 0);
  EXPECT_EQ(t.nhead, 3);
  EXPECT_EQ(t.nnext, 6);
  EXPECT_EQ(t.score({1, 2, 3, 4}, 1, c, met, &iroff), q1);
  EXPECT_EQ(t.nhead, 3);
  EXPECT_EQ(t.nnext, 6);
  // The same element numbered otherwise shares all six edges.
  EXPECT_NEAR(t.score({2, 3, 1, 4}, 1, c, met, &iroff), q1, 1e-12);
  EXPECT_EQ(t.nnext, 6);
}

TEST(TetQuality, FullEdgeTableEndsTheRunWithoutPassingItsCapacity) {
  const auto c = regular_tet();
  const auto met = metrics(4);
  for (auto [mh, mn, text] :
       {std::tuple{2, 12, "INCREASED MHEAD"}, std::tuple{8, 5, "INCREASE M_NEXT"}}) {
    EdgeTable t(mh, mn);
    int iroff = 0, code = 0;
    // Built outside the jump, which skips the destructors of what the lambda owns.
    const std::vector<int> tet = {1, 2, 3, 4};
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] { t.score(tet, 1, c, met, &iroff); });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
    EXPECT_NE(out.find(std::string("  ## ERROR: KR_QUALTETLOCHSH: ") + text), std::string::npos)
        << out;
    EXPECT_LE(t.nhead, mh);
    EXPECT_LE(t.nnext, mn);
  }
}

TEST(TetQuality, UndefinedCriterionEndsTheRun) {
  const auto c = regular_tet();
  const auto met = metrics(4);
  const std::vector<int> tet = {1, 2, 3, 4};
  const int three = 3, four = 4, six = 6, np = 4, one = 1;
  const double htar2 = -1;
  double v, q, h;
  int iroff = 5;
  struct Case {
    const char* name;
    int icrit;
    std::function<void(const int*)> call;
  };
  const std::vector<Case> cases = {
      {"qualtet", 3,
       [&](const int* k) {
         qualtet(&three, &four, &six, &np, &one, &one, &one, tet.data(), c.data(), met.data(), &v,
                 &q, &h, &iroff, k, &htar2);
       }},
      {"qualtet0", 0,
       [&](const int* k) {
         qualtet0(&three, &four, &np, tet.data(), c.data(), met.data(), &v, &q, &h, &iroff, k,
                  &htar2);
       }},
      {"qualtetswap", 2,
       [&](const int* k) {
         qualtetswap(&three, &four, &six, &np, &one, &one, &one, tet.data(), c.data(), met.data(),
                     &v, &q, &h, &iroff, k, &htar2);
       }},
      {"qualtetcav", -1,
       [&](const int* k) {
         qualtetcav(&three, &four, &six, &np, &one, &one, &one, tet.data(), c.data(), met.data(),
                    &v, &q, &h, &iroff, k, &htar2);
       }},
  };
  for (const auto& cs : cases) {
    int code = 0;
    q = -9;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { cs.call(&cs.icrit); }); });
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR) << cs.name;
    EXPECT_EQ(out.rfind("  ## ERROR: QUALTET: QUALITY CRITERIA UNDEFINED ", 0), 0u) << out;
    EXPECT_NE(out.find(std::to_string(cs.icrit)), std::string::npos) << out;
    EXPECT_EQ(q, -9) << cs.name << ": nothing scored";
  }
}

}  // namespace
