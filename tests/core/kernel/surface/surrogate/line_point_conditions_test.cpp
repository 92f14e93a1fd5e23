// Boundary conditions and bodies of CAD lines and points: code priorities between surfaces
// (for lines) and lines (for points), the body rule, composite lines and special records,
// each expected value worked out by hand from the rule tables.
#include "core/kernel/surface/surrogate/line_point_conditions.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cad_description.h"

namespace dravik::test {
namespace {

using Rec = std::array<int, 3>;

struct CadRun {
  const Description& d;
  std::vector<int> bsurf{}, bline{}, bendp{}, mvboi{};
  int iflow = 1;

  std::vector<Rec> lines() const {
    std::vector<int> blina(3 * d.nline(), -99);
    int nline = d.nline(), nsurf = d.nsurf(), nstol = d.llin2.back(), nstos = d.lsur2.back();
    int nbcol = static_cast<int>(bline.size()) / 4 + 1;
    gtblin(&nline, &nbcol, &nstol, &nstos, &nsurf, d.llin1.data(), d.llin2.data(), blina.data(),
           bline.data(), d.lsur1.data(), d.lsur2.data(), bsurf.data(), &iflow);
    return records(blina);
  }
  std::vector<Rec> points(const std::vector<Rec>& lines) const {
    std::vector<int> blina = flat(lines), benpa(3 * d.npoli, -99);
    int npoli = d.npoli, nline = d.nline(), nstol = d.llin2.back();
    int nbcop = static_cast<int>(bendp.size()) / 4 + 1;
    gtbenp(&npoli, &nbcop, &nstol, &nline, benpa.data(), bendp.data(), d.llin1.data(),
           d.llin2.data(), blina.data(), &iflow);
    return records(benpa);
  }
  std::vector<int> line_bodies(std::vector<Rec> lines) const {
    std::vector<int> blina = flat(lines);
    int nline = d.nline(), nsurf = d.nsurf(), nstol = d.llin2.back(), nstos = d.lsur2.back();
    int nbcol = static_cast<int>(bline.size()) / 4 + 1, nbbci = 2;
    int nbody = static_cast<int>(mvboi.size()) / 2;
    gtbodylin(&nline, &nbcol, &nstol, &nstos, &nsurf, d.llin1.data(), d.llin2.data(), blina.data(),
              bline.data(), d.lsur1.data(), d.lsur2.data(), bsurf.data(), &nbbci, &nbody,
              mvboi.data());
    std::vector<int> body;
    for (int l = 0; l < nline; ++l) {
      body.push_back(blina[3 * l + 2]);
      EXPECT_EQ(blina[3 * l], lines[l][0]) << "codes are not the body pass's to change";
    }
    return body;
  }
  std::vector<int> point_bodies(const std::vector<Rec>& lines) const {
    std::vector<int> blina = flat(lines), benpa(3 * d.npoli, -99);
    int npoli = d.npoli, nline = d.nline(), nstol = d.llin2.back();
    int nbcop = static_cast<int>(bendp.size()) / 4 + 1, nbbci = 2;
    int nbody = static_cast<int>(mvboi.size()) / 2;
    gtbodyendp(&npoli, &nbcop, &nstol, &nline, benpa.data(), bendp.data(), d.llin1.data(),
               d.llin2.data(), blina.data(), &nbbci, &nbody, mvboi.data());
    std::vector<int> body;
    for (int p = 0; p < npoli; ++p) body.push_back(benpa[3 * p + 2]);
    return body;
  }
  static std::vector<Rec> records(const std::vector<int>& t) {
    std::vector<Rec> r;
    for (size_t i = 0; i < t.size(); i += 3) r.push_back({t[i], t[i + 1], t[i + 2]});
    return r;
  }
  static std::vector<int> flat(const std::vector<Rec>& r) {
    std::vector<int> t;
    for (const Rec& x : r) t.insert(t.end(), x.begin(), x.end());
    return t;
  }
};

TEST(CadBodyChoice, RowByRow) {
  struct Case {
    int i, ti, j, tj, k;
  };
  const Case cases[] = {
      {3, 0, -2, 0, 3}, {-1, 0, -2, 0, -1}, {0, 0, -2, 0, 0},  // no body yet: the larger
      {3, 6, -2, 0, 3},                                        // kind 6 counts only from 0
      {4, 2, 0, 0, 4},  {4, 6, 0, 0, 0},                       // from 0: the candidate, or 0
      {-2, 0, 0, 0, 0}, {0, 0, 0, 0, 0},    {0, 0, 5, 3, 5},
      {0, 0, 5, 6, 0},  {-1, 0, 5, 3, 5},  // current > 0, candidate <= 0
      {2, 0, 5, 3, 2},  {2, 3, 5, 0, 5},   // a fixed body wins
      {2, 1, 5, 3, 2},  {2, 3, 5, 1, 5},   // between moving ones, the
      {2, 3, 5, 3, 5},  {2, 0, 5, 0, 5},   // smaller kind; ties: current
  };
  for (const Case& c : cases) {
    int k = -99;
    constrbod(&c.i, &c.ti, &c.j, &c.tj, &k);
    EXPECT_EQ(k, c.k) << "i " << c.i << " ti " << c.ti << " j " << c.j << " tj " << c.tj;
  }
}

// One line under two surfaces, met in order: the line rule, and a line under none.
TEST(CadLineConditions, TwoSurfacesOnOneLine) {
  Description d;
  d.npoli = 3;
  d.line(1, {1, 2});
  d.line(1, {2, 3});
  d.surface(1, {1});
  d.surface(1, {1});
  struct Case {
    int iflow, s1a, s2a, s1b, s2b, c, v;
  };
  const Case cases[] = {
      {1, -1, 5, 3, 7, -1, 5},                         // -1 is never replaced
      {1, 4, 2, 3, 7, 4, 2},                           // 4 keeps against all but -1
      {1, 4, 2, -1, 9, -1, 9}, {1, 5, 2, 4, 3, 4, 3},  // 4 beats a smaller-priority code
      {1, 5, 2, 5, 9, 5, 9},   {1, 5, 9, 5, 2, 5, 9},  // equal codes: the larger value
      {1, 5, 2, 7, 1, 5, 2},   {1, 5, 2, 3, 1, 3, 1},
      {0, 3, 2, 6, 1, 6, 1},   {0, 6, 1, 8, 1, 6, 1},  // without flow codes 6 keeps
      {0, 3, 2, 2, 9, 3, 2},   {0, 3, 2, 3, 9, 3, 9},
  };
  for (const Case& c : cases) {
    CadRun r{.d = d, .bsurf = {c.s1a, c.s2a, 4, 0, c.s1b, c.s2b, 2, 0}, .iflow = c.iflow};
    const std::vector<Rec> got = r.lines();
    EXPECT_EQ(got[0], (Rec{c.c, c.v, 4})) << c.iflow << " " << c.s1a << " " << c.s1b;
    EXPECT_EQ(got[1], (Rec{c.iflow == 1 ? 10 : -1, 0, -2}));
  }
}

// Two lines meeting at point 2, met in order: the point rule.
TEST(CadPointConditions, TwoLinesAtOnePoint) {
  Description d;
  d.npoli = 3;
  d.line(1, {1, 2});
  d.line(1, {2, 3});
  struct Case {
    int iflow, lca, lva, lcb, lvb, c, v;
  };
  const Case cases[] = {
      {1, 4, 1, 3, 2, 4, 1}, {1, 4, 1, -1, 2, -1, 2}, {1, -1, 1, 4, 2, -1, 1},
      {1, 6, 1, 3, 2, 6, 1}, {1, 6, 1, 4, 2, 4, 2},   {1, 6, 1, 5, 2, 5, 2},
      {1, 6, 1, 8, 2, 6, 1}, {1, 6, 1, 6, 2, 6, 1},   {1, 5, 1, 5, 2, 5, 1},
      {1, 5, 1, 3, 2, 3, 2}, {1, 3, 1, 6, 2, 6, 2},   {1, 3, 1, 4, 2, 4, 2},
      {0, 6, 1, 9, 2, 6, 1}, {0, 2, 1, 3, 2, 2, 1},   {0, 5, 1, 2, 2, 2, 2},
      {0, 2, 1, 2, 7, 2, 7}, {0, 3, 1, 5, 2, 5, 2},   {0, 5, 1, 3, 2, 5, 1},
  };
  for (const Case& c : cases) {
    CadRun r{.d = d, .iflow = c.iflow};
    const std::vector<Rec> got = r.points({{c.lca, c.lva, 3}, {c.lcb, c.lvb, 1}});
    EXPECT_EQ(got[1], (Rec{c.c, c.v, 3}))
        << c.iflow << " " << c.lca << "/" << c.lva << " " << c.lcb << "/" << c.lvb;
  }
}

// Composite lines, type-8 and type-16 surfaces, special records, and the body passes, on
// one description: lines 1 (1-2), 2 (2-3), 3 = 1 + 2, 4 (3-4), 5 (4-5), 6 (5-6), 7 (6-7).
TEST(CadLineConditions, CompositeLinesRecordsAndBodies) {
  Description d;
  d.npoli = 7;
  for (int p = 1; p <= 6; ++p) {
    if (p == 3) d.line(6, {1, 2});
    d.line(1, {p, p + 1});
  }
  // Lines 1 2 3 4 5 6 7 come out as: 1, 2, composite, 3-4, 4-5, 5-6, 6-7.
  ASSERT_EQ(d.nline(), 7);
  d.surface(1, {3});        // body 1 (fixed), through the composite line to 1 and 2
  d.surface(1, {2});        // body 2 (moving)
  d.surface(8, {4, 5, 5});  // body 3 (kind 6); line 5 is not its boundary
  d.surface(16, {6, 5});    // body 4 (kind 2); the body pass drops line 5
  CadRun r{.d = d,
           .bsurf = {3, 1, 1, 0, 5, 2, 2, 0, 2, 3, 3, 0, 8, 4, 4, 0},
           .bline = {1, 9, 9, 0, 4, 7, 8, 0, 7, 1, 1, 0},
           .bendp = {7, 6, 2, 5},
           .mvboi = {0, 0, 3, 0, 6, 0, 2, 0}};
  const std::vector<Rec> lines = r.lines();
  // Line 3's sub-lines agree on nothing after the record on line 1: it keeps its own.
  const std::vector<Rec> want_lines = {{9, 9, 1}, {3, 1, 2}, {3, 1, 1}, {7, 8, 3},
                                       {8, 4, 4}, {8, 4, 4}, {1, 1, 0}};
  EXPECT_EQ(lines, want_lines);
  const std::vector<Rec> want_points = {{3, 1, 1}, {3, 1, 2}, {3, 1, 3}, {7, 8, 4},
                                        {8, 4, 4}, {1, 1, 4}, {6, 2, 5}};
  EXPECT_EQ(r.points(lines), want_points);

  const std::vector<int> bodies = r.line_bodies(lines);
  EXPECT_EQ(bodies, (std::vector<int>{1, 1, 1, 3, -2, 4, 0}));
  std::vector<Rec> with_bodies = lines;
  for (int l = 0; l < 7; ++l) with_bodies[l][2] = bodies[l];
  EXPECT_EQ(r.point_bodies(with_bodies), (std::vector<int>{1, 1, 1, 3, 4, 4, 5}));
}

}  // namespace
}  // namespace dravik::test
