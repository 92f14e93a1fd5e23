// The corners and lines of cube.mesh paired with those of a background: a copy matches all
// eight corners at distance 0, and its twelve lines are walked through the same points, each
// ridge side once; a sphere has other corners; a shifted copy has no corner in place and is
// reported without ending the run; corners on one axis line (no extent along two axes) are
// still bucketed and matched; the two line files appear only under the debug flag.
#include "core/kernel/services/localisation/cad_line_location.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "host_jump.h"
#include "in_folder.h"
#include "topology_fixture.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;

// A boundary with its rows: kind 0 where three references meet, 1 at two, 2 inside one.
struct Cad {
  KernelMesh k;
  std::vector<int> bconi;
  Cad(const std::string& file, const std::function<int(const double*, int)>& ref = nullptr,
      double shift = 0) {
    EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path(file).c_str(), k));
    if (ref)
      for (int f = 1; f <= k.nface; ++f) {
        double g[3] = {0, 0, 0};
        for (int j = 1; j <= 3; ++j)
          for (int a = 0; a < 3; ++a) g[a] += k.xyz(k.face(j, f))[a] / 3;
        k.lfasu[f - 1] = ref(g, k.lfasu[f - 1]);
      }
    for (int p = 0; p < k.npoin; ++p) k.coord[3 * p] += shift;
    std::vector<std::set<int>> refs(k.npoin + 1);
    for (int f = 1; f <= k.nface; ++f)
      for (int j = 1; j <= 3; ++j) refs[k.face(j, f)].insert(k.lfasu[f - 1]);
    bconi.assign(6 * k.nboun, 0);
    for (int p = 1; p <= k.npoin; ++p) {
      const int ib = k.lpoib[p - 1];
      if (ib == 0) continue;
      const int n = static_cast<int>(refs[p].size());
      bconi[6 * (ib - 1)] = p;
      bconi[6 * (ib - 1) + 3] = n >= 3 ? 0 : (n == 2 ? 1 : 2);
    }
  }
  // The sides between two references, as sorted vertex pairs with their reference pair.
  std::map<std::pair<int, int>, std::pair<int, int>> ridges() const {
    std::map<std::pair<int, int>, std::set<int>> sides;
    for (int f = 1; f <= k.nface; ++f)
      for (int j = 0; j < 3; ++j) {
        const int a = k.face(1 + j, f), b = k.face(1 + (j + 1) % 3, f);
        sides[{std::min(a, b), std::max(a, b)}].insert(k.lfasu[f - 1]);
      }
    std::map<std::pair<int, int>, std::pair<int, int>> r;
    for (const auto& [e, s] : sides)
      if (s.size() == 2) r[e] = {*s.begin(), *s.rbegin()};
    return r;
  }
};

struct Found {
  int code = -1, ierro = -1, ndin1 = 0, ndin2 = 0, nbin1 = 0, nbin2 = 0;
  std::vector<int> dlin1, dlin2, blin1, blin2, seed;
  std::string out;
};

Found find(Cad& w, Cad& b) {
  Found r;
  const int ndimn = 3, nnode = 4, nconi = 6, mlin1 = 200, mlin2 = 4000;
  const int medge = std::max(w.k.npoin, b.k.npoin);
  r.dlin1.assign(4 * mlin1, 0), r.blin1.assign(4 * mlin1, 0);
  r.dlin2.assign(mlin2, 0), r.blin2.assign(mlin2, 0);
  r.seed.assign(2 * w.k.npoin, -1);
  std::vector<int> ledge(medge, 0), pmarb(b.k.npoin), fmarb(b.k.nface), tmarb(b.k.nelem), stack(1);
  std::vector<int> lpoin(w.k.npoin);
  r.out = capture_stdout([&] {
    r.code = dravik::test::host_jump([&] {
      kr_findbkcad(
          &ndimn, &nnode, &nconi, &w.k.npoin, &w.k.nelem, &w.k.nface, &w.k.nboun, w.k.coord.data(),
          w.k.intmat.data(), w.k.esuel.data(), w.k.bface.data(), w.k.lfasu.data(), w.k.fsufa.data(),
          w.k.lpoib.data(), w.bconi.data(), w.k.base.data(), lpoin.data(), w.k.pmark.data(),
          w.k.tmark.data(), w.k.fmark.data(), &w.k.mark, &mlin1, &mlin2, &r.ndin1, &r.ndin2,
          r.dlin1.data(), r.dlin2.data(), &b.k.npoin, &b.k.nelem, &b.k.nface, b.k.coord.data(),
          b.k.intmat.data(), b.k.esuel.data(), b.k.bface.data(), b.k.lfasu.data(), b.k.fsufa.data(),
          pmarb.data(), fmarb.data(), tmarb.data(), &r.nbin1, &r.nbin2, r.blin1.data(),
          r.blin2.data(), stack.data(), r.seed.data(), &medge, ledge.data(), &r.ierro);
    });
  });
  return r;
}

