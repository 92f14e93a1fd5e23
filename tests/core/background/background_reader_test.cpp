// Reading the background: cube.mesh from its file and from a mesh record built from it, the
// counts, kinds and metric it must give; missing and malformed files; the storage of
// triangles under -nosort and -inv-back; an edge of four triangles; the default metric; the
// diagnostic files only at verbosity 2; the ridge lines located by the line walks.
#include "core/background/background_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/mesh_walks/line_location.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/surface_links.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::data_path;
using dravik::test::host_jump;

// An option record and a background record, released at the end of the test.
struct Reading {
  DravikParser par;
  DravikBackMesh bak;
  Reading() {
    dravik_IniParser(&par);
    par.Verbose = 0;
    dravik_IniBackMsh(&bak);
  }
  ~Reading() {
    dravik_FreeBackMsh(&bak);
    dravik_FreeParser(&par);
  }
  void back(const std::string& name) {
    std::free(par.BakNam);
    par.BakNam = strdup(name.c_str());
  }
  // The run's exit code (0 when it returned), with standard output and error.
  int read(DravikMesh* msh, std::string* out = nullptr, std::string* err = nullptr) {
    int code = 0;
    std::string o;
    const std::string e = capture_stderr([&] {
      o = capture_stdout([&] { code = host_jump([&] { dravik_ReadBackMsh(&par, &bak, msh); }); });
    });
    if (out) *out = o;
    if (err) *err = e;
    return code;
  }
};

// A small mesh file: vertices, then keyword lines of vertex numbers and a reference.
struct SmallFile {
  std::vector<std::array<double, 3>> xyz;
  std::map<int, std::vector<std::vector<int>>> rows;
  std::string write(const std::string& path, int dim = 3) const {
    const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, dim);
    EXPECT_NE(h, 0);
    ZmfSetKwd(h, ZmfVertices, static_cast<int64_t>(xyz.size()));
    for (const auto& p : xyz) {
      if (dim == 2)
        ZmfSetLin(h, ZmfVertices, p[0], p[1], 0);
      else
        ZmfSetLin(h, ZmfVertices, p[0], p[1], p[2], 0);
    }
    for (const auto& [kwd, lines] : rows) {
      ZmfSetKwd(h, kwd, static_cast<int64_t>(lines.size()));
      for (const auto& l : lines) {
        if (l.size() == 1) ZmfSetLin(h, kwd, l[0]);
        if (l.size() == 3) ZmfSetLin(h, kwd, l[0], l[1], l[2]);
        if (l.size() == 4) ZmfSetLin(h, kwd, l[0], l[1], l[2], l[3]);
      }
    }
    EXPECT_EQ(ZmfCloseMesh(h), 1);
    return path;
  }
};

struct Kinds {
  int corner3 = 0, line2 = 0, surf0 = 0, other = 0;
};
Kinds kinds(const DravikBackMesh& b) {
  Kinds k;
  for (int ib = 0; ib < b.nboub; ++ib) {
    const int kind = b.bboni[ib][3], n = b.bboni[ib][5];
    if (kind == 0 && n == 3)
      ++k.corner3;
    else if (kind == 1 && n == 2)
      ++k.line2;
    else if (kind == 2 && n == 0)
      ++k.surf0;
    else
      ++k.other;
  }
  return k;
}

