// Edge-based adaptation of the surface to a constant size after the projection pass: cube.mesh
// and part.mesh come out valid, on their geometry and near unit length; the edge lists stop at
// their capacity; the switches of the pass.
#include "core/kernel/surface/surface_pass/edge_adaptation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "surface_fixture.h"
#include "surface_pass_calls.h"
#include "text_fields.h"

namespace dravik::test {
namespace {

// The summary line of the pass: its counts, or {-1...} when absent.
struct Summary {
  int nins = -1, nrem = -1, nswa = -1, nmov = -1;
  double unit = -1;
};

Summary summary(const std::string& out) {
  // I10 " inserted " I10 " removed  " I10 " swapped  " I10 " moved  unit " F6.2 "%   quality"
  // F12.1 F12.1 "  height " E12.4
  std::vector<std::string> m;
  Summary s;
  if (!dravik::test::find_fields(out,
                                 "{10} inserted {10} removed  {10} swapped  {10} moved  unit {6}%"
                                 "   quality{12}{12}  height {12}",
                                 &m))
    return s;
  s.nins = std::stoi(m[0]);
  s.nrem = std::stoi(m[1]);
  s.nswa = std::stoi(m[2]);
  s.nmov = std::stoi(m[3]);
  s.unit = std::stod(m[4]);
  return s;
}

// The last "  -- Geometric deviation  " value printed.
double deviation(const std::string& out) {
  const size_t p = out.rfind("  -- Geometric deviation  ");
  if (p == std::string::npos) return -1;
  return std::stod(out.substr(p + 26));
}

double unit_share(SurfacePassMesh& s) {
  const auto l = s.surface_edge_lengths();
  const auto n = std::count_if(l.begin(), l.end(), [](double x) { return x > 0.71 && x < 1.41; });
  return static_cast<double>(n) / static_cast<double>(l.size());
}

void expect_valid(SurfacePassMesh& s) {
  KernelMesh& k = s.m();
  EXPECT_EQ(s.c.check(), "");
  const int ndimn = 3, nnode = 4, itet = 0, icall = 0, ip = 0, nfac0 = 0;
  int ierro = 0;
  chkvoi("test", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
         k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &itet, &ierro, 4);
  EXPECT_EQ(ierro, 0);
  checkhashefr(s.c.izor(), &icall, &ip, &nnode, &nfac0, &k.nface, k.bface.data(), k.fsufa.data(),
               k.lfasu.data(), &ierro);
  EXPECT_EQ(ierro, 0);
}

std::set<std::array<double, 3>> corners(SurfacePassMesh& s) {
  std::set<std::array<double, 3>> c;
  for (int ip = 1; ip <= s.m().npoin; ++ip)
    if (s.kind(ip) == 0) c.insert({s.m().xyz(ip)[0], s.m().xyz(ip)[1], s.m().xyz(ip)[2]});
  return c;
}

TEST(Adapsurf, CubeAtSizeTenthIsRemeshedOnItsGeometry) {
  SurfacePassMesh s("cube.mesh", 0.1, 4000);
  const auto corners0 = corners(s);
  s.io(DRAVIK_IOPT_VERBOSITY) = 1;
  std::string out;
  ASSERT_EQ(run_projcad(s, &out), 0) << out;
  ASSERT_EQ(run_adapsurf(s, &out), 0) << out;
  EXPECT_EQ(s.imem, 0);
  const Summary sum = summary(out);
  EXPECT_GT(sum.nins, 0) << out;
  expect_valid(s);
  EXPECT_NEAR(s.c.volume(), 1.0, 1e-12);
  EXPECT_EQ(corners(s), corners0);
  int worst = 0;
  EXPECT_LT(s.worst_off_geometry(&worst), 1e-12) << worst;
  EXPECT_GE(deviation(out), 1 - 1e-12) << out;
  EXPECT_GE(unit_share(s), 0.8);
}

TEST(Adapsurf, PartKeepsItsPlanesAndItsHole) {
  SurfacePassMesh s("part.mesh", 0.05, 20000);
  std::string out;
  ASSERT_EQ(run_projcad(s, &out), 0) << out;
  ASSERT_EQ(run_adapsurf(s, &out), 0) << out;
  expect_valid(s);
  KernelMesh& k = s.m();
  double plane = 0, hole = 0;
  std::set<int> seen;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int ip = k.face(j, f);
      if (!seen.insert(ip).second) continue;
      if (k.lfasu[f - 1] == 7 && s.kind(ip) == 2) {
        const double* x = k.xyz(ip);
        const double r = std::hypot(x[0] - 1, x[1] - 0.5);
        hole = std::max(hole, std::abs(r - 0.3));
      } else if (s.kind(ip) == 2 && s.con(5, ip) != 7) {
        plane = std::max(plane, s.off_geometry(ip));
      }
    }
  }
  EXPECT_LT(plane, 1e-12);
  EXPECT_LT(hole, 0.02);
}

