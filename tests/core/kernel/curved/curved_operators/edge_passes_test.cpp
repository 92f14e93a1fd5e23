// Splits and collapses of curved edges on square.mesh set up as the surface stage of a run,
// with a node on every edge: new line points stay on their sides, the new faces end the front
// and work lists, corners stay, the surface end of a line-surface edge goes, line edges are left
// alone without line adaptation, the mesh stays sound, and the diagnostic files are written only
// when asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "p2_stage.h"
#include "tests/core/io/work_dir.h"

namespace {

using dravik::test::kLnoed;
using dravik::test::P2Stage;

TEST(CurvedEdgePasses, SplitsOfLongEdgesKeepLinePointsOnTheirSides) {
  P2Stage p(0.05);
  ASSERT_EQ(p.sound(), "");
  const int nface0 = p.s.m().nface, npoin0 = p.s.m().npoin;
  p.list(p.s.edlon, p.s.nelon, true, std::sqrt(2.0));
  ASSERT_GT(p.s.nelon, 10);
  p.run(true);
  EXPECT_GT(p.s.nins, 10);
  EXPECT_EQ(p.s.nop, p.s.nins);
  EXPECT_EQ(p.sound(), "");
  auto& k = p.s.m();
  // The new faces end both lists.
  ASSERT_GE(p.s.nffro, k.nface - nface0);
  for (int f = nface0 + 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0) {
      EXPECT_TRUE(std::count(p.s.lffro.begin(), p.s.lffro.begin() + p.s.nffro, f) == 1);
      EXPECT_TRUE(std::count(p.s.lfwrk.begin(), p.s.lfwrk.begin() + p.s.nfwrk, f) == 1);
    }
  // New points of kind 1 lie on a side of the square.
  int on_lines = 0;
  for (int ip = npoin0 + 1; ip <= k.npoin; ++ip) {
    if (p.s.c.d.lpoib[ip - 1] < 1 || p.kind(ip) != 1) continue;
    const double* x = k.xyz(ip);
    const double side =
        std::min({std::abs(x[0]), std::abs(x[1]), std::abs(1 - x[0]), std::abs(1 - x[1])});
    EXPECT_LT(side, 1e-12) << ip;
    ++on_lines;
  }
  EXPECT_GT(on_lines, 0);
}

TEST(CurvedEdgePasses, CollapsesKeepCornersAndLines) {
  P2Stage p(0.5);
  auto& k = p.s.m();
  std::vector<int> corners;
  for (int ip = 1; ip <= p.nvert; ++ip)
    if (p.s.c.d.lpoib[ip - 1] >= 1 && p.kind(ip) == 0) corners.push_back(ip);
  ASSERT_EQ(corners.size(), 4u);
  p.list(p.s.edsho, p.s.nesho, false, 1 / std::sqrt(2.0));
  ASSERT_GT(p.s.nesho, 10);
  // The first candidate between a line point and a surface point: the surface point goes.
  int line_surface = 0, keep = 0, go = 0;
  for (int u = 0; u < p.s.nesho && !line_surface; ++u) {
    const int f = p.s.edsho[2 * u], e = p.s.edsho[2 * u + 1];
    const int a = k.face(kLnoed[e - 1][0], f), b = k.face(kLnoed[e - 1][1], f);
    if (p.kind(a) + p.kind(b) == 3) {
      line_surface = u + 1;
      keep = p.kind(a) == 1 ? a : b;
      go = p.kind(a) == 1 ? b : a;
    }
  }
  ASSERT_GT(line_surface, 0);
  std::vector<int> just = {p.s.edsho[2 * (line_surface - 1)], p.s.edsho[2 * line_surface - 1]};
  p.s.edsho = just;
  p.s.nesho = 1;
  p.run(false);
  ASSERT_EQ(p.s.nrem, 1);
  auto used = [&](int ip) {
    for (int f = 1; f <= k.nface; ++f)
      if (k.face(1, f) > 0)
        for (int j = 1; j <= 3; ++j)
          if (k.face(j, f) == ip) return true;
    return false;
  };
  EXPECT_FALSE(used(go));
  EXPECT_TRUE(used(keep));
  EXPECT_EQ(p.sound(), "");
  // Then every short edge: the corners stay and the mesh stays sound.
  p.list(p.s.edsho, p.s.nesho, false, 1 / std::sqrt(2.0));
  p.run(false);
  EXPECT_GT(p.s.nrem, 10);
  for (int c : corners) EXPECT_TRUE(used(c));
  EXPECT_EQ(p.sound(), "");
}

TEST(CurvedEdgePasses, LineEdgesStayWithoutLineAdaptation) {
  for (bool split : {true, false}) {
    P2Stage p(split ? 0.05 : 0.5);
    p.s.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] = 0;
    auto& k = p.s.m();
    std::vector<std::pair<int, int>> sides;
    for (int f = 1; f <= k.nface; ++f)
      for (int e = 1; e <= 3; ++e)
        if (k.link(e, f) == 0)
          sides.push_back({k.face(kLnoed[e - 1][0], f), k.face(kLnoed[e - 1][1], f)});
    if (split)
      p.list(p.s.edlon, p.s.nelon, true, std::sqrt(2.0));
    else
      p.list(p.s.edsho, p.s.nesho, false, 1 / std::sqrt(2.0));
    p.run(split);
    EXPECT_GT(split ? p.s.nins : p.s.nrem, 0);
    // Every side edge is still an edge of a live face.
    for (auto [a, b] : sides) {
      bool found = false;
      for (int f = 1; f <= k.nface && !found; ++f) {
        if (k.face(1, f) <= 0) continue;
        int hits = 0;
        for (int j = 1; j <= 3; ++j) hits += k.face(j, f) == a || k.face(j, f) == b;
        found = hits == 2;
      }
      EXPECT_TRUE(found) << a << " " << b << (split ? " split" : " collapsed");
    }
    EXPECT_EQ(p.sound(), "");
  }
}

