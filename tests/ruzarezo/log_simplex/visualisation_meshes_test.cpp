// Viewer meshes of metrics and level sets: points checked on their ellipses and level sets,
// triangulations checked as closed oriented surfaces, the file read back.
#include "ruzarezo/log_simplex/visualisation_meshes.h"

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
#include "trellio/trellio.h"

namespace {

double quad3(const double* m, const double* p) {
  return m[0] * p[0] * p[0] + m[3] * p[1] * p[1] + m[5] * p[2] * p[2] +
         2 * (m[1] * p[0] * p[1] + m[2] * p[0] * p[2] + m[4] * p[1] * p[2]);
}

TEST(VisuMetric2, UnitEllipse) {
  double met[3] = {1, 0, 4}, crd[8];
  int edg[8], ne = 0;
  EXPECT_EQ(VisuMetric2(met, crd, edg, 4, &ne), 1);
  EXPECT_EQ(ne, 4);
  const double want[8] = {1, 0, 0, 0.5, -1, 0, 0, -0.5};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(crd[k], want[k], 1e-10);
  EXPECT_EQ(std::vector<int>(edg, edg + 8), (std::vector<int>{1, 2, 2, 3, 3, 4, 4, 1}));
}

TEST(VisuMetric3, ClosedEllipsoids) {
  struct Case {
    double met[6];
    int steps, nv, nt;
  } cases[] = {{{1, 0, 0, 1, 0, 1}, 200, 40002, 80000},
               {{1, 0, 0, 1, 0, 1}, 10, 92, 180},
               {{1, 0, 0, 0.25, 0, 1.0 / 9}, 12, -1, -1},
               {{2, 0.3, -0.2, 1, 0.1, 0.5}, 16, -1, -1}};
  for (Case& c : cases) {
    std::vector<double> crd(3 * (2 + c.steps * c.steps));
    std::vector<int> tri(3 * 2 * c.steps * c.steps);
    int nv = 0, nt = 0;
    ASSERT_EQ(VisuMetric3(c.met, crd.data(), tri.data(), &nv, &nt, c.steps, c.steps), 1);
    if (c.nv > 0) {
      EXPECT_EQ(nv, c.nv);
      EXPECT_EQ(nt, c.nt);
    }
    for (int i = 0; i < nv; ++i) ASSERT_NEAR(quad3(c.met, &crd[3 * i]), 1.0, 1e-9) << i;
    if (c.steps > 16) continue;  // the counts suffice for the large sphere
    // A closed surface: every edge in two triangles; V - E + F = 2.
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t < nt; ++t)
      for (int k = 0; k < 3; ++k) {
        const int a = tri[3 * t + k], b = tri[3 * t + (k + 1) % 3];
        ASSERT_TRUE(a >= 1 && a <= nv && a != b);
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    for (auto& [e, n] : edges) ASSERT_EQ(n, 2);
    EXPECT_EQ(nv - static_cast<int>(edges.size()) + nt, 2);
  }
  // Sizes 1, 2, 3: the poles on the longest axis, at distance 3.
  double met[6] = {1, 0, 0, 0.25, 0, 1.0 / 9}, crd[3 * 200];
  int tri[3 * 200], nv, nt;
  VisuMetric3(met, crd, tri, &nv, &nt, 10, 10);
  for (const double* p : {crd, crd + 3 * (nv - 1)}) {
    EXPECT_NEAR(std::fabs(p[2]), 3.0, 1e-9);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 0.0, 1e-9);
  }
}

struct Read {
  std::vector<double> xy;
  std::vector<int> vref, edg;
};

Read read_2d(const std::string& path) {
  Read r;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  EXPECT_NE(h, 0);
  if (h == 0) return r;
  EXPECT_EQ(dim, 2);
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), ne = ZmfStatKwd(h, ZmfEdges);
  ZmfGotoKwd(h, ZmfVertices);
  for (int64_t i = 0; i < nv; ++i) {
    double x, y;
    int ref;
    ZmfGetLin(h, ZmfVertices, &x, &y, &ref);
    r.xy.push_back(x), r.xy.push_back(y), r.vref.push_back(ref);
  }
  ZmfGotoKwd(h, ZmfEdges);
  for (int64_t i = 0; i < ne; ++i) {
    int a, b, ref;
    ZmfGetLin(h, ZmfEdges, &a, &b, &ref);
    r.edg.push_back(a), r.edg.push_back(b), r.edg.push_back(ref);
  }
  ZmfCloseMesh(h);
  return r;
}

TEST(VisuMetSurf, LevelCurveBallAndMarkersReadBack) {
  const std::string path = dravik::test::temp_dir() + "/level.meshb";
  poly3d pol = AllocPol(2, 2);
  pol[0][2][0] = 1;  // x^2 + 4 y^2: the level curve is the ellipse of semi-axes 1, 1/2
  pol[0][0][2] = 4;
  double met[3] = {1, 0, 1}, marks[9] = {0.1, 0.2, 9, 0.3, 0.4, 9, 0.5, 0.6, 9};
  ASSERT_EQ(VisuMetSurf(2, 2, pol, 1, met, 3, marks, path.c_str()), 1);
  const Read r = read_2d(path);
  ASSERT_EQ(r.vref.size(), 503u);
  ASSERT_EQ(r.edg.size(), 3u * 500);
  for (int i = 0; i < 503; ++i) {
    const double x = r.xy[2 * i], y = r.xy[2 * i + 1];
    const int want = i < 400 ? 0 : i < 500 ? 1 : 2;
    ASSERT_EQ(r.vref[i], want) << i;
    if (want == 0) {
      ASSERT_NEAR(x * x + 4 * y * y, 1.0, 1e-9);
    } else if (want == 1) {
      ASSERT_NEAR(x * x + y * y, 1.0, 1e-9);
    }
  }
  EXPECT_EQ(r.xy[2 * 502], 0.5);
  EXPECT_EQ(r.xy[2 * 502 + 1], 0.6);
  for (int e = 0; e < 500; ++e) {
    const int a = r.edg[3 * e], b = r.edg[3 * e + 1], ref = r.edg[3 * e + 2];
    // Each edge joins two vertices of its own reference.
    ASSERT_EQ(r.vref[a - 1], ref);
    ASSERT_EQ(r.vref[b - 1], ref);
  }
  FreePol(2, 2, pol);
}

TEST(VisuMetSurf, RefusalsAndWriteFailures) {
  poly3d pol = AllocPol(3, 1);
  double met[6] = {1, 0, 0, 1, 0, 1};
  struct Case {
    int nbrMet;
    const char* msg;
  } cases[] = {{1, "  ##ERROR : gpk_Eigen : invalid dimension"},
               {0, "  ##ERROR : VisuMetSurf : invalid dimension\n"}};
  for (const Case& c : cases) {
    int code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code =
          dravik::catch_exit([&] { VisuMetSurf(4, 1, pol, c.nbrMet, met, 0, nullptr, "x.meshb"); });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
    EXPECT_EQ(out, c.msg);
  }
  // A folder that does not exist: no file, result 0, the run goes on.
  pol[0][0][0] = 1;
  const std::string path = dravik::test::temp_dir() + "/missing/level.meshb";
  double met2[3] = {1, 0, 1};
  poly3d pol2 = AllocPol(2, 2);
  pol2[0][2][0] = pol2[0][0][2] = 1;
  EXPECT_EQ(VisuMetSurf(2, 2, pol2, 1, met2, 0, nullptr, path.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  FreePol(2, 2, pol2);
  FreePol(3, 1, pol);
}

}  // namespace