// metric: the file metric of the read points (file order xx xy yy xz yz zz, in file order of
// the points), empty for the default unit metric.
void expect_cube_background(const DravikBackMesh& b, int nread,
                            const std::vector<std::array<double, 6>>& metric = {}) {
  EXPECT_EQ(b.nfacb, 254);
  EXPECT_EQ(b.nboub, 129);
  EXPECT_EQ(b.nedgb, 48);
  EXPECT_EQ(b.nsurf, 6);
  EXPECT_EQ(b.npoib, nread + 4 * 254);
  const Kinds k = kinds(b);
  EXPECT_EQ(k.corner3, 8);
  EXPECT_EQ(k.line2, 36);
  EXPECT_EQ(k.surf0, 85);
  EXPECT_EQ(k.other, 0);
  for (int f = 0; f < b.nfacb; ++f)
    for (int j = 0; j < 3; ++j) EXPECT_GT(b.fsufb[f][j], 0) << f;
  for (int p = 0; p < nread; ++p) {
    const double* m = metric.empty() ? b.met[p] : b.met[b.lpnew[p] - 1];
    const std::array<double, 6> want =
        metric.empty() ? std::array<double, 6>{1, 0, 1, 0, 0, 1} : metric[static_cast<size_t>(p)];
    EXPECT_EQ(m[0], want[0]) << p;
    EXPECT_EQ(m[1], want[1]) << p;
    EXPECT_EQ(m[3], want[2]) << p;
    EXPECT_EQ(m[5], want[5]) << p;
  }
  // The surrogate's points carry a metric too.
  for (int p = nread; p < b.npoib; ++p) EXPECT_EQ(b.met[p][0], 1.0) << p;
  // Every row's point knows its row; the normals are unit.
  for (int ib = 0; ib < b.nboub; ++ib) {
    EXPECT_EQ(b.lpobb[b.bboni[ib][0] - 1], ib + 1);
    const double* n = b.bbonr[ib] + 2;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12);
  }
}

std::vector<std::array<double, 3>> sorted_points(const kro_double3* xyz, int n) {
  std::vector<std::array<double, 3>> v;
  for (int i = 0; i < n; ++i) v.push_back({xyz[i][0], xyz[i][1], xyz[i][2]});
  std::sort(v.begin(), v.end());
  return v;
}

TEST(BackgroundReader, CubeFromItsFile) {
  Reading r;
  // cube.mesh names its metric cube.sol, as -met-from takes it.
  r.back(data_path("cube.mesh"));
  std::string out;
  ASSERT_EQ(r.read(nullptr, &out), 0) << out;
  const auto metric = dravik::test::read_metric_file(data_path("cube.sol"));
  ASSERT_EQ(metric.size(), 141u);
  expect_cube_background(r.bak, 141, metric);
  dravik::test::KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(data_path("cube.mesh"), m), "");
  EXPECT_EQ(sorted_points(r.bak.coorb, 141),
            sorted_points(reinterpret_cast<const kro_double3*>(m.coord.data()), 141));
  for (int i = 0; i < 141; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.bak.coorb[r.bak.lpnew[i] - 1][k], m.xyz(i + 1)[k]);
}

// The mesh record of cube.mesh as mesh input leaves it for the background: boundary rows in
// order of first appearance, the ridges of the file as typed edges of the hash.
struct CubeRecord {
  DravikMesh m{};
  CubeRecord() {
    dravik_NullifyMesh(&m);
    dravik::test::KernelMesh k;
    EXPECT_EQ(dravik::test::read_mesh(data_path("cube.mesh"), k), "");
    m.npoin = k.npoin;
    m.nface = k.nface;
    m.coord = static_cast<kro_double3*>(std::malloc(sizeof(kro_double3) * k.npoin));
    std::copy(k.coord.begin(), k.coord.end(), m.coord[0]);
    m.bface = static_cast<kro_int4*>(std::malloc(sizeof(kro_int4) * k.nface));
    std::copy(k.bface.begin(), k.bface.end(), m.bface[0]);
    m.lfasu = static_cast<int*>(std::malloc(sizeof(int) * k.nface));
    std::copy(k.lfasu.begin(), k.lfasu.end(), m.lfasu);
    std::vector<int> lpoib;
    m.nboun = dravik::test::number_boundary_vertices(k, lpoib);
    m.lpoib = static_cast<int*>(std::calloc(k.npoin, sizeof(int)));
    std::copy(lpoib.begin(), lpoib.end(), m.lpoib);
    m.bconi = static_cast<kro_int6*>(std::calloc(m.nboun, sizeof(kro_int6)));
    for (int p = 1; p <= k.npoin; ++p)
      if (lpoib[p - 1] > 0) m.bconi[lpoib[p - 1] - 1][0] = p, m.bconi[lpoib[p - 1] - 1][3] = 2;
    m.hshefr = dravik_newHash3Table(64, 256);
    const int64_t h = ZmfOpenMesh(data_path("cube.mesh").c_str(), ZmfRead, &ver_, &dim_);
    const int ned = static_cast<int>(ZmfStatKwd(h, ZmfEdges));
    ZmfGotoKwd(h, ZmfEdges);
    for (int e = 0; e < ned; ++e) {
      int a, b, ref;
      ZmfGetLin(h, ZmfEdges, &a, &b, &ref);
      const int obj[4] = {std::min(a, b), std::max(a, b), 1, ref};
      dravik_addHash3Table(m.hshefr, obj);
    }
    ZmfCloseMesh(h);
  }
  ~CubeRecord() { dravik_FreeMesh(&m); }
  int ver_ = 0, dim_ = 0;
};