// The line edges through a side point: one record per other end with the node of its edge; a
// list one short keeps what it holds and says so.
TEST(CurvedEdgePasses, LineEdgesThroughAPoint) {
  P2Stage p(0.5);
  auto& k = p.s.m();
  int ip = 0;
  for (int q = 1; q <= p.nvert && ip == 0; ++q)
    if (p.kind(q) == 1 && k.xyz(q)[1] == 0) ip = q;
  ASSERT_GT(ip, 0);
  std::vector<int> ball;
  for (int f = 1; f <= k.nface; ++f)
    for (int j = 1; j <= 3; ++j)
      if (k.face(j, f) == ip) ball.push_back(f);
  const int nnode = 4, nconi = 6, nfsup = static_cast<int>(ball.size());
  for (int mline : {2, 1}) {
    int nline = -1, ierro = -1, linep[4] = {0, 0, 0, 0}, lineh[2] = {0, 0};
    lineedgep2(p.s.c.izor(), &nnode, &p.nnodh, &nconi, &p.s.c.d.nboun, &k.npoin, &k.nface,
               p.s.c.d.bconi.data(), p.s.c.d.lpoib.data(), k.bface.data(), p.bfaho.data(),
               k.fsufa.data(), &ip, &nfsup, ball.data(), &mline, &nline, linep, lineh, &ierro);
    EXPECT_EQ(nline, mline);
    EXPECT_EQ(ierro, mline == 2 ? 0 : 1);
    for (int r = 0; r < nline; ++r) {
      EXPECT_EQ(linep[2 * r + 1], ip);
      const double *a = k.xyz(linep[2 * r]), *b = k.xyz(ip), *m = k.xyz(lineh[r]);
      EXPECT_EQ(a[1], 0.0);  // the other end is on the same side
      for (int c = 0; c < 2; ++c) EXPECT_NEAR(m[c], 0.5 * (a[c] + b[c]), 1e-15);
    }
    if (nline == 2) {
      EXPECT_NE(linep[0], linep[2]);
    }
  }
}

// The first listed edge whose two faces and their neighbours are all inside the square (for a
// collapse, between two surface points) as the pass's only candidate: its end points.
std::pair<int, int> only_inner_candidate(P2Stage& p, bool split) {
  auto& k = p.s.m();
  std::vector<int>& list = split ? p.s.edlon : p.s.edsho;
  int& n = split ? p.s.nelon : p.s.nesho;
  p.list(list, n, split, split ? std::sqrt(2.0) : 1 / std::sqrt(2.0));
  auto inner = [&](int f) {
    for (int j = 1; j <= 3; ++j)
      if (k.link(j, f) <= 0) return false;
    return true;
  };
  for (int u = 0; u < n; ++u) {
    const int f = list[2 * u], e = list[2 * u + 1], g = k.link(e, f);
    if (g <= 0 || !inner(f) || !inner(g)) continue;
    const int a = k.face(kLnoed[e - 1][0], f), b = k.face(kLnoed[e - 1][1], f);
    if (!split && (p.kind(a) != 2 || p.kind(b) != 2)) continue;
    list = {f, e};
    n = 1;
    return {a, b};
  }
  return {0, 0};
}