int occurrences(const std::string& out, const std::string& text) {
  int n = 0;
  for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

TEST(FindBkCad, CopyMatchesCornersAndWalksEveryLine) {
  Cad w("cube.mesh"), b("cube.mesh");
  const Found r = find(w, b);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.ierro, 0) << r.out;
  const std::string label = " end-points interpolated, max. dist. ";
  const auto at = r.out.find(label);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(std::stoi(r.out.substr(r.out.rfind('\n', at) + 1)), 8);
  EXPECT_EQ(std::strtod(r.out.c_str() + at + label.size(), nullptr), 0.0);
  EXPECT_EQ(r.ndin1, 12);
  EXPECT_EQ(r.nbin1, 12);
  EXPECT_EQ(occurrences(r.out, " front "), 12);
  EXPECT_EQ(r.out.find("Press enter"), std::string::npos);
  // Every ridge side of the cube is one segment of exactly one line of its reference pair.
  auto ridges = w.ridges();
  std::map<std::pair<int, int>, int> used;
  for (int l = 0; l < r.ndin1; ++l) {
    const int* d = &r.dlin1[4 * l];
    const int* bl = &r.blin1[4 * l];
    EXPECT_EQ(bl[2], d[2]);
    EXPECT_EQ(bl[3], d[3]);
    ASSERT_EQ(bl[1] - bl[0], d[1] - d[0]) << "line " << l + 1;
    for (int i = d[0]; i < d[1]; ++i) {
      const int a = r.dlin2[i - 1], c = r.dlin2[i];
      const auto e = std::make_pair(std::min(a, c), std::max(a, c));
      ASSERT_TRUE(ridges.count(e)) << a << " " << c;
      EXPECT_EQ(ridges[e], std::make_pair(d[2], d[3]));
      ++used[e];
    }
    // The background line runs through the same places.
    for (int i = 0; i <= d[1] - d[0]; ++i)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(w.k.xyz(r.dlin2[d[0] - 1 + i])[x], b.k.xyz(r.blin2[bl[0] - 1 + i])[x]);
  }
  EXPECT_EQ(used.size(), ridges.size());
  for (const auto& [e, n] : used) EXPECT_EQ(n, 1);
}