TEST(BackgroundReader, CubeCopiedFromTheMeshRecord) {
  CubeRecord c;
  Reading r;
  std::string out;
  ASSERT_EQ(r.read(&c.m, &out), 0) << out;
  expect_cube_background(r.bak, 129);
  EXPECT_EQ(r.bak.npoib, 1145);
}

TEST(BackgroundReader, MissingAndMalformedFiles) {
  const std::string dir = dravik::test::temp_dir();
  struct Case {
    std::string name, message;
  };
  SmallFile p3;
  p3.xyz = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  p3.rows[ZmfTrianglesP3] = {};
  SmallFile bad;
  bad.xyz = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  bad.rows[ZmfTriangles] = {{1, 2, 9, 1}};
  SmallFile badedge = bad;
  badedge.rows[ZmfTriangles] = {{1, 2, 3, 1}};
  badedge.rows[ZmfEdges] = {{1, 0, 4}};
  bad.write(dir + "/bad.mesh");
  badedge.write(dir + "/badedge.mesh");
  const Case cases[] = {
      {"nosuch", "  ## ERROR: DRAVIK: MESH DATA FILE nosuch.mesh[b] NOT FOUND ! "},
      {dir + "/nosuch.mesh",
       "  ## ERROR: DRAVIK: MESH DATA FILE " + dir + "/nosuch.mesh NOT FOUND ! "},
      {dir + "/bad.mesh", "INVALID VERTEX 9 IN TRIANGLE 1"},
      {dir + "/badedge.mesh", "INVALID VERTEX 0 IN EDGE 1"},
  };
  for (const Case& c : cases) {
    Reading r;
    r.back(c.name);
    std::string err;
    EXPECT_EQ(r.read(nullptr, nullptr, &err), 14) << c.name;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // Curved triangles alone: refused rather than read from lines that are not there.
  {
    const int64_t h = ZmfOpenMesh((dir + "/p3.mesh").c_str(), ZmfWrite, 2, 3);
    ZmfSetKwd(h, ZmfVertices, 3);
    for (const auto& p : p3.xyz) ZmfSetLin(h, ZmfVertices, p[0], p[1], p[2], 0);
    ZmfSetKwd(h, ZmfTrianglesP3, 1);
    ZmfSetLin(h, ZmfTrianglesP3, 1, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    Reading r;
    r.back(dir + "/p3.mesh");
    std::string err;
    EXPECT_EQ(r.read(nullptr, nullptr, &err), 14);
    EXPECT_NE(err.find("TRIANGLESP3 BUT NO TRIANGLES"), std::string::npos) << err;
  }
  std::filesystem::remove_all(dir);
}

// The stored triangle holding the three points, in its stored order; empty when none.
std::vector<int> stored(const DravikBackMesh& b, std::array<int, 3> pts) {
  std::sort(pts.begin(), pts.end());
  for (int f = 0; f < b.nfacb; ++f) {
    std::array<int, 3> t = {b.bfacb[f][0], b.bfacb[f][1], b.bfacb[f][2]};
    std::array<int, 3> s = t;
    std::sort(s.begin(), s.end());
    if (s == pts) return {t[0], t[1], t[2]};
  }
  return {};
}

TEST(BackgroundReader, TriangleStorageUnderNoSortAndInvBack) {
  const std::string dir = dravik::test::temp_dir();
  struct Case {
    std::array<int, 3> file;
    int nosort, invback;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {{7, 3, 5}, 1, 0, {3, 5, 7}},
      {{5, 7, 3}, 1, 0, {3, 5, 7}},
      {{1, 2, 3}, 1, 1, {1, 3, 2}},
      {{1, 2, 3}, 1, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SmallFile f;
    for (int i = 0; i < 7; ++i) f.xyz.push_back({std::cos(i), std::sin(i), 0.1 * i});
    f.rows[ZmfTriangles] = {{c.file[0], c.file[1], c.file[2], 4}};
    f.write(dir + "/tri.mesh");
    Reading r;
    r.par.NoSort = c.nosort;
    r.par.InvBack = c.invback;
    r.back(dir + "/tri.mesh");
    std::string out;
    ASSERT_EQ(r.read(nullptr, &out), 0) << out;
    ASSERT_EQ(r.bak.nfacb, 1);
    EXPECT_EQ(stored(r.bak, c.file), c.kept) << c.file[0] << c.file[1] << c.file[2];
    EXPECT_EQ(r.bak.nsurf, 4);
  }
  // With -noref every reference is 1.
  Reading r;
  r.par.NoRef = 1;
  r.back(dir + "/tri.mesh");
  ASSERT_EQ(r.read(nullptr), 0);
  EXPECT_EQ(r.bak.nsurf, 1);
  EXPECT_EQ(r.bak.lfasb[0], 1);
  std::filesystem::remove_all(dir);
}

TEST(BackgroundReader, EdgeOfFourTrianglesAndCornerOnAnEdge) {
  const std::string dir = dravik::test::temp_dir();
  SmallFile f;
  f.xyz = {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}, {0.5, 0, -1}};
  f.rows[ZmfTriangles] = {{1, 2, 3, 1}, {2, 1, 4, 1}, {1, 2, 5, 2}, {2, 1, 6, 2}};
  f.rows[ZmfEdges] = {{3, 5, 7}};
  f.rows[ZmfCorners] = {{3}};
  f.write(dir + "/four.mesh");
  Reading r;
  r.par.NoSort = 1;
  r.back(dir + "/four.mesh");
  ASSERT_EQ(r.read(nullptr), 0);
  const DravikBackMesh& b = r.bak;
  ASSERT_EQ(b.nfacb, 4);
  // The slot of each triangle on the edge (1, 2).
  auto slot = [&](int t) {
    for (int j = 0; j < 3; ++j) {
      const int a = b.bfacb[t - 1][(j + 1) % 3], c = b.bfacb[t - 1][(j + 2) % 3];
      if (std::min(a, c) == 1 && std::max(a, c) == 2) return b.fsufb[t - 1][j];
    }
    return 0;
  };
  EXPECT_EQ(slot(1), -4);
  EXPECT_EQ(slot(4), -3);
  EXPECT_EQ(slot(3), -2);
  EXPECT_EQ(slot(2), -1);
  std::vector<int> bf(b.bfacb[0], b.bfacb[0] + 16), fs(16);
  int nridg = 0, nmulc = 0;
  dravik_TopoSurf(b.npoib, 4, bf.data(), fs.data(), &nridg, &nmulc);
  EXPECT_EQ(nmulc, 1);
  // Point 3 ends a ridge edge and is listed as corner: a corner.
  EXPECT_EQ(b.bboni[b.lpobb[2] - 1][3], 0);
  std::filesystem::remove_all(dir);
}

TEST(BackgroundReader, DefaultMetricFromTheWidestExtent) {
  DravikParser par;
  dravik_IniParser(&par);
  double bb[6] = {0, 2, 0, 5, 0, 1};
  kro_double6 met[2];
  dravik_setmetric0(&par, bb, 2, met);
  EXPECT_DOUBLE_EQ(met[1][0], 0.04);
  EXPECT_EQ(met[1][1], 0.0);
  EXPECT_DOUBLE_EQ(met[1][3], 0.04);
  EXPECT_DOUBLE_EQ(met[1][5], 0.04);
  par.hmax = 0.5;
  dravik_setmetric0(&par, bb, 2, met);
  EXPECT_DOUBLE_EQ(met[0][0], 4.0);
  dravik_FreeParser(&par);
  int idx[3] = {5, 2, 2}, swi[3];
  switchTriIdx(idx, swi);
  EXPECT_EQ(swi[0], 2);
  EXPECT_EQ(swi[1], 2);
  EXPECT_EQ(swi[2], 5);
}

TEST(BackgroundReader, DiagnosticFilesOnlyAtVerbosityTwo) {
  const std::string dir = dravik::test::temp_dir();
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (int verbose : {1, 2}) {
    Reading r;
    r.par.Verbose = verbose;
    r.back(data_path("cube.mesh"));
    std::string out;
    ASSERT_EQ(r.read(nullptr, &out), 0);
    EXPECT_NE(out.find("  Reading background mesh   "), std::string::npos);
    EXPECT_EQ(std::filesystem::exists("back.meshb"), verbose == 2);
    EXPECT_EQ(std::filesystem::exists("back.solb"), verbose == 2);
  }
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}

// Points near the middle of the cube's ridge edges, walked to from another edge of the same
// line: the walk finds the brute-force nearest edge, with that edge's weights and point.
TEST(LineLocation, RidgePointsOfTheCubeBackground) {
  Reading r;
  r.back(data_path("cube.mesh"));
  ASSERT_EQ(r.read(nullptr), 0);
  DravikBackMesh& b = r.bak;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> off(-0.02, 0.02);
  const int ndimn = 3, nnode = 4, iprt = 0;
  int checked = 0;
  for (int e = 1; e <= b.nedgb; ++e) {
    const int ref = b.ledgb[e - 1];
    // Another edge of the same line, to start from.
    int start = 0;
    for (int g = 1; g <= b.nedgb && start == 0; ++g)
      if (g != e && b.ledgb[g - 1] == ref) start = g;
    if (start == 0) continue;
    const double* p1 = b.coorb[b.inpoeb[e - 1][0] - 1];
    const double* p2 = b.coorb[b.inpoeb[e - 1][1] - 1];
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = 0.5 * (p1[i] + p2[i]) + off(gen);
    double best = 1e30;
    for (int g = 1; g <= b.nedgb; ++g) {
      double dist, bary[2], coon[3];
      int ans, icase;
      isinedge2loc(&ndimn, &b.npoib, b.coorb[0], b.inpoeb[g - 1], p, &dist, bary, coon, &ans,
                   &icase);
      best = std::min(best, dist);
    }
    int ieclo = 0, ierro = -1, ip = 0;
    double iebar[2], coon[3], iedst = 0;
    const std::string out = capture_stdout([&] {
      kr_linloc0(&ndimn, &nnode, &b.nconi, &b.npoib, &b.nboub, &b.nedgb, b.coorb[0], b.bboni[0],
                 b.lpobb, b.inpoeb[0], b.ledgb, &b.mark, b.emark, &ip, p, &start, &ref, &ieclo,
                 iebar, coon, &iedst, &iprt, &ierro);
    });
    EXPECT_EQ(ierro, 0) << e;
    EXPECT_NEAR(iedst, best, 1e-12) << e;
    ASSERT_GT(ieclo, 0);
    double dist, bary[2], con[3];
    int ans, icase;
    isinedge2loc(&ndimn, &b.npoib, b.coorb[0], b.inpoeb[ieclo - 1], p, &dist, bary, con, &ans,
                 &icase);
    EXPECT_EQ(dist, iedst);
    EXPECT_EQ(bary[0], iebar[0]);
    EXPECT_EQ(bary[1], iebar[1]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(con[i], coon[i]);
    ++checked;
  }
  EXPECT_GT(checked, 30);
}

}  // namespace