// The faces beside those a change of edge (a, b) replaces (sharing an edge with one of them)
// moved to a second surface behind the edge hash's back: the change then leaves an edge between
// two surfaces that the hash holds as a plain edge. A split replaces the two faces of the edge, a
// collapse the faces around the end it removes (either one).
void other_surface_around(P2Stage& p, bool split, int a, int b) {
  auto& k = p.s.m();
  auto holds = [&](int f, int q) {
    return k.face(1, f) == q || k.face(2, f) == q || k.face(3, f) == q;
  };
  auto replaced = [&](int f) {
    return split ? holds(f, a) && holds(f, b) : holds(f, a) || holds(f, b);
  };
  std::vector<int> moved;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0 || !replaced(f)) continue;
    for (int j = 1; j <= 3; ++j) {
      const int g = k.link(j, f);
      if (g > 0 && !replaced(g)) moved.push_back(g);
    }
  }
  ASSERT_FALSE(moved.empty());
  for (int g : moved) k.lfasu[g - 1] = 2;
  p.s.fxsurf.assign(2, 0);
}

// Each diagnostic file of the passes, run once as asked (print level 2 of the split, or the
// kernel debug flag) and once at the defaults: the file is there after the first run only.
TEST(CurvedEdgePasses, DiagnosticFilesOnlyWhenAsked) {
  enum Setup { kPlain, kFacesOwnNoTetrahedron, kHashMissesASurfaceBorder };
  struct Case {
    const char* why;
    bool split;
    Setup setup;
    bool by_debug_flag;  // else by the print level
    int code;
    const char* message;
    std::vector<std::string> files;
  } cases[] = {
      {"faces of the split edge around its projected point",
       true,
       kPlain,
       false,
       0,
       "  % dumping surf mesh :  surf-cav-P3.meshb",
       {"surf-cav-P3.meshb"}},
      {"the shell of an edge without its tetrahedra",
       true,
       kFacesOwnNoTetrahedron,
       true,
       0,
       "  ** internal : invalid volume cavity ... ",
       {"surf-cav0.meshb"}},
      {"mesh and metric after a split that breaks the edge hash",
       true,
       kHashMissesASurfaceBorder,
       true,
       8,
       "  ** internal: inssrfedge: inserting ipins succedded ",
       {"surf-inssrf.meshb", "surf-inssrf.solb"}},
      {"mesh and metric after a collapse that breaks the edge hash",
       false,
       kHashMissesASurfaceBorder,
       true,
       8,
       "  ** internal: remsrfedge: re-inserting ipins succedded (2)",
       {"surf-remsrf.meshb", "surf-remsrf.solb"}},
  };
  for (const Case& c : cases) {
    for (bool asked : {false, true}) {
      SCOPED_TRACE(std::string(c.why) + (asked ? " (asked)" : " (default)"));
      P2Stage p(c.split ? 0.05 : 0.5);
      const auto [a, b] = only_inner_candidate(p, c.split);
      ASSERT_GT(a, 0);
      if (c.setup == kFacesOwnNoTetrahedron) p.s.m().nelem = 1;
      if (c.setup == kHashMissesASurfaceBorder) other_surface_around(p, c.split, a, b);
      dravik::test::WorkDir dir;
      ASSERT_TRUE(dir.entered());
      const int keep = dbugf;
      dbugf = asked && c.by_debug_flag ? 1 : 0;
      const int iprt = asked && !c.by_debug_flag ? 2 : 0;
      int code = -1;
      const std::string out = dravik::test::capture_stdout(
          [&] { code = dravik::catch_exit([&] { p.run(c.split, -1, iprt); }); });
      dbugf = keep;
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(c.split ? p.s.nins : p.s.nrem, 1);
      // The report stands on its own; only the file waits to be asked for.
      if (c.by_debug_flag || asked) {
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
      }
      for (const std::string& name : c.files)
        EXPECT_EQ(std::filesystem::exists(name), asked) << name;
    }
  }
}

}  // namespace