TEST(FindBkCad, DifferentCadIsReportedWithoutEndingTheRun) {
  struct Case {
    const char* background;
    double shift;
    const char* message;
  };
  const Case cases[] = {
      {"sphere.mesh", 0, "  ## ERROR: FINDBKCAD: DISCRETE CAD ARE DIFFERENT \n"},
      {"cube.mesh", 0.01, "  ## ERROR: FINDBKCAD: CANNOT FIND CORNERS POINTS \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    Cad w("cube.mesh"), b(c.background, nullptr, c.shift);
    const Found r = find(w, b);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.ierro, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST(FindBkCad, CornersWithoutExtentAlongTwoAxes) {
  // Top 1, side x = 0 2, the rest 3: the two corners are (0, 0, 1) and (0, 1, 1).
  auto refs = [](const double* g, int) { return g[2] > 1 - 1e-9 ? 1 : (g[0] < 1e-9 ? 2 : 3); };
  Cad w("cube.mesh", refs), b("cube.mesh", refs);
  const Found r = find(w, b);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.ierro, 0) << r.out;
  int corners = 0;
  for (int p = 1; p <= w.k.npoin; ++p) {
    const int q = r.seed[2 * (p - 1)];
    if (q <= 0) continue;
    ++corners;
    for (int x = 0; x < 3; ++x) EXPECT_EQ(w.k.xyz(p)[x], b.k.xyz(q)[x]);
  }
  EXPECT_EQ(corners, 2) << r.out;
}

// A line file read back: its vertices and its edges (both ends and the reference), at most as
// many lines as each keyword declares.
struct LineFile {
  bool opened = false;
  std::vector<std::vector<double>> vertices;
  std::vector<std::vector<int>> edges;
};

LineFile read_line_file(const char* name) {
  LineFile f;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(name, ZmfRead, &ver, &dim);
  if (h == 0) return f;
  f.opened = dim == 3;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), ne = ZmfStatKwd(h, ZmfEdges);
  if (nv > 0) ZmfGotoKwd(h, ZmfVertices);
  for (int64_t i = 0; i < nv; ++i) {
    double x = 0, y = 0, z = 0;
    int ref = -1;
    if (ZmfGetLin(h, ZmfVertices, &x, &y, &z, &ref) == 0) break;
    f.vertices.push_back({x, y, z, double(ref)});
  }
  if (ne > 0) ZmfGotoKwd(h, ZmfEdges);
  for (int64_t i = 0; i < ne; ++i) {
    int a = 0, b = 0, ref = -1;
    if (ZmfGetLin(h, ZmfEdges, &a, &b, &ref) == 0) break;
    f.edges.push_back({a, b, ref});
  }
  ZmfCloseMesh(h);
  return f;
}

TEST(FindBkCad, LineFilesOnlyUnderTheDebugFlag) {
  struct Case {
    const char* what;
    std::function<int(const double*, int)> refs;
    int lines;
  };
  const Case cases[] = {
      {"cube: twelve lines", nullptr, 12},
      {"one reference: no corner, no line", [](const double*, int) { return 1; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cad w("cube.mesh", c.refs), b("cube.mesh", c.refs);
    // The background numbered backwards, so that its file cannot pass for the working one.
    const int n = b.k.npoin;
    const std::vector<double> was = b.k.coord;
    for (int p = 1; p <= n; ++p)
      for (int x = 0; x < 3; ++x) b.k.coord[3 * (n - p) + x] = was[3 * (p - 1) + x];
    for (int f = 0; f < b.k.nface; ++f)
      for (int j = 0; j < 3; ++j) b.k.bface[4 * f + j] = n + 1 - b.k.bface[4 * f + j];
    const std::string dir = dravik::test::temp_dir();
    dravik::test::InFolder in(dir);
    ASSERT_FALSE(in.was.empty());
    Found quiet = find(w, b);
    ASSERT_EQ(quiet.ierro, 0) << quiet.out;
    EXPECT_FALSE(std::filesystem::exists("dline.mesh"));
    EXPECT_FALSE(std::filesystem::exists("bline.mesh"));
    EXPECT_EQ(quiet.out.find(" kr_inout: dlin "), std::string::npos) << quiet.out;
    dbugf = 1;
    const Found r = find(w, b);
    dbugf = 0;
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.ierro, 0) << r.out;
    EXPECT_EQ(r.ndin1, c.lines);
    // The line tables as the files' progress lines show them, working first.
    const int* d1 = c.lines > 0 ? r.dlin1.data() : nullptr;
    const int* b1 = c.lines > 0 ? r.blin1.data() : nullptr;
    std::string shown;
    for (const int* t : {d1, b1}) {
      shown += " kr_inout: dlin";
      for (int k = 0; k < 4; ++k) shown += " " + std::to_string(t ? t[k] : 0);
      shown += " \n";
    }
    std::string got;
    for (auto at = r.out.find(" kr_inout: dlin "); at != std::string::npos;
         at = r.out.find(" kr_inout: dlin ", at + 1))
      got += r.out.substr(at, r.out.find('\n', at) + 1 - at);
    EXPECT_EQ(got, shown) << r.out;
    const LineFile d = read_line_file("dline.mesh"), bk = read_line_file("bline.mesh");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(d.opened);
    ASSERT_TRUE(bk.opened);
    // Every vertex of each mesh, in place, reference 0.
    ASSERT_EQ(d.vertices.size(), size_t(w.k.npoin));
    ASSERT_EQ(bk.vertices.size(), size_t(b.k.npoin));
    for (int p = 1; p <= w.k.npoin; ++p)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(d.vertices[p - 1][x], w.k.xyz(p)[x]);
    for (const auto& v : d.vertices) EXPECT_EQ(v[3], 0);
    // The first line only: a chain of ridge sides of one reference pair, joined end to end,
    // corner to corner, and the background's through the same places.
    if (c.lines == 0) {
      EXPECT_TRUE(d.edges.empty());
      EXPECT_TRUE(bk.edges.empty());
      continue;
    }
    ASSERT_FALSE(d.edges.empty());
    ASSERT_EQ(bk.edges.size(), d.edges.size());
    const auto ridges = w.ridges();
    std::set<std::pair<int, int>> pairs;
    for (size_t i = 0; i < d.edges.size(); ++i) {
      const auto& e = d.edges[i];
      EXPECT_EQ(e[2], 0);
      EXPECT_EQ(bk.edges[i][2], 0);
      const auto it = ridges.find({std::min(e[0], e[1]), std::max(e[0], e[1])});
      ASSERT_NE(it, ridges.end()) << e[0] << " " << e[1];
      pairs.insert(it->second);
      if (i > 0) {
        EXPECT_EQ(e[0], d.edges[i - 1][1]);
      }
      for (int end = 0; end < 2; ++end)
        for (int x = 0; x < 3; ++x)
          EXPECT_EQ(bk.vertices[bk.edges[i][end] - 1][x], w.k.xyz(e[end])[x]);
    }
    EXPECT_EQ(pairs.size(), 1u);
    // Its ends are cube corners: every coordinate 0 or 1.
    for (int p : {d.edges.front()[0], d.edges.back()[1]}) {
      for (int x = 0; x < 3; ++x) EXPECT_TRUE(w.k.xyz(p)[x] == 0 || w.k.xyz(p)[x] == 1) << p;
    }
  }
}

}  // namespace