TEST(Adapsurf, SwitchedOffOnlyCompactsAndReports) {
  SurfacePassMesh s("cube.mesh", 0.1, 100);
  s.io(DRAVIK_IOPT_ADAPT_SURFACE) = 0;
  std::string out;
  const double v0 = s.c.volume();
  const int nface = s.m().nface;
  ASSERT_EQ(run_adapsurf(s, &out), 0);
  EXPECT_NE(out.find("  Surface Mesh adaptation skipped "), std::string::npos);
  EXPECT_EQ(s.m().nface, nface);
  EXPECT_NEAR(s.c.volume(), v0, 1e-14);
  // No surface tagged: the switch turns -1 and a second call skips at once.
  s.io(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
  std::fill(s.tagsrf.begin(), s.tagsrf.end(), 0);
  ASSERT_EQ(run_adapsurf(s, &out), 0);
  EXPECT_EQ(s.io(DRAVIK_IOPT_ADAPT_SURFACE), -1);
}

TEST(Lonedgfr, StopsAtTheListCapacity) {
  SurfacePassMesh s("cube.mesh", 0.02, 100);
  KernelMesh& k = s.m();
  const int itype = 0, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, medge = 7;
  const double upsiz = std::sqrt(2.0), dosiz = upsiz / 2;
  int istat[4], nefro = 0, nedge = 0, nelon = 0, nesho = 0, imem = 0;
  double rstat[4];
  std::vector<int> ielon(2 * medge + 2, -1), iesho(2 * medge + 2, -1);
  std::vector<double> velon(medge + 1, -1), vesho(medge + 1, -1);
  const std::string out = capture_stdout([&] {
    lonedgfr(s.c.izor(), &itype, &ndimn, &nnode, &nconi, &nnmet, &s.ndomn, &s.nsurf, &s.nline,
             &k.npoin, &s.c.d.nboun, &k.nface, &k.nelem, k.coord.data(), s.c.d.lpoib.data(),
             s.c.d.bconi.data(), s.c.met.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
             s.tagsrf.data(), s.taglin.data(), s.c.coltet.data(), s.tagvol.data(), istat, rstat,
             &nefro, nullptr, &s.c.mark, s.c.fmark.data(), &upsiz, &dosiz, &medge, &nedge, &nelon,
             ielon.data(), velon.data(), &nesho, iesho.data(), vesho.data(), &imem);
  });
  EXPECT_EQ(imem, 1);
  EXPECT_EQ(nelon, medge);
  EXPECT_LE(nesho, medge);
  EXPECT_EQ(velon[medge], -1);  // nothing past the capacity
  EXPECT_NE(out.find("  ## ERROR: LONEDGFR: INCREASE MEDGE "), std::string::npos);
  EXPECT_TRUE(std::is_sorted(velon.begin(), velon.begin() + nelon, std::greater<double>()));
}

TEST(Adapsurf, SmallEdgeListsEndThePhasesButThePassCompletes) {
  SurfacePassMesh s("cube.mesh", 0.1, 4000);
  s.medge = 40;
  std::string out;
  ASSERT_EQ(run_adapsurf(s, &out), 0) << out;
  // The lists hold medge / 2 entries each.
  const size_t p = out.find("  ## ERROR: LONEDGFR: INCREASE MEDGE ");
  ASSERT_NE(p, std::string::npos);
  EXPECT_EQ(std::stoi(out.substr(p + 37)), 20);
  expect_valid(s);
  EXPECT_NEAR(s.c.volume(), 1.0, 1e-12);
}

}  // namespace
}  // namespace dravik::test
